// The table of pow10_table.h, computed by the compiler from exact big integers (bignum.h):
// 10^k by repeated multiplication for k >= 0, floor(2^kNumeratorBits / 10^j) by repeated division
// for k = -j < 0 (floor(floor(n / a) / b) == floor(n / (a b)), so each quotient stays exact), each
// cut to its first 128 bits. Truncating a truncated quotient is truncating the exact one.
#include "rtl/convert/pow10_table.h"

#include "rtl/convert/bignum.h"

namespace rtl::pow10 {
namespace {

// 2^1472 / 10^394 > 2^163: every quotient keeps more than 128 bits.
inline constexpr int kNumeratorBits = 1472;
using Big = Bignum<kNumeratorBits / 64 + 1>;

// b's first 128 bits, and the power of two they stand at: b == (top + delta) × 2^*exp.
constexpr Sig128 Top128(const Big& b, int* exp) {
  const Big::Top top = b.Top128();
  *exp = top.exp;
  return {top.hi, top.lo};
}

struct Table {
  Pow10Table powers;
  bool exponents_match = true;  // Pow10Exp agrees with every exact exponent
};

constexpr Table Build() {
  Table t;
  Big b(1);
  for (int k = 0; k <= kPow10Max; ++k, b.MultiplyBy(10)) {
    int exp = 0;
    t.powers.sig[k - kPow10Min] = Top128(b, &exp);
    t.exponents_match = t.exponents_match && exp == Pow10Exp(k);
  }
  Big q = Big::Shifted(1, kNumeratorBits);
  for (int j = 1; j <= -kPow10Min; ++j) {
    q.DivideBy(10);
    int exp = 0;
    t.powers.sig[-j - kPow10Min] = Top128(q, &exp);
    t.exponents_match = t.exponents_match && exp - kNumeratorBits == Pow10Exp(-j);
  }
  return t;
}

constexpr Table kBuilt = Build();
static_assert(kBuilt.exponents_match, "Pow10Exp is floor(log2(10^k)) - 127 across the table");
static_assert(kBuilt.powers.sig[0 - kPow10Min].hi == 0x8000000000000000u &&
              kBuilt.powers.sig[0 - kPow10Min].lo == 0);
static_assert(kBuilt.powers.sig[1 - kPow10Min].hi == 0xA000000000000000u);
static_assert(kBuilt.powers.sig[-1 - kPow10Min].hi == 0xCCCCCCCCCCCCCCCCu &&
              kBuilt.powers.sig[-1 - kPow10Min].lo == 0xCCCCCCCCCCCCCCCCu);

}  // namespace

constinit const Pow10Table kPow10Table = kBuilt.powers;

}  // namespace rtl::pow10
