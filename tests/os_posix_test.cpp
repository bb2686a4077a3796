// The POSIX OS seam on the real system, where the programs' own runs do not go: descriptors left
// non-blocking by whoever opened them, calls interrupted by a signal, a descriptor of no kind the
// streams know, and the CP866 bytes beyond the Cyrillic letters shown on a UTF-8 terminal.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <iconv.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "e2e/cases_file.h"
#include "rtl/io/os.h"
#include "support/read_all.h"

namespace {

using rtl::os::Handle;
using rtl::os::HandleKind;
using rtl::os::ReadResult;
using rtl::os::SystemOs;

// Where the emulator that runs the tests hangs when a process starts a thread or forks (qemu-i386),
// the tests that need one are skipped.
#ifdef RTL_EMULATOR_HANGS_ON_THREADS_AND_FORKS
constexpr bool kThreadsAndForksHang = true;
#else
constexpr bool kThreadsAndForksHang = false;
#endif
#define RTL_SKIP_WITHOUT_THREADS_AND_FORKS() \
  if (kThreadsAndForksHang)                  \
  GTEST_SKIP() << "this emulator hangs when a process starts a thread or forks"

// The time a helper thread gives the test's thread to block in its call first. The results do
// not depend on it: a call that does not block takes the plain path and still must succeed.
constexpr auto kLetBlock = std::chrono::milliseconds(30);

class Pipe {
 public:
  Pipe() { EXPECT_EQ(pipe(fd_), 0); }
  ~Pipe() {
    for (int fd : fd_) {
      if (fd >= 0) close(fd);
    }
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;

  int reader() const { return fd_[0]; }
  int writer() const { return fd_[1]; }
  void CloseWriter() {
    close(fd_[1]);
    fd_[1] = -1;
  }

 private:
  int fd_[2] = {-1, -1};
};

void SetNonBlocking(int fd) {
  ASSERT_EQ(fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK), 0);
}

// Fills a non-blocking pipe to the brim; returns the bytes it took.
std::size_t Fill(int fd) {
  const std::string block(4096, 'f');
  std::size_t total = 0;
  while (true) {
    const ssize_t count = write(fd, block.data(), block.size());
    if (count <= 0) break;
    total += static_cast<std::size_t>(count);
  }
  EXPECT_TRUE(errno == EAGAIN || errno == EWOULDBLOCK);
  return total;
}

// A handler for SIGUSR1 that does nothing and does not restart the call it interrupts, so that
// the call fails with EINTR; the previous action comes back at the end of the scope.
class InterruptingSignal {
 public:
  InterruptingSignal() {
    struct sigaction action {};
    action.sa_handler = [](int) {};
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    sigaction(SIGUSR1, &action, &saved_);
  }
  ~InterruptingSignal() { sigaction(SIGUSR1, &saved_, nullptr); }
  InterruptingSignal(const InterruptingSignal&) = delete;
  InterruptingSignal& operator=(const InterruptingSignal&) = delete;

 private:
  struct sigaction saved_ {};
};

std::vector<uint8_t> Pattern(std::size_t size) {
  std::vector<uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i)
    bytes[i] = static_cast<uint8_t>(i * 131 + i / 251);
  return bytes;
}

// ---- Reads ---------------------------------------------------------------------------------

