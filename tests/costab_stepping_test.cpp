// The stepping of the cosine table (costab_table.h): x starts at -pi/3 and grows by the extended
// 0.1, each sum rounded to double when stored. The held values below were worked out with exact
// rational arithmetic (each sum rounded to 64 significant bits, then to 53).
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

#include "costab_table.h"
#include "rtl/base/compiler.h"
#include "rtl/extended/extended.h"

namespace {

using rtl::Extended;

constexpr uint64_t kHeld[42] = {
    0xBFF0C152382D7366,  // line 1: -1.0471975511965979
    0xBFEE4F713D27B399,  // line 2: -0.9471975511965979
    0xBFEB1C3E09F48066,  // line 3: -0.8471975511965979
    0xBFE7E90AD6C14D33,  // line 4: -0.7471975511965979
    0xBFE4B5D7A38E1A00,  // line 5: -0.6471975511965979
    0xBFE182A4705AE6CD,  // line 6: -0.547197551196598
    0xBFDC9EE27A4F6734,  // line 7: -0.447197551196598
    0xBFD6387C13E900CE,  // line 8: -0.347197551196598
    0xBFCFA42B5B0534CF,  // line 9: -0.247197551196598
    0xBFC2D75E8E386802,  // line 10: -0.147197551196598
    0xBFA82A4705AE6CD5,  // line 11: -0.047197551196598
    0x3FAB08EC2D84C65E,  // line 12: 0.052802448803402
    0x3FC38F07D82DFE64,  // line 13: 0.152802448803402
    0x3FD02DEA527D6598,  // line 14: 0.25280244880340197
    0x3FD69450B8E3CBFE,  // line 15: 0.35280244880340195
    0x3FDCFAB71F4A3264,  // line 16: 0.4528024488034019
    0x3FE1B08EC2D84C65,  // line 17: 0.5528024488034019
    0x3FE4E3C1F60B7F98,  // line 18: 0.6528024488034019
    0x3FE816F5293EB2CB,  // line 19: 0.7528024488034019
    0x3FEB4A285C71E5FE,  // line 20: 0.8528024488034018
    0x3FEE7D5B8FA51931,  // line 21: 0.9528024488034018
    0x3FF0D847616C2632,  // line 22: 1.0528024488034018
    0x3FF271E0FB05BFCC,  // line 23: 1.1528024488034019
    0x3FF40B7A949F5966,  // line 24: 1.252802448803402
    0x3FF5A5142E38F300,  // line 25: 1.352802448803402
    0x3FF73EADC7D28C9A,  // line 26: 1.4528024488034021
    0x3FF8D847616C2634,  // line 27: 1.5528024488034022
    0x3FFA71E0FB05BFCE,  // line 28: 1.6528024488034023
    0x3FFC0B7A949F5968,  // line 29: 1.7528024488034024
    0x3FFDA5142E38F302,  // line 30: 1.8528024488034025
    0x3FFF3EADC7D28C9C,  // line 31: 1.9528024488034026
    0x40006C23B0B6131B,  // line 32: 2.0528024488034027
    0x400138F07D82DFE8,  // line 33: 2.1528024488034028
    0x400205BD4A4FACB5,  // line 34: 2.252802448803403
    0x4002D28A171C7982,  // line 35: 2.352802448803403
    0x40039F56E3E9464F,  // line 36: 2.452802448803403
    0x40046C23B0B6131C,  // line 37: 2.552802448803403
    0x400538F07D82DFE9,  // line 38: 2.652802448803403
    0x400605BD4A4FACB6,  // line 39: 2.7528024488034033
    0x4006D28A171C7983,  // line 40: 2.8528024488034034
    0x40079F56E3E94650,  // line 41: 2.9528024488034035
    0x40086C23B0B6131D,  // line 42: 3.0528024488034036
};

using costab::kBound;

// The program's own loop: its first x, its test and its step, each called as the program calls it.
TEST(CostabStepping, HeldValuesOfEveryLine) {
  double x = costab::First();
  int lines = 0;
  while (costab::HasLine(x)) {
    ASSERT_LT(lines, 42) << "the loop runs past line 42";
    EXPECT_EQ(rtl::BitCast<uint64_t>(x), kHeld[lines]) << "line " << lines + 1;
    x = costab::Next(x);
    ++lines;
  }
  EXPECT_EQ(lines, 42);
  EXPECT_EQ(x, 3.1528024488034037);  // the first x above pi ends the loop
}

TEST(CostabStepping, ExtendedStepDiffersFromDoubleOnlySums) {
  // Summing the double 0.1 in double precision drifts: on line 12 it holds two units in the
  // last place more than the extended step gives.
  double x = rtl::BitCast<double>(kHeld[0]);
  for (int line = 1; line < 12; ++line)
    x += 0.1;
  EXPECT_EQ(rtl::BitCast<uint64_t>(x), kHeld[11] + 2);
  EXPECT_EQ(rtl::BitCast<double>(kHeld[11]), 0.052802448803402);
}

TEST(CostabStepping, BoundIsAboveTheDoubleNearestPi) {
  EXPECT_TRUE(costab::HasLine(3.141592653589793));
  EXPECT_FALSE(Extended::FromDouble(3.141592653589793) == kBound);
  EXPECT_FALSE(costab::HasLine(std::nextafter(3.141592653589793, 4.0)));
}

}  // namespace
