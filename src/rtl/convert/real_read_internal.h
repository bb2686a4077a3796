// Internals of text → real: the token and its scaling, inline, for the reader's own entry
// (real_read.cpp), its unit test and its benchmarks. Nothing of another layer includes this
// header.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rtl/convert/real_read.h"
#include "rtl/convert/real_read_scale.h"
#include "rtl/convert/real_read_token.h"

namespace rtl {

// Every token ReadShort leaves: one of up to 19 significant digits straight to its double, every
// other through the token's fields.
inline TokenError ReadLongerInline(const uint8_t* text, std::size_t length, double* value) {
  if (reader::ReadHead(text, length, value)) return TokenError::kNone;
  NumberToken token;
  const TokenError error = reader::ParseAny(text, length, &token);
  if (error == TokenError::kNone) *value = DecimalToDouble(token);
  return error;
}

// ReadNumber's body, inline for the benchmarks: a short token straight to its double, then the
// longer ones.
inline TokenError ReadNumberInline(const uint8_t* text, std::size_t length, double* value) {
  if (reader::ReadShort(text, length, value)) return TokenError::kNone;
  return ReadLongerInline(text, length, value);
}

}  // namespace rtl
