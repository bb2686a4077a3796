// Internals of the software extended type, shared by its operations, the number reader and the
// cosine. Nothing outside src/rtl includes this header.
//
// Terms used throughout:
// - sign, exp, sig: the fields of a value; exp is biased by 16383, sig holds the integer bit in
//   bit 63. Operands are A and B, the result Z.
// - extra: 64 more significand bits below sig's last place; its top bit is worth half a unit.
// - jam: a right shift that ORs every bit shifted out into the lowest bit kept (the sticky bit),
//   so that rounding still knows the value was not exact.
#pragma once

#include <cstdint>

#include "rtl/extended/extended.h"

namespace rtl::ext {

// __extension__ keeps -Wpedantic quiet about the compiler's 128-bit integer.
__extension__ typedef unsigned __int128 uint128;

inline constexpr int kExpBias = 16383;
inline constexpr int kExpMax = 0x7FFF;  // infinities and NaNs
inline constexpr uint64_t kIntegerBit = 0x8000000000000000u;
inline constexpr uint64_t kQuietBit = 0x4000000000000000u;
// The default NaN an invalid operation delivers when masked (the x87 "real indefinite").
inline constexpr Extended kDefaultNaN = Extended::FromBits(0xFFFF, 0xC000000000000000u);

// Number of leading zero bits; 64 for 0.
inline int CountLeadingZeros64(uint64_t a) {
  return a == 0 ? 64 : __builtin_clzll(a);
}

// a >> dist with the bits shifted out jammed into bit 0; any dist >= 0.
inline uint64_t ShiftRightJam64(uint64_t a, uint32_t dist) {
  if (dist == 0) return a;
  if (dist < 64) return (a >> dist) | ((a << (64 - dist)) != 0);
  return a != 0;
}

// a >> dist with the bits shifted out jammed into bit 0; any dist >= 0.
inline uint128 ShiftRightJam128(uint128 a, uint32_t dist) {
  if (dist == 0) return a;
  if (dist < 128) return (a >> dist) | ((a << (128 - dist)) != 0);
  return a != 0;
}

// Number of leading zero bits of a 128-bit value; 128 for 0.
inline int CountLeadingZeros128(uint128 a) {
  const auto hi = static_cast<uint64_t>(a >> 64);
  return hi != 0 ? CountLeadingZeros64(hi) : 64 + CountLeadingZeros64(static_cast<uint64_t>(a));
}

inline uint128 Join128(uint64_t hi, uint64_t lo) {
  return (static_cast<uint128>(hi) << 64) | lo;
}
inline uint64_t High64(uint128 a) {
  return static_cast<uint64_t>(a >> 64);
}
inline uint64_t Low64(uint128 a) {
  return static_cast<uint64_t>(a);
}

inline Extended Pack(bool sign, int32_t exp, uint64_t sig) {
  return Extended::FromBits(static_cast<uint16_t>((static_cast<unsigned>(sign) << 15) | exp), sig);
}

// ---- Operand classes -----------------------------------------------------------------------

// A finite nonzero value in the normal range: exponent 1..0x7FFE and the integer bit set. Every
// operation tests this first and leaves all other operands to a slower path.
inline bool IsNormalFinite(Extended a) {
  return static_cast<unsigned>(a.exp() - 1) < kExpMax - 1 && (a.sig() & kIntegerBit) != 0;
}
// An encoding no operation accepts: a clear integer bit with a nonzero exponent (an unnormal, a
// pseudo-infinity or a pseudo-NaN). Every operation on it is invalid and gives the default NaN.
inline bool IsUnsupported(Extended a) {
  return a.exp() != 0 && (a.sig() & kIntegerBit) == 0;
}
// A denormal or pseudo-denormal: exponent 0 and a nonzero significand. Operations on it set the
// denormal-operand flag and use its value.
inline bool IsDenormal(Extended a) {
  return a.exp() == 0 && a.sig() != 0;
}
inline bool IsZero(Extended a) {
  return (a.sign_exp() & 0x7FFF) == 0 && a.sig() == 0;
}
inline bool IsInf(Extended a) {
  return a.exp() == kExpMax && a.sig() == kIntegerBit;
}

// The exponent and normalized significand of a finite nonzero value in the supported encodings:
// a denormal gets an exponent of 0 or below, so that sig * 2^(exp - 16383 - 63) stays its value.
struct Unpacked {
  int32_t exp;
  uint64_t sig;
};
inline Unpacked UnpackFinite(Extended a) {
  if (a.exp() != 0) return {a.exp(), a.sig()};
  const int shift = CountLeadingZeros64(a.sig());
  return {1 - shift, a.sig() << shift};
}

// The result of an arithmetic operation of which an operand is a NaN or unsupported, raising
// invalid for a signaling NaN or an unsupported operand. An unsupported operand gives the default
// NaN; of two NaNs the quiet one wins, then the larger significand, then the positive sign; the
// NaN delivered is always quiet. Operand order does not matter.
Extended PropagateNaN(Extended a, Extended b);

// ---- Flags and faults (extended_faults.cpp) -------------------------------------------------

// The state behind the flags, read on every operation and so kept in one place the inline
// routines below can reach. Only extended_faults.cpp and these routines touch it.
struct FloatState {
  unsigned status;    // sticky flags
  unsigned mask;      // as GetFloatMask returns it
  unsigned unmasked;  // the raisable faults that are not masked
  unsigned pending;   // unmasked faults met since the last CheckFaults
};
extern FloatState g_float_state;
// The faults that can be unmasked: the others only ever set their flags.
inline constexpr unsigned kRaisableFaults = kFloatInvalid | kFloatZeroDivide | kFloatOverflow;

// ORs flags into the sticky status. Invalid, zero-divide and overflow that are not masked become
// pending, to be raised by the next CheckFaults.
inline void RaiseFlags(unsigned flags) {
  g_float_state.status |= flags;
  g_float_state.pending |= flags & g_float_state.unmasked;
}
// Throws the pending fault as its exception with this site: invalid before zero-divide before
// overflow. Clears every pending fault, since they all belong to the failed statement. The one
// routine through which every fault is thrown.
[[noreturn]] void ThrowPendingFault(const void* site);
// Raises the pending fault, if any (see ThrowPendingFault).
inline void CheckFaults(const void* site) {
  if (g_float_state.pending != 0) ThrowPendingFault(site);
}

// ---- Round and pack ------------------------------------------------------------------------

// Each routine below has its common case inline, a result well inside the normal range, and the
// rest out of line (extended_round_pack.cpp); the out-of-line one alone handles every case, so
// the inline part is only its first branch, kept where the callers' compilers can see it.

// The whole of RoundPackToExtended, and of RoundPackToDoubleBits (for the cases they leave).
Extended RoundPackToExtendedAny(bool sign, int32_t exp, uint64_t sig, uint64_t extra);
uint64_t RoundPackToDoubleBitsAny(bool sign, int32_t exp, uint64_t sig, bool sticky);

// Whether sig + extra/2^64 rounds up to sig + 1 (extra's top bit is worth half a unit).
inline bool RoundsUp(uint64_t sig, uint64_t extra) {
  constexpr uint64_t kHalf = 0x8000000000000000u;
  return extra > kHalf || (extra == kHalf && (sig & 1) != 0);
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

// A double's significand sigD (integer bit included) rounded by `low`, the 11 bits below its
// last place shifted up over the sticky bit (0x800 is exactly half a unit), ties to even.
inline uint64_t RoundDoubleSig(uint64_t sigD, uint64_t low) {
  return sigD + (low > 0x800 || (low == 0x800 && (sigD & 1) != 0));
}

// The only routine that rounds to the extended format and decides its overflow and underflow.
// The value is (sig + extra / 2^64) * 2^(exp - 16383 - 63), with sig normalized (bit 63 set)
// unless the value is zero; exp may lie anywhere: at 0 or below the value is denormalized (with a
// jam), at 0x7FFF or above it overflows. Rounds to nearest, ties to even, and sets inexact,
// underflow and overflow as an x87 unit does.
inline Extended RoundPackToExtended(bool sign, int32_t exp, uint64_t sig, uint64_t extra) {
  // Below the top binade even a carry out of the significand stays finite.
  if (static_cast<uint32_t>(exp - 1) < kExpMax - 2 && (sig & kIntegerBit) != 0) {
    if (extra == 0) return Pack(sign, exp, sig);
    if (RoundSigInexact(&sig, extra)) ++exp;
    return Pack(sign, exp, sig);
  }
  return RoundPackToExtendedAny(sign, exp, sig, extra);
}
// The same for a sig that need not be normalized: shifts it left first (sig and extra as one).
Extended NormRoundPackToExtended(bool sign, int32_t exp, uint64_t sig, uint64_t extra);

// The only routine that rounds to double. The value is (sig + sticky) * 2^(exp - 16383 - 63) with
// sig normalized unless zero, `sticky` meaning "more nonzero bits lie below sig". Returns the bits
// of the double, subnormals and overflow included, setting inexact, underflow and overflow.
inline uint64_t RoundPackToDoubleBits(bool sign, int32_t exp, uint64_t sig, bool sticky) {
  // The double's biased exponent: the extended bias is 16383, the double's 1023.
  const int32_t expD = exp - (kExpBias - 1023);
  // A normal result below the largest binade, which no rounding can carry out of the range.
  if (static_cast<uint32_t>(expD - 1) < 0x7FD && (sig & kIntegerBit) != 0) {
    // The 11 bits below the double's last place, shifted up over the sticky bit: 0x800 is then
    // exactly half a unit.
    const uint64_t low = ((sig & 0x7FF) << 1) | sticky;
    if (low != 0) RaiseFlags(kFloatInexact);
    // sigD holds the integer bit, which adds one to the exponent field, and a carry to 2^53 adds
    // one more: both land right.
    return (static_cast<uint64_t>(sign) << 63) |
           ((static_cast<uint64_t>(expD - 1) << 52) + RoundDoubleSig(sig >> 11, low));
  }
  return RoundPackToDoubleBitsAny(sign, exp, sig, sticky);
}

// ---- Unchecked operations ------------------------------------------------------------------
// The same results as the public operators of extended.h, raising flags only: a fault becomes
// pending and is thrown by the caller's CheckFaults. Routines of the run-time that compute in
// several steps (the reader, the cosine) call these and check once, with their own call site.

Extended Add(Extended a, Extended b);
Extended Sub(Extended a, Extended b);
Extended Mul(Extended a, Extended b);
Extended Div(Extended a, Extended b);
bool Equal(Extended a, Extended b);      // quiet
bool Less(Extended a, Extended b);       // signaling
bool LessEqual(Extended a, Extended b);  // signaling
Extended FromDouble(double value);
double ToDouble(Extended a);
Extended Cos(Extended a);

// NaN handling: is a NaN (exponent all ones, fraction below the integer bit nonzero).
inline bool IsNaN(Extended a) {
  return a.exp() == kExpMax && (a.sig() & ~kIntegerBit) != 0;
}
inline bool IsSignalingNaN(Extended a) {
  return IsNaN(a) && (a.sig() & kQuietBit) == 0;
}

}  // namespace rtl::ext