// A read on an empty non-blocking pipe waits for the bytes, not failing with EAGAIN; one that a
// signal interrupts goes on. Both deliver exactly the bytes written, and then the end of input.
TEST(PosixSeam, ReadWaitsOnANonBlockingPipeAndGoesOnAfterASignal) {
  RTL_SKIP_WITHOUT_THREADS_AND_FORKS();
  for (const bool non_blocking : {true, false}) {
    SCOPED_TRACE(non_blocking ? "non-blocking" : "interrupted");
    InterruptingSignal signal;
    Pipe pipe;
    if (non_blocking) SetNonBlocking(pipe.reader());
    const pthread_t reader_thread = pthread_self();
    std::thread writer([&] {
      std::this_thread::sleep_for(kLetBlock);
      if (!non_blocking) {
        pthread_kill(reader_thread, SIGUSR1);
        std::this_thread::sleep_for(kLetBlock);
      }
      EXPECT_EQ(write(pipe.writer(), "abc", 3), 3);
      pipe.CloseWriter();
    });
    uint8_t buffer[16];
    std::string got;
    while (true) {
      const ReadResult r = SystemOs().read(pipe.reader(), buffer, sizeof buffer);
      ASSERT_EQ(r.error.code, 0);
      if (r.count == 0) break;
      got.append(reinterpret_cast<const char*>(buffer), r.count);
    }
    writer.join();
    EXPECT_EQ(got, "abc");
  }
}

// ---- Writes --------------------------------------------------------------------------------

// A write into a full pipe, non-blocking or interrupted by a signal, completes: every byte
// arrives once and in order, however the system cuts the write.
TEST(PosixSeam, WriteCompletesOnAFullNonBlockingPipeAndAfterASignal) {
  RTL_SKIP_WITHOUT_THREADS_AND_FORKS();
  const std::vector<uint8_t> bytes = Pattern(200000);
  for (const bool non_blocking : {true, false}) {
    SCOPED_TRACE(non_blocking ? "non-blocking" : "interrupted");
    InterruptingSignal signal;
    Pipe pipe;
    SetNonBlocking(pipe.writer());
    const std::size_t prefill = Fill(pipe.writer());
    if (!non_blocking) {
      ASSERT_EQ(fcntl(pipe.writer(), F_SETFL, fcntl(pipe.writer(), F_GETFL) & ~O_NONBLOCK), 0);
    }
    const pthread_t writer_thread = pthread_self();
    std::vector<uint8_t> got;
    std::thread reader([&] {
      std::this_thread::sleep_for(kLetBlock);
      if (!non_blocking) {
        pthread_kill(writer_thread, SIGUSR1);
        std::this_thread::sleep_for(kLetBlock);
      }
      uint8_t chunk[8192];
      ssize_t count;
      while ((count = read(pipe.reader(), chunk, sizeof chunk)) > 0)
        got.insert(got.end(), chunk, chunk + count);
    });
    EXPECT_EQ(SystemOs().write(pipe.writer(), bytes.data(), bytes.size()).code, 0);
    pipe.CloseWriter();
    reader.join();
    ASSERT_EQ(got.size(), prefill + bytes.size());
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), got.begin() + static_cast<long>(prefill)));
  }
}

// ---- Handle kinds --------------------------------------------------------------------------

// ---- The error report's module name -------------------------------------------------------

// The test's own file name, cut to every room from none to more than enough: never a byte past
// the room (the byte after it is a guard), always NUL-terminated.
TEST(PosixSeam, ModuleNameIsTheProgramsWithoutItsDirectoryAndIsCutToFit) {
  const std::string whole = "os_posix_test";
  for (std::size_t room = 0; room <= whole.size() + 2; ++room) {
    std::vector<char> buffer(room + 1, '#');
    const std::size_t length = SystemOs().module_name(buffer.data(), room);
    EXPECT_EQ(buffer[room], '#') << "written past a room of " << room;
    if (room == 0) {
      EXPECT_EQ(length, 0u);
      continue;
    }
    const std::size_t kept = std::min(room - 1, whole.size());
    EXPECT_EQ(length, kept) << room;
    EXPECT_EQ(std::string(buffer.data()), whole.substr(0, kept)) << room;
  }
}

