// The converters' one multiword integer: a nonnegative integer of up to kMaxWords 64-bit words,
// for the ways that must be exact where a truncated product cannot decide. The reader forms a
// token's digits with it and scales by words of powers of five; the formatter takes a wide
// value's decimal digits from it; and the compiler builds the table of powers of ten with it
// (pow10_table.cpp), so every operation is constexpr.
//
//   Bignum<4> m(12345678901234567890u);   // 12345678901234567890
//   m.MultiplyBy(10);                       // 123456789012345678900, two words
//   m.Add(7);                               // 123456789012345678907
//   m.DivideBy(1000);                       // returns 907; m == 123456789012345678
#pragma once

#include <cassert>
#include <cstdint>
#include <type_traits>

#include "rtl/base/uint128.h"

namespace rtl {

template <int kMaxWords>
class Bignum {
 public:
  static_assert(kMaxWords >= 2);

  // The first 128 bits of a nonzero value, from its top bit down, and where they stand:
  // value == (hi × 2^64 + lo + delta) × 2^exp with hi's top bit set and 0 <= delta < 1; sticky
  // says whether delta != 0 (a bit below the 128 is set). A value of fewer than 128 bits has
  // exp < 0 and zeros below its last bit.
  struct Top {
    uint64_t hi;
    uint64_t lo;
    int exp;
    bool sticky;
  };

  // Zero. Only the words below size() are read, so at run time the others are left unset; the
  // compiler sets them all, since it evaluates no read of an unset word (a copy reads them).
  // cppcheck-suppress uninitMemberVar ; word_ is read only below size_, which starts at 0
  constexpr Bignum() noexcept {
    if (std::is_constant_evaluated()) Clear();
  }
  constexpr explicit Bignum(uint64_t value) noexcept : Bignum() {
    word_[0] = value;
    size_ = value != 0 ? 1 : 0;
  }
  // value × 2^shift, shift >= 0 (asserted to fit).
  static constexpr Bignum Shifted(uint64_t value, int shift) noexcept {
    Bignum z;
    if (value == 0) return z;
    const int index = shift / 64;
    const int offset = shift % 64;
    for (int i = 0; i < index; ++i)
      z.word_[i] = 0;
    const uint64_t high = (value >> 1) >> (63 - offset);  // in two steps: no shift by 64
    z.word_[index] = value << offset;
    z.size_ = index + 1;
    if (high != 0) z.Push(high);
    assert(z.word_[z.size_ - 1] != 0);
    return z;
  }

  // The words in use: the top one is nonzero; none for zero.
  constexpr int size() const noexcept { return size_; }
  constexpr bool IsZero() const noexcept { return size_ == 0; }
  // Word i (its weight 2^(64 i)); 0 past the top and below 0.
  constexpr uint64_t word(int i) const noexcept {
    return i >= 0 && i < size_ ? word_[i] : uint64_t{0};
  }
  // The number of bits from the top set bit down; 0 for zero.
  constexpr int BitLength() const noexcept {
    return size_ == 0 ? 0 : 64 * size_ - CountLeadingZeros64(word_[size_ - 1]);
  }

  // value × factor, factor != 0 (the product asserted to fit).
  constexpr void MultiplyBy(uint64_t factor) noexcept {
    assert(factor != 0);
    uint64_t carry = 0;
    for (int i = 0; i < size_; ++i) {
      const uint128 product = Mul64To128(word_[i], factor) + carry;
      word_[i] = Low64(product);
      carry = High64(product);
    }
    if (carry != 0) Push(carry);
  }
  // value + addend (the sum asserted to fit).
  constexpr void Add(uint64_t addend) noexcept {
    uint64_t carry = addend;
    for (int i = 0; carry != 0; ++i) {
      if (i == size_) Push(0);
      const uint64_t sum = word_[i] + carry;
      carry = sum < carry ? 1 : 0;
      word_[i] = sum;
    }
  }
  // floor(value / divisor), divisor != 0; returns value % divisor. Long division, a word at a
  // time from the top: each step divides the remainder so far (below divisor) and the next word,
  // so every quotient word fits 64 bits. A top word below the divisor gives a quotient word 0 and
  // is the first remainder; the quotient then has one word less, and never two less (it is at
  // least 2^(64 (size - 1)) / divisor > 2^(64 (size - 2))).
  constexpr uint64_t DivideBy(uint64_t divisor) noexcept {
    assert(divisor != 0);
    uint64_t remainder = 0;
    if (size_ != 0 && word_[size_ - 1] < divisor) remainder = word_[--size_];
    if (std::is_constant_evaluated()) {
      // The division the compiler can evaluate (the table of powers of ten).
      for (int i = size_ - 1; i >= 0; --i) {
        const QuotientRemainder qr = portable::DivRem128By64(remainder, word_[i], divisor);
        word_[i] = qr.quotient;
        remainder = qr.remainder;
      }
    } else {
      const Divisor64 prepared = PrepareDivisor64(divisor);
      for (int i = size_ - 1; i >= 0; --i) {
        const QuotientRemainder qr = DivRem128By64(remainder, word_[i], prepared);
        word_[i] = qr.quotient;
        remainder = qr.remainder;
      }
    }
    return remainder;
  }

  // The first 128 bits of a nonzero value (asserted), as Top describes.
  constexpr Top Top128() const noexcept {
    assert(size_ != 0);
    const int top = size_ - 1;
    const int shift = CountLeadingZeros64(word_[top]);
    // The top two words and the next, moved up by `shift`; every lower word is only sticky.
    uint128 high = Join128(word_[top], Below(top - 1));
    uint64_t next = Below(top - 2);
    if (shift != 0) {
      high = (high << shift) | (next >> (64 - shift));
      next <<= shift;
    }
    bool sticky = next != 0;
    for (int i = top - 3; i >= 0 && !sticky; --i)
      sticky = word_[i] != 0;
    // high's bit 0 stands at bit 64 (top - 2) + 64 - shift.
    return {High64(high), Low64(high), 64 * (top - 1) - shift, sticky};
  }

 private:
  constexpr void Clear() noexcept {
    for (uint64_t& w : word_)
      w = 0;
  }
  // One more word on top (asserted to fit).
  constexpr void Push(uint64_t w) noexcept {
    assert(size_ < kMaxWords);
    word_[size_++] = w;
  }
  // Word i for i < size(): 0 below 0.
  constexpr uint64_t Below(int i) const noexcept { return i >= 0 ? word_[i] : uint64_t{0}; }

  uint64_t word_[kMaxWords];
  int size_ = 0;
};

}  // namespace rtl
