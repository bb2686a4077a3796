// pwcalc: asks for x and prints y = a + a/(a+1) + 2.5x, with a = 3.5x for x >= -2 and a = x + 1.5
// for x < -2, after telling the user in Russian which case applies. x = -1 is refused.
#include "UTypes.h"
#include "rtl/extended/extended.h"
#include "rtl/io/stream.h"
#include "rtl/program/options.h"
#include "rtl/program/runtime.h"

using rtl::Extended;
using rtl::Field;
using rtl::Read;
using rtl::Readln;
using rtl::Text;
using rtl::Write;
using rtl::Writeln;
using UTypes::CyrToConsole;

namespace {

// The texts, in Windows-1251. A hex escape runs on over hex digits, so a letter that follows one
// ("a", "e") starts a string piece of its own.
const Text kGeneralFormula = "y=a+a/(a+1)+2.5x";
const Text kEnter = "\xE2\xE2\xE5\xE4\xE8\xF2\xE5";  // введите
const Text kPrompt = "x= ";
const Text kRefused =  // введено недопустимое значение x
    "\xE2\xE2\xE5\xE4\xE5\xED\xEE \xED\xE5\xE4\xEE\xEF\xF3\xF1\xF2\xE8\xEC\xEE\xE5 "
    "\xE7\xED\xE0\xF7\xE5\xED\xE8\xE5 x";
const Text kCaseFromMinus2 = "\xCF\xF0\xE8 x>=-2 a=3.5x";   // При x>=-2 a=3.5x
const Text kCaseBelowMinus2 = "\xCF\xF0\xE8 x<-2 a=x+1.5";  // При x<-2 a=x+1.5
const Text kFormulaFollows =  // Вычисление происходит по формуле
    "\xC2\xFB\xF7\xE8\xF1\xEB\xE5\xED\xE8\xE5 \xEF\xF0\xEE\xE8\xF1\xF5\xEE\xE4\xE8\xF2 "
    "\xEF\xEE \xF4\xEE\xF0\xEC\xF3\xEB\xE5";
const Text kFormulaFromMinus2 = "y=6x+3.5x/(3.5x+1)";
const Text kFormulaBelowMinus2 = "y=3.5x+(x+1.5)/(x+2.5)+1.5";
const Text kY = "y=";
// y's field: no padding (width 0), and four decimals.
constexpr int kWidth = 0;
constexpr int kDecimals = 4;

// What the program does, as --help says it (and /? on Windows).
const Text kDescription[] = {
    "Asks for a real number x on standard input and prints the value of",
    "y = a + a/(a+1) + 2.5x, where a = 3.5x for x >= -2 and a = x + 1.5 for x < -2,",
    "after saying in Russian which case applies; x = -1 is refused. Then it waits",
    "for Enter. Arguments other than the options below are ignored.",
};
const rtl::About kAbout(Text("pwcalc"), kDescription);

double x;
double y;

// A constant of the formulas; each is exactly a double.
Extended K(double value) {
  return Extended::FromDouble(value);
}

void MainBlock() {
  Writeln(kGeneralFormula);
  Writeln(CyrToConsole(kEnter));
  Write(kPrompt);
  Read(x);
  // The tests are made on x as stored; every expression is evaluated in extended precision from
  // it and rounded to double once, when stored into y.
  const Extended X = Extended::FromDouble(x);
  if (X == K(-1)) {
    Writeln(CyrToConsole(kRefused));
  } else {
    if (X < K(-2)) {
      Writeln(CyrToConsole(kCaseBelowMinus2));
      Writeln(CyrToConsole(kFormulaFollows));
      Writeln(kFormulaBelowMinus2);
      y = rtl::ToDouble(K(3.5) * X + (X + K(1.5)) / (X + K(2.5)) + K(1.5));
    } else {
      Writeln(CyrToConsole(kCaseFromMinus2));
      Writeln(CyrToConsole(kFormulaFollows));
      Writeln(kFormulaFromMinus2);
      y = rtl::ToDouble(K(6) * X + K(3.5) * X / (K(3.5) * X + K(1)));
    }
    Writeln(kY, Field(y, kWidth, kDecimals));
  }
  Readln();
  Readln();
}

}  // namespace

int main(int argc, char** argv) {
  rtl::RunProgram(rtl::ChooseMainBlock(argc, argv, kAbout, MainBlock));
}
