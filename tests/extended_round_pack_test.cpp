// The inline variants of round-and-pack (extended_internal.h), each against the general routine it
// stands for, bits and flags, on every input its contract admits: the edges of the exponent range
// it covers, the significands and extra bits at a tie, one unit either side of it, a carry out of
// the top, and seeded random ones. A failure prints the inputs in hex.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "extended_operands.h"
#include "rtl/base/formats.h"
#include "rtl/base/uint128.h"
#include "rtl/extended/extended.h"
#include "rtl/extended/extended_internal.h"

namespace rtl {
namespace {

constexpr uint64_t kTop = 0x8000000000000000u;

// Every fault masked, so that the general routines' overflow and underflow give their default
// results and flags, as the variants' continuations do.
class RoundPackVariantTest : public test::MaskedComparisonTest {};

// The result of f and the flags it raised from a clear status.
template <class F>
auto WithFlags(F&& f, unsigned* flags) {
  ClearFloatStatus();
  const auto z = f();
  *flags = GetFloatStatus();
  return z;
}

// Normalized significands: the smallest, the largest (a carry out of the top when rounded up),
// each of the two low bits that tie rules read at both roundings, and random ones.
std::vector<uint64_t> Significands() {
  std::vector<uint64_t> sigs = {kTop,
                                kTop | 1,
                                UINT64_MAX,
                                UINT64_MAX - 1,
                                kTop | 0x400,  // a double's tie below its last place
                                kTop | 0x3FF,
                                kTop | 0x401,
                                kTop | 0xC00,
                                UINT64_MAX - 0x7FF,  // all ones in a double's places
                                UINT64_MAX ^ 0x400};
  std::mt19937_64 random(0x5EED0030);
  for (int i = 0; i < 40; ++i)
    sigs.push_back(random() | kTop);
  return sigs;
}

// The bits below the significand: none, the least, half a unit and one either side, the most.
std::vector<uint64_t> Extras() {
  std::vector<uint64_t> extras = {0, 1, kHalfUnit64 - 1, kHalfUnit64, kHalfUnit64 + 1, UINT64_MAX};
  std::mt19937_64 random(0x5EED0031);
  for (int i = 0; i < 6; ++i)
    extras.push_back(random());
  return extras;
}

// ---- RoundPackInRangeToExtended: the sum of + -------------------------------------------------

TEST_F(RoundPackVariantTest, InRangeIsTheGeneralRoundingWithinItsExponents) {
  // 0x7FFD is the highest: a carry from there gives 0x7FFE, still finite.
  for (const int32_t exp : {1, 2, 0x3FFF, 0x7FFC, 0x7FFD}) {
    for (const uint64_t sig : Significands()) {
      for (const uint64_t extra : Extras()) {
        for (const bool sign : {false, true}) {
          unsigned want_flags = 0;
          unsigned got_flags = 0;
          const Extended want = WithFlags(
              [&] { return ext::RoundPackToExtended(sign, exp, sig, extra); }, &want_flags);
          const Extended got = WithFlags(
              [&] { return ext::RoundPackInRangeToExtended(sign, exp, sig, extra); }, &got_flags);
          ASSERT_TRUE(SameBits(got, want)) << std::hex << exp << " " << sig << " " << extra;
          ASSERT_EQ(got_flags, want_flags) << std::hex << exp << " " << sig << " " << extra;
        }
      }
    }
  }
}

// ---- RoundPackQuotientToExtended: the quotient of / ------------------------------------------

TEST_F(RoundPackVariantTest, QuotientIsTheGeneralRoundingOfTheExactRemainder) {
  // Exponents of the whole range the division's fast path can form, past both ends: below 1 the
  // quotient is tiny, from 0x7FFE on it may carry out or overflow.
  const int32_t exps[] = {-70, -1, 0, 1, 2, 0x3FFF, 0x7FFD, 0x7FFE, 0x7FFF, 0x8000};
  const std::vector<uint64_t> sigs = Significands();
  for (const uint64_t sigA : sigs) {
    for (const uint64_t sigB : sigs) {
      const uint64_t ge = sigA >= sigB;
      const QuotientRemainder qr = DivRem128By64(sigA >> ge, (sigA & ge) << 63, sigB);
      // The bits below the quotient, exactly: r / sigB as 64 bits with a sticky bit.
      const QuotientRemainder below = DivRem128By64(qr.remainder, 0, sigB);
      const uint64_t extra = below.quotient | static_cast<uint64_t>(below.remainder != 0);
      for (const int32_t exp : exps) {
        unsigned want_flags = 0;
        unsigned got_flags = 0;
        const Extended want = WithFlags(
            [&] { return ext::RoundPackToExtended(true, exp, qr.quotient, extra); }, &want_flags);
        const Extended got = WithFlags(
            [&] {
              return ext::RoundPackQuotientToExtended(true, exp, qr.quotient, qr.remainder, sigB);
            },
            &got_flags);
        ASSERT_TRUE(SameBits(got, want)) << std::hex << sigA << " / " << sigB << " exp " << exp;
        ASSERT_EQ(got_flags, want_flags) << std::hex << sigA << " / " << sigB << " exp " << exp;
      }
    }
  }
}

// ---- The reader's roundings to double ----------------------------------------------------------

// The extended exponents whose doubles are normal and below the largest binade: from the least
// normal double's binade to the binade below the largest.
constexpr int32_t kBias = double_format::kExpBiasToExtended;
const int32_t kDoubleNormalExps[] = {kBias + 1, kBias + 2, 0x3FFF, kBias + 0x7FC, kBias + 0x7FD};

TEST_F(RoundPackVariantTest, TwiceIsTheExtendedRoundingThenTheDoubleRounding) {
  for (const int32_t exp : kDoubleNormalExps) {
    for (const uint64_t sig : Significands()) {
      for (const uint64_t extra : Extras()) {
        unsigned want_flags = 0;
        unsigned got_flags = 0;
        const uint64_t want = WithFlags(
            [&] {
              const Extended z = ext::RoundPackToExtended(false, exp, sig, extra);
              return ext::RoundPackToDoubleBits(z.sign(), z.exp(), z.sig(), false);
            },
            &want_flags);
        const uint64_t got = WithFlags(
            [&] { return ext::RoundPackTwiceToDoubleBits(false, exp, sig, extra); }, &got_flags);
        ASSERT_EQ(got, want) << std::hex << exp << " " << sig << " " << extra;
        ASSERT_EQ(got_flags, want_flags) << std::hex << exp << " " << sig << " " << extra;
      }
    }
  }
}

TEST_F(RoundPackVariantTest, DecidedAndPackedAreTheDoubleRounding) {
  for (const int32_t exp : kDoubleNormalExps) {
    const int32_t expD = exp - kBias;
    for (const uint64_t sig : Significands()) {
      // With more bits below sig the value is inexact and never a tie: it rounds up exactly when
      // the 11 bits below the double's last place reach half of it.
      const uint64_t up = (sig & 0x7FF) >= 0x400 ? 1 : 0;
      unsigned want_flags = 0;
      unsigned got_flags = 0;
      const uint64_t want =
          WithFlags([&] { return ext::RoundPackToDoubleBits(true, exp, sig, true); }, &want_flags);
      const uint64_t got = WithFlags(
          [&] { return ext::RoundPackDecidedToDoubleBits(true, expD, sig >> 11, up); }, &got_flags);
      ASSERT_EQ(got, want) << std::hex << exp << " " << sig;
      ASSERT_EQ(got_flags, want_flags) << std::hex << exp << " " << sig;
      // The same value cut to a double's places is exact: packed as it is, with no flag.
      const uint64_t cut = sig & ~uint64_t{0x7FF};
      const uint64_t exact =
          WithFlags([&] { return ext::RoundPackToDoubleBits(true, exp, cut, false); }, &want_flags);
      ASSERT_EQ(ext::PackDoubleBits(true, expD, cut >> 11), exact) << std::hex << exp << " " << sig;
      ASSERT_EQ(want_flags, 0u);
    }
  }
}

}  // namespace
}  // namespace rtl
