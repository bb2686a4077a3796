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
//                  3.5e40 → " 3.5E+0040", -3.5e40 → "-3.5E+0040", 9.96e40 → " 1.0E+0041"
//   NaN, ±inf:     "Nan", "+Inf", "-Inf"
//
// The two roundings happen one after the other, each on the digits the one before left:
// 0.4999999999999999 (0.5 - 2^-53) expands to 0.49999999999999994 and writes as "0.50" with 2
// decimals; 2^-18 = 0.000003814697265625 expands to 0.00000381469726563 (a tie at the 17th place).
#pragma once

#include <cstddef>

namespace rtl {

// Decimal places after the point below 16 (0.1 → 0.10000000000000001; 15.5 → 17 places, 19
// significant digits).
inline constexpr int kFixedPlaces = 17;
// Where the expansion switches from places to significant digits: 15.999999999999998 keeps 17
// places, 16.000000000000004 keeps 18 digits (16 places).
inline constexpr int kFixedPlacesBelow = 16;
// Significant digits from 16 up (2^70 → 1180591620717411303424 keeps 118059162071741130; 2^60 →
// 1152921504606846976 keeps 115292150460684698). Every magnitude gets 18, whatever its leading
// digits.
inline constexpr int kSignificantDigits = 18;
// Magnitudes from 2^120 (about 1.329e36) on are written in the exponent form; the double itself
// is compared, so 2^120 - 2^67 writes as 1329227995784915730000000000000000000 and 2^120 as
// " 1.3E+0036".
inline constexpr int kExponentFormLog2 = 120;
// Significant digits of the exponent form (3.5e40 → " 3.5E+0040") and digits of its exponent.
inline constexpr int kExponentFormDigits = 2;
inline constexpr int kExponentDigits = 4;
// The tie rule of both decimal roundings: a first dropped digit of this or more rounds the kept
// digits up, so an exact half goes away from zero (0.125, 2 → "0.13"; -22.03125, 4 →
// "-22.0313"; 2.5, 0 → "3"). On the binary expansion the same rule is "the first dropped bit
// set rounds up".
inline constexpr int kRoundUpDigit = 5;
// Counts of decimals above this are taken as this many (every place past the 17th is 0 anyway).
inline constexpr int kMaxDecimals = 255;

// Room for the longest text: a sign, 37 integer digits (the largest fixed-point value lies below
// 2^120 < 10^37), the point and kMaxDecimals decimals.
inline constexpr std::size_t kRealTextCapacity = 1 + 37 + 1 + kMaxDecimals;

// Writes the text of `value` with `decimals` places (negative counts as 0, more than
// kMaxDecimals as kMaxDecimals) into `out`, which holds kRealTextCapacity bytes, without padding
// and without a terminating NUL. Returns the length; the bytes of `out` past it may have been
// written too (the text is copied out in whole blocks). With 0 decimals there is no point
// (2.5, 0 → "3"). Allocates nothing and throws nothing.
std::size_t FormatReal(double value, int decimals, char* out);

}  // namespace rtl
