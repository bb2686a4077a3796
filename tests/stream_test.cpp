// The console streams on a fake seam: buffering and write-out, the line read, the number read's
// token, end of input, and every failure reaching the I/O check with its code.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "fake_os.h"
#include "rtl/base/compiler.h"
#include "rtl/base/errors.h"
#include "rtl/extended/extended.h"
#include "rtl/io/stream.h"

namespace {

using rtl::os::HandleKind;
using rtl_test::FakeOs;
using rtl_test::FakeSystem;

class StreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rtl::InitStandardStreams(FakeOs(&system_));
    rtl::SetFloatMask(rtl::kFloatDefaultMask);
  }
  // The I/O code the statement raised, or 0.
  template <class Statement>
  int CodeOf(Statement statement) {
    try {
      statement();
    } catch (const rtl::EInOutError& e) {
      // The statement's address where the compiler can tell it, else none (offset 0).
      EXPECT_EQ(e.site() != nullptr, rtl::kHaveCallSite);
      return e.code();
    }
    return 0;
  }
  // A fresh fake whose standard input delivers these chunks, and fresh streams on it.
  void RestartWithInput(std::vector<std::string> chunks) {
    system_ = FakeSystem();
    system_.input_chunks = std::move(chunks);
    rtl::InitStandardStreams(FakeOs(&system_));
  }
  // The number one Read statement takes from these chunks.
  double ReadFrom(std::vector<std::string> chunks) {
    RestartWithInput(std::move(chunks));
    double x = -1;
    rtl::Read(x);
    return x;
  }
  std::vector<std::size_t> WriteSizes() const {
    std::vector<std::size_t> sizes;
    for (const std::string& w : system_.output_writes)
      sizes.push_back(w.size());
    return sizes;
  }
  FakeSystem system_;
};

// ---- Write-out: 128-byte blocks to files and pipes, every statement on a console ----------

TEST_F(StreamTest, PipeGetsWholeBlocksAndTheRestAtTheEnd) {
  const std::string line(50, 'a');
  const rtl::Text text(reinterpret_cast<const uint8_t*>(line.data()), line.size());
  for (int i = 0; i < 6; ++i)
    rtl::Writeln(text);  // 6 * 52 = 312 bytes
  EXPECT_EQ(WriteSizes(), (std::vector<std::size_t>{128, 128}));
  rtl::Output().Flush();
  EXPECT_EQ(WriteSizes(), (std::vector<std::size_t>{128, 128, 56}));
  std::string expected;
  for (int i = 0; i < 6; ++i)
    expected += line + "\r\n";
  EXPECT_EQ(system_.Output(), expected);
}

// The byte that fills the buffer writes it out at once, not at the next byte or the end: the
// line end of a 126-byte line is the 127th and 128th byte.
TEST_F(StreamTest, BufferFilledExactlyIsWrittenOutAtOnce) {
  const std::string line(126, 'b');
  rtl::Writeln(rtl::Text(reinterpret_cast<const uint8_t*>(line.data()), line.size()));
  EXPECT_EQ(WriteSizes(), (std::vector<std::size_t>{128}));
  rtl::Write(rtl::Text("x"));
  EXPECT_EQ(WriteSizes(), (std::vector<std::size_t>{128}));
}

TEST_F(StreamTest, ConsoleGetsEveryStatementAtItsEnd) {
  system_.output_kind = HandleKind::kCharDevice;
  rtl::Write(rtl::Text("x= "));
  rtl::Write(rtl::Text("    "));
  rtl::Writeln(rtl::Text("cos(x)= "), rtl::Field(0.5, 2, 2));
  EXPECT_EQ(system_.output_writes, (std::vector<std::string>{"x= ", "    ", "cos(x)= 0.50\r\n"}));
}

TEST_F(StreamTest, ReadingDoesNotWriteOutHeldOutput) {
  system_.input_chunks = {"1\n"};
  rtl::Write(rtl::Text("x= "));
  double x = -1;
  rtl::Read(x);
  EXPECT_EQ(x, 1.0);
  EXPECT_TRUE(system_.output_writes.empty());
}

TEST_F(StreamTest, FieldWidthPadsOnTheLeftAndNeverCuts) {
  rtl::Writeln(rtl::Field(-1.05, 2, 2), rtl::Field(3.5, 8, 1), rtl::Field(1.0, 0, 4),
               rtl::Field(2.0, 40, 0));
  rtl::Output().Flush();
  EXPECT_EQ(system_.Output(), "-1.05     3.51.0000" + std::string(39, ' ') + "2\r\n");
}

// ---- Output failures -----------------------------------------------------------------------

TEST_F(StreamTest, FailedWriteRaisesItsCodeAndDropsTheHeldBytes) {
  system_.output_kind = HandleKind::kCharDevice;
  system_.fail_write_number = 1;
  system_.write_error = {32};
  EXPECT_EQ(CodeOf([] { rtl::Writeln(rtl::Text("lost")); }), 32);
  // The held "lost" is gone: the next statement writes only its own bytes, and the check has
  // reset the result.
  EXPECT_NO_THROW(rtl::Writeln(rtl::Text("next")));
  EXPECT_EQ(system_.Output(), "next\r\n");
}

