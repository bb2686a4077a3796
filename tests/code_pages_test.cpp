// The CP866 table and its UTF-8 and UTF-16 encodings, against the C library's own converter
// (iconv, POSIX hosts), and the locale decision of the terminal translation.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#ifdef RTL_HAVE_ICONV
#include <iconv.h>
#endif

#include "rtl/io/code_pages.h"

namespace {

using rtl::code_pages::Encoded;
using rtl::code_pages::EncodeUtf16;
using rtl::code_pages::EncodeUtf8;
using rtl::code_pages::LocaleIsUtf8;

std::string Utf8(const std::string& cp866) {
  std::string out(rtl::code_pages::kMaxUtf8PerByte * cp866.size(), '\0');
  const Encoded all = EncodeUtf8(reinterpret_cast<const uint8_t*>(cp866.data()), cp866.size(),
                                 reinterpret_cast<uint8_t*>(out.data()), out.size());
  EXPECT_EQ(all.taken, cp866.size());
  out.resize(all.made);
  return out;
}

std::string Hex(const std::string& bytes) {
  std::string hex;
  for (unsigned char c : bytes) {
    hex += "0123456789ABCDEF"[c >> 4];
    hex += "0123456789ABCDEF"[c & 15];
    hex += ' ';
  }
  return hex;
}

// ---- The table, one row a block of the code page -----------------------------------------

TEST(CodePages, RowsOfTheTable) {
  struct Row {
    uint8_t byte;
    uint16_t point;
  };
  const Row rows[] = {
      {0x00, 0x0000}, {0x41, 0x0041}, {0x7F, 0x007F},  // ASCII stands for itself
      {0x80, 0x0410}, {0x9F, 0x042F},                  // А, Я
      {0xA0, 0x0430}, {0xAF, 0x043F},                  // а, п
      {0xB0, 0x2591}, {0xDF, 0x2580},                  // ░, ▀
      {0xE0, 0x0440}, {0xEF, 0x044F},                  // р, я
      {0xF0, 0x0401}, {0xF1, 0x0451},                  // Ё, ё
      {0xFC, 0x2116}, {0xFF, 0x00A0},                  // №, the no-break space
  };
  for (const Row& row : rows) {
    EXPECT_EQ(rtl::code_pages::Cp866ToUnicode(row.byte), row.point) << int{row.byte};
  }
}

#ifdef RTL_HAVE_ICONV
// Every byte against the C library's CP866, in both encodings.
TEST(CodePages, EveryByteAsTheCLibraryConvertsIt) {
  iconv_t to_utf8 = iconv_open("UTF-8", "CP866");
  iconv_t to_utf16 = iconv_open("UTF-16LE", "CP866");
  // A cross target's C library under the emulator may come without its code-page modules.
  if (to_utf8 == reinterpret_cast<iconv_t>(-1) || to_utf16 == reinterpret_cast<iconv_t>(-1)) {
    GTEST_SKIP() << "the C library has no CP866 converter here";
  }
  for (int b = 0; b < 256; ++b) {
    char in[1] = {static_cast<char>(b)};
    char expected[8];
    char* in_p = in;
    std::size_t in_left = 1;
    char* out_p = expected;
    std::size_t out_left = sizeof expected;
    ASSERT_NE(iconv(to_utf8, &in_p, &in_left, &out_p, &out_left), static_cast<std::size_t>(-1));
    const std::string utf8(expected, sizeof expected - out_left);
    EXPECT_EQ(Utf8(std::string(1, static_cast<char>(b))), utf8) << "byte " << b;

    in_p = in;
    in_left = 1;
    out_p = expected;
    out_left = sizeof expected;
    ASSERT_NE(iconv(to_utf16, &in_p, &in_left, &out_p, &out_left), static_cast<std::size_t>(-1));
    ASSERT_EQ(sizeof expected - out_left, 2u) << "byte " << b;
    const uint8_t byte = static_cast<uint8_t>(b);
    char16_t unit = 0;
    EXPECT_EQ(EncodeUtf16(&byte, 1, &unit, 1).made, 1u);
    EXPECT_EQ(unit, static_cast<unsigned char>(expected[0]) |
                        static_cast<unsigned char>(expected[1]) << 8)
        << "byte " << b;
  }
  iconv_close(to_utf8);
  iconv_close(to_utf16);
}
#endif

// ---- Pieces: whole characters only, the rest left for the next call ----------------------

TEST(CodePages, Utf8OfTheRussianLines) {
  // введите, and a line of the table's signs
  EXPECT_EQ(Hex(Utf8("\xA2\xA2\xA5\xA4\xA8\xE2\xA5\r\n")),
            "D0 B2 D0 B2 D0 B5 D0 B4 D0 B8 D1 82 D0 B5 0D 0A ");
  EXPECT_EQ(Hex(Utf8("x=\xB0\xFC")), "78 3D E2 96 91 E2 84 96 ");
  EXPECT_EQ(Utf8(""), "");
}

TEST(CodePages, Utf8StopsBeforeACharacterThatDoesNotFit) {
  const uint8_t bytes[] = {'a', 0xA2, 0xB0, 'b'};  // 1, 2, 3 and 1 bytes of UTF-8
  struct Row {
    std::size_t capacity;
    std::size_t taken;
    std::size_t made;
  };
  const Row rows[] = {{0, 0, 0}, {1, 1, 1}, {2, 1, 1}, {3, 2, 3},
                      {5, 2, 3}, {6, 3, 6}, {7, 4, 7}, {99, 4, 7}};
  for (const Row& row : rows) {
    uint8_t out[99];
    const Encoded piece = EncodeUtf8(bytes, sizeof bytes, out, row.capacity);
    EXPECT_EQ(piece.taken, row.taken) << "capacity " << row.capacity;
    EXPECT_EQ(piece.made, row.made) << "capacity " << row.capacity;
  }
}

TEST(CodePages, Utf16OnePieceAtATime) {
  const uint8_t bytes[] = {0x8F, 0xE0, 0xA8, ' ', 'x'};  // При x
  char16_t out[3];
  Encoded piece = EncodeUtf16(bytes, sizeof bytes, out, 3);
  EXPECT_EQ(piece.taken, 3u);
  EXPECT_EQ(piece.made, 3u);
  EXPECT_EQ(std::u16string(out, 3), u"При");
  piece = EncodeUtf16(bytes + 3, 2, out, 3);
  EXPECT_EQ(piece.taken, 2u);
  EXPECT_EQ(std::u16string(out, piece.made), u" x");
}

// ---- The locale: the first of LC_ALL, LC_CTYPE, LANG that is set and not empty -----------

TEST(CodePages, LocaleDecision) {
  struct Row {
    const char* lc_all;
    const char* lc_ctype;
    const char* lang;
    bool utf8;
  };
  const Row rows[] = {
      {"C.UTF-8", nullptr, nullptr, true},
      {"ru_RU.utf8", nullptr, nullptr, true},
      {"de_DE.Utf-8@euro", nullptr, nullptr, true},
      {"en_US.UTF8", nullptr, nullptr, true},
      {"C", nullptr, nullptr, false},
      {"POSIX", nullptr, nullptr, false},
      {"ru_RU", nullptr, nullptr, false},
      {"ru_RU.KOI8-R", nullptr, nullptr, false},
      {"ru_RU.UTF-16", nullptr, nullptr, false},
      {"x.UTF-8X", nullptr, nullptr, false},  // a longer code set is another one
      {"x.", nullptr, nullptr, false},
      {nullptr, nullptr, nullptr, false},
      {"", "", "", false},
      // The first that is set and not empty decides, even against the others.
      {"C", "C.UTF-8", "C.UTF-8", false},
      {"", "C.UTF-8", "C", true},
      {nullptr, "C", "C.UTF-8", false},
      {nullptr, "", "ru_RU.UTF-8", true},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(LocaleIsUtf8(row.lc_all, row.lc_ctype, row.lang), row.utf8)
        << (row.lc_all ? row.lc_all : "(unset)") << " / "
        << (row.lc_ctype ? row.lc_ctype : "(unset)") << " / " << (row.lang ? row.lang : "(unset)");
  }
}

}  // namespace
