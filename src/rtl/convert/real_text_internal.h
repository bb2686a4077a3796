// Internals of real → text, shared by the fixed-point path (real_text.cpp) and the expansion of
// magnitudes from 2^120 on (real_text_wide.cpp). Nothing outside src/rtl includes this header but
// the unit test of real → text.
//
// Terms used throughout:
// - sig, exp: the magnitude of a finite double as an integer significand and a power of two,
//   magnitude == sig × 2^exp (sig < 2^53; subnormals have exp == -1074).
// - expansion: the rounded decimal digits of step one, magnitude ≈ digits × 10^exp10, where the
//   approximation is the one rounding to kFixedPlaces places or kSignificantDigits digits.
#pragma once

#include <cstdint>

#include "rtl/base/primitives.h"

namespace rtl::real_text {

// digits × 10^exp10. `digits` has at most 19 decimal digits.
struct Expansion {
  uint64_t digits;
  int exp10;
};

// The expansion of sig × 2^exp ≥ 2^120 (exp ≥ 68, sig normalized): its first kSignificantDigits
// digits, rounded half away from zero on the exact decimal expansion. Exact for every double;
// needs a few hundred bits, so it works on a fixed-size big integer on the stack.
Expansion ExpandWide(uint64_t sig, int exp);

}  // namespace rtl::real_text
