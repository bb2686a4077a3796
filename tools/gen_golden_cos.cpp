// Prints tests/golden/cos.hex: arguments of the extended cosine and its correctly rounded results,
// computed by MPFR, so that every platform can be held to the same bits without a reference.
//
//   g++ -O2 -std=c++20 -Itests tools/gen_golden_cos.cpp -lmpfr -lgmp -o gen_golden_cos
//   ./gen_golden_cos > tests/golden/cos.hex
//
// Each row is "AAAA AAAAAAAAAAAAAAAA ZZZZ ZZZZZZZZZZZZZZZZ": the argument's sign-and-exponent field
// and significand, then the result's, in hex. Rows for operands without a cosine (infinities,
// NaNs, 2^63 and up, unsupported encodings) hold the result delivered with the invalid operation
// masked: the default NaN, or a NaN operand made quiet.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include "extended_cos_mpfr.h"

namespace {

using cos_ref::Bits;

constexpr Bits kOne = {0x3FFF, 0x8000000000000000u};
constexpr Bits kDefaultNaN = {0xFFFF, 0xC000000000000000u};

void Row(Bits a, Bits z) {
  std::printf("%04X %016llX %04X %016llX\n", a.sign_exp, static_cast<unsigned long long>(a.sig),
              z.sign_exp, static_cast<unsigned long long>(z.sig));
}
void Cos(Bits a) {
  Row(a, cos_ref::CosRounded(a));
}

Bits Random(std::mt19937_64& rng, int min_exp, int max_exp) {
  std::uniform_int_distribution<int> exp(min_exp, max_exp);
  const int biased = exp(rng) + cos_ref::kBias;
  return {static_cast<uint16_t>(((rng() & 1) << 15) | static_cast<unsigned>(biased)),
          rng() | 0x8000000000000000u};
}

Bits FromDouble(double d) {
  mpfr_t x;
  mpfr_init2(x, 64);
  mpfr_set_d(x, d, MPFR_RNDN);
  const Bits b = cos_ref::ToExtended(x);
  mpfr_clear(x);
  return b;
}

}  // namespace

