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

// The default NaN an invalid operation delivers when masked (the x87 "real indefinite").
inline constexpr Extended kDefaultNaN = Extended::FromBits(0xFFFF, 0xC000000000000000u);

// ---- Operand classes -----------------------------------------------------------------------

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
