// Addition and subtraction.
#include <cassert>

#include "rtl/base/primitives.h"
#include "rtl/extended/extended.h"
#include "rtl/extended/extended_internal.h"

namespace rtl {
namespace ext {
namespace {

// sig × 2^64 >> dist, as 128 bits, with the bits shifted out jammed into bit 0. Up to 63 places
// nothing falls off.
inline uint128 ShiftSigRightJam(uint64_t sig, uint32_t dist) {
  // (sig << 1) << (63 - dist) is sig << (64 - dist) for dist >= 1 and 0 for dist == 0.
  if (dist < 64) return Join128(sig >> dist, (sig << 1) << (63 - dist));
  return ShiftRightJam64(sig, dist - 64);
}

// |A| + |B| with the sign of Z. Exponents may lie at 0 or below (normalized denormals).
RTL_ALWAYS_INLINE Extended AddMags(bool signZ, Unpacked a, Unpacked b) {
  // Selects rather than branches: which operand is larger is a coin toss to the predictor.
  const bool swap = a.exp < b.exp;
  const Unpacked big = swap ? b : a;
  b = swap ? a : b;
  a = big;
  const uint128 sigA = Join128(a.sig, 0);
  const uint128 sigB = ShiftSigRightJam(b.sig, static_cast<uint32_t>(a.exp - b.exp));
  uint128 sum = sigA + sigB;
  int32_t expZ = a.exp;
  if (sum < sigA) {
    // Carry out of bit 127: halve, jamming the bit that falls off, and put the carry back on top.
    sum = (sum >> 1) | (sum & 1) | (uint128{1} << 127);
    ++expZ;
  }
  return RoundPackToExtended(signZ, expZ, High64(sum), Low64(sum));
}

// |A| - |B|, negated when |B| is the larger, with the sign of A in signZ.
RTL_ALWAYS_INLINE Extended SubMags(bool signZ, Unpacked a, Unpacked b) {
  const bool swap = a.exp < b.exp || (a.exp == b.exp && a.sig < b.sig);
  const Unpacked big = swap ? b : a;
  b = swap ? a : b;
  a = big;
  signZ = signZ != swap;
  if (a.exp == b.exp && a.sig == b.sig) return Pack(false, 0, 0);  // x - x is +0
  // With B shifted by two or more places the difference keeps bit 126, so the normalization
  // below moves the jammed bit by at most one place; with a smaller shift nothing was jammed.
  const auto dist = static_cast<uint32_t>(a.exp - b.exp);
  const uint128 diff = Join128(a.sig, 0) - ShiftSigRightJam(b.sig, dist);
  // |A| > |B| now, so the difference is not zero and the shift below stays under 128.
  assert(diff != uint128{0});
  // The shift is then 0 or 1, found from the top bit alone.
  const int shift =
      dist >= 2 ? static_cast<int>(High64(diff) >> 63) ^ 1 : CountLeadingZeros128(diff);
  const uint128 norm = diff << shift;
  return RoundPackToExtended(signZ, a.exp - shift, High64(norm), Low64(norm));
}

// A + B for every pair AddSigned leaves: infinities, NaNs, unsupported encodings, zeros and
// denormals. Out of line, so that the common case needs none of its registers.
RTL_NOINLINE Extended AddSpecial(Extended a, Extended b, bool signB) {
  const bool signA = a.sign();
  if (a.exp() == kExpMax || b.exp() == kExpMax || IsUnsupported(a) || IsUnsupported(b)) {
    if (IsNaN(a) || IsNaN(b) || IsUnsupported(a) || IsUnsupported(b)) return PropagateNaN(a, b);
    if (IsDenormal(a) || IsDenormal(b)) RaiseFlags(kFloatDenormal);
    if (IsInf(a)) {
      if (IsInf(b) && signA != signB) {
        RaiseFlags(kFloatInvalid);
        return kDefaultNaN;
      }
      return a;
    }
    return Pack(signB, kExpMax, kIntegerBit);
  }
  if (IsDenormal(a) || IsDenormal(b)) RaiseFlags(kFloatDenormal);
  if (IsZero(b)) {
    if (IsZero(a)) return Pack(signA && signB, 0, 0);
    const Unpacked ua = UnpackFinite(a);
    return RoundPackToExtended(signA, ua.exp, ua.sig, 0);
  }
  if (IsZero(a)) {
    const Unpacked ub = UnpackFinite(b);
    return RoundPackToExtended(signB, ub.exp, ub.sig, 0);
  }
  const Unpacked ua = UnpackFinite(a);
  const Unpacked ub = UnpackFinite(b);
  return signA == signB ? AddMags(signA, ua, ub) : SubMags(signA, ua, ub);
}

// A + B where B carries the sign signB (flipped for a subtraction); `b` is the operand as given,
// for NaN propagation.
inline Extended AddSigned(Extended a, Extended b, bool signB) {
  if (IsNormalFinite(a) && IsNormalFinite(b)) {
    const bool signA = a.sign();
    const Unpacked ua{a.exp(), a.sig()};
    const Unpacked ub{b.exp(), b.sig()};
    return signA == signB ? AddMags(signA, ua, ub) : SubMags(signA, ua, ub);
  }
  return AddSpecial(a, b, signB);
}

}  // namespace

Extended UncheckedAdd(Extended a, Extended b) {
  return AddSigned(a, b, b.sign());
}
Extended UncheckedSub(Extended a, Extended b) {
  return AddSigned(a, b, !b.sign());
}

}  // namespace ext

RTL_NOINLINE Extended operator+(Extended a, Extended b) {
  return ext::Checked<ext::UncheckedAdd>(a, b);
}

RTL_NOINLINE Extended operator-(Extended a, Extended b) {
  return ext::Checked<ext::UncheckedSub>(a, b);
}

Extended operator-(Extended a) {
  return Extended::FromBits(static_cast<uint16_t>(a.sign_exp() ^ 0x8000), a.sig());
}

}  // namespace rtl