TEST_F(StreamTest, FailedBlockWriteStopsTheRestOfTheStatement) {
  system_.fail_write_number = 1;
  system_.write_error = {28};
  const std::string big(300, 'b');
  const rtl::Text text(reinterpret_cast<const uint8_t*>(big.data()), big.size());
  EXPECT_EQ(CodeOf([&] { rtl::Writeln(text); }), 28);
  // Nothing of the failed statement is written later.
  rtl::Output().Flush();
  EXPECT_EQ(system_.Output(), "");
}

// Until the check takes it, the I/O result keeps the first failure: a failed read, then a failed
// write-out of held output, gives the read's code; the other way round, the failed write-out's,
// and the read is not even tried.
TEST_F(StreamTest, FirstFailureBeforeTheCheckIsTheOneReported) {
  for (const bool read_first : {true, false}) {
    RestartWithInput({});
    system_.read_error = {21};
    system_.fail_write_number = 1;
    system_.write_error = {32};
    rtl::Output().Put(rtl::Text("held"));
    if (read_first) rtl::Input().ReadLine();
    rtl::Output().Flush();
    if (!read_first) rtl::Input().ReadLine();
    EXPECT_EQ(system_.output_write_calls, 1) << read_first;
    EXPECT_EQ(system_.reads, read_first ? 1 : 0);
    EXPECT_EQ(rtl_test::TakeInOutResult(), read_first ? 21 : 32);
  }
}

TEST_F(StreamTest, OutputThatCannotBeOpened) {
  struct Row {
    bool open;
    HandleKind kind;
  };
  for (Row row : {Row{false, HandleKind::kPipe}, Row{true, HandleKind::kUnknown}}) {
    system_ = FakeSystem();
    system_.output_open = row.open;
    system_.output_kind = row.kind;
    rtl::InitStandardStreams(FakeOs(&system_));
    EXPECT_EQ(CodeOf([] { rtl::Writeln(rtl::Text("x")); }), 105);
  }
}

// ---- Input: end of input, the line read ------------------------------------------------------

TEST_F(StreamTest, InputThatCannotBeOpened) {
  system_.input_open = false;
  double x = 7;
  EXPECT_EQ(CodeOf([&] { rtl::Read(x); }), 104);
  EXPECT_EQ(CodeOf([] { rtl::Readln(); }), 104);
}

TEST_F(StreamTest, FailedReadRaisesItsCodeAndEndsTheInput) {
  system_.read_error = {21};  // reading a directory
  EXPECT_EQ(CodeOf([] { rtl::Readln(); }), 21);
  const int reads = system_.reads;
  EXPECT_EQ(CodeOf([] { rtl::Readln(); }), 0);
  EXPECT_EQ(system_.reads, reads);
}

TEST_F(StreamTest, ReadFailingInsideATokenRaisesItsCodeAndStoresNothing) {
  // The token's bytes so far would be a number, or one beyond a double: the failed read decides,
  // and x keeps the value it had.
  for (const char* head : {"12", "1e400", "-0"}) {
    RestartWithInput({head});
    system_.read_error = {5};
    rtl::ClearFloatStatus();
    double x = 7.5;
    EXPECT_EQ(CodeOf([&] { rtl::Read(x); }), 5) << head;
    EXPECT_EQ(x, 7.5) << head;
    EXPECT_EQ(rtl::GetFloatStatus() & rtl::kFloatOverflow, 0u) << head;
  }
}

TEST_F(StreamTest, EndOfInputIsStickyAndNeverWaits) {
  system_.input_chunks = {"5\n"};
  double x = 0;
  rtl::Read(x);
  rtl::Readln();  // the rest of the line
  rtl::Readln();  // end of input
  const int reads = system_.reads;
  rtl::Readln();
  rtl::Read(x);
  EXPECT_EQ(system_.reads, reads);
  EXPECT_EQ(x, 0.0);  // a read at end of input gives 0
}

TEST_F(StreamTest, CtrlZIsTheEndOfInputWhereverItStands) {
  struct Row {
    const char* what;
    std::vector<std::string> chunks;
    double value;
  };
  const Row rows[] = {
      {"before the number",
       {"\x1A"
        "5\n"},
       0.0},
      {"inside the token",
       {"12\x1A"
        "5\n"},
       12.0},
      {"after blanks, in a later read",
       {"  \n",
        "\x1A"
        "9\n"},
       0.0},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(ReadFrom(row.chunks), row.value) << row.what;
    const int reads = system_.reads;
    rtl::Readln();
    rtl::Readln();
    EXPECT_EQ(system_.reads, reads) << row.what;
    EXPECT_TRUE(rtl::Input().at_end()) << row.what;
  }
}

