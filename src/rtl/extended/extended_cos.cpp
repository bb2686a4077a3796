// The cosine of an extended value, in integer arithmetic.
//
// cos(a) = cos(|a|). For |a| from 1/2 up, |a| * 2/pi is formed exactly enough to split it into
// the nearest integer n and a fraction f in [-1/2, 1/2]; then |a| = n * pi/2 + r with r = f * pi/2,
// and cos(|a|) is cos(r), -sin(r), -cos(r) or sin(r) as n mod 4 is 0, 1, 2 or 3. Below 1/2, r is
// the argument itself. cos(r) is summed in 128-bit fixed point; sin(r) as r * (1 - r^2/6 + ...) so
// that its relative error stays small however close the argument lies to an odd multiple of pi/2.
// The result is rounded once, by RoundPackToExtended.
//
// Accuracy: below 2^63 the closest an extended value comes to a multiple of pi/2 is about
// 2^-68.2 (0xFB3AB09A4BA1D149 * 2^-15). f is known to 2^-255 absolutely, so even there it has
// more than 180 correct bits before it is cut to 128. The cut, the product by pi/2 and the series
// together err by less than 2^-123 relative, so the rounding to 64 bits can differ from the
// correct one only where the exact cosine lies that close to a point halfway between two
// extended values: the error stays below 0.5 + 2^-59 units in the last place.
#include <cassert>

#include "rtl/base/compiler.h"
#include "rtl/base/uint128.h"
#include "rtl/extended/extended.h"
#include "rtl/extended/extended_cos_table.h"
#include "rtl/extended/extended_internal.h"

