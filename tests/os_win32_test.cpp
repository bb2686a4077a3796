// The Win32 OS seam on the real system: handle kinds, the end of input on a broken pipe, writes
// completed or failed with the system's code, the module's name and base, and the ANSI to OEM
// recoding of the error report.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstdint>
#include <string>
#include <vector>

#include "rtl/io/os.h"
#include "win32_test.h"

namespace {

using rtl::messages::InOutMeaning;
using rtl::os::Handle;
using rtl::os::HandleKind;
using rtl::os::ReadResult;
using rtl::os::StdStream;
using rtl::os::SystemOs;
using rtl_test::AsHandle;
using rtl_test::Bytes;

// A scratch file, deleted with its handle.
class ScratchFile {
 public:
  explicit ScratchFile(DWORD access) {
    char dir[MAX_PATH];
    GetTempPathA(sizeof dir, dir);
    GetTempFileNameA(dir, "rtl", 0, path_);
    handle_ = CreateFileA(path_, access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                          FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  }
  ~ScratchFile() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  HANDLE handle() const { return handle_; }
  std::string Contents() const {
    SetFilePointer(handle_, 0, nullptr, FILE_BEGIN);
    std::string all;
    char chunk[4096];
    DWORD count = 0;
    while (ReadFile(handle_, chunk, sizeof chunk, &count, nullptr) && count > 0)
      all.append(chunk, count);
    return all;
  }

 private:
  char path_[MAX_PATH] = {};
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

// An anonymous pipe; either end can be closed early.
struct Pipe {
  HANDLE read = nullptr;
  HANDLE write = nullptr;
  Pipe() { EXPECT_TRUE(CreatePipe(&read, &write, nullptr, 0)); }
  ~Pipe() {
    CloseRead();
    CloseWrite();
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  void CloseRead() {
    if (read != nullptr) CloseHandle(read);
    read = nullptr;
  }
  void CloseWrite() {
    if (write != nullptr) CloseHandle(write);
    write = nullptr;
  }
};

// ---- Handle kinds: what decides whether every statement is written out ---------------------

TEST(Win32Seam, HandleKindsFollowGetFileType) {
  ScratchFile file(GENERIC_READ | GENERIC_WRITE);
  ASSERT_NE(file.handle(), INVALID_HANDLE_VALUE);
  EXPECT_EQ(SystemOs().handle_kind(AsHandle(file.handle())), HandleKind::kDisk);

  Pipe pipe;
  EXPECT_EQ(SystemOs().handle_kind(AsHandle(pipe.read)), HandleKind::kPipe);
  EXPECT_EQ(SystemOs().handle_kind(AsHandle(pipe.write)), HandleKind::kPipe);

  // The NUL device is a character device, as a console is.
  const HANDLE nul =
      CreateFileA("NUL", GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(nul, INVALID_HANDLE_VALUE);
  EXPECT_EQ(SystemOs().handle_kind(AsHandle(nul)), HandleKind::kCharDevice);
  CloseHandle(nul);
}

// ---- Standard handles: a stream the process was started without is no handle ---------------

TEST(Win32Seam, StdHandleIsNoHandleWhenNotSet) {
  const HANDLE saved = GetStdHandle(STD_INPUT_HANDLE);
  ScratchFile file(GENERIC_READ | GENERIC_WRITE);
  ASSERT_TRUE(SetStdHandle(STD_INPUT_HANDLE, file.handle()));
  EXPECT_EQ(SystemOs().std_handle(StdStream::kInput), AsHandle(file.handle()));
  ASSERT_TRUE(SetStdHandle(STD_INPUT_HANDLE, nullptr));
  EXPECT_EQ(SystemOs().std_handle(StdStream::kInput), rtl::os::kNoHandle);
  SetStdHandle(STD_INPUT_HANDLE, saved);
}

// A handle value that names nothing, such as one closed before the process started: GetFileType
// fails on it with ERROR_INVALID_HANDLE, and the stream is not open (104, 105), where a read or
// write of it would fail with that code.
TEST(Win32Seam, StdHandleIsNoHandleWhenItNamesNothing) {
  const HANDLE saved = GetStdHandle(STD_OUTPUT_HANDLE);
  HANDLE closed = INVALID_HANDLE_VALUE;
  {
    ScratchFile file(GENERIC_READ | GENERIC_WRITE);
    ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), file.handle(), GetCurrentProcess(), &closed, 0,
                                FALSE, DUPLICATE_SAME_ACCESS));
    ASSERT_TRUE(CloseHandle(closed));
  }
  for (const HANDLE handle : {closed, reinterpret_cast<HANDLE>(uintptr_t{0x7FFC})}) {
    ASSERT_TRUE(SetStdHandle(STD_OUTPUT_HANDLE, handle));
    EXPECT_EQ(SystemOs().std_handle(StdStream::kOutput), rtl::os::kNoHandle) << handle;
  }
  SetStdHandle(STD_OUTPUT_HANDLE, saved);
}

// ---- Reads: data, then the end of input; a broken pipe is an end, not a failure ------------

TEST(Win32Seam, ReadDeliversDataThenEndOfInputOnABrokenPipe) {
  Pipe pipe;
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(pipe.write, "abc", 3, &written, nullptr));
  pipe.CloseWrite();
  uint8_t buffer[128];
  ReadResult r = SystemOs().read(AsHandle(pipe.read), buffer, sizeof buffer);
  EXPECT_EQ(r.count, 3u);
  EXPECT_EQ(r.error.code, 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 3), "abc");
  r = SystemOs().read(AsHandle(pipe.read), buffer, sizeof buffer);
  EXPECT_EQ(r.count, 0u);
  EXPECT_EQ(r.error.code, 0);
}

