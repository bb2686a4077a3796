// The unsigned 128-bit integer rtl::uint128 and the word helpers the arithmetic is built from:
// products and quotients of 64-bit words, leading-zero counts and jamming shifts. uint128 is the
// compiler's own integer where it has one (compiler.h), else the two-word class
// rtl::portable::Uint128 below, with the same operators and meaning.
#pragma once

#include <bit>
#include <cassert>
#include <concepts>
#include <cstdint>
#include <type_traits>

#include "rtl/base/compiler.h"

namespace rtl {

struct QuotientRemainder {
  uint64_t quotient;
  uint64_t remainder;
};

// A divisor prepared for many divisions by it (a long division's steps): d shifted left until its
// top bit is set, and the reciprocal floor((2^128 - 1) / normalized) - 2^64.
struct Divisor64 {
  uint64_t value;
  uint64_t normalized;
  uint64_t reciprocal;
  int shift;
};

// ---- The standard forms of the 128-bit helpers ---------------------------------------------
//
// Always compiled, so that a build with the compiler's own 128-bit integer can test them against
// it; used as rtl::uint128, Mul64To128 and DivRem128By64 where that integer is missing.
namespace portable {

class Uint128;
constexpr Uint128 Mul64To128(uint64_t a, uint64_t b);
constexpr QuotientRemainder DivRem128By64(uint64_t hi, uint64_t lo, uint64_t d);

// The high word of an integer widened to 128 bits: all ones for a negative one, as the built-in
// conversions give.
template <std::integral T>
constexpr uint64_t SignFill(T value) noexcept {
  if constexpr (std::is_signed_v<T>) {
    return value < 0 ? ~uint64_t{0} : 0;
  } else {
    return 0;
  }
}

// An unsigned 128-bit integer as two 64-bit words, with the operators of the built-in unsigned
// integers and their meaning: arithmetic modulo 2^128, shifts by 0 to 127 places, division that
// truncates. Any integer converts to it implicitly (a negative one modulo 2^128, as for the
// built-in types); it converts to an integer only explicitly, keeping the low bits, and to bool
// as "is not zero".
class Uint128 {
 public:
  Uint128() = default;
  template <std::integral T>
  constexpr Uint128(T value) noexcept : lo_(static_cast<uint64_t>(value)), hi_(SignFill(value)) {}
  static constexpr Uint128 FromWords(uint64_t hi, uint64_t lo) noexcept {
    Uint128 z;
    z.hi_ = hi;
    z.lo_ = lo;
    return z;
  }

  constexpr uint64_t high() const noexcept { return hi_; }
  constexpr uint64_t low() const noexcept { return lo_; }

  template <std::integral T>
  explicit constexpr operator T() const noexcept {
    return static_cast<T>(lo_);
  }
  explicit constexpr operator bool() const noexcept { return (hi_ | lo_) != 0; }

  friend constexpr Uint128 operator+(Uint128 a, Uint128 b) noexcept {
    const uint64_t lo = a.lo_ + b.lo_;
    return FromWords(a.hi_ + b.hi_ + (lo < a.lo_ ? 1 : 0), lo);
  }
  friend constexpr Uint128 operator-(Uint128 a, Uint128 b) noexcept {
    return FromWords(a.hi_ - b.hi_ - (a.lo_ < b.lo_ ? 1 : 0), a.lo_ - b.lo_);
  }
  friend constexpr Uint128 operator*(Uint128 a, Uint128 b) noexcept {
    // The cross products land in the high word only; their own high halves fall off the top.
    const Uint128 low = Mul64To128(a.lo_, b.lo_);
    return FromWords(low.hi_ + a.hi_ * b.lo_ + a.lo_ * b.hi_, low.lo_);
  }
  friend constexpr Uint128 operator/(Uint128 a, Uint128 b) noexcept {
    Uint128 remainder;
    return DivMod(a, b, &remainder);
  }
  friend constexpr Uint128 operator%(Uint128 a, Uint128 b) noexcept {
    Uint128 remainder;
    DivMod(a, b, &remainder);
    return remainder;
  }
  friend constexpr Uint128 operator&(Uint128 a, Uint128 b) noexcept {
    return FromWords(a.hi_ & b.hi_, a.lo_ & b.lo_);
  }
  friend constexpr Uint128 operator|(Uint128 a, Uint128 b) noexcept {
    return FromWords(a.hi_ | b.hi_, a.lo_ | b.lo_);
  }
  friend constexpr Uint128 operator^(Uint128 a, Uint128 b) noexcept {
    return FromWords(a.hi_ ^ b.hi_, a.lo_ ^ b.lo_);
  }
  friend constexpr Uint128 operator~(Uint128 a) noexcept { return FromWords(~a.hi_, ~a.lo_); }
  friend constexpr Uint128 operator-(Uint128 a) noexcept { return Uint128{0} - a; }

