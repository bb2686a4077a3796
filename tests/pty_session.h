// A program on a pseudo-terminal that the test opens itself: what the terminal shows, what is
// typed, whether the program still waits, its exit code. (POSIX hosts.)
#pragma once

#include <fcntl.h>
#include <iconv.h>
#ifdef __linux__
#include <sys/syscall.h>
#endif
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/read_all.h"

namespace rtl_test {

// CP866 text as a UTF-8 terminal shows it, by the C library's converter (not the run-time's own
// table, which the tests check).
inline std::string Cp866ToUtf8(const std::string& cp866) {
  iconv_t convert = iconv_open("UTF-8", "CP866");
  if (convert == reinterpret_cast<iconv_t>(-1)) {
    ADD_FAILURE() << "the C library has no CP866 converter";
    return cp866;
  }
  std::string utf8(cp866.size() * 3, '\0');
  char* in = const_cast<char*>(cp866.data());  // iconv's interface; the input is not written
  std::size_t in_left = cp866.size();
  char* out = utf8.data();
  std::size_t out_left = utf8.size();
  if (iconv(convert, &in, &in_left, &out, &out_left) == static_cast<std::size_t>(-1)) {
    ADD_FAILURE() << "CP866 text that does not convert";
  }
  iconv_close(convert);
  utf8.resize(utf8.size() - out_left);
  return utf8;
}

// The terminal's side of a program started on a new pseudo-terminal.
class PtySession {
 public:
  // Starts `argv` (argv[0] the program's path) with LC_ALL set to `locale`. With `pipes`,
  // standard input and output are pipes of the test's (Send, Piped) and only standard error is
  // the terminal.
  PtySession(std::vector<std::string> argv, const char* locale, bool pipes = false) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    const char* slave_name = ptsname(master_);
    if (slave_name == nullptr) return;
    int in_pipe[2] = {-1, -1};
    int out_pipe[2] = {-1, -1};
    if (pipes && (pipe(in_pipe) != 0 || pipe(out_pipe) != 0)) return;
    pid_ = fork();
    if (pid_ == 0) {
      setsid();
      const int slave = open(slave_name, O_RDWR);
      if (slave < 0) _exit(126);
      termios mode;
      tcgetattr(slave, &mode);
      // Output processing off, so the test sees the program's own bytes (CR LF as written);
      // the line discipline still echoes and edits input as a terminal does.
      mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);
      tcsetattr(slave, TCSANOW, &mode);
      dup2(pipes ? in_pipe[0] : slave, 0);
      dup2(pipes ? out_pipe[1] : slave, 1);
      dup2(slave, 2);
      if (slave > 2) close(slave);
      if (pipes) {
        for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1]})
          close(fd);
      }
      unsetenv("LC_CTYPE");
      unsetenv("LANG");
      setenv("LC_ALL", locale, 1);
      std::vector<char*> words;
      for (std::string& word : argv)
        words.push_back(word.data());
      words.push_back(nullptr);
      execv(words[0], words.data());
      _exit(127);
    }
    if (pipes) {
      close(in_pipe[0]);
      close(out_pipe[1]);
      input_fd_ = in_pipe[1];
      piped_fd_ = out_pipe[0];
    }
  }
  PtySession(const char* program, const char* locale)
      : PtySession(std::vector<std::string>{program}, locale) {}

  ~PtySession() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
    if (piped_fd_ >= 0) close(piped_fd_);
    if (input_fd_ >= 0) close(input_fd_);
  }

  bool started() const { return master_ >= 0 && pid_ > 0; }

  void Type(const std::string& keys) {
    ASSERT_EQ(write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }

  // Reads what the program shows until `expected` has appeared at the end of the screen so far
  // (or a generous limit passes, so that a broken program fails the test instead of hanging it).
  bool ShowsUpTo(const std::string& expected) {
    return ShowsWhen([&](const std::string& screen) {
      return screen.size() >= expected.size() &&
             screen.compare(screen.size() - expected.size(), expected.size(), expected) == 0;
    });
  }

  // Reads what the program shows until `done(screen so far)` holds, within `seconds`.
  template <class Done>
  bool ShowsWhen(Done&& done, int seconds = 20) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done(screen_)) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          limit - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd entry{master_, POLLIN, 0};
      if (poll(&entry, 1, static_cast<int>(left.count())) <= 0) continue;
      char bytes[512];
      const ssize_t count = read(master_, bytes, sizeof bytes);
      if (count <= 0) return false;  // the terminal was closed: the program has ended
      screen_.append(bytes, static_cast<std::size_t>(count));
    }
    return true;
  }

  // Is the program still running (waiting) after a short while with nothing to read? Its exit
  // status, if it has ended, is left for ExitCode.
  bool StillWaiting() {
    pollfd entry{master_, POLLIN, 0};
    poll(&entry, 1, 300);
    return Running();
  }

  // Reads what the program shows until it waits for input (true), or until the terminal closes
  // or `seconds` pass (false; closed() tells which). "Waits" means blocked in a read of its
  // standard input where the system tells (Linux: /proc/PID/syscall), elsewhere quiet for 300 ms
  // and not ended. Output that is still on its way is read first; where the system tells, a
  // program between two writes (the error report ends with a line end of its own) is never taken
  // as waiting.
  bool WaitsForInput(int seconds = 20) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    auto quiet_since = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() < limit) {
      pollfd entry{master_, POLLIN, 0};
      if (poll(&entry, 1, 50) > 0) {
        char bytes[512];
        const ssize_t count = read(master_, bytes, sizeof bytes);
        if (count <= 0) {
          closed_ = true;  // the terminal was closed: the program has ended
          return false;
        }
        screen_.append(bytes, static_cast<std::size_t>(count));
        quiet_since = std::chrono::steady_clock::now();
        continue;
      }
      switch (ReadState()) {
        case Blocked::kInRead:
          return true;
        case Blocked::kElsewhere:
          break;
        case Blocked::kUnknown:
          if (std::chrono::steady_clock::now() - quiet_since >= std::chrono::milliseconds(300) &&
              Running()) {
            return true;
          }
          break;
      }
    }
    return false;
  }

  // Whether WaitsForInput found the terminal closed.
  bool closed() const { return closed_; }

  // Whether the program has not ended; its exit status is left for ExitCode.
  bool Running() {
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == 0;
  }

  // The exit code once the program has ended.
  int ExitCode() {
    int status = 0;
    waitpid(pid_, &status, 0);
    exited_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  const std::string& screen() const { return screen_; }

  // With pipes: writes `input` to the program's standard input and closes it.
  void Send(const std::string& input) {
    ASSERT_EQ(write(input_fd_, input.data(), input.size()), static_cast<ssize_t>(input.size()));
    close(input_fd_);
    input_fd_ = -1;
  }

  // With pipes: everything the program wrote to its standard output, once it has closed it.
  std::string Piped() { return ReadAll(piped_fd_); }

 private:
  enum class Blocked { kInRead, kElsewhere, kUnknown };

  // Where the program is blocked, as far as the system tells: in a read of standard input
  // (file descriptor 0), elsewhere or running, or unknown where there is no /proc/PID/syscall.
  Blocked ReadState() const {
#ifdef __linux__
    std::ifstream file("/proc/" + std::to_string(pid_) + "/syscall");
    std::string number;
    std::string first_argument;
    if (!(file >> number)) return Blocked::kUnknown;
    file >> first_argument;
    return number == std::to_string(SYS_read) && first_argument == "0x0" ? Blocked::kInRead
                                                                         : Blocked::kElsewhere;
#else
    return Blocked::kUnknown;
#endif
  }

  int master_ = -1;
  int piped_fd_ = -1;
  int input_fd_ = -1;
  pid_t pid_ = -1;
  bool exited_ = false;
  bool closed_ = false;
  std::string screen_;
};

}  // namespace rtl_test
