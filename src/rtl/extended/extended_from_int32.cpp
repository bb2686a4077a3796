// Conversion from a 32-bit integer.
#include <cstdint>

#include "rtl/base/uint128.h"
#include "rtl/extended/extended.h"
#include "rtl/extended/extended_internal.h"

namespace rtl {

// Every int32 has at most 32 significant bits, so the 64-bit significand holds it exactly: no
// rounding, no flag, nothing to check.
Extended Extended::FromInt32(int32_t value) {
  if (value == 0) return Extended();
  const bool sign = value < 0;
  // The magnitude in 64 bits, so that INT32_MIN's is representable.
  const uint64_t magnitude =
      sign ? 0 - static_cast<uint64_t>(static_cast<int64_t>(value)) : static_cast<uint64_t>(value);
  const int shift = CountLeadingZeros64(magnitude);
  return ext::Pack(sign, ext::kExpBias + 63 - shift, magnitude << shift);
}

}  // namespace rtl
