// The code page of the console text and its Unicode forms.
//
// The programs write their Russian lines as CP866 bytes, the DOS Cyrillic code page that a
// Windows console in Russia shows. A terminal or console that shows another character set gets
// the same letters through this module: as UTF-8 on a POSIX terminal whose locale is UTF-8, and
// as UTF-16 through WriteConsoleW on a Windows console, both from the one table below.
//
// (The programs' other code page, Windows-1251, in which their texts are held, is turned into
// CP866 by CyrToConsole in src/UTypes.cpp, the unit the two programs share.)
#pragma once

#include <cstddef>
#include <cstdint>

namespace rtl::code_pages {

// The Unicode code points of CP866 bytes 0x80 to 0xFF, at index byte - 0x80; bytes below 0x80
// are ASCII and stand for themselves. Every point lies below 0x10000, so each byte is one UTF-16
// unit and at most three UTF-8 bytes. Examples: 0x80 (А) is U+0410, 0xB0 (░) U+2591, 0xFF the
// no-break space U+00A0.
extern const uint16_t kCp866Upper[128];

// The code point of one CP866 byte: 'x' -> U+0078, 0xA2 (в) -> U+0432.
inline constexpr uint16_t Cp866ToUnicode(uint8_t byte) {
  return byte < 0x80 ? byte : kCp866Upper[byte - 0x80];
}

// The most UTF-8 output one CP866 byte can take (UTF-16 takes one unit for every byte).
inline constexpr std::size_t kMaxUtf8PerByte = 3;

// How much of a piece was encoded: the CP866 bytes taken from the input and the code units made.
struct Encoded {
  std::size_t taken;
  std::size_t made;
};

// Encodes CP866 bytes from the front of `bytes` (length of them) into `out` (capacity units), as
// many whole characters as fit; a character never is split. A caller with more input than room
// calls again with the rest. Examples: "x=" -> 78 3D; A2 (в) -> D0 B2; B0 (░) -> E2 96 91.
Encoded EncodeUtf8(const uint8_t* bytes, std::size_t length, uint8_t* out, std::size_t capacity);
// The same as UTF-16 units: A2 (в) -> 0432.
Encoded EncodeUtf16(const uint8_t* bytes, std::size_t length, char16_t* out, std::size_t capacity);

// Does the locale that the C library would take for the character type name the UTF-8 character
// set? The three arguments are the values of LC_ALL, LC_CTYPE and LANG (nullptr where one is not
// set); the first that is set and not empty decides. Its code set is what follows the "." up to
// an "@modifier", compared without case and without hyphens: "C.UTF-8", "ru_RU.utf8" and
// "de_DE.UTF-8@euro" are UTF-8; "C", "POSIX", "ru_RU.KOI8-R" and "ru_RU" are not, nor is
// anything when all three are unset or empty.
bool LocaleIsUtf8(const char* lc_all, const char* lc_ctype, const char* lang);

// Whether the writes to each standard stream (descriptors 0, 1 and 2) are turned into UTF-8,
// asked of `decide(fd)` on the first write to the stream and kept for the rest of the run; the
// writes to any other descriptor are not. For the POSIX and the web seams, which decide it by
// the terminal and its locale.
class StandardStreamTranslation {
 public:
  template <class Decide>
  bool ToUtf8(int fd, Decide&& decide) {
    if (fd < 0 || fd > 2) return false;
    if (state_[fd] == State::kUndecided) state_[fd] = decide(fd) ? State::kUtf8 : State::kNone;
    return state_[fd] == State::kUtf8;
  }

 private:
  enum class State : uint8_t { kUndecided, kNone, kUtf8 };
  State state_[3] = {State::kUndecided, State::kUndecided, State::kUndecided};
};

// Writes the UTF-8 of CP866 bytes through `write_bytes(const uint8_t*, std::size_t)`, which
// returns 0 or an error code, a stretch at a time; returns 0 or the first error.
template <class WriteBytes>
int WriteAsUtf8(const uint8_t* bytes, std::size_t length, WriteBytes&& write_bytes) {
  uint8_t out[kMaxUtf8PerByte * 128];
  while (length > 0) {
    const Encoded piece = EncodeUtf8(bytes, length, out, sizeof out);
    const int error = write_bytes(out, piece.made);
    if (error != 0) return error;
    bytes += piece.taken;
    length -= piece.taken;
  }
  return 0;
}

}  // namespace rtl::code_pages
