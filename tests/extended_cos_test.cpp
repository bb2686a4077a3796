// The extended cosine: special operands and faults, the table of 2/pi, accuracy against MPFR (and
// glibc's cosl on x86_64), the values of the cosine table program, and the golden table.
#include <gtest/gtest.h>

#include <cfloat>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "extended_operands.h"
#include "extended_values.h"
#include "rtl/base/errors.h"
#include "rtl/extended/extended.h"
#include "rtl/extended/extended_cos_table.h"

#ifdef RTL_HAVE_MPFR
#include "extended_cos_mpfr.h"
#endif

// glibc's cosl only: mingw-w64's is the bare x87 fcos, whose reduction is off by millions of units
// for large arguments.
#if defined(__x86_64__) && LDBL_MANT_DIG == 64 && defined(__GLIBC__)
#define COS_HAVE_X87_LONG_DOUBLE 1
#include "extended_x87.h"
#endif

namespace rtl {
namespace {

// The sweeps grow a hundredfold when the long sweeps are built.
#ifdef RTL_LONG_SWEEPS
[[maybe_unused]] constexpr int kSweepScale = 100;
#else
[[maybe_unused]] constexpr int kSweepScale = 1;
#endif

constexpr Extended kOne = Extended::FromBits(0x3FFF, 0x8000000000000000u);
constexpr Extended kDefaultNaN = Extended::FromBits(0xFFFF, 0xC000000000000000u);

using test::Hex;

// Every fault masked, so that default results can be compared; restored afterwards.
class CosTest : public test::MaskedComparisonTest {};

// A random finite positive extended value with a normalized significand and unbiased exponent
// drawn from [min_exp, max_exp].
Extended RandomExtended(std::mt19937_64& rng, int min_exp, int max_exp) {
  std::uniform_int_distribution<int> exp(min_exp, max_exp);
  const uint16_t biased = static_cast<uint16_t>(exp(rng) + 16383);
  const bool negative = (rng() & 1) != 0;
  return Extended::FromBits(static_cast<uint16_t>((negative ? 0x8000 : 0) | biased),
                            rng() | 0x8000000000000000u);
}

// ---- Special operands: results and flags with every fault masked ---------------------------

TEST_F(CosTest, SpecialOperands) {
  struct Row {
    const char* what;
    Extended a;
    Extended expected;
    unsigned flags;
  };
  const Row rows[] = {
      // Zeros are exact.
      {"+0", Extended::FromBits(0x0000, 0), kOne, 0},
      {"-0", Extended::FromBits(0x8000, 0), kOne, 0},
      // Denormals are denormal operands, and 1 - a^2/2 rounds to 1.
      {"smallest denormal", Extended::FromBits(0x0000, 1), kOne, kFloatDenormal | kFloatInexact},
      {"largest denormal", Extended::FromBits(0x8000, 0x7FFFFFFFFFFFFFFFu), kOne,
       kFloatDenormal | kFloatInexact},
      {"pseudo-denormal", Extended::FromBits(0x0000, 0x8000000000000000u), kOne,
       kFloatDenormal | kFloatInexact},
      // Tiny normals: cos rounds to 1 but is not exact.
      {"2^-16382", Extended::FromBits(0x0001, 0x8000000000000000u), kOne, kFloatInexact},
      {"2^-34", Extended::FromBits(0x3FDD, 0x8000000000000000u), kOne, kFloatInexact},
      {"-2^-33 * 1.99", Extended::FromBits(0xBFDE, 0xFF00000000000000u), kOne, kFloatInexact},
      // Infinities and arguments from 2^63 up are invalid.
      {"+inf", Extended::FromBits(0x7FFF, 0x8000000000000000u), kDefaultNaN, kFloatInvalid},
      {"-inf", Extended::FromBits(0xFFFF, 0x8000000000000000u), kDefaultNaN, kFloatInvalid},
      {"2^63", Extended::FromBits(0x403E, 0x8000000000000000u), kDefaultNaN, kFloatInvalid},
      {"-2^63", Extended::FromBits(0xC03E, 0x8000000000000000u), kDefaultNaN, kFloatInvalid},
      {"largest finite", Extended::FromBits(0x7FFE, 0xFFFFFFFFFFFFFFFFu), kDefaultNaN,
       kFloatInvalid},
      // A quiet NaN passes through untouched; a signaling one is invalid and comes back quiet.
      {"quiet NaN", Extended::FromBits(0x7FFF, 0xC000000000000001u),
       Extended::FromBits(0x7FFF, 0xC000000000000001u), 0},
      {"negative quiet NaN", Extended::FromBits(0xFFFF, 0xC0000000DEADBEEFu),
       Extended::FromBits(0xFFFF, 0xC0000000DEADBEEFu), 0},
      {"default NaN", kDefaultNaN, kDefaultNaN, 0},
      {"signaling NaN", Extended::FromBits(0x7FFF, 0x8000000000000001u),
       Extended::FromBits(0x7FFF, 0xC000000000000001u), kFloatInvalid},
      {"negative signaling NaN", Extended::FromBits(0xFFFF, 0xA5A5A5A5A5A5A5A5u),
       Extended::FromBits(0xFFFF, 0xE5A5A5A5A5A5A5A5u), kFloatInvalid},
      // Encodings with a clear integer bit and a nonzero exponent are invalid operands.
      {"pseudo-infinity", Extended::FromBits(0x7FFF, 0), kDefaultNaN, kFloatInvalid},
      {"pseudo-NaN", Extended::FromBits(0x7FFF, 0x4000000000000001u), kDefaultNaN, kFloatInvalid},
      {"unnormal", Extended::FromBits(0x3FFF, 0x4000000000000000u), kDefaultNaN, kFloatInvalid},
      {"unnormal zero", Extended::FromBits(0x4000, 0), kDefaultNaN, kFloatInvalid},
  };
  for (const Row& row : rows) {
    ClearFloatStatus();
    const Extended z = Cos(row.a);
    EXPECT_TRUE(SameBits(z, row.expected)) << row.what << ": Cos(" << Hex(row.a) << ") = " << Hex(z)
                                           << ", expected " << Hex(row.expected);
    EXPECT_EQ(GetFloatStatus(), row.flags) << row.what << ": Cos(" << Hex(row.a) << ")";
  }
}

// ---- Faults: an unmasked invalid operation raises EInvalidOp --------------------------------

TEST(CosFaultTest, UnmaskedInvalidRaises) {
  SetFloatMask(kFloatDefaultMask);
  const Extended invalid[] = {
      Extended::FromBits(0x7FFF, 0x8000000000000000u),  // +inf
      Extended::FromBits(0x403E, 0x8000000000000000u),  // 2^63
      Extended::FromBits(0xFFFF, 0x8000000000000001u),  // signaling NaN
      Extended::FromBits(0x3FFF, 0x4000000000000000u),  // unnormal
  };
  for (Extended a : invalid) {
    EXPECT_THROW(Cos(a), EInvalidOp) << Hex(a);
    ClearFloatStatus();
  }
  // Denormal operands and inexact results are masked: no exception.
  const Extended fine[] = {
      Extended::FromBits(0x7FFF, 0xC000000000000000u),  // quiet NaN
      Extended::FromBits(0x0000, 0x0000000000000001u),  // denormal
      Extended::FromBits(0x403D, 0xFFFFFFFFFFFFFFFFu),  // largest value below 2^63
      kOne,
  };
  for (Extended a : fine) {
    EXPECT_NO_THROW(Cos(a)) << Hex(a);
  }
  ClearFloatStatus();
}

// ---- Inexact: every finite nonzero argument gives an inexact result, no other flag ---------

TEST_F(CosTest, InexactAndNoOtherFlagForFiniteArguments) {
  std::mt19937_64 rng(0xC05F1A65);
  for (int i = 0; i < 2000; ++i) {
    const Extended a = RandomExtended(rng, -40, 62);
    ClearFloatStatus();
    const Extended z = Cos(a);
    EXPECT_EQ(GetFloatStatus(), kFloatInexact) << "Cos(" << Hex(a) << ") = " << Hex(z);
    // A finite value of magnitude at most 1, far from zero.
    const bool magnitude_one = z.exp() == 0x3FFF && z.sig() == 0x8000000000000000u;
    EXPECT_TRUE(z.exp() > 0x3F00 && (z.exp() < 0x3FFF || magnitude_one))
        << "Cos(" << Hex(a) << ") = " << Hex(z);
  }
}

// ---- Symmetry: cos is even, bit for bit -----------------------------------------------------

TEST_F(CosTest, EvenFunction) {
  std::mt19937_64 rng(0xE7E7);
  for (int i = 0; i < 2000; ++i) {
    const Extended a = RandomExtended(rng, -40, 62);
    const Extended minus_a = Extended::FromBits(a.sign_exp() ^ 0x8000, a.sig());
    const Extended z = Cos(a);
    const Extended minus_z = Cos(minus_a);
    EXPECT_TRUE(SameBits(z, minus_z)) << "Cos(" << Hex(a) << ") = " << Hex(z) << " but Cos("
                                      << Hex(minus_a) << ") = " << Hex(minus_z);
  }
}

// ---- The values of the cosine table program -------------------------------------------------

// The 42 values of x: -pi/3 as a double, then x + 0.1 in extended, stored as a double each time.
std::vector<double> CostabArguments() {
  const Extended step = Extended::FromBits(0x3FFB, 0xCCCCCCCCCCCCCCCDu);
  const Extended bound = Extended::FromBits(0x4000, 0xC90FDAA22168C235u);
  uint64_t start_bits = 0xBFF0C152382D7366u;
  double x;
  std::memcpy(&x, &start_bits, sizeof x);
  std::vector<double> xs;
  while (Extended::FromDouble(x) <= bound) {
    xs.push_back(x);
    x = ToDouble(Extended::FromDouble(x) + step);
  }
  return xs;
}

TEST(CosCostabTest, TellingLinesOfTheTable) {
  // Line number, x held and y held, as the shortest decimal forms that read back as the doubles.
  struct Row {
    int line;
    double x;
    double y;
  };
  // clang-format off
  const Row rows[] = {
      {1, -1.0471975511965979, 0.4999999999999999},  // 0.5 - 2^-53, not 0.5
      {2, -0.9471975511965979, 0.5839603576017622},
      {3, -0.8471975511965979, 0.6620859763419978},
      {11, -0.047197551196598, 0.9988864023252176},
      {12, 0.052802448803402, 0.9986062745656569},    // x changes sign
      {22, 1.0528024488034018, 0.4951381880026721},
      {27, 1.5528024488034022, 0.01799290699864201},
      {28, 1.6528024488034023, -0.08191423765968305},  // cos changes sign
      {40, 2.8528024488034034, -0.9585891178166438},
      {41, 2.9528024488034035, -0.9822319970159255},
      {42, 3.0528024488034036, -0.9960607387837547},
  };
  // clang-format on
  const std::vector<double> xs = CostabArguments();
  ASSERT_EQ(xs.size(), 42u);
  for (const Row& row : rows) {
    const double x = xs[static_cast<size_t>(row.line - 1)];
    EXPECT_EQ(x, row.x) << "line " << row.line;
    const double y = ToDouble(Cos(Extended::FromDouble(x)));
    EXPECT_EQ(y, row.y) << "line " << row.line << ": cos(" << Hex(Extended::FromDouble(x)) << ")";
  }
}

#ifdef RTL_HAVE_MPFR

// ---- The constants of the reduction ---------------------------------------------------------

TEST(CosTableTest, BitsOfTwoOverPiAndPiOverTwo) {
  mpfr_t pi, v;
  mpfr_inits2(1024, pi, v, static_cast<mpfr_ptr>(nullptr));
  mpfr_const_pi(pi, MPFR_RNDN);
  mpz_t z, word;
  mpz_inits(z, word, static_cast<mpz_ptr>(nullptr));
  auto word_of = [&](int i) {  // 64-bit word i (0 = lowest) of z
    mpz_fdiv_q_2exp(word, z, 64 * i);
    mpz_fdiv_r_2exp(word, word, 64);
    uint64_t w = 0;
    for (int b = 0; b < 64; ++b)
      w |= static_cast<uint64_t>(mpz_tstbit(word, b)) << b;
    return w;
  };
  // floor(2/pi * 2^320)
  mpfr_ui_div(v, 2, pi, MPFR_RNDN);
  mpfr_mul_2ui(v, v, 320, MPFR_RNDN);
  mpfr_get_z(z, v, MPFR_RNDZ);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(ext::kTwoOverPi320[i], word_of(4 - i)) << "word " << i << " of 2/pi";
  }
  // round(pi/2 * 2^127)
  mpfr_mul_2ui(v, pi, 126, MPFR_RNDN);
  mpfr_get_z(z, v, MPFR_RNDN);
  EXPECT_EQ(ext::kPiOver2Sig128[0], word_of(1));
  EXPECT_EQ(ext::kPiOver2Sig128[1], word_of(0));
  mpz_clears(z, word, static_cast<mpz_ptr>(nullptr));
  mpfr_clears(pi, v, static_cast<mpfr_ptr>(nullptr));
}

cos_ref::Bits ToBits(Extended a) {
  return {a.sign_exp(), a.sig()};
}
Extended FromBits(cos_ref::Bits b) {
  return Extended::FromBits(b.sign_exp, b.sig);
}

// Measures Cos against MPFR's cosine at 256 bits: the error in units of the last place of the
// 64-bit result (the ulp of the exact value's binade), the worst of a set, and how many results
// differ from the correctly rounded one.
class UlpMeter {
 public:
  explicit UlpMeter(const char* name) : name_(name) {
    mpfr_inits2(256, x_, exact_, got_, diff_, worst_, static_cast<mpfr_ptr>(nullptr));
    mpfr_set_zero(worst_, 1);
  }
  ~UlpMeter() {
    mpfr_set_ui_2exp(diff_, 1, -1, MPFR_RNDN);
    mpfr_sub(diff_, diff_, worst_, MPFR_RNDN);  // how far the worst lies below half a unit
    mpfr_printf(
        "[ %s ] %d arguments, worst error %.9Rf ulp (0.5 - %.3Rg) at %s (cos = %s), %d not "
        "correctly rounded\n",
        name_, count_, worst_, diff_, Hex(worst_arg_).c_str(), Hex(worst_result_).c_str(),
        misrounded_);
    mpfr_clears(x_, exact_, got_, diff_, worst_, static_cast<mpfr_ptr>(nullptr));
  }
  UlpMeter(const UlpMeter&) = delete;
  UlpMeter& operator=(const UlpMeter&) = delete;