// A Ctrl+Z in the line a line read throws away ends the input there: what follows it, a line
// end and a number included, is never read.
TEST_F(StreamTest, CtrlZInsideTheLineReadEndsTheInput) {
  const std::vector<std::string> rows[] = {
      {"abc\x1A\n7\n"},
      {"abc", "de\x1A\n7\n"},  // in a later read
      {"\x1A\n7\n"},           // at the line's first byte
  };
  for (const std::vector<std::string>& chunks : rows) {
    RestartWithInput(chunks);
    rtl::Readln();
    EXPECT_TRUE(rtl::Input().at_end()) << chunks.back();
    double x = -1;
    rtl::Read(x);
    EXPECT_EQ(x, 0.0) << chunks.back();
  }
}

TEST_F(StreamTest, LineReadEndsAtLfOnlyAndKeepsWhatFollows) {
  struct Row {
    const char* what;
    std::vector<std::string> chunks;
    double after;  // the number read after one line read
  };
  const Row rows[] = {
      {"LF", {"abc\n7\n"}, 7},
      {"CR LF", {"abc\r\n7\r\n"}, 7},
      {"a lone CR is an ordinary byte", {"a\r5\n7\n"}, 7},
      {"the line end split over two reads", {"abc\r", "\n7\n"}, 7},
      {"a line longer than the buffer", {std::string(1000, 'z') + "\n7\n"}, 7},
      {"an empty line", {"\n7\n"}, 7},
      {"a Ctrl+Z after the line end, in the same read", {"ab\n7\x1A"}, 7},
  };
  for (const Row& row : rows) {
    RestartWithInput(row.chunks);
    rtl::Readln();
    double x = -1;
    rtl::Read(x);
    EXPECT_EQ(x, row.after) << row.what;
  }
}

// ---- The number read's token ---------------------------------------------------------------

TEST_F(StreamTest, TokenFoundAcrossBlankLinesAndReads) {
  struct Row {
    const char* what;
    std::vector<std::string> chunks;
    double value;
  };
  const Row rows[] = {
      {"blank lines and control bytes first", {"\r\n\n \t\x01\x1F\r\n  2.5\r\n"}, 2.5},
      {"the token split over reads", {"1", "2", ".5", "\n"}, 12.5},
      {"a token at the end of input", {"  -3"}, -3},
      {"every byte up to 32 separates",
       {std::string("\0"
                    "8 ",
                    3)},
       8},
      {"only blanks: end of input gives 0", {"  \r\n\r\n"}, 0},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(ReadFrom(row.chunks), row.value) << row.what;
  }
}

TEST_F(StreamTest, TokenOfSixtyFourBytesReadsWhole) {
  // 64 ones, then a blank: the byte after the 64th ends the token and stays for the next read.
  system_.input_chunks = {std::string(64, '1') + " 23 tail\n"};
  double first = 0, second = 0;
  rtl::Read(first);
  rtl::Read(second);
  EXPECT_GT(first, 1.1e63);
  EXPECT_LT(first, 1.2e63);
  EXPECT_EQ(second, 23.0);
}

TEST_F(StreamTest, TokenOfSixtyFourBytesAtTheEndOfInput) {
  // The look at the byte after the 64th meets the end: a second read, which delivers nothing.
  system_.input_chunks = {std::string(63, '0') + "7"};
  double x = -1;
  rtl::Read(x);
  EXPECT_EQ(x, 7.0);
  EXPECT_EQ(system_.reads, 2);
}

TEST_F(StreamTest, RunPastItsSixtyFourthByteRaises106AndIsNotReadFurther) {
  struct Row {
    const char* what;
    std::vector<std::string> chunks;
    int reads;  // the reads made: none beyond the one that holds the 65th byte
  };
  const Row rows[] = {
      {"65 digits", {std::string(65, '1') + "\n"}, 1},
      {"3000 written in 68 bytes", {"3" + std::string(63, '0') + "e-60\n"}, 1},
      {"the 65th byte in the next read", {std::string(64, '1'), "1\n"}, 2},
      {"a run of 2000 bytes: its first block only",
       {std::string(1000, '9'), std::string(1000, '9'), "\n"},
       1},
  };
  for (const Row& row : rows) {
    RestartWithInput(row.chunks);
    double x = -1;
    EXPECT_EQ(CodeOf([&] { rtl::Read(x); }), 106) << row.what;
    EXPECT_EQ(x, -1.0) << row.what;
    EXPECT_EQ(system_.reads, row.reads) << row.what;
  }
}

TEST_F(StreamTest, TextThatIsNoNumberRaises106) {
  for (const char* input : {"1,5\n", "1abc\n", "+\n", "1e\n", "\xFF\n", "1\x7F\n"}) {
    RestartWithInput({input});
    double x = 0;
    EXPECT_EQ(CodeOf([&] { rtl::Read(x); }), 106) << input;
  }
}

TEST_F(StreamTest, NumberBeyondADoubleRaisesOverflow) {
  system_.input_chunks = {"1e400\n"};
  double x = 0;
  EXPECT_THROW(rtl::Read(x), rtl::EOverflow);
}

TEST_F(StreamTest, MinusZeroKeepsItsSign) {
  system_.input_chunks = {"-0\n"};
  double x = 1;
  rtl::Read(x);
  EXPECT_EQ(rtl::BitCast<uint64_t>(x), 0x8000000000000000u);
}

}  // namespace
