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

std::string Hex(Extended a) {
  char text[32];
  std::snprintf(text, sizeof text, "%04x:%016llx", a.sign_exp(),
                static_cast<unsigned long long>(a.sig()));
  return text;
}

std::string Hex(uint64_t bits) {
  char text[24];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(bits));
  return text;
}

// The result of a binary operation or comparison named as in the tables.
bool Apply(const std::string& op, Extended a, Extended b, std::string* result) {
  if (op == "add") return *result = Hex(a + b), true;
  if (op == "sub") return *result = Hex(a - b), true;
  if (op == "mul") return *result = Hex(a * b), true;
  if (op == "div") return *result = Hex(a / b), true;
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
int RunTable(const char* name) {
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
        got = Hex(Extended::FromDouble(std::bit_cast<double>(d)));
      } else {
        Extended a;
        parsed = parsed && ParseExtended(first, &a);
        got = Hex(std::bit_cast<uint64_t>(ToDouble(a)));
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
        char flagText[8];
        std::snprintf(flagText, sizeof flagText, "%02x", flags);
        ADD_FAILURE() << path << ":" << lines << ": " << line << "\n  got " << got << " "
                      << flagText;
      }
    }
  }
  SetFloatMask(savedMask);
  EXPECT_EQ(failures, 0) << path;
  EXPECT_GT(lines, 1000) << path << " is shorter than any table the generator writes";
  return lines;
}

constexpr const char* kTables[] = {
    "extended_add.hex", "extended_sub.hex",     "extended_mul.hex",
    "extended_div.hex", "extended_compare.hex", "extended_convert.hex",
};

// ---- Every operation's bits and flags, whatever the host ------------------------------------

TEST(ExtendedGolden, AddMatchesTable) {
  RunTable("extended_add.hex");
}
TEST(ExtendedGolden, SubMatchesTable) {
  RunTable("extended_sub.hex");
}
TEST(ExtendedGolden, MulMatchesTable) {
  RunTable("extended_mul.hex");
}
TEST(ExtendedGolden, DivMatchesTable) {
  RunTable("extended_div.hex");
}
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
  for (const char* table : kTables)
    RunTable(table);
}

#else

TEST(ExtendedGolden, SameBitsWithOtherFpuPrecisionAndRounding) {
  GTEST_SKIP() << "this host has no x87 unit or SSE rounding mode to change";
}

#endif

}  // namespace
}  // namespace rtl
