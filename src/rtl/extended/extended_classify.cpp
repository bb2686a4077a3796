// The class of an encoding, as the x87's FXAM tells it apart.
#include "rtl/extended/extended.h"
#include "rtl/extended/extended_internal.h"

namespace rtl {

// The unsupported encodings go first: a pseudo-NaN has a NaN's exponent and a nonzero fraction.
ExtendedClass Classify(Extended a) {
  using namespace ext;
  if (IsUnsupported(a)) return ExtendedClass::kUnsupported;
  if (IsNormalFinite(a)) return ExtendedClass::kNormal;
  if (IsNaN(a)) return IsSignalingNaN(a) ? ExtendedClass::kSignalingNaN : ExtendedClass::kQuietNaN;
  if (IsInf(a)) return ExtendedClass::kInfinity;
  if (IsZero(a)) return ExtendedClass::kZero;
  return ExtendedClass::kDenormal;
}

}  // namespace rtl
