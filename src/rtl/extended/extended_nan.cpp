// The result of an operation on NaNs and unsupported encodings.
#include "rtl/extended/extended.h"
#include "rtl/extended/extended_internal.h"

namespace rtl::ext {

Extended PropagateNaN(Extended a, Extended b) {
  if (IsUnsupported(a) || IsUnsupported(b)) {
    RaiseFlags(kFloatInvalid);
    return kDefaultNaN;
  }
  if (IsSignalingNaN(a) || IsSignalingNaN(b)) RaiseFlags(kFloatInvalid);
  Extended z = b;
  if (IsNaN(a) && IsNaN(b)) {
    const bool quietA = (a.sig() & kQuietBit) != 0;
    const bool quietB = (b.sig() & kQuietBit) != 0;
    if (quietA != quietB) {
      z = quietA ? a : b;
    } else if (a.sig() != b.sig()) {
      z = a.sig() > b.sig() ? a : b;
    } else {
      z = a.sign() ? b : a;
    }
  } else if (IsNaN(a)) {
    z = a;
  }
  return Extended::FromBits(z.sign_exp(), z.sig() | kQuietBit);
}

}  // namespace rtl::ext
