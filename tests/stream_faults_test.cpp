// Faults met by a whole program on the fake seam: a write that fails at every point of an output of
// many blocks, and the state in which the error report ends the process.
#include <gtest/gtest.h>

#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "fake_os.h"
#include "report_text.h"
#include "rtl/io/os.h"
#include "rtl/io/stream.h"
#include "rtl/io/text.h"
#include "rtl/program/runtime.h"

namespace {

namespace messages = rtl::messages;
using rtl_test::ExitCalled;
using rtl_test::FakeOs;
using rtl_test::FakeSystem;
using rtl_test::InOutMessage;
using rtl_test::IsReport;

// Whether an exception was being handled when the process was ended.
bool g_exception_alive_at_exit = false;

void RecordingExit(int code) {
  g_exception_alive_at_exit = std::current_exception() != nullptr;
  throw ExitCalled{code};
}

// Runs the main block on the fake seam, with an exit that records what was alive at the end.
int RunOnFake(FakeSystem* system, void (*main_block)()) {
  static rtl::os::Os os;
  os = FakeOs(system);
  os.exit_process = RecordingExit;
  g_exception_alive_at_exit = false;
  try {
    rtl::RunProgram(main_block, os);
  } catch (const ExitCalled& exit) {
    return exit.code;
  }
  return -1;
}

// ---- A failed write at every point of a table: nothing written twice, nothing lost before it --

// 42 lines of 26 bytes, each written by three statements as the cosine table's are: 1092 bytes,
// so a pipe receives eight full blocks during the table and the last 68 bytes at the end.
constexpr int kLines = 42;
std::vector<rtl::Text> g_line_parts;
std::string g_table;

void WriteTable() {
  for (int i = 0; i < kLines; ++i) {
    rtl::Write(g_line_parts[3 * i]);
    rtl::Write(g_line_parts[3 * i + 1]);
    rtl::Writeln(g_line_parts[3 * i + 2]);
  }
}

TEST(StreamFaults, WriteFailingAtEachBlockKeepsEveryBlockBeforeItOnce) {
  g_line_parts.clear();
  g_table.clear();
  for (int i = 0; i < kLines; ++i) {
    char line[32];
    std::snprintf(line, sizeof line, "x= %04d    cos(x)= %05d", i, kLines - i);
    const std::string text(line);
    ASSERT_EQ(text.size(), 24u);
    for (const std::string& part : {text.substr(0, 7), text.substr(7, 4), text.substr(11)}) {
      g_line_parts.emplace_back(reinterpret_cast<const uint8_t*>(part.data()), part.size());
    }
    g_table += text + "\r\n";
  }
  constexpr int kWrites = 9;  // eight blocks and the rest
  for (int failing = 1; failing <= kWrites + 1; ++failing) {
    SCOPED_TRACE("write " + std::to_string(failing) + " fails");
    FakeSystem system;
    system.fail_write_number = failing;
    system.write_error = {32};
    const int code = RunOnFake(&system, WriteTable);
    if (failing > kWrites) {
      EXPECT_EQ(code, 0);
      EXPECT_EQ(system.Output(), g_table);
      EXPECT_TRUE(system.error_writes.empty());
      continue;
    }
    EXPECT_EQ(code, 1);
    EXPECT_EQ(system.Output(), g_table.substr(0, 128 * (failing - 1)));
    EXPECT_EQ(system.output_write_calls, failing) << "a write after the failed one";
    ASSERT_EQ(system.error_writes.size(), 2u);
    EXPECT_TRUE(IsReport(system.error_writes[0], messages::kInOutError.class_name, "pwcalc",
                         InOutMessage({32})))
        << system.error_writes[0];
    EXPECT_EQ(system.error_writes[1], "\r\n");
  }
}

// ---- A failed read or write reports the seam's error as it was named --------------------------
// The seam names what each code means; the stream and the report carry the pair as it is, so a
// code of a listed meaning shows its text, and the same number with none shows the number.

void ReadNumberAfterALine() {
  rtl::Writeln(rtl::Text("x= "));
  double x;
  rtl::Read(x);
}

TEST(StreamFaults, EachFailedCallReportsItsErrorByItsMeaning) {
  std::vector<rtl::os::Error> errors = {{32}, {5}, {101}, {106}, {104}};
  for (const messages::MeaningMessage& entry : messages::kInOutMessages) {
    errors.push_back({5, entry.meaning});
    errors.push_back({106, entry.meaning});
  }
  for (const bool reading : {true, false}) {
    for (const rtl::os::Error& error : errors) {
      SCOPED_TRACE((reading ? "read fails with " : "write fails with ") + InOutMessage(error));
      FakeSystem system;
      system.output_kind = rtl::os::HandleKind::kCharDevice;  // every statement writes out
      if (reading) {
        system.read_error = error;
      } else {
        system.fail_write_number = 1;
        system.write_error = error;
      }
      EXPECT_EQ(RunOnFake(&system, ReadNumberAfterALine), 1);
      EXPECT_EQ(system.Output(), reading ? "x= \r\n" : "");
      ASSERT_EQ(system.error_writes.size(), 2u);
      EXPECT_TRUE(IsReport(system.error_writes[0], messages::kInOutError.class_name, "pwcalc",
                           InOutMessage(error)))
          << system.error_writes[0];
    }
  }
}

// ---- The report ends the process after the exception's handler, with nothing left allocated --

struct FailureRow {
  const char* name;
  void (*main_block)();
  const char* input;
  int fail_write_number;
  const messages::ExceptionText& text;
  messages::InOutResult result;  // the I/O result of an EInOutError
};

void ReadNumber() {
  double x;
  rtl::Read(x);
}

const FailureRow kFailures[] = {
    // The I/O check after a read and after the final write-out; the message is held in the
    // exception object itself, so it must survive the object.
    {"invalid number", ReadNumber, "1,5\n", 0, messages::kInOutError,
     messages::kInOutInvalidNumber},
    {"failed final write-out",
     [] { rtl::Writeln(rtl::Text("held")); },
     "",
     1,
     messages::kInOutError,
     {32}},
    // A floating-point fault raised by the read.
    {"overflow", ReadNumber, "1e999\n", 0, messages::kOverflow, {}},
    // Exceptions the run-time does not raise itself.
    {"out of memory", [] { throw std::bad_alloc(); }, "", 0, messages::kOutOfMemory, {}},
    {"unknown", [] { throw 42; }, "", 0, messages::kUnknown, {}},
};

TEST(StreamFaults, ReportRunsAfterTheHandlerWithTheSameText) {
  for (const FailureRow& row : kFailures) {
    SCOPED_TRACE(row.name);
    FakeSystem system;
    system.input_chunks = {row.input};
    system.fail_write_number = row.fail_write_number;
    system.write_error = {32};
    EXPECT_EQ(RunOnFake(&system, row.main_block), 1);
    EXPECT_FALSE(g_exception_alive_at_exit) << "the process ended inside the exception's handler";
    ASSERT_EQ(system.error_writes.size(), 2u);
    const std::string message =
        row.text.message != nullptr ? row.text.message : InOutMessage(row.result);
    EXPECT_TRUE(IsReport(system.error_writes[0], row.text.class_name, "pwcalc", message))
        << system.error_writes[0];
    EXPECT_EQ(system.error_writes[1], "\r\n");
  }
}

}  // namespace
