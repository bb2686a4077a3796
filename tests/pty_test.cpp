// The programs on a pseudo-terminal, as a person at a terminal meets them: what is on screen
// before anything is typed, that they wait for Enter, Ctrl+D at the prompt, and the Russian lines
// shown in the terminal's character set.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "e2e/cases_file.h"
#include "pty_session.h"

namespace {

using rtl_test::PtySession;

// The dialogue's texts as pwcalc's own cases define them (CP866), and as a UTF-8 terminal shows
// them.
const e2e::Definitions kTexts = e2e::LoadDefinitions(RTL_TEST_DATA_DIR "/e2e/pwcalc.cases");
const std::string kOpening = kTexts.at("opening");
const std::string kHeaderUtf8 = rtl_test::Cp866ToUtf8(kOpening);
const std::string kCaseUtf8 = rtl_test::Cp866ToUtf8(kTexts.at("from_minus_2"));

// The report of a number that cannot be read, as report.cases defines it, split at its offset
// (%ADDR%): the part before it names the module %MODULE%.
const std::string kInvalidInputReport = kTexts.at("invalid_input_report");
const std::string kReportTail =
    kInvalidInputReport.substr(kInvalidInputReport.find("%ADDR%") + sizeof "%ADDR%" - 1);

// Whether `shown` is that report from the module `module`, at an offset of 8 upper-case
// hexadecimal digits.
bool IsInvalidInputReport(const std::string& shown, const std::string& module) {
  std::string head = kInvalidInputReport.substr(0, kInvalidInputReport.find("%ADDR%"));
  head.replace(head.find("%MODULE%"), sizeof "%MODULE%" - 1, module);
  if (shown.size() != head.size() + 8 + kReportTail.size()) return false;
  for (std::size_t i = head.size(); i < head.size() + 8; ++i) {
    if (std::string("0123456789ABCDEF").find(shown[i]) == std::string::npos) return false;
  }
  return shown.compare(0, head.size(), head) == 0 &&
         shown.compare(head.size() + 8, kReportTail.size(), kReportTail) == 0;
}

TEST(Pty, PwcalcDialogueInAUtf8Terminal) {
  PtySession session(RTL_PWCALC_PATH, "C.UTF-8");
  ASSERT_TRUE(session.started());
  // The two lines and the prompt are on screen before anything is typed.
  ASSERT_TRUE(session.ShowsUpTo(kHeaderUtf8)) << session.screen();
  EXPECT_EQ(session.screen(), kHeaderUtf8);
  EXPECT_TRUE(session.StillWaiting());
  session.Type("1\r");
  // The terminal echoes the typed line; then come the case lines and y, and the program waits.
  ASSERT_TRUE(session.ShowsUpTo("y=6.7778\r\n")) << session.screen();
  EXPECT_EQ(session.screen(), kHeaderUtf8 + "1\n" + kCaseUtf8 + "y=6.7778\r\n");
  EXPECT_TRUE(session.StillWaiting());
  session.Type("\r");
  EXPECT_EQ(session.ExitCode(), 0);
}

TEST(Pty, CtrlDAtThePromptRunsAsZeroWithoutWaiting) {
  PtySession session(RTL_PWCALC_PATH, "C.UTF-8");
  ASSERT_TRUE(session.started());
  ASSERT_TRUE(session.ShowsUpTo(kHeaderUtf8)) << session.screen();
  session.Type("\x04");
  ASSERT_TRUE(session.ShowsUpTo("y=0.0000\r\n")) << session.screen();
  EXPECT_EQ(session.ExitCode(), 0);
}

TEST(Pty, CLocaleGetsTheCp866Bytes) {
  PtySession session(RTL_PWCALC_PATH, "C");
  ASSERT_TRUE(session.started());
  const std::string& header = kOpening;
  ASSERT_TRUE(session.ShowsUpTo(header)) << session.screen();
  session.Type("-1\r");
  const std::string refused = kTexts.at("refused");
  ASSERT_TRUE(session.ShowsUpTo(refused)) << session.screen();
  EXPECT_EQ(session.screen(), header + "-1\n" + refused);
  session.Type("\r");
  EXPECT_EQ(session.ExitCode(), 0);
}

TEST(Pty, ErrorReportOnTheTerminal) {
  PtySession session(RTL_PWCALC_PATH, "C.UTF-8");
  ASSERT_TRUE(session.started());
  ASSERT_TRUE(session.ShowsUpTo(kHeaderUtf8)) << session.screen();
  session.Type("1,5\r");
  ASSERT_TRUE(session.ShowsUpTo(kReportTail)) << session.screen();
  EXPECT_EQ(session.ExitCode(), 1);
}

// A copy of a program under another file name, in a directory of its own; removed with it.
class ProgramCopy {
 public:
  ProgramCopy(const char* program, const std::string& name) {
    char pattern[] = "/tmp/rtl-pty-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return;
    dir_ = pattern;
    path_ = dir_ + "/" + name;
    std::ifstream from(program, std::ios::binary);
    std::ofstream to(path_, std::ios::binary);
    to << from.rdbuf();
    to.close();
    if (!from || !to || chmod(path_.c_str(), 0755) != 0) path_.clear();
  }
  ~ProgramCopy() {
    if (!path_.empty()) unlink(path_.c_str());
    if (!dir_.empty()) rmdir(dir_.c_str());
  }
  ProgramCopy(const ProgramCopy&) = delete;
  ProgramCopy& operator=(const ProgramCopy&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string dir_;
  std::string path_;
};

// The report's own text is ASCII; the module's name, already UTF-8 (пв), reaches the terminal as
// the system gave it, not read as CP866 and translated a second time.
TEST(Pty, ErrorReportNamesAUtf8ModuleAsTheSystemGaveIt) {
  ProgramCopy copy(RTL_PWCALC_PATH, "\xD0\xBF\xD0\xB2");
  ASSERT_FALSE(copy.path().empty());
  PtySession session(copy.path().c_str(), "C.UTF-8");
  ASSERT_TRUE(session.started());
  ASSERT_TRUE(session.ShowsUpTo(kHeaderUtf8)) << session.screen();
  session.Type("1,5\r");
  ASSERT_TRUE(session.ShowsUpTo(kReportTail)) << session.screen();
  EXPECT_EQ(session.ExitCode(), 1);
  const std::string typed = kHeaderUtf8 + "1,5\n";
  ASSERT_EQ(session.screen().substr(0, typed.size()), typed);
  EXPECT_TRUE(IsInvalidInputReport(session.screen().substr(typed.size()), "\xD0\xBF\xD0\xB2"))
      << session.screen();
}

TEST(Pty, CostabShowsItsTableAndWaitsForEnter) {
  PtySession session(RTL_COSTAB_PATH, "C.UTF-8");
  ASSERT_TRUE(session.started());
  // The whole table as costab's own cases define it, on screen before anything is typed.
  const std::string table = e2e::LoadDefinitions(RTL_TEST_DATA_DIR "/e2e/costab.cases").at("table");
  ASSERT_TRUE(session.ShowsUpTo(table)) << session.screen();
  EXPECT_EQ(session.screen(), table);
  EXPECT_TRUE(session.StillWaiting());
  session.Type("\r");
  EXPECT_EQ(session.ExitCode(), 0);
}

}  // namespace
