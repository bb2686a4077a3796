// The fault model of the extended type under the run-time's default mask: invalid operation,
// division by zero and overflow raise; denormal operands, underflow and inexact results only set
// their flags. Needs no reference: the expected values are exact by construction.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>

#include "extended_operands.h"
#include "rtl/base/compiler.h"
#include "rtl/base/errors.h"
#include "rtl/extended/extended.h"
#include "rtl/extended/extended_internal.h"

namespace rtl {
namespace {

using test::SameBitsAs;

const Extended kZero = Extended::FromDouble(0.0);
const Extended kOne = Extended::FromDouble(1.0);
const Extended kTwo = Extended::FromDouble(2.0);
const Extended kInf = Extended::FromBits(0x7FFF, 0x8000000000000000);
const Extended kQuietNaN = Extended::FromBits(0x7FFF, 0xC000000000000000);
const Extended kSignalingNaN = Extended::FromBits(0x7FFF, 0x8000000000000001);
const Extended kMax = Extended::FromBits(0x7FFE, 0xFFFFFFFFFFFFFFFF);
const Extended kMinNormal = Extended::FromBits(0x0001, 0x8000000000000000);
const Extended kUnnormal = Extended::FromBits(0x3FFF, 0x4000000000000000);

class FaultTest : public testing::Test {
 protected:
  void SetUp() override {
    SetFloatMask(kFloatDefaultMask);
    ClearFloatStatus();
  }
  void TearDown() override {
    SetFloatMask(kFloatDefaultMask);
    ClearFloatStatus();
  }
};

// Runs f, which must throw E, and checks that the exception names its statement.
template <class E, class F>
void ExpectFault(F&& f, unsigned flag) {
  ClearFloatStatus();
  try {
    f();
    ADD_FAILURE() << "no exception";
  } catch (const E& e) {
    // The statement's address where the compiler can tell it, else none (offset 0).
    EXPECT_EQ(e.site() != nullptr, rtl::kHaveCallSite);
    EXPECT_NE(GetFloatStatus() & flag, 0u) << "the status records the fault too";
  }
}

// ---- Unmasked faults raise their exception ---------------------------------------------------

TEST_F(FaultTest, DivisionByZeroRaisesZeroDivide) {
  ExpectFault<EZeroDivide>([] { (void)(kOne / kZero); }, kFloatZeroDivide);
  ExpectFault<EZeroDivide>([] { (void)(-kOne / kZero); }, kFloatZeroDivide);
}

TEST_F(FaultTest, InvalidOperationsRaiseInvalidOp) {
  ExpectFault<EInvalidOp>([] { (void)(kZero / kZero); }, kFloatInvalid);
  ExpectFault<EInvalidOp>([] { (void)(kInf - kInf); }, kFloatInvalid);
  ExpectFault<EInvalidOp>([] { (void)(kInf + -kInf); }, kFloatInvalid);
  ExpectFault<EInvalidOp>([] { (void)(kZero * kInf); }, kFloatInvalid);
  ExpectFault<EInvalidOp>([] { (void)(kInf / kInf); }, kFloatInvalid);
  ExpectFault<EInvalidOp>([] { (void)(kSignalingNaN + kOne); }, kFloatInvalid);
  ExpectFault<EInvalidOp>([] { (void)(kUnnormal * kOne); }, kFloatInvalid);
  ExpectFault<EInvalidOp>([] { (void)(kQuietNaN < kOne); }, kFloatInvalid);
  ExpectFault<EInvalidOp>([] { (void)(kOne >= kQuietNaN); }, kFloatInvalid);
  ExpectFault<EInvalidOp>([] { (void)(kSignalingNaN == kOne); }, kFloatInvalid);
  ExpectFault<EInvalidOp>([] { (void)ToDouble(kSignalingNaN); }, kFloatInvalid);
  ExpectFault<EInvalidOp>(
      [] { (void)Extended::FromDouble(rtl::BitCast<double>(uint64_t{0x7FF0000000000001})); },
      kFloatInvalid);
}

TEST_F(FaultTest, OverflowRaisesOverflow) {
  ExpectFault<EOverflow>([] { (void)(kMax + kMax); }, kFloatOverflow);
  ExpectFault<EOverflow>([] { (void)(kMax * kTwo); }, kFloatOverflow);
  ExpectFault<EOverflow>([] { (void)(kMax / Extended::FromBits(0x3FFE, 0x8000000000000000)); },
                         kFloatOverflow);
  // Beyond a double only when stored into one.
  const Extended huge = Extended::FromBits(0x43FF, 0x8000000000000000);  // 2^1024
  ExpectFault<EOverflow>([&] { (void)ToDouble(huge); }, kFloatOverflow);
  // The largest double's upper half-unit rounds up to 2^1024.
  const Extended aboveMax = Extended::FromBits(0x43FE, 0xFFFFFFFFFFFFFC00);
  ExpectFault<EOverflow>([&] { (void)ToDouble(aboveMax); }, kFloatOverflow);
}

// ---- Masked conditions stay silent -----------------------------------------------------------

TEST_F(FaultTest, UnderflowDenormalAndInexactAreSilent) {
  ClearFloatStatus();
  Extended z;
  EXPECT_NO_THROW(z = kMinNormal * Extended::FromBits(0x3FFD, 0xC000000000000000));  // * 3/8
  EXPECT_TRUE(SameBitsAs(z, Extended::FromBits(0, 0x3000000000000000)));
  EXPECT_NO_THROW(z = z * z);  // far below the smallest denormal
  EXPECT_TRUE(SameBitsAs(z, kZero));
  EXPECT_NO_THROW(z = kOne / Extended::FromDouble(3.0));
  double d = 0;
  EXPECT_NO_THROW(d = ToDouble(Extended::FromBits(0x3BCD, 0xC000000000000000)));  // 1.5 2^-1074
  EXPECT_EQ(rtl::BitCast<uint64_t>(d), 2u);
  EXPECT_EQ(GetFloatStatus(), kFloatDenormal | kFloatUnderflow | kFloatInexact);
  EXPECT_NO_THROW((void)(kQuietNaN == kOne)) << "equality is quiet for a quiet NaN";
  EXPECT_NO_THROW((void)(kQuietNaN + kOne));
  EXPECT_NO_THROW((void)-kSignalingNaN) << "a sign change never faults";
  EXPECT_NO_THROW((void)ToDouble(kInf));
  EXPECT_EQ(GetFloatStatus() & kFloatInvalid, 0u);
}

TEST_F(FaultTest, MaskedFaultsGiveDefaultResultsAndNeverRaiseLater) {
  SetFloatMask(kFloatAllFaults);
  Extended z;
  EXPECT_NO_THROW(z = kZero / kZero);
  EXPECT_TRUE(SameBitsAs(z, ext::kDefaultNaN));
  EXPECT_NO_THROW(z = kOne / -kZero);
  EXPECT_TRUE(SameBitsAs(z, -kInf));
  EXPECT_NO_THROW(z = kMax * kMax);
  EXPECT_TRUE(SameBitsAs(z, kInf));
  EXPECT_FALSE(kQuietNaN < kOne);
  EXPECT_FALSE(kQuietNaN >= kOne);
  EXPECT_TRUE(kQuietNaN != kQuietNaN);
  EXPECT_EQ(GetFloatStatus() & (kFloatInvalid | kFloatZeroDivide | kFloatOverflow),
            kFloatInvalid | kFloatZeroDivide | kFloatOverflow);
  SetFloatMask(kFloatDefaultMask);
  EXPECT_NO_THROW(z = kOne + kOne) << "faults met while masked stay unraised";
}

TEST_F(FaultTest, RaisedFaultIsClearedSoTheNextOperationRunsClean) {
  EXPECT_THROW((void)(kOne / kZero), EZeroDivide);
  Extended z;
  EXPECT_NO_THROW(z = kOne + kOne);
  EXPECT_TRUE(SameBitsAs(z, kTwo));
}

TEST_F(FaultTest, UncheckedOperationsDeferToOneCheck) {
  // Several steps with their faults pending, raised once, by the first in the order invalid,
  // zero-divide, overflow.
  const Extended overflowed = ext::UncheckedMul(kMax, kMax);
  const Extended invalid = ext::UncheckedSub(overflowed, overflowed);
  EXPECT_TRUE(SameBitsAs(invalid, ext::kDefaultNaN));
  EXPECT_THROW(ext::CheckFaults(&kOne), EInvalidOp);
  EXPECT_NO_THROW(ext::CheckFaults(&kOne));
}

// ---- Exact values ------------------------------------------------------------------------

struct BinaryRow {
  Extended a, b, sum, product, quotient;
};

TEST_F(FaultTest, KnownResults) {
  SetFloatMask(kFloatAllFaults);
  const BinaryRow rows[] = {
      // Ties to even at 64 bits: 1 + 2^-64 is a tie that goes down, 1 + 3*2^-64 one that goes up.
      {kOne, Extended::FromBits(0x3FBF, 0x8000000000000000), kOne,
       Extended::FromBits(0x3FBF, 0x8000000000000000),
       Extended::FromBits(0x403F, 0x8000000000000000)},
      {Extended::FromBits(0x3FFF, 0x8000000000000001),
       Extended::FromBits(0x3FBF, 0x8000000000000000),
       Extended::FromBits(0x3FFF, 0x8000000000000002),
       Extended::FromBits(0x3FBF, 0x8000000000000001),
       Extended::FromBits(0x403F, 0x8000000000000001)},
      // Cancellation to exact zero gives +0; a denormal operand is used at its value.
      {kOne, -kOne, kZero, -kOne, -kOne},
      {Extended::FromBits(0, 1), kTwo, kTwo, Extended::FromBits(0, 2), Extended::FromBits(0, 0)},
  };
  for (const BinaryRow& row : rows) {
    EXPECT_TRUE(SameBitsAs(row.a + row.b, row.sum));
    EXPECT_TRUE(SameBitsAs(row.a * row.b, row.product));
    EXPECT_TRUE(SameBitsAs(row.a / row.b, row.quotient));
  }
  EXPECT_TRUE(SameBitsAs(Extended::FromDouble(std::numeric_limits<double>::denorm_min()),
                         Extended::FromBits(0x3BCD, 0x8000000000000000)));
  // To double from the 64-bit significand: 11 low bits of 0x401 lie above the double's halfway
  // point and round up; 0x400 is the tie itself and goes to even.
  EXPECT_EQ(rtl::BitCast<uint64_t>(ToDouble(Extended::FromBits(0x3FFF, 0x8000000000000401))),
            0x3FF0000000000001u);
  EXPECT_EQ(rtl::BitCast<uint64_t>(ToDouble(Extended::FromBits(0x3FFF, 0x8000000000000400))),
            0x3FF0000000000000u);
}

// Round-and-pack takes a normalized significand, as every operation and the reader give it
// (extended_round_pack.cpp says why each does); a caller that broke that contract would stop on
// the assertion, in the builds that keep assertions.
#if !defined(NDEBUG)
TEST(RoundPackDeathTest, AnUnnormalizedSignificandStops) {
  EXPECT_DEATH(ext::RoundPackToExtended(false, 0x3FFF, 0x4000000000000000, 0), "normalized");
  EXPECT_DEATH(ext::RoundPackToExtended(true, 0x3FFF, 0, 0), "normalized");
  EXPECT_DEATH(ext::RoundPackToDoubleBits(false, 0x3FFF, 0, false), "normalized");
}
#endif

}  // namespace
}  // namespace rtl
