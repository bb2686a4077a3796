// The error report's text, and the run-time's start and end on a fake seam.
#include <gtest/gtest.h>

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "e2e/cases_file.h"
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

// ---- The messages of the I/O results ---------------------------------------------------------
// Each meaning that has a text, with its text as tests/e2e/report.cases defines it (a second
// copy, so that a text given to another meaning, or lost, is seen), and beside it a neighbour: the
// same code or a code of the run-time's own with no meaning, which must give the generic form
// (a text chosen by the number would give a Windows text for errno 5, EIO).

using messages::InOutMeaning;

struct MessageRow {
  messages::InOutResult result;
  const char* defined;  // its text's name in report.cases, or nullptr for the generic form
};

const MessageRow kMessageRows[] = {
    {{2, InOutMeaning::kFileNotFound}, "file_not_found"},
    {{2}, nullptr},
    {{3, InOutMeaning::kInvalidFilename}, "invalid_filename"},
    {{3}, nullptr},
    {{4, InOutMeaning::kTooManyOpenFiles}, "too_many_open_files"},
    {{4}, nullptr},
    {{5, InOutMeaning::kFileAccessDenied}, "file_access_denied"},
    {{5}, nullptr},                                                 // EIO
    {{13, InOutMeaning::kFileAccessDenied}, "file_access_denied"},  // EACCES: any code may
    {{28, InOutMeaning::kDiskFull}, "disk_full"},
    {{28}, nullptr},
    {{101}, nullptr},  // ENETUNREACH on Linux, once the run-time's own code of a full disk
    {{100}, nullptr},  // ENETDOWN on Linux
    {{112, InOutMeaning::kDiskFull}, "disk_full"},  // ERROR_DISK_FULL
    {messages::kInOutInvalidNumber, "invalid_numeric_input"},
    {{106}, nullptr},  // EISCONN on Linux
    {{107}, nullptr},
    {messages::kInOutInputNotOpen, nullptr},
    {messages::kInOutOutputNotOpen, nullptr},
    {{-7}, nullptr},
    {{32}, nullptr},
};

// A message as report.cases defines it: the text, its dot and the line end.
std::string DefinedMessage(const char* name) {
  static const e2e::Definitions defined =
      e2e::LoadDefinitions(std::string(RTL_TEST_DATA_DIR) + "/e2e/report.cases");
  const auto found = defined.find(name);
  if (found == defined.end()) return std::string("(no ") + name + " in report.cases)";
  const std::string tail = std::string(messages::kReportDot) + messages::kLineEnd;
  const std::string& text = found->second;
  if (text.size() < tail.size() || text.compare(text.size() - tail.size(), tail.size(), tail)) {
    return "(" + std::string(name) + " does not end in a dot and a line end)";
  }
  return text.substr(0, text.size() - tail.size());
}

TEST(ErrorReport, EachMeaningHasItsTextAndAnyOtherResultItsCode) {
  for (const MessageRow& row : kMessageRows) {
    const std::string expected = row.defined != nullptr
                                     ? DefinedMessage(row.defined)
                                     : "I/O error " + std::to_string(row.result.code);
    SCOPED_TRACE(expected);
    rtl::EInOutError e(row.result, nullptr);
    EXPECT_EQ(e.code(), row.result.code);
    EXPECT_EQ(e.Message(), expected);
    EXPECT_EQ(Format(e, "m", 0),
              Report(messages::kInOutError.class_name, "m", "00000000", expected));
  }
  // Every text of messages.h has its row.
  for (const messages::MeaningMessage& entry : messages::kInOutMessages) {
    bool covered = false;
    for (const MessageRow& row : kMessageRows)
      covered = covered || (row.defined != nullptr && row.result.meaning == entry.meaning);
    EXPECT_TRUE(covered) << entry.message << " has no row";
  }
}

TEST(ErrorReport, TheFinalDot) {
  // A message that ends in "." gets no second one; an empty message gets none.
  EXPECT_EQ(Format(MessageOnly("Done."), "m", 0), Report("ETest", "m", "00000000", "Done"));
  EXPECT_EQ(Format(MessageOnly(""), "m", 0), ReportHead("ETest", "m") + "00000000" +
                                                 messages::kReportDot + messages::kLineEnd +
                                                 messages::kLineEnd);
}

// An unlisted code's message is formed whole for every int, and a copy holds its own text.
TEST(ErrorReport, GenericMessageIsWholeAndCopiedWithItsValue) {
  for (int code : {std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), -1, 0, 42}) {
    rtl::InOutMessage original({code});
    const rtl::InOutMessage copy = original;
    original = rtl::InOutMessage({7});
    EXPECT_EQ(copy.Text(), std::string(messages::kInOutOtherPrefix) + std::to_string(code));
    EXPECT_EQ(original.Text(), std::string(messages::kInOutOtherPrefix) + "7");
  }
  const rtl::InOutMessage listed(messages::kInOutInvalidNumber);
  EXPECT_EQ(listed.Text(), ListedInOutMessage(messages::kInOutInvalidNumber.meaning));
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

// An exception without a site is at 00000000 whatever the module's base: the offset is not the
// base's distance from address 0.
TEST(ErrorReport, NoSiteIsOffsetZeroWithAnyModuleBase) {
  const rtl::EZeroDivide e(nullptr);
  std::vector<uintptr_t> bases = {0, 0x10, 0x400000, 0xFFFFF000u, UINTPTR_MAX};
  if constexpr (sizeof(uintptr_t) > 4) bases.push_back(static_cast<uintptr_t>(0xFFFFAAAAAAAAC000u));
  for (const uintptr_t base : bases) {
    SCOPED_TRACE(base);
    EXPECT_EQ(Format(e, "m", base), Report(messages::kZeroDivide.class_name, "m", "00000000",
                                           messages::kZeroDivide.message));
  }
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
  system.write_error = {28};
  EXPECT_EQ(RunOnFake(&system, [] { rtl::Writeln(rtl::Text("held")); }), 1);
  ASSERT_EQ(system.error_writes.size(), 2u);
  EXPECT_TRUE(IsReport(system.error_writes[0], messages::kInOutError.class_name, "pwcalc",
                       InOutMessage({28})))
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
messages::InOutResult g_raised_result;

// Every text of messages.h reaches the report whole, when the report runs after the exception's
// handler has released it.
TEST(RunProgram, EveryTextOfTheRunTimeReachesTheReportWhole) {
  std::vector<messages::InOutResult> results = {{std::numeric_limits<int>::min()}};
  for (const messages::MeaningMessage& entry : messages::kInOutMessages)
    results.push_back({1, entry.meaning});
  for (const messages::InOutResult result : results) {
    FakeSystem system;
    g_raised_result = result;
    EXPECT_EQ(RunOnFake(&system, [] { throw rtl::EInOutError(g_raised_result, nullptr); }), 1);
    ASSERT_EQ(system.error_writes.size(), 2u);
    EXPECT_TRUE(IsReport(system.error_writes[0], messages::kInOutError.class_name, "pwcalc",
                         InOutMessage(result)))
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
