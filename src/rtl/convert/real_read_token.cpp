// The grammar of a number token:
//   [sign] digits* ["." digits*] [("E" | "e") [sign] digits+]
// read in one pass, left to right; the first byte that no rule allows where it stands decides.

#include "rtl/convert/real_read.h"

#include "rtl/base/primitives.h"

#include <bit>
#include <cstring>

namespace rtl {
namespace {

inline bool IsDigit(uint8_t byte) {
  return static_cast<uint8_t>(byte - '0') <= 9;
}

// Whether all eight bytes of `chunk` are decimal digits: each lies in 0x30..0x3F and still does
// with 6 added (no byte can carry into the next).
inline bool AllDigits(uint64_t chunk) {
  constexpr uint64_t kHighNibbles = 0xF0F0F0F0F0F0F0F0u;
  constexpr uint64_t kZeros = 0x3030303030303030u;
  return (chunk & kHighNibbles) == kZeros &&
         ((chunk + 0x0606060606060606u) & kHighNibbles) == kZeros;
}

// The integer of eight digit values (0..9) in the bytes of a word, the first the most significant,
// on a little-endian machine, where the first lies in the lowest byte. Each step joins neighbouring
// groups in place: bytes into pairs (10 a + b < 2^8), pairs into fours (100 a + b < 2^16), fours
// into the eight (10^4 a + b < 2^32); no group carries into the next.
inline uint64_t EightDigits(uint64_t v) {
  v = (v * 10 + (v >> 8)) & 0x00FF00FF00FF00FFu;
  v = (v * 100 + (v >> 16)) & 0x0000FFFF0000FFFFu;
  return (v * 10000 + (v >> 32)) & 0xFFFFFFFFu;
}

// Appends the run of digits at p to token->digits (and the first kHeadDigits of them to *head),
// dropping zeros while none is kept yet, and returns the end of the run. Eight digits at a time
// where eight bytes are left: their values are the bytes less '0' in the same order, whatever the
// byte order of the machine.
inline const uint8_t* ReadDigits(const uint8_t* p, const uint8_t* end, NumberToken* token,
                                 int* count, uint64_t* head) {
  if (*count == 0) {
    while (p != end && *p == '0')
      ++p;
  }
  while (end - p >= 8) {
    uint64_t chunk;
    std::memcpy(&chunk, p, sizeof chunk);
    if (!AllDigits(chunk)) break;
    chunk -= 0x3030303030303030u;
    std::memcpy(token->digits + *count, &chunk, sizeof chunk);
    if (std::endian::native == std::endian::little && *count + 8 <= kHeadDigits) {
      *head = *head * 100000000 + EightDigits(chunk);
    } else {
      for (int i = *count; i < *count + 8 && i < kHeadDigits; ++i)
        *head = *head * 10 + token->digits[i];
    }
    *count += 8;
    p += 8;
  }
  // One at a time from here: fewer than eight bytes are left, or a byte that is no digit lies
  // among the next eight, so at most seven digits follow. With room for them all in the head
  // (the common case) the head needs no check per digit.
  if (*count <= kHeadDigits - 7) {
    uint8_t* const out = token->digits + *count;
    const std::ptrdiff_t left = end - p;
    uint64_t h = *head;
    std::ptrdiff_t i = 0;
    for (; i < left; ++i) {
      const auto digit = static_cast<uint8_t>(p[i] - '0');
      if (digit > 9) break;
      out[i] = digit;
      h = h * 10 + digit;
    }
    *count += static_cast<int>(i);
    *head = h;
    return p + i;
  }
  for (; p != end && IsDigit(*p); ++p) {
    const uint8_t digit = static_cast<uint8_t>(*p - '0');
    token->digits[*count] = digit;
    if (*count < kHeadDigits) *head = *head * 10 + digit;
    ++*count;
  }
  return p;
}

// Bytes of the word, first in the lowest, each of the eight bytes set to b.
inline constexpr uint64_t EachByte(uint8_t b) {
  return 0x0101010101010101u * b;
}

// The 0x80 bit of each byte of x that holds more than 9 (no byte carries into the next).
inline uint64_t BytesAbove9(uint64_t x) {
  return (((x & EachByte(0x7F)) + EachByte(0x76)) | x) & EachByte(0x80);
}

// The first `length` bytes at text (1 to 8 of them) as one word, the first in the lowest byte
// and zeros above the last; reads no byte past them.
inline uint64_t LoadShort(const uint8_t* text, std::size_t length) {
  if (length >= 4) {
    // Two loads of four that overlap where the token is shorter than eight: the bytes in both
    // are the same bytes at the same places.
    uint32_t first;
    uint32_t last;
    std::memcpy(&first, text, sizeof first);
    std::memcpy(&last, text + length - 4, sizeof last);
    return first | (uint64_t{last} << (8 * (length - 4)));
  }
  return uint64_t{text[0]} | (uint64_t{text[length / 2]} << (8 * (length / 2))) |
         (uint64_t{text[length - 1]} << (8 * (length - 1)));
}

// A token of 1 to 8 bytes made of an optional sign, digits and at most one point, the form nearly
// every typed number has ("7", "-12", "3.5", "-0.25", "."): read as one word, with no branch on
// its bytes. Returns false, and fills nothing, for every other token; the general reader below
// then decides.
inline bool ParseShort(const uint8_t* text, std::size_t length, NumberToken* token) {
  if (std::endian::native != std::endian::little || length - 1 >= 8) return false;
  const uint64_t whole = LoadShort(text, length);
  const auto first = static_cast<uint8_t>(whole);
  const int has_sign = first == '+' || first == '-';
  const int n = static_cast<int>(length) - has_sign;  // bytes after the sign, 0 to 8
  if (n == 0) return false;
  // The bytes after the sign moved to the top of the word, the last in the top byte, and '0'
  // below them: as digits those are leading zeros.
  const int pad = 8 * (8 - n);
  const uint64_t w =
      ((whole >> (8 * has_sign)) << pad) | (EachByte('0') & ((uint64_t{1} << pad) - 1));
  // Digits become their values 0..9, every other byte more than 9. At most one may be other, and
  // that one the point.
  const uint64_t x = w ^ EachByte('0');
  const uint64_t others = BytesAbove9(x);
  const uint64_t at_point = (others >> 7) * 0xFF;  // the point's byte, or none
  if ((others & (others - 1)) != 0 || ((w ^ EachByte('.')) & at_point) != 0) return false;
  const int has_point = others != 0;
  // Without the point: the bytes up to it move up one place over it, a leading zero coming in
  // below. The fraction digits are the bytes above it (where there is none, the top bit, set so
  // that the count needs no branch, gives 7 - 7 == 0).
  const uint64_t up_to_point = ((others >> 7) - 1) | at_point;  // every byte where there is none
  const uint64_t values = (x & ~up_to_point) | ((x << (8 * has_point)) & up_to_point);
  const int fraction = 7 - std::countr_zero(others | uint64_t{1} << 63) / 8;
  // Significant digits: from the lowest nonzero byte up (its 0x80 bit is bit 8 i + 7 of the
  // nonzero mask; countr_zero gives 64, and the count 0, where every digit is 0).
  const uint64_t nonzero = (values + EachByte(0x7F)) & EachByte(0x80);
  const int count = (71 - std::countr_zero(nonzero)) / 8;
  token->negative = first == '-';
  token->digit_count = static_cast<uint8_t>(count);
  token->head = EightDigits(values);
  // The significant digits, the first in the lowest byte (two shifts: count may be 0).
  const uint64_t kept = (values >> (8 * (8 - count) - 1)) >> 1;
  std::memcpy(token->digits, &kept, sizeof kept);
  token->exp10 = -fraction & -static_cast<int>(count != 0);
  return true;
}

// An exponent's digits stop counting beyond this: 10 times it still fits an int32_t, and it
// lies beyond kExp10Clamp plus any count of fraction digits.
inline constexpr int32_t kExponentCeiling = 10 * kExp10Clamp;

// ParseNumberToken for every token ParseShort leaves, out of line so that the short ones need
// none of its registers.
RTL_NOINLINE TokenError ParseAny(const uint8_t* text, std::size_t length, NumberToken* token) {
  // A longer run of bytes is never handed over; refusing it keeps `digits` in bounds.
  if (length > kMaxTokenLength) return TokenError::kBadByte;
  const uint8_t* p = text;
  const uint8_t* const end = text + length;

  token->negative = false;
  if (p != end && (*p == '+' || *p == '-')) {
    token->negative = *p == '-';
    ++p;
    if (p == end) return TokenError::kLoneSign;
  }

  // Invariant: value == digits[0..count) × 10^-fraction_digits, once leading zeros are dropped
  // (they add nothing to the integer, but a zero after the point still counts as a fraction digit).
  // Every digit kept is a byte of the token, so count never passes kMaxTokenLength.
  int count = 0;
  uint64_t head = 0;
  p = ReadDigits(p, end, token, &count, &head);
  int fraction_digits = 0;
  if (p != end && *p == '.') {
    const uint8_t* const fraction = ++p;
    p = ReadDigits(p, end, token, &count, &head);
    fraction_digits = static_cast<int>(p - fraction);
  }

  int32_t exponent = 0;
  if (p != end && (*p == 'E' || *p == 'e')) {
    ++p;
    bool exponent_negative = false;
    if (p != end && (*p == '+' || *p == '-')) {
      exponent_negative = *p == '-';
      ++p;
    }
    if (p == end) return TokenError::kEmptyExponent;
    if (!IsDigit(*p)) return TokenError::kBadByte;
    for (; p != end && IsDigit(*p); ++p) {
      if (exponent < kExponentCeiling) exponent = exponent * 10 + (*p - '0');
    }
    if (exponent_negative) exponent = -exponent;
  }
  if (p != end) return TokenError::kBadByte;

  int32_t exp10 = exponent - fraction_digits;
  if (exp10 > kExp10Clamp) exp10 = kExp10Clamp;
  if (exp10 < -kExp10Clamp) exp10 = -kExp10Clamp;
  token->digit_count = static_cast<uint8_t>(count);
  token->head = head;
  token->exp10 = count == 0 ? 0 : exp10;
  return TokenError::kNone;
}

}  // namespace

TokenError ParseNumberToken(const uint8_t* text, std::size_t length, NumberToken* token) {
  if (ParseShort(text, length, token)) return TokenError::kNone;
  return ParseAny(text, length, token);
}

}  // namespace rtl
