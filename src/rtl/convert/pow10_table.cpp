// The table of pow10_table.h, computed by the compiler from exact big integers of 32-bit limbs:
// 10^k by repeated multiplication for k >= 0, floor(2^kNumeratorBits / 10^j) by repeated division
// for k = -j < 0 (floor(floor(n / a) / b) == floor(n / (a b)), so each quotient stays exact), each
// cut to its first 128 bits. Truncating a truncated quotient is truncating the exact one.
#include "rtl/convert/pow10_table.h"

namespace rtl::pow10 {
namespace {

// 2^1472 / 10^394 > 2^163: every quotient keeps more than 128 bits.
inline constexpr int kNumeratorBits = 1472;
inline constexpr int kLimbs = kNumeratorBits / 32 + 1;

// value == sum of limb[i] × 2^(32 i), limb[size - 1] != 0
struct Big {
  uint32_t limb[kLimbs]{};
  int size = 0;
};

constexpr void MulTen(Big& b) {
  uint64_t carry = 0;
  for (int i = 0; i < b.size; ++i) {
    const uint64_t v = uint64_t{b.limb[i]} * 10 + carry;
    b.limb[i] = static_cast<uint32_t>(v);
    carry = v >> 32;
  }
  if (carry != 0) b.limb[b.size++] = static_cast<uint32_t>(carry);
}

constexpr void DivTen(Big& b) {
  uint64_t rem = 0;
  for (int i = b.size - 1; i >= 0; --i) {
    const uint64_t cur = (rem << 32) | b.limb[i];
    b.limb[i] = static_cast<uint32_t>(cur / 10);
    rem = cur % 10;
  }
  while (b.size > 0 && b.limb[b.size - 1] == 0)
    --b.size;
}

constexpr int BitLength(const Big& b) {
  int bits = 32 * (b.size - 1);
  for (uint32_t top = b.limb[b.size - 1]; top != 0; top >>= 1)
    ++bits;
  return bits;
}

// The 32 bits of b from bit `pos` up (pos may be negative: zeros below bit 0).
constexpr uint64_t Bits32(const Big& b, int pos) {
  const int word = pos >= 0 ? pos / 32 : -((-pos + 31) / 32);
  const int offset = pos - 32 * word;
  auto at = [&b](int i) { return i >= 0 && i < b.size ? uint64_t{b.limb[i]} : uint64_t{0}; };
  return ((at(word + 1) << 32 | at(word)) >> offset) & 0xFFFFFFFFu;
}

// b's first 128 bits, and the power of two they stand at: b == (top + delta) × 2^*exp.
constexpr Sig128 Top128(const Big& b, int* exp) {
  const int pos = BitLength(b) - 128;
  *exp = pos;
  return {Bits32(b, pos + 96) << 32 | Bits32(b, pos + 64),
          Bits32(b, pos + 32) << 32 | Bits32(b, pos)};
}

struct Table {
  Pow10Table powers;
  bool exponents_match = true;  // Pow10Exp agrees with every exact exponent
};

constexpr Table Build() {
  Table t;
  Big b;
  b.limb[0] = 1;
  b.size = 1;
  for (int k = 0; k <= kPow10Max; ++k, MulTen(b)) {
    int exp = 0;
    t.powers.sig[k - kPow10Min] = Top128(b, &exp);
    t.exponents_match = t.exponents_match && exp == Pow10Exp(k);
  }
  Big q;
  q.limb[kLimbs - 1] = 1;  // 2^(32 (kLimbs - 1)) == 2^kNumeratorBits
  q.size = kLimbs;
  for (int j = 1; j <= -kPow10Min; ++j) {
    DivTen(q);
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
