#include "UTypes.h"

#include <cstddef>
#include <cstdint>

namespace UTypes {

rtl::Text CyrToConsole(rtl::Text s) {
  // `s` is this call's own copy of the caller's text; its bytes are made private (copied) only
  // when the first letter is met, so a text without letters costs no copy at all.
  uint8_t* bytes = nullptr;
  for (std::size_t i = 0; i < s.length(); ++i) {
    const uint8_t b = s[i];
    if (b < 0xC0) continue;
    if (bytes == nullptr) bytes = s.UniqueBytes();
    bytes[i] = b < 0xF0 ? static_cast<uint8_t>(b - 0x40) : static_cast<uint8_t>(b - 0x10);
  }
  return s;
}

}  // namespace UTypes
