// MPFR helpers of the cosine's reference: exact conversions between extended values and MPFR
// numbers, the correctly rounded cosine, and the arguments that come closest to multiples of
// pi/2. Shared by extended_cos_test and tools/gen_golden_cos; knows nothing of the run-time.
#pragma once

#include <gmp.h>
#include <mpfr.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace cos_ref {

// An extended value as its two fields.
struct Bits {
  uint16_t sign_exp;
  uint64_t sig;
  friend bool operator==(Bits a, Bits b) { return a.sign_exp == b.sign_exp && a.sig == b.sig; }
  friend bool operator<(Bits a, Bits b) {
    return a.sign_exp != b.sign_exp ? a.sign_exp < b.sign_exp : a.sig < b.sig;
  }
};

inline constexpr int kBias = 16383;

// x = the exact value of a finite extended value (x needs at least 64 bits of precision).
inline void SetExtended(mpfr_t x, Bits a) {
  // sig = hi * 2^32 + lo in 32-bit halves, exact whatever the width of unsigned long.
  mpfr_set_ui(x, static_cast<unsigned long>(a.sig >> 32), MPFR_RNDN);
  mpfr_mul_2ui(x, x, 32, MPFR_RNDN);
  mpfr_add_ui(x, x, static_cast<unsigned long>(a.sig & 0xFFFFFFFFu), MPFR_RNDN);
  const int biased = a.sign_exp & 0x7FFF;
  mpfr_mul_2si(x, x, (biased == 0 ? 1 : biased) - kBias - 63, MPFR_RNDN);
  if (a.sign_exp & 0x8000) mpfr_neg(x, x, MPFR_RNDN);
}

// x rounded to nearest-even at 64 bits, as extended fields; x must be nonzero and lie in the
// normal range of the format.
inline Bits ToExtended(const mpfr_t x) {
  mpfr_t y;
  mpfr_init2(y, 64);
  mpfr_set(y, x, MPFR_RNDN);
  const long e = mpfr_get_exp(y);  // y = m * 2^e, 1/2 <= |m| < 1
  mpfr_abs(y, y, MPFR_RNDN);
  mpfr_mul_2si(y, y, 64 - e, MPFR_RNDN);  // now an integer in [2^63, 2^64)
  mpz_t z, part;
  mpz_inits(z, part, static_cast<mpz_ptr>(nullptr));
  mpfr_get_z(z, y, MPFR_RNDN);
  mpz_fdiv_q_2exp(part, z, 32);
  uint64_t sig = static_cast<uint64_t>(mpz_get_ui(part)) << 32;
  mpz_fdiv_r_2exp(part, z, 32);
  sig |= mpz_get_ui(part);
  mpz_clears(z, part, static_cast<mpz_ptr>(nullptr));
  const bool negative = mpfr_sgn(x) < 0;
  mpfr_clear(y);
  return {static_cast<uint16_t>((negative ? 0x8000 : 0) | (e - 1 + kBias)), sig};
}

// cos(a) for a finite extended a, correctly rounded to 64 bits (nearest-even).
inline Bits CosRounded(Bits a) {
  mpfr_t x, c;
  mpfr_init2(x, 64);
  mpfr_init2(c, 64);
  SetExtended(x, a);
  mpfr_cos(c, x, MPFR_RNDN);
  const Bits z = ToExtended(c);
  mpfr_clears(x, c, static_cast<mpfr_ptr>(nullptr));
  return z;
}

// x = k * pi_over_2 at x's precision, k taken in two 32-bit halves so that mpfr_mul_ui accepts
// them where unsigned long has 32 bits.
inline void MultipleOfHalfPi(mpfr_t x, const mpfr_t pi_over_2, uint64_t k) {
  mpfr_mul_ui(x, pi_over_2, static_cast<unsigned long>(k >> 32), MPFR_RNDN);
  mpfr_mul_2ui(x, x, 32, MPFR_RNDN);
  mpfr_t low;
  mpfr_init2(low, mpfr_get_prec(x));
  mpfr_mul_ui(low, pi_over_2, static_cast<unsigned long>(k & 0xFFFFFFFFu), MPFR_RNDN);
  mpfr_add(x, x, low, MPFR_RNDN);
  mpfr_clear(low);
}

