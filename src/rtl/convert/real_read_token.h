// The token of text → real: the grammar
//   [sign] digits* ["." digits*] [("E" | "e") [sign] digits+]
// and what it reads from a token. The short tokens nearly every typed number is ("7", "-12",
// "3.5") are read here, inline, so that a caller's compiler sees the token's fields in registers,
// and so are those of up to 19 significant digits, in one pass that stores no digit; every other
// token is read out of line (real_read_token.cpp). Included through real_read_internal.h.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "rtl/base/compiler.h"
#include "rtl/convert/real_read.h"

namespace rtl {

// The most digits whose integer always fits 64 bits: 10^19 - 1 < 2^64.
inline constexpr int kHeadDigits = 19;

// A token as the grammar reads it: value = (-1 if negative) digits × 10^exp10, where `digits`
// are the token's decimal digits (integer and fraction parts together, leading zeros dropped).
struct NumberToken {
  bool negative = false;
  uint8_t digit_count = 0;          // 0 for a zero value ("0", ".", "e5", "-000")
  uint8_t digits[kMaxTokenLength];  // values 0..9, most significant first (the first digit_count)
  uint64_t head = 0;                // the first min(digit_count, kHeadDigits) digits as one
                                    // integer: the whole value's for most tokens
  int32_t exp10 = 0;                // exponent minus fraction digits, clamped to ±kExp10Clamp
};

// Exponents are clamped here while they are read: far beyond any double in both directions, so a
// clamped value still rounds to zero or overflows exactly as the true one would.
inline constexpr int32_t kExp10Clamp = 100000;

namespace reader {

// ---- Eight bytes at a time -----------------------------------------------------------------
//
// The byte tricks both parts of the grammar use: a word holds eight bytes of the token, and no
// step lets one byte carry into the next.

// The integer of eight digit values (0..9) in the bytes of a word, the first the most significant,
// on a little-endian machine, where the first lies in the lowest byte. First each byte joins the
// next (10 a + b < 2^8, no carry), so that the pairs p0..p3 lie in bytes 0, 2, 4 and 6. Then two
// products place their sum p0 10^6 + p1 10^4 + p2 10^2 + p3 < 2^32 at bit 32: p0 and p2 (bytes
// 0 and 4) times 10^2 + 10^6 2^32 give p0 10^6 + p2 10^2 there and p0 10^2 below it, p1 and p3
// (bytes 2 and 6, moved to 0 and 4) times 1 + 10^4 2^32 give p1 10^4 + p3 there and p1 below it;
// what lies below bit 32 sums to less than 2^32, and what lies above bit 63 falls away.
inline uint64_t EightDigits(uint64_t v) {
  constexpr uint64_t kPairs = 0x000000FF000000FFu;
  v = v * 10 + (v >> 8);
  return ((v & kPairs) * (100 + (uint64_t{1000000} << 32)) +
          ((v >> 16) & kPairs) * (1 + (uint64_t{10000} << 32))) >>
         32;
}

// Bytes of the word, first in the lowest, each of the eight bytes set to b.
inline constexpr uint64_t EachByte(uint8_t b) {
  return 0x0101010101010101u * b;
}

// The 0x80 bit of each byte of x that holds more than 9 (no byte carries into the next).
inline uint64_t BytesAbove9(uint64_t x) {
  return (((x & EachByte(0x7F)) + EachByte(0x76)) | x) & EachByte(0x80);
}

// Whether all eight bytes of `chunk` are decimal digits: each less '0' is at most 9.
inline bool AllDigits(uint64_t chunk) {
  return (chunk & EachByte(0xF0)) == EachByte('0') &&
         ((chunk + EachByte(0x06)) & EachByte(0xF0)) == EachByte('0');
}

// Whether all eight bytes of x (a chunk with '0' taken off each byte by ^) are digit values: each
// at most 9. One test: a byte up to 9 plus 0x76 stays below 0x80 and carries nothing; one from 10
// to 0x7F reaches 0x80; one from 0x80 has the bit already. Only a byte that shows up itself can
// carry into the next, so the lowest byte above 9 always shows.
inline bool AllDigitValues(uint64_t x) {
  return (((x + EachByte(0x76)) | x) & EachByte(0x80)) == 0;
}

// ---- The short token -----------------------------------------------------------------------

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

// A short token as one word: what ReadShortWord finds.
struct ShortWord {
  uint64_t values;  // the digit values, the last digit in the top byte and zeros below the first
  int fraction;     // the digits after the point
  bool negative;
};

// A token of 1 to 8 bytes made of an optional sign, digits and at most one point, the form nearly
// every typed number has ("7", "-12", "3.5", "-0.25", "."): read as one word, with no branch on
// its bytes. Returns false, and fills nothing, for every other token; the general reader below
// then decides.
inline bool ReadShortWord(const uint8_t* text, std::size_t length, ShortWord* word) {
  if (std::endian::native != std::endian::little || length - 1 >= 8) return false;
  const uint64_t whole = LoadShort(text, length);
  const auto first = static_cast<uint8_t>(whole);
  const bool has_sign = first == '+' || first == '-';
  if (has_sign && length == 1) return false;
  // The token moved to the top of the word, the last byte in the top byte, and its digits made
  // their values 0..9, every other byte more than 9; the bytes that come in below it are zeros,
  // leading zeros as digits, and so is a sign once cleared. Both shifts depend on the length
  // alone, not on the bytes.
  const int pad = 8 * (8 - static_cast<int>(length));
  const uint64_t x =
      ((whole ^ EachByte('0')) << pad) & ~(static_cast<uint64_t>(has_sign ? 0xFF : 0) << pad);
  // At most one byte may be other than a digit, and that one the point.
  const uint64_t others = BytesAbove9(x);
  const uint64_t at_point = (others >> 7) * 0xFF;  // the point's byte, or none
  if ((others & (others - 1)) != 0 || ((x ^ EachByte('.' ^ '0')) & at_point) != 0) return false;
  const int has_point = others != 0;
  // Without the point: the bytes up to it move up one place over it, a leading zero coming in
  // below. The fraction digits are the bytes above it (where there is none, the top bit, set so
  // that the count needs no branch, gives 7 - 7 == 0).
  const uint64_t up_to_point = ((others >> 7) - 1) | at_point;  // every byte where there is none
  word->values = (x & ~up_to_point) | ((x << (8 * has_point)) & up_to_point);
  word->fraction = 7 - std::countr_zero(others | uint64_t{1} << 63) / 8;
  word->negative = first == '-';
  return true;
}

// ReadShortWord's token as the token's fields.
inline bool ParseShort(const uint8_t* text, std::size_t length, NumberToken* token) {
  ShortWord word;
  if (!ReadShortWord(text, length, &word)) return false;
  const uint64_t values = word.values;
  // Significant digits: from the lowest nonzero byte up (its 0x80 bit is bit 8 i + 7 of the
  // nonzero mask; countr_zero gives 64, and the count 0, where every digit is 0).
  const uint64_t nonzero = (values + EachByte(0x7F)) & EachByte(0x80);
  const int count = (71 - std::countr_zero(nonzero)) / 8;
  token->negative = word.negative;
  token->digit_count = static_cast<uint8_t>(count);
  token->head = EightDigits(values);
  // The significant digits, the first in the lowest byte. (Where count is 0 every byte is 0, and
  // the shift by 64 that would drop them all may as well be none.)
  const uint64_t kept = values >> ((8 * (8 - count)) & 63);
  std::memcpy(token->digits, &kept, sizeof kept);
  token->exp10 = -word.fraction & -static_cast<int>(count != 0);
  return true;
}

// ---- The token of up to 19 significant digits ----------------------------------------------

// The run of digits at p: *head becomes *head × 10^n plus the run's integer, modulo 2^64, n its
// length; returns its end. From no_word on, no whole word lies before end. Eight digits at a time
// while eight bytes are digits, then one at a time: branches on the bytes, which the processor
// predicts for runs of like lengths, so that the loads after the run need not wait for its end to
// be computed. On a little-endian machine only, as EightDigits reads a word.
inline const uint8_t* ReadDigitRun(const uint8_t* p, const uint8_t* end, const uint8_t* no_word,
                                   uint64_t* head) {
  uint64_t h = *head;
  while (p < no_word) {
    uint64_t chunk;
    std::memcpy(&chunk, p, sizeof chunk);
    const uint64_t values = chunk ^ EachByte('0');
    if (!AllDigitValues(values)) break;
    h = h * 100000000 + EightDigits(values);
    p += 8;
  }
  for (; p != end; ++p) {
    const auto digit = static_cast<uint8_t>(*p - '0');
    if (digit > 9) break;
    h = h * 10 + digit;
  }
  *head = h;
  return p;
}

// A token of up to kHeadDigits significant digits as value = (-1 if negative) head × 10^exp10.
struct HeadToken {
  uint64_t head;  // the digits' integer: 0 where none is nonzero
  int32_t exp10;  // exponent minus fraction digits: below 10^7 in size, as the counter stops
  bool negative;
};

// An exponent's digits stop counting beyond this: 10 times it still fits an int32_t, and it
// lies beyond kExp10Clamp plus any count of fraction digits.
inline constexpr int32_t kExponentCeiling = 10 * kExp10Clamp;

// Whether the digits from `digits` to `end` (a point may stand among them), `count` of them in
// all, hold at most kHeadDigits significant ones. Rare beyond kHeadDigits: leading zeros may
// bring the significant digits down to kHeadDigits, and the integer of those is then exact (it
// wraps only with more).
RTL_ALWAYS_INLINE bool FitsHead(const uint8_t* digits, const uint8_t* end, int count) {
  if (count <= kHeadDigits) return true;
  int zeros = 0;
  for (const uint8_t* q = digits; q != end && (*q == '0' || *q == '.'); ++q)
    zeros += *q == '0';
  return count - zeros <= kHeadDigits;
}

// The exponent part from its letter to the token's end `end`: "E" or "e", an optional sign and
// one or more digits, whose value stops growing at kExponentCeiling. Returns false where the
// bytes do not match.
RTL_ALWAYS_INLINE bool ReadHeadExponent(const uint8_t* p, const uint8_t* end, int32_t* exponent) {
  if (*p != 'e' && *p != 'E') return false;
  ++p;
  const bool negative = p != end && *p == '-';
  if (p != end && (*p == '+' || *p == '-')) ++p;
  if (p == end) return false;
  int32_t value = 0;
  for (; p != end; ++p) {
    const auto digit = static_cast<uint8_t>(*p - '0');
    if (digit > 9) return false;
    if (value < kExponentCeiling) value = value * 10 + digit;
  }
  *exponent = negative ? -value : value;
  return true;
}

// A valid token of up to kHeadDigits significant digits (leading zeros do not count, trailing
// zeros of the fraction do), in one pass that forms the digits' integer directly and stores no
// digit. Returns false, with *token undefined, for every other token, valid or not: the general
// reader then decides.
inline bool ReadHeadToken(const uint8_t* text, std::size_t length, HeadToken* token) {
  if (std::endian::native != std::endian::little || length - 1 >= kMaxTokenLength) return false;
  const uint8_t* p = text;
  const uint8_t* const end = text + length;
  // From no_word on no whole word lies before end (none does where the token is shorter than one):
  // each run then compares once a word, not a length.
  const uint8_t* const no_word = text + (length >= 8 ? length - 7 : 0);
  token->negative = *p == '-';
  if (*p == '-' || *p == '+') {
    if (++p == end) return false;  // a lone sign
  }
  const uint8_t* const digits = p;
  uint64_t head = 0;
  p = ReadDigitRun(p, end, no_word, &head);
  int count = static_cast<int>(p - digits);  // every digit, leading zeros included
  int fraction = 0;
  if (p != end && *p == '.') {
    const uint8_t* const first = ++p;
    p = ReadDigitRun(p, end, no_word, &head);
    fraction = static_cast<int>(p - first);
    count += fraction;
  }
  if (!FitsHead(digits, p, count)) return false;
  int32_t exponent = 0;
  if (p != end && !ReadHeadExponent(p, end, &exponent)) return false;
  token->head = head;
  token->exp10 = exponent - fraction;
  return true;
}

// Every token ParseShort leaves (real_read_token.cpp).
TokenError ParseAny(const uint8_t* text, std::size_t length, NumberToken* token);
}  // namespace reader

// Checks the `length` bytes at `text` (1 to kMaxTokenLength of them) and fills `token`. Returns
// the first rule broken, reading left to right, or kNone. A token longer than kMaxTokenLength is
// refused as kBadByte; an empty one matches the grammar and reads as 0.
inline TokenError ParseNumberToken(const uint8_t* text, std::size_t length, NumberToken* token) {
  if (reader::ParseShort(text, length, token)) return TokenError::kNone;
  return reader::ParseAny(text, length, token);
}

}  // namespace rtl
