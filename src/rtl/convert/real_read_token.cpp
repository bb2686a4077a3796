// The grammar of a number token:
//   [sign] digits* ["." digits*] [("E" | "e") [sign] digits+]
// read in one pass, left to right; the first byte that no rule allows where it stands decides.

#include "rtl/convert/real_read_token.h"

#include <bit>
#include <cstring>

namespace rtl::reader {
namespace {

inline bool IsDigit(uint8_t byte) {
  return static_cast<uint8_t>(byte - '0') <= 9;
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
    chunk ^= EachByte('0');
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

}  // namespace

// One pass over the grammar, sign, digits, fraction and exponent in order, with an early return
// for each rule a byte can break.
// NOLINTNEXTLINE(readability-function-cognitive-complexity)
TokenError ParseAny(const uint8_t* text, std::size_t length, NumberToken* token) {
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

}  // namespace rtl::reader
