// Text → real: the run-time's reading of a number token.
//
// The stream (stream.h) cuts the token out of the input: the run of bytes above 32 after any
// bytes from 0 to 32, at most kMaxTokenLength of them. This unit checks the token against the
// grammar (ParseNumberToken) and turns a valid one into the double it stands for
// (DecimalToDouble): the digits as one integer, rounded once to extended when they need more than
// 64 bits; that integer times 10^(exponent - fraction digits), exactly, rounded once to extended;
// that rounded to the nearest double.
#pragma once

#include <cstddef>
#include <cstdint>

namespace rtl {

inline constexpr std::size_t kMaxTokenLength = 64;

// Why a token is no number. One value per rule of the grammar
//   [sign] digits* ["." digits*] [("E" | "e") [sign] digits+]
enum class TokenError {
  kNone,
  kBadByte,        // a byte that no rule allows here (a comma, a letter, a second point, ...)
  kLoneSign,       // the whole token is "+" or "-"
  kEmptyExponent,  // "E" or "e", with or without its sign, and no digit after it
};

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

// Checks the `length` bytes at `text` (1 to kMaxTokenLength of them) and fills `token`. Returns
// the first rule broken, reading left to right, or kNone. A token longer than kMaxTokenLength is
// refused as kBadByte; an empty one matches the grammar and reads as 0.
inline TokenError ParseNumberToken(const uint8_t* text, std::size_t length, NumberToken* token);

// The double a valid token stands for. Raises flags (extended_internal.h) only: overflow, when it
// lies beyond the range of a double (the result is then an infinity); underflow and inexact. The
// caller checks faults. A value below the range becomes a subnormal or a zero of its sign.
// Examples: "-0" gives -0.0; "-1.00000000000000001" gives -1.0; "36893488147419107329" (2^65 +
// 2^12 + 1) gives 2^65, as its integer rounds to extended onto a tie of two doubles; "1e309"
// gives an infinity and raises overflow.
inline double DecimalToDouble(const NumberToken& token);

}  // namespace rtl

// The definitions: the fast paths inline, the rest out of line.
#include "rtl/convert/real_read_fast.h"
