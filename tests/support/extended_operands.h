// Operands for the tests of the extended type: boundary patterns (exponent edges times
// significand patterns) mixed with seeded random values, after the generators of TestFloat.
#pragma once

#include <bit>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "extended_values.h"
#include "gtest/gtest.h"
#include "rtl/base/compiler.h"
#include "rtl/base/uint128.h"
#include "rtl/extended/extended.h"

namespace rtl::test {

// A million random cases per operation run in seconds; the long sweep takes minutes.
#if defined(RTL_LONG_SWEEPS)
inline constexpr int kRandomCases = 100'000'000;
#else
inline constexpr int kRandomCases = 1'000'000;
#endif

// The fixture of a comparison with a reference that computes with every fault masked: the test
// runs so too, from a clear status, and the mask is put back and the status cleared after it
// (also after a skip in a derived SetUp).
class MaskedComparisonTest : public testing::Test {
 protected:
  void SetUp() override {
    saved_mask_ = GetFloatMask();
    SetFloatMask(kFloatAllFaults);
    ClearFloatStatus();
  }
  void TearDown() override {
    SetFloatMask(saved_mask_);
    ClearFloatStatus();
  }

 private:
  unsigned saved_mask_ = 0;
};

// SameBits with both values in hex when they differ:
// EXPECT_TRUE(SameBitsAs(got, want)).
inline testing::AssertionResult SameBitsAs(Extended got, Extended want) {
  if (SameBits(got, want)) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "got " << Hex(got) << ", want " << Hex(want);
}

// The first few differences a comparison finds, in hex for replaying, and how many there were.
class Differences {
 public:
  void Add(const std::string& line) {
    if (count_++ < 12) text_ += line + "\n";
  }
  int count() const { return count_; }
  const std::string& text() const { return text_; }

 private:
  int count_ = 0;
  std::string text_;
};

// One value of every operand class in both signs: zeros, denormals, pseudo-denormals, the edges
// of the normal range, a product that rounds up to the smallest normal, infinities, quiet and
// signaling NaNs, and the unsupported encodings.
inline std::vector<Extended> ClassOperands() {
  // One operand a line:
  // clang-format off
  const Extended positives[] = {
      Extended::FromBits(0, 0),
      Extended::FromBits(0, 1),
      Extended::FromBits(0, 0x7FFFFFFFFFFFFFFF),
      Extended::FromBits(0, 0x8000000000000001),  // pseudo-denormal
      Extended::FromBits(1, 0x8000000000000000),
      Extended::FromBits(0x3FFF, 0x8000000000000000),
      Extended::FromBits(0x3FFF, 0xC000000000000000),
      Extended::FromBits(0x3FFE, 0xFFFFFFFFFFFFFFFF),
      Extended::FromBits(0x7FFE, 0xFFFFFFFFFFFFFFFF),
      // Tininess after rounding: 0001:F800000000000000 * 3FFE:8421084210842108 lies just below
      // the smallest normal and rounds up to it, 0001:8000000000000000, which is not tiny and
      // raises no underflow (inexact alone).
      Extended::FromBits(0x0001, 0xF800000000000000),
      Extended::FromBits(0x3FFE, 0x8421084210842108),
      Extended::FromBits(0x7FFF, 0x8000000000000000),
      Extended::FromBits(0x7FFF, 0xC000000000000000),
      Extended::FromBits(0x7FFF, 0xC000000000000001),
      Extended::FromBits(0x7FFF, 0xC000000000000002),
      Extended::FromBits(0x7FFF, 0x8000000000000001),
      Extended::FromBits(0x7FFF, 0x8000000000000002),
      Extended::FromBits(0x7FFF, 0xFFFFFFFFFFFFFFFF),
      Extended::FromBits(0x3FFF, 0x4000000000000000),  // unnormal
      Extended::FromBits(0x7FFF, 0),                   // pseudo-infinity
      Extended::FromBits(0x7FFF, 0x4000000000000001),  // pseudo-NaN
      Extended::FromBits(0x7FFF, 1),                   // pseudo-NaN, signaling pattern
  };
  // clang-format on
  std::vector<Extended> all;
  for (const Extended a : positives) {
    all.push_back(a);
    all.push_back(Extended::FromBits(static_cast<uint16_t>(a.sign_exp() ^ 0x8000), a.sig()));
  }
  return all;
}

// Every pair of ClassOperands, or for a unary operation each of them once, with b = +0.
inline std::vector<std::pair<Extended, Extended> > ClassCases(bool unary) {
  const std::vector<Extended> classes = ClassOperands();
  std::vector<std::pair<Extended, Extended> > cases;
  for (const Extended a : classes) {
    if (unary) {
      cases.emplace_back(a, Extended());
      continue;
    }
    for (const Extended b : classes)
      cases.emplace_back(a, b);
  }
  return cases;
}

class OperandGenerator {
 public:
  explicit OperandGenerator(uint64_t seed) : rng_(seed) {}