namespace rtl {
namespace ext {
namespace {

// Unbiased exponents (value = sig * 2^(exp - 63)).
// Below this the cosine rounds to 1: 1 - a^2/2 lies within an eighth of a unit of 1 for
// |a| < 2^-33.
inline constexpr int kCosOneBelowExp = -33;
// Below this (|a| < 1/2 < pi/4) the argument needs no reduction.
inline constexpr int kCosReduceFromExp = -1;
// From this on (|a| >= 2^63) the cosine is an invalid operation.
inline constexpr int kCosInvalidFromExp = 63;

inline constexpr uint128 kUint128Max = ~static_cast<uint128>(0);

// The whole 256-bit product a * b as {hi, lo}.
struct Uint256 {
  uint128 hi;
  uint128 lo;
};
inline Uint256 Mul128To256(uint128 a, uint128 b) {
  const uint128 p00 = Mul64To128(Low64(a), Low64(b));
  const uint128 p01 = Mul64To128(Low64(a), High64(b));
  const uint128 p10 = Mul64To128(High64(a), Low64(b));
  const uint128 p11 = Mul64To128(High64(a), High64(b));
  const uint128 mid = (p00 >> 64) + Low64(p01) + Low64(p10);
  return {p11 + (p01 >> 64) + (p10 >> 64) + (mid >> 64), (mid << 64) | Low64(p00)};
}

// floor(a * b / 2^128): the product of two fractions held in 0.128 fixed point.
inline uint128 MulHigh128(uint128 a, uint128 b) {
  return Mul128To256(a, b).hi;
}

// a * b / 2^128, short by less than 3 units of 2^-128, from three partial products: the low
// words' product and the carries out of the middle are left out. For the steps of the series.
inline uint128 MulHigh128Approx(uint128 a, uint128 b) {
  return Mul64To128(High64(a), High64(b)) + MulHigh64(Low64(a), High64(b)) +
         MulHigh64(High64(a), Low64(b));
}

// round(2^128 / n) for n > 1, at compile time.
constexpr uint128 ReciprocalFixed128(uint128 n) {
  // 2^128 = q * n + rem + 1.
  const uint128 q = kUint128Max / n;
  const uint128 rem_plus_1 = kUint128Max % n + 1;
  return q + (rem_plus_1 >= n - rem_plus_1 ? 1 : 0);
}

constexpr uint128 Factorial(int n) {
  uint128 f = 1;
  for (int i = 2; i <= n; ++i)
    f *= static_cast<uint128>(i);
  return f;
}

// Coefficients of the series in 0.128 fixed point.
//   cos r = 1 - z * C(z),  C(z) = sum k=1..17 of (-1)^(k-1) z^(k-1) / (2k)!
//   sin r = r * (1 - z * S(z)),  S(z) = sum k=1..16 of (-1)^(k-1) z^(k-1) / (2k+1)!
// with z = r^2. For |r| <= pi/4 the first term left out is below 2^-140 (cosine) and 2^-134 (sine,
// relative to r).
inline constexpr int kCosTermCount = 17;
inline constexpr int kSinTermCount = 16;

template <int kCount>
struct Series {
  uint128 c[kCount];  // c[i]: the coefficient of z^i
  int small_from;     // c[i] < 2^64 (below 2^-64) from this index on
  int short_from;     // c[i] < 2^32 from this index on
};

template <int kCount, int kFirstFactorial>
constexpr Series<kCount> MakeSeries() {
  Series<kCount> s{};
  s.small_from = kCount;
  s.short_from = kCount;
  for (int i = kCount - 1; i >= 0; --i) {
    s.c[i] = ReciprocalFixed128(Factorial(kFirstFactorial + 2 * i));
    if ((s.c[i] >> 64) == 0) s.small_from = i;
    if ((s.c[i] >> 32) == 0) s.short_from = i;
  }
  return s;
}
inline constexpr Series<kCosTermCount> kCosSeries = MakeSeries<kCosTermCount, 2>();
inline constexpr Series<kSinTermCount> kSinSeries = MakeSeries<kSinTermCount, 3>();
// Both series end in small coefficients and start with big ones, as AlternatingSeries takes them.
static_assert(kCosSeries.small_from >= 1 && kCosSeries.small_from < kCosTermCount);
static_assert(kSinSeries.small_from >= 1 && kSinSeries.small_from < kSinTermCount);
// ... and the last few coefficients fit 32 bits.
static_assert(kCosSeries.short_from > kCosSeries.small_from &&
              kCosSeries.short_from < kCosTermCount - 1);
static_assert(kSinSeries.short_from > kSinSeries.small_from &&
              kSinSeries.short_from < kSinTermCount - 1);
// The last factorials used must still fit in 128 bits.
static_assert(Factorial(34) / 34 == Factorial(33));

// sum of (-1)^i c[i] z^i in 0.128 fixed point, by Horner's rule. Every partial sum stays
// positive: c[i] > z * c[i + 1] because z < 1 and the coefficients fall by more than a factor 2.
// While the partial sums lie below 2^-64 they are held in one word, multiplied by z's top word
// only; while they lie below 2^-96 (each is at most its step's coefficient) that product has a
// factor of 32 bits, and half the pieces where a 64 x 64-bit product is four. Each step falls short
// by less than 3 units of 2^-128, and the shortfalls reach the sum scaled by powers of z, so the
// sum is short by less than 2^-125.
template <int kCount>
inline uint128 AlternatingSeries(uint128 z, const Series<kCount>& s) {
  static_assert(kCount >= 2);
  const uint64_t z_hi = High64(z);
  uint64_t small = Low64(s.c[kCount - 1]);
  int k = kCount - 2;
  for (; k + 1 >= s.short_from; --k) {
    small = Low64(s.c[k]) - MulHigh64By32(z_hi, small);
  }
  for (; k >= s.small_from; --k) {
    small = Low64(s.c[k]) - MulHigh64(z_hi, small);
  }
  // The last big coefficient takes z * small / 2^128, from two partial products.
  const int big_from = s.small_from - 1;
  uint128 p = s.c[big_from] - ((Mul64To128(z_hi, small) + MulHigh64(Low64(z), small)) >> 64);
  for (int i = big_from - 1; i >= 0; --i)
    p = s.c[i] - MulHigh128Approx(z, p);
  return p;
}

// A reduced argument: r = (negative ? -1 : 1) * sig * 2^(exp - 127) with sig normalized (bit 127
// set), |r| <= pi/4 (up to the rounding of the reduction), and the argument congruent to
// quadrant * pi/2 + r.
struct Reduced {
  unsigned quadrant;
  bool negative;
  int32_t exp;
  uint128 sig;
};

// Reduces |a| = sig * 2^(exp - 63), sig normalized, kCosReduceFromExp <= exp < 63, modulo pi/2.
//
// P = sig * kTwoOverPi320 is |a| * 2/pi scaled by 2^(383 - exp), short of it by less than
// sig * 2^(exp - 63) * 2^-320 < 2^-257 (in units of the quotient). Since |a| < 2^63, the quotient
// is below 2^62.4 and its integer part lies wholly in P: no bit of 2/pi needs to be skipped. The
// 256 bits just below the binary point are the fraction, short by at most 2^-256 more.
Reduced ReduceLarge(uint64_t sig, int exp) {
  // p[0] is the least significant word.
  uint64_t p[6];
  uint128 carry = 0;
  for (int i = 0; i < 5; ++i) {
    const uint128 prod = Mul64To128(sig, kTwoOverPi320[4 - i]) + carry;
    p[i] = Low64(prod);
    carry = prod >> 64;
  }
  p[5] = Low64(carry);

  // The binary point lies above bit point = 383 - exp, in 321..384; the fraction is the 256 bits
  // from point - 256 (65..128) up, as four words f[0] (lowest) .. f[3].
  const int point = 383 - exp;
  const int first_word = (point - 256) / 64;
  const int bit = (point - 256) % 64;
  uint64_t f[4];
  for (int j = 0; j < 4; ++j) {
    const int w = first_word + j;
    f[j] = bit == 0 ? p[w] : (p[w] >> bit) | (p[w + 1] << (64 - bit));
  }
  const uint64_t integer_part = point - 320 >= 64 ? 0 : p[5] >> (point - 320);

  uint128 hi = Join128(f[3], f[2]);
  uint128 lo = Join128(f[1], f[0]);
  Reduced z;
  z.quadrant = static_cast<unsigned>(integer_part & 3);
  z.negative = false;
  // A fraction of 1/2 or more counts from the next integer: f - 1, a 256-bit negation.
  if (High64(hi) & kIntegerBit) {
    z.quadrant = (z.quadrant + 1) & 3;
    z.negative = true;
    hi = ~hi + (lo == 0 ? 1 : 0);
    lo = ~lo + 1;
  }

  // Normalize the 256-bit fraction to 128 bits: fraction = hi * 2^(-128 - shift). Below 2^63
  // no argument lies nearer a multiple of pi/2 than 2^-68.2 (0xFB3AB09A4BA1D149 * 2^-15, tested),
  // so the fraction is at least 2^-69 and its top 128 bits are not all zero.
  assert(hi != uint128{0});
  const int shift = CountLeadingZeros128(hi);
  if (shift != 0) hi = (hi << shift) | (lo >> (128 - shift));

  // r = fraction * pi/2 = hi * kPiOver2 * 2^(-255 - shift); the product lies in [2^254, 2^256).
  const Uint256 prod = Mul128To256(hi, Join128(kPiOver2Sig128[0], kPiOver2Sig128[1]));
  if (High64(prod.hi) & kIntegerBit) {
    z.sig = prod.hi;
    z.exp = -shift;
  } else {
    z.sig = (prod.hi << 1) | (prod.lo >> 127);
    z.exp = -shift - 1;
  }
  return z;
}

// 1 - 2^-128, which rounds to 1 and is inexact, as cos(a) = 1 - a^2/2 + ... is for tiny a.
inline Extended JustBelowOne() {
  return RoundPackToExtended(false, kExpBias - 1, ~uint64_t{0}, ~uint64_t{0});
}

}  // namespace

Extended UncheckedCos(Extended a) {
  if (!IsNormalFinite(a)) {
    if (IsUnsupported(a) || IsInf(a)) {
      RaiseFlags(kFloatInvalid);
      return kDefaultNaN;
    }
    if (IsNaN(a)) {
      if (!IsSignalingNaN(a)) return a;
      RaiseFlags(kFloatInvalid);
      return Extended::FromBits(a.sign_exp(), a.sig() | kQuietBit);
    }
    if (IsZero(a)) return Extended::FromBits(0x3FFF, kIntegerBit);  // exactly 1
    RaiseFlags(kFloatDenormal);
    return JustBelowOne();
  }

  const int exp = a.exp() - kExpBias;
  const uint64_t sig = a.sig();
  if (exp >= kCosInvalidFromExp) {
    RaiseFlags(kFloatInvalid);
    return kDefaultNaN;
  }
  if (exp < kCosOneBelowExp) return JustBelowOne();

  Reduced r;
  if (exp < kCosReduceFromExp) {
    r = {0, false, exp, Join128(sig, 0)};
  } else {
    r = ReduceLarge(sig, exp);
  }

  // |r| in 0.128 fixed point (r.exp <= -1, above -128 since |r| > 2^-70), and z = r^2.
  const int r_shift = -1 - r.exp;
  const uint128 r_fixed = r_shift >= 128 ? 0 : r.sig >> r_shift;
  const uint128 z = MulHigh128(r_fixed, r_fixed);

  const bool odd = (r.quadrant & 1) != 0;
  // cos(r) > 0 is negated in quadrant 2; sin(r) takes the sign of r and is negated in quadrant 1.
  const bool sign = odd ? (r.negative != (r.quadrant == 1)) : (r.quadrant == 2);

  // The result is irrational, so the bits below the series' accuracy are jammed into one sticky
  // bit: it makes the rounding inexact and can never create a false tie.
  if (!odd) {
    // cos r = 1 - z * C(z) in [0.70, 1), as 2^128 - m in 0.128 fixed point. m is 0 only when
    // z underflowed, and then 1 - 2^-128 stands for the value just below 1.
    uint128 m = MulHigh128(z, AlternatingSeries(z, kCosSeries));
    if (m == 0) m = 1;
    const uint128 c = 0 - m;
    return RoundPackToExtended(sign, kExpBias - 1, High64(c), Low64(c) | 1);
  }

  // sin r = r * s with s = 1 - z * S(z) in (0.89, 1], held in 1.127 fixed point.
  const uint128 s =
      (static_cast<uint128>(1) << 127) - (MulHigh128(z, AlternatingSeries(z, kSinSeries)) >> 1);
  // r.sig * s lies in [2^253, 2^255): shift its leading bit up to bit 255.
  const Uint256 prod = Mul128To256(r.sig, s);
  int norm = 1;
  if ((High64(prod.hi) >> 62) == 0) norm = 2;
  const uint128 top = (prod.hi << norm) | (prod.lo >> (128 - norm));
  return RoundPackToExtended(sign, r.exp + kExpBias + 1 - norm, High64(top), Low64(top) | 1);
}

}  // namespace ext

RTL_NOINLINE Extended Cos(Extended a) {
  return ext::Checked<ext::UncheckedCos>(a);
}

}  // namespace rtl
