// The 80-bit extended floating-point type, in software.
//
// Format: sign (1 bit), biased exponent (15 bits, bias 16383), significand (64 bits with an
// explicit integer bit). Every operation rounds to nearest with ties to even at 64 bits, using
// integer arithmetic only, so that results are the same bits on every CPU whatever the state of
// its floating-point unit.
//
// Faults follow the exception model of an x87 unit loaded with control word 0x1332: invalid
// operation, division by zero and overflow are unmasked and raise EInvalidOp, EZeroDivide and
// EOverflow (errors.h) from the operation that met them; denormal operands, underflow and inexact
// results only set their status flags and deliver the default result. Tests may mask every fault
// (SetFloatMask(kFloatAllFaults)) to compare default results with a reference.
//
// Operands that are not canonical encodings (an unnormal, a pseudo-NaN or a pseudo-infinity, all
// with a clear integer bit and a nonzero exponent) are invalid operands; a pseudo-denormal
// (exponent 0 with the integer bit set) is read as the value it encodes.
#pragma once

#include <cstdint>

#include "rtl/base/compiler.h"
#include "rtl/extended/extended_flags.h"

namespace rtl {

class Extended {
 public:
  // +0.
  constexpr Extended() = default;

  // The value with these fields: sign_exp holds the sign in bit 15 and the biased exponent below
  // it; sig is the whole 64-bit significand, integer bit included.
  // Example: FromBits(0x3FFF, 0x8000000000000000) is 1.0.
  static constexpr Extended FromBits(uint16_t sign_exp, uint64_t sig) {
    Extended z;
    z.sign_exp_ = sign_exp;
    z.sig_ = sig;
    return z;
  }

  // The exact value of a double, subnormals included (a signaling NaN raises invalid and becomes
  // quiet, as loading it into an x87 register does).
  RTL_NO_MERGE static Extended FromDouble(double value);

  // The exact value of an integer, as the x87's FILD loads it: never rounds, raises no flag.
  static Extended FromInt32(int32_t value);

  constexpr uint16_t sign_exp() const { return sign_exp_; }
  constexpr uint64_t sig() const { return sig_; }
  constexpr bool sign() const { return (sign_exp_ >> 15) != 0; }
  constexpr int exp() const { return sign_exp_ & 0x7FFF; }

  friend constexpr bool SameBits(Extended a, Extended b) {
    return a.sign_exp_ == b.sign_exp_ && a.sig_ == b.sig_;
  }

 private:
  uint64_t sig_ = 0;
  uint16_t sign_exp_ = 0;
};

// Arithmetic, each rounded once to nearest-even at 64 bits. Division of a nonzero finite value by
// zero raises zero-divide; 0/0, inf-inf, 0*inf and the like raise invalid; a result beyond the
// extended range raises overflow. * and / are inline: the common case is computed in the caller's
// code, every other case calls the whole operation out of line (extended_inline.h). + and - are
// calls: inlined into a caller's loop, their 128-bit steps cost more than the call.
RTL_NO_MERGE Extended operator+(Extended a, Extended b);
RTL_NO_MERGE Extended operator-(Extended a, Extended b);
RTL_ALWAYS_INLINE Extended operator*(Extended a, Extended b);
RTL_ALWAYS_INLINE Extended operator/(Extended a, Extended b);
// Sign change, exact; never faults, NaNs included.
Extended operator-(Extended a);

// Comparisons of values (+0 == -0). == and != are quiet: only a signaling NaN operand raises
// invalid. <, <=, > and >= raise invalid for any NaN operand; when masked, they are then false.
RTL_NO_MERGE bool operator==(Extended a, Extended b);
RTL_NO_MERGE bool operator!=(Extended a, Extended b);
RTL_NO_MERGE bool operator<(Extended a, Extended b);
RTL_NO_MERGE bool operator<=(Extended a, Extended b);
RTL_NO_MERGE bool operator>(Extended a, Extended b);
RTL_NO_MERGE bool operator>=(Extended a, Extended b);

// The value rounded to the nearest double, ties to even, as storing it into a double variable
// does: a result below the normal range becomes a subnormal or zero silently; a finite value that
// rounds beyond the largest double raises overflow (masked: an infinity). NaNs stay NaN (a
// signaling one raises invalid); infinities stay infinite. Inline, as the operations above.
RTL_ALWAYS_INLINE double ToDouble(Extended a);

// The cosine, within one unit in the last place of the 64-bit significand, for every finite
// argument below 2^63 in magnitude. Infinities and arguments from 2^63 up raise invalid (masked:
// the default NaN); a NaN gives a quiet NaN.
RTL_NO_MERGE Extended Cos(Extended a);

// The class of an encoding, as the x87's FXAM examines it (the sign is sign()). Each encoding has
// exactly one class:
//   kSignalingNaN, kQuietNaN  exponent all ones, integer bit set, fraction nonzero; quiet when
//                             the bit below the integer bit is set
//   kInfinity                 exponent all ones, integer bit set, fraction zero
//   kZero                     exponent and significand zero
//   kDenormal                 exponent zero, significand nonzero: a denormal, or a
//                             pseudo-denormal (integer bit set), which FXAM also calls denormal
//                             and every operation reads as the value it encodes
//   kNormal                   exponent 1..0x7FFE, integer bit set
//   kUnsupported              exponent nonzero, integer bit clear: an unnormal, a pseudo-NaN or
//                             a pseudo-infinity, which every operation rejects as invalid
enum class ExtendedClass {
  kSignalingNaN,
  kQuietNaN,
  kInfinity,
  kZero,
  kDenormal,
  kNormal,
  kUnsupported,
};
// Never raises a flag, a signaling NaN included.
ExtendedClass Classify(Extended a);

}  // namespace rtl

// The common cases of the operations above, inline (extended_inline.h).
#include "rtl/extended/extended_inline.h"