TEST(Win32Seam, ReadAtTheEndOfAFileIsEndOfInput) {
  ScratchFile file(GENERIC_READ | GENERIC_WRITE);
  uint8_t buffer[16];
  const ReadResult r = SystemOs().read(AsHandle(file.handle()), buffer, sizeof buffer);
  EXPECT_EQ(r.count, 0u);
  EXPECT_EQ(r.error.code, 0);
}

TEST(Win32Seam, FailedReadGivesTheSystemsCode) {
  ScratchFile file(GENERIC_WRITE);  // not open for reading
  uint8_t buffer[16];
  const ReadResult r = SystemOs().read(AsHandle(file.handle()), buffer, sizeof buffer);
  EXPECT_EQ(r.count, 0u);
  EXPECT_EQ(r.error.code, ERROR_ACCESS_DENIED);
  EXPECT_EQ(r.error.meaning, InOutMeaning::kFileAccessDenied);
}

// ---- Writes: every byte, or the code of the call that failed -------------------------------

TEST(Win32Seam, WriteWritesEveryByte) {
  ScratchFile file(GENERIC_READ | GENERIC_WRITE);
  std::string bytes;
  for (int i = 0; i < 70000; ++i)
    bytes += static_cast<char>(i * 7);
  EXPECT_EQ(SystemOs().write(AsHandle(file.handle()), Bytes(bytes), bytes.size()).code, 0);
  EXPECT_EQ(file.Contents(), bytes);
}

TEST(Win32Seam, FailedWriteGivesTheSystemsCode) {
  ScratchFile file(GENERIC_READ);  // not open for writing
  const std::string bytes = "held\r\n";
  const rtl::os::Error error =
      SystemOs().write(AsHandle(file.handle()), Bytes(bytes), bytes.size());
  EXPECT_EQ(error.code, ERROR_ACCESS_DENIED);
  EXPECT_EQ(error.meaning, InOutMeaning::kFileAccessDenied);
}

TEST(Win32Seam, WriteToAPipeWithoutReaderFails) {
  Pipe pipe;
  pipe.CloseRead();
  const std::string bytes = "y=6.7778\r\n";
  const rtl::os::Error error = SystemOs().write(AsHandle(pipe.write), Bytes(bytes), bytes.size());
  // ERROR_NO_DATA on Windows; what matters is that the I/O check gets a code, and none of the
  // texts states it.
  EXPECT_NE(error.code, 0);
  EXPECT_EQ(error.meaning, InOutMeaning::kOther);
}

// ---- The error report's module name and base -----------------------------------------------

TEST(Win32Seam, ModuleNameIsTheProgramsWithoutItsDirectoryAndIsCutToFit) {
  char name[MAX_PATH];
  const std::size_t length = SystemOs().module_name(name, sizeof name);
  EXPECT_EQ(std::string(name), "os_win32_test.exe");
  EXPECT_EQ(length, 17u);

  // Every room from none to more than enough: never a byte past it (the byte after it is a guard).
  const std::string whole = "os_win32_test.exe";
  for (std::size_t room = 0; room <= whole.size() + 2; ++room) {
    std::string buffer(room + 1, '#');
    const std::size_t kept = SystemOs().module_name(buffer.data(), room);
    EXPECT_EQ(buffer[room], '#') << "written past a room of " << room;
    EXPECT_EQ(kept, room == 0 ? 0 : std::min(room - 1, whole.size())) << room;
    if (room > 0) {
      EXPECT_EQ(std::string(buffer.c_str()), whole.substr(0, kept)) << room;
    }
  }
}

TEST(Win32Seam, ModuleBaseIsTheImageBase) {
  const uintptr_t base = SystemOs().module_base();
  EXPECT_EQ(base, reinterpret_cast<uintptr_t>(GetModuleHandleA(nullptr)));
  // Code of this program lies a little above its base.
  const uintptr_t code = reinterpret_cast<uintptr_t>(&AsHandle);
  EXPECT_GT(code, base);
  EXPECT_LT(code - base, uintptr_t{1} << 32);
}

// ---- ANSI to OEM: in place, whatever the length --------------------------------------------

// The independent route: ANSI to UTF-16 to OEM.
std::string AnsiToOemReference(const std::string& ansi) {
  std::vector<wchar_t> wide(ansi.size());
  const int count = MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()),
                                        wide.data(), static_cast<int>(wide.size()));
  std::string oem(ansi.size(), '\0');
  WideCharToMultiByte(CP_OEMCP, 0, wide.data(), count, oem.data(), static_cast<int>(oem.size()),
                      nullptr, nullptr);
  return oem;
}

TEST(Win32Seam, AnsiToOemKeepsAsciiAndRecodesTheRest) {
  std::string report = "Exception EInOutError in module pwcalc.exe at 00001234.\r\n";
  const std::string ascii = report;
  SystemOs().ansi_to_oem(report.data(), report.size());
  EXPECT_EQ(report, ascii);

  // Every byte from 0x20 up, six times over: longer than one piece of the conversion (1024).
  std::string text;
  for (int round = 0; round < 6; ++round) {
    for (int b = 0x20; b <= 0xFF; ++b)
      text += static_cast<char>(b);
    text += "\r\n";
  }
  ASSERT_GT(text.size(), 1024u);
  const std::string expected = AnsiToOemReference(text);
  SystemOs().ansi_to_oem(text.data(), text.size());
  EXPECT_EQ(text, expected) << "ANSI code page " << GetACP() << ", OEM " << GetOEMCP();
}

}  // namespace
