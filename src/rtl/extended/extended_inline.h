// The inline parts of the extended type: the common cases of *, / and the store to double, which
// every caller of extended.h compiles into its own code, rounding through extended_round_pack.h.
// Every other case (special operands, denormals, a result near either end of the range, every
// fault) is a call of the whole operation out of line (Checked*), which reads its caller's site:
// its return address lies in the caller's statement, inlined there.
//
// Included by extended.h, after the type and the operations' declarations.
#pragma once

#include <cstdint>

#include "rtl/base/compiler.h"
#include "rtl/base/formats.h"
#include "rtl/base/select.h"
#include "rtl/base/uint128.h"
#include "rtl/extended/extended.h"
#include "rtl/extended/extended_flags.h"
#include "rtl/extended/extended_round_pack.h"

namespace rtl::ext {

using extended_format::kExpBias;
using extended_format::kExpMax;
using extended_format::kIntegerBit;
using extended_format::kQuietBit;

// A finite nonzero value in the normal range: exponent 1..0x7FFE and the integer bit set. Every
// operation tests this first and leaves all other operands to a slower path.
inline bool IsNormalFinite(Extended a) {
  return static_cast<unsigned>(a.exp() - 1) < kExpMax - 1 && (a.sig() & kIntegerBit) != 0;
}
// The exponent and normalized significand of a finite nonzero value in the supported encodings:
// a denormal gets an exponent of 0 or below, so that sig * 2^(exp - 16383 - 63) stays its value.
struct Unpacked {
  int32_t exp;
  uint64_t sig;
};

// ---- The operations' common cases ---------------------------------------------------------

// The whole operations out of line, each with its fault check (extended_mul.cpp, ...): what the
// inline operators below call for every case but the common one, and the called form the
// benchmarks time beside them. Never inlined and never merged, so that the return address each
// reads as its site lies in its caller's statement.
RTL_NO_MERGE Extended CheckedMul(Extended a, Extended b);
RTL_NO_MERGE Extended CheckedDiv(Extended a, Extended b);
RTL_NO_MERGE double CheckedToDouble(Extended a);

// * and /.

// A normalized significand with the 64 bits below it, and its exponent: the value
// (sig + extra / 2^64) * 2^(exp - 16383 - 63), not yet rounded.
struct Wide {
  int32_t exp;
  uint64_t sig;
  uint64_t extra;
};

// The product of two normalized significands with their exponents, exact: in [2^126, 2^128)
// before the normalizing shift of 0 or 1 place.
RTL_ALWAYS_INLINE Wide MulFinite(Unpacked a, Unpacked b) {
  uint128 product = Mul64To128(a.sig, b.sig);
  const int shift = static_cast<int>(High64(product) >> 63) ^ 1;
  product <<= shift;
  return {a.exp + b.exp - (kExpBias - 1) - shift, High64(product), Low64(product)};
}

// The 64-bit quotient of two normalized significands with its remainder and exponent.
struct Quotient {
  int32_t exp;
  uint64_t q;
  uint64_t r;
};
RTL_ALWAYS_INLINE Quotient DivFinite(Unpacked a, Unpacked b) {
  // sigA / sigB lies in (1/2, 2): halve the dividend when it is the larger, so that the 64-bit
  // quotient has its integer bit set.
  const uint64_t ge = a.sig >= b.sig;
  const QuotientRemainder qr = DivRem128By64(a.sig >> ge, (a.sig & ge) << 63, b.sig);
  return {a.exp - b.exp + (kExpBias - 1) + static_cast<int32_t>(ge), qr.quotient, qr.remainder};
}

// The store to double.

// A normal extended value whose double is normal and below the largest binade (the common case of
// RoundPackToDoubleBits), tested on the fields as they are. Its rounding raises inexact at most,
// which is never unmasked. Both conditions in one test (&, not &&): one branch, not two.
inline bool IsCommonToDouble(Extended a) {
  const int32_t expD = a.exp() - double_format::kExpBiasToExtended;
  return (static_cast<uint32_t>(expD - 1) < double_format::kExpMax - 2) & ((a.sig() >> 63) != 0);
}
inline double CommonToDouble(Extended a) {
  return BitCast<double>(RoundPackToDoubleBits(a.sign(), a.exp(), a.sig(), false));
}

}  // namespace rtl::ext

namespace rtl {

// Each operation's common case can raise inexact at most, which is never unmasked: it needs no
// fault check. Every other case calls the whole operation out of line, which checks. Always
// inlined, unoptimized builds too: the call's return address, the fault's site, must lie in the
// caller's statement.

// A product or quotient of normal operands whose exponent lies below the top binade rounds
// normal and finite.
RTL_ALWAYS_INLINE Extended operator*(Extended a, Extended b) {
  if (ext::IsNormalFinite(a) && ext::IsNormalFinite(b)) [[likely]] {
    const ext::Wide z = ext::MulFinite({a.exp(), a.sig()}, {b.exp(), b.sig()});
    if (ext::IsBelowTopBinade(z.exp)) [[likely]]
      return ext::RoundPackInRangeToExtended(a.sign() != b.sign(), z.exp, z.sig, z.extra);
  }
  return ext::CheckedMul(a, b);
}

RTL_ALWAYS_INLINE Extended operator/(Extended a, Extended b) {
  if (ext::IsNormalFinite(a) && ext::IsNormalFinite(b)) [[likely]] {
    const ext::Quotient z = ext::DivFinite({a.exp(), a.sig()}, {b.exp(), b.sig()});
    if (ext::IsBelowTopBinade(z.exp)) [[likely]]
      return ext::RoundPackQuotientInRangeToExtended(a.sign() != b.sign(), z.exp, z.q, z.r,
                                                     b.sig());
  }
  return ext::CheckedDiv(a, b);
}

RTL_ALWAYS_INLINE double ToDouble(Extended a) {
  if (ext::IsCommonToDouble(a)) [[likely]]
    return ext::CommonToDouble(a);
  return ext::CheckedToDouble(a);
}

}  // namespace rtl
