// Real → text: the run-time's format for writing a double with a count of decimals.
//
// The magnitude is first expanded into a string of decimal digits taken exactly from the double's
// bits, and rounded once on that string; the text is then cut from the string and rounded once
// more at the requested decimal. Both decimal roundings are half away from zero on the digit
// string; the host's floating-point unit decides nothing.
//
//   below 16:      17 places after the point       0.1       → 0.10000000000000001
//   16 and above:  18 significant digits, zeros beyond them (2^70 → 1180591620717411300000)
//   below 2^120:   fixed point, exactly `decimals` places (0.125, 2 → "0.13"; 9.99996, 4 →
//                  "10.0000"), "-" when the sign bit is set (-0.0, 4 → "-0.0000")
//   from 2^120:    exponent form, two significant digits, decimals ignored:
//                  3.5e40 → " 3.5E+0040", -3.5e40 → "-3.5E+0040"
//   NaN, ±inf:     "Nan", "+Inf", "-Inf"
#pragma once

#include <cstddef>

namespace rtl {

// Decimal places after the point below 16 (0.1 → 0.10000000000000001).
inline constexpr int kFixedPlaces = 17;
// Significant digits from 16 up (2^70 → 1180591620717411303424 keeps 118059162071741130).
inline constexpr int kSignificantDigits = 18;
// Magnitudes from 2^120 (about 1.329e36) on are written in the exponent form.
inline constexpr int kExponentFormLog2 = 120;
// Counts of decimals above this are taken as this many (every place past the 17th is 0 anyway).
inline constexpr int kMaxDecimals = 255;

// Room for the longest text: a sign, 37 integer digits, the point and kMaxDecimals decimals.
inline constexpr std::size_t kRealTextCapacity = 1 + 37 + 1 + kMaxDecimals;

// Writes the text of `value` with `decimals` places (negative counts as 0, more than
// kMaxDecimals as kMaxDecimals) into `out`, which holds kRealTextCapacity bytes, without padding
// and without a terminating NUL. Returns the length.
std::size_t FormatReal(double value, int decimals, char* out);

}  // namespace rtl