TEST(PosixSeam, HandleKinds) {
  char dir[] = "/tmp/rtl_os_posix_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string file = std::string(dir) + "/file";
  const std::string link = std::string(dir) + "/link";
  const int file_fd = open(file.c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(file_fd, 0);
  ASSERT_EQ(symlink(file.c_str(), link.c_str()), 0);
  // A descriptor of the link itself: fstat sees a symbolic link, a kind no stream knows.
  const int link_fd = open(link.c_str(), O_PATH | O_NOFOLLOW);
  ASSERT_GE(link_fd, 0);
  const int dir_fd = open(dir, O_RDONLY | O_DIRECTORY);
  const int null_fd = open("/dev/null", O_RDWR);
  int sockets[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sockets), 0);
  Pipe pipe;
  const int closed_fd = dup(null_fd);
  close(closed_fd);

  const struct {
    const char* what;
    int fd;
    HandleKind kind;
  } rows[] = {
      {"a regular file", file_fd, HandleKind::kDisk},
      {"a directory", dir_fd, HandleKind::kDisk},
      {"a character device", null_fd, HandleKind::kCharDevice},
      {"a pipe", pipe.reader(), HandleKind::kPipe},
      {"a socket", sockets[0], HandleKind::kPipe},
      {"a symbolic link", link_fd, HandleKind::kUnknown},
      {"a closed descriptor", closed_fd, HandleKind::kUnknown},
  };
  for (const auto& row : rows)
    EXPECT_EQ(SystemOs().handle_kind(row.fd), row.kind) << row.what;

  for (int fd : {file_fd, link_fd, dir_fd, null_fd, sockets[0], sockets[1]})
    close(fd);
  unlink(link.c_str());
  unlink(file.c_str());
  rmdir(dir);
}

// ---- The module's name from a path longer than PATH_MAX ----------------------------------
// (Native builds only: under an emulator the test could not start the program by exec.)
#ifdef RTL_PWCALC_PATH

// Makes `levels` directories of 200 letters each, one inside the other, from the working
// directory, and enters the last: a path of over PATH_MAX bytes, which only relative names reach.
bool EnterDeepDirectory(int levels) {
  const std::string name(200, 'd');
  for (int i = 0; i < levels; ++i) {
    if (mkdir(name.c_str(), 0700) != 0 || chdir(name.c_str()) != 0) return false;
  }
  return true;
}

// Removes what EnterDeepDirectory made below `top` (and the file `leaf` in the last), walking
// down and up by relative names, and returns to the working directory.
void RemoveDeepDirectory(const std::string& top, int levels, const char* leaf) {
  const std::string name(200, 'd');
  const int back = open(".", O_RDONLY | O_DIRECTORY);
  if (chdir(top.c_str()) == 0) {
    int depth = 0;
    while (depth < levels && chdir(name.c_str()) == 0)
      ++depth;
    unlink(leaf);
    for (; depth > 0 && chdir("..") == 0; --depth)
      rmdir(name.c_str());
  }
  // The test's own working directory again.
  EXPECT_EQ(fchdir(back), 0);
  close(back);
}

// There the kernel cannot give the program's path, and the report names the program by the name
// it was started with, without its directory.
TEST(PosixSeam, ReportNamesAProgramWhosePathIsTooLongForTheKernel) {
  constexpr int kLevels = 25;  // 25 * 201 bytes > PATH_MAX (4096)
  char top[] = "/tmp/rtl_os_posix_deep_XXXXXX";
  ASSERT_NE(mkdtemp(top), nullptr);
  Pipe input;
  Pipe error;
  ASSERT_EQ(write(input.writer(), "1,5\r\n", 5), 5);
  input.CloseWriter();
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (chdir(top) != 0 || !EnterDeepDirectory(kLevels)) _exit(126);
    std::error_code failed;
    std::filesystem::copy_file(RTL_PWCALC_PATH, "pwcalc", failed);
    if (failed) _exit(126);
    dup2(input.reader(), 0);
    dup2(open("/dev/null", O_WRONLY), 1);
    dup2(error.writer(), 2);
    execl("./pwcalc", "./pwcalc", static_cast<char*>(nullptr));
    _exit(127);
  }
  error.CloseWriter();
  const std::string report = rtl_test::ReadAll(error.reader());
  int status = 0;
  waitpid(pid, &status, 0);
  RemoveDeepDirectory(top, kLevels, "pwcalc");
  rmdir(top);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1) << report;
  // The report's first line as report.cases defines it, up to the offset. (A sanitizer's
  // run-time may warn first that it cannot read the path either.)
  std::string head = e2e::LoadDefinitions(RTL_TEST_DATA_DIR "/e2e/report.cases").at("in_out_error");
  head = head.substr(0, head.find("%ADDR%"));
  head.replace(head.find("%MODULE%"), sizeof "%MODULE%" - 1, "pwcalc");
  EXPECT_NE(report.find(head), std::string::npos) << report;
}

