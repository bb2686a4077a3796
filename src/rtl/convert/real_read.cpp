// The reader's public entry: its inline body (real_read_internal.h), compiled here.

#include "rtl/convert/real_read.h"

#include "rtl/base/compiler.h"
#include "rtl/convert/real_read_internal.h"

namespace rtl {
namespace {

// The longer tokens apart, so that the short ones' way (nearly every typed number) saves and
// restores no more registers than its own work needs.
RTL_NOINLINE TokenError ReadLonger(const uint8_t* text, std::size_t length, double* value) {
  return ReadLongerInline(text, length, value);
}

}  // namespace

// ReadNumberInline, with the longer tokens out of line.
TokenError ReadNumber(const uint8_t* text, std::size_t length, double* value) {
  if (reader::ReadShort(text, length, value)) return TokenError::kNone;
  return ReadLonger(text, length, value);
}

}  // namespace rtl