// Arguments below 2^63 that lie closest to a multiple of pi/2, the hardest for the reduction.
//
// The values of binade 2^e are n * 2^(e - 63) with n < 2^64 (smaller n being values of lower
// binades). The n that bring n * alpha, alpha = 2^(e - 63) * 2/pi, closest to an integer are the
// denominators of the convergents of alpha's continued fraction; the list holds those below 2^64
// for every e from -1 to 62, with their first intermediate fractions and small multiples, each
// normalized to an extended value (positive).
inline std::vector<Bits> HardReductionCases() {
  std::vector<Bits> cases;
  mpfr_t alpha;
  mpfr_init2(alpha, 2048);
  mpz_t p, q, a, r, k, k_prev, k_prev2, m;
  mpz_inits(p, q, a, r, k, k_prev, k_prev2, m, static_cast<mpz_ptr>(nullptr));
  constexpr int kScale = 1800;  // alpha = p / 2^kScale, far finer than any convergent used
  auto add = [&cases](mpz_t n, int e) {
    if (mpz_sgn(n) <= 0 || mpz_sizeinbase(n, 2) > 64) return;
    const int bits = static_cast<int>(mpz_sizeinbase(n, 2));
    mpz_t t;
    mpz_init(t);
    mpz_mul_2exp(t, n, 64 - bits);
    mpz_t part;
    mpz_init(part);
    mpz_fdiv_q_2exp(part, t, 32);
    uint64_t sig = static_cast<uint64_t>(mpz_get_ui(part)) << 32;
    mpz_fdiv_r_2exp(part, t, 32);
    sig |= mpz_get_ui(part);
    mpz_clears(t, part, static_cast<mpz_ptr>(nullptr));
    // value = n * 2^(e - 63) = sig * 2^(e - 63 - (64 - bits))
    const int biased = e - (64 - bits) + kBias;
    if (biased > 0) cases.push_back({static_cast<uint16_t>(biased), sig});
  };
  for (int e = -1; e <= 62; ++e) {
    mpfr_const_pi(alpha, MPFR_RNDN);
    mpfr_ui_div(alpha, 2, alpha, MPFR_RNDN);
    mpfr_mul_2si(alpha, alpha, e - 63 + kScale, MPFR_RNDN);
    mpfr_get_z(p, alpha, MPFR_RNDN);
    mpz_set_ui(q, 1);
    mpz_mul_2exp(q, q, kScale);
    mpz_set_ui(k_prev2, 1);  // denominators k(-2) = 1, k(-1) = 0
    mpz_set_ui(k_prev, 0);
    while (mpz_sgn(q) != 0) {
      mpz_fdiv_qr(a, r, p, q);
      mpz_swap(p, q);
      mpz_swap(q, r);
      mpz_mul(k, a, k_prev);
      mpz_add(k, k, k_prev2);
      if (mpz_sizeinbase(k, 2) > 64) break;
      for (unsigned long mult = 1; mult <= 3; ++mult) {
        mpz_mul_ui(m, k, mult);
        add(m, e);
      }
      mpz_add(m, k, k_prev);
      add(m, e);
      mpz_sub(m, k, k_prev);
      add(m, e);
      mpz_swap(k_prev2, k_prev);
      mpz_swap(k_prev, k);
    }
  }
  mpz_clears(p, q, a, r, k, k_prev, k_prev2, m, static_cast<mpz_ptr>(nullptr));
  mpfr_clear(alpha);
  std::sort(cases.begin(), cases.end());
  cases.erase(std::unique(cases.begin(), cases.end()), cases.end());
  return cases;
}

}  // namespace cos_ref