int main() {
  std::printf(
      "# cos(a) correctly rounded to the extended format; made by tools/gen_golden_cos.cpp\n"
      "# argument sign+exponent, significand; result sign+exponent, significand (hex)\n");

  std::printf("# zeros, denormals and tiny arguments: 1\n");
  Row({0x0000, 0}, kOne);
  Row({0x8000, 0}, kOne);
  Row({0x0000, 1}, kOne);
  Row({0x8000, 0x7FFFFFFFFFFFFFFFu}, kOne);
  Row({0x0000, 0x8000000000000000u}, kOne);  // pseudo-denormal
  Cos({0x0001, 0x8000000000000000u});
  for (int biased = 0x3FDC; biased <= 0x3FE0; ++biased) {  // around 2^-33 to 2^-31
    Cos({static_cast<uint16_t>(biased), 0x8000000000000000u});
    Cos({static_cast<uint16_t>(biased), 0xFFFFFFFFFFFFFFFFu});
  }

  std::printf("# without a cosine: the masked results\n");
  Row({0x7FFF, 0x8000000000000000u}, kDefaultNaN);  // +inf
  Row({0xFFFF, 0x8000000000000000u}, kDefaultNaN);  // -inf
  Row({0x403E, 0x8000000000000000u}, kDefaultNaN);  // 2^63
  Row({0xC03E, 0xFFFFFFFFFFFFFFFFu}, kDefaultNaN);
  Row({0x7FFE, 0xFFFFFFFFFFFFFFFFu}, kDefaultNaN);                    // largest finite
  Row({0x7FFF, 0xC000000000000001u}, {0x7FFF, 0xC000000000000001u});  // quiet NaN
  Row({0xFFFF, 0xC000000000000000u}, {0xFFFF, 0xC000000000000000u});  // default NaN
  Row({0x7FFF, 0x8000000000000001u}, {0x7FFF, 0xC000000000000001u});  // signaling NaN
  Row({0x7FFF, 0x0000000000000000u}, kDefaultNaN);                    // pseudo-infinity
  Row({0x7FFF, 0x4000000000000000u}, kDefaultNaN);                    // pseudo-NaN
  Row({0x3FFF, 0x7FFFFFFFFFFFFFFFu}, kDefaultNaN);                    // unnormal

  std::printf("# edges: the largest arguments, the start of the reduction, pi/4, pi/2, pi\n");
  Cos({0x403D, 0xFFFFFFFFFFFFFFFFu});
  Cos({0xC03D, 0xFFFFFFFFFFFFFFFEu});
  Cos({0x403D, 0x8000000000000000u});
  Cos({0x3FFD, 0xFFFFFFFFFFFFFFFFu});
  Cos({0x3FFE, 0x8000000000000000u});
  for (uint64_t sig : {0xC90FDAA22168C234u, 0xC90FDAA22168C235u}) {
    for (uint16_t biased : {0x3FFE, 0x3FFF, 0x4000, 0x4001}) {  // pi/4, pi/2, pi, 2pi
      for (int d = -2; d <= 2; ++d)
        Cos({biased, sig + static_cast<uint64_t>(d)});
    }
  }

  std::printf("# the cosine table's 42 arguments\n");
  {
    mpfr_t x, sum;
    mpfr_init2(x, 64);
    mpfr_init2(sum, 64);
    const uint64_t start_bits = 0xBFF0C152382D7366u;  // -pi/3 as a double
    double xd;
    std::memcpy(&xd, &start_bits, sizeof xd);
    for (int line = 0; line < 42; ++line) {
      Cos(FromDouble(xd));
      mpfr_set_d(x, xd, MPFR_RNDN);
      mpfr_set_ui(sum, 0xCCCCCCCCu, MPFR_RNDN);  // step 0xCCCCCCCCCCCCCCCD * 2^-67, exactly
      mpfr_mul_2ui(sum, sum, 32, MPFR_RNDN);
      mpfr_add_ui(sum, sum, 0xCCCCCCCDu, MPFR_RNDN);
      mpfr_div_2ui(sum, sum, 67, MPFR_RNDN);
      mpfr_add(sum, sum, x, MPFR_RNDN);  // rounded to 64 bits
      xd = mpfr_get_d(sum, MPFR_RNDN);   // then to a double
    }
    mpfr_clears(x, sum, static_cast<mpfr_ptr>(nullptr));
  }

  std::mt19937_64 rng(0x601DE2C05u);
  std::printf("# random over [-pi/3, pi + 0.1]\n");
  {
    mpfr_t x;
    mpfr_init2(x, 64);
    for (int i = 0; i < 1000; ++i) {
      // -pi/3 + u * (pi/3 + pi + 0.1), u uniform in [0, 1)
      const double u = static_cast<double>(rng() >> 11) * 0x1p-53;
      mpfr_set_d(x, -1.0471975511965979 + u * 4.2887902047863905, MPFR_RNDN);
      if (mpfr_zero_p(x)) continue;
      const Bits b = cos_ref::ToExtended(x);
      Cos({b.sign_exp, b.sig ^ (rng() & 0x7FF)});  // fill the bits below the double's
    }
    mpfr_clear(x);
  }

  std::printf("# random over the whole range\n");
  for (int i = 0; i < 1200; ++i)
    Cos(Random(rng, -40, 62));

  std::printf("# next to k * pi/2\n");
  {
    mpfr_t pi_over_2, x;
    mpfr_inits2(512, pi_over_2, x, static_cast<mpfr_ptr>(nullptr));
    mpfr_const_pi(pi_over_2, MPFR_RNDN);
    mpfr_div_2ui(pi_over_2, pi_over_2, 1, MPFR_RNDN);
    for (int i = 0; i < 160; ++i) {
      const int bits = 1 + static_cast<int>(rng() % 62);
      const uint64_t k = (rng() >> (64 - bits)) | (uint64_t{1} << (bits - 1));
      cos_ref::MultipleOfHalfPi(x, pi_over_2, k);
      const Bits nearest = cos_ref::ToExtended(x);
      for (int d = -2; d <= 2; ++d) {
        const Bits b = {nearest.sign_exp, nearest.sig + static_cast<uint64_t>(d)};
        if ((b.sig >> 63) != 0) Cos(b);
      }
    }
    mpfr_clears(pi_over_2, x, static_cast<mpfr_ptr>(nullptr));
  }

  std::printf("# the 200 arguments closest to multiples of pi/2\n");
  {
    std::vector<std::pair<double, Bits>> by_distance;
    mpfr_t x, q, n;
    mpfr_inits2(1024, x, q, n, static_cast<mpfr_ptr>(nullptr));
    for (const Bits& b : cos_ref::HardReductionCases()) {
      if (b.sign_exp < cos_ref::kBias) continue;  // below 1 there is no cancellation
      cos_ref::SetExtended(x, b);
      mpfr_const_pi(q, MPFR_RNDN);
      mpfr_div_2ui(q, q, 1, MPFR_RNDN);
      mpfr_div(q, x, q, MPFR_RNDN);  // a / (pi/2)
      mpfr_round(n, q);
      mpfr_sub(q, q, n, MPFR_RNDN);
      by_distance.push_back({std::fabs(mpfr_get_d(q, MPFR_RNDN)), b});
    }
    mpfr_clears(x, q, n, static_cast<mpfr_ptr>(nullptr));
    std::sort(by_distance.begin(), by_distance.end(),
              [](const auto& l, const auto& r) { return l.first < r.first; });
    for (size_t i = 0; i < by_distance.size() && i < 200; ++i)
      Cos(by_distance[i].second);
  }
  return 0;
}
