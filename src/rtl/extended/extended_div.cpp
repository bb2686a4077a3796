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
  // The rounding needs only where remainder / sigB lies against one half and whether it is
  // zero. r < sigB, so 2r compares with sigB as r with rest.
  const uint64_t r = qr.remainder;
  const uint64_t rest = b.sig - r;
  if (static_cast<uint32_t>(exp - 1) < kExpMax - 2) [[likely]] {
    // The common case of RoundPackToExtended, without a branch on the remainder. The quotient
    // rounds up when r lies above half of sigB. It never lies at half: 2r == sigB would make
    // 2 * dividend == (2q + 1) * sigB, and the dividend's factor 2^63 or 2^64 cannot divide an
    // odd number times sigB < 2^64. Nor does rounding up carry out of the top: q == 2^64 - 1
    // with r above half would need sigA / sigB above 2 - 2^-64 (halved) or q itself
    // sigA / sigB of at least 1 - 2^-64 (not halved), and no two 64-bit significands give
    // either.
    RaiseFlagsIf<kFloatInexact>(r != 0);
    return Pack(signZ, exp, qr.quotient + (r > rest));
  }
  // extra stands for the remainder: 0, below half (1), half, or above half.
  const uint64_t extra = r == 0 ? 0 : r < rest ? 1 : r == rest ? kHalfUnit64 : UINT64_MAX;
  return RoundPackToExtendedRest(signZ, exp, qr.quotient, extra);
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
