// Multiplication.
#include "rtl/base/compiler.h"
#include "rtl/base/uint128.h"
#include "rtl/extended/extended.h"
#include "rtl/extended/extended_internal.h"

namespace rtl {
namespace ext {
namespace {

// Inlined into both callers: as a function of its own (MulSpecial calls it too) the common case
// paid a call and its jumps.
RTL_ALWAYS_INLINE Extended MulFinite(bool signZ, Unpacked a, Unpacked b) {
  // The product of two normalized sigs lies in [2^126, 2^128); exact in 128 bits.
  uint128 product = Mul64To128(a.sig, b.sig);
  const int shift = static_cast<int>(High64(product) >> 63) ^ 1;
  product <<= shift;
  return RoundPackToExtended(signZ, a.exp + b.exp - (kExpBias - 1) - shift, High64(product),
                             Low64(product));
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
  return MulFinite(signZ, UnpackFinite(a), UnpackFinite(b));
}

}  // namespace

Extended UncheckedMul(Extended a, Extended b) {
  if (IsNormalFinite(a) && IsNormalFinite(b)) {
    return MulFinite(a.sign() != b.sign(), {a.exp(), a.sig()}, {b.exp(), b.sig()});
  }
  return MulSpecial(a, b);
}

}  // namespace ext

RTL_NOINLINE Extended operator*(Extended a, Extended b) {
  return ext::Checked<ext::UncheckedMul>(a, b);
}

}  // namespace rtl
