// Text values and the console recoding of UTypes.
#include <gtest/gtest.h>

#include <string>

#include "UTypes.h"
#include "rtl/io/text.h"

namespace {

using rtl::Text;
using UTypes::CyrToConsole;

std::string Bytes(const Text& t) {
  return std::string(reinterpret_cast<const char*>(t.bytes()), t.length());
}

Text MakeText(const std::string& s) {
  return Text(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

// ---- Copy on write ------------------------------------------------------------------------

TEST(Text, CopiesShareBytesUntilOneIsChanged) {
  Text a = MakeText("abc");
  Text b = a;
  EXPECT_EQ(a.bytes(), b.bytes());  // one block, no copy yet
  b.UniqueBytes()[0] = 'X';
  EXPECT_EQ(Bytes(a), "abc");
  EXPECT_EQ(Bytes(b), "Xbc");
  EXPECT_NE(a.bytes(), b.bytes());
}

TEST(Text, ConstantIsCopiedWhenFirstChanged) {
  static const char kConstant[] = "const";
  Text a = kConstant;
  EXPECT_EQ(a.bytes(), reinterpret_cast<const uint8_t*>(kConstant));
  a.UniqueBytes()[0] = 'C';
  EXPECT_EQ(Bytes(a), "Const");
  EXPECT_STREQ(kConstant, "const");
}

TEST(Text, SoleOwnerChangesInPlace) {
  Text a = MakeText("abc");
  const uint8_t* before = a.bytes();
  a.UniqueBytes()[1] = 'B';
  EXPECT_EQ(a.bytes(), before);
  EXPECT_EQ(Bytes(a), "aBc");
}

TEST(Text, HoldsEveryByteValue) {
  std::string all;
  for (int b = 0; b < 256; ++b)
    all += static_cast<char>(b);
  Text t = MakeText(all);
  EXPECT_EQ(t.length(), 256u);
  EXPECT_EQ(Bytes(t), all);
  Text copy = t;
  EXPECT_EQ(Bytes(copy), all);
}

TEST(Text, AssignmentReleasesTheOldBlock) {
  Text a = MakeText("first");
  Text b = MakeText("second");
  a = b;
  EXPECT_EQ(Bytes(a), "second");
  a = Text();
  EXPECT_EQ(a.length(), 0u);
  EXPECT_EQ(Bytes(b), "second");
}

// ---- CyrToConsole: the 64 letters and nothing else ----------------------------------------

struct RecodeRow {
  const char* what;
  std::string windows1251;
  std::string cp866;
};

const RecodeRow kRecodeRows[] = {
    {"empty text", "", ""},
    {"введите", "\xE2\xE2\xE5\xE4\xE8\xF2\xE5", "\xA2\xA2\xA5\xA4\xA8\xE2\xA5"},
    {"При x>=-2 a=3.5x, ASCII after the letters unchanged", "\xCF\xF0\xE8 x>=-2 a=3.5x",
     "\x8F\xE0\xA8 x>=-2 a=3.5x"},
    {"pure ASCII", "y=6x+3.5x/(3.5x+1)", "y=6x+3.5x/(3.5x+1)"},
    // Range edges of the two recoded rows.
    {"0xBF below the letters", "\xBF", "\xBF"},
    {"А (0xC0)", "\xC0", "\x80"},
    {"Я (0xDF)", "\xDF", "\x9F"},
    {"а (0xE0)", "\xE0", "\xA0"},
    {"п (0xEF)", "\xEF", "\xAF"},
    {"р (0xF0)", "\xF0", "\xE0"},
    {"я (0xFF)", "\xFF", "\xEF"},
    // Ё and ё are not among the 64 letters: they pass unchanged like every byte below 0xC0.
    {"Ё (0xA8)", "\xA8", "\xA8"},
    {"ё (0xB8)", "\xB8", "\xB8"},
    {"NUL and control bytes", std::string("\0\x01\x1A", 3), std::string("\0\x01\x1A", 3)},
};

TEST(CyrToConsole, RecodesTheLettersOnly) {
  for (const RecodeRow& row : kRecodeRows) {
    Text result = CyrToConsole(MakeText(row.windows1251));
    EXPECT_EQ(Bytes(result), row.cp866) << row.what;
  }
}

TEST(CyrToConsole, EveryByteValue) {
  // An independent statement of the mapping, byte by byte.
  for (int b = 0; b < 256; ++b) {
    int expected = b;
    if (b >= 0xC0 && b <= 0xDF) expected = 0x80 + (b - 0xC0);  // А..Я
    if (b >= 0xE0 && b <= 0xEF) expected = 0xA0 + (b - 0xE0);  // а..п
    if (b >= 0xF0) expected = 0xE0 + (b - 0xF0);               // р..я
    std::string one(1, static_cast<char>(b));
    EXPECT_EQ(Bytes(CyrToConsole(MakeText(one))), std::string(1, static_cast<char>(expected)))
        << "byte 0x" << std::hex << b;
  }
}

TEST(CyrToConsole, LeavesTheArgumentUnchanged) {
  Text original = MakeText("\xE2\xE2\xE5\xE4\xE8\xF2\xE5");
  Text recoded = CyrToConsole(original);
  EXPECT_EQ(Bytes(original), "\xE2\xE2\xE5\xE4\xE8\xF2\xE5");
  EXPECT_NE(recoded.bytes(), original.bytes());
  static const char kConstant[] = "\xCF\xF0\xE8";
  Text constant = kConstant;
  EXPECT_EQ(Bytes(CyrToConsole(constant)), "\x8F\xE0\xA8");
  EXPECT_STREQ(kConstant, "\xCF\xF0\xE8");
}

TEST(CyrToConsole, TextWithoutLettersIsNotCopied) {
  Text ascii = MakeText("y=6x+3.5x/(3.5x+1)");
  Text result = CyrToConsole(ascii);
  EXPECT_EQ(result.bytes(), ascii.bytes());
}

}  // namespace