  // dist in [0, 128). Without a branch on dist (shift counts are data here, and a mispredicted
  // branch costs more than the shifts): the word shifted across moves in two steps, so that no
  // shift is by 64, and a mask made of bit 6 of dist picks the words.
  friend constexpr Uint128 operator<<(Uint128 a, int dist) noexcept {
    const int d = dist & 63;
    const uint64_t hi = (a.hi_ << d) | ((a.lo_ >> 1) >> (63 - d));
    const uint64_t lo = a.lo_ << d;
    const uint64_t across = WordMask(dist);
    return FromWords((hi & ~across) | (lo & across), lo & ~across);
  }
  friend constexpr Uint128 operator>>(Uint128 a, int dist) noexcept {
    const int d = dist & 63;
    const uint64_t hi = a.hi_ >> d;
    const uint64_t lo = (a.lo_ >> d) | ((a.hi_ << 1) << (63 - d));
    const uint64_t across = WordMask(dist);
    return FromWords(hi & ~across, (lo & ~across) | (hi & across));
  }

  friend constexpr bool operator==(Uint128 a, Uint128 b) noexcept {
    return a.hi_ == b.hi_ && a.lo_ == b.lo_;
  }
  friend constexpr bool operator<(Uint128 a, Uint128 b) noexcept {
    return a.hi_ < b.hi_ || (a.hi_ == b.hi_ && a.lo_ < b.lo_);
  }
  friend constexpr bool operator>(Uint128 a, Uint128 b) noexcept { return b < a; }
  friend constexpr bool operator<=(Uint128 a, Uint128 b) noexcept { return !(b < a); }
  friend constexpr bool operator>=(Uint128 a, Uint128 b) noexcept { return !(a < b); }

  constexpr Uint128& operator+=(Uint128 b) noexcept { return *this = *this + b; }
  constexpr Uint128& operator-=(Uint128 b) noexcept { return *this = *this - b; }
  constexpr Uint128& operator*=(Uint128 b) noexcept { return *this = *this * b; }
  constexpr Uint128& operator/=(Uint128 b) noexcept { return *this = *this / b; }
  constexpr Uint128& operator%=(Uint128 b) noexcept { return *this = *this % b; }
  constexpr Uint128& operator&=(Uint128 b) noexcept { return *this = *this & b; }
  constexpr Uint128& operator|=(Uint128 b) noexcept { return *this = *this | b; }
  constexpr Uint128& operator^=(Uint128 b) noexcept { return *this = *this ^ b; }
  constexpr Uint128& operator<<=(int dist) noexcept { return *this = *this << dist; }
  constexpr Uint128& operator>>=(int dist) noexcept { return *this = *this >> dist; }

 private:
  // All ones for a shift by 64 places or more, else 0.
  static constexpr uint64_t WordMask(int dist) noexcept {
    return 0 - static_cast<uint64_t>((dist >> 6) & 1);
  }

  // a / b, and a % b in *remainder; b != 0. A divisor below 2^64 (every division outside the
  // constant tables) takes one 128-by-64 division, and one 64-bit division before it where the
  // quotient has two words; a wider one, whose quotient is below
  // 2^64, is divided bit by bit.
  static constexpr Uint128 DivMod(Uint128 a, Uint128 b, Uint128* remainder) noexcept {
    if (b.hi_ == 0) {
      // A high word below the divisor (a long division's steps) gives a quotient of one word.
      const bool one_word = a.hi_ < b.lo_;
      const uint64_t q_hi = one_word ? 0 : a.hi_ / b.lo_;
      const QuotientRemainder qr = DivRem128By64(one_word ? a.hi_ : a.hi_ % b.lo_, a.lo_, b.lo_);
      *remainder = Uint128{qr.remainder};
      return FromWords(q_hi, qr.quotient);
    }
    Uint128 quotient{0};
    if (a >= b) {
      const int dist = std::countl_zero(b.hi_) - std::countl_zero(a.hi_);
      Uint128 d = b << dist;
      for (int i = 0; i <= dist; ++i) {
        quotient <<= 1;
        if (a >= d) {
          a -= d;
          quotient.lo_ |= 1;
        }
        d >>= 1;
      }
    }
    *remainder = a;
    return quotient;
  }

