// The out-of-line continuations of the two round-and-pack routines of extended_round_pack.h: each
// starts where the inline common case stops (a result in the top binade or beyond, a result
// below the normal range) and tests nothing that part has already decided.
//
// A result is tiny when it is nonzero and, once rounded to the format's precision with an
// unbounded exponent, still lies below the smallest normal value ("tininess after rounding", as
// the x87 unit detects it). Underflow is flagged for a tiny result that is inexact once
// denormalized; overflow delivers an infinity.
#include <cassert>

#include "rtl/base/formats.h"
#include "rtl/base/uint128.h"
#include "rtl/extended/extended.h"
#include "rtl/extended/extended_internal.h"
#include "rtl/extended/extended_round_pack.h"

namespace rtl::ext {
namespace {

Extended Overflow(bool sign) {
  RaiseFlags(kFloatOverflow | kFloatInexact);
  return Pack(sign, kExpMax, kIntegerBit);
}

// A normalized sig below the normal range (exp <= 0): denormalize, round, report underflow.
Extended RoundPackTiny(bool sign, int32_t exp, uint64_t sig, uint64_t extra) {
  // Rounded with an unbounded exponent, only an all-ones sig just below the normal range
  // carries into it; anything else stays tiny.
  const bool tiny = exp < 0 || sig != UINT64_MAX || extra < kHalfUnit64;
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
  return signBit | double_format::kExpMask;
}

}  // namespace

// Every caller hands over a normalized, nonzero sig: the sum of two aligned significands (at
// least the larger one) and the difference shifted by its leading zeros, x - x being +0 before
// any rounding (extended_add.cpp); a product of two normalized significands shifted to bit 127
// (extended_mul.cpp); a quotient whose dividend is halved when it is the larger
// (extended_div.cpp); the cosine's 1 - z C(z) >= 0.70 and its sine shifted to bit 255, or the
// value just below 1 (extended_cos.cpp); and the reader's products, quotients and words, each
// shifted by its own leading zeros (real_read_scale.h, real_read_scale.cpp). The inline part
// still routes any other sig here, where the assertion names the broken contract.
Extended RoundPackToExtendedRest(bool sign, int32_t exp, uint64_t sig, uint64_t extra) {
  assert((sig & kIntegerBit) != 0 && "round-and-pack takes a normalized significand");
  if (exp <= 0) return RoundPackTiny(sign, exp, sig, extra);
  if (exp >= kExpMax) return Overflow(sign);
  // The top binade, exp == 0x7FFE: a carry out of the significand overflows.
  if (extra == 0) return Pack(sign, exp, sig);
  if (RoundSigInexact(&sig, extra)) return Overflow(sign);
  return Pack(sign, exp, sig);
}

// Both callers hand over a normalized, nonzero sig: ToDouble unpacks a finite nonzero operand
// (a zero never gets here), and the reader's fast path a product of a nonzero token already
// rounded to a normal extended value.
uint64_t RoundPackToDoubleBitsRest(bool sign, int32_t exp, uint64_t sig, bool sticky) {
  assert((sig & kIntegerBit) != 0 && "round-and-pack takes a normalized significand");
  const uint64_t signBit = static_cast<uint64_t>(sign) << 63;
  const int32_t expD = exp - double_format::kExpBiasToExtended;
  if (expD >= double_format::kExpMax) return DoubleOverflow(signBit);
  if (expD <= 0) {
    // Rounded to 53 bits with an unbounded exponent, only all-ones top bits with a low part of
    // at least half carry into the normal range.
    const bool tiny =
        expD < 0 || (sig | 0x7FF) != UINT64_MAX || DoubleRoundBits(sig, sticky) < kDoubleHalfUnit;
    const int64_t dist = 1 - static_cast<int64_t>(expD);
    sig = ShiftRightJam64(sig, dist > 64 ? 64 : static_cast<uint32_t>(dist));
    const uint64_t low = DoubleRoundBits(sig, sticky);
    if (low != 0) RaiseFlags(tiny ? kFloatInexact | kFloatUnderflow : kFloatInexact);
    // A sigD that rounds up to 2^52 becomes the smallest normal by the addition itself.
    return signBit + RoundDoubleSig(sig >> 11, low);
  }
  // The top binade, expD == 0x7FE: a carry out of the significand overflows.
  const uint64_t low = DoubleRoundBits(sig, sticky);
  if (low != 0) RaiseFlags(kFloatInexact);
  const uint64_t bits = (static_cast<uint64_t>(expD - 1) << double_format::kFractionBits) +
                        RoundDoubleSig(sig >> 11, low);
  if (bits >= double_format::kExpMask) return DoubleOverflow(signBit);
  return signBit | bits;
}

}  // namespace rtl::ext
