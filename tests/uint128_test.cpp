// The standard C++ forms of the 128-bit helpers (rtl::portable): the two-word integer's operators,
// the 64 x 64 -> 128 product and the 128-by-64 division. Exact results from tables (worked out
// with big integers), then seeded random operands against the compiler's own 128-bit integer where
// the build has one. A failure prints the operands in hex.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

#include "rtl/base/compiler.h"
#include "rtl/base/uint128.h"

namespace {

using rtl::portable::Uint128;

struct Words {
  uint64_t hi;
  uint64_t lo;
};

Uint128 FromWords(Words w) {
  return Uint128::FromWords(w.hi, w.lo);
}

std::string Hex(uint64_t hi, uint64_t lo) {
  char text[40];
  std::snprintf(text, sizeof text, "%016llX:%016llX", static_cast<unsigned long long>(hi),
                static_cast<unsigned long long>(lo));
  return text;
}
std::string Hex(Uint128 a) {
  return Hex(a.high(), a.low());
}

Uint128 Apply(char op, Uint128 a, Uint128 b) {
  switch (op) {
    case '+':
      return a + b;
    case '-':
      return a - b;
    case '*':
      return a * b;
    case '/':
      return a / b;
    case '%':
      return a % b;
    case '&':
      return a & b;
    case '|':
      return a | b;
    case '^':
      return a ^ b;
  }
  ADD_FAILURE() << "no operator " << op;
  return 0;
}

// Usable in constant expressions, as the tables of the cosine and the formatter need.
static_assert(Uint128::FromWords(0, ~uint64_t{0}) + 1 == Uint128::FromWords(1, 0));
static_assert(~Uint128{0} / 10 == Uint128::FromWords(0x1999999999999999, 0x9999999999999999));
static_assert(Uint128{10} * 10 * 10 == 1000);
static_assert(rtl::portable::DivRem128By64(1, 0, 3).quotient == 0x5555555555555555);

TEST(PortableUint128, Operators) {
  struct Row {
    Words a, b;
    char op;
    Words z;
  };
  const Row rows[] = {
      // ---- carries and borrows between the words, and the wrap modulo 2^128
      {{0x0000000000000000, 0xFFFFFFFFFFFFFFFF},
       {0x0000000000000000, 0x0000000000000001},
       '+',
       {0x0000000000000001, 0x0000000000000000}},
      {{0xFFFFFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFF},
       {0x0000000000000000, 0x0000000000000001},
       '+',
       {0x0000000000000000, 0x0000000000000000}},
      {{0x0123456789ABCDEF, 0xFEDCBA9876543210},
       {0x1111111111111111, 0x2222222222222222},
       '+',
       {0x123456789ABCDF01, 0x20FEDCBA98765432}},
      {{0x0000000000000001, 0x0000000000000000},
       {0x0000000000000000, 0x0000000000000001},
       '-',
       {0x0000000000000000, 0xFFFFFFFFFFFFFFFF}},
      {{0x0000000000000000, 0x0000000000000000},
       {0x0000000000000000, 0x0000000000000001},
       '-',
       {0xFFFFFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFF}},
      {{0x8000000000000000, 0x0000000000000005},
       {0x7FFFFFFFFFFFFFFF, 0x0000000000000006},
       '-',
       {0x0000000000000000, 0xFFFFFFFFFFFFFFFF}},
      // ---- products: the whole 64 x 64 one, cross products into the high word, the wrap
      {{0x0000000000000000, 0xFFFFFFFFFFFFFFFF},
       {0x0000000000000000, 0xFFFFFFFFFFFFFFFF},
       '*',
       {0xFFFFFFFFFFFFFFFE, 0x0000000000000001}},
      {{0x0000000000000001, 0x0000000000000001},
       {0x0000000000000001, 0x0000000000000001},
       '*',
       {0x0000000000000002, 0x0000000000000001}},
      {{0xFFFFFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFF},
       {0xFFFFFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFF},
       '*',
       {0x0000000000000000, 0x0000000000000001}},
      {{0x0000000100000002, 0x0000000300000004},
       {0x0000000500000006, 0x0000000700000008},
       '*',
       {0x0000003C0000003D, 0x0000003400000020}},
      // ---- a word divisor below the dividend's high word: two steps
      {{0xFFFFFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFF},
       {0x0000000000000000, 0x0000000000000003},
       '/',
       {0x5555555555555555, 0x5555555555555555}},
      {{0xFFFFFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFF},
       {0x0000000000000000, 0x0000000000000003},
       '%',
       {0x0000000000000000, 0x0000000000000000}},
      {{0x0123456789ABCDEF, 0x0123456789ABCDEF},
       {0x0000000000000000, 0x00000000FFFFFFFF},
       '/',
       {0x0000000001234567, 0x8ACF13568BF258BE}},
      {{0x0123456789ABCDEF, 0x0123456789ABCDEF},
       {0x0000000000000000, 0x00000000FFFFFFFF},
       '%',
       {0x0000000000000000, 0x00000000159E26AD}},
      // ---- a dividend whose high word equals the word divisor: two steps, exactly
      {{0x0000000000000005, 0x0000000000000000},
       {0x0000000000000000, 0x0000000000000005},
       '/',
       {0x0000000000000001, 0x0000000000000000}},
      {{0x0000000000000005, 0x0000000000000000},
       {0x0000000000000000, 0x0000000000000005},
       '%',
       {0x0000000000000000, 0x0000000000000000}},
      // ---- a divisor of two words: bit by bit, and a dividend below it
      {{0xFFFFFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFF},
       {0x0000000000000001, 0x0000000000000000},
       '/',
       {0x0000000000000000, 0xFFFFFFFFFFFFFFFF}},
      {{0xFFFFFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFF},
       {0x0000000000000001, 0x0000000000000000},
       '%',
       {0x0000000000000000, 0xFFFFFFFFFFFFFFFF}},
      {{0xFFFFFFFFFFFFFFFF, 0x0000000000000000},
       {0x00000000FFFFFFFF, 0xFFFFFFFFFFFFFFFF},
       '/',
       {0x0000000000000000, 0x00000000FFFFFFFF}},
      {{0xFFFFFFFFFFFFFFFF, 0x0000000000000000},
       {0x00000000FFFFFFFF, 0xFFFFFFFFFFFFFFFF},
       '%',
       {0x00000000FFFFFFFF, 0x00000000FFFFFFFF}},
      // an exact multiple: each step takes the divisor when the rest equals it
      {{0x0000000000000002, 0x0000000000000000},
       {0x0000000000000001, 0x0000000000000000},
       '/',
       {0x0000000000000000, 0x0000000000000002}},
      {{0x0000000000000002, 0x0000000000000000},
       {0x0000000000000001, 0x0000000000000000},
       '%',
       {0x0000000000000000, 0x0000000000000000}},
      {{0x8000000000000000, 0x0000000000000000},
       {0x8000000000000000, 0x0000000000000001},
       '/',
       {0x0000000000000000, 0x0000000000000000}},
      {{0x8000000000000000, 0x0000000000000000},
       {0x8000000000000000, 0x0000000000000001},
       '%',
       {0x8000000000000000, 0x0000000000000000}},
      // ---- bitwise, each word its own
      {{0xFF00FF00FF00FF00, 0x0F0F0F0F0F0F0F0F},
       {0xFFFF0000FFFF0000, 0x00FF00FF00FF00FF},
       '&',
       {0xFF000000FF000000, 0x000F000F000F000F}},
      {{0xFF00FF00FF00FF00, 0x0F0F0F0F0F0F0F0F},
       {0xFFFF0000FFFF0000, 0x00FF00FF00FF00FF},
       '|',
       {0xFFFFFF00FFFFFF00, 0x0FFF0FFF0FFF0FFF}},
      {{0xFF00FF00FF00FF00, 0x0F0F0F0F0F0F0F0F},
       {0xFFFF0000FFFF0000, 0x00FF00FF00FF00FF},
       '^',
       {0x00FFFF0000FFFF00, 0x0FF00FF00FF00FF0}},
  };
  for (const Row& row : rows) {
    const Uint128 a = FromWords(row.a);
    const Uint128 b = FromWords(row.b);
    EXPECT_EQ(Hex(Apply(row.op, a, b)), Hex(row.z.hi, row.z.lo))
        << Hex(a) << " " << row.op << " " << Hex(b);
  }
}

TEST(PortableUint128, ShiftsAcrossTheWordBoundary) {
  struct Row {
    int dist;
    Words left, right;  // a << dist, a >> dist
  };
  const Words a = {0x8123456789ABCDEF, 0xFEDCBA9876543211};
  const Row rows[] = {
      {0, {0x8123456789ABCDEF, 0xFEDCBA9876543211}, {0x8123456789ABCDEF, 0xFEDCBA9876543211}},
      {1, {0x02468ACF13579BDF, 0xFDB97530ECA86422}, {0x4091A2B3C4D5E6F7, 0xFF6E5D4C3B2A1908}},
      {31, {0xC4D5E6F7FF6E5D4C, 0x3B2A190880000000}, {0x0000000102468ACF, 0x13579BDFFDB97530}},
      {63, {0xFF6E5D4C3B2A1908, 0x8000000000000000}, {0x0000000000000001, 0x02468ACF13579BDF}},
      {64, {0xFEDCBA9876543211, 0x0000000000000000}, {0x0000000000000000, 0x8123456789ABCDEF}},
      {65, {0xFDB97530ECA86422, 0x0000000000000000}, {0x0000000000000000, 0x4091A2B3C4D5E6F7}},
      {127, {0x8000000000000000, 0x0000000000000000}, {0x0000000000000000, 0x0000000000000001}},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(Hex(FromWords(a) << row.dist), Hex(row.left.hi, row.left.lo)) << row.dist;
    EXPECT_EQ(Hex(FromWords(a) >> row.dist), Hex(row.right.hi, row.right.lo)) << row.dist;
  }
}

TEST(PortableUint128, ComparisonsAndConversions) {
  // The high words decide before the low ones.
  EXPECT_LT(Uint128::FromWords(1, 0), Uint128::FromWords(2, 0));
  EXPECT_LT(Uint128::FromWords(1, ~uint64_t{0}), Uint128::FromWords(2, 0));
  EXPECT_GT(Uint128::FromWords(1, 0), Uint128::FromWords(0, ~uint64_t{0}));
  EXPECT_LE(Uint128::FromWords(3, 4), Uint128::FromWords(3, 4));
  EXPECT_NE(Uint128::FromWords(1, 4), Uint128{4});
  // A negative integer converts modulo 2^128, as to the built-in unsigned types.
  EXPECT_EQ(Hex(Uint128{-1}), Hex(~uint64_t{0}, ~uint64_t{0}));
  EXPECT_EQ(Hex(Uint128{-2} + 2), Hex(0, 0));
  // To an integer: the low bits; to bool: whether any bit is set, the high word's included.
  EXPECT_EQ(static_cast<uint64_t>(Uint128::FromWords(5, 7)), 7u);
  EXPECT_EQ(static_cast<uint32_t>(Uint128::FromWords(5, 0x100000009)), 9u);
  EXPECT_TRUE(static_cast<bool>(Uint128::FromWords(1, 0)));
  EXPECT_FALSE(static_cast<bool>(Uint128{0}));
}

TEST(PortableMul64To128, Products) {
  struct Row {
    uint64_t a, b, hi, lo;
  };
  const Row rows[] = {
      {0xFFFFFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFE, 0x0000000000000001},
      {0x0000000100000000, 0x0000000100000000, 0x0000000000000001, 0x0000000000000000},
      {0x00000000FFFFFFFF, 0x00000000FFFFFFFF, 0x0000000000000000, 0xFFFFFFFE00000001},
      // Carries out of the middle column into the high word.
      {0x0123456789ABCDEF, 0xFEDCBA9876543210, 0x0121FA00AD77D742, 0x2236D88FE5618CF0},
      {0xFFFFFFFFFFFFFFFF, 0x00000000FFFFFFFF, 0x00000000FFFFFFFE, 0xFFFFFFFF00000001},
      {0x0000000000000000, 0xFFFFFFFFFFFFFFFF, 0x0000000000000000, 0x0000000000000000},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(Hex(rtl::portable::Mul64To128(row.a, row.b)), Hex(row.hi, row.lo))
        << std::hex << row.a << " * " << row.b;
  }
}

// The high word of a product by a factor below 2^32, in the standard form and the build's,
// against the whole product's.
TEST(PortableMulHigh64By32, HighWords) {
  struct Row {
    uint64_t a, b, high;
  };
  const Row rows[] = {
      {0xFFFFFFFFFFFFFFFF, 0x00000000FFFFFFFF, 0x00000000FFFFFFFE},
      {0xFFFFFFFFFFFFFFFF, 0x0000000000000001, 0x0000000000000000},
      {0xFFFFFFFFFFFFFFFF, 0x0000000000000000, 0x0000000000000000},
      // A factor of one bit.
      {0x8000000000000000, 0x0000000080000000, 0x0000000040000000},
      // The low half's product carries into the high word.
      {0x00000001FFFFFFFF, 0x00000000FFFFFFFF, 0x0000000000000001},
      {0x123456789ABCDEF0, 0x00000000DEADBEEF, 0x000000000FD5BDEE},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(rtl::portable::MulHigh64By32(row.a, row.b), row.high)
        << std::hex << row.a << " * " << row.b;
    EXPECT_EQ(rtl::MulHigh64By32(row.a, row.b), row.high) << std::hex << row.a << " * " << row.b;
  }
  std::mt19937_64 rng(32);
  for (int i = 0; i < 100000; ++i) {
    const uint64_t a = rng();
    const uint64_t b = rng() >> (32 + rng() % 32);
    const uint64_t want = rtl::portable::Mul64To128(a, b).high();
    ASSERT_EQ(rtl::portable::MulHigh64By32(a, b), want) << std::hex << a << " * " << b;
    ASSERT_EQ(rtl::MulHigh64By32(a, b), want) << std::hex << a << " * " << b;
  }
}

// A factor of 2^32 or more would wrap the standard form's pieces: both forms stop on it where
// assertions are on.
#if !defined(NDEBUG)
TEST(PortableMulHigh64By32DeathTest, AWideFactorStops) {
  EXPECT_DEATH(rtl::portable::MulHigh64By32(1, uint64_t{1} << 32), "b >> 32 == 0");
  EXPECT_DEATH(rtl::MulHigh64By32(1, uint64_t{1} << 32), "b >> 32 == 0");
}
#endif

TEST(PortableDivRem128By64, QuotientsAndRemainders) {
  struct Row {
    uint64_t hi, lo, d, quotient, remainder;
  };
  const Row rows[] = {
      {0x0000000000000000, 0x0000000000000001, 0x0000000000000001, 0x0000000000000001,
       0x0000000000000000},
      // The largest quotient, and the largest remainder with it.
      {0xFFFFFFFFFFFFFFFE, 0xFFFFFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFF,
       0xFFFFFFFFFFFFFFFE},
      // A divisor already normalized: no shift.
      {0x7FFFFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFF, 0x8000000000000000, 0xFFFFFFFFFFFFFFFF,
       0x7FFFFFFFFFFFFFFF},
      // The first digit's estimate is 2^32, one too large, and is corrected.
      {0x8000000000000000, 0x0000000000000000, 0x80000000FFFFFFFF, 0xFFFFFFFE00000005,
       0x7FFFFFF900000005},
      // A 33-bit divisor: the dividend is shifted by 31 places across its words.
      {0x0000000100000000, 0xFFFFFFFFFFFFFFFF, 0x0000000100000001, 0xFFFFFFFFFFFFFFFF,
       0x0000000100000000},
      {0x0000000000000000, 0xFFFFFFFFFFFFFFFF, 0x0000000000000003, 0x5555555555555555,
       0x0000000000000000},
      {0x0000000000000002, 0x0000000000000003, 0x0000000000000003, 0xAAAAAAAAAAAAAAAB,
       0x0000000000000002},
      {0x7FFFFFFFFFFFFFFF, 0xFFFFFFFF00000000, 0xFFFFFFFF00000001, 0x800000007FFFFFFF,
       0xFFFFFFFD80000001},
      // Both quotient digits at their limit, 2^32 - 1.
      {0x00000000FFFFFFFE, 0xFFFFFFFFFFFFFFFF, 0x00000000FFFFFFFF, 0xFFFFFFFFFFFFFFFF,
       0x00000000FFFFFFFE},
      {0x7FFFFFFFFFFFFFFE, 0x0000000000000001, 0xFFFFFFFFFFFFFFFF, 0x7FFFFFFFFFFFFFFE,
       0x7FFFFFFFFFFFFFFF},
      // Exact multiples: the remainder 0, where a correction must take a rest equal to the
      // divisor. The first needs the prepared divisor's second correction.
      {0x0000000000077283, 0x4E61303D113ED584, 0x000000000020B7F1, 0x3A45281CCEAB11C4,
       0x0000000000000000},
      {0xFFFFFFFFFFFFFFFD, 0x0000000000000002, 0xFFFFFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFE,
       0x0000000000000000},
      {0x0000000000000000, 0x8000000000000000, 0x8000000000000000, 0x0000000000000001,
       0x0000000000000000},
  };
  // Each row by the plain divisor and by the prepared one, in the standard and the build's forms.
  for (const Row& row : rows) {
    const rtl::Divisor64 prepared = rtl::PrepareDivisor64(row.d);
    for (const rtl::QuotientRemainder qr : {rtl::portable::DivRem128By64(row.hi, row.lo, row.d),
                                            rtl::portable::DivRem128By64(row.hi, row.lo, prepared),
                                            rtl::DivRem128By64(row.hi, row.lo, prepared)}) {
      EXPECT_EQ(Hex(qr.quotient, qr.remainder), Hex(row.quotient, row.remainder))
          << Hex(row.hi, row.lo) << " / " << std::hex << row.d;
    }
  }
}

// An operand with long runs of ones and zeros (where carries and corrections happen) as often as
// a uniform one.
uint64_t Operand(std::mt19937_64& rng) {
  const uint64_t x = rng();
  switch (rng() % 4) {
    case 0:
      return x >> (rng() % 64);
    case 1:
      return ~(x >> (rng() % 64));
    case 2:
      return x | (~uint64_t{0} << (rng() % 64));
    default:
      return x;
  }
}

constexpr int kRandomCases = 200000;

// q × d + r == the dividend and r < d, checked with the product: holds on every build.
TEST(PortableDivRem128By64, QuotientTimesDivisorPlusRemainderIsTheDividend) {
  std::mt19937_64 rng(12);
  for (int i = 0; i < kRandomCases; ++i) {
    const uint64_t d = Operand(rng) | (i % 2 == 0 ? 1 : 0);
    if (d == 0) continue;
    const uint64_t hi = Operand(rng) % d;
    const uint64_t lo = Operand(rng);
    const rtl::QuotientRemainder qr = rtl::portable::DivRem128By64(hi, lo, d);
    const Uint128 back = rtl::portable::Mul64To128(qr.quotient, d) + qr.remainder;
    ASSERT_TRUE(back == Uint128::FromWords(hi, lo) && qr.remainder < d)
        << Hex(hi, lo) << " / " << std::hex << d << " gave " << qr.quotient << " rest "
        << qr.remainder;
  }
}

// The division by a prepared divisor, in both forms, gives the plain division's results.
TEST(PortableDivRem128By64, PreparedDivisorGivesTheSameResults) {
  std::mt19937_64 rng(64);
  for (int i = 0; i < kRandomCases; ++i) {
    const uint64_t d = Operand(rng);
    if (d == 0) continue;
    const uint64_t hi = Operand(rng) % d;
    const uint64_t lo = Operand(rng);
    const rtl::Divisor64 prepared = rtl::PrepareDivisor64(d);
    const rtl::QuotientRemainder want = rtl::portable::DivRem128By64(hi, lo, d);
    for (const rtl::QuotientRemainder got :
         {rtl::portable::DivRem128By64(hi, lo, prepared), rtl::DivRem128By64(hi, lo, prepared)}) {
      ASSERT_EQ(Hex(got.quotient, got.remainder), Hex(want.quotient, want.remainder))
          << Hex(hi, lo) << " / " << std::hex << d;
    }
  }
  // The divisors of the reader's long division, 5^27 and its neighbours, at the largest dividend.
  for (const uint64_t d : {uint64_t{7450580596923828125u}, uint64_t{1}, ~uint64_t{0}}) {
    const rtl::QuotientRemainder got =
        rtl::portable::DivRem128By64(d - 1, ~uint64_t{0}, rtl::PrepareDivisor64(d));
    const rtl::QuotientRemainder want = rtl::portable::DivRem128By64(d - 1, ~uint64_t{0}, d);
    EXPECT_EQ(Hex(got.quotient, got.remainder), Hex(want.quotient, want.remainder)) << d;
  }
}

// Against the compiler's own 128-bit integer, where the build uses it.
TEST(PortableUint128, SameAsTheCompilersOwn) {
#if RTL_NATIVE_INT128
  std::mt19937_64 rng(128);
  const auto same = [](Uint128 z, rtl::uint128 want) {
    return z.high() == rtl::High64(want) && z.low() == rtl::Low64(want);
  };
  const char ops[] = {'+', '-', '*', '/', '%', '&', '|', '^'};
  for (int i = 0; i < kRandomCases; ++i) {
    const uint64_t words[4] = {Operand(rng), Operand(rng), Operand(rng), Operand(rng)};
    // The divisor has one word as often as two: those take different paths.
    const uint64_t b_hi = i % 2 == 0 ? words[2] : 0;
    if (b_hi == 0 && words[3] == 0) continue;
    const Uint128 a = Uint128::FromWords(words[0], words[1]);
    const Uint128 b = Uint128::FromWords(b_hi, words[3]);
    const rtl::uint128 na = rtl::Join128(words[0], words[1]);
    const rtl::uint128 nb = rtl::Join128(b_hi, words[3]);
    const rtl::uint128 native[] = {na + nb, na - nb, na * nb, na / nb,
                                   na % nb, na & nb, na | nb, na ^ nb};
    for (int k = 0; k < 8; ++k) {
      ASSERT_TRUE(same(Apply(ops[k], a, b), native[k])) << Hex(a) << " " << ops[k] << " " << Hex(b);
    }
    const int dist = static_cast<int>(rng() % 128);
    ASSERT_TRUE(same(a << dist, na << dist)) << Hex(a) << " << " << dist;
    ASSERT_TRUE(same(a >> dist, na >> dist)) << Hex(a) << " >> " << dist;
    ASSERT_EQ(a < b, na < nb) << Hex(a) << " < " << Hex(b);
    ASSERT_TRUE(
        same(rtl::portable::Mul64To128(words[0], words[3]), rtl::Mul64To128(words[0], words[3])))
        << std::hex << words[0] << " * " << words[3];
    if (words[0] < words[3]) {
      const rtl::QuotientRemainder want = rtl::DivRem128By64(words[0], words[1], words[3]);
      const rtl::QuotientRemainder got = rtl::portable::DivRem128By64(words[0], words[1], words[3]);
      ASSERT_EQ(Hex(got.quotient, got.remainder), Hex(want.quotient, want.remainder))
          << Hex(words[0], words[1]) << " / " << std::hex << words[3];
    }
  }
#else
  GTEST_SKIP() << "this build has no 128-bit integer of the compiler's (32-bit target, or the "
                  "standard forms forced): the tables above are the check";
#endif
}

}  // namespace
