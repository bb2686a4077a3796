// The OS seam on POSIX systems.
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <link.h>
#include <poll.h>
#include <signal.h>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "rtl/io/code_pages.h"
#include "rtl/io/os.h"

#ifdef RTL_COVERAGE
extern "C" void __gcov_dump();  // GCC's coverage run-time: writes the counts of the process
#endif

namespace rtl::os {

namespace {

int Descriptor(Handle handle) {
  return static_cast<int>(handle);
}

// ---- Error codes -------------------------------------------------------------------------------
// The errno values whose meaning one of the run-time's texts states. No errno says "Invalid
// filename": ENAMETOOLONG says too long and EINVAL any invalid argument, and neither can come
// from a read or write of an open descriptor as a bad name.

using messages::InOutMeaning;

struct ErrnoMeaning {
  int code;
  InOutMeaning meaning;
};
constexpr ErrnoMeaning kErrnoMeanings[] = {
    {ENOENT, InOutMeaning::kFileNotFound},     {EACCES, InOutMeaning::kFileAccessDenied},
    {EPERM, InOutMeaning::kFileAccessDenied},  {EMFILE, InOutMeaning::kTooManyOpenFiles},
    {ENFILE, InOutMeaning::kTooManyOpenFiles}, {ENOSPC, InOutMeaning::kDiskFull},
    {EDQUOT, InOutMeaning::kDiskFull},
};

Error PosixError(int code) {
  for (const ErrnoMeaning& entry : kErrnoMeanings) {
    if (entry.code == code) return {code, entry.meaning};
  }
  return {code};
}

// Waits until a descriptor left non-blocking by whoever opened it is ready again.
void AwaitReady(int fd, short events) {
  pollfd entry{fd, events, 0};
  while (poll(&entry, 1, -1) < 0 && errno == EINTR) {
  }
}

Handle PosixStdHandle(StdStream which) {
  const int fd = which == StdStream::kInput ? 0 : which == StdStream::kOutput ? 1 : 2;
  return fcntl(fd, F_GETFD) == -1 ? kNoHandle : fd;
}

HandleKind PosixHandleKind(Handle handle) {
  struct stat status;
  if (fstat(Descriptor(handle), &status) != 0) return HandleKind::kUnknown;
  if (S_ISCHR(status.st_mode)) return HandleKind::kCharDevice;
  if (S_ISREG(status.st_mode) || S_ISDIR(status.st_mode) || S_ISBLK(status.st_mode)) {
    return HandleKind::kDisk;
  }
  if (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode)) return HandleKind::kPipe;
  return HandleKind::kUnknown;
}

ReadResult PosixRead(Handle handle, uint8_t* buffer, std::size_t capacity) {
  const int fd = Descriptor(handle);
  while (true) {
    const ssize_t count = read(fd, buffer, capacity);
    if (count >= 0) return {static_cast<std::size_t>(count), {}};
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      AwaitReady(fd, POLLIN);
      continue;
    }
    return {0, PosixError(errno)};
  }
}

// Writes all bytes to the descriptor itself.
int WriteAll(int fd, const uint8_t* bytes, std::size_t length) {
  while (length > 0) {
    const ssize_t count = write(fd, bytes, length);
    if (count > 0) {
      bytes += count;
      length -= static_cast<std::size_t>(count);
      continue;
    }
    if (count < 0 && errno == EINTR) continue;
    if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      AwaitReady(fd, POLLOUT);
      continue;
    }
    return count < 0 ? errno : EIO;  // a write of nothing would never finish
  }
  return 0;
}

// ---- The terminal as a console -----------------------------------------------------------------
// A console shows the CP866 bytes it is given as CP866 glyphs; a terminal shows its locale's
// character set. When a standard stream is a terminal and that set is UTF-8, the bytes are turned
// into the UTF-8 of the same glyphs on their way to it, as the console would show them. Files,
// pipes and other terminals receive the bytes as they are.

code_pages::StandardStreamTranslation g_translation;

bool TranslatesToUtf8(int fd) {
  return g_translation.ToUtf8(fd, [](int stream) {
    return isatty(stream) == 1 &&
           code_pages::LocaleIsUtf8(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"),
                                    std::getenv("LANG"));
  });
}

Error PosixWrite(Handle handle, const uint8_t* bytes, std::size_t length) {
  const int fd = Descriptor(handle);
  if (!TranslatesToUtf8(fd)) return PosixError(WriteAll(fd, bytes, length));
  return PosixError(code_pages::WriteAsUtf8(
      bytes, length,
      [fd](const uint8_t* out, std::size_t count) { return WriteAll(fd, out, count); }));
}

