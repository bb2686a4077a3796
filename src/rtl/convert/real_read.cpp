// The reader's public entry: its inline body (real_read_internal.h), compiled here.

#include "rtl/convert/real_read.h"

#include "rtl/convert/real_read_internal.h"

namespace rtl {

TokenError ReadNumber(const uint8_t* text, std::size_t length, double* value) {
  return ReadNumberInline(text, length, value);
}

}  // namespace rtl
