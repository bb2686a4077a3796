/*
 * Maps CP866 bytes to Unicode by table lookup and re-encodes them as UTF-8 or UTF-16, and judges
 * from locale settings whether UTF-8 is expected. The encoders keep no state between calls: each
 * reports the input taken and the output made, and the caller advances by those counts before
 * calling again. The locale test uses neither the table nor the encoders and reads only the
 * strings passed to it.
 */
#include "rtl/io/code_pages.h"

namespace rtl::code_pages {

// clang-format off
const uint16_t kCp866Upper[128] = {
    // 0x80: А to Я
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    // 0xA0: а to п
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    // 0xB0: shades and box drawing
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    // 0xE0: р to я
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
    // 0xF0: Ё ё Є є Ї ї Ў ў ° ∙ · √ № ¤ ■ and the no-break space
    0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0,
};
// clang-format on

Encoded EncodeUtf8(const uint8_t* bytes, std::size_t length, uint8_t* out, std::size_t capacity) {
  Encoded done{0, 0};
  while (done.taken < length) {
    const unsigned point = Cp866ToUnicode(bytes[done.taken]);
    const std::size_t size = point < 0x80 ? 1 : point < 0x800 ? 2 : 3;
    // Cannot wrap, as made never exceeds capacity. With under three bytes of room the result may
    // be {0, 0} while input remains, so a looping caller needs at least kMaxUtf8PerByte.
    if (capacity - done.made < size) break;
    uint8_t* p = out + done.made;
    if (size == 1) {
      p[0] = static_cast<uint8_t>(point);
    } else if (size == 2) {
      // U+0451 gives D1 91: 0x451 >> 6 is 0x11, and the low six bits are 0x11 too.
      p[0] = static_cast<uint8_t>(0xC0 | (point >> 6));
      p[1] = static_cast<uint8_t>(0x80 | (point & 0x3F));
    } else {
      p[0] = static_cast<uint8_t>(0xE0 | (point >> 12));
      p[1] = static_cast<uint8_t>(0x80 | ((point >> 6) & 0x3F));
      p[2] = static_cast<uint8_t>(0x80 | (point & 0x3F));
    }
    done.made += size;
    ++done.taken;
  }
  return done;
}

Encoded EncodeUtf16(const uint8_t* bytes, std::size_t length, char16_t* out, std::size_t capacity) {
  // One unit per byte, so a single count serves as both taken and made.
  const std::size_t count = length < capacity ? length : capacity;
  for (std::size_t i = 0; i < count; ++i)
    out[i] = static_cast<char16_t>(Cp866ToUnicode(bytes[i]));
  return {count, count};
}

bool LocaleIsUtf8(const char* lc_all, const char* lc_ctype, const char* lang) {
  const char* name = nullptr;
  const char* const values[] = {lc_all, lc_ctype, lang};
  for (const char* value : values) {
    if (value != nullptr && *value != '\0') {
      // The choice is final: "C" in lc_all gives false even if lang is "ru_RU.UTF-8".
      name = value;
      break;
    }
  }
  if (name == nullptr) return false;
  const char* codeset = name;
  while (*codeset != '\0' && *codeset != '.')
    ++codeset;
  if (*codeset != '.') return false;
  char folded[4];
  std::size_t folded_length = 0;
  for (const char* p = codeset + 1; *p != '\0' && *p != '@'; ++p) {
    // Skipped before the length check, so the five characters of "UTF-8" fit in four.
    if (*p == '-') continue;
    // A fifth character rules out a match and would overrun the array.
    if (folded_length == sizeof folded) return false;
    folded[folded_length++] = static_cast<char>(*p >= 'A' && *p <= 'Z' ? *p - 'A' + 'a' : *p);
  }
  // The length is tested first because a shorter name leaves part of the array unset.
  return folded_length == 4 && folded[0] == 'u' && folded[1] == 't' && folded[2] == 'f' &&
         folded[3] == '8';
}

}  // namespace rtl::code_pages
