// The grammar of a number token:
//   [sign] digits* ["." digits*] [("E" | "e") [sign] digits+]
// read in one pass, left to right; the first byte that no rule allows where it stands decides.

#include "rtl/real_read.h"

namespace rtl {
namespace {

inline bool IsDigit(uint8_t byte) {
  return static_cast<uint8_t>(byte - '0') <= 9;
}

// An exponent's digits stop counting beyond this: 10 times it still fits an int32_t, and it
// lies beyond kExp10Clamp plus any count of fraction digits.
inline constexpr int32_t kExponentCeiling = 10 * kExp10Clamp;

}  // namespace

TokenError ParseNumberToken(const uint8_t* text, std::size_t length, NumberToken* token) {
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
  int count = 0;
  int fraction_digits = 0;
  for (; p != end && IsDigit(*p); ++p) {
    if (count != 0 || *p != '0') token->digits[count++] = static_cast<uint8_t>(*p - '0');
  }
  if (p != end && *p == '.') {
    for (++p; p != end && IsDigit(*p); ++p) {
      ++fraction_digits;
      if (count != 0 || *p != '0') token->digits[count++] = static_cast<uint8_t>(*p - '0');
    }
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
  token->exp10 = count == 0 ? 0 : exp10;
  return TokenError::kNone;
}

}  // namespace rtl
