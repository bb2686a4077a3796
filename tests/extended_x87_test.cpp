// The extended type against the host's x87 unit: results bit for bit, NaN payloads included,
// and all six status flags, with every fault masked.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>

#include "extended_operands.h"
#include "extended_operations.h"
#include "extended_x87.h"
#include "rtl/base/compiler.h"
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
  if (rtl::BitCast<uint64_t>(ours) != ref || flags != refFlags) {
    diffs->Add("todouble " + Hex(a) + ": got " + Hex64(rtl::BitCast<uint64_t>(ours)) + " " +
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

// Every operation of the table that has an x87 instruction, on every pair of operand classes (every
// class, for a unary one) and on random operands.
class X87OperationTest : public X87Test, public testing::WithParamInterface<Operation> {};

TEST_P(X87OperationTest, Matches) {
  const Operation& op = GetParam();
  if (op.x87 == nullptr) GTEST_SKIP() << op.name << " has no x87 instruction to compare with";
  x87::ReferenceState state;
  Differences diffs;
  for (const auto& [a, b] : ClassCases(op.unary))
    CheckOperation(op, a, b, &diffs);
  OperandGenerator gen(op.seed);
  for (int i = 0; i < kRandomCases; ++i) {
    Extended a, b;
    gen.Case(op.operands, op.unary, &a, &b);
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
  for (const auto& [a, b] : ClassCases(false))
    CheckCompare(a, b, &diffs);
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
    const x87::Result want = x87::FromDouble(rtl::BitCast<uint64_t>(d));
    if (!SameBits(z, want.z) || flags != want.flags) {
      diffs.Add("fromdouble " + Hex64(rtl::BitCast<uint64_t>(d)) + ": got " + Hex(z) + " " +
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

TEST_F(X87Test, FromInt32Matches) {
  x87::ReferenceState state;
  Differences diffs;
  auto check = [&](int32_t i) {
    Extended z;
    const unsigned flags = x87::FlagsOf([&] { z = Extended::FromInt32(i); });
    const x87::Result want = x87::FromInt32(i);
    if (!SameBits(z, want.z) || flags != want.flags) {
      diffs.Add("fromint32 " + std::to_string(i) + ": got " + Hex(z) + " " + FlagsHex(flags) +
                ", x87 " + Hex(want.z) + " " + FlagsHex(want.flags));
    }
  };
  for (const int32_t i : {INT32_MIN, INT32_MIN + 1, -1, 0, 1, INT32_MAX - 1, INT32_MAX})
    check(i);
  OperandGenerator gen(8);
  for (int i = 0; i < kRandomCases; ++i) {
    // Every magnitude from one bit to 32.
    const auto bits = static_cast<uint32_t>(gen.Bits() >> (32 + gen.Below(32)));
    check(static_cast<int32_t>(gen.Below(2) != 0 ? bits : 0u - bits));
  }
  EXPECT_EQ(diffs.count(), 0) << diffs.text();
}

// FXAM's class of each of our classes (the NaNs' quiet bit FXAM does not tell).
unsigned ExaminedKind(ExtendedClass c) {
  switch (c) {
    case ExtendedClass::kSignalingNaN:
    case ExtendedClass::kQuietNaN:
      return 1;
    case ExtendedClass::kNormal:
      return 2;
    case ExtendedClass::kInfinity:
      return 3;
    case ExtendedClass::kZero:
      return 4;
    case ExtendedClass::kDenormal:
      return 6;
    case ExtendedClass::kUnsupported:
      break;
  }
  return 0;
}

TEST_F(X87Test, ClassifyMatchesExamine) {
  x87::ReferenceState state;
  Differences diffs;
  auto check = [&](Extended a) {
    ExtendedClass c = ExtendedClass::kZero;
    const unsigned flags = x87::FlagsOf([&] { c = Classify(a); });
    const x87::Examined want = x87::Examine(a);
    if (ExaminedKind(c) != want.kind || want.sign != a.sign() || flags != 0) {
      diffs.Add("classify " + Hex(a) + ": got " + std::to_string(static_cast<int>(c)) + " " +
                FlagsHex(flags) + ", fxam " + std::to_string(want.kind));
    }
  };
  for (const Extended a : ClassOperands())
    check(a);
  OperandGenerator gen(9);
  for (int i = 0; i < kRandomCases; ++i) {
    check(gen.Operand());
    check(Extended::FromBits(static_cast<uint16_t>(gen.Bits()), gen.Bits()));
  }
  EXPECT_EQ(diffs.count(), 0) << diffs.text();
}

#else

// Registered so that the skip in SetUp shows in the results.
TEST_F(X87Test, ReferenceUnavailable) {}

#endif  // RTL_HAVE_X87

}  // namespace
}  // namespace rtl::test
