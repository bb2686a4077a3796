// The OS seam in a WebAssembly build. Its system is JavaScript: os_web.js, linked into every
// program of the build, does each call either on the process's own descriptors under Node.js
// (the tests) or on the console of the web page (web/console.js), and this file makes the table
// of the seam from those calls.
//
// In the page, standard input is what the user types into the console, line by line, and a read
// waits (with Asyncify) until the user presses Enter; standard output and standard error are
// written into the console, which is a character device, so every statement's output shows at
// its end. Error codes are Node's errno values (the host's: Linux's on Linux), or Linux's EIO (5)
// for a failure without one; what a code means is told by its name, which Node gives beside it
// and which is the same on every host.
#include <emscripten.h>

#include <cstring>

#include "rtl/io/code_pages.h"
#include "rtl/io/os.h"

// The calls of os_web.js. Each returns a count, or minus the error code.
extern "C" {
int rtl_web_std_handle(int which);
int rtl_web_handle_kind(int fd);
int rtl_web_read(int fd, uint8_t* buffer, std::size_t capacity);
int rtl_web_write(int fd, const uint8_t* bytes, std::size_t length);
int rtl_web_terminal(int fd);
int rtl_web_getenv(const char* name, char* out, std::size_t capacity);
std::size_t rtl_web_module_name(char* out, std::size_t capacity);
int rtl_web_failed_as(char* out, std::size_t capacity);
[[noreturn]] void rtl_web_exit(int code);

// The code point of a CP866 byte, for os_web.js, which turns what the user types in the page into
// CP866 bytes as a console in that code page would.
EMSCRIPTEN_KEEPALIVE int rtl_web_cp866_point(int byte) {
  return rtl::code_pages::Cp866ToUnicode(static_cast<uint8_t>(byte));
}
}

namespace rtl::os {

namespace {

// What os_web.js gives for each kind of handle.
constexpr int kWebCharDevice = 1;
constexpr int kWebDisk = 2;
constexpr int kWebPipe = 3;

int Descriptor(Handle handle) {
  return static_cast<int>(handle);
}

// ---- Error codes -------------------------------------------------------------------------------
// Node's names of the codes whose meaning one of the run-time's texts states, as on POSIX
// (os_posix.cpp).

using messages::InOutMeaning;

struct NameMeaning {
  const char* name;
  InOutMeaning meaning;
};
constexpr NameMeaning kNameMeanings[] = {
    {"ENOENT", InOutMeaning::kFileNotFound},     {"EACCES", InOutMeaning::kFileAccessDenied},
    {"EPERM", InOutMeaning::kFileAccessDenied},  {"EMFILE", InOutMeaning::kTooManyOpenFiles},
    {"ENFILE", InOutMeaning::kTooManyOpenFiles}, {"ENOSPC", InOutMeaning::kDiskFull},
    {"EDQUOT", InOutMeaning::kDiskFull},
};

// The error of the call that has just failed with `code`.
Error WebError(int code) {
  char name[32];
  rtl_web_failed_as(name, sizeof name);
  for (const NameMeaning& entry : kNameMeanings) {
    if (std::strcmp(entry.name, name) == 0) return {code, entry.meaning};
  }
  return {code};
}

Handle WebStdHandle(StdStream which) {
  const int index = which == StdStream::kInput ? 0 : which == StdStream::kOutput ? 1 : 2;
  const int fd = rtl_web_std_handle(index);
  return fd < 0 ? kNoHandle : fd;
}

HandleKind WebHandleKind(Handle handle) {
  switch (rtl_web_handle_kind(Descriptor(handle))) {
    case kWebCharDevice:
      return HandleKind::kCharDevice;
    case kWebDisk:
      return HandleKind::kDisk;
    case kWebPipe:
      return HandleKind::kPipe;
    default:
      return HandleKind::kUnknown;
  }
}

ReadResult WebRead(Handle handle, uint8_t* buffer, std::size_t capacity) {
  const int count = rtl_web_read(Descriptor(handle), buffer, capacity);
  if (count < 0) return {0, WebError(-count)};
  return {static_cast<std::size_t>(count), {}};
}

// Writes all bytes as they are; returns 0 or the code of the failure.
int WriteBytes(int fd, const uint8_t* bytes, std::size_t length) {
  return -rtl_web_write(fd, bytes, length);
}

Error WebWriteAsHeld(Handle handle, const char* text, std::size_t length) {
  // The report's text as its bytes: the one view of a char array as bytes that C++ allows.
  const int code = WriteBytes(Descriptor(handle), reinterpret_cast<const uint8_t*>(text), length);
  return code == 0 ? Error{} : WebError(code);
}

// What rtl_web_terminal tells.
constexpr int kWebNoTerminal = 0;
constexpr int kWebPageConsole = 2;

// The value of an environment variable into `out`, or nullptr when it is not set.
const char* Environment(const char* name, char* out, std::size_t capacity) {
  return rtl_web_getenv(name, out, capacity) < 0 ? nullptr : out;
}

// The page's console, and a terminal whose locale is UTF-8 under Node.js, show the CP866 bytes as
// the letters they stand for.
code_pages::StandardStreamTranslation g_translation;

bool TranslatesToUtf8(int fd) {
  return g_translation.ToUtf8(fd, [](int stream) {
    const int terminal = rtl_web_terminal(stream);
    if (terminal == kWebPageConsole) return true;
    if (terminal == kWebNoTerminal) return false;
    char lc_all[64];
    char lc_ctype[64];
    char lang[64];
    return code_pages::LocaleIsUtf8(Environment("LC_ALL", lc_all, sizeof lc_all),
                                    Environment("LC_CTYPE", lc_ctype, sizeof lc_ctype),
                                    Environment("LANG", lang, sizeof lang));
  });
}

Error WebWrite(Handle handle, const uint8_t* bytes, std::size_t length) {
  const int fd = Descriptor(handle);
  const int code = TranslatesToUtf8(fd)
                       ? code_pages::WriteAsUtf8(bytes, length,
                                                 [fd](const uint8_t* out, std::size_t count) {
                                                   return WriteBytes(fd, out, count);
                                                 })
                       : WriteBytes(fd, bytes, length);
  return code == 0 ? Error{} : WebError(code);
}

std::size_t WebModuleName(char* out, std::size_t capacity) {
  if (capacity == 0) return 0;
  return rtl_web_module_name(out, capacity);
}

// WebAssembly code has no address in memory: the report's offsets are relative to nothing (and
// the call sites are 0, see compiler.h).
uintptr_t WebModuleBase() {
  return 0;
}

// The report is ASCII apart from the module's name, which is UTF-8 already.
void WebAnsiToOem(char*, std::size_t) {}

[[noreturn]] void WebExitProcess(int code) {
  rtl_web_exit(code);
}

// Nothing to set up: a failed write comes back as a code, and no dialog box exists.
void WebInitProcess() {}

constexpr Os kWebOs = {
    .init_process = WebInitProcess,
    .std_handle = WebStdHandle,
    .handle_kind = WebHandleKind,
    .read = WebRead,
    .write = WebWrite,
    .write_as_held = WebWriteAsHeld,
    .module_name = WebModuleName,
    .module_base = WebModuleBase,
    .ansi_to_oem = WebAnsiToOem,
    .exit_process = WebExitProcess,
};

}  // namespace

const Os& SystemOs() {
  return kWebOs;
}

}  // namespace rtl::os