// ---- Each errno of a failed read or write, and its text ----------------------------------------
// pwcalc runs with a system-call filter that fails its reads of standard input, or its writes to
// standard output, with one errno: the report gives the text of that errno's meaning as
// report.cases defines it, or "I/O error <errno>" where no text states it, even where the number
// is one of the run-time's own (104, 106) or a code another system gives a text (5).

struct ErrnoRow {
  int code;
  const char* defined;  // the message's name in report.cases, or nullptr for the generic form
};

const ErrnoRow kErrnoRows[] = {
    {ENOENT, "file_not_found"},
    {EACCES, "file_access_denied"},
    {EPERM, "file_access_denied"},
    {EMFILE, "too_many_open_files"},
    {ENFILE, "too_many_open_files"},
    {ENOSPC, "disk_full"},
    {EDQUOT, "disk_full"},
    {EIO, nullptr},
    {ENAMETOOLONG, nullptr},
    {EINVAL, nullptr},
    {EBADF, nullptr},
    {ENETDOWN, nullptr},     // 100 on Linux
    {ENETUNREACH, nullptr},  // 101
    {ECONNRESET, nullptr},   // 104
    {ENOBUFS, nullptr},      // 105
    {EISCONN, nullptr},      // 106
};

// Makes every `call` (SYS_read or SYS_write) on descriptor `fd` fail with `code`, in this process
// and what it executes; false where the system (or an emulator) takes no filter.
bool FailCallsWith(long call, int fd, int code) {
  constexpr unsigned kFirstArgument =
      offsetof(seccomp_data, args) +
      (std::endian::native == std::endian::big ? sizeof(uint32_t) : 0);  // its low 32 bits
  sock_filter program[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<uint32_t>(call), 0, 3),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, kFirstArgument),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<uint32_t>(fd), 0, 1),
      BPF_STMT(BPF_RET | BPF_K,
               SECCOMP_RET_ERRNO | (static_cast<uint32_t>(code) & SECCOMP_RET_DATA)),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog filter{static_cast<unsigned short>(sizeof program / sizeof program[0]), program};
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
}

// pwcalc's exit status and standard error, with 1 and a number as its input and `call` on `fd`
// failing with `code`; exit status 126 where no filter can be set.
std::pair<int, std::string> RunFailing(long call, int fd, int code) {
  Pipe input;
  Pipe error;
  EXPECT_EQ(write(input.writer(), "1\r\n\r\n", 6), 6);
  input.CloseWriter();
  const pid_t pid = fork();
  EXPECT_GE(pid, 0);
  if (pid == 0) {
    dup2(input.reader(), 0);
    dup2(open("/dev/null", O_WRONLY), 1);
    dup2(error.writer(), 2);
    if (!FailCallsWith(call, fd, code)) _exit(126);
    execl(RTL_PWCALC_PATH, "pwcalc", static_cast<char*>(nullptr));
    _exit(127);
  }
  error.CloseWriter();
  const std::string report = rtl_test::ReadAll(error.reader());
  int status = 0;
  waitpid(pid, &status, 0);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), report};
}

