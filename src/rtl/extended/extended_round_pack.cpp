// Rounding to the extended and to the double format: the only code that rounds and decides
// overflow and underflow.
//
// Both formats round to nearest with ties to even. A result is tiny when it is nonzero and, once
// rounded to the format's precision with an unbounded exponent, still lies below the smallest
// normal value ("tininess after rounding", as the x87 unit detects it). Underflow is flagged for a
// tiny result that is inexact once denormalized; overflow delivers an infinity.
#include "rtl/extended/extended.h"
#include "rtl/extended/extended_internal.h"

namespace rtl::ext {
namespace {

constexpr uint64_t kHalf = 0x8000000000000000u;  // extra's weight of half a unit

Extended Overflow(bool sign) {
  RaiseFlags(kFloatOverflow | kFloatInexact);
  return Pack(sign, kExpMax, kIntegerBit);
}

// Below the normal range (exp <= 0): denormalize, round, and report underflow.
Extended RoundPackTiny(bool sign, int32_t exp, uint64_t sig, uint64_t extra) {
  // Rounded with an unbounded exponent, only an all-ones sig just below the normal range
  // carries into it; anything else stays tiny.
  const bool tiny = exp < 0 || sig != UINT64_MAX || extra < kHalf;
  const int64_t dist = 1 - static_cast<int64_t>(exp);
  const uint128 shifted =
      ShiftRightJam128(Join128(sig, extra), dist > 128 ? 128 : static_cast<uint32_t>(dist));
  sig = High64(shifted);
  extra = Low64(shifted);
  if (extra != 0) RaiseFlags(tiny ? kFloatInexact | kFloatUnderflow : kFloatInexact);
  sig += RoundsUp(sig, extra);
  // A sig that rounded up into bit 63 is the smallest normal value, encoded with exponent 1.
  return Pack(sign, (sig & kIntegerBit) != 0 ? 1 : 0, sig);
}

uint64_t DoubleOverflow(uint64_t signBit) {
  RaiseFlags(kFloatOverflow | kFloatInexact);
  return signBit | 0x7FF0000000000000u;
}

}  // namespace

Extended RoundPackToExtendedAny(bool sign, int32_t exp, uint64_t sig, uint64_t extra) {
  if (static_cast<uint32_t>(exp - 1) < kExpMax - 1 && (sig & kIntegerBit) != 0) {
    if (extra == 0) return Pack(sign, exp, sig);
    if (RoundSigInexact(&sig, extra) && ++exp == kExpMax) return Overflow(sign);
    return Pack(sign, exp, sig);
  }
  if ((sig & kIntegerBit) == 0) {
    if (sig == 0 && extra == 0) return Pack(sign, 0, 0);
    return NormRoundPackToExtended(sign, exp, sig, extra);
  }
  if (exp >= kExpMax) return Overflow(sign);
  return RoundPackTiny(sign, exp, sig, extra);
}

Extended NormRoundPackToExtended(bool sign, int32_t exp, uint64_t sig, uint64_t extra) {
  const uint128 value = Join128(sig, extra);
  if (value == 0) return Pack(sign, 0, 0);
  const int shift = CountLeadingZeros128(value);
  const uint128 normalized = value << shift;
  return RoundPackToExtended(sign, exp - shift, High64(normalized), Low64(normalized));
}

uint64_t RoundPackToDoubleBitsAny(bool sign, int32_t exp, uint64_t sig, bool sticky) {
  const uint64_t signBit = static_cast<uint64_t>(sign) << 63;
  if (sig == 0) return signBit;
  // The double's biased exponent: the extended bias is 16383, the double's 1023.
  const int32_t expD = exp - (kExpBias - 1023);
  if (expD >= 0x7FF) return DoubleOverflow(signBit);
  // The 11 bits below the double's last place, shifted up over the sticky bit: 0x800 is then
  // exactly half a unit.
  uint64_t low = ((sig & 0x7FF) << 1) | sticky;
  if (expD <= 0) {
    // Rounded to 53 bits with an unbounded exponent, only all-ones top bits with a low part of
    // at least half carry into the normal range.
    const bool tiny = expD < 0 || (sig | 0x7FF) != UINT64_MAX || low < 0x800;
    const int64_t dist = 1 - static_cast<int64_t>(expD);
    sig = ShiftRightJam64(sig, dist > 64 ? 64 : static_cast<uint32_t>(dist));
    low = ((sig & 0x7FF) << 1) | sticky;
    if (low != 0) RaiseFlags(tiny ? kFloatInexact | kFloatUnderflow : kFloatInexact);
    // A sigD that rounds up to 2^52 becomes the smallest normal by the addition itself.
    return signBit + RoundDoubleSig(sig >> 11, low);
  }
  if (low != 0) RaiseFlags(kFloatInexact);
  // sigD holds the integer bit, which adds one to the exponent field, and a carry to 2^53 adds
  // one more: both land right.
  const uint64_t bits = (static_cast<uint64_t>(expD - 1) << 52) + RoundDoubleSig(sig >> 11, low);
  if (bits >= 0x7FF0000000000000u) return DoubleOverflow(signBit);
  return signBit | bits;
}

}  // namespace rtl::ext
