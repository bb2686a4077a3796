// Division.
#include "rtl/base/compiler.h"
#include "rtl/base/formats.h"
#include "rtl/base/uint128.h"
#include "rtl/extended/extended.h"
#include "rtl/extended/extended_internal.h"

namespace rtl {
namespace ext {
namespace {

// The quotient rounded: the operators' common case (extended_inline.h) rounds DivFinite's
// quotient itself.
RTL_ALWAYS_INLINE Extended DivRounded(bool signZ, Unpacked a, Unpacked b) {
  const Quotient z = DivFinite(a, b);
  return RoundPackQuotientToExtended(signZ, z.exp, z.q, z.r, b.sig);
}

// Out of line, so that the common case needs none of its registers.
RTL_NOINLINE Extended DivSpecial(Extended a, Extended b) {
  const bool signZ = a.sign() != b.sign();
  if (IsNaN(a) || IsNaN(b) || IsUnsupported(a) || IsUnsupported(b)) return PropagateNaN(a, b);
  if (IsInf(a)) {
    if (IsInf(b)) {
      RaiseFlags(kFloatInvalid);
      return kDefaultNaN;
    }
    if (IsDenormal(b)) RaiseFlags(kFloatDenormal);
    return Pack(signZ, kExpMax, kIntegerBit);
  }
  if (IsInf(b)) {
    if (IsDenormal(a)) RaiseFlags(kFloatDenormal);
    return Pack(signZ, 0, 0);
  }
  if (IsZero(b)) {
    if (IsZero(a)) {
      RaiseFlags(kFloatInvalid);
      return kDefaultNaN;
    }
    // Division by zero is reported alone, even for a denormal dividend.
    RaiseFlags(kFloatZeroDivide);
    return Pack(signZ, kExpMax, kIntegerBit);
  }
  if (IsDenormal(a) || IsDenormal(b)) RaiseFlags(kFloatDenormal);
  if (IsZero(a)) return Pack(signZ, 0, 0);
  return DivRounded(signZ, UnpackFinite(a), UnpackFinite(b));
}

}  // namespace

Extended UncheckedDiv(Extended a, Extended b) {
  if (IsNormalFinite(a) && IsNormalFinite(b)) {
    return DivRounded(a.sign() != b.sign(), {a.exp(), a.sig()}, {b.exp(), b.sig()});
  }
  return DivSpecial(a, b);
}

RTL_NOINLINE Extended CheckedDiv(Extended a, Extended b) {
  return Checked<UncheckedDiv>(a, b);
}

}  // namespace ext

}  // namespace rtl
