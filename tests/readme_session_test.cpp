// The terminal sessions that the README and the manual pages show, replayed on a pseudo-terminal
// in a UTF-8 locale: what the user types is typed when the program waits for it, and the screen
// must be the session's lines, one for one.
//
// A session is a command that names one of the programs alone (`$ ./build/default/src/pwcalc`
// in the README's console blocks, `$ \fBpwcalc\fP` in a page's example blocks); its lines are
// those after it up to the next line that starts with `$`. A line that starts with the
// program's prompt (the end of its `opening` in tests/e2e/NAME.cases) and goes on holds what was
// typed there, which the terminal echoes; a last empty line that the program has not written is
// the Enter the program waits for at the end. A `...` line stands for any run of lines, and an
// error report's offset, which differs from build to build, may be shown as the word `offset`.
// A `$ echo $?` after a session shows its exit status.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "e2e/cases_file.h"
#include "pty_session.h"

namespace {

using rtl_test::PtySession;

struct Session {
  int line = 0;         // the command's line in the document
  std::string program;  // the program's name
  std::vector<std::string> shown;
  std::string status;  // the line after `$ echo $?`, if the session is followed by one
};

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;)
    words.push_back(word);
  return words;
}

const std::vector<std::string> kPrograms = Words(RTL_PROGRAM_NAMES);

bool IsProgram(const std::string& name) {
  for (const std::string& program : kPrograms) {
    if (program == name) return true;
  }
  return false;
}

// A line of a manual page's example as the page shows it: the fonts dropped, the escapes of the
// examples resolved.
std::string Unroff(const std::string& line) {
  static const std::pair<const char*, const char*> kEscapes[] = {
      {"\\fB", ""}, {"\\fI", ""},   {"\\fR", ""}, {"\\fP", ""},
      {"\\-", "-"}, {"\\(aq", "'"}, {"\\&", ""},  {"\\e", "\\"}};
  std::string shown;
  for (std::size_t at = 0; at < line.size();) {
    bool replaced = false;
    for (const auto& [escape, text] : kEscapes) {
      if (line.compare(at, std::string(escape).size(), escape) == 0) {
        shown += text;
        at += std::string(escape).size();
        replaced = true;
        break;
      }
    }
    if (!replaced) shown += line[at++];
  }
  return shown;
}

// The sessions of a document: a README's ```console blocks, or a manual page's .EX blocks.
std::vector<Session> ReadSessions(const std::string& path) {
  std::ifstream file(path);
  EXPECT_TRUE(file) << "cannot read " << path;
  const bool manual = path.size() > 2 && path.compare(path.size() - 2, 2, ".1") == 0;
  const std::regex command(manual ? R"(\$ ([A-Za-z0-9_]+))"
                                  : R"(\$ \./build/default/src/([A-Za-z0-9_]+))");
  std::vector<Session> sessions;
  bool in_block = false;
  enum { kNone, kSession, kStatus } reading = kNone;
  int number = 0;
  for (std::string raw; std::getline(file, raw);) {
    ++number;
    if (!in_block) {
      in_block = manual ? raw.rfind(".EX", 0) == 0 : raw.rfind("```console", 0) == 0;
      reading = kNone;
      continue;
    }
    if (manual ? raw.rfind(".EE", 0) == 0 : raw.rfind("```", 0) == 0) {
      in_block = false;
      continue;
    }
    const std::string line = manual ? Unroff(raw) : raw;
    std::smatch match;
    if (line.rfind("$", 0) == 0) {
      if (std::regex_match(line, match, command) && IsProgram(match[1])) {
        sessions.push_back(Session{number, match[1], {}, ""});
        reading = kSession;
      } else if (line == "$ echo $?" && reading == kSession) {
        reading = kStatus;
      } else {
        reading = kNone;
      }
    } else if (reading == kSession) {
      sessions.back().shown.push_back(line);
    } else if (reading == kStatus) {
      sessions.back().status += line;
    }
  }
  return sessions;
}

// The program's prompt: what it writes last before it reads the number (none for a program whose
// cases define no opening).
std::string Prompt(const std::string& program) {
  const e2e::Definitions texts =
      e2e::LoadDefinitions(RTL_TEST_DATA_DIR "/e2e/" + program + ".cases");
  const auto opening = texts.find("opening");
  if (opening == texts.end()) return "";
  return opening->second.substr(opening->second.rfind('\n') + 1);
}

// Whether a line of the screen is the line a session shows.
bool SameLine(const std::string& shown, const std::string& screen) {
  if (shown == screen) return true;
  static const std::regex offset(" at [0-9A-F]{8}\\.$");
  return shown.find(" at offset.") != std::string::npos &&
         std::regex_replace(screen, offset, " at offset.") == shown;
}

