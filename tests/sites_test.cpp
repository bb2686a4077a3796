// The error report's offset names the failing statement's own line: every statement of both
// programs that can fail (each read, each write, each arithmetic fault) is made to fail in a run
// of the real program, and addr2line -i, given the reported offset, must name that statement's
// line in the program's source (after the lines of the run-time's code inlined there).
//
// A read or write fails through a tracer: the test runs the program under ptrace and makes the
// Nth read of standard input or the Nth write of standard output fail with EIO. Each read of
// standard input is cut to one byte, so that every read statement makes reads of its own. The
// arithmetic faults and the invalid numbers come from the input itself.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "rtl/base/compiler.h"

#if defined(__linux__) && defined(__x86_64__) && !defined(RTL_SITES_SKIP)
#define RTL_SITES_TRACE 1
#include <fcntl.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>
#else
#define RTL_SITES_TRACE 0
#endif

namespace {

enum class Call { kNone, kRead, kWrite };

struct SiteCase {
  const char* program;  // pwcalc or costab
  const char* input;
  // /dev/null, a character device, so that every output statement writes its output out; or
  // "file", a regular file, which receives blocks of 128 bytes and the rest at the end.
  const char* output;
  Call fails;
  int nth;                // the Nth read of standard input or write of standard output fails
  const char* statement;  // the text of the statement's line in src/<program>.cpp
  int occurrence;         // which of the lines that hold that text (1 the first)
};

#if RTL_SITES_TRACE

const SiteCase kCases[] = {
    // pwcalc, x >= -2: its writes in order, then its reads (1: the number's first byte, 3: the
    // first byte after the number's line rest starts, 5: the line after it).
    {"pwcalc", "1 x\n\n", "/dev/null", Call::kWrite, 1, "Writeln(kGeneralFormula);", 1},
    {"pwcalc", "1 x\n\n", "/dev/null", Call::kWrite, 2, "Writeln(CyrToConsole(kEnter));", 1},
    {"pwcalc", "1 x\n\n", "/dev/null", Call::kWrite, 3, "Write(kPrompt);", 1},
    {"pwcalc", "1 x\n\n", "/dev/null", Call::kWrite, 4, "Writeln(CyrToConsole(kCaseFromMinus2));",
     1},
    {"pwcalc", "1 x\n\n", "/dev/null", Call::kWrite, 5, "Writeln(CyrToConsole(kFormulaFollows));",
     2},
    {"pwcalc", "1 x\n\n", "/dev/null", Call::kWrite, 6, "Writeln(kFormulaFromMinus2);", 1},
    {"pwcalc", "1 x\n\n", "/dev/null", Call::kWrite, 7, "Writeln(kY, Field(y, kWidth, kDecimals));",
     1},
    {"pwcalc", "1 x\n\n", "/dev/null", Call::kRead, 1, "Read(x);", 1},
    {"pwcalc", "1 x\n\n", "/dev/null", Call::kRead, 2, "Read(x);", 1},
    {"pwcalc", "1 x\n\n", "/dev/null", Call::kRead, 3, "Readln();", 1},
    {"pwcalc", "1 x\n\n", "/dev/null", Call::kRead, 5, "Readln();", 2},
    // x < -2: the writes of the other case.
    {"pwcalc", "-3 x\n\n", "/dev/null", Call::kWrite, 4, "Writeln(CyrToConsole(kCaseBelowMinus2));",
     1},
    {"pwcalc", "-3 x\n\n", "/dev/null", Call::kWrite, 5, "Writeln(CyrToConsole(kFormulaFollows));",
     1},
    {"pwcalc", "-3 x\n\n", "/dev/null", Call::kWrite, 6, "Writeln(kFormulaBelowMinus2);", 1},
    {"pwcalc", "-3 x\n\n", "/dev/null", Call::kWrite, 7,
     "Writeln(kY, Field(y, kWidth, kDecimals));", 1},
    // Output held to the end: the final write-out names the program's call of its run.
    {"pwcalc", "1\n", "file", Call::kWrite, 1, "rtl::RunProgram(", 1},
    // Numbers that fail to be read, and the arithmetic faults of both formulas.
    {"pwcalc", "1,5\n", "/dev/null", Call::kNone, 0, "Read(x);", 1},
    {"pwcalc", "1e400\n", "/dev/null", Call::kNone, 0, "Read(x);", 1},
    {"pwcalc", "-2.5\n", "/dev/null", Call::kNone, 0, "(X + K(2.5))", 1},
    {"pwcalc", "-1e308\n", "/dev/null", Call::kNone, 0, "(X + K(2.5))", 1},
    {"pwcalc", "1e308\n", "/dev/null", Call::kNone, 0, "K(6) * X", 1},
    // costab: the three writes of a line, the last line's, the read after the table; on a file,
    // the first block fills in the fifth line's last write.
    {"costab", "\n", "/dev/null", Call::kWrite, 1, "Write(kX, Field(x, kWidth, kDecimals));", 1},
    {"costab", "\n", "/dev/null", Call::kWrite, 2, "Write(kGap);", 1},
    {"costab", "\n", "/dev/null", Call::kWrite, 3, "Writeln(kCos, Field(y, kWidth, kDecimals));",
     1},
    {"costab", "\n", "/dev/null", Call::kWrite, 126, "Writeln(kCos, Field(y, kWidth, kDecimals));",
     1},
    {"costab", "\n", "/dev/null", Call::kRead, 1, "Readln();", 1},
    {"costab", "\n", "file", Call::kWrite, 1, "Writeln(kCos, Field(y, kWidth, kDecimals));", 1},
};

std::string ReadWhole(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// The number of the line of `source` that holds `text` for the `occurrence`th time, or 0.
int LineOf(const std::string& source, const std::string& text, int occurrence) {
  std::istringstream lines(source);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    if (line.find(text) != std::string::npos && --occurrence == 0) return number;
  }
  return 0;
}

// What addr2line names for `offset` in `program`: "file:line".
std::string Addr2line(const std::string& program, const std::string& offset) {
  const std::string command = std::string(RTL_ADDR2LINE) + " -i -e '" + program + "' 0x" + offset;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return "";
  std::string out;
  char chunk[512];
  while (std::fgets(chunk, sizeof chunk, pipe) != nullptr)
    out += chunk;
  pclose(pipe);
  return out;
}

struct Outcome {
  int exit_code = -1;
  std::string error;  // standard error
};

// Runs the program with the case's input and output, failing its chosen call with EIO.
Outcome RunTraced(const SiteCase& c, const std::string& program, const std::string& scratch) {
  const std::string in_path = scratch + ".in", out_path = scratch + ".out",
                    err_path = scratch + ".err";
  {
    std::ofstream in(in_path, std::ios::binary | std::ios::trunc);
    in << c.input;
  }
  const std::string output = std::string(c.output) == "file" ? out_path : c.output;
  const pid_t pid = fork();
  if (pid == 0) {
    const int in = open(in_path.c_str(), O_RDONLY);
    const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0) _exit(120);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    execv(program.c_str(), argv);
    _exit(121);
  }
  Outcome outcome;
  int status = 0;
  waitpid(pid, &status, 0);  // the stop at the exec
  ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
  int reads = 0, writes = 0;
  bool inside = false, failing = false;
  int signal_to_pass = 0;
  while (true) {
    ptrace(PTRACE_SYSCALL, pid, nullptr, signal_to_pass);
    signal_to_pass = 0;
    if (waitpid(pid, &status, 0) < 0) break;
    if (WIFEXITED(status)) {
      outcome.exit_code = WEXITSTATUS(status);
      break;
    }
    if (WIFSIGNALED(status)) {
      outcome.exit_code = 128 + WTERMSIG(status);
      break;
    }
    if (!WIFSTOPPED(status)) continue;
    if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
      signal_to_pass = WSTOPSIG(status);
      continue;
    }
    user_regs_struct regs{};
    ptrace(PTRACE_GETREGS, pid, nullptr, &regs);
    inside = !inside;
    if (inside) {
      bool chosen = false;
      if (regs.orig_rax == SYS_read && regs.rdi == 0) {
        regs.rdx = 1;
        chosen = c.fails == Call::kRead && ++reads == c.nth;
      } else if (regs.orig_rax == SYS_write && regs.rdi == 1) {
        chosen = c.fails == Call::kWrite && ++writes == c.nth;
      } else {
        continue;
      }
      if (chosen) {
        regs.orig_rax = static_cast<unsigned long long>(-1);  // no call is made
        failing = true;
      }
      ptrace(PTRACE_SETREGS, pid, nullptr, &regs);
    } else if (failing) {
      regs.rax = static_cast<unsigned long long>(-EIO);
      ptrace(PTRACE_SETREGS, pid, nullptr, &regs);
      failing = false;
    }
  }
  outcome.error = ReadWhole(err_path);
  std::remove(in_path.c_str());
  std::remove(out_path.c_str());
  std::remove(err_path.c_str());
  return outcome;
}

