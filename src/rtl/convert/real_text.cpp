// Real → text: step one (the exact expansion, rounded), step two (the fixed-point or exponent
// text cut from it). Below 2^53 the expansion is computed in 128-bit integers; from 2^53 on it
// is real_text_wide.cpp's product by a truncated power of ten.
#include "rtl/convert/real_text.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "rtl/base/compiler.h"
#include "rtl/base/formats.h"
#include "rtl/base/select.h"
#include "rtl/base/uint128.h"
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

// ---- Integer helpers --------------------------------------------------------------------

// Number of decimal digits of a > 0. With b bits, a lies in [2^(b-1), 2^b), so its digit count
// is t or t + 1 where t = floor(b × log10 2) (1233 / 4096 is log10 2 to within 2^-17).
inline int CountDigits64(uint64_t a) {
  const int t = ((64 - std::countl_zero(a)) * 1233) >> 12;
  return t + (a >= kPow10[t]);
}

// a / 2^shift rounded half away from zero (a is a magnitude), shift >= 1.
inline uint64_t ShiftRightRound(uint128 a, int shift) {
  if (shift >= 128) return 0;  // a < 2^110 at every call: below half of 2^shift
  const uint128 unit = uint128{1} << shift;
  return real_text::RoundHalfAway(Low64(a >> shift), a & (unit - 1), unit >> 1);
}

// ---- Step one: the expansion below 2^120 -------------------------------------------------

// The magnitude sig × 2^exp (0 < it < 16) to kFixedPlaces places, rounded half away from zero.
Expansion ExpandBelow16(uint64_t sig, int exp) {
  // Below 16 exp ≤ -49. digits == sig × 10^17 / 2^-exp, rounded; the product is below
  // 2^53 × 2^57 = 2^110, and the result below 16 × 10^17.
  const uint128 scaled = Mul64To128(sig, kPow10[kFixedPlaces]);
  return {ShiftRightRound(scaled, -exp), -kFixedPlaces};
}

// The magnitude sig × 2^exp (16 <= it < 2^120) to kSignificantDigits digits, rounded half away
// from zero.
Expansion ExpandFrom16(uint64_t sig, int exp) {
  // From 2^53 on (exp >= 0) the product by a power of ten, exact below 10^18, and the first 18
  // digits from there: one way for the whole range, where the value's digit count would choose
  // between two ways by a branch no predictor learns.
  if (exp >= 0) return real_text::ExpandWide(sig, exp);
  const uint64_t integer_part = sig >> -exp;
  const int k = CountDigits64(integer_part);  // 10^(k-1) ≤ magnitude < 10^k, 2 ≤ k ≤ 16
  // digits == sig × 10^(18 - k) × 2^exp, rounded; sig × 10^16 < 2^107.
  const uint128 scaled = Mul64To128(sig, kPow10[kSignificantDigits - k]);
  return {ShiftRightRound(scaled, -exp), k - kSignificantDigits};
}

// ---- Step two: the cut at the requested place ---------------------------------------------

// Division by 10^n, 1 <= n <= 19, as a shift and a product: x / 10^n == (x >> n) / 5^n, and a
// quotient by d = 5^n of any x below 2^N (N = 64 - n) is floor(x * m / 2^(N + l)) for
// l = ceil(log2 d) and m = ceil(2^(N + l) / d), since m * d lies in [2^(N + l), 2^(N + l) + 2^l]
// (Granlund and Montgomery's condition); m is below 2^64, and the shift past the product's high
// word is l - n.
struct Pow10Divisor {
  uint64_t multiplier;
  int shift;
};

constexpr Pow10Divisor MakePow10Divisor(int n) {
  uint64_t d = 1;
  for (int i = 0; i < n; ++i)
    d *= 5;
  int l = 0;
  while ((uint128{1} << l) < d)
    ++l;
  const uint128 power = uint128{1} << (64 - n + l);
  return {static_cast<uint64_t>((power + d - 1) / d), l - n};
}

