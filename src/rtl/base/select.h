// Selects without a branch, for a condition that follows the data, which no predictor learns
// (which operand is the larger, a carry): masks in place of ?:, which a compiler may turn into a
// branch. Standard C++, the one form on every compiler.
#pragma once

#include <concepts>

namespace rtl {

// All ones when bit is true, else 0.
template <std::unsigned_integral T>
inline constexpr T MaskFromBit(bool bit) {
  return T{0} - static_cast<T>(bit);
}
// cond ? a : b.
template <std::unsigned_integral T>
inline constexpr T Select(bool cond, T a, T b) {
  return b ^ ((a ^ b) & MaskFromBit<T>(cond));
}

}  // namespace rtl
