#include "rtl/base/errors.h"

namespace rtl {

namespace {

// Writes the decimal digits of `value` at `out`, which has room for 11 bytes; returns the end.
char* WriteDecimal(int value, char* out) noexcept {
  char digits[10];
  int count = 0;
  // Work on the negative magnitude so that the most negative int needs no special case.
  int rest = value < 0 ? value : -value;
  do {
    digits[count++] = static_cast<char>('0' - rest % 10);
    rest /= 10;
  } while (rest != 0);
  if (value < 0) *out++ = '-';
  while (count > 0)
    *out++ = digits[--count];
  return out;
}

}  // namespace

char* InOutErrorMessage(int code, char* out, std::size_t capacity) noexcept {
  const char* fixed = nullptr;
  for (const messages::CodeMessage& entry : messages::kInOutMessages) {
    if (entry.code == code) fixed = entry.message;
  }
  char generic[24];
  if (fixed == nullptr) {
    constexpr std::size_t kPrefix = sizeof messages::kInOutOtherPrefix - 1;
    for (std::size_t i = 0; i < kPrefix; ++i)
      generic[i] = messages::kInOutOtherPrefix[i];
    *WriteDecimal(code, generic + kPrefix) = '\0';
    fixed = generic;
  }
  if (capacity == 0) return out;
  std::size_t i = 0;
  for (; i + 1 < capacity && fixed[i] != '\0'; ++i)
    out[i] = fixed[i];
  out[i] = '\0';
  return out;
}

EInOutError::EInOutError(int code, const void* site) noexcept : Exception(site), code_(code) {
  InOutErrorMessage(code, message_, sizeof message_);
}

}  // namespace rtl
