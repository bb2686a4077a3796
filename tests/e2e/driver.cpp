// Runs one end-to-end case: a program as a process, with the case's bytes as its standard input,
// and compares its standard output, standard error and exit code with the case's, byte for byte.
//
//   e2e_driver CASES-FILE CASE-NAME PROGRAM-DIR EXE-SUFFIX [LAUNCHER...]
//
// A cases file holds cases of this form (strings are C-like: \r \n \t \\ \" \xHH; several strings
// on a line, and several lines of one field, are joined):
//
//   case NAME
//   program pwcalc
//   stdin "1\r\n"
//   stdout "y=a+a/(a+1)+2.5x\r\n"
//   stderr "Exception EInOutError in module %MODULE% at %ADDR%.\r\n"
//   exit 1
//   end
//
// A name (letters, digits, "_") in place of a string stands for the bytes defined for it, outside
// the cases, by lines of the form
//
//   define opening "y=a+a/(a+1)+2.5x\r\n" "x= "
//
// (several lines for one name are joined, and a definition may use the names defined before it);
// `include FILE` takes the definitions of another cases file of the same folder (each file once),
// not its cases. So a text that many cases expect is written once, and each case shows its input
// and the lines that are its own:
//
//   stdout opening "y=6.7778\r\n"
//
// and `NAME[N]` stands for the first N bytes of that piece (the output a fault cuts short).
//
// In the expected standard error, %MODULE% stands for the program's file name (with EXE-SUFFIX)
// and %ADDR% for any 8 upper-case hexadecimal digits; in the expected standard output, %VERSION%
// stands for the project's version and %DOCDIR% for its documents' folder below the install
// prefix ("share/doc/pwcalc"). Optional fields:
//   arg "s"                 one command-line argument (one field an argument, in order)
//   module-name "s"         the program runs from a copy of it with this file name (EXE-SUFFIX
//                           appended), made in a scratch directory and removed after the run;
//                           %MODULE% stands for that name
//   module-dirs DEPTH LENGTH  the copy lies DEPTH directories deep below the scratch directory,
//                           each named with LENGTH letters d (a path of any length)
//   stdin-kind file | closed | directory     (default file)
//   stdout-kind file | closed | full | gone  (full: /dev/full, POSIX hosts and Wine; gone: a pipe
//                                            whose reader has quit)
// With stdout-kind gone, the expected stdout is what the program wrote before the pipe broke,
// which the driver cannot see; the field is then not compared.
//
// Fields for the faults of a running process (POSIX hosts):
//   stdin-kind pipe         standard input is a pipe that the driver writes the stdin strings
//                           into, then closes
//   stop-continue           (between stdin lines, with stdin-kind pipe) the driver waits until
//                           the program has taken every byte written so far and sleeps waiting
//                           for more, then stops it (SIGSTOP) and continues it (SIGCONT)
//   reader-takes-blocks N   (with stdout-kind gone) the pipe's reader takes the program's first
//                           N blocks of 128 bytes, then quits while the program is stopped; the
//                           expected stdout is those bytes and is compared
//   remove-module           (between stdin lines, with stdin-kind pipe and module-name) the
//                           same wait, then the driver removes the program's copy while it runs
//   file-size-limit BYTES   (with stdout-kind file) standard output is appended to a 1 MiB
//                           filler (not compared) under a file-size limit (RLIMIT_FSIZE) BYTES
//                           beyond it, so a write past those BYTES fails; the process's other
//                           files (coverage counts) stay below it
//   stdin-repeat COUNT "s"  appends the string COUNT times to the standard input
//   max-rss-growth-kb N     the case runs again with every stdin-repeat count at 1, and the
//                           program's peak resident set may exceed that run's by at most N KiB.
//                           Linux's peak includes the spawning driver's pages up to the exec, so
//                           the driver never holds the repeated input whole. With
//                           RTL_E2E_BASELINE_DIVISOR=D set, the baseline takes each count / D:
//                           under a JIT (Node.js) a hot read loop adds the same few megabytes of
//                           code whatever the input's size, and the baseline must warm up too.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
extern char** environ;
#endif