#endif

TEST(ErrorReportSites, EachFailingStatementIsNamedByItsOwnLine) {
#ifdef RTL_SITES_SKIP
  GTEST_SKIP() << RTL_SITES_SKIP;
#elif !RTL_SITES_TRACE
  GTEST_SKIP() << "the calls are failed through ptrace on Linux x86_64 only";
#else
  if (!rtl::kHaveCallSite) GTEST_SKIP() << "a build without call sites reports offset 0";
  int number = 0;
  for (const SiteCase& c : kCases) {
    ++number;
    const std::string program = std::string(RTL_PROGRAM_DIR) + "/" + c.program;
    SCOPED_TRACE(std::string(c.program) + " case " + std::to_string(number) + ": " + c.statement);
    const Outcome outcome = RunTraced(c, program, "sites_test." + std::to_string(number));
    EXPECT_EQ(outcome.exit_code, 1);
    std::smatch match;
    const std::regex report("^Exception [A-Za-z]+ in module [^\r\n]+ at ([0-9A-F]{8})\\.\r\n");
    if (!std::regex_search(outcome.error, match, report)) {
      ADD_FAILURE() << "no error report: " << outcome.error;
      continue;
    }
    const std::string named = Addr2line(program, match[1]);
    const std::string source = std::string(c.program) + ".cpp";
    const std::string text = ReadWhole(std::string(RTL_SOURCE_DIR) + "/src/" + source);
    const int line = LineOf(text, c.statement, c.occurrence);
    ASSERT_NE(line, 0) << "no such statement in " << source;
    const std::string expected = "/src/" + source + ":" + std::to_string(line);
    // addr2line writes "FILE:LINE", maybe followed by " (discriminator N)".
    const std::size_t at = named.find(expected);
    const bool same_line = at != std::string::npos && (at + expected.size() == named.size() ||
                                                       named[at + expected.size()] == ' ' ||
                                                       named[at + expected.size()] == '\n');
    EXPECT_TRUE(same_line) << "offset " << match[1] << ": addr2line names " << named
                           << "expected ..." << expected;
  }
#endif
}

}  // namespace
