// Real → text: a table of the cases that matter, and the formatter against a slow exact model
// (real_text_reference.cpp) on boundary patterns and seeded random doubles.
#include "rtl/convert/real_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "real_text_reference.h"
#include "rtl/base/compiler.h"
#include "rtl/base/formats.h"
#include "rtl/convert/real_text_internal.h"

namespace {

using rtl_test::ReferenceFormatReal;

uint64_t Bits(double value) {
  return rtl::BitCast<uint64_t>(value);
}
double FromBits(uint64_t bits) {
  return rtl::BitCast<double>(bits);
}

std::string Hex(uint64_t bits) {
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, "0x%016llx", static_cast<unsigned long long>(bits));
  return buffer;
}

// FormatReal into a buffer of exactly kRealTextCapacity bytes followed by a guard zone that must
// stay untouched.
std::string Format(double value, int decimals) {
  constexpr std::size_t kGuard = 16;
  char buffer[rtl::kRealTextCapacity + kGuard];
  std::memset(buffer, '#', sizeof buffer);
  const std::size_t length = rtl::FormatReal(value, decimals, buffer);
  EXPECT_LE(length, rtl::kRealTextCapacity) << Hex(Bits(value)) << " d=" << decimals;
  for (std::size_t i = rtl::kRealTextCapacity; i < sizeof buffer; ++i) {
    EXPECT_EQ(buffer[i], '#') << "wrote past the capacity: " << Hex(Bits(value));
  }
  return std::string(buffer, length < rtl::kRealTextCapacity ? length : rtl::kRealTextCapacity);
}

struct Row {
  double value;
  int decimals;
  const char* expected;
};