  uint64_t Bits() { return rng_(); }
  unsigned Below(unsigned n) { return static_cast<unsigned>(rng_() % n); }

  // A significand with its integer bit set.
  uint64_t Sig() {
    constexpr uint64_t kPatterns[] = {
        0x8000000000000000u,
        0x8000000000000001u,
        0xFFFFFFFFFFFFFFFFu,
        0xFFFFFFFFFFFFFFFEu,
        0xC000000000000000u,
        0xBFFFFFFFFFFFFFFFu,
        0x8000000000000400u,
        0x80000000000007FFu,
        0xAAAAAAAAAAAAAAAAu,
        0xFFFFFFFF00000000u,
        0x8000000080000000u,
        0xFFFFFFFFFFFFF800u,
        // (1 - 2^-33)(1 + 2^-33) = 1 - 2^-66, which rounds up to 1 at 64 bits.
        0xFFFFFFFF80000000u,
        0x8000000040000000u,
    };
    uint64_t sig = 0;
    switch (Below(8)) {
      case 0:
        sig = kPatterns[Below(sizeof kPatterns / sizeof kPatterns[0])];
        break;
      case 1: {
        // Near a halfway point of the double format: the 11 low bits at or next to one half.
        constexpr uint64_t kLow[] = {0x400, 0x3FF, 0x401, 0x000, 0x7FF, 0x001};
        sig = (Bits() & ~uint64_t{0x7FF}) | kLow[Below(6)];
        break;
      }
      case 2:
        // Near a halfway point of the extended format after an alignment or a product.
        sig = Bits() & ~((uint64_t{1} << Below(64)) - 1);
        break;
      case 3:
      case 4:
        sig = Runs();
        break;
      default:
        sig = Bits();
        break;
    }
    return sig | 0x8000000000000000u;
  }

  // A biased exponent of a finite value (0 meaning denormal), weighted toward the edges.
  int Exp() {
    const int d = static_cast<int>(Below(141)) - 70;
    switch (Below(10)) {
      case 0: {
        constexpr int kEdges[] = {0, 1, 2, 3, 63, 64, 65, 0x7FFE, 0x7FFD, 0x7FFC, 0x7FBF};
        return kEdges[Below(sizeof kEdges / sizeof kEdges[0])];
      }
      case 1:
      case 2:
        return 0x3FFF + d;
      case 3:
        // The double's subnormal range and its edges.
        return Clamp(0x3C01 - 40 + d);
      case 4:
        return Clamp(0x43FE - 2 + static_cast<int>(Below(5)));
      default:
        return 1 + static_cast<int>(Below(0x7FFE));
    }
  }

  // Any encoding: mostly finite values, with every kind of special value now and then.
  Extended Operand() {
    const uint16_t sign = Below(2) != 0 ? 0x8000 : 0;
    if (Below(24) == 0) return Special(sign);
    return Finite(sign, Exp());
  }

  Extended Finite(uint16_t sign, int exp) {
    if (exp <= 0) return Denormal(sign);
    return Extended::FromBits(static_cast<uint16_t>(sign | exp), Sig());
  }

  // Two operands for `op`, or for a unary operation one and b = +0.
  void Case(Op op, bool unary, Extended* a, Extended* b) {
    Pair(op, a, b);
    if (unary) *b = Extended();
  }

