// Multiplication.
#include "rtl/base/compiler.h"
#include "rtl/base/uint128.h"
#include "rtl/extended/extended.h"
#include "rtl/extended/extended_internal.h"

namespace rtl {
namespace ext {
namespace {

// The product rounded: the operators' common case (extended_inline.h) rounds MulFinite's
// product itself.
RTL_ALWAYS_INLINE Extended MulRounded(bool signZ, Unpacked a, Unpacked b) {
  const Wide z = MulFinite(a, b);
  return RoundPackToExtended(signZ, z.exp, z.sig, z.extra);
}

// Out of line, so that the common case needs none of its registers.
RTL_NOINLINE Extended MulSpecial(Extended a, Extended b) {
  const bool signZ = a.sign() != b.sign();
  if (IsNaN(a) || IsNaN(b) || IsUnsupported(a) || IsUnsupported(b)) return PropagateNaN(a, b);
  if (IsDenormal(a) || IsDenormal(b)) RaiseFlags(kFloatDenormal);
  if (IsInf(a) || IsInf(b)) {
    if (IsZero(a) || IsZero(b)) {
      RaiseFlags(kFloatInvalid);
      return kDefaultNaN;
    }
    return Pack(signZ, kExpMax, kIntegerBit);
  }
  if (IsZero(a) || IsZero(b)) return Pack(signZ, 0, 0);
  return MulRounded(signZ, UnpackFinite(a), UnpackFinite(b));
}

}  // namespace

Extended UncheckedMul(Extended a, Extended b) {
  if (IsNormalFinite(a) && IsNormalFinite(b)) {
    return MulRounded(a.sign() != b.sign(), {a.exp(), a.sig()}, {b.exp(), b.sig()});
  }
  return MulSpecial(a, b);
}

RTL_NOINLINE Extended CheckedMul(Extended a, Extended b) {
  return Checked<UncheckedMul>(a, b);
}

}  // namespace ext

}  // namespace rtl