  // Checks one argument: at most one ulp.
  void Check(Extended a) {
    const Extended z = Cos(a);
    cos_ref::SetExtended(x_, ToBits(a));
    mpfr_cos(exact_, x_, MPFR_RNDN);
    cos_ref::SetExtended(got_, ToBits(z));
    mpfr_sub(diff_, got_, exact_, MPFR_RNDN);
    mpfr_abs(diff_, diff_, MPFR_RNDN);
    mpfr_mul_2si(diff_, diff_, 64 - mpfr_get_exp(exact_), MPFR_RNDN);
    ++count_;
    if (mpfr_cmp(diff_, worst_) > 0) {
      mpfr_set(worst_, diff_, MPFR_RNDN);
      worst_arg_ = a;
      worst_result_ = z;
    }
    if (!(ToBits(z) == cos_ref::CosRounded(ToBits(a)))) ++misrounded_;
    EXPECT_LE(mpfr_cmp_ui(diff_, 1), 0)
        << "Cos(" << Hex(a) << ") = " << Hex(z) << ", " << mpfr_get_d(diff_, MPFR_RNDU) << " ulp";
    // The reduction and the series are accurate to 2^-123, so a result can be wrongly rounded
    // only in a hair's breadth around a tie (0.5 + 2^-59 ulp); this catches a loss of accuracy
    // that the one-ulp bound would let pass.
    EXPECT_LE(mpfr_cmp_d(diff_, 0.5 + 0x1p-40), 0)
        << "Cos(" << Hex(a) << ") = " << Hex(z) << ", " << mpfr_get_d(diff_, MPFR_RNDU) << " ulp";
  }

