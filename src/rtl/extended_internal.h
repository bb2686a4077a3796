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

#include "rtl/extended.h"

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
inline int CountLeadingZeros64(uint64_t a) { return a == 0 ? 64 : __builtin_clzll(a); }

// a >> dist with the bits shifted out jammed into bit 0; any dist >= 0.
inline uint64_t ShiftRightJam64(uint64_t a, uint32_t dist) {
  if (dist == 0) return a;
  if (dist < 64) return (a >> dist) | ((a << (64 - dist)) != 0);
  return a != 0;
}

// ---- Flags and faults (extended_faults.cpp) -------------------------------------------------

// ORs flags into the sticky status. Invalid, zero-divide and overflow that are not masked become
// pending, to be raised by the next CheckFaults.
void RaiseFlags(unsigned flags);
// Raises the pending fault, if any, as its exception with this site: invalid before zero-divide
// before overflow. Clears what it raises. The one routine through which every fault is thrown.
void CheckFaults(const void* site);

// ---- Round and pack ------------------------------------------------------------------------

// The only routine that rounds to the extended format and decides its overflow and underflow.
// The value is (sig + extra / 2^64) * 2^(exp - 16383 - 63), with sig normalized (bit 63 set)
// unless the value is zero; exp may lie anywhere: at 0 or below the value is denormalized (with a
// jam), at 0x7FFF or above it overflows. Rounds to nearest, ties to even, and sets inexact,
// underflow and overflow as an x87 unit does.
Extended RoundPackToExtended(bool sign, int32_t exp, uint64_t sig, uint64_t extra);
// The same for a sig that need not be normalized: shifts it left first (sig and extra as one).
Extended NormRoundPackToExtended(bool sign, int32_t exp, uint64_t sig, uint64_t extra);

// The only routine that rounds to double. The value is (sig + sticky) * 2^(exp - 16383 - 63) with
// sig normalized unless zero, `sticky` meaning "more nonzero bits lie below sig". Returns the bits
// of the double, subnormals and overflow included, setting inexact, underflow and overflow.
uint64_t RoundPackToDoubleBits(bool sign, int32_t exp, uint64_t sig, bool sticky);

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
inline bool IsSignalingNaN(Extended a) { return IsNaN(a) && (a.sig() & kQuietBit) == 0; }

}  // namespace rtl::ext