// Whether the screen's lines are the shown ones, each `...` standing for any run of lines.
bool SameLines(const std::vector<std::string>& shown, const std::vector<std::string>& screen) {
  // matched[j]: the shown lines so far match the first j lines of the screen.
  std::vector<bool> matched(screen.size() + 1, false);
  matched[0] = true;
  for (const std::string& line : shown) {
    std::vector<bool> next(screen.size() + 1, false);
    for (std::size_t j = 0; j <= screen.size(); ++j) {
      if (line == "...") {
        next[j] = matched[j] || (j > 0 && next[j - 1]);
      } else {
        next[j] = j > 0 && matched[j - 1] && SameLine(line, screen[j - 1]);
      }
    }
    matched = next;
  }
  return matched[screen.size()];
}

// The screen as lines: its line ends CR LF (the program's) or LF (the terminal's echo of Enter);
// the last is the line the cursor stands on, empty where the screen ends with a line end.
std::vector<std::string> ScreenLines(const std::string& screen) {
  std::vector<std::string> lines(1);
  for (std::size_t at = 0; at < screen.size(); ++at) {
    if (screen.compare(at, 2, "\r\n") == 0) {
      lines.emplace_back();
      ++at;
    } else if (screen[at] == '\n') {
      lines.emplace_back();
    } else {
      lines.back() += screen[at];
    }
  }
  return lines;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines)
    text += line + "\n";
  return text;
}

// Runs one session and compares its screen with the lines the document shows.
void Replay(const Session& session) {
  const std::string prompt = Prompt(session.program);
  std::vector<std::string> typed;
  for (const std::string& line : session.shown) {
    if (!prompt.empty() && line.size() > prompt.size() && line.rfind(prompt, 0) == 0)
      typed.push_back(line.substr(prompt.size()));
  }
  const bool ends_with_enter = !session.shown.empty() && session.shown.back().empty();

  PtySession run(std::vector<std::string>{RTL_PROGRAM_DIR "/" + session.program}, "C.UTF-8");
  ASSERT_TRUE(run.started());
  std::size_t next = 0;
  bool entered = false;
  bool waits = false;
  while ((waits = run.WaitsForInput())) {
    if (next < typed.size()) {
      // Typed at the prompt, as the user does; a program that waits elsewhere gets nothing, and
      // the comparison shows where.
      if (ScreenLines(run.screen()).back() != prompt) break;
      run.Type(typed[next++] + "\r");
    } else if (ends_with_enter && !entered) {
      run.Type("\r");
      entered = true;
    } else {
      break;
    }
  }
  // The session's lines, then the line on which the shell's next prompt stands.
  std::vector<std::string> expected = session.shown;
  expected.emplace_back();
  const std::vector<std::string> screen = ScreenLines(run.screen());
  EXPECT_TRUE(SameLines(expected, screen)) << "the session shows:\n"
                                           << Joined(session.shown) << "--- the terminal showed:\n"
                                           << Joined(screen) << "---";
  EXPECT_EQ(next, typed.size()) << "the program ended before all that the session types";
  if (!run.closed()) {
    ADD_FAILURE() << (waits ? "after the session's last line the program still waits for input"
                            : "the program has not ended");
    return;
  }
  const int code = run.ExitCode();
  if (!session.status.empty()) {
    EXPECT_EQ(std::to_string(code), session.status);
  }
}

class DocumentSessions : public testing::TestWithParam<std::string> {};

TEST_P(DocumentSessions, AreTheProgramsOwnScreens) {
  const std::vector<Session> sessions = ReadSessions(GetParam());
  // A document that shows the programs at a terminal shows at least one session; none found
  // means the blocks are no longer read as they are written.
  ASSERT_FALSE(sessions.empty()) << GetParam() << " shows no session at a terminal";
  for (const Session& session : sessions) {
    SCOPED_TRACE(GetParam() + ":" + std::to_string(session.line) + ": $ " + session.program);
    Replay(session);
  }
}

std::vector<std::string> Documents() {
  std::vector<std::string> paths{RTL_README};
  for (const std::string& program : kPrograms)
    paths.push_back(RTL_MANUAL_DIR "/" + program + ".1");
  return paths;
}

// The test's name for a document: its file name, in letters, digits and underscores.
std::string DocumentName(const testing::TestParamInfo<std::string>& document) {
  std::string name = document.param.substr(document.param.rfind('/') + 1);
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(ReadmeAndManual, DocumentSessions, testing::ValuesIn(Documents()),
                         DocumentName);

}  // namespace
