// The Windows programs on a console, under Wine on a pseudo-terminal with a UTF-8 locale, where
// Wine's console shows what a Windows console would: the Russian lines arrive as the UTF-8 of the
// same letters whatever the console's code page, the dialogue works, and a pipe still receives
// the CP866 bytes as they are. Wine wraps the console's text in escape sequences of its own
// (cursor moves and shows); the checks read the screen without them.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "e2e/cases_file.h"
#include "pty_session.h"
#include "support/read_all.h"

namespace {

using rtl_test::PtySession;

std::vector<std::string> Wine(const std::string& program) {
  return {RTL_WINE_RUN, RTL_WINE_PREFIX, program};
}

std::vector<std::string> WineProgram(const char* name) {
  return Wine(std::string(RTL_PROGRAM_DIR) + "/" + name);
}

// The screen without escape sequences (CSI and OSC) and carriage returns.
std::string Plain(const std::string& screen) {
  std::string plain;
  for (std::size_t i = 0; i < screen.size(); ++i) {
    const char c = screen[i];
    if (c == '\x1b' && i + 1 < screen.size() && screen[i + 1] == '[') {
      i += 2;
      while (i < screen.size() && !(screen[i] >= 0x40 && screen[i] <= 0x7E))
        ++i;
    } else if (c == '\x1b' && i + 1 < screen.size() && screen[i + 1] == ']') {
      while (i < screen.size() && screen[i] != '\x07')
        ++i;
    } else if (c != '\r') {
      plain += c;
    }
  }
  return plain;
}

bool Contains(const std::string& screen, const std::string& text) {
  return Plain(screen).find(text) != std::string::npos;
}

// The dialogue's texts as pwcalc's own cases define them (CP866).
const e2e::Definitions kTexts = e2e::LoadDefinitions(RTL_TEST_DATA_DIR "/e2e/pwcalc.cases");

// CP866 text as the plain screen shows it (Plain): in UTF-8, lines ended by LF, no blank at a
// line's end.
std::string OnScreen(const std::string& cp866) {
  std::string shown;
  for (char c : rtl_test::Cp866ToUtf8(cp866)) {
    if (c == '\r') continue;
    if (c == '\n') {
      while (!shown.empty() && shown.back() == ' ')
        shown.pop_back();
    }
    shown += c;
  }
  while (!shown.empty() && shown.back() == ' ')
    shown.pop_back();
  return shown;
}

TEST(WineConsole, PwcalcDialogueInUtf8) {
  PtySession session(WineProgram("pwcalc.exe"), "C.UTF-8");
  ASSERT_TRUE(session.started());
  const std::string header = OnScreen(kTexts.at("opening"));
  ASSERT_TRUE(session.ShowsWhen([&](const std::string& s) { return Contains(s, header); }, 60))
      << session.screen();
  EXPECT_TRUE(session.StillWaiting());
  session.Type("1\r");
  const std::string rest = OnScreen(kTexts.at("from_minus_2")) + "y=6.7778\n";
  ASSERT_TRUE(session.ShowsWhen([&](const std::string& s) { return Contains(s, rest); }, 60))
      << session.screen();
  EXPECT_TRUE(session.StillWaiting());
  session.Type("\r");
  EXPECT_EQ(session.ExitCode(), 0);
  // No CP866 byte reached the terminal: every byte from 0x80 up belongs to the UTF-8 letters.
  const std::string plain = Plain(session.screen());
  EXPECT_EQ(plain.find('\xA2'), std::string::npos) << plain;
  EXPECT_EQ(plain.find('\x8F'), std::string::npos) << plain;
}

TEST(WineConsole, APipeGetsTheCp866BytesAsTheyAre) {
  PtySession session(WineProgram("pwcalc.exe"), "C.UTF-8", /*pipes=*/true);
  ASSERT_TRUE(session.started());
  session.Send("-1\n\n");
  const std::string piped = session.Piped();
  EXPECT_EQ(session.ExitCode(), 0);
  EXPECT_EQ(piped, kTexts.at("opening") + kTexts.at("refused"));
}

// The seam's own console tests (win32_console_test.exe), which need the console that the
// terminal gives.
TEST(WineConsole, SeamTestsOnAConsole) {
  std::vector<std::string> argv = Wine(RTL_CONSOLE_TEST);
  argv.push_back("--gtest_color=no");
  PtySession session(argv, "C.UTF-8");
  ASSERT_TRUE(session.started());
  session.ShowsWhen([](const std::string&) { return false; }, 60);  // until it ends
  EXPECT_EQ(session.ExitCode(), 0) << Plain(session.screen());
  // Wine's console moves the cursor over blanks instead of writing them.
  std::string words;
  for (char c : Plain(session.screen()))
    if (c != ' ') words += c;
  EXPECT_NE(words.find("[PASSED]"), std::string::npos) << words;
  EXPECT_EQ(words.find("[FAILED]"), std::string::npos) << words;
}

// ---- A POSIX descriptor closed when Wine starts the program -----------------------------------
// Wine puts a handle of its own where the closed descriptor was (the current directory's), which
// the seam takes as not open, as it takes a stream a Windows process was started without: 104
// and 105 as on every system, not the code of a read or write of that handle.

// How pwcalc.exe's standard streams are laid when Wine starts it: input a pipe holding a number,
// or that number in a regular file; output /dev/null or a regular file; `closed` (0 or 1, or -1
// for none) then closed. Files are descriptors that Wine turns into handles of its own.
struct Streams {
  int closed = -1;
  const char* input_file = nullptr;
  const char* output_file = nullptr;
};

struct Outcome {
  int status;
  std::string report;
};

Outcome RunWine(const Streams& streams) {
  constexpr char kInput[] = "1\r\n\r\n";
  int input[2];
  int error[2];
  if (pipe(input) != 0 || pipe(error) != 0) return {-1, "no pipe"};
  if (write(input[1], kInput, sizeof kInput - 1) != sizeof kInput - 1) return {-1, "no input"};
  close(input[1]);
  if (streams.input_file != nullptr) {
    const int file = open(streams.input_file, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (file < 0 || write(file, kInput, sizeof kInput - 1) != sizeof kInput - 1)
      return {-1, "no file"};
    close(file);
  }
  const std::vector<std::string> words = WineProgram("pwcalc.exe");
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(streams.input_file != nullptr ? open(streams.input_file, O_RDONLY) : input[0], 0);
    dup2(streams.output_file != nullptr
             ? open(streams.output_file, O_WRONLY | O_CREAT | O_TRUNC, 0600)
             : open("/dev/null", O_WRONLY),
         1);
    dup2(error[1], 2);
    if (streams.closed >= 0) close(streams.closed);
    for (int fd = 3; fd < 256; ++fd)
      close(fd);
    std::vector<char*> argv;
    for (const std::string& word : words)
      argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(input[0]);
  close(error[1]);
  const std::string report = rtl_test::ReadAll(error[0]);
  close(error[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, report};
}

TEST(WineConsole, ClosedDescriptorIsAStreamNotOpen) {
  const e2e::Definitions report = e2e::LoadDefinitions(RTL_TEST_DATA_DIR "/e2e/report.cases");
  std::string head = report.at("in_out_error");
  head = head.substr(0, head.find("%MODULE%")) + "pwcalc.exe";
  for (const auto& [closed, message] :
       {std::pair{0, report.at("input_not_open")}, std::pair{1, report.at("output_not_open")}}) {
    SCOPED_TRACE("descriptor " + std::to_string(closed) + " closed");
    const auto [status, text] = RunWine({.closed = closed});
    EXPECT_EQ(status, 1) << text;
    EXPECT_EQ(text.rfind(head, 0), 0u) << text;
    const std::string tail = ".\r\n" + message + "\r\n";
    EXPECT_TRUE(text.size() > tail.size() &&
                text.compare(text.size() - tail.size(), tail.size(), tail) == 0)
        << text;
  }
}

// Regular files that Wine opened from POSIX descriptors are streams like any other: a shell's
// `< in > out` gives the whole dialogue and no report.
TEST(WineConsole, RegularFilesFromPosixDescriptorsAreStreams) {
  const std::string input = testing::TempDir() + "wine_stdin_file.txt";
  const std::string output = testing::TempDir() + "wine_stdout_file.txt";
  const auto [status, text] = RunWine({.input_file = input.c_str(), .output_file = output.c_str()});
  EXPECT_EQ(status, 0) << text;
  EXPECT_EQ(text, "");
  const int file = open(output.c_str(), O_RDONLY);
  ASSERT_GE(file, 0);
  const std::string written = rtl_test::ReadAll(file);
  close(file);
  EXPECT_EQ(written, kTexts.at("opening") + kTexts.at("from_minus_2") + "y=6.7778\r\n");
  std::remove(input.c_str());
  std::remove(output.c_str());
}

}  // namespace
