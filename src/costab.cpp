// costab: prints x and cos(x) with two decimals for x from -pi/3 upward in steps of 0.1 for as
// long as x does not exceed pi (42 lines), then waits for Enter.
#include <bit>
#include <cstdint>

#include "UTypes.h"  // linked with the shared unit, though the table needs nothing of it
#include "rtl/extended/extended.h"
#include "rtl/io/stream.h"
#include "rtl/program/runtime.h"

using rtl::Extended;
using rtl::Field;
using rtl::Readln;
using rtl::Text;
using rtl::Write;
using rtl::Writeln;

namespace {

// -pi/3 rounded to the nearest double (dividing the double pi by 3 would give the neighbour one
// unit nearer zero).
constexpr uint64_t kStartBits = 0xBFF0C152382D7366;
// The extended values nearest 0.1 (0xCCCCCCCCCCCCCCCD * 2^-67) and pi (0xC90FDAA22168C235 *
// 2^-62). Neither is a double: pi lies above the double nearest it, so x <= pi decides as
// x <= 3.141592653589793 would.
constexpr Extended kStep = Extended::FromBits(0x3FFB, 0xCCCCCCCCCCCCCCCD);
constexpr Extended kBound = Extended::FromBits(0x4000, 0xC90FDAA22168C235);

const Text kX = "x= ";
const Text kGap = "    ";
const Text kCos = "cos(x)= ";

double x;
double y;

void MainBlock() {
  x = std::bit_cast<double>(kStartBits);
  while (Extended::FromDouble(x) <= kBound) {
    y = rtl::ToDouble(rtl::Cos(Extended::FromDouble(x)));
    Write(kX, Field(x, 2, 2));
    // The step is added in extended precision and the sum rounded to double when stored.
    x = rtl::ToDouble(Extended::FromDouble(x) + kStep);
    Write(kGap);
    Writeln(kCos, Field(y, 2, 2));
  }
  Readln();
}

}  // namespace

int main() {
  rtl::RunProgram(MainBlock);
}
