// The primitives of the run-time layer: every compiler- or machine-specific spelling the layer
// uses, each beside its standard C++ fallback, and the integer helpers and format constants its
// arithmetic is built from. No other file of the layer spells a compiler intrinsic, a 128-bit
// integer type, an attribute of one compiler or inline assembly.
//
// Terms used throughout the layer:
// - sign, exp, sig: the fields of a value; operands A and B, the result Z.
// - extra: 64 more significand bits below sig's last place; its top bit is worth half a unit
//   (kHalfUnit64).
// - jam: a right shift that ORs every bit shifted out into the lowest bit kept (the sticky bit),
//   so that a later rounding still knows the value was not exact.
#pragma once

#include <bit>
#include <cstdint>
#include <cstdlib>

// ---- Compiler features ---------------------------------------------------------------------

#if defined(__GNUC__) || defined(__clang__)
// A function that is never inlined: its return address is then its caller's.
#define RTL_NOINLINE __attribute__((noinline))
// A function inlined into every caller, so that the caller's return address is the one seen.
#define RTL_ALWAYS_INLINE __attribute__((always_inline)) inline
// The address in the caller's call instruction of the current (not inlined) function: one byte
// before the address it returns to.
#define RTL_CALL_SITE() \
  (static_cast<const void*>(static_cast<const char*>(__builtin_return_address(0)) - 1))
#define RTL_UNREACHABLE() __builtin_unreachable()
#else
#define RTL_NOINLINE
#define RTL_ALWAYS_INLINE inline
// No standard way exists: the error report's offset is then 0.
#define RTL_CALL_SITE() static_cast<const void*>(nullptr)
#define RTL_UNREACHABLE() ::rtl::Unreachable()
#endif

// RTL_CALL_SITE(): the address a run-time routine was called from, for the error report's offset,
// meaningful only in a function that is not inlined (RTL_NOINLINE). The address it returns to is
// the instruction after the call; one byte back lies inside the call instruction itself, so that
// `addr2line` on the reported offset names the caller's line. nullptr where the compiler cannot
// tell.

namespace rtl {

// Reached only through a broken precondition: where the compiler has no hint to drop the path,
// the program stops.
[[noreturn]] inline void Unreachable() {
  std::abort();
}

inline const void* CallSiteBefore(const void* return_address) {
  return return_address == nullptr
             ? nullptr
             : static_cast<const void*>(static_cast<const char*>(return_address) - 1);
}

// ---- 128-bit integers ----------------------------------------------------------------------

#if defined(__SIZEOF_INT128__)
// __extension__ keeps -Wpedantic quiet about the compiler's 128-bit integer.
__extension__ typedef unsigned __int128 uint128;
#else
#error "a 128-bit unsigned integer type is needed"
#endif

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

// a >> dist with the bits shifted out jammed into bit 0; any dist >= 0.
inline constexpr uint64_t ShiftRightJam64(uint64_t a, uint32_t dist) {
  if (dist == 0) return a;
  if (dist < 64) return (a >> dist) | ((a << (64 - dist)) != 0);
  return a != 0;
}
// a >> dist with the bits shifted out jammed into bit 0; any dist >= 0.
inline constexpr uint128 ShiftRightJam128(uint128 a, uint32_t dist) {
  if (dist == 0) return a;
  if (dist < 128) return (a >> dist) | ((a << (128 - dist)) != 0);
  return a != 0;
}

struct QuotientRemainder {
  uint64_t quotient;
  uint64_t remainder;
};

// (hi * 2^64 + lo) / d and its remainder, for hi < d (so that the quotient fits 64 bits).
inline QuotientRemainder DivRem128By64(uint64_t hi, uint64_t lo, uint64_t d) {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  // One divq: the precondition is exactly what the instruction needs not to trap.
  uint64_t q;
  uint64_t r;
  __asm__("divq %[d]" : "=a"(q), "=d"(r) : [d] "r"(d), "a"(lo), "d"(hi) : "cc");
  return {q, r};
#else
  const uint128 n = Join128(hi, lo);
  return {Low64(n / d), Low64(n % d)};
#endif
}

// ---- Fractions -----------------------------------------------------------------------------

// The weight of one half in a 64-bit fraction below the last place (an `extra` word): above it
// the value rounds up, at it the value is a tie.
inline constexpr uint64_t kHalfUnit64 = 0x8000000000000000u;

// ---- The formats ---------------------------------------------------------------------------

// The 80-bit extended format: sign and 15-bit biased exponent in 16 bits, a 64-bit significand
// with an explicit integer bit. 1.0 is 0x3FFF:8000000000000000.
namespace extended_format {
inline constexpr int kExpBias = 16383;
inline constexpr int kExpMax = 0x7FFF;  // infinities and NaNs
inline constexpr uint64_t kIntegerBit = 0x8000000000000000u;
inline constexpr uint64_t kQuietBit = 0x4000000000000000u;
}  // namespace extended_format

// The IEEE 754 double: sign bit, 11-bit biased exponent, 52-bit fraction with a hidden integer
// bit. 1.0 is 0x3FF0000000000000.
namespace double_format {
inline constexpr int kFractionBits = 52;
inline constexpr int kExpBias = 1023;
inline constexpr int kExpMax = 0x7FF;  // infinities and NaNs
inline constexpr uint64_t kSignBit = 0x8000000000000000u;
inline constexpr uint64_t kExpMask = 0x7FF0000000000000u;
inline constexpr uint64_t kFractionMask = 0x000FFFFFFFFFFFFFu;
inline constexpr uint64_t kHiddenBit = 0x0010000000000000u;
inline constexpr uint64_t kQuietBit = 0x0008000000000000u;
// A double's biased exponent plus this is the extended one (biases 1023 and 16383).
inline constexpr int kExpBiasToExtended = extended_format::kExpBias - kExpBias;
}  // namespace double_format

}  // namespace rtl
