// The extended arithmetic against its committed golden tables (golden/extended_*.hex, written by
// tools/gen_golden from the x87 unit and checked there against MPFR). Needs no reference, so
// every platform is held to the same bits and flags. The line formats are described in
// tools/gen_golden.cpp.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "extended_operations.h"
#include "extended_values.h"
#include "rtl/base/compiler.h"
#include "rtl/extended/extended.h"

namespace rtl {
namespace {

bool ParseExtended(const std::string& text, Extended* value) {
  unsigned sign_exp = 0;
  unsigned long long sig = 0;
  if (std::sscanf(text.c_str(), "%4x:%16llx", &sign_exp, &sig) != 2) return false;
  *value = Extended::FromBits(static_cast<uint16_t>(sign_exp), sig);
  return true;
}

bool ParseHex(const std::string& text, uint64_t* value) {
  unsigned long long v = 0;
  if (std::sscanf(text.c_str(), "%llx", &v) != 1) return false;
  *value = v;
  return true;
}

using test::Hex;
using test::Hex64;

// The result of an operation of the table or a comparison, named as in the tables. An operation
// with a called form gives the result of its inline form where both forms agree, bits and flags,
// and a text that matches no table where they do not.
bool Apply(const std::string& op, Extended a, Extended b, std::string* result) {
  if (const test::Operation* operation = test::FindOperation(op)) {
    *result = Hex(operation->ours(a, b));
    if (operation->called != nullptr) {
      const unsigned flags = GetFloatStatus();
      ClearFloatStatus();
      const std::string called = Hex(operation->called(a, b));
      if (called != *result || GetFloatStatus() != flags)
        *result += " (called form: " + called + ")";
    }
    return true;
  }
  bool truth = false;
  if (op == "eq") {
    truth = a == b;
  } else if (op == "lt") {
    truth = a < b;
  } else if (op == "le") {
    truth = a <= b;
  } else {
    return false;
  }
  result->assign(1, truth ? '1' : '0');
  return true;
}

// Runs every line of one table; returns the number of lines, adding a failure for each one
// whose result or flags differ.
int RunTable(const std::string& name) {
  std::string path = RTL_TEST_DATA_DIR;
  path += "/golden/";
  path += name;
  std::ifstream file(path);
  if (!file) {
    ADD_FAILURE() << "cannot read " << path;
    return 0;
  }
  const unsigned savedMask = GetFloatMask();
  SetFloatMask(kFloatAllFaults);
  int lines = 0;
  int failures = 0;
  std::string line;
  while (std::getline(file, line)) {
    ++lines;
    std::istringstream fields(line);
    std::string op, first, second, third, fourth;
    fields >> op >> first >> second >> third >> fourth;
    std::string got;
    std::string want;
    ClearFloatStatus();
    bool parsed = true;
    uint64_t wantFlags = 0;
    if (op == "fromdouble" || op == "todouble") {
      parsed = ParseHex(third, &wantFlags);
      if (op == "fromdouble") {
        uint64_t d = 0;
        parsed = parsed && ParseHex(first, &d);
        got = Hex(Extended::FromDouble(rtl::BitCast<double>(d)));
      } else {
        Extended a;
        parsed = parsed && ParseExtended(first, &a);
        got = Hex64(rtl::BitCast<uint64_t>(ToDouble(a)));
      }
      want = second;
    } else {
      Extended a, b;
      parsed =
          ParseExtended(first, &a) && ParseExtended(second, &b) && ParseHex(fourth, &wantFlags);
      parsed = parsed && Apply(op, a, b, &got);
      want = third;
    }
    const unsigned flags = GetFloatStatus();
    if (!parsed) {
      ADD_FAILURE() << path << ":" << lines << ": cannot parse \"" << line << "\"";
      break;
    }
    if (got != want || flags != wantFlags) {
      if (++failures <= 12) {
        ADD_FAILURE() << path << ":" << lines << ": " << line << "\n  got " << got << " "
                      << test::FlagsHex(flags);
      }
    }
  }
  SetFloatMask(savedMask);
  EXPECT_EQ(failures, 0) << path;
  EXPECT_GT(lines, 1000) << path << " is shorter than any table the generator writes";
  return lines;
}

// The table of an operation of test::kOperations, as tools/gen_golden names it.
std::string TableOf(const test::Operation& op) {
  return std::string("extended_") + op.name + ".hex";
}

// Every table: one per operation, the comparisons', the conversions' (read only where the host has
// an FPU state to change).
[[maybe_unused]] std::vector<std::string> AllTables() {
  std::vector<std::string> tables;
  for (const test::Operation& op : test::kOperations)
    tables.push_back(TableOf(op));
  tables.emplace_back("extended_compare.hex");
  tables.emplace_back("extended_convert.hex");
  return tables;
}

// ---- Every operation's bits and flags, whatever the host ------------------------------------

class GoldenOperationTest : public testing::TestWithParam<test::Operation> {};

TEST_P(GoldenOperationTest, MatchesTable) {
  RunTable(TableOf(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Operations, GoldenOperationTest, testing::ValuesIn(test::kOperations),
                         test::RowName<testing::TestParamInfo<test::Operation>>);

TEST(ExtendedGolden, ComparisonsMatchTable) {
  RunTable("extended_compare.hex");
}
TEST(ExtendedGolden, ConversionsMatchTable) {
  RunTable("extended_convert.hex");
}

// ---- Independence from the state of the host's floating-point unit --------------------------

#if defined(__x86_64__) || defined(__i386__)

// Sets the x87 unit to a 53-bit significand with rounding toward zero and SSE to rounding
// upward while it lives; restores both.
class OtherFpuState {
 public:
  OtherFpuState() {
    __asm__ volatile("fnstcw %0" : "=m"(savedControl_));
    __asm__ volatile("stmxcsr %0" : "=m"(savedMxcsr_));
    const uint16_t control = static_cast<uint16_t>((savedControl_ & ~0x0F00u) | 0x0E00u);
    const uint32_t mxcsr = (savedMxcsr_ & ~0x6000u) | 0x4000u;
    __asm__ volatile("fldcw %0" : : "m"(control));
    __asm__ volatile("ldmxcsr %0" : : "m"(mxcsr));
  }
  ~OtherFpuState() {
    __asm__ volatile("fldcw %0" : : "m"(savedControl_));
    __asm__ volatile("ldmxcsr %0" : : "m"(savedMxcsr_));
  }
  OtherFpuState(const OtherFpuState&) = delete;
  OtherFpuState& operator=(const OtherFpuState&) = delete;

  static uint16_t Control() {
    uint16_t control;
    __asm__ volatile("fnstcw %0" : "=m"(control));
    return control;
  }
  static uint32_t Mxcsr() {
    uint32_t mxcsr;
    __asm__ volatile("stmxcsr %0" : "=m"(mxcsr));
    return mxcsr;
  }

 private:
  uint16_t savedControl_ = 0;
  uint32_t savedMxcsr_ = 0;
};

TEST(ExtendedGolden, SameBitsWithOtherFpuPrecisionAndRounding) {
  const OtherFpuState state;
  ASSERT_EQ(OtherFpuState::Control() & 0x0F00u, 0x0E00u) << "x87: 53 bits, toward zero";
  ASSERT_EQ(OtherFpuState::Mxcsr() & 0x6000u, 0x4000u) << "SSE: upward";
  for (const std::string& table : AllTables())
    RunTable(table);
}

#else

TEST(ExtendedGolden, SameBitsWithOtherFpuPrecisionAndRounding) {
  GTEST_SKIP() << "this host has no x87 unit or SSE rounding mode to change";
}

#endif

}  // namespace
}  // namespace rtl
