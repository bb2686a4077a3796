// The extended type against the host's x87 unit: results bit for bit, NaN payloads included,
// and all six status flags, with every fault masked.
#include <gtest/gtest.h>

#include <bit>
#include <string>

#include "extended_operands.h"
#include "extended_operations.h"
#include "extended_x87.h"
#include "rtl/extended/extended.h"

namespace rtl::test {
namespace {

class X87Test : public MaskedComparisonTest {
 protected:
  void SetUp() override {
    MaskedComparisonTest::SetUp();
#if !defined(RTL_HAVE_X87)
    GTEST_SKIP() << "this host has no x87 unit, so there is no long double reference";
#endif
#if defined(RTL_X87_EMULATED)
    GTEST_SKIP() << "the x87 unit here is qemu-user's emulation, which does not set the "
                    "denormal-operand flag, so it is no reference";
#endif
  }
};

#if defined(RTL_HAVE_X87)

void CheckToDouble(Extended a, Differences* diffs) {
  double ours = 0;
  const unsigned flags = x87::FlagsOf([&] { ours = ToDouble(a); });
  unsigned refFlags;
  const uint64_t ref = x87::ToDouble(a, &refFlags);
  if (std::bit_cast<uint64_t>(ours) != ref || flags != refFlags) {
    diffs->Add("todouble " + Hex(a) + ": got " + Hex64(std::bit_cast<uint64_t>(ours)) + " " +
               FlagsHex(flags) + ", x87 " + Hex64(ref) + " " + FlagsHex(refFlags));
  }
}

void CheckOperation(const Operation& op, Extended a, Extended b, Differences* diffs) {
  Extended z;
  const unsigned flags = x87::FlagsOf([&] { z = op.ours(a, b); });
  const x87::Result want = op.x87(a, b);
  if (!SameBits(z, want.z) || flags != want.flags) {
    diffs->Add(std::string(op.name) + " " + Hex(a) + " " + Hex(b) + ": got " + Hex(z) + " " +
               FlagsHex(flags) + ", x87 " + Hex(want.z) + " " + FlagsHex(want.flags));
  }
  // The program stores every result into a double: a second rounding, checked on the way.
  CheckToDouble(want.z, diffs);
}

// ---- Arithmetic: rounding, alignment, cancellation, range edges, NaN choice, flags ----------

// Every operation of the table that has an x87 instruction, on every pair of operand classes and
// on random pairs.
class X87OperationTest : public X87Test, public testing::WithParamInterface<Operation> {};

TEST_P(X87OperationTest, Matches) {
  const Operation& op = GetParam();
  if (op.x87 == nullptr) GTEST_SKIP() << op.name << " has no x87 instruction to compare with";
  x87::ReferenceState state;
  Differences diffs;
  const std::vector<Extended> classes = ClassOperands();
  for (const Extended a : classes) {
    for (const Extended b : classes)
      CheckOperation(op, a, b, &diffs);
  }
  OperandGenerator gen(op.seed);
  for (int i = 0; i < kRandomCases; ++i) {
    Extended a, b;
    gen.Pair(op.operands, &a, &b);
    CheckOperation(op, a, b, &diffs);
  }
  EXPECT_EQ(diffs.count(), 0) << diffs.text();
}

INSTANTIATE_TEST_SUITE_P(Operations, X87OperationTest, testing::ValuesIn(kOperations),
                         RowName<testing::TestParamInfo<Operation>>);

// ---- Comparisons: signed zeros, pseudo-denormals, NaNs quiet and signaling ------------------

void CheckCompare(Extended a, Extended b, Differences* diffs) {
  const std::string detail = x87::CompareDifference(a, b);
  if (!detail.empty()) diffs->Add("compare " + Hex(a) + " " + Hex(b) + ": " + detail);
}

TEST_F(X87Test, ComparisonsMatch) {
  x87::ReferenceState state;
  Differences diffs;
  const std::vector<Extended> classes = ClassOperands();
  for (const Extended a : classes) {
    for (const Extended b : classes)
      CheckCompare(a, b, &diffs);
  }
  OperandGenerator gen(5);
  for (int i = 0; i < kRandomCases; ++i) {
    Extended a, b;
    gen.Pair(Op::kCompare, &a, &b);
    CheckCompare(a, b, &diffs);
  }
  EXPECT_EQ(diffs.count(), 0) << diffs.text();
}

// ---- Conversions: subnormal doubles, NaN payloads, double ties, overflow, underflow --------

TEST_F(X87Test, FromDoubleMatches) {
  x87::ReferenceState state;
  Differences diffs;
  OperandGenerator gen(6);
  for (int i = 0; i < kRandomCases; ++i) {
    const double d = DoubleOperand(gen);
    Extended z;
    const unsigned flags = x87::FlagsOf([&] { z = Extended::FromDouble(d); });
    const x87::Result want = x87::FromDouble(std::bit_cast<uint64_t>(d));
    if (!SameBits(z, want.z) || flags != want.flags) {
      diffs.Add("fromdouble " + Hex64(std::bit_cast<uint64_t>(d)) + ": got " + Hex(z) + " " +
                FlagsHex(flags) + ", x87 " + Hex(want.z) + " " + FlagsHex(want.flags));
    }
  }
  EXPECT_EQ(diffs.count(), 0) << diffs.text();
}

TEST_F(X87Test, ToDoubleMatches) {
  x87::ReferenceState state;
  Differences diffs;
  for (const Extended a : ClassOperands())
    CheckToDouble(a, &diffs);
  OperandGenerator gen(7);
  for (int i = 0; i < kRandomCases; ++i)
    CheckToDouble(ToDoubleOperand(gen), &diffs);
  EXPECT_EQ(diffs.count(), 0) << diffs.text();
}

#else

// Registered so that the skip in SetUp shows in the results.
TEST_F(X87Test, ReferenceUnavailable) {}

#endif  // RTL_HAVE_X87

}  // namespace
}  // namespace rtl::test
