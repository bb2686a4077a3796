// The scaling of text → real: a token's digits times its power of ten, rounded once to extended
// and then to double. The cases nearly every token takes (up to 19 digits, a power of ten of the
// table, a result decided from one product) are here, inline, so that a caller's compiler sees a
// token read and scaled whole; the exact fallbacks and every other token continue out of line
// (real_read_scale.cpp). Included through real_read_internal.h.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "rtl/base/compiler.h"
#include "rtl/base/formats.h"
#include "rtl/base/uint128.h"
#include "rtl/convert/pow10_table.h"
#include "rtl/convert/real_read_token.h"
#include "rtl/extended/extended_internal.h"

namespace rtl {

// The ways DecimalToDouble takes, fastest first. The last two are the exact fallback: the
// rounding to extended could not be decided from a truncated product.
enum class ReadPath : uint8_t {
  kKnown,           // no product: a zero, or an exponent beyond which the double is certain
  kExactProduct,    // the integer times 5^k (k <= 27) or 10^0: one exact product
  kTruncated,       // decided from a product by a truncated 128-bit power or reciprocal
  kExactQuotient,   // near a whole number: 5^-k divides the integer, the quotient is exact
  kExactArithmetic  // near a tie or a whole number: a long division or a multiword product
};

// Whether the 64 bits below the kept 64 of a product by a truncated power of ten decide the
// rounding to extended: the exact bits lie in [extra, extra + 3) units (the product is short of
// the exact one by less than 2^65 of its lowest units), so they must hold neither a tie, nor a
// whole number, nor a carry out of the top. Decides for extra in [1, 2^63 - 3] (below the tie)
// and [2^63 + 1, 2^64 - 3] (above it); 0, 2^63 - 2 .. 2^63 and 2^64 - 2 .. 2^64 - 1 do not.
constexpr bool TruncatedExtraDecides(uint64_t extra) {
  constexpr uint64_t kMargin = 3;
  const bool below_half = extra - 1 <= kHalfUnit64 - 1 - kMargin;
  const bool above_half = extra - (kHalfUnit64 + 1) <= kHalfUnit64 - 1 - kMargin;
  return below_half || above_half;
}

namespace reader {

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

inline constexpr Pow5Table kPow5 = [] {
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
    const QuotientRemainder middle = portable::DivRem128By64(top % power, 0, power);
    const QuotientRemainder low = portable::DivRem128By64(middle.remainder, 0, power);
    table.reciprocal[n] = Join128(middle.quotient, low.quotient) + (low.remainder != 0 ? 1 : 0);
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
static_assert(High64(kPow5.reciprocal[1]) == 0xCCCCCCCCCCCCCCCCu);  // 2^130 / 5 == 0xCC..CD × 2^64
// The high word of each reciprocal is floor(2^(63 + bits[n]) / 5^n), in (2^63, 2^64): true where
// the low word is nonzero (the ceiling then carried nothing into the high word).
static_assert([] {
  for (int n = 1; n <= kPow5Max; ++n) {
    if (Low64(kPow5.reciprocal[n]) == 0) return false;
  }
  return true;
}());

// From these exponents on the double is certain. M_ext lies in [1, 10^64]:
// - M_ext × 10^309 >= 2^1026: its extended rounding lies beyond every double (overflow);
// - M_ext × 10^-395 <= 10^-331 < 2^-1099: its extended rounding is below half the least subnormal
//   double, 2^-1075, and becomes zero. Neither value is ever exact (5^k > M for such k), so both
//   end inexact, as the representatives used for them do.
inline constexpr int32_t kExp10Overflow = 309;
inline constexpr int32_t kExp10Zero = -395;
static_assert(pow10::kPow10Min == kExp10Zero + 1 && pow10::kPow10Max == kExp10Overflow - 1,
              "the table holds every power of ten a product is formed with");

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

// The biased exponent of the double of (hi × 2^64 + lo) × 2^e, hi normalized, where that double
// is normal: its last place is worth 2^(e + 75).
inline int32_t DoubleExp(int32_t e) {
  return e + 64 + 63 + ext::kExpBias - double_format::kExpBiasToExtended;
}

// Whether (hi × 2^64 + lo) × 2^e, hi normalized, has a normal double below the largest binade
// (where RoundTwiceToDoubleBits and ext::RoundPackDecidedToDoubleBits apply).
inline bool DoubleIsNormal(int32_t e) {
  return static_cast<uint32_t>(DoubleExp(e) - 1) < double_format::kExpMax - 2;
}

// (hi × 2^64 + lo) × 2^e, hi normalized and `sticky` meaning more nonzero bits lie below lo,
// rounded to extended and that to double, in one step (ext::RoundPackTwiceToDoubleBits): the
// bits and the flags of RoundToExtended followed by ext::RoundPackToDoubleBits, for a value whose
// double is normal and below the largest binade (every token of up to 19 digits and
// |k| <= kPow5Max is).
inline uint64_t RoundTwiceToDoubleBits(bool sign, int32_t e, uint64_t hi, uint64_t lo,
                                       bool sticky) {
  return ext::RoundPackTwiceToDoubleBits(sign, e + 64 + ext::kExpBias + 63, hi,
                                         lo | (sticky ? 1 : 0));
}

// The exact ways, out of line (real_read_scale.cpp): sig × 2^e2 / 5^j by a long division, for
// a quotient the reciprocal leaves undecided; sig × 2^e2 × 10^k, |k| > kPow5Max, in words; and
// DecimalToDouble for every token the fast path leaves.
Extended DivideNearTie(bool sign, uint64_t sig, int32_t e2, int j);
Extended ScaleWords(bool sign, uint64_t sig, int32_t e2, int32_t k);
double DecimalToDoubleAny(const NumberToken& token, ReadPath* path);
// ScaleSmall and the rounding to double, for a quotient ScaleSmallToDoubleBits leaves: out of
// line, so that its rare work costs the inline path no registers.
uint64_t ScaleSmallNearEdge(bool sign, uint64_t sig, int32_t e2, int32_t k, ReadPath* path);

// A 128-bit value (hi × 2^64 + lo) × 2^-shift, hi normalized.
struct Normalized128 {
  uint64_t hi;
  uint64_t lo;
  int shift;
};

// sig × 5^k, sig normalized and 1 <= k <= kPow5Max: exact in 128 bits, in [5 × 2^63, 2^127), so
// that its top word is nonzero and normalized by a shift of 1 to 62 places.
inline Normalized128 TimesPow5(uint64_t sig, int32_t k) {
  const uint128 product = Mul64To128(sig, kPow5.value[k]);
  const uint64_t high = High64(product);
  const uint64_t low = Low64(product);
  const int shift = CountLeadingZerosNonZero64(high);
  return {(high << shift) | (low >> (64 - shift)), low << shift, shift};
}

// sig × 2^e2 × 10^k, sig normalized, for |k| <= kPow5Max: the fast path, inline in the reader.
inline Extended ScaleSmall(bool sign, uint64_t sig, int32_t e2, int32_t k, ReadPath* path) {
  Note(path, ReadPath::kExactProduct);
  if (k == 0) return RoundToExtended(sign, e2 - 64, sig, 0, false);
  if (k > 0) {
    const Normalized128 product = TimesPow5(sig, k);
    return RoundToExtended(sign, e2 + k - product.shift, product.hi, product.lo, false);
  }
  const int j = -k;
  // sig × reciprocal exceeds sig × 2^(127 + bits) / 5^j by less than sig < 2^64, so its top
  // 128 bits are those of the true quotient or one unit more: top >= 2^126, and normalized the
  // true value lies within 2 units of lo.
  const uint128 reciprocal = kPow5.reciprocal[j];
  const uint128 low = Mul64To128(sig, Low64(reciprocal));
  uint128 top = Mul64To128(sig, High64(reciprocal)) + High64(low);
  const int shift = static_cast<int>((High64(top) >> 63) ^ 1);  // top >= 2^126
  top += shift != 0 ? top : 0;
  const uint64_t hi = High64(top);
  const uint64_t lo = Low64(top);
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

// The bits of the double nearest sig × 2^e2 × 10^k rounded to extended, sig normalized, for
// |k| <= kPow5Max and a double that is normal and below the largest binade (every token of up to
// 19 digits): ScaleSmall and the rounding to double, with both roundings in one step, and for
// k < 0 first a product by a 64-bit reciprocal that decides the double for nearly every token.
inline uint64_t ScaleSmallToDoubleBits(bool sign, uint64_t sig, int32_t e2, int32_t k,
                                       ReadPath* path) {
  if (k == 0) {
    Note(path, ReadPath::kExactProduct);
    return RoundTwiceToDoubleBits(sign, e2 - 64, sig, 0, false);
  }
  if (k > 0) {
    Note(path, ReadPath::kExactProduct);
    const Normalized128 product = TimesPow5(sig, k);
    return RoundTwiceToDoubleBits(sign, e2 + k - product.shift, product.hi, product.lo, false);
  }
  const int j = -k;
  // r == floor(2^(63 + bits) / 5^j): sig × r lies below sig × 2^(63 + bits) / 5^j, in
  // (2^126, 2^128), by less than sig < 2^64, and its high word below the exact value's top 64
  // bits by less than 2 units. Normalized by a shift of 0 or 1, hi lies below the exact value's
  // top 64 bits by less than 4 units of its last place.
  const uint64_t top = MulHigh64(sig, High64(kPow5.reciprocal[j]));
  const int shift = static_cast<int>(top >> 63) ^ 1;
  const uint64_t hi = top << shift;
  // The exact bits below the double's last place, in those units, lie in [q, q + 4) for
  // q == hi & 0x7FF: they decide both roundings where that stays clear of 0 (an exact double),
  // of [1023.5, 1024.5] (the extended rounding onto a tie of two doubles) and of 2047.5 (a carry
  // into the next double): q in [1, 1019] rounds down, q in [1025, 2043] up, both inexact. t ==
  // q - 1 modulo 2^10 tells both apart from the rest, and its bit 10 the way.
  const uint64_t t = hi - 1;
  if ((t & 0x3FF) < 1019) {
    Note(path, ReadPath::kTruncated);
    return ext::RoundPackDecidedToDoubleBits(sign, DoubleExp(e2 + k - 63 - kPow5.bits[j] - shift),
                                             hi >> 11, (t >> 10) & 1);
  }
  return ScaleSmallNearEdge(sign, sig, e2, k, path);
}

// A short token (ReadShortWord) read and scaled straight to its double, with no token's fields
// formed: its integer lies below 10^8 < 2^27, so that without a point it is the double itself,
// and with one its power of ten has at most 7 places. Returns false, and sets nothing, for every
// other token.
inline bool ReadShort(const uint8_t* text, std::size_t length, double* value) {
  ShortWord word;
  if (!ReadShortWord(text, length, &word)) return false;
  const uint64_t digits = EightDigits(word.values);
  uint64_t bits = static_cast<uint64_t>(word.negative) << 63;  // a zero keeps its sign
  if (digits != 0) {
    const int shift = CountLeadingZerosNonZero64(digits);
    const uint64_t sig = digits << shift;
    // Without a point, 27 bits at most: the double is exact.
    bits = word.fraction == 0
               ? ext::PackDoubleBits(word.negative, DoubleExp(-shift - 64), sig >> 11)
               : ScaleSmallToDoubleBits(word.negative, sig, -shift, -word.fraction, nullptr);
  }
  *value = rtl::BitCast<double>(bits);
  return true;
}

// sig × 2^e2 × the first 128 bits of 10^k, normalized: (hi × 2^64 + extra) × 2^e, with more
// nonzero bits below extra.
struct TruncatedProduct {
  uint64_t hi;
  uint64_t extra;
  int32_t e;
};

inline TruncatedProduct TimesTruncatedPow10(uint64_t sig, int32_t e2, int32_t k) {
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
  return {(top << shift) | ((mid >> 63) & static_cast<uint64_t>(shift)),
          (mid << shift) | ((Low64(low) >> 63) & static_cast<uint64_t>(shift)),
          e2 + pow10::Pow10Exp(k) - shift + 64};
}

// sig × 2^e2 × 10^k, sig normalized, kExp10Zero < k < kExp10Overflow, from the product of sig
// and the truncated power: false, and *z untouched, where that product cannot decide the rounding.
inline bool ScaleTruncated(bool sign, uint64_t sig, int32_t e2, int32_t k, Extended* z) {
  const TruncatedProduct product = TimesTruncatedPow10(sig, e2, k);
  // Where the bits below decide, they are nonzero: the result is inexact.
  if (!TruncatedExtraDecides(product.extra)) return false;
  *z = RoundToExtended(sign, product.e, product.hi, product.extra, true);
  return true;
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

// The bits of the double nearest sig × 2^e2 × 10^k rounded to extended, sig normalized and
// kPow5Max < |k|, kExp10Zero < k < kExp10Overflow, for the tokens TruncatedToDoubleBits leaves:
// out of line, so that its rare work costs the inline path no registers.
uint64_t TruncatedNearEdge(bool sign, uint64_t sig, int32_t e2, int32_t k, ReadPath* path);

// The same for every such k, from the product of sig and the high word of the truncated power
// alone. For |k| > kPow5Max no value sig × 10^k fits 64 bits (5^28 > 2^64, and 5^28 divides no
// sig < 10^19), so both roundings are inexact. The product lies below sig × 10^k by less than
// 2^64 of its lowest units; normalized, hi lies below the exact value's top 64 bits by less than
// 3 units of its last place, so that the value rounded to extended is hi to hi + 3. With
// q == hi & 0x7FF, the bits below the double's last place, q <= 0x3FC then rounds down to double
// whatever the extended rounding did, and q >= 0x401 up (from 0x800 on through a carry into the
// double's last place); only q in [0x3FD, 0x400] needs the bits below hi, and a double that is not
// normal or lies in the largest binade the whole rounding.
inline uint64_t TruncatedToDoubleBits(bool sign, uint64_t sig, int32_t e2, int32_t k,
                                      ReadPath* path) {
  const uint128 product = Mul64To128(sig, pow10::Pow10Sig(k).hi);  // in [2^126, 2^128)
  const uint64_t top = High64(product);
  const int shift = static_cast<int>(top >> 63) ^ 1;
  const uint64_t hi = (top << shift) | ((Low64(product) >> 63) & static_cast<uint64_t>(shift));
  const int32_t e = e2 + pow10::Pow10Exp(k) - shift + 64;  // the value is (hi × 2^64) × 2^e
  const uint64_t q = hi & 0x7FF;
  if (q - 0x3FD > 3 && DoubleIsNormal(e)) {
    Note(path, ReadPath::kTruncated);
    return ext::RoundPackDecidedToDoubleBits(sign, DoubleExp(e), hi >> 11, q > 0x400 ? 1 : 0);
  }
  return TruncatedNearEdge(sign, sig, e2, k, path);
}

// head × 10^k, head the nonzero integer of up to 19 digits (exact in 64 bits) and
// kExp10Zero < k < kExp10Overflow: the fast path. Both roundings take their inline common case
// unless the double is subnormal. Inlined whole into every reader: as a call, the registers it
// saves and restores cost more than its work (docs/performance.md).
RTL_ALWAYS_INLINE double ScaleHead(bool negative, uint64_t head, int32_t k, ReadPath* path) {
  const int shift = CountLeadingZerosNonZero64(head);
  if (k >= -kPow5Max && k <= kPow5Max) {
    return rtl::BitCast<double>(ScaleSmallToDoubleBits(negative, head << shift, -shift, k, path));
  }
  return rtl::BitCast<double>(TruncatedToDoubleBits(negative, head << shift, -shift, k, path));
}

// Whether a token's power of ten has a product: from kExp10Zero and kExp10Overflow on the
// double is certain.
inline bool HasProduct(int32_t k) {
  return k > kExp10Zero && k < kExp10Overflow;
}

// The fast path for up to 19 digits and a power of ten of the table; every other token out of
// line.
inline double Convert(const NumberToken& token, ReadPath* path) {
  if (static_cast<unsigned>(token.digit_count - 1) < kHeadDigits && HasProduct(token.exp10)) {
    return ScaleHead(token.negative, token.head, token.exp10, path);  // head >= 1
  }
  return DecimalToDoubleAny(token, path);
}

// A token of up to 19 significant digits (ReadHeadToken) read and scaled straight to its double,
// with no digit stored: a zero, or the fast path. Returns false, and sets nothing, for every
// other token and for a power of ten beyond the table.
inline bool ReadHead(const uint8_t* text, std::size_t length, double* value) {
  HeadToken token;
  if (!ReadHeadToken(text, length, &token)) return false;
  if (token.head == 0) {
    *value = rtl::BitCast<double>(static_cast<uint64_t>(token.negative) << 63);
    return true;
  }
  if (!HasProduct(token.exp10)) return false;
  *value = ScaleHead(token.negative, token.head, token.exp10, nullptr);
  return true;
}

}  // namespace reader

// The double a valid token stands for (ReadNumber's second half, real_read.h).
inline double DecimalToDouble(const NumberToken& token) {
  return reader::Convert(token, nullptr);
}

// DecimalToDouble, telling which way it went (real_read_scale.cpp).
double DecimalToDoubleTraced(const NumberToken& token, ReadPath* path);

}  // namespace rtl
