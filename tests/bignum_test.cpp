// The converters' multiword integer (rtl/convert/bignum.h) against the reader's exact reference
// (real_read_ref::Big, 32-bit limbs in a vector, no code shared): seeded chains of products,
// sums and quotients with words and shifts of every width, each result, remainder and top 128
// bits checked; the edge cases by name; and the division the compiler evaluates against the one
// run time takes.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>

#include "real_read_reference.h"
#include "rtl/convert/bignum.h"

namespace {

using real_read_ref::Big;
using Value = rtl::Bignum<16>;

Big ToBig(const Value& v) {
  Big z;
  for (int i = v.size() - 1; i >= 0; --i)
    z.ShiftLeft(64).Add(Big(v.word(i)));
  return z;
}

// A word of `bits` bits, its top bit set; 0 for bits == 0.
uint64_t WordOfWidth(std::mt19937_64& rng, int bits) {
  if (bits == 0) return 0;
  const uint64_t top = uint64_t{1} << (bits - 1);
  return top | (rng() & (top - 1));
}

// Top128's contract against the reference: value == (hi × 2^64 + lo + delta) × 2^exp, hi's top
// bit set, 0 <= delta < 1, sticky == (delta != 0). "" when it holds.
std::string CheckTop(const Value& v) {
  const Value::Top top = v.Top128();
  const Big value = ToBig(v);
  if ((top.hi >> 63) == 0) return "hi's top bit is clear";
  Big head = Big(top.hi).ShiftLeft(64).Add(Big(top.lo));
  if (top.exp < 0) {
    Big shifted = value;
    shifted.ShiftLeft(-top.exp);
    if (Compare(shifted, head) != 0) return "below 128 bits, the bits are not the value's";
    return top.sticky ? "sticky for a value of fewer than 128 bits" : "";
  }
  head.ShiftLeft(top.exp);
  if (Compare(head, value) > 0) return "the top bits exceed the value";
  Big rest = value;
  rest.Sub(head);
  if (rest.BitLength() > top.exp) return "the rest below the top bits is a unit or more";
  if (top.sticky == rest.IsZero()) return "sticky disagrees with the rest";
  return "";
}

TEST(Bignum, EdgeCases) {
  EXPECT_TRUE(Value().IsZero());
  EXPECT_TRUE(Value(0).IsZero());
  EXPECT_EQ(Value(0).BitLength(), 0);
  EXPECT_TRUE(Value::Shifted(0, 700).IsZero());

  const Value across = Value::Shifted(~uint64_t{0}, 63);  // the word split over two
  ASSERT_EQ(across.size(), 2);
  EXPECT_EQ(across.word(0), uint64_t{1} << 63);
  EXPECT_EQ(across.word(1), ~uint64_t{0} >> 1);
  EXPECT_EQ(across.word(2), 0u);
  EXPECT_EQ(across.word(-1), 0u);
  EXPECT_EQ(across.BitLength(), 127);

  // A carry through every word adds one.
  Value ones = Value::Shifted(~uint64_t{0}, 64);
  ones.Add(~uint64_t{0});
  ones.Add(1);
  ASSERT_EQ(ones.size(), 3);
  EXPECT_EQ(ones.word(0), 0u);
  EXPECT_EQ(ones.word(1), 0u);
  EXPECT_EQ(ones.word(2), 1u);

  // A quotient of zero: no words left, the whole value the remainder.
  Value small(5);
  EXPECT_EQ(small.DivideBy(7), 5u);
  EXPECT_TRUE(small.IsZero());
  // A top word below the divisor: one word less.
  Value two_words = Value::Shifted(3, 64);
  EXPECT_EQ(two_words.DivideBy(~uint64_t{0}), 3u);
  ASSERT_EQ(two_words.size(), 1);
  EXPECT_EQ(two_words.word(0), 3u);

  // A top word equal to the divisor: its quotient word is 1, not 0.
  Value equal = Value::Shifted(7, 64);
  EXPECT_EQ(equal.DivideBy(7), 0u);
  ASSERT_EQ(equal.size(), 2);
  EXPECT_EQ(equal.word(1), 1u);
  EXPECT_EQ(equal.word(0), 0u);

  // One bit: the top bits stand below bit 0.
  const Value::Top one = Value(1).Top128();
  EXPECT_EQ(one.hi, uint64_t{1} << 63);
  EXPECT_EQ(one.lo, 0u);
  EXPECT_EQ(one.exp, -127);
  EXPECT_FALSE(one.sticky);
  // A set bit in the lowest word only, far below the top: sticky.
  Value low_bit = Value::Shifted(1, 600);
  low_bit.Add(1);
  EXPECT_TRUE(low_bit.Top128().sticky);
  EXPECT_EQ(low_bit.Top128().exp, 601 - 128);
}

TEST(Bignum, ChainsAgreeWithTheReference) {
  std::mt19937_64 rng(0x5EED0010);
  int failures = 0;
  for (int chain = 0; chain < 3000 && failures < 10; ++chain) {
    const int shift = static_cast<int>(rng() % 700);
    Value v = Value::Shifted(WordOfWidth(rng, 1 + static_cast<int>(rng() % 64)), shift);
    Big want = ToBig(v);
    for (int step = 0; step < 12 && failures < 10; ++step) {
      const int width = 1 + static_cast<int>(rng() % 64);
      const uint64_t operand = WordOfWidth(rng, width);
      std::string what;
      switch (rng() % 3) {
        case 0:
          if (v.BitLength() + width > 16 * 64) continue;
          what = "× " + std::to_string(operand);
          v.MultiplyBy(operand);
          want = Multiply(want, Big(operand));
          break;
        case 1:
          if (v.BitLength() >= 16 * 64) continue;
          what = "+ " + std::to_string(operand);
          v.Add(operand);
          want.Add(Big(operand));
          break;
        default: {
          what = "/ " + std::to_string(operand);
          const Big before = want;
          const uint64_t remainder = v.DivideBy(operand);
          want = ToBig(v);
          // before == quotient × divisor + remainder, remainder < divisor.
          Big back = Multiply(want, Big(operand));
          back.Add(Big(remainder));
          if (Compare(back, before) != 0 || remainder >= operand) {
            ADD_FAILURE() << before.ToDecimal() << " " << what << ": quotient " << want.ToDecimal()
                          << ", remainder " << remainder;
            ++failures;
          }
          break;
        }
      }
      if (Compare(ToBig(v), want) != 0) {
        ADD_FAILURE() << "chain " << chain << " step " << step << " " << what << ": "
                      << ToBig(v).ToDecimal() << ", want " << want.ToDecimal();
        ++failures;
        break;
      }
      // The top word is never zero: size() counts only the words in use.
      if (v.size() > 0 && v.word(v.size() - 1) == 0) {
        ADD_FAILURE() << "chain " << chain << " step " << step << ": a zero top word";
        ++failures;
      }
      if (v.IsZero()) break;
      const std::string top = CheckTop(v);
      if (!top.empty()) {
        ADD_FAILURE() << want.ToDecimal() << ": " << top;
        ++failures;
      }
    }
  }
  EXPECT_EQ(failures, 0);
}

// The words of a chain of every operation, divisors up to 2^64 - 1 among them.
constexpr std::array<uint64_t, 17> Chain() {
  Value v = Value::Shifted(0xFEDCBA9876543211u, 500);
  v.MultiplyBy(0xFFFFFFFFFFFFFFC5u);
  v.Add(0x0123456789ABCDEFu);
  std::array<uint64_t, 17> z{};
  z[16] = v.DivideBy(7450580596923828125u);  // 5^27
  z[16] ^= v.DivideBy(0xFFFFFFFFFFFFFFFFu);
  z[16] ^= v.DivideBy(10);
  for (int i = 0; i < 16; ++i)
    z[static_cast<std::size_t>(i)] = v.word(i);
  return z;
}

// The compiler divides by its own form (the table of powers of ten is built so); a run divides
// by the machine's: the same words and remainders.
TEST(Bignum, CompileTimeAndRunTimeDivideAlike) {
  constexpr std::array<uint64_t, 17> kAtCompileTime = Chain();
  volatile int run = 1;  // keeps the call below out of a constant evaluation
  const std::array<uint64_t, 17> at_run_time = run != 0 ? Chain() : kAtCompileTime;
  EXPECT_EQ(at_run_time, kAtCompileTime);
}

// The header's example, evaluated by the compiler.
static_assert([] {
  rtl::Bignum<4> m(12345678901234567890u);
  m.MultiplyBy(10);
  m.Add(7);
  return m.size() == 2 && m.DivideBy(1000) == 907 && m.size() == 1 &&
         m.word(0) == 123456789012345678u;
}());

}  // namespace
