// The error report's text, and the run-time's start and end on a fake seam.
#include <gtest/gtest.h>

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "fake_os.h"
#include "report_text.h"
#include "rtl/base/errors.h"
#include "rtl/io/stream.h"
#include "rtl/program/error_report.h"
#include "rtl/program/runtime.h"

namespace {

namespace messages = rtl::messages;
using rtl_test::ExitCalled;
using rtl_test::FakeOs;
using rtl_test::FakeSystem;
using rtl_test::InOutMessage;
using rtl_test::IsReport;
using rtl_test::ListedInOutMessage;
using rtl_test::Report;
using rtl_test::ReportHead;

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
  rtl::EInOutError e(messages::kInOutInvalidNumber, site);
  EXPECT_EQ(Format(e, "pwcalc", 0x400000),
            Report(messages::kInOutError.class_name, "pwcalc", "00001234",
                   InOutMessage(messages::kInOutInvalidNumber)));
}

TEST(ErrorReport, MessageTableAndTheFinalDot) {
  std::vector<int> codes = {32, messages::kInOutInputNotOpen, -7};  // unlisted: the generic form
  for (const messages::CodeMessage& entry : messages::kInOutMessages)
    codes.push_back(entry.code);
  for (int code : codes) {
    rtl::EInOutError e(code, nullptr);
    EXPECT_EQ(e.Message(), InOutMessage(code));
    EXPECT_EQ(Format(e, "m", 0),
              Report(messages::kInOutError.class_name, "m", "00000000", InOutMessage(code)));
  }
  EXPECT_EQ(InOutMessage(-7), std::string(messages::kInOutOtherPrefix) + "-7");
  // A message that ends in "." gets no second one; an empty message gets none.
  EXPECT_EQ(Format(MessageOnly("Done."), "m", 0), Report("ETest", "m", "00000000", "Done"));
  EXPECT_EQ(Format(MessageOnly(""), "m", 0), ReportHead("ETest", "m") + "00000000" +
                                                 messages::kReportDot + messages::kLineEnd +
                                                 messages::kLineEnd);
}

// An unlisted code's message is formed whole for every int, and a copy holds its own text.
TEST(ErrorReport, GenericMessageIsWholeAndCopiedWithItsValue) {
  for (int code : {std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), -1, 0, 42}) {
    rtl::InOutMessage original(code);
    const rtl::InOutMessage copy = original;
    original = rtl::InOutMessage(7);
    EXPECT_EQ(copy.Text(), std::string(messages::kInOutOtherPrefix) + std::to_string(code));
    EXPECT_EQ(original.Text(), std::string(messages::kInOutOtherPrefix) + "7");
  }
  const rtl::InOutMessage listed(messages::kInOutInvalidNumber);
  EXPECT_EQ(listed.Text(), ListedInOutMessage(messages::kInOutInvalidNumber));
}

// The seam gives the name without its directory; the report takes it byte for byte, whatever it
// holds.
TEST(ErrorReport, ModuleNameAsGiven) {
  rtl::EZeroDivide e(nullptr);
  const char* names[] = {"pwcalc.exe", "costab", "pw\\calc", "\xD0\xBF\xD0\xB2", "a b"};
  for (const char* name : names) {
    EXPECT_EQ(Format(e, name, 0), Report(messages::kZeroDivide.class_name, name, "00000000",
                                         messages::kZeroDivide.message));
  }
}

TEST(ErrorReport, OffsetHasAtLeastEightUpperCaseDigits) {
  const char* name = messages::kOverflow.class_name;
  const char* message = messages::kOverflow.message;
  // An offset of nine digits needs addresses wider than 32 bits.
  if constexpr (sizeof(uintptr_t) > 4) {
    rtl::EOverflow wide(reinterpret_cast<const void*>(static_cast<uintptr_t>(0x12ABCDEF0u)));
    EXPECT_EQ(Format(wide, "m", 0x10), Report(name, "m", "12ABCDEE0", message));
  }
  rtl::EOverflow e(reinterpret_cast<const void*>(uintptr_t{0xFABCDEF0}));
  EXPECT_EQ(Format(e, "m", 0x10), Report(name, "m", "FABCDEE0", message));
}

TEST(ErrorReport, CutToTheBufferWithoutOverrun) {
  rtl::EInOutError e(messages::kInOutInvalidNumber, nullptr);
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
  EXPECT_TRUE(IsReport(system.error_writes[0], messages::kInOutError.class_name, "pwcalc",
                       InOutMessage(28)))
      << system.error_writes[0];
  EXPECT_EQ(system.error_writes[1], "\r\n");
}

// An exception with a class name and message of messages.h, as the run-time's own carry them.
class TextException final : public rtl::Exception {
 public:
  explicit TextException(const messages::ExceptionText& text) : Exception(nullptr), text_(text) {}
  const char* ClassName() const noexcept override { return text_.class_name; }
  const char* Message() const noexcept override { return text_.message; }

 private:
  const messages::ExceptionText& text_;
};

const messages::ExceptionText* g_raised_text = nullptr;
int g_raised_code = 0;

// Every text of messages.h reaches the report whole, when the report runs after the exception's
// handler has released it.
TEST(RunProgram, EveryTextOfTheRunTimeReachesTheReportWhole) {
  std::vector<int> codes = {std::numeric_limits<int>::min()};
  for (const messages::CodeMessage& entry : messages::kInOutMessages)
    codes.push_back(entry.code);
  for (int code : codes) {
    FakeSystem system;
    g_raised_code = code;
    EXPECT_EQ(RunOnFake(&system, [] { throw rtl::EInOutError(g_raised_code, nullptr); }), 1);
    ASSERT_EQ(system.error_writes.size(), 2u);
    EXPECT_TRUE(IsReport(system.error_writes[0], messages::kInOutError.class_name, "pwcalc",
                         InOutMessage(code)))
        << system.error_writes[0];
  }
  for (const messages::ExceptionText* text : messages::kExceptionTexts) {
    if (text->message == nullptr) continue;  // by the I/O code, above
    FakeSystem system;
    g_raised_text = text;
    EXPECT_EQ(RunOnFake(&system, [] { throw TextException(*g_raised_text); }), 1);
    ASSERT_EQ(system.error_writes.size(), 2u);
    EXPECT_TRUE(IsReport(system.error_writes[0], text->class_name, "pwcalc", text->message))
        << system.error_writes[0];
  }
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
  EXPECT_TRUE(IsReport(system.error_writes[0], messages::kInOutError.class_name, system.module_name,
                       InOutMessage(messages::kInOutInvalidNumber)))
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
  EXPECT_TRUE(IsReport(system.error_writes[0], messages::kInOutError.class_name, "pwcalc",
                       InOutMessage(messages::kInOutInvalidNumber)))
      << system.error_writes[0];
  EXPECT_EQ(system.error_writes[1], "\r\n");
}

}  // namespace
