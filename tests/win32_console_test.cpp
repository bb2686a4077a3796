// The Win32 seam on a console (run by wine_console_test on a pseudo-terminal, where Wine gives
// the process a console): console text is written as UTF-16 and reads right whatever the
// console's code page, and a failed console write gives the system's code.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "rtl/io/os.h"
#include "win32_test.h"

namespace {

using rtl::os::SystemOs;
using rtl_test::AsHandle;
using rtl_test::Bytes;

// ---- A console: the CP866 text as UTF-16, whatever the console's code page -----------------

// The console of this process, made for the test when it has none; CONOUT$ opened with `access`.
HANDLE OpenConsoleOutput(DWORD access) {
  AllocConsole();  // fails harmlessly when the process has a console already
  return CreateFileA("CONOUT$", access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                     0, nullptr);
}

TEST(Win32Seam, ConsoleShowsTheCp866TextAsItsLetters) {
  const HANDLE console = OpenConsoleOutput(GENERIC_READ | GENERIC_WRITE);
  ASSERT_NE(console, INVALID_HANDLE_VALUE) << "no console: error " << GetLastError();
  // Another code page than 866, as outside Russia.
  SetConsoleOutputCP(437);
  CONSOLE_SCREEN_BUFFER_INFO info;
  ASSERT_TRUE(GetConsoleScreenBufferInfo(console, &info));
  const COORD start = {0, info.dwCursorPosition.Y};
  const std::string text = "\xA2\xA2\xA5\xA4\xA8\xE2\xA5 x\xB0";  // введите x░
  EXPECT_EQ(SystemOs().write(AsHandle(console), Bytes(text), text.size()).code, 0);
  wchar_t shown[16] = {};
  DWORD count = 0;
  ASSERT_TRUE(ReadConsoleOutputCharacterW(console, shown, 10, start, &count));
  EXPECT_EQ(std::wstring(shown, count), L"\x0432\x0432\x0435\x0434\x0438\x0442\x0435 x\x2591");
  CloseHandle(console);
}

// A write longer than one piece of the conversion (128 UTF-16 units) goes on where each piece
// ended: a text that never repeats itself, numbers with a Cyrillic letter after every tenth,
// reads back whole from the top of the screen buffer.
TEST(Win32Seam, ConsoleWriteLongerThanOnePieceArrivesWhole) {
  const HANDLE console = OpenConsoleOutput(GENERIC_READ | GENERIC_WRITE);
  ASSERT_NE(console, INVALID_HANDLE_VALUE) << "no console: error " << GetLastError();
  std::string text;
  std::wstring expected;
  for (int i = 0; text.size() < 400; ++i) {
    const std::string number = std::to_string(i) + (i % 10 == 9 ? "\xA2 " : " ");  // в
    text += number;
    for (const char c : number)
      expected += c == '\xA2' ? L'\x0432' : static_cast<wchar_t>(c);
  }
  CONSOLE_SCREEN_BUFFER_INFO info;
  ASSERT_TRUE(GetConsoleScreenBufferInfo(console, &info));
  ASSERT_GT(static_cast<std::size_t>(info.dwSize.X) * static_cast<std::size_t>(info.dwSize.Y),
            2 * text.size())
      << "a screen buffer too small for the text";
  ASSERT_TRUE(SetConsoleCursorPosition(console, COORD{0, 0}));
  EXPECT_EQ(SystemOs().write(AsHandle(console), Bytes(text), text.size()).code, 0);
  std::wstring shown(expected.size(), L'?');
  DWORD count = 0;
  ASSERT_TRUE(ReadConsoleOutputCharacterW(console, shown.data(), static_cast<DWORD>(shown.size()),
                                          COORD{0, 0}, &count));
  shown.resize(count);
  EXPECT_TRUE(shown == expected) << "the console shows a text of " << count << " characters that "
                                 << "differs from the one written";
  CloseHandle(console);
}

TEST(Win32Seam, FailedConsoleWriteGivesTheSystemsCode) {
  const HANDLE console = OpenConsoleOutput(GENERIC_READ);  // not open for writing
  ASSERT_NE(console, INVALID_HANDLE_VALUE) << "no console: error " << GetLastError();
  DWORD mode = 0;
  ASSERT_TRUE(GetConsoleMode(console, &mode));
  // The code is the system's own: the one the same call gives when made directly.
  DWORD written = 0;
  ASSERT_FALSE(WriteConsoleW(console, L"y", 1, &written, nullptr));
  const int expected = static_cast<int>(GetLastError());
  const std::string text = "y=6.7778\r\n";
  EXPECT_EQ(SystemOs().write(AsHandle(console), Bytes(text), text.size()).code, expected);
  EXPECT_NE(expected, 0);
  CloseHandle(console);
}

}  // namespace
