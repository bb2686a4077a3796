// The OS seam on Windows: the standard handles, ReadFile and WriteFile on them (WriteConsoleW on a
// console), and the calls the error report and the end of the process need. Error codes are
// GetLastError()'s.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstring>

#include "rtl/io/code_pages.h"
#include "rtl/io/os.h"

namespace rtl::os {

namespace {

HANDLE Native(Handle handle) {
  // A Handle holds a HANDLE's bits (os.h); this only turns them back into the pointer.
  return reinterpret_cast<HANDLE>(handle);  // NOLINT(performance-no-int-to-ptr)
}

// ---- Error codes -------------------------------------------------------------------------------
// The GetLastError() codes whose meaning one of the run-time's texts states: the first four are
// the codes those texts were first written for; a full disk is what WriteFile reports with
// ERROR_DISK_FULL (a file that cannot grow) or ERROR_HANDLE_DISK_FULL.

using messages::InOutMeaning;

struct CodeMeaning {
  DWORD code;
  InOutMeaning meaning;
};
constexpr CodeMeaning kCodeMeanings[] = {
    {ERROR_FILE_NOT_FOUND, InOutMeaning::kFileNotFound},
    {ERROR_PATH_NOT_FOUND, InOutMeaning::kInvalidFilename},
    {ERROR_TOO_MANY_OPEN_FILES, InOutMeaning::kTooManyOpenFiles},
    {ERROR_ACCESS_DENIED, InOutMeaning::kFileAccessDenied},
    {ERROR_DISK_FULL, InOutMeaning::kDiskFull},
    {ERROR_HANDLE_DISK_FULL, InOutMeaning::kDiskFull},
};

Error Win32Error(DWORD code) {
  for (const CodeMeaning& entry : kCodeMeanings) {
    if (entry.code == code) return {static_cast<int>(code), entry.meaning};
  }
  return {static_cast<int>(code)};
}

// The most one ReadFile or WriteFile call is asked to move: its count is a DWORD.
constexpr std::size_t kMaxTransfer = 1u << 30;

// Whether `handle` is no stream the console streams can use: a value that names no open object,
// such as a handle closed before the process started (GetFileType gives FILE_TYPE_UNKNOWN with
// ERROR_INVALID_HANDLE; an unknown type from a call that worked leaves NO_ERROR), or a directory,
// which nothing can be read from or written to. Wine, started with a POSIX descriptor 0 or 1
// closed, puts the current directory's handle in that place. The attributes come from
// GetFileInformationByHandleEx: Wine fails GetFileInformationByHandle on every handle it made
// from a POSIX descriptor, a regular file's too.
bool NamesNothing(HANDLE handle) {
  SetLastError(NO_ERROR);
  const DWORD type = GetFileType(handle);
  if (type == FILE_TYPE_UNKNOWN) return GetLastError() == ERROR_INVALID_HANDLE;
  if (type != FILE_TYPE_DISK) return false;
  FILE_BASIC_INFO information;
  return GetFileInformationByHandleEx(handle, FileBasicInfo, &information, sizeof information) &&
         (information.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

Handle Win32StdHandle(StdStream which) {
  const DWORD id = which == StdStream::kInput    ? STD_INPUT_HANDLE
                   : which == StdStream::kOutput ? STD_OUTPUT_HANDLE
                                                 : STD_ERROR_HANDLE;
  const HANDLE handle = GetStdHandle(id);
  // A process started without a handle for the stream gets NULL; a failed call gives
  // INVALID_HANDLE_VALUE, which is kNoHandle already.
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE || NamesNothing(handle)) return kNoHandle;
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
  if (ReadFile(Native(handle), buffer, asked, &count, nullptr)) return {count, {}};
  const DWORD error = GetLastError();
  // The writer of a pipe has closed its end: that is the end of the input, not a failure.
  if (error == ERROR_BROKEN_PIPE) return {0, {}};
  return {0, Win32Error(error)};
}

// Writes all bytes to the handle as they are.
Error Win32WriteAsHeld(Handle handle, const char* text, std::size_t length) {
  while (length > 0) {
    DWORD count = 0;
    const DWORD asked = static_cast<DWORD>(length < kMaxTransfer ? length : kMaxTransfer);
    if (!WriteFile(Native(handle), text, asked, &count, nullptr)) return Win32Error(GetLastError());
    // A call that succeeds but takes nothing would never finish the write.
    if (count == 0) return Win32Error(ERROR_WRITE_FAULT);
    text += count;
    length -= count;
  }
  return {};
}

// A console shows bytes in its own code page, which is 866 only where the system is set up for
// Russian; as UTF-16 the CP866 text reads right whatever that code page is.
Error WriteToConsole(HANDLE console, const uint8_t* bytes, std::size_t length) {
  char16_t units[128];
  while (length > 0) {
    const code_pages::Encoded piece =
        code_pages::EncodeUtf16(bytes, length, units, sizeof units / sizeof units[0]);
    // WriteConsoleW's WCHAR is Windows's 16-bit wchar_t, the same representation as char16_t.
    const wchar_t* next = reinterpret_cast<const wchar_t*>(units);
    DWORD left = static_cast<DWORD>(piece.made);
    while (left > 0) {
      DWORD count = 0;
      if (!WriteConsoleW(console, next, left, &count, nullptr)) return Win32Error(GetLastError());
      if (count == 0) return Win32Error(ERROR_WRITE_FAULT);
      next += count;
      left -= count;
    }
    bytes += piece.taken;
    length -= piece.taken;
  }
  return {};
}

Error Win32Write(Handle handle, const uint8_t* bytes, std::size_t length) {
  DWORD mode = 0;
  if (GetConsoleMode(Native(handle), &mode)) return WriteToConsole(Native(handle), bytes, length);
  return Win32WriteAsHeld(handle, reinterpret_cast<const char*>(bytes), length);
}

std::size_t Win32ModuleName(char* out, std::size_t capacity) {
  if (capacity == 0) return 0;
  // Room for the longest path Windows has (32767 characters), so that the name at its end is
  // never cut away.
  char path[32768];
  DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
  if (length >= sizeof path) length = sizeof path - 1;
  DWORD start = length;
  while (start > 0 && path[start - 1] != '\\' && path[start - 1] != '/')
    --start;
  std::size_t kept = 0;
  while (start + kept < length && kept + 1 < capacity) {
    out[kept] = path[start + kept];
    ++kept;
  }
  out[kept] = '\0';
  return kept;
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

void Win32InitProcess() {
  // Failures must reach the I/O check or the error report on standard error, never a dialog box
  // that waits for a user: no box for a missing drive, a failed open or a crash.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
}

constexpr Os kWin32Os = {
    .init_process = Win32InitProcess,
    .std_handle = Win32StdHandle,
    .handle_kind = Win32HandleKind,
    .read = Win32Read,
    .write = Win32Write,
    .write_as_held = Win32WriteAsHeld,
    .module_name = Win32ModuleName,
    .module_base = Win32ModuleBase,
    .ansi_to_oem = Win32AnsiToOem,
    .exit_process = Win32ExitProcess,
};

}  // namespace

const Os& SystemOs() {
  return kWin32Os;
}

}  // namespace rtl::os
