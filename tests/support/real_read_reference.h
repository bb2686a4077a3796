// A slow, deliberately simple reader of number tokens, for comparison with rtl's.
//
// It shares no code with the reader under test: it splits the token at its exponent letter and
// checks each piece, and it computes with exact fractions of big integers (32-bit limbs), rounding
// each step by long division.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "rtl/convert/real_read.h"

namespace real_read_ref {

// A nonnegative integer, least significant limb first, no leading zero limbs (zero: no limbs).
class Big {
 public:
  Big() = default;
  explicit Big(uint64_t value);

  bool IsZero() const { return limbs_.empty(); }
  int BitLength() const;
  // The value when it fits 64 bits.
  uint64_t Low64() const;

  Big& MulSmall(uint32_t factor);
  Big& AddSmall(uint32_t addend);
  // Divides in place; returns the remainder.
  uint32_t DivSmall(uint32_t divisor);
  Big& ShiftLeft(int bits);
  Big& ShiftRightOne();
  Big& Add(const Big& other);
  // *this -= other; requires *this >= other.
  Big& Sub(const Big& other);

  friend int Compare(const Big& a, const Big& b);
  friend Big Multiply(const Big& a, const Big& b);
  // Decimal digits, most significant first ("0" for zero).
  std::string ToDecimal() const;

 private:
  void Trim();
  std::vector<uint32_t> limbs_;
};

Big Multiply(const Big& a, const Big& b);
const Big& PowerOfTen(int n);
Big PowerOfTwo(int n);
Big FromDecimal(std::string_view digits);

// num / den rounded to `precision` bits, to nearest with ties to even, the last place being at
// least 2^min_exp (denormal numbers): value == sig × 2^exp with sig < 2^precision.
struct Rounded {
  uint64_t sig;
  int exp;
  bool inexact;
};
Rounded RoundFraction(const Big& num, const Big& den, int precision, int min_exp);

struct Result {
  rtl::TokenError error;
  uint64_t bits;  // of the double, when error == kNone
  bool overflow;
  bool inexact;
};

// The token's reading: the grammar's verdict and, for a number, the digits as one integer
// rounded to 64 bits when they need more, times 10^(exponent - fraction digits) rounded to 64 bits
// within the extended range, rounded to double.
Result Read(std::string_view token);

}  // namespace real_read_ref
