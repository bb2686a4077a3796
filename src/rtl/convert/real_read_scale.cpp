// Digits × 10^exp10, exactly, rounded once to extended and then to double.
//
// The digits form one integer M, rounded to extended (64 bits) when it needs more. M_ext =
// sig × 2^e2 with sig normalized. Then M_ext × 10^k = sig × 5^k × 2^(e2 + k): the power of two is
// only an exponent, so the work is sig × 5^k for k >= 0 and sig / 5^-k for k < 0, known exactly
// enough to round (a quotient's remainder becomes the sticky bit) and handed to the round-pack
// routine. Fastest first:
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

#include "rtl/base/primitives.h"

#include "rtl/convert/pow10_table.h"
#include "rtl/convert/real_read.h"
#include "rtl/convert/real_read_internal.h"
#include "rtl/extended/extended_internal.h"

namespace rtl {
namespace {

inline constexpr int kPow5Max = 27;  // the largest power of five below 2^64

// Powers of five that fit 64 bits, and what dividing by them takes:
// - reciprocal[n] == ceil(2^(127 + bits[n]) / 5^n), in [2^127, 2^128), where bits[n] is the bit
//   length of 5^n (n >= 1);
// - inverse[n] × 5^n == 1 modulo 2^64 (5^n is odd): a multiple x of 5^n has x / 5^n == x ×
//   inverse[n] mod 2^64, and x is a multiple exactly when that is at most
//   max_quotient[n] == (2^64 - 1) / 5^n.
struct Pow5Table {
  uint64_t value[kPow5Max + 1];
  int bits[kPow5Max + 1];
  uint128 reciprocal[kPow5Max + 1];
  uint64_t inverse[kPow5Max + 1];
  uint64_t max_quotient[kPow5Max + 1];
};

constexpr Pow5Table kPow5 = [] {
  Pow5Table table{};
  uint64_t power = 1;
  for (int n = 0; n <= kPow5Max; ++n, power *= 5) {
    table.value[n] = power;
    int bits = 0;
    while (bits < 64 && (power >> bits) != 0)
      ++bits;
    table.bits[n] = bits;
    // 2^(127 + bits) / 5^n by long division of its three words (2^(bits - 1), 0, 0); the top
    // quotient word is 0 for n >= 1, since 5^n > 2^(bits - 1).
    const uint64_t top = uint64_t{1} << (bits - 1);
    const uint128 middle = (static_cast<uint128>(top % power) << 64) / power;
    const uint64_t middle_rest =
        static_cast<uint64_t>((static_cast<uint128>(top % power) << 64) % power);
    const uint128 low = (static_cast<uint128>(middle_rest) << 64) / power;
    const bool rest = (static_cast<uint128>(middle_rest) << 64) % power != 0;
    table.reciprocal[n] = (middle << 64) + low + (rest ? 1 : 0);
    uint64_t inverse = power;  // correct to 3 bits; each step doubles the correct bits
    for (int step = 0; step < 5; ++step)
      inverse *= 2 - power * inverse;
    table.inverse[n] = inverse;
    table.max_quotient[n] = UINT64_MAX / power;
  }
  return table;
}();
static_assert(kPow5.value[kPow5Max] == 7450580596923828125u);
static_assert(kPow5.value[7] * kPow5.inverse[7] == 1);
static_assert((kPow5.reciprocal[1] >> 64) == 0xCCCCCCCCCCCCCCCCu);  // 2^130 / 5 == 0xCC..CD × 2^64

// From these exponents on the double is certain. M_ext lies in [1, 10^64]:
// - M_ext × 10^309 >= 2^1026: its extended rounding lies beyond every double (overflow);
// - M_ext × 10^-395 <= 10^-331 < 2^-1099: its extended rounding is below half the least subnormal
//   double, 2^-1075, and becomes zero. Neither value is ever exact (5^k > M for such k), so both
//   end inexact, as the representatives used for them do.
inline constexpr int32_t kExp10Overflow = 309;
inline constexpr int32_t kExp10Zero = -395;
static_assert(pow10::kPow10Min == kExp10Zero + 1 && pow10::kPow10Max == kExp10Overflow - 1,
              "the table holds every power of ten a product is formed with");

// Words of the chained products and quotients, least significant first: 64 + log2(5^308) < 13 × 64
// bits for the products, and 16 words hold the widest numerator (below).
inline constexpr int kMaxWords = 17;

// Records the way taken where the caller asked (path != nullptr): only the traced entry does.
inline void Note(ReadPath* path, ReadPath way) {
  if (path != nullptr) *path = way;
}

// Rounds (hi × 2^64 + lo) × 2^e to extended, `sticky` meaning more nonzero bits lie below lo, hi
// normalized. The extended fields: value == (sig + extra / 2^64) × 2^(exp - 16383 - 63).
inline Extended RoundToExtended(bool sign, int32_t e, uint64_t hi, uint64_t lo, bool sticky) {
  // The round bit is lo's top bit, so jamming the sticky bit into bit 0 is exact enough.
  return ext::RoundPackToExtended(sign, e + 64 + ext::kExpBias + 63, hi, lo | (sticky ? 1 : 0));
}

// A multiword number: value == sum of word[i] × 2^(64 i + e), word[size - 1] != 0.
struct Words {
  uint64_t word[kMaxWords];
  int size;
  int32_t e;
};

// The top 128 bits of a nonzero `w`, normalized, rounded to extended, with every lower bit as the
// sticky bit.
Extended RoundWords(bool sign, const Words& w, bool sticky) {
  const int top = w.size - 1;
  auto at = [&w](int i) { return i >= 0 ? w.word[i] : uint64_t{0}; };
  const int shift = CountLeadingZeros64(w.word[top]);
  uint128 high = (static_cast<uint128>(at(top)) << 64) | at(top - 1);
  uint64_t next = at(top - 2);
  if (shift != 0) {
    high = (high << shift) | (next >> (64 - shift));
    next <<= shift;
  }
  sticky = sticky || next != 0;
  for (int i = top - 3; i >= 0 && !sticky; --i)
    sticky = w.word[i] != 0;
  // high's bit 0 lies at bit 64 (top - 2) + 64 - shift of `w`.
  return RoundToExtended(sign, w.e + 64 * (top - 1) - shift, static_cast<uint64_t>(high >> 64),
                         static_cast<uint64_t>(high), sticky);
}

// w × factor, in place.
void MultiplyWords(Words* w, uint64_t factor) {
  uint64_t carry = 0;
  for (int i = 0; i < w->size; ++i) {
    const uint128 product = static_cast<uint128>(w->word[i]) * factor + carry;
    w->word[i] = static_cast<uint64_t>(product);
    carry = static_cast<uint64_t>(product >> 64);
  }
  if (carry != 0) w->word[w->size++] = carry;
}

// floor(w / divisor), in place; returns whether the remainder is nonzero.
bool DivideWords(Words* w, uint64_t divisor) {
  uint64_t remainder = 0;
  for (int i = w->size - 1; i >= 0; --i) {
    // remainder < divisor, so the quotient word fits 64 bits.
    const uint128 current = (static_cast<uint128>(remainder) << 64) | w->word[i];
    const uint64_t quotient = static_cast<uint64_t>(current / divisor);
    remainder = w->word[i] - quotient * divisor;
    w->word[i] = quotient;
  }
  while (w->size > 1 && w->word[w->size - 1] == 0)
    --w->size;
  return remainder != 0;
}

// sig × 2^e2 / 5^j, sig not a multiple of 5^j, where the product by the reciprocal lies too near
// a tie to decide the rounding (see ScaleSmall): by a long division, exactly. Rare, so out of line.
RTL_NOINLINE Extended DivideNearTie(bool sign, uint64_t sig, int32_t e2, int j) {
  const int32_t k = -j;
  // (sig × 2^64) / 5^j, with 65 to 126 bits since sig >= 2^63 > 5^j.
  const uint64_t divisor = kPow5.value[j];
  const uint128 dividend = static_cast<uint128>(sig) << 64;
  uint128 exact = dividend / divisor;
  const bool sticky = static_cast<uint64_t>(dividend) - static_cast<uint64_t>(exact) * divisor;
  const int exact_shift = CountLeadingZeros128(exact);
  exact <<= exact_shift;
  return RoundToExtended(sign, e2 - 64 + k - exact_shift, static_cast<uint64_t>(exact >> 64),
                         static_cast<uint64_t>(exact), sticky);
}

// sig × 2^e2 × 10^k, sig normalized, for |k| <= kPow5Max: the fast path, inline in the reader.
inline Extended ScaleSmall(bool sign, uint64_t sig, int32_t e2, int32_t k, ReadPath* path) {
  Note(path, ReadPath::kExactProduct);
  if (k == 0) return RoundToExtended(sign, e2 - 64, sig, 0, false);
  if (k > 0) {
    // sig × 5^k in 128 bits: exact, in [5 × 2^63, 2^127), and the value is that times 2^(e2 + k).
    // Its top word is nonzero and normalized by a shift of 1 to 62 places.
    const uint128 product = static_cast<uint128>(sig) * kPow5.value[k];
    const uint64_t high = static_cast<uint64_t>(product >> 64);
    const uint64_t low = static_cast<uint64_t>(product);
    const int shift = CountLeadingZerosNonZero64(high);
    return RoundToExtended(sign, e2 + k - shift, (high << shift) | (low >> (64 - shift)),
                           low << shift, false);
  }
  const int j = -k;
  // sig × reciprocal exceeds sig × 2^(127 + bits) / 5^j by less than sig < 2^64, so its top
  // 128 bits are those of the true quotient or one unit more: top >= 2^126, and normalized the
  // true value lies within 2 units of lo.
  const uint128 reciprocal = kPow5.reciprocal[j];
  const uint128 low = static_cast<uint128>(sig) * static_cast<uint64_t>(reciprocal);
  uint128 top = static_cast<uint128>(sig) * static_cast<uint64_t>(reciprocal >> 64) + (low >> 64);
  const int shift = static_cast<int>(static_cast<uint64_t>(top >> 127) ^ 1);  // top >= 2^126
  top += shift != 0 ? top : 0;
  const uint64_t hi = static_cast<uint64_t>(top >> 64);
  const uint64_t lo = static_cast<uint64_t>(top);
  // Further than that from a whole number and from a tie, lo decides the rounding, and the
  // sticky bit stands for the unknown bits below it.
  if (lo + 2 > 4 && lo - (kHalfUnit64 - 2) > 4) {
    Note(path, ReadPath::kTruncated);
    return RoundToExtended(sign, e2 + 64 - 127 - kPow5.bits[j] + k - shift, hi, lo, true);
  }
  // Near a whole number: the quotient is exact when 5^j divides sig, as it does for every token
  // whose value has a short binary fraction ("2.5", "0.125").
  const uint64_t quotient = sig * kPow5.inverse[j];
  if (quotient <= kPow5.max_quotient[j]) {
    Note(path, ReadPath::kExactQuotient);
    const int normalize = CountLeadingZerosNonZero64(quotient);
    return RoundToExtended(sign, e2 + k - normalize - 64, quotient << normalize, 0, false);
  }
  Note(path, ReadPath::kExactArithmetic);
  return DivideNearTie(sign, sig, e2, j);
}

// sig × 2^e2 × 10^k, sig normalized, kExp10Zero < k < kExp10Overflow, from the product of sig
// and the truncated power: false, and *z untouched, where that product cannot decide the rounding.
inline bool ScaleTruncated(bool sign, uint64_t sig, int32_t e2, int32_t k, Extended* z) {
  // P == sig × Pow10Sig(k) in 192 bits, in [2^190, 2^192); the exact value is
  // (P + eps) × 2^(e2 + Pow10Exp(k)) with 0 <= eps < sig < 2^64.
  const pow10::Sig128& power = pow10::Pow10Sig(k);
  const uint128 low = Mul64To128(sig, power.lo);
  const uint128 upper = Mul64To128(sig, power.hi) + High64(low);  // below 2^128: P < 2^192
  const uint64_t top = High64(upper);
  const int shift = static_cast<int>(top >> 63) ^ 1;  // P >= 2^190: 0 or 1 place to normalize
  // Normalized: hi, then the 64 bits below it (extra), then the rest, which eps << shift (below
  // 2^65) may carry into extra by at most 2.
  const uint64_t mid = Low64(upper);
  const uint64_t hi = (top << shift) | ((mid >> 63) & static_cast<uint64_t>(shift));
  const uint64_t extra = (mid << shift) | ((Low64(low) >> 63) & static_cast<uint64_t>(shift));
  // Where the bits below decide, they are nonzero: the result is inexact.
  if (!TruncatedExtraDecides(extra)) return false;
  *z = RoundToExtended(sign, e2 + pow10::Pow10Exp(k) - shift + 64, hi, extra, true);
  return true;
}

// sig × 2^e2 × 10^k, sig normalized, |k| > kPow5Max, exactly: the multiword fallback.
RTL_NOINLINE Extended ScaleWords(bool sign, uint64_t sig, int32_t e2, int32_t k) {
  Words w;
  if (k > 0) {
    w.word[0] = sig;
    w.size = 1;
    w.e = e2 + k;
    for (int left = k; left > 0; left -= kPow5Max) {
      MultiplyWords(&w, kPow5.value[left < kPow5Max ? left : kPow5Max]);
    }
    return RoundWords(sign, w, false);
  }

  // N = sig × 2^(64 (size - 1)) >= 2^(63 + 64 (size - 1)) and 5^-k < 2^(2.322 (-k) + 1), so with
  // 64 (size - 1) >= 2.322 (-k) + 5 the quotient N / 5^-k has at least 65 bits.
  const int32_t j = -k;
  const int size = 1 + (j * 2322 / 1000 + 5 + 63) / 64;
  for (int i = 0; i < size - 1; ++i)
    w.word[i] = 0;
  w.word[size - 1] = sig;
  w.size = size;
  w.e = e2 - 64 * (size - 1) + k;
  bool sticky = false;
  for (int left = j; left > 0; left -= kPow5Max) {
    sticky |= DivideWords(&w, kPow5.value[left < kPow5Max ? left : kPow5Max]);
  }
  return RoundWords(sign, w, sticky);
}

// sig × 2^e2 × 10^k, sig normalized, for the exponents whose double is not yet certain
// (kExp10Zero < k < kExp10Overflow).
inline Extended Scale(bool sign, uint64_t sig, int32_t e2, int32_t k, ReadPath* path) {
  if (k >= -kPow5Max && k <= kPow5Max) return ScaleSmall(sign, sig, e2, k, path);
  Extended z;
  if (ScaleTruncated(sign, sig, e2, k, &z)) {
    Note(path, ReadPath::kTruncated);
    return z;
  }
  Note(path, ReadPath::kExactArithmetic);
  return ScaleWords(sign, sig, e2, k);
}

// DecimalToDouble for every token the fast path leaves.
RTL_NOINLINE double DecimalToDoubleAny(const NumberToken& token, ReadPath* path) {
  const bool sign = token.negative;
  const int count = token.digit_count;
  Note(path, ReadPath::kKnown);
  if (count == 0) return std::bit_cast<double>(sign ? uint64_t{1} << 63 : uint64_t{0});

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
    Words m{{token.head}, 1, 0};
    for (int i = kHeadDigits; i < count;) {
      uint64_t part = 0;
      uint64_t scale = 1;
      for (const int end = count - i > 19 ? i + 19 : count; i < end; ++i) {
        part = part * 10 + token.digits[i];
        scale *= 10;
      }
      MultiplyWords(&m, scale);
      uint64_t carry = part;
      for (int w = 0; carry != 0; ++w) {
        if (w == m.size) m.word[m.size++] = 0;
        const uint64_t sum = m.word[w] + carry;
        carry = sum < carry;
        m.word[w] = sum;
      }
    }
    if (m.size == 1) {
      const int shift = CountLeadingZeros64(m.word[0]);
      sig = m.word[0] << shift;
      e2 = -shift;
    } else {
      // More than 64 bits: the integer is rounded to extended first.
      const Extended rounded = RoundWords(false, m, false);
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

// The fast path: up to 19 digits, whose integer is exact in 64 bits, and a power of ten of the
// table. Both roundings take their inline common case unless the double is subnormal.
inline double Convert(const NumberToken& token, ReadPath* path) {
  const int32_t k = token.exp10;
  if (static_cast<unsigned>(token.digit_count - 1) < kHeadDigits && k > kExp10Zero &&
      k < kExp10Overflow) {
    const int shift = CountLeadingZerosNonZero64(token.head);  // head >= 1: a digit is nonzero
    const Extended z = Scale(token.negative, token.head << shift, -shift, k, path);
    return std::bit_cast<double>(ext::RoundPackToDoubleBits(z.sign(), z.exp(), z.sig(), false));
  }
  return DecimalToDoubleAny(token, path);
}

}  // namespace

double DecimalToDouble(const NumberToken& token) {
  return Convert(token, nullptr);
}

double DecimalToDoubleTraced(const NumberToken& token, ReadPath* path) {
  return Convert(token, path);
}

}  // namespace rtl
