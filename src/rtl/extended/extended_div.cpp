// Division.
#include "rtl/base/compiler.h"
#include "rtl/base/formats.h"
#include "rtl/base/uint128.h"
#include "rtl/extended/extended.h"
#include "rtl/extended/extended_internal.h"

namespace rtl {
namespace ext {
namespace {

// The quotient of two normalized significands with their exponents, rounded.
RTL_ALWAYS_INLINE Extended DivFinite(bool signZ, Unpacked a, Unpacked b) {
  // sigA / sigB lies in (1/2, 2): halve the dividend when it is the larger, so that the 64-bit
  // quotient has its integer bit set.
  const uint64_t ge = a.sig >= b.sig;
  const QuotientRemainder qr = DivRem128By64(a.sig >> ge, (a.sig & ge) << 63, b.sig);
  const int32_t exp = a.exp - b.exp + (kExpBias - 1) + static_cast<int32_t>(ge);
  return RoundPackQuotientToExtended(signZ, exp, qr.quotient, qr.remainder, b.sig);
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
  return DivFinite(signZ, UnpackFinite(a), UnpackFinite(b));
}

}  // namespace

Extended UncheckedDiv(Extended a, Extended b) {
  if (IsNormalFinite(a) && IsNormalFinite(b)) {
    return DivFinite(a.sign() != b.sign(), {a.exp(), a.sig()}, {b.exp(), b.sig()});
  }
  return DivSpecial(a, b);
}

}  // namespace ext

RTL_NOINLINE Extended operator/(Extended a, Extended b) {
  return ext::Checked<ext::UncheckedDiv>(a, b);
}

}  // namespace rtl
