// Text → real: the run-time's reading of a number token, as the stream hands it over.
//
// The stream (stream.h) cuts the token out of the input: the run of bytes above 32 after any
// bytes from 0 to 32, at most kMaxTokenLength of them (a longer run the stream refuses itself,
// unread). ReadNumber checks the token against the grammar and turns a valid one into the double it
// stands for: the digits as one integer, rounded once to extended when they need more than 64 bits;
// that integer times 10^(exponent - fraction digits), exactly, rounded once to extended; that
// rounded to the nearest double.
//
// This is the reader's public face. Its parts, inline for the converters' own callers, its tests
// and its benchmarks, are in real_read_internal.h: the token (real_read_token.h, .cpp) and the
// scaling (real_read_scale.h, .cpp).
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

// Checks the `length` bytes at `text` (1 to kMaxTokenLength of them) and, for a valid token, sets
// *value to the double it stands for. Returns the first rule broken, reading left to right (and
// leaves *value untouched), or kNone. A token longer than kMaxTokenLength is refused as kBadByte;
// an empty one matches the grammar and reads as 0.
//
// Raises flags (extended.h) only: overflow, when the value lies beyond the range of a double (the
// result is then an infinity); underflow and inexact. The caller checks faults. A value below the
// range becomes a subnormal or a zero of its sign. Examples: "-0" gives -0.0;
// "-1.00000000000000001" gives -1.0; "36893488147419107329" (2^65 + 2^12 + 1) gives 2^65, as its
// integer rounds to extended onto a tie of two doubles; "1e309" gives an infinity and raises
// overflow.
TokenError ReadNumber(const uint8_t* text, std::size_t length, double* value);

}  // namespace rtl
