// MPFR as the exact reference of the extended type's finite arithmetic: each result is computed
// at 64 bits (53 for doubles) with an unbounded exponent, then brought into the format's range
// with mpfr_check_range and mpfr_subnormalize, which round once.
#pragma once

#if defined(RTL_HAVE_MPFR)

#include <bit>
#include <cstdint>
// mpfr.h declares its uintmax_t functions only after <cstdint>.
#include <mpfr.h>

#include "extended_values.h"
#include "rtl/base/compiler.h"
#include "rtl/extended/extended.h"

namespace rtl::test::mpfr {

// The result with inexact, underflow, overflow, zero-divide and invalid; never denormal.
using Result = test::Result;

// Variables of 64 bits' precision in MPFR's default (practically unbounded) exponent range.
class Reference {
 public:
  Reference() {
    mpfr_inits2(64, a_, b_, z_, scaled_, static_cast<mpfr_ptr>(nullptr));
    mpfr_init2(d_, 53);
  }
  ~Reference() { mpfr_clears(a_, b_, z_, scaled_, d_, static_cast<mpfr_ptr>(nullptr)); }
  Reference(const Reference&) = delete;
  Reference& operator=(const Reference&) = delete;

  using Operation = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_srcptr, mpfr_rnd_t);
  using UnaryOperation = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);

  // Finite operands only (no NaN, infinity or unsupported encoding).
  Result Binary(Operation operation, Extended a, Extended b) {
    Set(a_, a);
    Set(b_, b);
    mpfr_clear_flags();
    return Rounded(operation(z_, a_, b_, MPFR_RNDN));
  }
  Result Unary(UnaryOperation operation, Extended a) {
    Set(a_, a);
    mpfr_clear_flags();
    return Rounded(operation(z_, a_, MPFR_RNDN));
  }

  // The double nearest to a finite a, as bits, with inexact, underflow and overflow.
  uint64_t ToDouble(Extended a, unsigned* flags) {
    Set(a_, a);
    mpfr_clear_flags();
    int ternary = mpfr_set(d_, a_, MPFR_RNDN);
    const bool tiny = IsTiny(d_, -1022);
    const Range range(-1073, 1024);
    ternary = mpfr_check_range(d_, ternary, MPFR_RNDN);
    ternary = mpfr_subnormalize(d_, ternary, MPFR_RNDN);
    *flags = Flags(ternary, tiny);
    const double value = mpfr_get_d(d_, MPFR_RNDN);
    return rtl::BitCast<uint64_t>(value);
  }

  // The exact value of a finite a.
  void Set(mpfr_ptr x, Extended a) {
    const int exp = a.exp() == 0 ? 1 : a.exp();
    mpfr_set_uj_2exp(x, a.sig(), exp - 16383 - 63, MPFR_RNDN);
    if (a.sign()) mpfr_neg(x, x, MPFR_RNDN);
  }

 private:
  // Sets MPFR's exponent range for its lifetime.
  class Range {
   public:
    Range(mpfr_exp_t emin, mpfr_exp_t emax) : emin_(mpfr_get_emin()), emax_(mpfr_get_emax()) {
      mpfr_set_emin(emin);
      mpfr_set_emax(emax);
    }
    ~Range() {
      mpfr_set_emin(emin_);
      mpfr_set_emax(emax_);
    }

   private:
    mpfr_exp_t emin_, emax_;
  };

  // Below 2^minExp once rounded to the precision with an unbounded exponent (x = m 2^e with
  // 1/2 <= m < 1, so x < 2^minExp means e <= minExp).
  static bool IsTiny(mpfr_srcptr x, mpfr_exp_t minExp) {
    return mpfr_regular_p(x) && mpfr_get_exp(x) <= minExp;
  }

  static unsigned Flags(int ternary, bool tiny) {
    unsigned flags = 0;
    if (ternary != 0) flags |= kFloatInexact | (tiny ? kFloatUnderflow : 0u);
    if (mpfr_overflow_p()) flags |= kFloatOverflow;
    if (mpfr_divby0_p()) flags |= kFloatZeroDivide;
    if (mpfr_nanflag_p()) flags |= kFloatInvalid;
    return flags;
  }

  // z_, computed with this ternary value, brought into the extended range.
  Result Rounded(int ternary) {
    const bool tiny = IsTiny(z_, -16382);
    Result result{};
    {
      const Range range(-16444, 16384);
      ternary = mpfr_check_range(z_, ternary, MPFR_RNDN);
      ternary = mpfr_subnormalize(z_, ternary, MPFR_RNDN);
      result.flags = Flags(ternary, tiny);
    }
    result.z = Get(z_);
    return result;
  }

  // The extended encoding of a value of the extended range.
  Extended Get(mpfr_srcptr x) {
    const uint16_t sign = mpfr_signbit(x) ? 0x8000 : 0;
    if (mpfr_nan_p(x)) return Extended::FromBits(0xFFFF, 0xC000000000000000u);
    if (mpfr_inf_p(x)) return Extended::FromBits(sign | 0x7FFF, 0x8000000000000000u);
    if (mpfr_zero_p(x)) return Extended::FromBits(sign, 0);
    const mpfr_exp_t e = mpfr_get_exp(x);
    mpfr_mul_2si(scaled_, x, 64 - e, MPFR_RNDN);  // exact: now in [2^63, 2^64)
    mpfr_abs(scaled_, scaled_, MPFR_RNDN);
    uint64_t sig = mpfr_get_uj(scaled_, MPFR_RNDN);
    long exp = static_cast<long>(e) + 16382;
    if (exp <= 0) {
      sig >>= 1 - exp;  // exact after mpfr_subnormalize
      exp = 0;
    }
    return Extended::FromBits(static_cast<uint16_t>(sign | exp), sig);
  }

  mpfr_t a_, b_, z_, scaled_, d_;
};

// MPFR's `operation` on the calling thread's own variables, as a row of the table of operations
// (extended_operations.h) takes it: Binary<mpfr_add>, or Unary<mpfr_sqrt>, which ignores b.
inline Reference& ThreadReference() {
  thread_local Reference reference;
  return reference;
}
template <Reference::Operation operation>
Result Binary(Extended a, Extended b) {
  return ThreadReference().Binary(operation, a, b);
}
template <Reference::UnaryOperation operation>
Result Unary(Extended a, Extended) {
  return ThreadReference().Unary(operation, a);
}

}  // namespace rtl::test::mpfr

#endif