#include "cases_file.h"

namespace {

using e2e::Definitions;
using e2e::Fail;
using e2e::ParseStrings;
using e2e::SplitLine;

struct Segment {
  std::string bytes;
  long count;
};
using Piece = std::vector<Segment>;

struct Case {
  std::string name;
  std::string program;
  std::vector<std::string> args;
  std::string module_name;  // empty: the program as built
  int module_depth = 0;
  int module_dir_length = 0;
  // The standard input: pieces with a stop and continue between them, each of strings repeated
  // (kept so, so that the driver itself stays small whatever the input's size).
  std::vector<Piece> stdin_pieces{Piece{}};
  // What the driver does before each piece after the first: "stop-continue" or "remove-module".
  std::vector<std::string> piece_breaks{""};
  long file_size_limit = -1;
  int reader_takes_blocks = -1;
  long max_rss_growth_kb = -1;
  std::string stdout_bytes;
  std::string stderr_bytes;
  std::string stdin_kind = "file";
  std::string stdout_kind = "file";
  int exit_code = 0;
  bool found = false;
};

Case LoadCase(const std::string& path, const std::string& name) {
  const Definitions defined = e2e::LoadDefinitions(path);
  std::ifstream file(path, std::ios::binary);
  if (!file) Fail("cannot open " + path);
  Case c;
  std::string line;
  bool inside = false;
  int line_number = 0;
  while (std::getline(file, line)) {
    ++line_number;
    std::string key, rest;
    if (!SplitLine(line, &key, &rest)) continue;
    if (key == "case") {
      if (inside) Fail("line " + std::to_string(line_number) + ": case inside a case");
      inside = rest == name;
      if (inside) {
        if (c.found) Fail("case " + name + " is defined twice");
        c.found = true;
        c.name = name;
      }
      continue;
    }
    if (!inside) continue;
    if (key == "end") {
      inside = false;
    } else if (key == "program") {
      c.program = rest;
    } else if (key == "arg") {
      c.args.push_back(ParseStrings(rest, line_number, defined));
    } else if (key == "module-name") {
      c.module_name = ParseStrings(rest, line_number, defined);
    } else if (key == "module-dirs") {
      if (std::sscanf(rest.c_str(), "%d %d", &c.module_depth, &c.module_dir_length) != 2 ||
          c.module_depth < 1 || c.module_dir_length < 1 || c.module_dir_length > 255) {
        Fail("line " + std::to_string(line_number) + ": module-dirs DEPTH LENGTH");
      }
    } else if (key == "stdin") {
      c.stdin_pieces.back().push_back({ParseStrings(rest, line_number, defined), 1});
    } else if (key == "stdin-repeat") {
      const std::size_t space_at = rest.find(' ');
      const long count = std::atol(rest.substr(0, space_at).c_str());
      if (space_at == std::string::npos || count < 1) {
        Fail("line " + std::to_string(line_number) + ": stdin-repeat COUNT \"bytes\"");
      }
      c.stdin_pieces.back().push_back(
          {ParseStrings(rest.substr(space_at + 1), line_number, defined), count});
    } else if (key == "stop-continue" || key == "remove-module") {
      c.stdin_pieces.emplace_back();
      c.piece_breaks.push_back(key);
    } else if (key == "file-size-limit") {
      c.file_size_limit = std::atol(rest.c_str());
    } else if (key == "reader-takes-blocks") {
      c.reader_takes_blocks = std::atoi(rest.c_str());
    } else if (key == "max-rss-growth-kb") {
      c.max_rss_growth_kb = std::atol(rest.c_str());
    } else if (key == "stdout") {
      c.stdout_bytes += ParseStrings(rest, line_number, defined);
    } else if (key == "stderr") {
      c.stderr_bytes += ParseStrings(rest, line_number, defined);
    } else if (key == "exit") {
      c.exit_code = std::atoi(rest.c_str());
    } else if (key == "stdin-kind") {
      c.stdin_kind = rest;
    } else if (key == "stdout-kind") {
      c.stdout_kind = rest;
    } else {
      Fail("line " + std::to_string(line_number) + ": unknown field " + key);
    }
  }
  if (!c.found) Fail("no case " + name + " in " + path);
  if (c.program.empty()) Fail("case " + name + " names no program");
  if (c.module_depth > 0 && c.module_name.empty()) {
    Fail("case " + name + ": module-dirs needs module-name");
  }
  if (c.stdin_pieces.size() > 1 && c.stdin_kind != "pipe") {
    Fail("case " + name + ": stop-continue and remove-module need stdin-kind pipe");
  }
  if (c.file_size_limit >= 0 && c.stdout_kind != "file") {
    Fail("case " + name + ": file-size-limit needs stdout-kind file");
  }
  for (const std::string& what : c.piece_breaks) {
    if (what == "remove-module" && c.module_name.empty()) {
      Fail("case " + name + ": remove-module needs module-name");
    }
  }
  // The blocks taken must fit in the pipe's last page with room to spare (see Run).
  if (c.reader_takes_blocks >= 0 && (c.stdout_kind != "gone" || c.reader_takes_blocks > 31)) {
    Fail("case " + name + ": reader-takes-blocks needs stdout-kind gone and at most 31 blocks");
  }
  return c;
}

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// The divisor of the baseline's repeat counts; 0: each count is 1.
long BaselineDivisor() {
  const char* value = std::getenv("RTL_E2E_BASELINE_DIVISOR");
  return value == nullptr ? 0 : std::atol(value);
}

// A repeat count in the baseline run.
long BaselineCount(long count) {
  static const long divisor = BaselineDivisor();
  return divisor > 0 && count / divisor > 1 ? count / divisor : 1;
}

// Hands `piece` to `put` in blocks of at most about 64 KiB; with `once`, every repeat count is
// the baseline's.
template <class Put>
void ForEachBlock(const Piece& piece, bool once, Put&& put) {
  std::string block;
  for (const Segment& segment : piece) {
    for (long k = 0; k < (once ? BaselineCount(segment.count) : segment.count); ++k) {
      block += segment.bytes;
      if (block.size() >= 65536) {
        put(block);
        block.clear();
      }
    }
  }
  if (!block.empty()) put(block);
}

void WriteInputFile(const std::string& path, const std::vector<Piece>& pieces, bool once) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  for (const Piece& piece : pieces)
    ForEachBlock(piece, once, [&](const std::string& block) { file << block; });
  if (!file) Fail("cannot write " + path);
}

