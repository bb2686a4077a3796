// The stepping of costab's table: its constants, the loop's test and its step, which the program
// and its tests both call.
#pragma once

#include <bit>
#include <cstdint>

#include "rtl/base/compiler.h"
#include "rtl/extended/extended.h"

namespace costab {

// -pi/3 rounded to the nearest double, -1.0471975511965979 (dividing the double pi by 3 would
// give the neighbour one unit nearer zero).
inline constexpr uint64_t kStartBits = 0xBFF0C152382D7366;
// The extended values nearest 0.1 (0xCCCCCCCCCCCCCCCD * 2^-67) and pi (0xC90FDAA22168C235 *
// 2^-62). Neither is a double: pi lies above the double nearest it, so x <= pi decides as
// x <= 3.141592653589793 would.
inline constexpr rtl::Extended kStep = rtl::Extended::FromBits(0x3FFB, 0xCCCCCCCCCCCCCCCD);
inline constexpr rtl::Extended kBound = rtl::Extended::FromBits(0x4000, 0xC90FDAA22168C235);

// The x of the first line.
inline double First() {
  return rtl::BitCast<double>(kStartBits);
}
// Whether x has a line in the table: x <= pi, compared in extended precision.
inline bool HasLine(double x) {
  return rtl::Extended::FromDouble(x) <= kBound;
}
// The x of the next line: the step is added in extended precision and the sum rounded to double
// when stored.
inline double Next(double x) {
  return rtl::ToDouble(rtl::Extended::FromDouble(x) + kStep);
}

}  // namespace costab
