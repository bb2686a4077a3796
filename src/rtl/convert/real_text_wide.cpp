// The expansion of magnitudes from 2^53 on, for the exponent form from 2^120 and the fixed-point
// form below it: 18 digits, exact. First the value times a truncated power of ten (pow10_table.h),
// which gives the 18 digits and the fraction below them to within 2^-64 of a unit: that decides the
// rounding unless the fraction lies that near one half. Then, for those, the exact way: the value
// laid out as a binary big integer, its decimal digits taken by repeated division.
#include <cassert>
#include <cstdint>

#include "rtl/base/formats.h"
#include "rtl/base/select.h"
#include "rtl/base/uint128.h"
#include "rtl/convert/bignum.h"
#include "rtl/convert/pow10_table.h"
#include "rtl/convert/real_text.h"
#include "rtl/convert/real_text_internal.h"

namespace rtl::real_text {
namespace {

constexpr uint64_t kChunkBase = 10000000000000000000u;  // nineteen decimal digits
constexpr int kChunkDigits = 19;
// The largest double is below 2^1024: 16 words; 17 chunks of 19 digits hold 309 digits.
using Value = Bignum<1024 / 64>;
constexpr int kMaxChunks = 17;
constexpr uint64_t kPow10Of18 = 1000000000000000000u;

int DigitsOf(uint64_t chunk) {
  int n = 1;
  while (chunk >= 10) {
    chunk /= 10;
    ++n;
  }
  return n;
}

}  // namespace

Expansion ExpandWideExact(uint64_t sig, int exp) {
  Value value = Value::Shifted(sig, exp);
  // sig × 2^exp == sum of chunk[i] × 10^(19 i): each pass divides the value by 10^19 in place and
  // keeps the remainder as the next chunk, least significant first.
  assert(!value.IsZero());  // sig != 0
  uint64_t chunk[kMaxChunks];
  int chunks = 0;
  while (!value.IsZero())
    chunk[chunks++] = value.DivideBy(kChunkBase);

  // The first kSignificantDigits + 1 digits, most significant first: the kept ones and the first
  // dropped one, which alone decides the rounding half away from zero.
  char first[kSignificantDigits + 1 + kChunkDigits];
  int n = 0;
  const int top_digits = DigitsOf(chunk[chunks - 1]);
  for (int c = chunks - 1; c >= 0 && n <= kSignificantDigits; --c) {
    uint64_t v = chunk[c];
    const int width = c == chunks - 1 ? top_digits : kChunkDigits;
    for (int i = width - 1; i >= 0; --i) {
      first[n + i] = static_cast<char>('0' + v % 10);
      v /= 10;
    }
    n += width;
  }
  // From 10^18 on there are at least 19 digits, so n > kSignificantDigits.
  assert(n > kSignificantDigits);
  uint64_t kept = 0;
  for (int i = 0; i < kSignificantDigits; ++i)
    kept = kept * 10 + static_cast<uint64_t>(first[i] - '0');
  // The first dropped digit alone tells whether the dropped part reaches one half.
  // cppcheck-suppress uninitvar ; the loop above wrote first[0, n), and n > kSignificantDigits
  const int first_dropped = first[kSignificantDigits] - '0';
  const int total_digits = top_digits + kChunkDigits * (chunks - 1);
  return {RoundHalfAway(kept, first_dropped, kRoundUpDigit), total_digits - kSignificantDigits};
}

namespace {

// floor(log10(2^e)) for 0 <= e < 2^11: 78913 / 2^18 is log10 2 to within 2^-19.
constexpr int FloorLog10Pow2(int e) {
  return (e * 78913) >> 18;
}

// sig × 2^exp × 10^-q as an integer part and a fraction of 128 bits, both from sig times the
// truncated 10^-q: the integer part in `integer`, the fraction's first word in *fraction, the
// exact fraction lying in [*fraction, *fraction + 2) units of its last place (the product is
// short of the exact one by less than one unit of its low word; exact for q <= 0). For the q
// ExpandWide asks for, sig × 2^exp × 10^-q lies below 2^61.
inline uint64_t ScaleDown(uint64_t sig, int exp, int q, uint64_t* fraction) {
  const pow10::Sig128& power = pow10::Pow10Sig(-q);
  // sig × 2^exp × 10^-q ≈ (sig << a) × Pow10Sig(-q) / 2^128, with a in [1, 8] for every double
  // from 2^53 on and both q tried (so sig << a < 2^61 and the product's top word is the integer).
  const int a = exp + pow10::Pow10Exp(-q) + 128;
  const uint64_t x = sig << a;
  const uint128 low = Mul64To128(x, power.lo);
  const uint128 upper = Mul64To128(x, power.hi) + High64(low);
  *fraction = Low64(upper);
  return High64(upper);
}

}  // namespace

Expansion ExpandWide(uint64_t sig, int exp, bool* exact_used) {
  // 10^t <= value < 10^(t + 2), t = floor(log10(2^(exp + 52))): 18 digits are value / 10^(t - 17)
  // when that lies below 10^18, else value / 10^(t - 16).
  // Both products, and a select: which of them holds 18 digits follows the value, a branch no
  // predictor learns.
  const int q0 = FloorLog10Pow2(exp + 52) - (kSignificantDigits - 1);
  uint64_t fraction0;
  uint64_t fraction1;
  const uint64_t integer0 = ScaleDown(sig, exp, q0, &fraction0);
  const uint64_t integer1 = ScaleDown(sig, exp, q0 + 1, &fraction1);
  const bool up = integer0 >= kPow10Of18;
  const int q = q0 + (up ? 1 : 0);
  const uint64_t integer = Select(up, integer1, integer0);
  const uint64_t fraction = Select(up, fraction1, fraction0);
  // The exact fraction lies in [fraction, fraction + 2) of its last place. At or above one half
  // it rounds up; below half - 1 it does not. A carry out of the fraction into the integer part
  // changes nothing: either way the digits are integer + 1. Only fraction == half - 1 is
  // undecided (no double from 10^18 on is known to land there, but the exact way is kept).
  if (WideFractionDecides(fraction)) {
    if (exact_used != nullptr) *exact_used = false;
    return {RoundHalfAway(integer, fraction, kHalfUnit64), q};
  }
  if (exact_used != nullptr) *exact_used = true;
  return ExpandWideExact(sig, exp);
}

}  // namespace rtl::real_text