constexpr struct Pow10DivisorTable {
  Pow10Divisor d[20];
  constexpr Pow10DivisorTable() : d() {  // NOLINT(readability-redundant-member-init)
    for (int n = 1; n < 20; ++n)
      d[n] = MakePow10Divisor(n);
  }
} kPow10Divisors;

// The conditions above, checked for every n.
constexpr bool Pow10DivisorsHold() {
  for (int n = 1; n < 20; ++n) {
    const uint64_t d = kPow10[n] >> n;
    const int l = kPow10Divisors.d[n].shift + n;
    const uint128 power = uint128{1} << (64 - n + l);
    const uint128 product = Mul64To128(kPow10Divisors.d[n].multiplier, d);
    if ((uint128{1} << (l - 1)) >= d || d > (uint128{1} << l)) return false;
    if (product < power || product > power + (uint128{1} << l)) return false;
    if (kPow10Divisors.d[n].multiplier == 0) return false;
  }
  return true;
}
static_assert(Pow10DivisorsHold());

// v / 10^n for 1 <= n <= 19.
inline uint64_t DivideByPow10(uint64_t v, int n) {
  if (n < 1 || n > 19) RTL_UNREACHABLE();  // tells the compiler the table's bounds hold
  const Pow10Divisor& d = kPow10Divisors.d[n];
  return MulHigh64(v >> n, d.multiplier) >> d.shift;
}

// The expansion rounded at the place worth 10^place, half away from zero on its digit string: the
// digits below that place are dropped, and a first dropped digit of kRoundUpDigit or more adds a
// unit to the kept ones. The carry of a run of nines is the integer's own: 9996 × 10^-4 cut at
// 10^-2 gives 100 × 10^-2. A place at or below the last digit drops nothing.
// The result: value == digits × 10^exp10 with exp10 >= place.
// kByProduct: the kept digits from DivideByPow10 (a product, short latency) rather than a
// division (fewer instructions).
template <bool kByProduct = false>
Expansion RoundAtPlace(Expansion e, int place) {
  // Digits of e.digits below 10^place; at most 17, as the callers cut at 10^-decimals (and
  // every expansion has exp10 >= -kFixedPlaces) or keep two of at most 19 digits.
  const int drop = place - e.exp10;
  if (drop <= 0) return e;
  const uint64_t unit = kPow10[drop];
  const uint64_t kept = kByProduct ? DivideByPow10(e.digits, drop) : e.digits / unit;
  const uint64_t rest = e.digits - kept * unit;
  return {real_text::RoundHalfAway(kept, rest, real_text::HalfDecimalUnit(unit)), place};
}

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The 8 digits of v < 10^8 ending just before `end`, as four pairs: the halves and quarters are
// independent of one another, so the products of the four pairs overlap.
inline void Write8Digits(uint32_t v, char* end) {
  const std::size_t high = v / 10000;
  const std::size_t low = v - high * 10000;
  std::memcpy(end - 8, kDigitPairs + 2 * (high / 100), 2);
  std::memcpy(end - 6, kDigitPairs + 2 * (high % 100), 2);
  std::memcpy(end - 4, kDigitPairs + 2 * (low / 100), 2);
  std::memcpy(end - 2, kDigitPairs + 2 * (low % 100), 2);
}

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
RTL_ALWAYS_INLINE char* WriteFixed(Expansion e, int decimals, char* p) {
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
  // digits | 1 has the digits' count, and 1 for none: no branch on a value that rounds to zero.
  const int count = CountDigits64(e.digits | 1);
  const int integer_digits = count > fraction ? count - fraction : 1;
  char* const point = p + integer_digits;
  const uint64_t integer_part = WriteLastDigits(e.digits, fraction, point + 1 + fraction);
  *point = '.';
  WriteLastDigits(integer_part, integer_digits, point);
  return Fill(point + 1 + fraction, '0', decimals - fraction);
}

// WriteFixed with the sign, for the long counts of decimals from 16 on; returns the length.
RTL_NOINLINE std::size_t WriteLongFixed(Expansion e, int decimals, bool negative, char* out) {
  char* p = out;
  if (negative) *p++ = '-';
  return static_cast<std::size_t>(WriteFixed(e, decimals, p) - out);
}

