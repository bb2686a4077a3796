// Addition and subtraction.
#include "rtl/base/compiler.h"
#include "rtl/base/formats.h"
#include "rtl/base/select.h"
#include "rtl/base/uint128.h"
#include "rtl/extended/extended.h"
#include "rtl/extended/extended_internal.h"

namespace rtl {
namespace ext {
namespace {

// The smaller significand placed dist + 1 places below the top of 128 bits, with the bits shifted
// out jammed into bit 0. From 66 places on it lies wholly below every place the rounding reads
// (its top at 2^60 or lower, where a sum leaves the extra word below half, a difference above),
// so the count is clamped there; then only a shift by 64 places or more loses bits, at most bits 0
// to 2 of sig, and bit 0 is then below every place the rounding reads.
struct Aligned {
  uint64_t hi;
  uint64_t lo;
};
inline Aligned AlignSmaller(uint64_t sig, uint32_t dist) {
  const uint32_t count = dist < 66 ? dist + 1 : 67;
  const uint128 shifted = Join128(sig, 0) >> static_cast<int>(count);
  const uint64_t jam = static_cast<uint64_t>((count >= 64) & ((sig & 7) != 0));
  return {High64(shifted), Low64(shifted) | jam};
}

// A difference of operands at most one place apart whose top lies below 2^125: any shift, or 0.
RTL_NOINLINE Extended NormalizeClose(bool sign, int32_t exp, uint128 diff) {
  if (diff == 0) return Pack(false, 0, 0);  // x - x is +0
  const int shift = CountLeadingZeros128(diff);
  const uint128 norm = diff << shift;
  return RoundPackToExtended(sign, exp + 1 - shift, High64(norm), Low64(norm));
}

// |A| + |B| when signA == signB, else |A| - |B|, with the sign of the larger magnitude.
// Exponents may lie at 0 or below (normalized denormals). The common case has no branch on the
// data: the signs, which magnitude is larger and the alignment are each a coin toss to the
// predictor, so each is a conditional move, a mask or a shift by a computed count. Both
// significands sit one place below the top of 128 bits, so that a sum cannot carry out of them.
// kInRange: both exponents lie in InAddRange, so that the result's needs no test of the range.
template <bool kInRange>
RTL_ALWAYS_INLINE Extended AddFinite(bool signA, Unpacked a, bool signB, Unpacked b) {
  const int32_t diff = a.exp - b.exp;
  // The magnitudes compared as exponent and significand together: the borrow of the
  // significands' difference taken from the exponents'.
  const bool swap = diff - static_cast<int32_t>(a.sig < b.sig) < 0;
  const bool moves = RTL_UNPREDICTABLE(swap);
  const uint64_t sigBig = moves ? b.sig : a.sig;
  const uint64_t sigSmall = moves ? a.sig : b.sig;
  const int32_t expBig = moves ? b.exp : a.exp;
  const uint32_t dist = static_cast<uint32_t>(moves ? -diff : diff);
  const bool subtract = signA != signB;
  const bool signZ = signA != (swap & subtract);
  // To subtract, add the complement and one: |B| <= |A| now, so a difference is never negative.
  const uint64_t complement = MaskFromBit<uint64_t>(subtract);
  const Aligned small = AlignSmaller(sigSmall, dist);
  const uint128 sum = Join128(sigBig >> 1, (sigBig << 63) | static_cast<uint64_t>(subtract)) +
                      Join128(small.hi ^ complement, small.lo ^ complement);
  // A sum lies in [2^126, 2^128), a difference of operands two or more places apart in
  // [2^125, 2^127): the normalization shifts by 0 to 2 places. A difference of closer operands
  // jammed nothing, and may need any shift.
  const uint64_t high = High64(sum);
  if ((high >> 61) == 0) [[unlikely]]
    return NormalizeClose(signZ, expBig, sum);
  const int shift = CountLeadingZerosNonZero64(high);
  const uint128 norm = sum << shift;
  if ((High64(norm) >> 63) == 0) RTL_UNREACHABLE();
  const int32_t expZ = expBig + 1 - shift;
  if constexpr (kInRange) {
    return RoundPackInRangeToExtended(signZ, expZ, High64(norm), Low64(norm));
  } else {
    return RoundPackToExtended(signZ, expZ, High64(norm), Low64(norm));
  }
}

// A + B for every pair AddSigned leaves: infinities, NaNs, unsupported encodings, zeros,
// denormals and exponents outside InAddRange. Out of line, so that the common case needs none of
// its registers.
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
  return AddFinite<false>(signA, UnpackFinite(a), signB, UnpackFinite(b));
}

// Exponents from 2 to 0x7FFD. The result of two normalized operands with them, a close difference
// aside (which normalizes apart), has an exponent from one below the larger's (a difference
// shifted two places) to one above it (a sum that carried, which then cannot also round out of
// its significand: its top 64 bits are all ones only below 2 * (2^64 - 1), where the bit below
// them is 0), so it stays normal and finite.
inline bool InAddRange(int32_t exp) {
  return static_cast<uint32_t>(exp - 2) < kExpMax - 3;
}

// A + B where B carries the sign signB (flipped for a subtraction); `b` is the operand as given,
// for NaN propagation. The common case is marked likely, so that it falls through.
inline Extended AddSigned(Extended a, Extended b, bool signB) {
  if (InAddRange(a.exp()) && InAddRange(b.exp()) && ((a.sig() & b.sig()) >> 63) != 0) [[likely]] {
    return AddFinite<true>(a.sign(), {a.exp(), a.sig()}, signB, {b.exp(), b.sig()});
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