// Every expected text was worked out from the double's exact decimal value (shown where it
// decides the row) with an exact decimal calculator and by hand, independently of the code.
const Row kTable[] = {
    // ---- The calculator's results, 4 decimals -------------------------------------------
    {6.777777777777778, 4, "6.7778"},  // x = 1
    {0.0, 4, "0.0000"},
    {-0.0, 4, "-0.0000"},                    // negative zero keeps its sign
    {-0x1.3ec47bdda9dd1p-17, 4, "-0.0000"},  // x = -0.000001: y = -9.5e-6 rounds to zero, signed
    {12.875, 4, "12.8750"},
    {-10.833333333333334, 4, "-10.8333"},
    {-0x1.a00003254e73bp+2, 4, "-6.5000"},  // x = -2.0000001: y = -6.50000075
    {-6.0, 4, "-6.0000"},
    {-3497.4989974937344, 4, "-3497.4990"},      // the trailing zero is written
    {-22.03125, 4, "-22.0313"},                  // an exact tie at the 5th decimal goes away from 0
    {0x1.60a5f7552857cp+135, 4, " 6.0E+0040"},   // x = 1e40: y = 6e40
    {-0x1.9b6c4b38af110p+134, 4, "-3.5E+0040"},  // x = -1e40: y = -3.5e40
    {-4.599343992158902, 4, "-4.5993"},
    {-4.600655992161097, 4, "-4.6007"},

    // ---- The cosine table's values, 2 decimals ------------------------------------------
    {0x1.ffffffffffffep-2, 2, "0.50"},  // 0.5 - 2^-53 expands to 0.49999999999999994: not 0.49
    {-1.0471975511965979, 2, "-1.05"},
    {-0.047197551196598, 2, "-0.05"},
    {0.052802448803402, 2, "0.05"},
    {0.01799290699864201, 2, "0.02"},
    {-0.08191423765968305, 2, "-0.08"},
    {-0.9960607387837547, 2, "-1.00"},
    {0.4951381880026721, 2, "0.50"},
    {0.9988864023252176, 2, "1.00"},

    // ---- Carry into a new digit (the point moves) ---------------------------------------
    {9.99996, 4, "10.0000"},
    {0.9996, 3, "1.000"},
    {99.5, 0, "100"},
    {-99.5, 0, "-100"},
    {999999999999999.9, 0, "1000000000000000"},  // exactly 999999999999999.875
    {999999999999999.9, 1, "999999999999999.9"},
    {0x1.fffffffffffffp+3, 14, "16.00000000000000"},  // 15.99999999999999822...
    {0.00005, 4, "0.0001"},  // 5.00000000000000023960868e-5: from no digit to one
    {-0.00005, 4, "-0.0001"},

    // ---- Ties on the digit string round away from zero, never to even --------------------
    {0.125, 2, "0.13"},
    {0.5, 0, "1"},
    {-0.5, 0, "-1"},
    {1.5, 0, "2"},
    {2.5, 0, "3"},
    {9.5, 0, "10"},
    {12.875, 2, "12.88"},

    // ---- Two roundings: the expansion can make a tie of a value just below one -----------
    {0.015, 2, "0.02"},                // 0.01499999999999999944... expands to 0.01500000000000000
    {0.245, 2, "0.25"},                // 0.24499999999999999555... expands to 0.24500000000000000
    {0.495, 2, "0.50"},                // 0.49499999999999999555...
    {0x1.9999999999999p-5, 1, "0.1"},  // 0.04999999999999999583... expands to 0.05000000000000000
    // ... but a value below a tie by more than the 17th place stays below it
    {0.95, 1, "0.9"},                // 0.94999999999999995559... expands to 0.94999999999999996
    {0.15, 1, "0.1"},                // 0.14999999999999999444... expands to 0.14999999999999999
    {1.005, 2, "1.00"},              // 1.00499999999999989341...
    {2.675, 2, "2.67"},              // 2.67499999999999982236...
    {0.05, 1, "0.1"},                // 0.05000000000000000277...: above the tie already
    {0x1.ffffffffffffep-2, 0, "0"},  // 0.49999999999999994 is no tie

    // ---- Step one: 17 places below 16, its ties away from zero --------------------------
    {0.1, 17, "0.10000000000000001"},  // 0.1000000000000000055511...
    {0.1, 20, "0.10000000000000001000"},
    {0.1, 0, "0"},
    {0x1p-18, 17, "0.00000381469726563"},     // 2^-18 = 0.000003814697265625: a tie at place 17
    {0x1p-18, 18, "0.000003814697265630"},    // the 18th place is 0, not 5
    {0x1p-17, 20, "0.00000762939453125000"},  // exactly 17 places: nothing rounded
    {15.0 + 0x1p-17, 17, "15.00000762939453125"},  // 19 significant digits below 16
    {0x1.fffffffffffffp+3, 17, "15.99999999999999822"},
    {0x1.fffffffffffffp+3, 16, "15.9999999999999982"},
    {0x1.fffffffffffffp+3, 15, "15.999999999999998"},
    {1.0 / 3.0, 20, "0.33333333333333331000"},  // 0.333333333333333314829616256247...
    {7.5e-18, 17, "0.00000000000000001"},       // 7.50000000000000015e-18
    {5e-18, 17, "0.00000000000000001"},         // 5.00000000000000036e-18: just above the half
    {4.9e-18, 17, "0.00000000000000000"},

    // ---- Step one: 18 significant digits from 16 on, zeros beyond -----------------------
    {16.0, 2, "16.00"},
    {16.0 + 0x1p-17, 16, "16.0000076293945313"},  // 16.00000762939453125: tie at digit 18
    {16.0 + 0x1p-17, 17, "16.00000762939453130"},
    {0x1.0000000000001p+4, 17, "16.00000000000000360"},  // 16.0000000000000035527...
    {0x1p53, 1, "9007199254740992.0"},
    {12345678901234568.0, 0, "12345678901234568"},      // 17 digits: exact
    {123456789012345680.0, 0, "123456789012345680"},    // 18 digits: exact
    {1234567890123456768.0, 0, "1234567890123456770"},  // 19 digits: the 19th rounds
    {0x1p60, 0, "1152921504606846980"},                 // 1152921504606846976: 18 digits, not 19
    {0x1p64, 0, "18446744073709551600"},                // 18446744073709551616
    {0x1p70, 2, "1180591620717411300000.00"},           // 1180591620717411303424
    {1e23, 0, "99999999999999991600000"},               // 99999999999999991611392
    {1e35, 0, "99999999999999996900000000000000000"},

    // ---- From 16 on: integer parts across the blocks of 8 digits, decimals up to 24 and past --
    {99999999.5, 0, "100000000"},  // a tie whose carry makes a ninth digit
    {12345678.25, 2, "12345678.25"},
    {123456789.125, 2, "123456789.13"},
    {98765432.0625, 4, "98765432.0625"},
    {1234567890123456.8, 2, "1234567890123456.75"},  // exactly 1234567890123456.75: 18 digits
    {0x1p53 + 2, 3, "9007199254740994.000"},
    {-123456789012345680.0, 2, "-123456789012345680.00"},
    {0x1p64, 4, "18446744073709551600.0000"},
    // Up to 8 decimals cut into the 18 digits below 2^52: both roundings from the binary fraction
    {0x1.c12218377de68p+46, 2, "123456789012345.63"},  // .625, one digit dropped: a kept tie
    {0x1.c12218377de67p+46, 2, "123456789012345.61"},  // .609375
    {99.99996, 4, "100.0000"},                         // the carry makes a third integer digit
    {-0x1.e847ffffffff7p+19, 8, "-1000000.00000000"},  // -999999.99999999895...
    {0x1.69f47c5b1a57fp+5, 8, "45.24437782"},      // 45.24437781499999999823...: expands to a tie
    {0x1.9bdf27d639581p+26, 4, "107969695.3473"},  // 107969695.34724999964...: the same
    {-0x1.06e5e74d5924dp+38, 4, "-282284643158.2860"},  // -282284643158.28594970...: the same
    {16.5, 24, "16.500000000000000000000000"},
    {-16.5, 25, "-16.5000000000000000000000000"},
    {1e18, 24, "1000000000000000000.000000000000000000000000"},
    {-1e18, 25, "-1000000000000000000.0000000000000000000000000"},
    // Powers of ten from 10^18 on, exact doubles up to 10^22, whose 18 digits are a 1 and zeros
    {1e18, 0, "1000000000000000000"},
    {1e19, 1, "10000000000000000000.0"},
    {-1e21, 2, "-1000000000000000000000.00"},
    {1e22, 0, "10000000000000000000000"},

    // ---- The 2^120 boundary: the double itself decides -------------------------------------
    {0x1.fffffffffffffp+119, 4, "1329227995784915730000000000000000000.0000"},  // 2^120 - 2^67
    {-0x1.fffffffffffffp+119, 0, "-1329227995784915730000000000000000000"},
    {0x1p120, 4, " 1.3E+0036"},
    {-0x1p120, 4, "-1.3E+0036"},

    // ---- Exponent form: two digits, decimals ignored, carry into the exponent --------------
    {3.5e40, 4, " 3.5E+0040"},
    {-3.5e40, 4, "-3.5E+0040"},
    {9.96e40, 0, " 1.0E+0041"},
    {9.95e40, 0, " 1.0E+0041"},  // 99500000000000002841...: expands to 9.95000000000000000e40
    {9.94999e40, 0, " 9.9E+0040"},
    {1.25e200, 7, " 1.3E+0200"},  // expands to 1.25000000000000000e200, a tie: away from zero
    {1e300, 9, " 1.0E+0300"},
    {0x1.fffffffffffffp+1023, 2, " 1.8E+0308"},  // the largest double, 1.797693134862315708e308
    {-0x1.fffffffffffffp+1023, 0, "-1.8E+0308"},

    // ---- Two roundings in the exponent form ---------------------------------------------
    // The 19th digit decides the 18th, which can decide the 2nd.
    {2.95e36, 0, " 3.0E+0036"},  // 294999999999999999|9703...: expands to 2.95e36, a tie
    {6.75e49, 0, " 6.8E+0049"},  // 674999999999999999|5779...: a 19th digit of 5 rounds up
    {2.65e47, 0, " 2.6E+0047"},  // 264999999999999999|4497...: a 19th digit of 4 does not

    // ---- Tiny values: subnormals and values that round to zero --------------------------
    {0x0.0000000000001p-1022, 4, "0.0000"},  // the smallest subnormal
    {-0x0.0000000000001p-1022, 4, "-0.0000"},
    {0x0.0000000000003p-1022, 2, "0.00"},
    {0x1p-1022, 20, "0.00000000000000000000"},  // the smallest normal
    {0.00004, 4, "0.0000"},
    {-0.00004, 4, "-0.0000"},
    {-1e-300, 4, "-0.0000"},
    {-0.4, 0, "-0"},
    {-0.6, 0, "-1"},
    {-0.0, 0, "-0"},
    {0.0, 0, "0"},

    // ---- Decimal counts: none, negative, beyond the limit -------------------------------
    {3.0, 0, "3"},
    {3.0, -1, "3"},
    {3.0, -1000, "3"},
    {0.7, 3, "0.700"},
};

