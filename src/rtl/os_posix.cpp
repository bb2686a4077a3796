// The OS seam on POSIX systems.
#include <errno.h>
#include <fcntl.h>
#include <link.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "rtl/os.h"

namespace rtl::os {

namespace {

int Descriptor(Handle handle) {
  return static_cast<int>(handle);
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
    if (count >= 0) return {static_cast<std::size_t>(count), 0};
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      AwaitReady(fd, POLLIN);
      continue;
    }
    return {0, errno};
  }
}

int PosixWrite(Handle handle, const uint8_t* bytes, std::size_t length) {
  const int fd = Descriptor(handle);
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

std::size_t PosixModuleFileName(char* out, std::size_t capacity) {
  if (capacity == 0) return 0;
  const ssize_t length = readlink("/proc/self/exe", out, capacity - 1);
  const std::size_t kept = length > 0 ? static_cast<std::size_t>(length) : 0;
  out[kept] = '\0';
  return kept;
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
  _exit(code);
}

constexpr Os kPosixOs = {
    PosixStdHandle,      PosixHandleKind, PosixRead,      PosixWrite,
    PosixModuleFileName, PosixModuleBase, PosixAnsiToOem, PosixExitProcess,
};

}  // namespace

void InitProcess() {
  // A write to a pipe whose reader has gone must fail with EPIPE for the I/O check to report it,
  // not end the process with a signal.
  signal(SIGPIPE, SIG_IGN);
}

const Os& SystemOs() {
  return kPosixOs;
}

}  // namespace rtl::os