// ---- The short fixed-point text, without a branch on its lengths ---------------------------
//
// The fixed-point text of a magnitude from 16 on with at most kShortDecimals decimals is built in
// a local buffer with room on both sides, where the digits are written in whole blocks of 8 or 24
// that may run past the ones needed: the text's parts are written right to left, each block's spill
// landing where a later part is written. The lengths of the parts follow the value and would make
// branches no predictor learns; the buffer is then copied out whole (kShortText bytes, within
// kRealTextCapacity).
inline constexpr int kShortDecimals = 24;
inline constexpr int kShortText = 64;  // 1 + 37 + 1 + kShortDecimals <= 64
inline constexpr int kMargin = 24;

// The 24 digits of v (leading zeros included; v < 2^64 < 10^20) ending just before `end`.
inline void Write24Digits(uint64_t v, char* end) {
  constexpr uint64_t kPow10Of8 = 100000000;
  constexpr uint64_t kPow10Of16 = kPow10Of8 * kPow10Of8;
  const uint64_t top = v / kPow10Of16;
  const uint64_t rest = v - top * kPow10Of16;
  const uint64_t middle = rest / kPow10Of8;
  Write8Digits(static_cast<uint32_t>(top), end - 16);
  Write8Digits(static_cast<uint32_t>(middle), end - 8);
  Write8Digits(static_cast<uint32_t>(rest - middle * kPow10Of8), end);
}

// The last `width` digits of v (v < 10^width), and more of v's or zeros before them: 8 in all
// where width <= 8, else 24.
inline void WriteDigitBlock(uint64_t v, int width, char* end) {
  if (width <= 8) {
    Write8Digits(static_cast<uint32_t>(v), end);
  } else {
    Write24Digits(v, end);
  }
}

// kShortDecimals zeros from p on.
inline void WriteZeroBlock(char* p) {
  static_assert(kShortDecimals == 24, "three blocks of 8");
  constexpr char kZeros[8] = {'0', '0', '0', '0', '0', '0', '0', '0'};
  std::memcpy(p, kZeros, 8);
  std::memcpy(p + 8, kZeros, 8);
  std::memcpy(p + 16, kZeros, 8);
}