Error PosixWriteAsHeld(Handle handle, const char* text, std::size_t length) {
  return PosixError(WriteAll(Descriptor(handle), reinterpret_cast<const uint8_t*>(text), length));
}

// The name after the path's last "/" into `out`, cut to fit.
std::size_t CopyBaseName(const char* path, std::size_t length, char* out, std::size_t capacity) {
  std::size_t start = length;
  while (start > 0 && path[start - 1] != '/')
    --start;
  std::size_t kept = 0;
  while (start + kept < length && kept + 1 < capacity) {
    out[kept] = path[start + kept];
    ++kept;
  }
  out[kept] = '\0';
  return kept;
}

// The suffix the kernel appends to the link's target once the program's file has been removed
// or replaced while it runs.
constexpr char kDeletedSuffix[] = " (deleted)";
constexpr std::size_t kDeletedSuffixLength = sizeof kDeletedSuffix - 1;

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether the file at `path` is the running program's own.
bool IsRunningFile(const char* path) {
  struct stat named;
  if (stat(path, &named) != 0) return false;
  // The link reaches the running file even when it has been removed.
  struct stat running;
  if (stat("/proc/self/exe", &running) == 0 && SameFile(running, named)) return true;
  // An emulator answers for the link's target and for an open of the link, not for a stat
  // through it: the file it opens is then the emulated program's.
  const int fd = open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool same = fstat(fd, &running) == 0 && SameFile(running, named);
  close(fd);
  return same;
}

// The length of the program file's path, given the target of /proc/self/exe (NUL-terminated).
// A target that ends in the suffix is the file's real path only when the file at that path is the
// running one (its name ends so); otherwise the suffix is the kernel's and is dropped.
std::size_t WithoutDeletedSuffix(const char* path, std::size_t length) {
  if (length <= kDeletedSuffixLength) return length;
  const std::size_t stem = length - kDeletedSuffixLength;
  for (std::size_t i = 0; i < kDeletedSuffixLength; ++i) {
    if (path[stem + i] != kDeletedSuffix[i]) return length;
  }
  return IsRunningFile(path) ? length : stem;
}

std::size_t PosixModuleName(char* out, std::size_t capacity) {
  if (capacity == 0) return 0;
  // The kernel gives the whole path or none (a path of PATH_MAX bytes or more fails); a buffer
  // that it fills to the last byte may hold a cut one. Either way the name the program was
  // started by stands in for it.
  char path[PATH_MAX + 1];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
  if (length > 0 && static_cast<std::size_t>(length) < sizeof path) {
    path[length] = '\0';
    return CopyBaseName(path, WithoutDeletedSuffix(path, static_cast<std::size_t>(length)), out,
                        capacity);
  }
  // getauxval gives the string's address as an integer.
  const char* started_as =
      reinterpret_cast<const char*>(getauxval(AT_EXECFN));  // NOLINT(performance-no-int-to-ptr)
  if (started_as == nullptr) started_as = "";
  std::size_t started_length = 0;
  while (started_as[started_length] != '\0')
    ++started_length;
  return CopyBaseName(started_as, started_length, out, capacity);
}

int RecordMainImage(dl_phdr_info* info, std::size_t, void* data) {
  *static_cast<uintptr_t*>(data) = info->dlpi_addr;
  return 1;  // the first entry is the program itself
}

uintptr_t PosixModuleBase() {
  uintptr_t base = 0;
  dl_iterate_phdr(RecordMainImage, &base);
  return base;
}

// The report is ASCII apart from the module's name, which is already in the system's encoding.
void PosixAnsiToOem(char*, std::size_t) {}

[[noreturn]] void PosixExitProcess(int code) {
#ifdef RTL_COVERAGE
  __gcov_dump();  // _exit skips the exit-time writer of the coverage counts
#endif
  _exit(code);
}

void PosixInitProcess() {
  // A write to a pipe whose reader has gone must fail with EPIPE for the I/O check to report it,
  // not end the process with a signal.
  signal(SIGPIPE, SIG_IGN);
  // Likewise a write beyond the file-size limit must fail with EFBIG, not end it with SIGXFSZ.
  signal(SIGXFSZ, SIG_IGN);
}

constexpr Os kPosixOs = {
    .init_process = PosixInitProcess,
    .std_handle = PosixStdHandle,
    .handle_kind = PosixHandleKind,
    .read = PosixRead,
    .write = PosixWrite,
    .write_as_held = PosixWriteAsHeld,
    .module_name = PosixModuleName,
    .module_base = PosixModuleBase,
    .ansi_to_oem = PosixAnsiToOem,
    .exit_process = PosixExitProcess,
};

}  // namespace

const Os& SystemOs() {
  return kPosixOs;
}

}  // namespace rtl::os
