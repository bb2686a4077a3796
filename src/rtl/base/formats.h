// The two formats the arithmetic works in, their fields and constants. The layer names the parts
// of a value sign, exp and sig (its fields), the operands A and B and the result Z.
#pragma once

#include <cstdint>

namespace rtl {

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

// Extra: 64 more significand bits below sig's last place, carried to the rounding. kHalfUnit64 is
// the weight of one half unit there: above it the value rounds up, at it the value is a tie.
inline constexpr uint64_t kHalfUnit64 = 0x8000000000000000u;

}  // namespace rtl