 private:
  const char* name_;
  mpfr_t x_, exact_, got_, diff_, worst_;
  int count_ = 0;
  int misrounded_ = 0;
  Extended worst_arg_, worst_result_;
};

// x rounded to an extended value (x nonzero).
Extended Round(const mpfr_t x) {
  return FromBits(cos_ref::ToExtended(x));
}

// The neighbours of a positive a, d units in the last place away, within a's binade.
Extended Neighbour(Extended a, int d) {
  const uint64_t sig = a.sig() + static_cast<uint64_t>(static_cast<int64_t>(d));
  if ((sig & 0x8000000000000000u) == 0) return a;  // would leave the binade
  return Extended::FromBits(a.sign_exp(), sig);
}

// ---- Accuracy: random arguments over the whole range ----------------------------------------

TEST_F(CosTest, RandomArgumentsAgainstMpfr) {
  std::mt19937_64 rng(20240611);
  UlpMeter meter("random, |a| from 2^-40 to 2^63");
  for (int i = 0; i < 40000 * kSweepScale; ++i)
    meter.Check(RandomExtended(rng, -40, 62));
  UlpMeter small("random, |a| below 1");
  for (int i = 0; i < 4000 * kSweepScale; ++i)
    small.Check(RandomExtended(rng, -40, -1));
}

// ---- Accuracy: arguments next to multiples of pi/2 ------------------------------------------

TEST_F(CosTest, NearMultiplesOfPiOverTwoAgainstMpfr) {
  mpfr_t pi_over_2, x;
  mpfr_inits2(512, pi_over_2, x, static_cast<mpfr_ptr>(nullptr));
  mpfr_const_pi(pi_over_2, MPFR_RNDN);
  mpfr_div_2ui(pi_over_2, pi_over_2, 1, MPFR_RNDN);
  UlpMeter meter("k * pi/2 and neighbours");
  auto check_around = [&](uint64_t k) {
    cos_ref::MultipleOfHalfPi(x, pi_over_2, k);
    const Extended nearest = Round(x);
    if (nearest.exp() >= 16383 + 63) return;
    for (int d = -4; d <= 4; ++d)
      meter.Check(Neighbour(nearest, d));
  };
  for (uint64_t k = 1; k <= 3000; ++k)
    check_around(k);
  std::mt19937_64 rng(0x9192631770u);
  for (int i = 0; i < 3000 * kSweepScale; ++i) {
    const int bits = 1 + static_cast<int>(rng() % 62);  // k below 2^62 keeps k * pi/2 below 2^63
    check_around((rng() >> (64 - bits)) | (uint64_t{1} << (bits - 1)));
  }
  mpfr_clears(pi_over_2, x, static_cast<mpfr_ptr>(nullptr));

  // The arguments that come closest to multiples of pi/2 at each exponent, and their neighbours.
  UlpMeter hard("closest to multiples of pi/2 at every exponent");
  for (const cos_ref::Bits& b : cos_ref::HardReductionCases()) {
    for (int d = -2; d <= 2; ++d)
      hard.Check(Neighbour(FromBits(b), d));
  }
  // The closest of all: 0xFB3AB09A4BA1D149 * 2^-15 lies 2^-68.2 from a multiple of pi/2.
  hard.Check(Extended::FromBits(0x402F, 0xFB3AB09A4BA1D149u));
}

// ---- Accuracy: dense over the table's range ------------------------------------------------

TEST_F(CosTest, DenseOverTableRangeAgainstMpfr) {
  mpfr_t lo, hi, width, x;
  mpfr_inits2(256, lo, hi, width, x, static_cast<mpfr_ptr>(nullptr));
  mpfr_const_pi(hi, MPFR_RNDN);
  mpfr_div_ui(lo, hi, 3, MPFR_RNDN);
  mpfr_neg(lo, lo, MPFR_RNDN);         // -pi/3
  mpfr_add_d(hi, hi, 0.1, MPFR_RNDN);  // pi + 0.1
  mpfr_sub(width, hi, lo, MPFR_RNDN);
  UlpMeter meter("dense over [-pi/3, pi + 0.1]");
  const int steps = 60000 * kSweepScale;
  for (int i = 0; i <= steps; ++i) {
    mpfr_mul_ui(x, width, static_cast<unsigned long>(i), MPFR_RNDN);
    mpfr_div_ui(x, x, static_cast<unsigned long>(steps), MPFR_RNDN);
    mpfr_add(x, x, lo, MPFR_RNDN);
    if (mpfr_zero_p(x)) continue;
    meter.Check(Round(x));
  }
  mpfr_clears(lo, hi, width, x, static_cast<mpfr_ptr>(nullptr));
}

// ---- The table program's values: the double nearest the exact cosine ----------------------

TEST(CosCostabTest, EveryLineIsTheDoubleNearestTheCosine) {
  mpfr_t x, y;
  mpfr_init2(x, 53);
  mpfr_init2(y, 53);
  for (double xd : CostabArguments()) {
    mpfr_set_d(x, xd, MPFR_RNDN);
    mpfr_cos(y, x, MPFR_RNDN);
    const double expected = mpfr_get_d(y, MPFR_RNDN);
    const Extended a = Extended::FromDouble(xd);
    EXPECT_EQ(ToDouble(Cos(a)), expected) << "cos(" << Hex(a) << ")";
  }
  mpfr_clears(x, y, static_cast<mpfr_ptr>(nullptr));
}

#else

TEST(CosMpfrTest, Skipped) {
  GTEST_SKIP() << "MPFR not found: the comparisons with it are skipped";
}

#endif  // RTL_HAVE_MPFR

// ---- A second reference: glibc's cosl on the x87 long double --------------------------------

#ifdef COS_HAVE_X87_LONG_DOUBLE

using rtl::test::x87::ToLong;

// cosl has errors of its own (up to a unit or two); this only checks that the two agree within
// two units of the last place.
TEST_F(CosTest, AgreesWithGlibcCosl) {
  std::mt19937_64 rng(0xC051);
  long double worst = 0;
  Extended worst_arg;
  int count = 0;
  auto check = [&](Extended a) {
    const long double z = ToLong(Cos(a));
    const long double ref = cosl(ToLong(a));
    const long double ulps = std::fabs(z - ref) / std::ldexp(1.0L, std::ilogb(ref) - 63);
    ++count;
    if (ulps > worst) {
      worst = ulps;
      worst_arg = a;
    }
    EXPECT_LE(ulps, 2.0L) << "Cos(" << Hex(a) << ")";
  };
  for (int i = 0; i < 20000 * kSweepScale; ++i)
    check(RandomExtended(rng, -40, 62));
  for (int i = 0; i < 20000 * kSweepScale; ++i)
    check(RandomExtended(rng, -3, 1));
  std::printf("[ cosl ] %d arguments, largest difference %.3Lf ulp at %s\n", count, worst,
              Hex(worst_arg).c_str());
}

#else

TEST(CosGlibcTest, Skipped) {
  GTEST_SKIP() << "no glibc cosl on an x87 long double here: the comparison with cosl is skipped";
}

#endif  // COS_HAVE_X87_LONG_DOUBLE

// ---- The golden table: the same bits on every platform --------------------------------------

TEST_F(CosTest, GoldenTable) {
  const std::string path = std::string(RTL_TEST_DATA_DIR) + "/golden/cos.hex";
  std::ifstream in(path);
  ASSERT_TRUE(in) << "cannot open " << path;
  std::string line;
  int rows = 0;
  int line_number = 0;
  while (std::getline(in, line)) {
    ++line_number;
    if (line.empty() || line[0] == '#') continue;
    unsigned a_exp, z_exp;
    uint64_t a_sig, z_sig;
    ASSERT_EQ(std::sscanf(line.c_str(), "%4x %16" SCNx64 " %4x %16" SCNx64, &a_exp, &a_sig, &z_exp,
                          &z_sig),
              4)
        << path << ":" << line_number << ": " << line;
    const Extended a = Extended::FromBits(static_cast<uint16_t>(a_exp), a_sig);
    const Extended expected = Extended::FromBits(static_cast<uint16_t>(z_exp), z_sig);
    const Extended z = Cos(a);
    EXPECT_TRUE(SameBits(z, expected)) << path << ":" << line_number << ": Cos(" << Hex(a)
                                       << ") = " << Hex(z) << ", expected " << Hex(expected);
    ++rows;
  }
  EXPECT_GT(rows, 0) << path << " holds no rows";
  std::printf("[ golden ] %d rows of %s\n", rows, path.c_str());
}

}  // namespace
}  // namespace rtl