  uint64_t lo_ = 0;
  uint64_t hi_ = 0;
};

// The high word of the product a * b, floor(a * b / 2^64), from four 32 x 32 -> 64-bit products.
constexpr uint64_t MulHigh64(uint64_t a, uint64_t b) {
  const uint64_t a0 = static_cast<uint32_t>(a);
  const uint64_t a1 = a >> 32;
  const uint64_t b0 = static_cast<uint32_t>(b);
  const uint64_t b1 = b >> 32;
  const uint64_t p00 = a0 * b0;
  const uint64_t p10 = a1 * b0;
  // The middle column with the carry out of the low one: at most 2 (2^32 - 1) + (2^32 - 1)^2,
  // below 2^64.
  const uint64_t mid = (p00 >> 32) + static_cast<uint32_t>(p10) + a0 * b1;
  return a1 * b1 + (p10 >> 32) + (mid >> 32);
}

// The high word of a * b for b < 2^32 (asserted: a wider b wraps the pieces), from two products:
// a's halves times b, the lower one's high half carried into the upper one (at most
// (2^32 - 1)^2 + 2^32 - 1, below 2^64).
constexpr uint64_t MulHigh64By32(uint64_t a, uint64_t b) {
  assert(b >> 32 == 0);
  return ((a >> 32) * b + ((a & 0xFFFFFFFF) * b >> 32)) >> 32;
}

// The whole product a * b: the high word as above, the low one is the product modulo 2^64.
constexpr Uint128 Mul64To128(uint64_t a, uint64_t b) {
  return Uint128::FromWords(MulHigh64(a, b), a * b);
}

// (hi * 2^64 + lo) / d and its remainder, for hi < d: long division in base 2^32 of a four-digit
// dividend by the normalized two-digit divisor, each quotient digit estimated from the top digits
// and corrected at most twice.
constexpr QuotientRemainder DivRem128By64(uint64_t hi, uint64_t lo, uint64_t d) {
  constexpr uint64_t kBase = uint64_t{1} << 32;
  const int shift = std::countl_zero(d);
  d <<= shift;
  const uint64_t d1 = d >> 32;
  const uint64_t d0 = static_cast<uint32_t>(d);
  // The dividend shifted as d was: n32 holds its top two digits (below d), n1 and n0 the others.
  const uint64_t n32 = (hi << shift) | ((lo >> 1) >> (63 - shift));
  const uint64_t n10 = lo << shift;
  const uint64_t n1 = n10 >> 32;
  const uint64_t n0 = static_cast<uint32_t>(n10);

  uint64_t q1 = n32 / d1;
  uint64_t rest = n32 - q1 * d1;
  while (q1 >= kBase || q1 * d0 > (rest << 32) + n1) {
    --q1;
    rest += d1;
    if (rest >= kBase) break;
  }
  // The partial remainder, below d: computed modulo 2^64, where it is exact.
  const uint64_t n21 = (n32 << 32) + n1 - q1 * d;
  uint64_t q0 = n21 / d1;
  rest = n21 - q0 * d1;
  while (q0 >= kBase || q0 * d0 > (rest << 32) + n0) {
    --q0;
    rest += d1;
    if (rest >= kBase) break;
  }
  const uint64_t remainder = ((n21 << 32) + n0 - q0 * d) >> shift;
  return {(q1 << 32) + q0, remainder};
}

// (hi * 2^64 + lo) / d and its remainder, for hi < d, from the reciprocal: one product, and at
// most two corrections of the estimated quotient (the second rare).
constexpr QuotientRemainder DivRem128By64(uint64_t hi, uint64_t lo, const Divisor64& d) {
  const int shift = d.shift;
  // The dividend shifted as d was (in two steps, so that no shift is by 64); its high word stays
  // below d's.
  const uint64_t u1 = (hi << shift) | ((lo >> 1) >> (63 - shift));
  const uint64_t u0 = lo << shift;
  const Uint128 estimate = Mul64To128(d.reciprocal, u1) + Uint128::FromWords(u1, u0);
  uint64_t quotient = estimate.high() + 1;
  uint64_t rest = u0 - quotient * d.normalized;  // modulo 2^64, where it is exact
  // The first correction is as likely as not: a mask, not a branch, applies it.
  const uint64_t over = rest > estimate.low() ? ~uint64_t{0} : 0;
  quotient += over;
  rest += over & d.normalized;
  if (rest >= d.normalized) {
    ++quotient;
    rest -= d.normalized;
  }
  return {quotient, rest >> shift};
}

}  // namespace portable

// ---- 128-bit integers ----------------------------------------------------------------------

#if RTL_NATIVE_INT128
using uint128 = NativeUint128;

inline constexpr uint128 Join128(uint64_t hi, uint64_t lo) {
  return (static_cast<uint128>(hi) << 64) | lo;
}
inline constexpr uint64_t High64(uint128 a) {
  return static_cast<uint64_t>(a >> 64);
}
inline constexpr uint64_t Low64(uint128 a) {
  return static_cast<uint64_t>(a);
}

// The whole product a * b.
inline constexpr uint128 Mul64To128(uint64_t a, uint64_t b) {
  return static_cast<uint128>(a) * b;
}
// Its high word, floor(a * b / 2^64).
inline constexpr uint64_t MulHigh64(uint64_t a, uint64_t b) {
  return static_cast<uint64_t>((static_cast<uint128>(a) * b) >> 64);
}
// The same for b < 2^32 (asserted, as the standard form needs it): one product here too.
inline constexpr uint64_t MulHigh64By32(uint64_t a, uint64_t b) {
  assert(b >> 32 == 0);
  return MulHigh64(a, b);
}
#else
using uint128 = portable::Uint128;

inline constexpr uint128 Join128(uint64_t hi, uint64_t lo) {
  return uint128::FromWords(hi, lo);
}
inline constexpr uint64_t High64(uint128 a) {
  return a.high();
}
inline constexpr uint64_t Low64(uint128 a) {
  return a.low();
}

// The whole product a * b.
inline constexpr uint128 Mul64To128(uint64_t a, uint64_t b) {
  return portable::Mul64To128(a, b);
}
// Its high word, floor(a * b / 2^64).
inline constexpr uint64_t MulHigh64(uint64_t a, uint64_t b) {
  return portable::MulHigh64(a, b);
}
// The same for b < 2^32, from two 32 x 32-bit products in place of four.
inline constexpr uint64_t MulHigh64By32(uint64_t a, uint64_t b) {
  return portable::MulHigh64By32(a, b);
}
#endif

// Number of leading zero bits; 64 for 0.
inline constexpr int CountLeadingZeros64(uint64_t a) {
  return std::countl_zero(a);
}
// The same for a nonzero value, where the compiler may drop the test for 0.
inline int CountLeadingZerosNonZero64(uint64_t a) {
  if (a == 0) RTL_UNREACHABLE();
  return std::countl_zero(a);
}
// Number of leading zero bits of a 128-bit value; 128 for 0.
inline constexpr int CountLeadingZeros128(uint128 a) {
  const uint64_t hi = High64(a);
  return hi != 0 ? CountLeadingZeros64(hi) : 64 + CountLeadingZeros64(Low64(a));
}

// Jam: a right shift that ORs every bit shifted out into the lowest bit kept (the sticky bit), so
// that a later rounding still knows the value was not exact.
//
// a >> dist with the bits shifted out jammed into bit 0; any dist >= 0.
inline constexpr uint64_t ShiftRightJam64(uint64_t a, uint32_t dist) {
  if (dist == 0) return a;
  if (dist < 64) return (a >> dist) | ((a << (64 - dist)) != 0);
  return a != 0;
}
// a >> dist with the bits shifted out jammed into bit 0; any dist >= 0.
inline constexpr uint128 ShiftRightJam128(uint128 a, uint32_t dist) {
  if (dist == 0) return a;
  if (dist < 128) {
    return (a >> static_cast<int>(dist)) | ((a << static_cast<int>(128 - dist)) != 0);
  }
  return a != 0;
}

// (hi * 2^64 + lo) / d and its remainder, for hi < d (so that the quotient fits 64 bits).
inline QuotientRemainder DivRem128By64(uint64_t hi, uint64_t lo, uint64_t d) {
#if RTL_HAVE_DIVQ
  QuotientRemainder z;
  DivideByInstruction(hi, lo, d, &z.quotient, &z.remainder);
  return z;
#elif RTL_NATIVE_INT128
  const uint128 n = Join128(hi, lo);
  return {Low64(n / d), Low64(n % d)};
#else
  return portable::DivRem128By64(hi, lo, d);
#endif
}

// A divisor prepared for many 128-by-64 divisions by it, d != 0.
constexpr Divisor64 PrepareDivisor64(uint64_t d) {
  const int shift = std::countl_zero(d);
  const uint64_t normalized = d << shift;
  // (2^128 - 1) / n - 2^64 == ((2^64 - 1 - n) * 2^64 + 2^64 - 1) / n, whose high word ~n < n.
  const uint64_t reciprocal =
      portable::DivRem128By64(~normalized, ~uint64_t{0}, normalized).quotient;
  return {d, normalized, reciprocal, shift};
}

// (hi * 2^64 + lo) / d and its remainder, for hi < d, by a prepared divisor: the same results as
// DivRem128By64(hi, lo, d.value). Where the machine divides 128 by 64 bits in one instruction
// (or the compiler's 128-bit integer does) that is used; elsewhere the reciprocal saves a long
// division in every step of a long division.
inline QuotientRemainder DivRem128By64(uint64_t hi, uint64_t lo, const Divisor64& d) {
#if RTL_HAVE_DIVQ || RTL_NATIVE_INT128
  return DivRem128By64(hi, lo, d.value);
#else
  return portable::DivRem128By64(hi, lo, d);
#endif
}

}  // namespace rtl