// NaN and the infinities: whatever the sign and payload of a NaN, and whatever the decimals.
TEST(FormatRealTable, NanAndInfinities) {
  const struct {
    uint64_t bits;
    const char* expected;
  } rows[] = {
      {0x7FF8000000000000u, "Nan"},  {0xFFF8000000000000u, "Nan"},  // quiet, either sign
      {0x7FF0000000000001u, "Nan"},  {0xFFFFFFFFFFFFFFFFu, "Nan"},  // signaling, all ones
      {0x7FF0000000000000u, "+Inf"}, {0xFFF0000000000000u, "-Inf"},
  };
  for (const auto& row : rows) {
    for (int decimals : {0, 4, 300}) {
      EXPECT_EQ(Format(FromBits(row.bits), decimals), row.expected) << Hex(row.bits);
    }
  }
}

TEST(FormatRealTable, CasesThatMatter) {
  for (const Row& row : kTable) {
    EXPECT_EQ(Format(row.value, row.decimals), row.expected)
        << Hex(Bits(row.value)) << " d=" << row.decimals;
  }
}

// The longest texts: every place past the 17th is 0, and the count is clamped at kMaxDecimals.
TEST(FormatRealTable, ManyDecimals) {
  // The smallest subnormal with all the places there are: "0." and 255 zeros.
  EXPECT_EQ(Format(0x0.0000000000001p-1022, 255), "0." + std::string(255, '0'));
  EXPECT_EQ(Format(0x0.0000000000001p-1022, 256), "0." + std::string(255, '0'));
  EXPECT_EQ(Format(-0x0.0000000000001p-1022, 100000), "-0." + std::string(255, '0'));
  EXPECT_EQ(Format(0.1, 255), "0.10000000000000001" + std::string(255 - 17, '0'));
  // A sign, 37 integer digits, the point and 255 decimals fill the capacity exactly.
  const std::string widest = Format(-0x1.fffffffffffffp+119, 255);
  EXPECT_EQ(widest.size(), rtl::kRealTextCapacity);
  EXPECT_EQ(widest, "-1329227995784915730000000000000000000." + std::string(255, '0'));
}

