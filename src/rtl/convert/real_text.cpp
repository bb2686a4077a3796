// Real → text: step one (the exact expansion, rounded), step two (the fixed-point or exponent
// text cut from it). Everything below 2^120 is computed in 128-bit integers; the wider magnitudes
// are expanded by real_text_wide.cpp.
#include "rtl/convert/real_text.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "rtl/convert/real_text_internal.h"

namespace rtl {
namespace {

using double_format::kFractionBits;
using double_format::kFractionMask;
using double_format::kSignBit;
using real_text::Expansion;
// Magnitude bit patterns of 16 and of 2^120: a double's magnitude compares as its bits do.
constexpr uint64_t kBitsOf16 = uint64_t{double_format::kExpBias + 4} << kFractionBits;
constexpr uint64_t kBitsOfExponentForm = uint64_t{double_format::kExpBias + kExponentFormLog2}
                                         << kFractionBits;

static_assert(kFixedPlacesBelow == 16, "kBitsOf16 holds the threshold");

constexpr uint64_t kPow10[20] = {
    1u,
    10u,
    100u,
    1000u,
    10000u,
    100000u,
    1000000u,
    10000000u,
    100000000u,
    1000000000u,
    10000000000u,
    100000000000u,
    1000000000000u,
    10000000000000u,
    100000000000000u,
    1000000000000000u,
    10000000000000000u,
    100000000000000000u,
    1000000000000000000u,
    10000000000000000000u,
};

constexpr uint128 Pow10Wide(int n) {
  uint128 p = 1;
  for (int i = 0; i < n; ++i)
    p *= 10;
  return p;
}

// 10^0 .. 10^38; 10^38 < 2^128.
constexpr struct Pow10WideTable {
  uint128 p[39];
  // p() zeroes the built-in 128-bit integers; only the standard form's class needs no such start.
  constexpr Pow10WideTable() : p() {  // NOLINT(readability-redundant-member-init)
    for (int i = 0; i < 39; ++i)
      p[i] = Pow10Wide(i);
  }
} kPow10Wide;

// ---- Integer helpers --------------------------------------------------------------------

// Number of decimal digits of a > 0. With b bits, a lies in [2^(b-1), 2^b), so its digit count
// is t or t + 1 where t = floor(b × log10 2) (1233 / 4096 is log10 2 to within 2^-17).
inline int CountDigits(uint128 a) {
  const uint64_t hi = static_cast<uint64_t>(a >> 64);
  const int bits =
      hi != 0 ? 128 - std::countl_zero(hi) : 64 - std::countl_zero(static_cast<uint64_t>(a));
  const int t = (bits * 1233) >> 12;
  return t + (a >= kPow10Wide.p[t]);
}

// a / 2^shift rounded half away from zero (a is a magnitude), shift >= 1.
inline uint64_t ShiftRightRound(uint128 a, int shift) {
  if (shift >= 128) return 0;  // a < 2^110 at every call: below half of 2^shift
  const uint128 unit = uint128{1} << shift;
  return real_text::RoundHalfAway(Low64(a >> shift), a & (unit - 1), unit >> 1);
}

// ---- Step one: the expansion below 2^120 -------------------------------------------------

// The magnitude sig × 2^exp (0 < it < 2^120) to kFixedPlaces places below 16 or to
// kSignificantDigits digits from 16 on, rounded half away from zero.
Expansion ExpandNarrow(uint64_t sig, int exp, bool below16) {
  if (below16) {
    // Below 16 exp ≤ -49. digits == sig × 10^17 / 2^-exp, rounded; the product is below
    // 2^53 × 2^57 = 2^110, and the result below 16 × 10^17.
    const uint128 scaled = uint128{sig} * kPow10[kFixedPlaces];
    return {ShiftRightRound(scaled, -exp), -kFixedPlaces};
  }
  const uint128 integer_part = exp >= 0 ? uint128{sig} << exp : uint128{sig >> -exp};
  const int k = CountDigits(integer_part);  // 10^(k-1) ≤ magnitude < 10^k, 2 ≤ k ≤ 37
  const int exp10 = k - kSignificantDigits;
  if (exp10 <= 0) {
    // digits == sig × 10^-exp10 × 2^exp, rounded; sig × 10^16 < 2^107, and with exp ≥ 0 the
    // product is an integer below 10^18.
    const uint128 scaled = uint128{sig} * kPow10[-exp10];
    return {exp >= 0 ? Low64(scaled << exp) : ShiftRightRound(scaled, -exp), exp10};
  }
  // From 10^18 on the magnitude is an integer (exp ≥ 7): digits == integer_part / 10^exp10,
  // rounded; the quotient is below 10^18 and the divisor, at most 10^19, is even.
  const uint64_t divisor = kPow10[exp10];
  const QuotientRemainder qr = DivRem128By64(High64(integer_part), Low64(integer_part), divisor);
  return {real_text::RoundHalfAway(qr.quotient, qr.remainder, real_text::HalfDecimalUnit(divisor)),
          exp10};
}

// ---- Step two: the cut at the requested place ---------------------------------------------

// Number of decimal digits of a > 0 (see the 128-bit CountDigits).
inline int CountDigits64(uint64_t a) {
  const int t = ((64 - std::countl_zero(a)) * 1233) >> 12;
  return t + (a >= kPow10[t]);
}

// The expansion rounded at the place worth 10^place, half away from zero on its digit string: the
// digits below that place are dropped, and a first dropped digit of kRoundUpDigit or more adds a
// unit to the kept ones. The carry of a run of nines is the integer's own: 9996 × 10^-4 cut at
// 10^-2 gives 100 × 10^-2. A place at or below the last digit drops nothing.
// The result: value == digits × 10^exp10 with exp10 >= place.
Expansion RoundAtPlace(Expansion e, int place) {
  // Digits of e.digits below 10^place; at most 17, as the callers cut at 10^-decimals (and
  // every expansion has exp10 >= -kFixedPlaces) or keep two of at most 19 digits.
  const int drop = place - e.exp10;
  if (drop <= 0) return e;
  const uint64_t unit = kPow10[drop];
  const uint64_t kept = e.digits / unit;
  const uint64_t rest = e.digits - kept * unit;
  return {real_text::RoundHalfAway(kept, rest, real_text::HalfDecimalUnit(unit)), place};
}

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes the last `count` digits of v, right to left, ending just before `end` ('0' where v has
// fewer), and returns what is left of v: v / 10^count.
inline uint64_t WriteLastDigits(uint64_t v, int count, char* end) {
  for (; count >= 2; count -= 2) {
    const unsigned pair = static_cast<unsigned>(v % 100) * 2;
    v /= 100;
    end -= 2;
    std::memcpy(end, kDigitPairs + pair, 2);
  }
  if (count != 0) {
    *--end = static_cast<char>('0' + v % 10);
    v /= 10;
  }
  return v;
}

inline char* Fill(char* p, char c, int n) {
  if (n <= 0) return p;
  std::memset(p, c, static_cast<std::size_t>(n));
  return p + n;
}

// The integer part (at least "0"), then with decimals > 0 the point and exactly that many places,
// of digits × 10^exp10, where exp10 >= -decimals (the expansion cut at 10^-decimals) and
// exp10 >= -kFixedPlaces.
char* WriteFixed(Expansion e, int decimals, char* p) {
  if (e.exp10 >= 0) {
    if (e.digits == 0) {
      *p++ = '0';
    } else {
      const int n = CountDigits64(e.digits);
      WriteLastDigits(e.digits, n, p + n);
      p = Fill(p + n, '0', e.exp10);
    }
    if (decimals == 0) return p;
    *p++ = '.';
    return Fill(p, '0', decimals);
  }
  // The last `fraction` digits lie after the point, the others (at least a 0) before it.
  const int fraction = -e.exp10;
  const int count = e.digits == 0 ? 1 : CountDigits64(e.digits);
  const int integer_digits = count > fraction ? count - fraction : 1;
  char* const point = p + integer_digits;
  const uint64_t integer_part = WriteLastDigits(e.digits, fraction, point + 1 + fraction);
  *point = '.';
  WriteLastDigits(integer_part, integer_digits, point);
  return Fill(point + 1 + fraction, '0', decimals - fraction);
}

// " d.dE+xxxx" or "-d.dE+xxxx" of a magnitude from 2^120 on, from its expansion.
char* WriteExponentForm(Expansion e, bool negative, char* p) {
  // Two digits, d.d × 10^exp10: 10 <= digits <= 99 once a carry to 100 is taken into the exponent.
  const Expansion cut = RoundAtPlace(e, e.exp10 + CountDigits64(e.digits) - kExponentFormDigits);
  const bool carried = cut.digits == 100;
  const uint64_t digits = carried ? 10 : cut.digits;
  int exp10 = cut.exp10 + 1 + (carried ? 1 : 0);
  *p++ = negative ? '-' : ' ';
  *p++ = static_cast<char>('0' + digits / 10);
  *p++ = '.';
  *p++ = static_cast<char>('0' + digits % 10);
  *p++ = 'E';
  *p++ = exp10 < 0 ? '-' : '+';
  if (exp10 < 0) exp10 = -exp10;
  for (int i = kExponentDigits - 1; i >= 0; --i) {
    p[i] = static_cast<char>('0' + exp10 % 10);
    exp10 /= 10;
  }
  return p + kExponentDigits;
}

}  // namespace

std::size_t FormatReal(double value, int decimals, char* out) {
  const uint64_t bits = std::bit_cast<uint64_t>(value);
  const bool negative = (bits & kSignBit) != 0;
  const uint64_t magnitude = bits & ~kSignBit;
  const int biased_exp = static_cast<int>(magnitude >> kFractionBits);
  const uint64_t fraction = magnitude & kFractionMask;
  char* p = out;

  if (biased_exp == double_format::kExpMax) {
    const char* text = fraction != 0 ? "Nan" : negative ? "-Inf" : "+Inf";
    const std::size_t length = std::strlen(text);
    // The result is counted, never NUL-terminated: its length is returned.
    std::memcpy(out, text, length);  // NOLINT(bugprone-not-null-terminated-result)
    return length;
  }

  // magnitude == sig × 2^exp
  const uint64_t sig = biased_exp == 0 ? fraction : fraction | double_format::kHiddenBit;
  const int exp = (biased_exp == 0 ? 1 : biased_exp) - 1075;

  if (magnitude >= kBitsOfExponentForm) {
    return static_cast<std::size_t>(
        WriteExponentForm(real_text::ExpandWide(sig, exp), negative, p) - out);
  }

  if (decimals < 0) decimals = 0;
  if (decimals > kMaxDecimals) decimals = kMaxDecimals;
  const Expansion expansion =
      sig == 0 ? Expansion{0, 0} : ExpandNarrow(sig, exp, magnitude < kBitsOf16);
  if (negative) *p++ = '-';
  return static_cast<std::size_t>(WriteFixed(RoundAtPlace(expansion, -decimals), decimals, p) -
                                  out);
}

}  // namespace rtl
