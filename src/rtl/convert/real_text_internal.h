// Internals of real → text, shared by the fixed-point path (real_text.cpp) and the expansion of
// magnitudes from 2^53 on (real_text_wide.cpp). Nothing outside src/rtl includes this header but
// the unit test of real → text.
//
// Terms used throughout:
// - sig, exp: the magnitude of a finite double as an integer significand and a power of two,
//   magnitude == sig × 2^exp (sig < 2^53; subnormals have exp == -1074).
// - expansion: the rounded decimal digits of step one, magnitude ≈ digits × 10^exp10, where the
//   approximation is the one rounding to kFixedPlaces places or kSignificantDigits digits.
#pragma once

#include <cstdint>

#include "rtl/base/formats.h"
#include "rtl/convert/real_text.h"

namespace rtl::real_text {

// The one decimal rounding of the format (both steps, both forms), on a magnitude: the kept
// digits plus one unit when the part dropped is at least half a unit of the last kept place, so
// that an exact half goes away from zero. `rest` and `half` are that part and that half in one
// scale, rest < 2 half. Examples: 0.125 to 2 places keeps 12, drops 5 of a half of 5: 13; 0.1249
// keeps 12, drops 49 of 50: 12; a first dropped decimal digit d gives RoundHalfAway(kept, d,
// kRoundUpDigit).
template <class UInt>
constexpr uint64_t RoundHalfAway(uint64_t kept, UInt rest, UInt half) {
  return kept + (rest >= half ? 1 : 0);
}

// Half a unit of the place 10^drop places above the last digit, drop >= 1: 5 × 10^(drop - 1).
constexpr uint64_t HalfDecimalUnit(uint64_t unit) {
  return unit / 10 * kRoundUpDigit;
}

// digits × 10^exp10. `digits` has at most 19 decimal digits.
struct Expansion {
  uint64_t digits;
  int exp10;
};

// The expansion of sig × 2^exp ≥ 2^53 (exp ≥ 0, sig < 2^53 normalized): its first
// kSignificantDigits digits, rounded half away from zero on the exact decimal expansion (digits
// may be 10^18 where 18 nines round up; below 10^18 they are the value times 10^(18 - its digit
// count), exactly). Exact for every double: from sig times a truncated power of ten where that
// decides the rounding (always below 10^18, where the power is exact), else by ExpandWideExact.
// *exact_used (when given) tells which.
Expansion ExpandWide(uint64_t sig, int exp, bool* exact_used = nullptr);

// Whether the first word of the fraction below the 18 digits of a product by a truncated power
// of ten decides their rounding: the exact fraction lies in [fraction, fraction + 2) units of its
// last place, so only 2^63 - 1 leaves open whether it reaches one half (2^63 - 2 and 2^63 do not;
// a carry out of the top gives the same digits either way).
constexpr bool WideFractionDecides(uint64_t fraction) {
  return fraction != kHalfUnit64 - 1;
}

// The same from the exact decimal digits of a big integer on the stack: a few hundred bits.
Expansion ExpandWideExact(uint64_t sig, int exp);

}  // namespace rtl::real_text