  // Two operands for `op`, often with exponents that put the exact result near an alignment,
  // a cancellation or an edge of the extended or the double range.
  void Pair(Op op, Extended* a, Extended* b) {
    *a = Operand();
    *b = Operand();
    if (!IsFinite(*a) || Below(2) == 0) return;
    const int expA = a->exp() == 0 ? 1 : a->exp();
    const int d = static_cast<int>(Below(141)) - 70;
    const int d3 = static_cast<int>(Below(8)) - 4;
    const uint16_t signB = b->sign_exp() & 0x8000;
    // The exponent of the result aimed at: near 1 (underflow), 0x7FFE (overflow), the double
    // subnormal range, the double overflow threshold or 1.0.
    const int targets[] = {1 + d % 66, 0x7FFE + d3, 0x3C01 - 33 + d / 2, 0x43FE + d3, 0x3FFF + d};
    const int target = targets[Below(5)];
    switch (op) {
      case Op::kAdd:
      case Op::kSub:
        *b = Finite(signB, Clamp(expA + (d % 67)));
        if (Below(4) == 0) *b = Near(*a, op == Op::kSub ? 0 : 0x8000);
        break;
      case Op::kMul:
        *b = Finite(signB, Clamp(target + 0x3FFE - expA));
        if (Below(4) == 0 && (a->sig() >> 63) != 0 && (b->sig() >> 63) != 0) {
          // sigB close to 2^127 / sigA: the product lies just below a power of two, where
          // rounding carries into the next binade (and out of the subnormal range).
          const uint64_t sig =
              rtl::DivRem128By64(0x7FFFFFFFFFFFFFFFu, ~uint64_t{0}, a->sig()).quotient +
              static_cast<uint64_t>(static_cast<int64_t>(Below(3)) - 1);
          if ((sig >> 63) != 0) *b = Extended::FromBits(b->sign_exp(), sig);
        }
        break;
      case Op::kDiv:
        *b = Finite(signB, Clamp(expA - target + 0x3FFF));
        if (Below(4) == 0) NearHalfQuotient(a, b);
        break;
      case Op::kCompare:
        *b = Near(*a, Below(2) != 0 ? 0 : 0x8000);
        break;
    }
  }

 private:
  static int Clamp(int exp) { return exp < 0 ? 0 : exp > 0x7FFE ? 0x7FFE : exp; }
  static bool IsFinite(Extended a) { return a.exp() != 0x7FFF; }

  // For normal a and b: a significand of a whose quotient by b's (b's made odd) lies one unit
  // of 2^-65 or 2^-64 below or above the half between two 64-bit quotients, where the rounding
  // decides on a remainder of sigB / 2 -+ 1/2. Keeps a as it is when no such significand is
  // found in a few tries.
  void NearHalfQuotient(Extended* a, Extended* b) {
    if (a->exp() == 0 || b->exp() == 0) return;
    const uint64_t sigB = b->sig() | 1;
    // The inverse of sigB modulo 2^64, by Newton's iteration (each step doubles the bits).
    uint64_t inverse = sigB;
    for (int i = 0; i < 5; ++i)
      inverse *= 2 - sigB * inverse;
    for (int attempt = 0; attempt < 8; ++attempt) {
      // remainder (sigB -+ 1) / 2, the quotient q made so that q * sigB + remainder is a multiple
      // of 2^64 (the dividend sigA * 2^64 when sigA < sigB) or of 2^63 (sigA * 2^63 otherwise).
      const uint64_t remainder = (sigB >> 1) + Below(2);
      const bool halved = Below(2) != 0;
      uint64_t q = (0 - remainder) * inverse;
      if (halved) q = (q & ~(uint64_t{1} << 63)) | (Bits() & (uint64_t{1} << 63));
      const uint128 dividend = Mul64To128(q, sigB) + remainder;
      const uint128 sigA = halved ? dividend >> 63 : dividend >> 64;
      if (High64(sigA) != 0 || (Low64(sigA) >> 63) == 0) continue;
      if (halved != (Low64(sigA) >= sigB)) continue;
      *a = Extended::FromBits(a->sign_exp(), Low64(sigA));
      *b = Extended::FromBits(b->sign_exp(), sigB);
      return;
    }
  }

  // a with sign flipped by `flip` and a significand a few units away, or the same.
  Extended Near(Extended a, uint16_t flip) {
    const uint64_t sig = a.sig() + static_cast<uint64_t>(static_cast<int64_t>(Below(5)) - 2);
    const bool keepsClass = (sig >> 63) == (a.sig() >> 63);
    return Extended::FromBits(static_cast<uint16_t>(a.sign_exp() ^ flip),
                              keepsClass ? sig : a.sig());
  }

  // Runs of ones and zeros of random lengths.
  uint64_t Runs() {
    uint64_t sig = 0;
    int bit = 63;
    bool one = Below(2) != 0;
    while (bit >= 0) {
      const int run = 1 + static_cast<int>(Below(Below(2) != 0 ? 4 : 40));
      for (int i = 0; i < run && bit >= 0; ++i, --bit) {
        if (one) sig |= uint64_t{1} << bit;
      }
      one = !one;
    }
    return sig;
  }