// The text WriteFixed writes, with the sign, for decimals <= kShortDecimals; returns its length.
std::size_t WriteShortFixed(Expansion e, int decimals, bool negative, char* out) {
  char buffer[kMargin + kShortText + kMargin];
  // A '-' before the digits, where the text starts when negative; else it starts one place on.
  char* const sign = buffer + kMargin;
  char* const digits_start = sign + 1;
  // digits × 10^exp10: the digits (at least one before the point: a leading 0 where all are
  // fraction digits), `zeros` zeros (exp10 >= 0), the point, the decimals. One way for both signs
  // of exp10, which follows the value: all digits as one block, then the last `fraction` of them
  // (exp10 < 0) moved one place on to make room for the point. (Selects, where std::max may
  // become a branch.)
  const auto zeros = static_cast<int>(Select(e.exp10 < 0, 0u, static_cast<unsigned>(e.exp10)));
  const int fraction = zeros - e.exp10;  // at most kFixedPlaces
  const int past = CountDigits64(e.digits | (e.digits == 0)) - fraction;
  const auto integer_digits = static_cast<int>(Select(past < 1, 1u, static_cast<unsigned>(past)));
  char* const digits_end = digits_start + integer_digits + fraction;
  WriteDigitBlock(e.digits, integer_digits + fraction, digits_end);
  WriteZeroBlock(digits_end);
  WriteZeroBlock(digits_end + kShortDecimals);
  char* const point = digits_end - fraction + zeros;
  std::memmove(point + 1, point, kShortDecimals);
  *point = '.';
  char* const end = decimals == 0 ? point : point + 1 + decimals;
  // The sign after the blocks, which may spill over it; the start chosen without a branch.
  *sign = '-';
  const char* const start = sign + (negative ? 0 : 1);
  std::memcpy(out, start, kShortText);
  return static_cast<std::size_t>(end - start);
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

// The text of a magnitude sig × 2^exp in [16, 2^52) that has a fraction (exp < 0), with
// decimals <= 8 places that cut into its 18-digit expansion (k integer digits and
// drop = 18 - k - decimals >= 1 digits of the expansion dropped), straight from the binary
// fraction: both roundings in one test. With V = value × 10^decimals = I × 10^decimals + f + F
// (F the fraction below the kept digits), the expansion rounds V × 10^drop half up to R, and the
// kept digits round up from it when R >= 10^drop / 2, that is when 2 F × 10^drop >= 10^drop - 1.
std::size_t WriteFixedFromFraction(uint64_t sig, int shift, uint64_t integer, int drop,
                                   int decimals, bool negative, char* out) {
  const uint64_t below = sig & ((uint64_t{1} << shift) - 1);
  const uint128 scaled = Mul64To128(below, kPow10[decimals]);  // below 2^48 × 10^8
  uint64_t kept = Low64(scaled >> shift);                      // the decimals' digits
  const uint128 rest = scaled & ((uint128{1} << shift) - 1);   // F × 2^shift
  // The one decimal rounding, its half moved down to (10^drop - 1) / 2 units of 10^-drop (rest
  // may then pass two halves; the rule reads only whether it reaches one).
  const uint64_t unit = kPow10[drop];
  const uint64_t two_units = 2 * unit;  // at most 2 × 10^16
  kept = real_text::RoundHalfAway(kept, rest * two_units, uint128{unit - 1} << shift);
  // A carry out of the decimals goes into the integer part.
  const bool carry = kept == kPow10[decimals];
  integer += carry ? 1 : 0;
  kept = carry ? 0 : kept;

  char buffer[kMargin + kShortText + kMargin];
  char* const sign = buffer + kMargin;   // as in WriteShortFixed
  const int n = CountDigits64(integer);  // the integer is below 2^52 < 10^16
  char* const point = sign + 1 + n;
  constexpr uint64_t kPow10Of8 = 100000000;
  if (decimals > 0) Write8Digits(static_cast<uint32_t>(kept), point + 1 + decimals);
  const uint64_t high = integer / kPow10Of8;
  Write8Digits(static_cast<uint32_t>(integer - high * kPow10Of8), point);
  Write8Digits(static_cast<uint32_t>(high), point - 8);
  *point = '.';
  *sign = '-';
  const char* const start = sign + (negative ? 0 : 1);
  std::memcpy(out, start, kShortText);
  return static_cast<std::size_t>(point - start) + (decimals > 0 ? 1 + decimals : 0);
}

}  // namespace

std::size_t FormatReal(double value, int decimals, char* out) {
  const uint64_t bits = rtl::BitCast<uint64_t>(value);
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
  if (magnitude < kBitsOf16) {
    // The integer part is one digit and the lengths hardly vary: WriteFixed's few instructions
    // serve best.
    const Expansion expansion = sig == 0 ? Expansion{0, 0} : ExpandBelow16(sig, exp);
    // The sign without a branch: the text overwrites the '-' of a positive value.
    *p = '-';
    p += static_cast<int>(negative);
    return static_cast<std::size_t>(WriteFixed(RoundAtPlace(expansion, -decimals), decimals, p) -
                                    out);
  }
  if (exp < 0 && decimals <= 8) {
    const int shift = -exp;
    const uint64_t integer = sig >> shift;
    const int drop = kSignificantDigits - CountDigits64(integer) - decimals;
    if (drop > 0) return WriteFixedFromFraction(sig, shift, integer, drop, decimals, negative, out);
  }
  const Expansion cut = RoundAtPlace<true>(ExpandFrom16(sig, exp), -decimals);
  if (decimals <= kShortDecimals) return WriteShortFixed(cut, decimals, negative, out);
  return WriteLongFixed(cut, decimals, negative, out);
}

}  // namespace rtl
