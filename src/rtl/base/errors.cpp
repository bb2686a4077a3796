#include "rtl/base/errors.h"

namespace rtl {

namespace {

// Writes the decimal digits of `value` at `out`, which has room for kIntDecimalMax bytes;
// returns the end.
char* WriteDecimal(int value, char* out) noexcept {
  char digits[kIntDecimalMax];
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

InOutMessage::InOutMessage(messages::InOutResult result) noexcept : listed_(nullptr), generic_() {
  for (const messages::MeaningMessage& entry : messages::kInOutMessages) {
    if (entry.meaning == result.meaning && result.meaning != messages::InOutMeaning::kOther) {
      listed_ = entry.message;
    }
  }
  if (listed_ != nullptr) return;
  constexpr std::size_t kPrefix = sizeof messages::kInOutOtherPrefix - 1;
  for (std::size_t i = 0; i < kPrefix; ++i)
    generic_[i] = messages::kInOutOtherPrefix[i];
  *WriteDecimal(result.code, generic_ + kPrefix) = '\0';
}

}  // namespace rtl
