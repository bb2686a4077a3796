// The reader's public entry: the token's two inline parts, compiled together here.

#include "rtl/convert/real_read.h"

#include "rtl/convert/real_read_internal.h"

namespace rtl {

TokenError ReadNumber(const uint8_t* text, std::size_t length, double* value) {
  NumberToken token;
  const TokenError error = ParseNumberToken(text, length, &token);
  if (error == TokenError::kNone) *value = DecimalToDouble(token);
  return error;
}

}  // namespace rtl
