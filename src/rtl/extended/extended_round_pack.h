// Round and pack: the only code that rounds to the extended format or to double, decides
// overflow and underflow, and raises inexact. The common cases are inline here, for the
// operations' inline parts (extended_inline.h), the out-of-line operations and the reader; the
// rest is in extended_round_pack.cpp.
#pragma once

#include <cstdint>

#include "rtl/base/compiler.h"
#include "rtl/base/formats.h"
#include "rtl/base/uint128.h"
#include "rtl/extended/extended.h"
#include "rtl/extended/extended_flags.h"

namespace rtl::ext {

using extended_format::kExpMax;
using extended_format::kIntegerBit;

inline Extended Pack(bool sign, int32_t exp, uint64_t sig) {
  return Extended::FromBits(static_cast<uint16_t>((static_cast<unsigned>(sign) << 15) | exp), sig);
}

// ---- Round and pack ------------------------------------------------------------------------
//
// One routine for each format is the only code that rounds to it and decides its overflow and
// underflow. Each is written in two parts: the common case, a normalized result well inside the
// normal range, inline here where the callers' compilers can see it; and an out-of-line
// continuation (extended_round_pack.cpp) that takes over exactly where the inline part stops,
// for a result in the top binade or beyond and a result below the normal range. Both take a
// normalized significand (bit 63 set), which every caller has; the continuations assert it. Both
// round to nearest with ties to even and set inexact, underflow (tininess after rounding, as the
// x87 unit detects it) and overflow. The inline variants after them are the same common cases for
// fast paths that have proved part of what they test (the sum of +, the product of * and the
// quotient of / inline, the reader's two roundings in one step): no other code rounds to either
// format or raises inexact.

// The continuations: only the inline routines below call them.
Extended RoundPackToExtendedRest(bool sign, int32_t exp, uint64_t sig, uint64_t extra);
uint64_t RoundPackToDoubleBitsRest(bool sign, int32_t exp, uint64_t sig, bool sticky);

// Whether sig + extra/2^64 rounds up to sig + 1, ties to even. Without a branch: extra + (half
// - 1) + the last bit of sig carries out of 64 bits exactly when extra lies above half, or at
// half with sig odd.
inline bool RoundsUp(uint64_t sig, uint64_t extra) {
  const uint64_t bias = kHalfUnit64 - 1 + (sig & 1);
  return extra + bias < extra;
}

// Rounds sig + extra/2^64, extra nonzero, to sig's last place and raises inexact. Returns true
// when the sum carried out of the top: sig is then 2^63 and the exponent must go up by one.
inline bool RoundSigInexact(uint64_t* sig, uint64_t extra) {
  RaiseFlags(kFloatInexact);
  *sig += RoundsUp(*sig, extra);
  if (*sig != 0) return false;
  *sig = kIntegerBit;
  return true;
}

// The 11 bits of an extended significand below a double's last place, shifted up over the
// sticky bit, so that 0x800 is exactly half a unit of the double.
inline uint64_t DoubleRoundBits(uint64_t sig, bool sticky) {
  return ((sig & 0x7FF) << 1) | static_cast<uint64_t>(sticky);
}
inline constexpr uint64_t kDoubleHalfUnit = 0x800;

// A double's significand sigD (integer bit included) rounded by DoubleRoundBits, ties to even.
// Without a branch: low + (half - 1) + the last bit of sigD reaches 2 halves exactly when low
// lies above half, or at half with sigD odd; low < 2 halves keeps the sum below 4 halves.
inline uint64_t RoundDoubleSig(uint64_t sigD, uint64_t low) {
  return sigD + (low + (kDoubleHalfUnit - 1) + (sigD & 1)) / (2 * kDoubleHalfUnit);
}

// The bits of a normal double below the largest binade: expD its biased exponent (1 to 0x7FD),
// sigD its significand with the integer bit 2^52, which adds one to the exponent field, or 2^53
// after a rounding carried, which adds one more: both land right. Packs, never rounds.
inline uint64_t PackDoubleBits(bool sign, int32_t expD, uint64_t sigD) {
  return (static_cast<uint64_t>(sign) << 63) |
         ((static_cast<uint64_t>(expD - 1) << double_format::kFractionBits) + sigD);
}

// Exponents from 1 to 0x7FFD, below the top binade: a normalized value with one stays normal and
// finite when rounded, even where the rounding carries out of its significand.
inline bool IsBelowTopBinade(int32_t exp) {
  return static_cast<uint32_t>(exp - 1) < kExpMax - 2;
}

// The value (sig + extra / 2^64) * 2^(exp - 16383 - 63) rounded to the extended format. sig is
// normalized (bit 63 set); exp may lie anywhere: at 0 or below the value is denormalized (with a
// jam), at 0x7FFF or above it overflows.
inline Extended RoundPackToExtended(bool sign, int32_t exp, uint64_t sig, uint64_t extra) {
  // Without a branch on the data: whether the result is exact, rounds up or carries out of the
  // significand is a coin toss to the predictor.
  if (IsBelowTopBinade(exp) && (sig & kIntegerBit) != 0) {
    RaiseFlagsIf<kFloatInexact>(extra != 0);
    // The unit added to exp and sig as one number: a carry out of sig leaves it 0 and takes the
    // exponent one up, and the integer bit, set on every normalized sig, makes the 0 2^63.
    const uint128 rounded =
        Join128(static_cast<uint32_t>(exp), sig) + static_cast<uint128>(RoundsUp(sig, extra));
    return Pack(sign, static_cast<int32_t>(High64(rounded)), Low64(rounded) | kIntegerBit);
  }
  return RoundPackToExtendedRest(sign, exp, sig, extra);
}

// The value (sig + sticky) * 2^(exp - 16383 - 63), sig normalized and `sticky` meaning "more
// nonzero bits lie below sig", rounded to double; returns the double's bits, subnormals and
// overflow included.
inline uint64_t RoundPackToDoubleBits(bool sign, int32_t exp, uint64_t sig, bool sticky) {
  const int32_t expD = exp - double_format::kExpBiasToExtended;
  // A normal result below the largest binade, which no rounding can carry out of the range.
  if (static_cast<uint32_t>(expD - 1) < double_format::kExpMax - 2 && (sig & kIntegerBit) != 0) {
    const uint64_t low = DoubleRoundBits(sig, sticky);
    RaiseFlagsIf<kFloatInexact>(low != 0);
    return PackDoubleBits(sign, expD, RoundDoubleSig(sig >> 11, low));
  }
  return RoundPackToDoubleBitsRest(sign, exp, sig, sticky);
}

// ---- Round and pack for a caller that knows more ---------------------------------------------
//
// The common cases above, each for a fast path that has already proved what the routine would
// test, or that holds its value in another form: the same rounding, the same flags, in the
// instructions that form suits. Each states what its caller must have proved; outside that it
// would be wrong, so a caller that cannot prove it calls the routines above.

// RoundPackToExtended for a result the caller knows to stay normal and finite: exp at least 1,
// and below the top binade unless the rounding cannot carry out of sig. Nothing is tested. sig
// (normalized) and extra
// as one 128-bit number plus half a unit less one plus sig's last bit carry into sig as RoundsUp
// does; a carry out of sig leaves it 0, which takes the exponent one up and which the integer
// bit makes 2^63.
RTL_ALWAYS_INLINE Extended RoundPackInRangeToExtended(bool sign, int32_t exp, uint64_t sig,
                                                      uint64_t extra) {
  RaiseFlagsIf<kFloatInexact>(extra != 0);
  const uint128 rounded = Join128(sig, extra) + (kHalfUnit64 - 1 + (sig & 1));
  const uint32_t carry = static_cast<uint32_t>(High64(rounded) < sig);
  return Pack(sign, static_cast<int32_t>(static_cast<uint32_t>(exp) + carry),
              High64(rounded) | kIntegerBit);
}

// RoundPackToExtended for a quotient q of two normalized significands (the dividend halved when
// it was the larger, so that q is normalized) with its remainder r < divisor: the bits below q
// are r / divisor. For an exponent below the top binade, which the caller has tested: q rounds up
// when r lies above half the divisor (2r > divisor, as r > divisor - r), with no branch on the
// data. The remainder never lies at half: 2r == divisor would make 2 * dividend ==
// (2q + 1) * divisor, and the dividend's factor 2^63 or 2^64 cannot divide an odd number times a
// divisor below 2^64. Nor does rounding up carry out of the top: q == 2^64 - 1 with r above half
// would need the ratio of the significands above 2 - 2^-64 (halved) or at least 1 - 2^-64 (not
// halved), and no two 64-bit significands give either.
RTL_ALWAYS_INLINE Extended RoundPackQuotientInRangeToExtended(bool sign, int32_t exp, uint64_t q,
                                                              uint64_t r, uint64_t divisor) {
  RaiseFlagsIf<kFloatInexact>(r != 0);
  return Pack(sign, exp, q + (r > divisor - r));
}

// The same for any exponent: at 0 or below, or from the top binade on, the remainder stands for
// the bits below q in RoundPackToExtendedRest.
RTL_ALWAYS_INLINE Extended RoundPackQuotientToExtended(bool sign, int32_t exp, uint64_t q,
                                                       uint64_t r, uint64_t divisor) {
  const uint64_t rest = divisor - r;
  if (IsBelowTopBinade(exp)) [[likely]]
    return RoundPackQuotientInRangeToExtended(sign, exp, q, r, divisor);
  // extra stands for the remainder: 0, below half (1), half, or above half.
  const uint64_t extra = r == 0 ? 0 : r < rest ? 1 : r == rest ? kHalfUnit64 : UINT64_MAX;
  return RoundPackToExtendedRest(sign, exp, q, extra);
}

// RoundPackToExtended followed by RoundPackToDoubleBits with no sticky bit, in one step, with the
// bits and flags of the two: for a value whose extended rounding is normal and below the top
// binade and whose double is normal and below the largest binade (expD == exp - 15360 in
// [1, 0x7FD]), as the caller must know. The 11 bits below the double's last place once rounded to
// extended lie in [0, 2^11], the last where the extended rounding carried into the double's last
// place.
RTL_ALWAYS_INLINE uint64_t RoundPackTwiceToDoubleBits(bool sign, int32_t exp, uint64_t sig,
                                                      uint64_t extra) {
  const uint64_t low = (sig & 0x7FF) + (RoundsUp(sig, extra) ? 1 : 0);
  if ((extra | (low & 0x7FF)) != 0) RaiseFlags(kFloatInexact);
  return PackDoubleBits(sign, exp - double_format::kExpBiasToExtended,
                        RoundDoubleSig(sig >> 11, low << 1));
}

// A double whose rounding the caller has decided from bits it holds, as an inexact result: sigD
// the significand cut below its last place (integer bit 2^52 included), up 1 where it rounds up
// and 0 where it rounds down; expD as for PackDoubleBits. The caller must know the value inexact
// and its double normal and below the largest binade.
RTL_ALWAYS_INLINE uint64_t RoundPackDecidedToDoubleBits(bool sign, int32_t expD, uint64_t sigD,
                                                        uint64_t up) {
  RaiseFlags(kFloatInexact);
  return PackDoubleBits(sign, expD, sigD + up);
}

}  // namespace rtl::ext
