// Internals of the software extended type, shared by its operations, the number reader and the
// cosine. Only the layers above the extended type's (the converters) include it, never a program.
// The terms sign, exp, sig and extra are those of rtl/base/formats.h, jam that of uint128.h.
#pragma once

#include <cstdint>

#include "rtl/base/compiler.h"
#include "rtl/base/formats.h"
#include "rtl/base/select.h"
#include "rtl/base/uint128.h"
#include "rtl/extended/extended.h"

namespace rtl::ext {

using extended_format::kExpBias;
using extended_format::kExpMax;
using extended_format::kIntegerBit;
using extended_format::kQuietBit;
// The default NaN an invalid operation delivers when masked (the x87 "real indefinite").
inline constexpr Extended kDefaultNaN = Extended::FromBits(0xFFFF, 0xC000000000000000u);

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
// Exponent all ones and a nonzero fraction below the integer bit. Also true of a pseudo-NaN
// (integer bit clear), so that callers test IsUnsupported first or alongside.
inline bool IsNaN(Extended a) {
  return a.exp() == kExpMax && (a.sig() & ~kIntegerBit) != 0;
}
// A NaN whose quiet bit, the bit below the integer bit, is clear.
inline bool IsSignalingNaN(Extended a) {
  return IsNaN(a) && (a.sig() & kQuietBit) == 0;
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
// pending, to be raised by the next CheckFaults. The status is stored only when it changes: a
// store on every operation would chain each operation to the one before through memory. Only
// raisable faults can be unmasked, so for flags that hold none (inexact, underflow, denormal)
// the compiler drops the update of the pending faults.
inline void RaiseFlags(unsigned flags) {
  const unsigned status = g_float_state.status;
  if ((status | flags) != status) g_float_state.status = status | flags;
  const unsigned raisable = flags & kRaisableFaults;
  if (raisable != 0) g_float_state.pending |= raisable & g_float_state.unmasked;
}
// RaiseFlags(kFlags) where cond holds, for flags that are never unmasked (inexact, underflow,
// denormal). cond is not a branch: whether a result is exact follows the data, which no
// predictor learns. The one branch, on the sticky status, is taken only while a flag is still
// clear, so that the caller's common case runs straight on: a jump around the rare store costs a
// host that fetches past one taken branch a cycle as much as the store itself would.
template <unsigned kFlags>
inline void RaiseFlagsIf(bool cond) {
  static_assert((kFlags & kRaisableFaults) == 0, "a fault that can be unmasked needs RaiseFlags");
  const unsigned status = g_float_state.status;
  if ((status & kFlags) != kFlags) [[unlikely]]
    g_float_state.status = status | (kFlags & MaskFromBit<unsigned>(cond));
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
//
// One routine for each format is the only code that rounds to it and decides its overflow and
// underflow. Each is written in two parts: the common case, a normalized result well inside the
// normal range, inline here where the callers' compilers can see it; and an out-of-line
// continuation (extended_round_pack.cpp) that takes over exactly where the inline part stops,
// for a result in the top binade or beyond and a result below the normal range. Both take a
// normalized significand (bit 63 set), which every caller has; the continuations assert it. Both
// round to nearest with ties to even and set inexact, underflow (tininess after rounding, as the
// x87 unit detects it) and overflow. The inline variants after them are the same common cases for
// fast paths that have proved part of what they test (the sum of +, the quotient of /, the
// reader's two roundings in one step): no other code rounds to either format or raises inexact.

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

// The value (sig + extra / 2^64) * 2^(exp - 16383 - 63) rounded to the extended format. sig is
// normalized (bit 63 set); exp may lie anywhere: at 0 or below the value is denormalized (with a
// jam), at 0x7FFF or above it overflows.
inline Extended RoundPackToExtended(bool sign, int32_t exp, uint64_t sig, uint64_t extra) {
  // Below the top binade even a carry out of the significand stays finite.
  // Without a branch on the data: whether the result is exact, rounds up or carries out of the
  // significand is a coin toss to the predictor.
  if (static_cast<uint32_t>(exp - 1) < kExpMax - 2 && (sig & kIntegerBit) != 0) {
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

// RoundPackToExtended for a result whose exponent the caller knows to lie in [1, 0x7FFD]: even a
// carry out of the significand then stays normal and finite, so nothing is tested. sig and extra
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
// are r / divisor. Where exp lies below the top binade and above 0 nothing is tested on the
// data: q rounds up when r lies above half the divisor (2r > divisor, as r > divisor - r). The
// remainder never lies at half: 2r == divisor would make 2 * dividend == (2q + 1) * divisor, and
// the dividend's factor 2^63 or 2^64 cannot divide an odd number times a divisor below 2^64. Nor
// does rounding up carry out of the top: q == 2^64 - 1 with r above half would need the ratio of
// the significands above 2 - 2^-64 (halved) or at least 1 - 2^-64 (not halved), and no two
// 64-bit significands give either.
RTL_ALWAYS_INLINE Extended RoundPackQuotientToExtended(bool sign, int32_t exp, uint64_t q,
                                                       uint64_t r, uint64_t divisor) {
  const uint64_t rest = divisor - r;
  if (static_cast<uint32_t>(exp - 1) < kExpMax - 2) [[likely]] {
    RaiseFlagsIf<kFloatInexact>(r != 0);
    return Pack(sign, exp, q + (r > rest));
  }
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

// ---- Unchecked operations ------------------------------------------------------------------
// The results of the public operations of extended.h, raising flags only: a fault is left
// pending, to be thrown by the caller's CheckFaults. Each public operation is made from one of
// these by Checked (below), in the unchecked one's own file so that it inlines there; routines
// of the run-time that compute in several steps (the reader, the cosine) call these and check
// once, with their own call site.

Extended UncheckedAdd(Extended a, Extended b);
Extended UncheckedSub(Extended a, Extended b);
Extended UncheckedMul(Extended a, Extended b);
Extended UncheckedDiv(Extended a, Extended b);
bool UncheckedEqual(Extended a, Extended b);      // quiet
bool UncheckedLess(Extended a, Extended b);       // signaling
bool UncheckedLessEqual(Extended a, Extended b);  // signaling
Extended UncheckedFromDouble(double value);
double UncheckedToDouble(Extended a);
Extended UncheckedCos(Extended a);

// `unchecked` on the arguments, then the check of what it left pending, as one statement of the
// caller. Each public operation is a function that is never inlined (RTL_NOINLINE) and returns
// Checked<Unchecked...>(...): Checked itself is always inlined into it, so that RTL_CALL_SITE
// here names the program's own statement, and the site is computed only on the path that throws.
// (ToDouble returns its common case, which can leave no fault pending, before any check.)
template <auto unchecked, class... Args>
RTL_ALWAYS_INLINE auto Checked(const Args&... args) {
  const auto z = unchecked(args...);
  // CheckFaults, with the call site read on the throwing path alone.
  if (g_float_state.pending != 0) [[unlikely]]
    ThrowPendingFault(RTL_CALL_SITE());
  return z;
}

}  // namespace rtl::ext
