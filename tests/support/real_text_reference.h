// A slow, deliberately simple model of the real → text format, for differential tests: the
// double's exact decimal expansion as a digit string (a base-10^9 big integer built by repeated
// multiplication), then both roundings done on that string by hand. Shares no code with the
// run-time's formatter.
#pragma once

#include <cstdint>
#include <string>

namespace rtl_test {

// The exact decimal value of the magnitude of a finite double, as digits and a point:
// |value| == 0.digits × 10^point, with no leading zero in `digits` ("" for zero).
struct ExactDecimal {
  std::string digits;
  int point = 0;
};
ExactDecimal ExactDecimalOf(uint64_t bits);

// Step one of the format: the exact value rounded half away from zero to 17 places below 16, to
// 18 significant digits from 16 on (trailing zeros dropped).
ExactDecimal ReferenceExpansion(uint64_t bits);

// The text FormatReal must write for the double with these bits and this count of decimals.
std::string ReferenceFormatReal(uint64_t bits, int decimals);

}  // namespace rtl_test
