// Division.
#include "rtl/base/primitives.h"
#include "rtl/extended/extended.h"
#include "rtl/extended/extended_internal.h"

namespace rtl {
namespace ext {
namespace {

Extended DivFinite(bool signZ, Unpacked a, Unpacked b) {
  // sigA / sigB lies in (1/2, 2): halve the dividend when it is the larger, so that the 64-bit
  // quotient has its integer bit set.
  const uint64_t ge = a.sig >= b.sig;
  const uint128 dividend = Join128(a.sig, 0) >> static_cast<int>(ge);
  const QuotientRemainder qr = DivRem128By64(High64(dividend), Low64(dividend), b.sig);
  // The rounding needs only where remainder / sigB lies against one half and whether it is
  // zero, so extra stands for it: 0, below half (1), half, or above half.
  const uint64_t r = qr.remainder;
  const uint64_t rest = b.sig - r;  // r < sigB, so 2r compares with sigB as r with rest
  const uint64_t extra = r == 0 ? 0 : r < rest ? 1 : r == rest ? kHalfUnit64 : UINT64_MAX;
  return RoundPackToExtended(signZ, a.exp - b.exp + (kExpBias - 1) + static_cast<int32_t>(ge),
                             qr.quotient, extra);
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
