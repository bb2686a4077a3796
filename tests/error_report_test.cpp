// The error report's text, and the run-time's start and end on a fake seam.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <regex>
#include <string>

#include "fake_os.h"
#include "rtl/base/errors.h"
#include "rtl/io/stream.h"
#include "rtl/program/error_report.h"
#include "rtl/program/runtime.h"

namespace {

using rtl_test::ExitCalled;
using rtl_test::FakeOs;
using rtl_test::FakeSystem;

std::string Format(const rtl::Exception& e, const char* module, uintptr_t base) {
  char text[256];
  return std::string(text, rtl::FormatErrorReport(e, module, base, text, sizeof text));
}

class MessageOnly final : public rtl::Exception {
 public:
  explicit MessageOnly(const char* message) : Exception(nullptr), message_(message) {}
  const char* ClassName() const noexcept override { return "ETest"; }
  const char* Message() const noexcept override { return message_; }

 private:
  const char* message_;
};

// ---- The text of the report --------------------------------------------------------------

TEST(ErrorReport, InvalidNumericInput) {
  const char* site = reinterpret_cast<const char*>(0x401234);
  rtl::EInOutError e(106, site);
  EXPECT_EQ(Format(e, "pwcalc", 0x400000),
            "Exception EInOutError in module pwcalc at 00001234.\r\n"
            "Invalid numeric input.\r\n");
}

TEST(ErrorReport, MessageTableAndTheFinalDot) {
  struct Row {
    int code;
    const char* message;
  };
  const Row rows[] = {
      {2, "File not found"},
      {3, "Invalid filename"},
      {4, "Too many open files"},
      {5, "File access denied"},
      {100, "Read beyond end of file"},
      {101, "Disk full"},
      {106, "Invalid numeric input"},
      {32, "I/O error 32"},
      {104, "I/O error 104"},
      {-7, "I/O error -7"},
  };
  for (const Row& row : rows) {
    rtl::EInOutError e(row.code, nullptr);
    EXPECT_STREQ(e.Message(), row.message);
    EXPECT_EQ(Format(e, "m", 0), std::string("Exception EInOutError in module m at 00000000.\r\n") +
                                     row.message + ".\r\n");
  }
  // A message that ends in "." gets no second one; an empty message gets none.
  EXPECT_EQ(Format(MessageOnly("Done."), "m", 0),
            "Exception ETest in module m at 00000000.\r\nDone.\r\n");
  EXPECT_EQ(Format(MessageOnly(""), "m", 0), "Exception ETest in module m at 00000000.\r\n\r\n");
}

// The message is cut to the room given, its NUL included; with no room nothing is written.
TEST(ErrorReport, MessageIsCutToItsRoom) {
  const struct {
    int code;
    std::size_t capacity;
    const char* message;
  } rows[] = {
      {101, 5, "Disk"},                                // a fixed text
      {-2147483647 - 1, 24, "I/O error -2147483648"},  // the longest of the generic form
      {-2147483647 - 1, 12, "I/O error -"},
      {106, 1, ""},
  };
  for (const auto& row : rows) {
    char out[32];
    std::fill(std::begin(out), std::end(out), '#');
    EXPECT_EQ(rtl::InOutErrorMessage(row.code, out, row.capacity), out);
    EXPECT_STREQ(out, row.message) << row.code << " in " << row.capacity;
    EXPECT_EQ(out[row.capacity], '#') << "written past the room";
  }
  char untouched = '#';
  EXPECT_EQ(rtl::InOutErrorMessage(2, &untouched, 0), &untouched);
  EXPECT_EQ(untouched, '#');
}

// The seam gives the name without its directory; the report takes it byte for byte, whatever it
// holds.
TEST(ErrorReport, ModuleNameAsGiven) {
  rtl::EZeroDivide e(nullptr);
  const char* names[] = {"pwcalc.exe", "costab", "pw\\calc", "\xD0\xBF\xD0\xB2", "a b"};
  for (const char* name : names) {
    EXPECT_EQ(Format(e, name, 0), std::string("Exception EZeroDivide in module ") + name +
                                      " at 00000000.\r\nFloating point division by zero.\r\n");
  }
}

TEST(ErrorReport, OffsetHasAtLeastEightUpperCaseDigits) {
  // An offset of nine digits needs addresses wider than 32 bits.
  if constexpr (sizeof(uintptr_t) > 4) {
    rtl::EOverflow wide(reinterpret_cast<const void*>(static_cast<uintptr_t>(0x12ABCDEF0u)));
    EXPECT_EQ(Format(wide, "m", 0x10),
              "Exception EOverflow in module m at 12ABCDEE0.\r\nFloating point overflow.\r\n");
  }
  rtl::EOverflow e(reinterpret_cast<const void*>(uintptr_t{0xFABCDEF0}));
  EXPECT_EQ(Format(e, "m", 0x10),
            "Exception EOverflow in module m at FABCDEE0.\r\nFloating point overflow.\r\n");
}

TEST(ErrorReport, CutToTheBufferWithoutOverrun) {
  rtl::EInOutError e(106, nullptr);
  char text[20];
  text[19] = '#';
  EXPECT_EQ(rtl::FormatErrorReport(e, "m", 0, text, 19), 19u);
  EXPECT_EQ(text[19], '#');
}

// ---- Start and end ----------------------------------------------------------------------

int RunOnFake(FakeSystem* system, void (*main_block)()) {
  try {
    rtl::RunProgram(main_block, FakeOs(system));
  } catch (const ExitCalled& exit) {
    return exit.code;
  }
  return -1;
}

TEST(RunProgram, NormalEndWritesOutHeldOutputAndExitsWithZero) {
  FakeSystem system;
  EXPECT_EQ(RunOnFake(&system, [] { rtl::Writeln(rtl::Text("held")); }), 0);
  EXPECT_EQ(system.Output(), "held\r\n");
  EXPECT_TRUE(system.error_writes.empty());
}

TEST(RunProgram, FailedFinalWriteOutIsReportedNotSuccess) {
  FakeSystem system;
  system.fail_write_number = 1;
  system.write_error = 28;
  EXPECT_EQ(RunOnFake(&system, [] { rtl::Writeln(rtl::Text("held")); }), 1);
  ASSERT_EQ(system.error_writes.size(), 2u);
  EXPECT_TRUE(std::regex_match(
      system.error_writes[0],
      std::regex(
          "Exception EInOutError in module pwcalc at [0-9A-F]{8,}\\.\r\nI/O error 28\\.\r\n")))
      << system.error_writes[0];
  EXPECT_EQ(system.error_writes[1], "\r\n");
}

TEST(RunProgram, StartSetsUpTheProcessThroughTheSeam) {
#ifdef SIGPIPE
  const auto before = std::signal(SIGPIPE, SIG_DFL);
#endif
  FakeSystem system;
  EXPECT_EQ(RunOnFake(&system, [] {}), 0);
  EXPECT_EQ(system.init_process_calls, 1);
#ifdef SIGPIPE
  // The fake's set-up is the whole of it: the test process's own signals are as they were.
  EXPECT_EQ(std::signal(SIGPIPE, before), SIG_DFL);
#endif
}

// On a terminal with a UTF-8 locale the program's CP866 text is shown as UTF-8, and the report
// names the module exactly as the system gave the name: here one already in UTF-8 (пв).
TEST(RunProgram, ReportOnAUtf8TerminalKeepsTheModuleNameAsGiven) {
  FakeSystem system;
  system.utf8_terminal = true;
  system.module_name = "\xD0\xBF\xD0\xB2";
  system.input_chunks = {"1,5\n"};
  const int code = RunOnFake(&system, [] {
    rtl::Writeln(rtl::Text("\xA2\xA2\xA5\xA4\xA8\xE2\xA5"));  // введите in CP866
    double x;
    rtl::Read(x);
  });
  EXPECT_EQ(code, 1);
  EXPECT_EQ(system.Output(), "\xD0\xB2\xD0\xB2\xD0\xB5\xD0\xB4\xD0\xB8\xD1\x82\xD0\xB5\r\n");
  ASSERT_EQ(system.error_writes.size(), 2u);
  EXPECT_TRUE(std::regex_match(system.error_writes[0],
                               std::regex("Exception EInOutError in module \xD0\xBF\xD0\xB2 at "
                                          "[0-9A-F]{8,}\\.\r\nInvalid numeric input\\.\r\n")))
      << system.error_writes[0];
  EXPECT_EQ(system.error_writes[1], "\r\n");
}

TEST(RunProgram, ErrorReportComesAfterTheProgramsOwnOutput) {
  FakeSystem system;
  system.input_chunks = {"1,5\n"};
  const int code = RunOnFake(&system, [] {
    rtl::Writeln(rtl::Text("before"));
    double x;
    rtl::Read(x);
    rtl::Writeln(rtl::Text("never"));
  });
  EXPECT_EQ(code, 1);
  EXPECT_EQ(system.Output(), "before\r\n");
  ASSERT_EQ(system.error_writes.size(), 2u);
  EXPECT_TRUE(std::regex_match(system.error_writes[0],
                               std::regex("Exception EInOutError in module pwcalc at "
                                          "[0-9A-F]{8,}\\.\r\nInvalid numeric input\\.\r\n")))
      << system.error_writes[0];
  EXPECT_EQ(system.error_writes[1], "\r\n");
}

}  // namespace
