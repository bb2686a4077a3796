// The expansion of magnitudes from 2^120 on: too wide for 128-bit integers, so the double's value
// is laid out as a binary big integer and its decimal digits are taken by repeated division.
// Only the exponent form uses it, and it needs just the first digits, but they must be exact.
#include <cstdint>

#include "rtl/convert/real_text.h"
#include "rtl/convert/real_text_internal.h"

namespace rtl::real_text {
namespace {

constexpr uint32_t kChunkBase = 1000000000u;  // nine decimal digits
constexpr int kChunkDigits = 9;
// The largest double is below 2^1024: 32 limbs of 32 bits; 35 chunks of 9 digits hold 309 digits.
constexpr int kMaxLimbs = 1024 / 32;
constexpr int kMaxChunks = 35;

int DigitsOf(uint32_t chunk) {
  int n = 1;
  while (chunk >= 10) {
    chunk /= 10;
    ++n;
  }
  return n;
}

}  // namespace

Expansion ExpandWide(uint64_t sig, int exp) {
  // value == sum of limb[i] × 2^(32 i), limb[used-1] != 0
  uint32_t limb[kMaxLimbs] = {};
  const int word = exp / 32;
  const uint128 placed = uint128{sig} << (exp % 32);  // below 2^85: three limbs
  int used = word;
  for (int i = 0; i < 3 && word + i < kMaxLimbs; ++i) {
    limb[word + i] = static_cast<uint32_t>(placed >> (32 * i));
    if (limb[word + i] != 0) used = word + i + 1;
  }

  // value == sum of chunk[i] × 10^(9 i); each pass divides the big integer by 10^9 in place and
  // keeps the remainder as the next chunk, least significant first.
  uint32_t chunk[kMaxChunks];
  int chunks = 0;
  while (used > 0) {
    uint64_t rem = 0;
    for (int i = used - 1; i >= 0; --i) {
      const uint64_t cur = (rem << 32) | limb[i];
      limb[i] = static_cast<uint32_t>(cur / kChunkBase);
      rem = cur % kChunkBase;
    }
    chunk[chunks++] = static_cast<uint32_t>(rem);
    while (used > 0 && limb[used - 1] == 0)
      --used;
  }

  // The first kSignificantDigits + 1 digits, most significant first: the kept ones and the first
  // dropped one, which alone decides the rounding half away from zero.
  char first[kSignificantDigits + 1 + kChunkDigits];
  int n = 0;
  const int top_digits = DigitsOf(chunk[chunks - 1]);
  for (int c = chunks - 1; c >= 0 && n <= kSignificantDigits; --c) {
    uint32_t v = chunk[c];
    const int width = c == chunks - 1 ? top_digits : kChunkDigits;
    for (int i = width - 1; i >= 0; --i) {
      first[n + i] = static_cast<char>('0' + v % 10);
      v /= 10;
    }
    n += width;
  }
  // From 2^120 on there are at least 37 digits, so n > kSignificantDigits.
  uint64_t digits = 0;
  for (int i = 0; i < kSignificantDigits; ++i)
    digits = digits * 10 + (first[i] - '0');
  if (first[kSignificantDigits] - '0' >= kRoundUpDigit) ++digits;
  const int total_digits = top_digits + kChunkDigits * (chunks - 1);
  return {digits, total_digits - kSignificantDigits};
}

}  // namespace rtl::real_text
