// The only seam between the run-time layer and the operating system.
//
// Every system call of the layer goes through the table SystemOs() returns, filled by
// os_posix.cpp, os_win32.cpp or os_web.cpp; nothing else in the layer includes an OS header.
// Tests swap the table for a fake (tests/support/fake_os.h) to reach every fault path.
//
// A failed call gives an Error: the system's own code (errno on POSIX, 32 for a write to a
// closed pipe; GetLastError() on Windows; Node's errno under Node.js) and what that code means
// among the texts of messages.h, which only the seam of that system can tell: each seam keeps the
// table of its system's codes that one of those texts states, and any other code means nothing
// listed (the report then gives the number).
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "rtl/base/compiler.h"
#include "rtl/base/messages.h"

namespace rtl::os {

// kSlashOptions: whether the platform's programs take options spelled with "/" too (Windows: "/?"
// asks for help). kManual: where the user finds the programs' manual pages: through man (or, in
// the source tree, as its files); as text files in the project's documents' folder (Windows,
// which has no man); or through man as the npm package installs them (the WebAssembly build,
// whose --help is seen under Node.js).
enum class ManualPlace { kMan, kDocumentsFolder, kManFromNpm };
#if defined(_WIN32)
inline constexpr bool kSlashOptions = true;
inline constexpr ManualPlace kManual = ManualPlace::kDocumentsFolder;
#elif defined(__EMSCRIPTEN__)
inline constexpr bool kSlashOptions = false;
inline constexpr ManualPlace kManual = ManualPlace::kManFromNpm;
#else
inline constexpr bool kSlashOptions = false;
inline constexpr ManualPlace kManual = ManualPlace::kMan;
#endif

using Handle = intptr_t;
inline constexpr Handle kNoHandle = -1;

enum class StdStream { kInput, kOutput, kError };

enum class HandleKind {
  kUnknown,     // open, but of no kind the console streams know
  kCharDevice,  // a console or terminal (also /dev/null and the like)
  kDisk,        // a regular file, a directory, a block device
  kPipe,        // a pipe or socket
};

// A failed call's code and meaning; code 0 is success.
using Error = messages::InOutResult;

struct ReadResult {
  std::size_t count;  // bytes delivered; 0 with no error is the end of input
  Error error;
};

struct Os {
  // The process's set-up before the main block: what the platform needs so that failures reach
  // the I/O check as codes (a write to a closed pipe must not kill the process), and no dialog
  // box waits for a user. Called once, by the program's start.
  void (*init_process)();
  // The standard handle, or kNoHandle when it is not open.
  Handle (*std_handle)(StdStream which);
  HandleKind (*handle_kind)(Handle handle);
  // One read of up to `capacity` bytes; retries interrupted calls. A broken pipe is end of input.
  ReadResult (*read)(Handle handle, uint8_t* buffer, std::size_t capacity);
  // Writes all `length` bytes of console text, completing short writes and retrying interrupted
  // calls; returns no error ({0}) or the error of the call that failed. The bytes are CP866: a file
  // or pipe receives them as they are; a terminal or console that shows another character set
  // receives the same characters in its own (code_pages.h): UTF-8 on a POSIX terminal whose
  // locale is UTF-8, UTF-16 through WriteConsoleW on a Windows console.
  Error (*write)(Handle handle, const uint8_t* bytes, std::size_t length);
  // The same, with the text exactly as held on every kind of handle (the error report, which
  // holds the module's name in the system's own encoding). It takes chars where `write` takes
  // CP866 bytes, so that the two cannot stand in for each other in a table or a call.
  Error (*write_as_held)(Handle handle, const char* text, std::size_t length);
  // The program file's name without its directory, into `out` (NUL-terminated, cut to fit);
  // returns its length. The name is taken from the end of the full path, however long that is;
  // only "/" separates directories on POSIX ("pw\calc" is a name), "/" and "\" on Windows.
  std::size_t (*module_name)(char* out, std::size_t capacity);
  // What the report's offsets are relative to: the load bias of the program's image (its load
  // address for a position-independent executable), or the image base on Windows.
  uintptr_t (*module_base)();
  // Recodes the error report in place from the system's ANSI code page to its OEM one.
  void (*ansi_to_oem)(char* text, std::size_t length);
  // Ends the process with this code and never returns; held output must already be written.
  // (A function pointer cannot carry [[noreturn]]: callers go through ExitProcess below.)
  void (*exit_process)(int code);
};

static_assert(!std::is_same_v<decltype(Os::write), decltype(Os::write_as_held)>,
              "a translated write must not fit where the write as held belongs");

// Ends the process through `os` with this code.
[[noreturn]] inline void ExitProcess(const Os& os, int code) {
  os.exit_process(code);
  RTL_UNREACHABLE();
}

// The table of the real system.
const Os& SystemOs();

}  // namespace rtl::os
