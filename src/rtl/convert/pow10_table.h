// Powers of ten as 128-bit truncated significands, shared by both converters.
//
// For kPow10Min <= k <= kPow10Max:
//   10^k == (Pow10Sig(k) + delta) × 2^Pow10Exp(k),  0 <= delta < 1,  Pow10Sig(k) in [2^127, 2^128)
// that is, the first 128 bits of 10^k with every later bit cut off. delta == 0 exactly where the
// odd part 5^k of 10^k fits 128 bits (0 <= k <= 55).
//   10^0  == 0x80000000000000000000000000000000 × 2^-127
//   10^-1 == (0xCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCC + delta) × 2^-131
// A product x × Pow10Sig(k) of a 64-bit x therefore lies below x × 10^k × 2^-Pow10Exp(k) by less
// than x < 2^64: less than one unit of its third word from the top.
#pragma once

#include <cstdint>

namespace rtl::pow10 {

// The reader needs 10^-394 .. 10^308 (beyond them it knows the double without a product); the
// formatter 10^-291 .. 10^2.
inline constexpr int kPow10Min = -394;
inline constexpr int kPow10Max = 308;

struct Sig128 {
  uint64_t hi;
  uint64_t lo;
};

// The table, kPow10Min first (pow10_table.cpp builds it at compile time from exact big integers).
struct Pow10Table {
  Sig128 sig[kPow10Max - kPow10Min + 1];
};
extern const Pow10Table kPow10Table;

inline const Sig128& Pow10Sig(int k) {
  return kPow10Table.sig[k - kPow10Min];
}

// floor(log2(10^k)) - 127: 217706 / 2^16 is log2 10 to within 2^-18, close enough for every k of
// the table (the build checks each one).
inline constexpr int Pow10Exp(int k) {
  return ((k * 217706) >> 16) - 127;
}

}  // namespace rtl::pow10
