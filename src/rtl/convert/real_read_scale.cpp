// Digits × 10^exp10, exactly, rounded once to extended and then to double.
//
// The digits form one integer M, rounded to extended (64 bits) when it needs more. M_ext =
// sig × 2^e2 with sig normalized. Then M_ext × 10^k = sig × 5^k × 2^(e2 + k): the power of two is
// only an exponent, so the work is sig × 5^k for k >= 0 and sig / 5^-k for k < 0, known exactly
// enough to round (a quotient's remainder becomes the sticky bit) and handed to the round-pack
// routine. Fastest first (the first two inline in real_read_scale.h, the rest here):
// - |k| <= 27, where 5^|k| fits 64 bits: one exact 64x64 product; or one product by a 128-bit
//   reciprocal, whose error of under two units in the 128th bit cannot move a rounding unless the
//   quotient lies that near a whole number (then exact, and found exactly) or a tie (then one
//   128/64 division);
// - any other k up to the bounds below: sig times the first 128 bits of 10^k (pow10_table.h).
//   The 192-bit product lies below the exact one by less than 2^64, so its bits below the 64th
//   decide the rounding to extended unless they lie within that of a tie, of a whole number or of
//   a carry out of the top: for k this large no value is exact or a tie, and the product lands
//   there for about one token in 2^61;
// - those few: a few words on the stack, multiplied or divided by 5^27 at a time; floor(floor(N /
//   a) / b) == floor(N / (a b)), so chained quotients stay exact;
// - beyond the bounds the double is known (an overflow or a zero) and no product is formed.

#include <bit>
#include <cassert>

#include "rtl/base/compiler.h"
#include "rtl/base/uint128.h"

#include "rtl/convert/bignum.h"
#include "rtl/convert/pow10_table.h"
#include "rtl/convert/real_read_scale.h"
#include "rtl/extended/extended_internal.h"