  Extended Denormal(uint16_t sign) {
    // A shift by 64 leaves no bit (shifting a 64-bit value by 64 itself is undefined).
    const uint64_t drawn = Sig();
    const unsigned shift = 1 + Below(64);
    uint64_t sig = shift < 64 ? drawn >> shift : 0;
    if (Below(8) == 0) sig = Sig();  // a pseudo-denormal
    if (sig == 0) sig = 1;
    return Extended::FromBits(sign, sig);
  }

  Extended Special(uint16_t sign) {
    const uint64_t payload = Below(2) != 0 ? Bits() : uint64_t{1} << Below(62);
    switch (Below(10)) {
      case 0:
        return Extended::FromBits(sign, 0);
      case 1:
        return Extended::FromBits(sign | 0x7FFF, 0x8000000000000000u);
      case 2: {
        uint64_t sig = 0xC000000000000000u | (payload & 0x3FFFFFFFFFFFFFFFu);
        if (Below(4) == 0) sig = 0xC000000000000000u;
        return Extended::FromBits(sign | 0x7FFF, sig);
      }
      case 3: {
        uint64_t sig = 0x8000000000000000u | (payload & 0x3FFFFFFFFFFFFFFFu);
        if (sig == 0x8000000000000000u) sig |= 1;
        return Extended::FromBits(sign | 0x7FFF, sig);
      }
      case 4:  // an unnormal
        return Extended::FromBits(static_cast<uint16_t>(sign | (1 + Below(0x7FFE))),
                                  Bits() >> (1 + Below(63)));
      case 5:  // a pseudo-infinity or pseudo-NaN
        return Extended::FromBits(sign | 0x7FFF, Below(2) != 0 ? 0 : Bits() >> 1);
      case 6:
        return Extended::FromBits(sign | 0x7FFE, 0xFFFFFFFFFFFFFFFFu);
      case 7:
        return Extended::FromBits(sign | 1, 0x8000000000000000u);
      default:
        return Denormal(sign);
    }
  }

  std::mt19937_64 rng_;
};

// A double near the edges of its format: subnormals, the normal and overflow boundaries, NaNs
// with payloads, and random values.
inline double DoubleOperand(OperandGenerator& gen) {
  uint64_t bits = 0;
  const uint64_t sign = static_cast<uint64_t>(gen.Below(2)) << 63;
  switch (gen.Below(6)) {
    case 0:  // subnormal
      bits = gen.Bits() >> (12 + gen.Below(52));
      break;
    case 1: {
      constexpr uint64_t kEdges[] = {0,
                                     1,
                                     0x000FFFFFFFFFFFFFu,
                                     0x0010000000000000u,
                                     0x7FEFFFFFFFFFFFFFu,
                                     0x7FF0000000000000u,
                                     0x7FF8000000000000u,
                                     0x7FF0000000000001u,
                                     0x7FF7FFFFFFFFFFFFu,
                                     0x3FF0000000000000u};
      bits = kEdges[gen.Below(sizeof kEdges / sizeof kEdges[0])];
      break;
    }
    case 2:  // a NaN with a random payload
      bits = 0x7FF0000000000000u | (gen.Bits() & 0x000FFFFFFFFFFFFFu) | 1;
      break;
    default:
      bits = gen.Bits() & 0x7FFFFFFFFFFFFFFFu;
      break;
  }
  return rtl::BitCast<double>(bits | sign);
}

// An extended value for the rounding to double: the double's range and just beyond, with
// significands at and near the double's halfway points.
inline Extended ToDoubleOperand(OperandGenerator& gen) {
  const uint16_t sign = gen.Below(2) != 0 ? 0x8000 : 0;
  if (gen.Below(16) == 0) return gen.Operand();
  int exp = 0;
  switch (gen.Below(4)) {
    case 0:  // subnormal doubles and the values that round to zero or the smallest normal
      exp = 0x3C01 - 56 + static_cast<int>(gen.Below(60));
      break;
    case 1:  // the overflow threshold
      exp = 0x43FE - 1 + static_cast<int>(gen.Below(3));
      break;
    default:
      exp = 0x3C01 + static_cast<int>(gen.Below(0x43FE - 0x3C01 + 1));
      break;
  }
  return gen.Finite(sign, exp);
}

}  // namespace rtl::test