// Does `actual` match `expected`, where %MODULE% and %ADDR% stand for what they stand for?
bool Matches(const std::string& expected, const std::string& actual, const std::string& module) {
  std::size_t e = 0, a = 0;
  while (e < expected.size()) {
    if (expected.compare(e, 8, "%MODULE%") == 0) {
      if (actual.compare(a, module.size(), module) != 0) return false;
      e += 8;
      a += module.size();
    } else if (expected.compare(e, 6, "%ADDR%") == 0) {
      for (int k = 0; k < 8; ++k, ++a) {
        if (a >= actual.size()) return false;
        char c = actual[a];
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
      }
      e += 6;
    } else {
      if (a >= actual.size() || actual[a] != expected[e]) return false;
      ++e;
      ++a;
    }
  }
  return a == actual.size();
}

std::string Escaped(const std::string& bytes) {
  std::string out = "\"";
  for (unsigned char c : bytes) {
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n\"\n  \"";
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 32 || c > 126) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

struct Outcome {
  int exit_code;
  std::string out;
  std::string err;
  long max_rss_kb = 0;  // the program's peak resident set, where the host tells it
};

#ifdef _WIN32

Outcome Run(const Case& c, bool once, const std::string& program, const std::vector<std::string>&,
            const std::string& scratch) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  const std::string in_path = scratch + ".in", out_path = scratch + ".out",
                    err_path = scratch + ".err";
  if (c.max_rss_growth_kb >= 0) Fail("max-rss-growth-kb is not supported here");
  if (c.file_size_limit >= 0) Fail("file-size-limit is not supported here");
  WriteInputFile(in_path, c.stdin_pieces, once);
  HANDLE in = INVALID_HANDLE_VALUE;
  if (c.stdin_kind == "file") {
    in = CreateFileA(in_path.c_str(), GENERIC_READ, FILE_SHARE_READ, &inherit, OPEN_EXISTING, 0,
                     nullptr);
  } else if (c.stdin_kind == "directory") {
    in = CreateFileA(".", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING,
                     FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  } else if (c.stdin_kind != "closed") {
    Fail("stdin-kind " + c.stdin_kind + " is not supported here");
  }
  HANDLE out = INVALID_HANDLE_VALUE;
  if (c.stdout_kind == "file") {
    out = CreateFileA(out_path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0,
                      nullptr);
  } else if (c.stdout_kind == "full") {
    // Wine's drive Z: is the POSIX root.
    out = CreateFileA("Z:\\dev\\full", GENERIC_WRITE, FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0,
                      nullptr);
    if (out == INVALID_HANDLE_VALUE)
      Fail("stdout-kind full needs /dev/full as Wine's Z:\\dev\\full");
  } else if (c.stdout_kind == "gone" && c.reader_takes_blocks < 0) {
    // The reader's end is closed before the program starts, so its first write fails.
    HANDLE reader = INVALID_HANDLE_VALUE;
    if (!CreatePipe(&reader, &out, &inherit, 0)) Fail("CreatePipe failed");
    CloseHandle(reader);
  } else if (c.stdout_kind != "closed") {
    Fail("stdout-kind " + c.stdout_kind + " is not supported here");
  }
  HANDLE err = CreateFileA(err_path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                           CREATE_ALWAYS, 0, nullptr);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in == INVALID_HANDLE_VALUE ? nullptr : in;
  startup.hStdOutput = out == INVALID_HANDLE_VALUE ? nullptr : out;
  startup.hStdError = err;
  std::string command = "\"" + program + "\"";
  for (const std::string& arg : c.args)
    command += " \"" + arg + "\"";
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(program.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                      &startup, &process)) {
    Fail("cannot start " + program + ": error " + std::to_string(GetLastError()));
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  if (in != INVALID_HANDLE_VALUE) CloseHandle(in);
  if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
  CloseHandle(err);
  Outcome outcome{static_cast<int>(code), ReadFile(out_path), ReadFile(err_path)};
  DeleteFileA(in_path.c_str());
  DeleteFileA(out_path.c_str());
  DeleteFileA(err_path.c_str());
  return outcome;
}

#else

// ---- Control of a running program --------------------------------------------------------------

// A bound on every wait for the program below, so that a program that never gets there fails the
// case instead of hanging it.
constexpr int kPatienceMs = 60000;

void SleepBriefly() {
  timespec pause{0, 1000000};  // 1 ms
  nanosleep(&pause, nullptr);
}

// The scheduler state of the process ('R', 'S', 'T', ...), or 0 when it cannot be read.
char ProcessState(pid_t pid) {
  const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t paren = stat.rfind(')');
  return paren != std::string::npos && paren + 2 < stat.size() ? stat[paren + 2] : 0;
}

int BytesInPipe(int fd) {
  int count = 0;
  if (ioctl(fd, FIONREAD, &count) != 0) Fail("FIONREAD failed");
  return count;
}

// Stops the program with SIGSTOP and continues it with SIGCONT, each confirmed by waitpid.
void StopAndContinue(pid_t pid) {
  int status = 0;
  if (kill(pid, SIGSTOP) != 0) Fail("cannot stop the program");
  while (waitpid(pid, &status, WUNTRACED) < 0 && errno == EINTR) {
  }
  if (!WIFSTOPPED(status)) Fail("the program ended instead of stopping");
  if (kill(pid, SIGCONT) != 0) Fail("cannot continue the program");
  while (waitpid(pid, &status, WCONTINUED) < 0 && errno == EINTR) {
  }
  if (!WIFCONTINUED(status)) Fail("the program did not continue");
}

// Waits until the program has taken every byte of the pipe `fd` and sleeps (waiting for more).
void AwaitWaitingForInput(pid_t pid, int fd) {
  for (int waited = 0; waited < kPatienceMs; ++waited) {
    if (BytesInPipe(fd) == 0 && ProcessState(pid) == 'S') return;
    SleepBriefly();
  }
  Fail("the program did not come to wait for input");
}

// A pipe for standard output whose reader will take `blocks` blocks of 128 bytes and quit. The
// pipe is filled in advance with all but 128 × blocks bytes of its capacity, in one write that
// leaves its last page that much short of full; the program's 128-byte writes join that page
// until it is full, and the next write waits for a page of its own that a full pipe cannot give.
struct ShortPipe {
  int ends[2] = {-1, -1};
  int filler = 0;
  int capacity = 0;
};

ShortPipe OpenShortPipe(int blocks) {
  ShortPipe p;
  if (pipe(p.ends) != 0) Fail("pipe failed");
  p.capacity = fcntl(p.ends[1], F_SETPIPE_SZ, 4096);
  if (p.capacity < 0) p.capacity = fcntl(p.ends[1], F_GETPIPE_SZ);
  if (p.capacity < 4096) Fail("cannot learn the pipe's capacity");
  p.filler = p.capacity - 128 * blocks;
  const std::string filler(static_cast<std::size_t>(p.filler), '#');
  if (write(p.ends[1], filler.data(), filler.size()) != static_cast<ssize_t>(filler.size())) {
    Fail("cannot fill the pipe");
  }
  return p;
}

// Once the program's blocks fill the pipe: stops the program, takes every byte, closes the
// reader's end and continues the program, whose next write meets a pipe without a reader.
// Returns the program's bytes, or "" with *exited set when the program ended first.
std::string TakeBlocksAndQuit(pid_t pid, ShortPipe& p, int* status, bool* exited) {
  for (int waited = 0;; ++waited) {
    if (BytesInPipe(p.ends[0]) >= p.capacity) break;
    if (waitpid(pid, status, WNOHANG) == pid) {
      *exited = true;
      break;
    }
    if (waited == kPatienceMs) Fail("the program did not fill the pipe");
    SleepBriefly();
  }
  if (!*exited) {
    if (kill(pid, SIGSTOP) != 0) Fail("cannot stop the program");
    while (waitpid(pid, status, WUNTRACED) < 0 && errno == EINTR) {
    }
    if (!WIFSTOPPED(*status)) Fail("the program ended instead of stopping");
  }
  std::string taken;
  fcntl(p.ends[0], F_SETFL, O_NONBLOCK);
  char chunk[4096];
  ssize_t count;
  while ((count = read(p.ends[0], chunk, sizeof chunk)) > 0)
    taken.append(chunk, static_cast<std::size_t>(count));
  close(p.ends[0]);
  if (!*exited && kill(pid, SIGCONT) != 0) Fail("cannot continue the program");
  if (taken.size() < static_cast<std::size_t>(p.filler)) Fail("the pipe lost its filler");
  return taken.substr(static_cast<std::size_t>(p.filler));
}

// What standard output holds before the program's own bytes under a file-size limit.
constexpr std::size_t kFillerBytes = std::size_t{1} << 20;

Outcome Run(const Case& c, bool once, const std::string& program,
            const std::vector<std::string>& launcher, const std::string& scratch) {
  const std::string in_path = scratch + ".in", out_path = scratch + ".out",
                    err_path = scratch + ".err";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  int input_ends[2] = {-1, -1};
  if (c.stdin_kind == "file") {
    WriteInputFile(in_path, c.stdin_pieces, once);
    posix_spawn_file_actions_addopen(&actions, 0, in_path.c_str(), O_RDONLY, 0);
  } else if (c.stdin_kind == "directory") {
    posix_spawn_file_actions_addopen(&actions, 0, ".", O_RDONLY | O_DIRECTORY, 0);
  } else if (c.stdin_kind == "closed") {
    posix_spawn_file_actions_addclose(&actions, 0);
  } else if (c.stdin_kind == "pipe") {
    if (pipe(input_ends) != 0) Fail("pipe failed");
    posix_spawn_file_actions_adddup2(&actions, input_ends[0], 0);
    posix_spawn_file_actions_addclose(&actions, input_ends[0]);
    posix_spawn_file_actions_addclose(&actions, input_ends[1]);
  } else {
    Fail("unknown stdin-kind " + c.stdin_kind);
  }
  int pipe_ends[2] = {-1, -1};
  ShortPipe short_pipe;
  if (c.stdout_kind == "file" && c.file_size_limit >= 0) {
    {
      std::ofstream filler(out_path, std::ios::binary | std::ios::trunc);
      filler << std::string(kFillerBytes, '#');
      if (!filler) Fail("cannot write " + out_path);
    }
    posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_APPEND, 0);
  } else if (c.stdout_kind == "file") {
    posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
  } else if (c.stdout_kind == "full") {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/full", O_WRONLY, 0);
  } else if (c.stdout_kind == "closed") {
    posix_spawn_file_actions_addclose(&actions, 1);
  } else if (c.stdout_kind == "gone" && c.reader_takes_blocks >= 0) {
    short_pipe = OpenShortPipe(c.reader_takes_blocks);
    posix_spawn_file_actions_adddup2(&actions, short_pipe.ends[1], 1);
    posix_spawn_file_actions_addclose(&actions, short_pipe.ends[0]);
    posix_spawn_file_actions_addclose(&actions, short_pipe.ends[1]);
  } else if (c.stdout_kind == "gone") {
    // The reader's end is closed before the program starts, so its first write fails.
    if (pipe(pipe_ends) != 0) Fail("pipe failed");
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
    posix_spawn_file_actions_addclose(&actions, pipe_ends[1]);
    close(pipe_ends[0]);
  } else {
    Fail("unknown stdout-kind " + c.stdout_kind);
  }
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  std::vector<std::string> words = launcher;
  words.push_back(program);
  words.insert(words.end(), c.args.begin(), c.args.end());
  std::vector<char*> argv;
  for (std::string& word : words)
    argv.push_back(word.data());
  argv.push_back(nullptr);
  // The child must meet a broken pipe as an error, not die of it before its own set-up runs:
  // SIGPIPE stays at its default in the child, as a shell would leave it.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGXFSZ);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  // The limit is the driver's own while it starts the program, which inherits it.
  rlimit file_size{};
  if (c.file_size_limit >= 0) {
    getrlimit(RLIMIT_FSIZE, &file_size);
    rlimit limited = file_size;
    limited.rlim_cur = static_cast<rlim_t>(kFillerBytes + c.file_size_limit);
    if (setrlimit(RLIMIT_FSIZE, &limited) != 0) Fail("cannot set the file-size limit");
  }
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
  if (c.file_size_limit >= 0 && setrlimit(RLIMIT_FSIZE, &file_size) != 0) {
    Fail("cannot restore the file-size limit");
  }
  if (spawned != 0) Fail("cannot start " + std::string(argv[0]) + ": " + std::strerror(spawned));
  if (pipe_ends[1] >= 0) close(pipe_ends[1]);
  if (short_pipe.ends[1] >= 0) close(short_pipe.ends[1]);

  int status = 0;
  bool exited = false;
  std::string taken;
  if (input_ends[1] >= 0) {
    // The driver is standard input's only writer: the program sees the end when it closes it.
    close(input_ends[0]);
    signal(SIGPIPE, SIG_IGN);
    bool taking = true;
    for (std::size_t i = 0; i < c.stdin_pieces.size() && taking; ++i) {
      if (i > 0) {
        AwaitWaitingForInput(pid, input_ends[1]);
        if (c.piece_breaks[i] == "stop-continue") {
          StopAndContinue(pid);
        } else if (unlink(program.c_str()) != 0) {
          Fail("cannot remove " + program);
        }
      }
      // A program that has ended takes nothing more; its outcome tells.
      ForEachBlock(c.stdin_pieces[i], once, [&](const std::string& block) {
        for (std::size_t at = 0; taking && at < block.size();) {
          const ssize_t count = write(input_ends[1], block.data() + at, block.size() - at);
          taking = count > 0;
          if (taking) at += static_cast<std::size_t>(count);
        }
      });
    }
    close(input_ends[1]);
  }
  const bool reader_took = short_pipe.ends[0] >= 0;
  if (reader_took) taken = TakeBlocksAndQuit(pid, short_pipe, &status, &exited);
  rusage usage{};
  if (!exited) {
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
  }
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::string out = reader_took ? taken : ReadFile(out_path);
  if (c.file_size_limit >= 0) {
    if (out.size() < kFillerBytes) Fail("the output file lost its filler");
    out.erase(0, kFillerBytes);
  }
  Outcome outcome{code, out, ReadFile(err_path), usage.ru_maxrss};
  unlink(in_path.c_str());
  unlink(out_path.c_str());
  unlink(err_path.c_str());
  return outcome;
}