namespace rtl::reader {
namespace {

// The chained products and quotients: 64 + log2(5^308) < 13 × 64 bits for the products, and 16
// words hold the widest numerator (below).
using Words = Bignum<16>;

// w × 2^e, nonzero, rounded to extended: its first 128 bits, with every lower bit and `sticky`
// (bits already lost below w) as the sticky bit.
Extended RoundWords(bool sign, const Words& w, int32_t e, bool sticky) {
  const Words::Top top = w.Top128();
  return RoundToExtended(sign, e + top.exp, top.hi, top.lo, sticky || top.sticky);
}

}  // namespace

// sig × 2^e2 / 5^j, sig not a multiple of 5^j, where the product by the reciprocal lies too near
// a tie to decide the rounding (see ScaleSmall): by a long division, exactly. Rare, so out of line.
Extended DivideNearTie(bool sign, uint64_t sig, int32_t e2, int j) {
  const int32_t k = -j;
  // (sig × 2^64) / 5^j, with 65 to 126 bits since sig >= 2^63 > 5^j: two words of quotient,
  // the high one sig / 5^j, the low one from its remainder.
  const uint64_t divisor = kPow5.value[j];
  const uint64_t high = sig / divisor;
  assert(high != 0);  // 65 bits or more: the shift below stays under 64
  const QuotientRemainder low = DivRem128By64(sig % divisor, 0, divisor);
  const bool sticky = low.remainder != 0;
  const int exact_shift = CountLeadingZerosNonZero64(high);
  const uint128 exact = Join128(high, low.quotient) << exact_shift;
  return RoundToExtended(sign, e2 - 64 + k - exact_shift, High64(exact), Low64(exact), sticky);
}

// sig × 2^e2 × 10^k, sig normalized, |k| > kPow5Max, exactly: the multiword fallback.
Extended ScaleWords(bool sign, uint64_t sig, int32_t e2, int32_t k) {
  if (k > 0) {
    Words w(sig);
    for (int left = k; left > 0; left -= kPow5Max) {
      w.MultiplyBy(kPow5.value[left < kPow5Max ? left : kPow5Max]);
    }
    return RoundWords(sign, w, e2 + k, false);
  }

  // N = sig × 2^(64 (size - 1)) >= 2^(63 + 64 (size - 1)) and 5^-k < 2^(2.322 (-k) + 1), so with
  // 64 (size - 1) >= 2.322 (-k) + 5 the quotient N / 5^-k has at least 65 bits.
  const int32_t j = -k;
  const int size = 1 + (j * 2322 / 1000 + 5 + 63) / 64;
  Words w = Words::Shifted(sig, 64 * (size - 1));
  bool sticky = false;
  for (int left = j; left > 0; left -= kPow5Max) {
    sticky |= w.DivideBy(kPow5.value[left < kPow5Max ? left : kPow5Max]) != 0;
  }
  return RoundWords(sign, w, e2 - 64 * (size - 1) + k, sticky);
}

uint64_t ScaleSmallNearEdge(bool sign, uint64_t sig, int32_t e2, int32_t k, ReadPath* path) {
  const Extended z = ScaleSmall(sign, sig, e2, k, path);
  return ext::RoundPackToDoubleBits(z.sign(), z.exp(), z.sig(), false);
}

// The truncated product's three words, and both roundings in one step where the double is normal;
// everything else through the extended value.
uint64_t TruncatedNearEdge(bool sign, uint64_t sig, int32_t e2, int32_t k, ReadPath* path) {
  const TruncatedProduct product = TimesTruncatedPow10(sig, e2, k);
  if (TruncatedExtraDecides(product.extra) && DoubleIsNormal(product.e)) {
    Note(path, ReadPath::kTruncated);
    return RoundTwiceToDoubleBits(sign, product.e, product.hi, product.extra, true);
  }
  const Extended z = Scale(sign, sig, e2, k, path);
  return ext::RoundPackToDoubleBits(z.sign(), z.exp(), z.sig(), false);
}

// DecimalToDouble for every token the fast path leaves.
// NOLINTNEXTLINE(readability-function-cognitive-complexity): the digits' integer, then the scale
double DecimalToDoubleAny(const NumberToken& token, ReadPath* path) {
  const bool sign = token.negative;
  const int count = token.digit_count;
  Note(path, ReadPath::kKnown);
  if (count == 0) return rtl::BitCast<double>(sign ? uint64_t{1} << 63 : uint64_t{0});

  // M_ext == sig × 2^e2, sig normalized.
  uint64_t sig;
  int32_t e2;
  if (count <= kHeadDigits) {
    // Exact.
    const int shift = CountLeadingZerosNonZero64(token.head);
    sig = token.head << shift;
    e2 = -shift;
  } else {
    // Below 10^64 < 2^213: four words, the head and then up to 19 digits at a time.
    Words m(token.head);
    for (int i = kHeadDigits; i < count;) {
      uint64_t part = 0;
      uint64_t scale = 1;
      for (const int end = count - i > 19 ? i + 19 : count; i < end; ++i) {
        part = part * 10 + token.digits[i];
        scale *= 10;
      }
      m.MultiplyBy(scale);
      m.Add(part);
    }
    if (m.size() == 1) {
      const int shift = CountLeadingZeros64(m.word(0));
      sig = m.word(0) << shift;
      e2 = -shift;
    } else {
      // More than 64 bits: the integer is rounded to extended first.
      const Extended rounded = RoundWords(false, m, 0, false);
      sig = rounded.sig();
      e2 = rounded.exp() - ext::kExpBias - 63;
    }
  }

  const int32_t k = token.exp10;
  if (k >= kExp10Overflow) {
    return ext::UncheckedToDouble(RoundToExtended(sign, 2048 - 128, ext::kIntegerBit, 0, true));
  }
  if (k <= kExp10Zero) {
    return ext::UncheckedToDouble(RoundToExtended(sign, -2048 - 128, ext::kIntegerBit, 0, true));
  }
  return ext::UncheckedToDouble(Scale(sign, sig, e2, k, path));
}

}  // namespace rtl::reader

namespace rtl {

double DecimalToDoubleTraced(const NumberToken& token, ReadPath* path) {
  return reader::Convert(token, path);
}

}  // namespace rtl
