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
  switch (code) {
    case 2:
      fixed = "File not found";
      break;
    case 3:
      fixed = "Invalid filename";
      break;
    case 4:
      fixed = "Too many open files";
      break;
    case 5:
      fixed = "File access denied";
      break;
    case 100:
      fixed = "Read beyond end of file";
      break;
    case 101:
      fixed = "Disk full";
      break;
    case 106:
      fixed = "Invalid numeric input";
      break;
    default:
      break;
  }
  char generic[24] = "I/O error ";
  if (fixed == nullptr) {
    *WriteDecimal(code, generic + 10) = '\0';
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
