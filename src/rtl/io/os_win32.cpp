// The OS seam on Windows: the standard handles, ReadFile and WriteFile on them, and the calls the
// error report and the end of the process need. Error codes are GetLastError()'s.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstring>

#include "rtl/io/os.h"

namespace rtl::os {

namespace {

HANDLE Native(Handle handle) {
  return reinterpret_cast<HANDLE>(handle);
}

// The most one ReadFile or WriteFile call is asked to move: its count is a DWORD.
constexpr std::size_t kMaxTransfer = 1u << 30;

Handle Win32StdHandle(StdStream which) {
  const DWORD id = which == StdStream::kInput    ? STD_INPUT_HANDLE
                   : which == StdStream::kOutput ? STD_OUTPUT_HANDLE
                                                 : STD_ERROR_HANDLE;
  const HANDLE handle = GetStdHandle(id);
  // A process started without a handle for the stream gets NULL; a failed call gives
  // INVALID_HANDLE_VALUE, which is kNoHandle already.
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return kNoHandle;
  return reinterpret_cast<Handle>(handle);
}

HandleKind Win32HandleKind(Handle handle) {
  switch (GetFileType(Native(handle))) {
    case FILE_TYPE_CHAR:
      return HandleKind::kCharDevice;
    case FILE_TYPE_DISK:
      return HandleKind::kDisk;
    case FILE_TYPE_PIPE:
      return HandleKind::kPipe;
    default:  // FILE_TYPE_UNKNOWN (also a failed call) and FILE_TYPE_REMOTE
      return HandleKind::kUnknown;
  }
}

ReadResult Win32Read(Handle handle, uint8_t* buffer, std::size_t capacity) {
  DWORD count = 0;
  const DWORD asked = static_cast<DWORD>(capacity < kMaxTransfer ? capacity : kMaxTransfer);
  if (ReadFile(Native(handle), buffer, asked, &count, nullptr)) return {count, 0};
  const DWORD error = GetLastError();
  // The writer of a pipe has closed its end: that is the end of the input, not a failure.
  if (error == ERROR_BROKEN_PIPE) return {0, 0};
  return {0, static_cast<int>(error)};
}

int Win32Write(Handle handle, const uint8_t* bytes, std::size_t length) {
  while (length > 0) {
    DWORD count = 0;
    const DWORD asked = static_cast<DWORD>(length < kMaxTransfer ? length : kMaxTransfer);
    if (!WriteFile(Native(handle), bytes, asked, &count, nullptr)) {
      return static_cast<int>(GetLastError());
    }
    // A call that succeeds but takes nothing would never finish the write.
    if (count == 0) return ERROR_WRITE_FAULT;
    bytes += count;
    length -= count;
  }
  return 0;
}

std::size_t Win32ModuleFileName(char* out, std::size_t capacity) {
  if (capacity == 0) return 0;
  const DWORD room = static_cast<DWORD>(capacity < kMaxTransfer ? capacity : kMaxTransfer);
  DWORD length = GetModuleFileNameA(nullptr, out, room);
  // A name that does not fit comes back cut to the buffer and, on older systems, without its NUL.
  if (length >= room) length = room - 1;
  out[length] = '\0';
  return length;
}

uintptr_t Win32ModuleBase() {
  return reinterpret_cast<uintptr_t>(GetModuleHandleA(nullptr));
}

// CharToOemA converts a NUL-terminated string, and the report is a counted text in a buffer of
// its caller's that may have no room for a NUL; each piece is converted in a terminated copy.
void Win32AnsiToOem(char* text, std::size_t length) {
  char piece[1024 + 1];
  while (length > 0) {
    const std::size_t size = length < sizeof piece - 1 ? length : sizeof piece - 1;
    std::memcpy(piece, text, size);
    piece[size] = '\0';
    CharToOemA(piece, piece);
    std::memcpy(text, piece, size);
    text += size;
    length -= size;
  }
}

[[noreturn]] void Win32ExitProcess(int code) {
  ::ExitProcess(static_cast<UINT>(code));
}

constexpr Os kWin32Os = {
    Win32StdHandle,      Win32HandleKind, Win32Read,      Win32Write,
    Win32ModuleFileName, Win32ModuleBase, Win32AnsiToOem, Win32ExitProcess,
};

}  // namespace

void InitProcess() {
  // Failures must reach the I/O check or the error report on standard error, never a dialog box
  // that waits for a user: no box for a missing drive, a failed open or a crash.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
}

const Os& SystemOs() {
  return kWin32Os;
}

}  // namespace rtl::os