#endif

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) Fail("usage: e2e_driver CASES-FILE CASE-NAME PROGRAM-DIR EXE-SUFFIX [LAUNCHER...]");
  Case c = LoadCase(argv[1], argv[2]);
  for (std::size_t at; (at = c.stdout_bytes.find("%VERSION%")) != std::string::npos;)
    c.stdout_bytes.replace(at, 9, RTL_PROJECT_VERSION);
  for (std::size_t at; (at = c.stdout_bytes.find("%DOCDIR%")) != std::string::npos;)
    c.stdout_bytes.replace(at, 8, RTL_PROJECT_DOC_DIR);
  std::string module = c.program + argv[4];
  std::string program = std::string(argv[3]) + "/" + module;
  std::vector<std::string> launcher(argv + 5, argv + argc);
  const std::filesystem::path copies = "e2e-" + c.name + ".dir";
  if (!c.module_name.empty()) {
    module = c.module_name + argv[4];
    std::filesystem::path copy = copies;
    for (int level = 0; level < c.module_depth; ++level)
      copy /= std::string(static_cast<std::size_t>(c.module_dir_length), 'd');
    std::filesystem::remove_all(copies);
    std::filesystem::create_directories(copy);
    copy /= module;
    std::filesystem::copy_file(program, copy);
    program = std::filesystem::absolute(copy).string();
  }
  const Outcome outcome = Run(c, false, program, launcher, "e2e-" + c.name);
  bool ok = true;
  const bool stdout_seen = c.stdout_kind == "file" || c.reader_takes_blocks >= 0;
  if (stdout_seen && outcome.out != c.stdout_bytes) {
    std::cerr << "standard output differs.\nexpected:\n  " << Escaped(c.stdout_bytes)
              << "\nactual:\n  " << Escaped(outcome.out) << "\n";
    ok = false;
  }
  if (!Matches(c.stderr_bytes, outcome.err, module)) {
    std::cerr << "standard error differs.\nexpected:\n  " << Escaped(c.stderr_bytes)
              << "\nactual:\n  " << Escaped(outcome.err) << "\n";
    ok = false;
  }
  if (outcome.exit_code != c.exit_code) {
    std::cerr << "exit code " << outcome.exit_code << ", expected " << c.exit_code << "\n";
    ok = false;
  }
  if (c.max_rss_growth_kb >= 0) {
    const Outcome baseline = Run(c, true, program, launcher, "e2e-" + c.name);
    if (outcome.max_rss_kb <= 0 || baseline.max_rss_kb <= 0) Fail("no peak resident set reported");
    std::cerr << "peak resident set " << outcome.max_rss_kb << " KiB, " << baseline.max_rss_kb
              << " KiB with the baseline's input\n";
    if (outcome.max_rss_kb > baseline.max_rss_kb + c.max_rss_growth_kb) {
      std::cerr << "memory grew with the input by more than " << c.max_rss_growth_kb << " KiB\n";
      ok = false;
    }
  }
  if (!c.module_name.empty()) std::filesystem::remove_all(copies);
  return ok ? 0 : 1;
}
