// The OS seam on POSIX systems.
#include <errno.h>
#include <fcntl.h>
#include <link.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "rtl/io/os.h"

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

// The code points of CP866 bytes 0x80 to 0xFF.
constexpr uint16_t kCp866Upper[128] = {
    // 0x80: А to Я
    0x0410,
    0x0411,
    0x0412,
    0x0413,
    0x0414,
    0x0415,
    0x0416,
    0x0417,
    0x0418,
    0x0419,
    0x041A,
    0x041B,
    0x041C,
    0x041D,
    0x041E,
    0x041F,
    0x0420,
    0x0421,
    0x0422,
    0x0423,
    0x0424,
    0x0425,
    0x0426,
    0x0427,
    0x0428,
    0x0429,
    0x042A,
    0x042B,
    0x042C,
    0x042D,
    0x042E,
    0x042F,
    // 0xA0: а to п
    0x0430,
    0x0431,
    0x0432,
    0x0433,
    0x0434,
    0x0435,
    0x0436,
    0x0437,
    0x0438,
    0x0439,
    0x043A,
    0x043B,
    0x043C,
    0x043D,
    0x043E,
    0x043F,
    // 0xB0: shades and box drawing
    0x2591,
    0x2592,
    0x2593,
    0x2502,
    0x2524,
    0x2561,
    0x2562,
    0x2556,
    0x2555,
    0x2563,
    0x2551,
    0x2557,
    0x255D,
    0x255C,
    0x255B,
    0x2510,
    0x2514,
    0x2534,
    0x252C,
    0x251C,
    0x2500,
    0x253C,
    0x255E,
    0x255F,
    0x255A,
    0x2554,
    0x2569,
    0x2566,
    0x2560,
    0x2550,
    0x256C,
    0x2567,
    0x2568,
    0x2564,
    0x2565,
    0x2559,
    0x2558,
    0x2552,
    0x2553,
    0x256B,
    0x256A,
    0x2518,
    0x250C,
    0x2588,
    0x2584,
    0x258C,
    0x2590,
    0x2580,
    // 0xE0: р to я
    0x0440,
    0x0441,
    0x0442,
    0x0443,
    0x0444,
    0x0445,
    0x0446,
    0x0447,
    0x0448,
    0x0449,
    0x044A,
    0x044B,
    0x044C,
    0x044D,
    0x044E,
    0x044F,
    // 0xF0: Ё ё Є є Ї ї Ў ў ° ∙ · √ № ¤ ■ and the no-break space
    0x0401,
    0x0451,
    0x0404,
    0x0454,
    0x0407,
    0x0457,
    0x040E,
    0x045E,
    0x00B0,
    0x2219,
    0x00B7,
    0x221A,
    0x2116,
    0x00A4,
    0x25A0,
    0x00A0,
};

// Does the locale name the C library would use for the character type (LC_ALL, LC_CTYPE, LANG:
// the first that is set and not empty) name the UTF-8 character set?
bool LocaleIsUtf8() {
  const char* name = nullptr;
  static constexpr const char* kVariables[] = {"LC_ALL", "LC_CTYPE", "LANG"};
  for (const char* variable : kVariables) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') {
      name = value;
      break;
    }
  }
  if (name == nullptr) return false;
  const char* codeset = name;
  while (*codeset != '\0' && *codeset != '.')
    ++codeset;
  if (*codeset != '.') return false;
  // "UTF-8" and "utf8" in any case, up to an "@modifier".
  char folded[8];
  std::size_t length = 0;
  for (const char* p = codeset + 1; *p != '\0' && *p != '@'; ++p) {
    if (*p == '-') continue;
    if (length == sizeof folded) return false;
    folded[length++] = static_cast<char>(*p >= 'A' && *p <= 'Z' ? *p - 'A' + 'a' : *p);
  }
  return length == 4 && folded[0] == 'u' && folded[1] == 't' && folded[2] == 'f' &&
         folded[3] == '8';
}

// Whether writes to each standard descriptor are translated, decided on the first write to it.
enum class Translation : uint8_t { kUndecided, kNone, kUtf8 };
Translation g_translation[3] = {Translation::kUndecided, Translation::kUndecided,
                                Translation::kUndecided};

bool TranslatesToUtf8(int fd) {
  if (fd < 0 || fd > 2) return false;
  if (g_translation[fd] == Translation::kUndecided) {
    g_translation[fd] = isatty(fd) == 1 && LocaleIsUtf8() ? Translation::kUtf8 : Translation::kNone;
  }
  return g_translation[fd] == Translation::kUtf8;
}

// Writes the UTF-8 of CP866 bytes, a stretch at a time.
int WriteAsUtf8(int fd, const uint8_t* bytes, std::size_t length) {
  uint8_t out[3 * 128];
  while (length > 0) {
    std::size_t used = 0;
    while (length > 0 && used + 3 <= sizeof out) {
      const uint8_t b = *bytes++;
      --length;
      if (b < 0x80) {
        out[used++] = b;
        continue;
      }
      const unsigned point = kCp866Upper[b - 0x80];
      if (point < 0x800) {
        out[used++] = static_cast<uint8_t>(0xC0 | (point >> 6));
      } else {
        out[used++] = static_cast<uint8_t>(0xE0 | (point >> 12));
        out[used++] = static_cast<uint8_t>(0x80 | ((point >> 6) & 0x3F));
      }
      out[used++] = static_cast<uint8_t>(0x80 | (point & 0x3F));
    }
    const int error = WriteAll(fd, out, used);
    if (error != 0) return error;
  }
  return 0;
}

int PosixWrite(Handle handle, const uint8_t* bytes, std::size_t length) {
  const int fd = Descriptor(handle);
  return TranslatesToUtf8(fd) ? WriteAsUtf8(fd, bytes, length) : WriteAll(fd, bytes, length);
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
