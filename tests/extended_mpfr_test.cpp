// The extended type against MPFR on finite operands: results bit for bit and the flags of
// inexact, underflow (tininess after rounding), overflow, zero-divide and invalid.
#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <string>

#include "extended_mpfr_reference.h"
#include "extended_operands.h"
#include "extended_operations.h"
#include "rtl/base/compiler.h"
#include "rtl/extended/extended.h"

namespace rtl::test {
namespace {

class MpfrTest : public MaskedComparisonTest {
 protected:
  void SetUp() override {
    MaskedComparisonTest::SetUp();
#if !defined(RTL_HAVE_MPFR)
    GTEST_SKIP() << "MPFR was not found when this was built, so there is no exact reference";
#endif
  }
};

#if defined(RTL_HAVE_MPFR)

// The flags MPFR can tell: all but denormal-operand.
constexpr unsigned kCompared = kFloatAllFaults & ~kFloatDenormal;

bool IsFiniteOperand(Extended a) {
  return a.exp() != 0x7FFF && (a.exp() == 0 || (a.sig() >> 63) != 0);
}

// ---- Arithmetic: rounding, ties, alignment, cancellation, subnormals, overflow -------------

// Every operation of the table that MPFR computes, on random finite pairs.
class MpfrOperationTest : public MpfrTest, public testing::WithParamInterface<Operation> {};

TEST_P(MpfrOperationTest, Matches) {
  const Operation& op = GetParam();
  if (op.mpfr == nullptr) GTEST_SKIP() << op.name << " has no MPFR reference";
  Differences diffs;
  OperandGenerator gen(op.seed + 10);
  for (int i = 0; i < kRandomCases; ++i) {
    Extended a, b;
    do {
      gen.Case(op.operands, op.unary, &a, &b);
    } while (!IsFiniteOperand(a) || !IsFiniteOperand(b));
    ClearFloatStatus();
    const Extended z = op.ours(a, b);
    const unsigned flags = GetFloatStatus() & kCompared;
    const mpfr::Result want = op.mpfr(a, b);
    if (!SameBits(z, want.z) || flags != want.flags) {
      diffs.Add(std::string(op.name) + " " + Hex(a) + " " + Hex(b) + ": got " + Hex(z) + " " +
                FlagsHex(flags) + ", mpfr " + Hex(want.z) + " " + FlagsHex(want.flags));
    }
  }
  EXPECT_EQ(diffs.count(), 0) << diffs.text();
}

INSTANTIATE_TEST_SUITE_P(Operations, MpfrOperationTest, testing::ValuesIn(kOperations),
                         RowName<testing::TestParamInfo<Operation>>);

// ---- Rounding to double: ties, double rounding, subnormals, overflow ------------------------

TEST_F(MpfrTest, ToDoubleMatches) {
  mpfr::Reference reference;
  Differences diffs;
  OperandGenerator gen(15);
  for (int i = 0; i < kRandomCases; ++i) {
    Extended a;
    do {
      a = ToDoubleOperand(gen);
    } while (!IsFiniteOperand(a));
    ClearFloatStatus();
    const uint64_t bits = rtl::BitCast<uint64_t>(ToDouble(a));
    const unsigned flags = GetFloatStatus() & kCompared;
    unsigned wantFlags;
    const uint64_t want = reference.ToDouble(a, &wantFlags);
    if (bits != want || flags != wantFlags) {
      diffs.Add("todouble " + Hex(a) + ": got " + Hex64(bits) + " " + FlagsHex(flags) + ", mpfr " +
                Hex64(want) + " " + FlagsHex(wantFlags));
    }
  }
  EXPECT_EQ(diffs.count(), 0) << diffs.text();
}

// ---- Exact conversions: subnormal doubles ----------------------------------------

TEST_F(MpfrTest, FromDoubleIsExact) {
  mpfr::Reference reference;
  Differences diffs;
  mpfr_t want, got;
  mpfr_inits2(64, want, got, static_cast<mpfr_ptr>(nullptr));
  OperandGenerator gen(16);
  for (int i = 0; i < kRandomCases; ++i) {
    const double d = DoubleOperand(gen);
    if (d != d || d - d != 0) continue;  // NaNs and infinities have no MPFR value to compare
    const Extended z = Extended::FromDouble(d);
    mpfr_set_d(want, d, MPFR_RNDN);
    reference.Set(got, z);
    if (!mpfr_equal_p(want, got) || mpfr_signbit(want) != mpfr_signbit(got) ||
        (z.exp() != 0 && (z.sig() >> 63) == 0) || (z.exp() == 0 && z.sig() != 0)) {
      diffs.Add("fromdouble " + Hex64(rtl::BitCast<uint64_t>(d)) + ": got " + Hex(z));
    }
  }
  mpfr_clears(want, got, static_cast<mpfr_ptr>(nullptr));
  EXPECT_EQ(diffs.count(), 0) << diffs.text();
}

#else

// Registered so that the skip in SetUp shows in the results.
TEST_F(MpfrTest, ReferenceUnavailable) {}

#endif  // RTL_HAVE_MPFR

}  // namespace
}  // namespace rtl::test