TEST(PosixSeam, EachErrnoOfAReadOrWriteIsReportedByItsMeaning) {
  const e2e::Definitions defined = e2e::LoadDefinitions(RTL_TEST_DATA_DIR "/e2e/report.cases");
  std::string head = defined.at("in_out_error");
  head = head.substr(0, head.find("%MODULE%"));
  for (const long call : {long{SYS_read}, long{SYS_write}}) {
    for (const ErrnoRow& row : kErrnoRows) {
      const std::string message = row.defined != nullptr
                                      ? defined.at(row.defined)
                                      : "I/O error " + std::to_string(row.code) + ".\r\n";
      SCOPED_TRACE((call == SYS_read ? "read fails with " : "write fails with ") +
                   std::to_string(row.code) + ": " + message);
      const auto [status, report] = RunFailing(call, call == SYS_read ? 0 : 1, row.code);
      if (status == 126) GTEST_SKIP() << "no system-call filter can be set here";
      EXPECT_EQ(status, 1) << report;
      // The report's first line, then the message and the empty line.
      EXPECT_EQ(report.rfind(head, 0), 0u) << report;
      const std::string tail = ".\r\n" + message + "\r\n";
      EXPECT_TRUE(report.size() > tail.size() &&
                  report.compare(report.size() - tail.size(), tail.size(), tail) == 0)
          << report;
    }
  }
}

#endif  // RTL_PWCALC_PATH

// ---- A UTF-8 terminal ----------------------------------------------------------------------

// Every CP866 byte from 0x80 on, written to standard output on a terminal whose locale is
// UTF-8, arrives as the UTF-8 of its glyph: the letters in two bytes, the shades, box drawing
// and signs in three. The reference is the C library's own converter.
TEST(PosixSeam, Cp866UpperHalfReachesAUtf8TerminalAsItsGlyphs) {
  RTL_SKIP_WITHOUT_THREADS_AND_FORKS();
  std::string cp866;
  for (int b = 0x80; b <= 0xFF; ++b)
    cp866 += static_cast<char>(b);
  std::string want(cp866.size() * 3, '\0');
  {
    const iconv_t cd = iconv_open("UTF-8", "CP866");
    // A cross build's C library under an emulator may come without its converters.
    if (cd == reinterpret_cast<iconv_t>(-1)) GTEST_SKIP() << "the C library has no CP866 converter";
    char* in = cp866.data();
    std::size_t in_left = cp866.size();
    char* out = want.data();
    std::size_t out_left = want.size();
    ASSERT_NE(iconv(cd, &in, &in_left, &out, &out_left), static_cast<std::size_t>(-1));
    want.resize(want.size() - out_left);
    iconv_close(cd);
  }

  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const char* slave_name = ptsname(master);
  ASSERT_NE(slave_name, nullptr);
  // The seam decides once per process whether a standard descriptor is such a terminal, so the
  // write happens in a child of its own.
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const int slave = open(slave_name, O_RDWR);
    if (slave < 0) _exit(126);
    termios mode;
    tcgetattr(slave, &mode);
    mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);  // the bytes as written
    tcsetattr(slave, TCSANOW, &mode);
    dup2(slave, 1);
    unsetenv("LC_CTYPE");
    unsetenv("LANG");
    setenv("LC_ALL", "C.UTF-8", 1);
    const int error =
        SystemOs().write(1, reinterpret_cast<const uint8_t*>(cp866.data()), cp866.size()).code;
    // Through the seam, as the programs end (a coverage build then keeps the child's counts).
    rtl::os::ExitProcess(SystemOs(), error == 0 ? 0 : 125);
  }
  std::string got;
  char chunk[1024];
  while (got.size() < want.size()) {
    const ssize_t count = read(master, chunk, sizeof chunk);
    if (count <= 0) break;
    got.append(chunk, static_cast<std::size_t>(count));
  }
  int status = 0;
  waitpid(pid, &status, 0);
  close(master);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(got, want);
}

}  // namespace
