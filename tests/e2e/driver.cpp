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
// In the expected standard error, %MODULE% stands for the program's file name (with EXE-SUFFIX)
// and %ADDR% for any 8 upper-case hexadecimal digits. Optional fields:
//   stdin-kind file | closed | directory     (default file)
//   stdout-kind file | closed | full | gone  (full: /dev/full; gone: a pipe whose reader has quit)
// With stdout-kind gone, the expected stdout is what the program wrote before the pipe broke,
// which the driver cannot see; the field is then not compared.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

namespace {

struct Case {
  std::string name;
  std::string program;
  std::string stdin_bytes;
  std::string stdout_bytes;
  std::string stderr_bytes;
  std::string stdin_kind = "file";
  std::string stdout_kind = "file";
  int exit_code = 0;
  bool found = false;
};

[[noreturn]] void Fail(const std::string& why) {
  std::cerr << "e2e: " << why << "\n";
  std::exit(2);
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The bytes of the quoted strings on `rest`, joined.
std::string ParseStrings(const std::string& rest, int line_number) {
  std::string bytes;
  std::size_t i = 0;
  while (i < rest.size()) {
    if (rest[i] == ' ' || rest[i] == '\t') {
      ++i;
      continue;
    }
    if (rest[i] != '"') Fail("line " + std::to_string(line_number) + ": expected a string");
    ++i;
    while (i < rest.size() && rest[i] != '"') {
      char c = rest[i++];
      if (c != '\\') {
        bytes += c;
        continue;
      }
      if (i >= rest.size()) Fail("line " + std::to_string(line_number) + ": bad escape");
      char e = rest[i++];
      switch (e) {
        case 'r':
          bytes += '\r';
          break;
        case 'n':
          bytes += '\n';
          break;
        case 't':
          bytes += '\t';
          break;
        case '\\':
          bytes += '\\';
          break;
        case '"':
          bytes += '"';
          break;
        case 'x': {
          int high = i < rest.size() ? HexValue(rest[i]) : -1;
          int low = i + 1 < rest.size() ? HexValue(rest[i + 1]) : -1;
          if (high < 0 || low < 0) Fail("line " + std::to_string(line_number) + ": bad \\x");
          bytes += static_cast<char>(high * 16 + low);
          i += 2;
          break;
        }
        default:
          Fail("line " + std::to_string(line_number) + ": bad escape");
      }
    }
    if (i >= rest.size()) Fail("line " + std::to_string(line_number) + ": unterminated string");
    ++i;
  }
  return bytes;
}

Case LoadCase(const std::string& path, const std::string& name) {
  std::ifstream file(path, std::ios::binary);
  if (!file) Fail("cannot open " + path);
  Case c;
  std::string line;
  bool inside = false;
  int line_number = 0;
  while (std::getline(file, line)) {
    ++line_number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    std::size_t space = line.find(' ');
    std::string key = line.substr(0, space);
    std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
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
    } else if (key == "stdin") {
      c.stdin_bytes += ParseStrings(rest, line_number);
    } else if (key == "stdout") {
      c.stdout_bytes += ParseStrings(rest, line_number);
    } else if (key == "stderr") {
      c.stderr_bytes += ParseStrings(rest, line_number);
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
  return c;
}

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << bytes;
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
};

#ifdef _WIN32

Outcome Run(const Case& c, const std::string& program, const std::vector<std::string>&,
            const std::string& scratch) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  const std::string in_path = scratch + ".in", out_path = scratch + ".out",
                    err_path = scratch + ".err";
  WriteFile(in_path, c.stdin_bytes);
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

Outcome Run(const Case& c, const std::string& program, const std::vector<std::string>& launcher,
            const std::string& scratch) {
  const std::string in_path = scratch + ".in", out_path = scratch + ".out",
                    err_path = scratch + ".err";
  WriteFile(in_path, c.stdin_bytes);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (c.stdin_kind == "file") {
    posix_spawn_file_actions_addopen(&actions, 0, in_path.c_str(), O_RDONLY, 0);
  } else if (c.stdin_kind == "directory") {
    posix_spawn_file_actions_addopen(&actions, 0, ".", O_RDONLY | O_DIRECTORY, 0);
  } else if (c.stdin_kind == "closed") {
    posix_spawn_file_actions_addclose(&actions, 0);
  } else {
    Fail("unknown stdin-kind " + c.stdin_kind);
  }
  int pipe_ends[2] = {-1, -1};
  if (c.stdout_kind == "file") {
    posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
  } else if (c.stdout_kind == "full") {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/full", O_WRONLY, 0);
  } else if (c.stdout_kind == "closed") {
    posix_spawn_file_actions_addclose(&actions, 1);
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
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
  if (spawned != 0) Fail("cannot start " + std::string(argv[0]) + ": " + std::strerror(spawned));
  if (pipe_ends[1] >= 0) close(pipe_ends[1]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  Outcome outcome{code, ReadFile(out_path), ReadFile(err_path)};
  unlink(in_path.c_str());
  unlink(out_path.c_str());
  unlink(err_path.c_str());
  return outcome;
}

#endif

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) Fail("usage: e2e_driver CASES-FILE CASE-NAME PROGRAM-DIR EXE-SUFFIX [LAUNCHER...]");
  const Case c = LoadCase(argv[1], argv[2]);
  const std::string module = c.program + argv[4];
  const std::string program = std::string(argv[3]) + "/" + module;
  std::vector<std::string> launcher(argv + 5, argv + argc);
  const Outcome outcome = Run(c, program, launcher, "e2e-" + c.name);
  bool ok = true;
  if (c.stdout_kind == "file" && outcome.out != c.stdout_bytes) {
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
  return ok ? 0 : 1;
}
