// costab: prints x and cos(x) with two decimals for x from -pi/3 upward in steps of 0.1 for as
// long as x does not exceed pi (42 lines), then waits for Enter.
#include "costab_table.h"
#include "rtl/extended/extended.h"
#include "rtl/io/stream.h"
#include "rtl/program/options.h"
#include "rtl/program/runtime.h"

using rtl::Extended;
using rtl::Field;
using rtl::Readln;
using rtl::Text;
using rtl::Write;
using rtl::Writeln;

namespace {

// Each number's field: at least kWidth characters, padded with spaces on the left, and
// kDecimals decimals.
constexpr int kWidth = 2;
constexpr int kDecimals = 2;

const Text kX = "x= ";
const Text kGap = "    ";
const Text kCos = "cos(x)= ";

// What the program does, as --help says it (and /? on Windows).
const Text kDescription[] = {
    "Prints a table of x and cos(x) with two decimals for x from -pi/3 to pi in",
    "steps of 0.1 (42 lines), then waits for Enter on standard input.",
    "Arguments other than the options below are ignored.",
};
const rtl::About kAbout(Text("costab"), kDescription);

double x;
double y;

void MainBlock() {
  x = costab::First();
  while (costab::HasLine(x)) {
    y = rtl::ToDouble(rtl::Cos(Extended::FromDouble(x)));
    Write(kX, Field(x, kWidth, kDecimals));
    x = costab::Next(x);
    Write(kGap);
    Writeln(kCos, Field(y, kWidth, kDecimals));
  }
  Readln();
}

}  // namespace

int main(int argc, char** argv) {
  rtl::RunProgram(rtl::ChooseMainBlock(argc, argv, kAbout, MainBlock));
}
