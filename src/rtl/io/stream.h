// The console streams: buffered standard input and output, the statements the programs use on
// them, and the I/O result that is checked after every statement.
//
// A stream is a small struct: a 128-byte buffer and its window, the handle with its kind, a
// sticky end of input and a pointer to the OS seam through which it makes every system call.
// Operations never throw; a failure sets the I/O result, and the operations after it in the same
// statement do nothing. Each statement ends with the check of the I/O result, which takes the code
// (resetting it to 0) and throws EInOutError carrying it.
//
// Output goes to the system in 128-byte blocks whenever the buffer fills; at the end of every
// output statement it is also written out if standard output is a character device (a console).
// A file or pipe therefore gets 128-byte blocks and the rest when the program ends. Reading never
// writes out pending output. Line ends are CR LF.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rtl/base/compiler.h"
#include "rtl/io/os.h"
#include "rtl/io/text.h"

namespace rtl {

inline constexpr std::size_t kStreamBufferSize = 128;

// Takes the I/O result and resets it to 0; throws EInOutError(code, site) when it was nonzero.
void CheckInOut(const void* site);

class TextOut {
 public:
  // cppcheck-suppress uninitMemberVar ; buffer_ is read only below used_, after it is written
  TextOut(const os::Os& os, os::StdStream which) noexcept : os_(&os), which_(which) {}

  void Put(const uint8_t* bytes, std::size_t length) noexcept;
  void Put(const Text& text) noexcept { Put(text.bytes(), text.length()); }
  void PutLineEnd() noexcept;
  // `value` in the real-number format (real_text.h), padded on the left with spaces to `width`.
  void PutReal(double value, int width, int decimals) noexcept;

  // The end of an output statement: writes the buffer out when the stream is a console.
  void EndStatement() noexcept;
  // Writes out every held byte. On a failed write the held bytes are dropped.
  void Flush() noexcept;

 private:
  bool Open() noexcept;
  void WriteBuffer() noexcept;

  const os::Os* os_;
  os::StdStream which_;
  bool open_ = false;
  os::Handle handle_ = os::kNoHandle;
  os::HandleKind kind_ = os::HandleKind::kUnknown;
  std::size_t used_ = 0;
  uint8_t buffer_[kStreamBufferSize];
};

class TextIn {
 public:
  // cppcheck-suppress uninitMemberVar ; buffer_ is read only in [pos_, end_), filled by a read
  TextIn(const os::Os& os, os::StdStream which) noexcept : os_(&os), which_(which) {}

  // Reads one number token: skips every byte from 0 to 32, across lines, then takes the run of
  // bytes above 32 up to the byte from 0 to 32 that ends it (left unread) or the end of input. At
  // end of input before any token *value is 0. A token that is no number sets the I/O result 106,
  // and so does a run longer than 64 bytes (kMaxTokenLength), of which only the byte after the
  // 64th is looked at; a token beyond the range of a double raises the overflow fault (pending
  // until the caller checks faults).
  void ReadReal(double* value) noexcept;
  // Consumes every byte through the next LF (CR LF is one line end; a lone CR is an ordinary
  // byte). At end of input returns at once.
  void ReadLine() noexcept;

  bool at_end() const noexcept { return at_end_; }

 private:
  // The next byte, or -1 at end of input (or after a failed read). Reads when the window is empty.
  int Peek() noexcept;
  void Skip() noexcept { ++pos_; }

  const os::Os* os_;
  os::StdStream which_;
  bool open_ = false;
  bool at_end_ = false;
  os::Handle handle_ = os::kNoHandle;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  uint8_t buffer_[kStreamBufferSize];
};

// The standard streams on `os`: the program's start (runtime.h) calls this once, before the
// main block; tests call it with a fake seam, each time for fresh streams (held output is
// dropped, the I/O result reset). The handles are opened at their first use.
void InitStandardStreams(const os::Os& os);
// The standard streams; InitStandardStreams must have run.
TextOut& Output();
TextIn& Input();

// ---- Statements ------------------------------------------------------------------------------
// Each call below is one statement on a standard stream, ending with its I/O check.

// A real written with a field width and a count of decimals.
struct RealField {
  double value;
  int width;
  int decimals;
};
inline RealField Field(double value, int width, int decimals) {
  return {value, width, decimals};
}

namespace detail {
inline void PutItem(TextOut& out, const Text& text) noexcept {
  out.Put(text);
}
inline void PutItem(TextOut& out, const RealField& real) noexcept {
  out.PutReal(real.value, real.width, real.decimals);
}
// Ends a write statement, with its check reporting `site`.
void EndWrite(TextOut& out, const void* site);
void EndWriteln(TextOut& out, const void* site);
}  // namespace detail

// The statements are not inlined and no two calls of one are merged: the address each returns to
// lies in the caller's own line, so that the error report's offset names that line (the callers
// are built without tail calls).

// Writes the items (texts and real fields) to standard output.
template <class... Items>
RTL_NO_MERGE RTL_NOINLINE void Write(const Items&... items) {
  const void* site = RTL_CALL_SITE();
  TextOut& out = Output();
  (detail::PutItem(out, items), ...);
  detail::EndWrite(out, site);
}

// Writes the items and a line end.
template <class... Items>
RTL_NO_MERGE RTL_NOINLINE void Writeln(const Items&... items) {
  const void* site = RTL_CALL_SITE();
  TextOut& out = Output();
  (detail::PutItem(out, items), ...);
  detail::EndWriteln(out, site);
}

// Reads one real number from standard input into `value` (then checks faults and I/O).
RTL_NO_MERGE void Read(double& value);
// Reads one line from standard input and throws it away.
RTL_NO_MERGE void Readln();

}  // namespace rtl