// Nothing depends on the host's floating-point rounding mode.
TEST(FormatRealTable, SameInEveryRoundingMode) {
  for (int mode : {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
    ASSERT_EQ(std::fesetround(mode), 0);
    for (const Row& row : kTable) {
      EXPECT_EQ(Format(row.value, row.decimals), row.expected)
          << "mode " << mode << " " << Hex(Bits(row.value)) << " d=" << row.decimals;
    }
    std::fesetround(FE_TONEAREST);
  }
}

// The model itself, against exact values worked out by hand, so that a fault in it cannot hide
// a fault of the formatter.
TEST(RealTextReference, ExactExpansions) {
  const struct {
    uint64_t bits;
    const char* digits;
    int point;
  } rows[] = {
      {Bits(0.1), "1000000000000000055511151231257827021181583404541015625", 0},
      {Bits(0x1p-18), "3814697265625", -5},
      {Bits(0x1p70), "1180591620717411303424", 22},
      {Bits(12.875), "12875", 2},
      {Bits(0.0), "", 0},
  };
  for (const auto& row : rows) {
    const rtl_test::ExactDecimal x = rtl_test::ExactDecimalOf(row.bits);
    EXPECT_EQ(x.digits, row.digits) << Hex(row.bits);
    EXPECT_EQ(x.point, row.point) << Hex(row.bits);
  }
  const rtl_test::ExactDecimal smallest = rtl_test::ExactDecimalOf(1);  // 4.94...e-324
  EXPECT_EQ(smallest.point, -323);
  EXPECT_EQ(smallest.digits.substr(0, 17), "49406564584124654");
  EXPECT_EQ(smallest.digits.size(), 751u);
  for (const Row& row : kTable) {
    EXPECT_EQ(ReferenceFormatReal(Bits(row.value), row.decimals), row.expected)
        << Hex(Bits(row.value)) << " d=" << row.decimals;
  }
}

// ---- Differential: the formatter against the model ----------------------------------------

class Comparison {
 public:
  void Check(uint64_t bits, int decimals) {
    ++cases_;
    const std::string got = Format(FromBits(bits), decimals);
    const std::string want = ReferenceFormatReal(bits, decimals);
    if (got == want) return;
    if (++failures_ <= 20) {
      ADD_FAILURE() << "bits " << Hex(bits) << " d=" << decimals << ": got \"" << got
                    << "\", want \"" << want << "\"";
    }
  }
  ~Comparison() { EXPECT_EQ(failures_, 0) << failures_ << " of " << cases_ << " cases differ"; }

 private:
  long cases_ = 0;
  long failures_ = 0;
};

// Decimals for a random case: mostly 0..24 (the short form's three blocks of 8, so 21..24 too),
// now and then a large or an out-of-range count.
int RandomDecimals(std::mt19937_64& rng) {
  const uint64_t r = rng();
  if (r % 64 != 0) return static_cast<int>((r >> 8) % 25);
  constexpr int kLarge[] = {30, 64, 100, 254, 255, 256, 1000, -1, -7};
  return kLarge[(r >> 8) % (sizeof kLarge / sizeof kLarge[0])];
}

// A random double with its unbiased exponent in [lo, hi] (biased 0 gives subnormals) and a
// random significand and sign.
uint64_t RandomInBand(std::mt19937_64& rng, int lo_biased, int hi_biased) {
  const uint64_t r = rng();
  const uint64_t biased = static_cast<uint64_t>(lo_biased) + r % (hi_biased - lo_biased + 1);
  return (rng() & 0x800FFFFFFFFFFFFFu) | (biased << 52);
}

constexpr int kBias = 1023;

// Exponent edges × significand patterns: every biased exponent, with significands that are all
// zeros, all ones, one low bit, one high bit and alternating bits.
TEST(FormatRealDifferential, BoundaryPatterns) {
  Comparison compare;
  const uint64_t fractions[] = {0x0000000000000u, 0x0000000000001u, 0xFFFFFFFFFFFFFu,
                                0xFFFFFFFFFFFFEu, 0x8000000000000u, 0x5555555555555u,
                                0xAAAAAAAAAAAAAu, 0x7FFFFFFFFFFFFu};
  for (uint64_t biased = 0; biased <= 0x7FF; ++biased) {
    for (uint64_t fraction : fractions) {
      for (uint64_t sign : {uint64_t{0}, uint64_t{1} << 63}) {
        for (int decimals : {0, 2, 4, 17, 20, 24}) {
          compare.Check(sign | (biased << 52) | fraction, decimals);
        }
      }
    }
  }
}

// Uniform bit patterns: every exponent equally likely, NaNs and infinities included.
TEST(FormatRealDifferential, RandomBitPatterns) {
  std::mt19937_64 rng(0x5EED0001);
  Comparison compare;
  for (int i = 0; i < 100000; ++i)
    compare.Check(rng(), RandomDecimals(rng));
}

// Random values in each magnitude band, where the formatter takes different paths.
TEST(FormatRealDifferential, RandomByMagnitude) {
  std::mt19937_64 rng(0x5EED0002);
  Comparison compare;
  const struct {
    int lo, hi;  // biased exponents
  } bands[] = {
      {0, 0},                       // subnormals
      {1, kBias - 60},              // below 1e-18: rounds to zero at 17 places
      {kBias - 60, kBias - 55},     // around the 17th place
      {kBias - 20, kBias - 14},     // around 1e-5
      {kBias - 1, kBias + 3},       // [0.5, 16)
      {kBias + 4, kBias + 52},      // [16, 2^53)
      {kBias + 53, kBias + 119},    // [2^53, 2^120)
      {kBias + 120, kBias + 1023},  // from 2^120 on
  };
  for (const auto& band : bands) {
    for (int i = 0; i < 30000; ++i) {
      compare.Check(RandomInBand(rng, band.lo, band.hi), RandomDecimals(rng));
    }
  }
}

// Doubles with short binary fractions (n / 2^k), whose decimal expansions end early: exact ties
// at the cut and at the 17th place, and carries through runs of nines.
TEST(FormatRealDifferential, ShortFractionsAndTies) {
  std::mt19937_64 rng(0x5EED0003);
  Comparison compare;
  for (int i = 0; i < 60000; ++i) {
    const int k = static_cast<int>(rng() % 64);
    const uint64_t n = rng() >> (rng() % 64);
    // n × 2^-k, built exactly from the bits (n is rounded only if it has more than 53 bits, which
    // is just another double).
    const double value = std::ldexp(static_cast<double>(n), -k) * ((rng() & 1) ? -1.0 : 1.0);
    compare.Check(Bits(value), static_cast<int>(rng() % 25));
  }
}

// Doubles nearest to decimal ties (i.ff...f5 × 10^-shift, the 5 falling just past `decimals`
// places), some with runs of nines before the 5, and their neighbours: where the expansion's
// rounding and the carry decide the text.
TEST(FormatRealDifferential, NearDecimalTies) {
  std::mt19937_64 rng(0x5EED0004);
  Comparison compare;
  for (int i = 0; i < 40000; ++i) {
    const int places = static_cast<int>(rng() % 18);  // fraction digits before the 5
    const int shift = static_cast<int>(rng() % 8);
    uint64_t power = 1;
    for (int p = 0; p < places; ++p)
      power *= 10;
    const uint64_t fraction = (rng() & 1) ? power - 1 : rng() % power;
    const unsigned long long integer = (rng() % 100000) >> (rng() % 17);
    char text[64];
    std::snprintf(text, sizeof text, "%llu.%0*llu5e-%d", integer, places,
                  static_cast<unsigned long long>(fraction), shift);
    if (places == 0) std::snprintf(text, sizeof text, "%llu.5e-%d", integer, shift);
    const uint64_t bits = Bits(std::strtod(text, nullptr));
    const int decimals = places + shift;
    for (uint64_t neighbour : {bits - 1, bits, bits + 1}) {
      for (int d : {decimals - 1, decimals, decimals + 1})
        compare.Check(neighbour, d);
    }
  }
}

// The expansion by a power of ten (from 2^53 on, exact below 10^18, truncated from there; every
// exponent), digit by digit: the exponent form shows only two of its 18 digits, so the texts alone
// would hardly ever notice a wrong last digit.
TEST(FormatRealDifferential, WideExpansionDigits) {
  std::mt19937_64 rng(0x5EED0005);
  long failures = 0;
  for (int i = 0; i < 40000; ++i) {
    uint64_t bits = RandomInBand(rng, kBias + 53, kBias + 1023) & ~(uint64_t{1} << 63);
    if (i < 971 * 2) {  // first every exponent, with the smallest and the largest significand
      bits = (uint64_t{kBias + 53} + i / 2) << 52 | ((i & 1) ? 0xFFFFFFFFFFFFFu : 0);
    }
    const uint64_t sig = (bits & 0xFFFFFFFFFFFFFu) | (uint64_t{1} << 52);
    const int exp = static_cast<int>(bits >> 52) - 1075;
    const rtl::real_text::Expansion got = rtl::real_text::ExpandWide(sig, exp);
    std::string digits = std::to_string(got.digits);
    const int point = static_cast<int>(digits.size()) + got.exp10;
    while (!digits.empty() && digits.back() == '0')
      digits.pop_back();
    const rtl_test::ExactDecimal want = rtl_test::ReferenceExpansion(bits);
    if ((digits != want.digits || point != want.point) && ++failures <= 20) {
      ADD_FAILURE() << "bits " << Hex(bits) << ": got 0." << digits << "e" << point << ", want 0."
                    << want.digits << "e" << want.point;
    }
  }
  EXPECT_EQ(failures, 0);
}

// The one decimal rounding: ties go up (away from zero on a magnitude), whatever the scale.
TEST(RealTextRounding, HalfAwayFromZero) {
  using rtl::real_text::HalfDecimalUnit;
  using rtl::real_text::RoundHalfAway;
  EXPECT_EQ(RoundHalfAway(12u, 5u, 5u), 13u);  // 0.125 to 2 places: the tie goes up
  EXPECT_EQ(RoundHalfAway(12u, 4u, 5u), 12u);  // 0.124
  EXPECT_EQ(RoundHalfAway(12u, uint64_t{49}, HalfDecimalUnit(100)), 12u);   // 0.1249
  EXPECT_EQ(RoundHalfAway(99u, uint64_t{50}, HalfDecimalUnit(100)), 100u);  // 0.9950: carry to 1.00
  EXPECT_EQ(RoundHalfAway(7u, rtl::kHalfUnit64, rtl::kHalfUnit64), 8u);     // a binary half
  EXPECT_EQ(RoundHalfAway(7u, rtl::kHalfUnit64 - 1, rtl::kHalfUnit64), 7u);
  EXPECT_EQ(HalfDecimalUnit(10), 5u);
  EXPECT_EQ(HalfDecimalUnit(10000000000000000000u), 5000000000000000000u);
}

// Where the product by a truncated power leaves the rounding of the 18th digit open.
TEST(RealTextRounding, TruncatedProductDecidesOnlyClearOfAHalf) {
  EXPECT_TRUE(rtl::real_text::WideFractionDecides(0));
  EXPECT_TRUE(rtl::real_text::WideFractionDecides(rtl::kHalfUnit64 - 2));
  EXPECT_FALSE(rtl::real_text::WideFractionDecides(rtl::kHalfUnit64 - 1));
  EXPECT_TRUE(rtl::real_text::WideFractionDecides(rtl::kHalfUnit64));
  EXPECT_TRUE(rtl::real_text::WideFractionDecides(UINT64_MAX));
}

// The exact expansion the wide path falls back to, on its own against the reference (no double
// is known to need it, so the texts alone would never test it), and the fast one against it.
TEST(FormatRealDifferential, WideExpansionExactAndFastAgree) {
  std::mt19937_64 rng(0x5EED0006);
  long failures = 0;
  for (int i = 0; i < 6000; ++i) {
    uint64_t bits = RandomInBand(rng, kBias + 60, kBias + 1023) & ~(uint64_t{1} << 63);
    if (i < 964) bits = (uint64_t{kBias + 60} + i) << 52 | (rng() & 0xFFFFFFFFFFFFFu);
    const uint64_t sig = (bits & 0xFFFFFFFFFFFFFu) | (uint64_t{1} << 52);
    const int exp = static_cast<int>(bits >> 52) - 1075;
    const rtl::real_text::Expansion exact = rtl::real_text::ExpandWideExact(sig, exp);
    const rtl::real_text::Expansion fast = rtl::real_text::ExpandWide(sig, exp);
    // The same value: digits × 10^exp10 (the fast one may say 10^18 × 10^e for 10^17 × 10^(e+1)).
    const bool same = (fast.digits == exact.digits && fast.exp10 == exact.exp10) ||
                      (fast.digits == 10 * exact.digits && fast.exp10 + 1 == exact.exp10);
    std::string digits = std::to_string(exact.digits);
    const int point = static_cast<int>(digits.size()) + exact.exp10;
    while (!digits.empty() && digits.back() == '0')
      digits.pop_back();
    const rtl_test::ExactDecimal want = rtl_test::ReferenceExpansion(bits);
    if ((!same || digits != want.digits || point != want.point) && ++failures <= 20) {
      ADD_FAILURE() << "bits " << Hex(bits) << ": fast " << fast.digits << "e" << fast.exp10
                    << ", exact " << exact.digits << "e" << exact.exp10 << ", want 0."
                    << want.digits << "e" << want.point;
    }
  }
  EXPECT_EQ(failures, 0);
}

}  // namespace
