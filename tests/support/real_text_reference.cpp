#include "real_text_reference.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace rtl_test {
namespace {

// A non-negative integer in base 10^9, least significant chunk first.
using BigDecimal = std::vector<uint32_t>;
constexpr uint32_t kBase = 1000000000u;

// a *= factor, for factor < 2^32.
void MultiplyBy(BigDecimal& a, uint32_t factor) {
  uint64_t carry = 0;
  for (uint32_t& chunk : a) {
    const uint64_t t = uint64_t{chunk} * factor + carry;
    chunk = static_cast<uint32_t>(t % kBase);
    carry = t / kBase;
  }
  while (carry != 0) {
    a.push_back(static_cast<uint32_t>(carry % kBase));
    carry /= kBase;
  }
}

// a *= base^count, in steps of at most `step` factors at a time (base^step < 2^32).
void MultiplyByPower(BigDecimal& a, uint32_t base, int count, int step) {
  uint32_t big_factor = 1;
  for (int i = 0; i < step; ++i)
    big_factor *= base;
  for (; count >= step; count -= step)
    MultiplyBy(a, big_factor);
  for (; count > 0; --count)
    MultiplyBy(a, base);
}

std::string ToDecimalString(const BigDecimal& a) {
  std::string s;
  for (uint32_t chunk : a) {
    for (int i = 0; i < 9; ++i) {
      s.push_back(static_cast<char>('0' + chunk % 10));
      chunk /= 10;
    }
  }
  while (!s.empty() && s.back() == '0')
    s.pop_back();  // leading zeros, as s is reversed
  std::reverse(s.begin(), s.end());
  return s;
}

// Rounds 0.digits × 10^point to its first `keep` digits, half away from zero, by adding half a
// unit of the last kept place and cutting off everything after it.
void RoundDigits(std::string& digits, int& point, int keep) {
  if (keep >= static_cast<int>(digits.size())) return;
  if (keep < 0) {  // the value is below a tenth of a unit of the last kept place
    digits.clear();
    return;
  }
  std::string t = "0" + digits;  // room for a carry out of the first digit
  int i = keep + 1;              // t[i] is the first dropped digit
  int add = 5;
  while (add != 0) {
    const int sum = (t[i] - '0') + add;
    t[i] = static_cast<char>('0' + sum % 10);
    add = sum / 10;
    --i;
  }
  t.resize(keep + 1);
  if (t[0] == '0') {
    t.erase(t.begin());
  } else {
    ++point;
  }
  while (!t.empty() && t.back() == '0')
    t.pop_back();
  digits = t;
}

// Digit `index` of 0.digits (0 for the first), with zeros on both sides of the string.
char DigitAt(const std::string& digits, int index) {
  if (index < 0 || index >= static_cast<int>(digits.size())) return '0';
  return digits[index];
}

// Step one of the format on the exact value: 17 places below 16, 18 significant digits from there
// on. The integer part has `point` digits, the first of them nonzero: below 16 is decided on them.
ExactDecimal Expand(ExactDecimal x) {
  const bool below16 = x.point <= 1 || (x.point == 2 && x.digits.substr(0, 2) < "16");
  RoundDigits(x.digits, x.point, below16 ? x.point + 17 : 18);
  return x;
}

}  // namespace

ExactDecimal ExactDecimalOf(uint64_t bits) {
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  uint64_t sig = bits & ((uint64_t{1} << 52) - 1);
  int exp = -1074;
  if (biased != 0) {
    sig += uint64_t{1} << 52;
    exp = biased - 1075;
  }
  ExactDecimal x;
  if (sig == 0) return x;
  BigDecimal n = {static_cast<uint32_t>(sig % kBase), static_cast<uint32_t>(sig / kBase % kBase),
                  static_cast<uint32_t>(sig / kBase / kBase)};
  if (exp >= 0) {
    MultiplyByPower(n, 2, exp, 31);  // sig × 2^exp
    x.digits = ToDecimalString(n);
    x.point = static_cast<int>(x.digits.size());
  } else {
    MultiplyByPower(n, 5, -exp, 13);  // sig × 2^exp == sig × 5^-exp / 10^-exp
    x.digits = ToDecimalString(n);
    x.point = static_cast<int>(x.digits.size()) + exp;
  }
  while (!x.digits.empty() && x.digits.back() == '0')
    x.digits.pop_back();
  return x;
}

ExactDecimal ReferenceExpansion(uint64_t bits) {
  return Expand(ExactDecimalOf(bits));
}

std::string ReferenceFormatReal(uint64_t bits, int decimals) {
  const bool negative = (bits >> 63) != 0;
  if (((bits >> 52) & 0x7FF) == 0x7FF) {
    if ((bits & ((uint64_t{1} << 52) - 1)) != 0) return "Nan";
    return negative ? "-Inf" : "+Inf";
  }
  decimals = std::clamp(decimals, 0, 255);

  // The exponent form is chosen on the exact value, against 2^120's own digits.
  const ExactDecimal exact = ExactDecimalOf(bits);
  static const ExactDecimal kTwoTo120 = ExactDecimalOf(uint64_t{1023 + 120} << 52);
  const bool wide = exact.point > kTwoTo120.point ||
                    (exact.point == kTwoTo120.point && exact.digits >= kTwoTo120.digits);

  ExactDecimal x = Expand(exact);
  std::string text;
  if (wide) {
    RoundDigits(x.digits, x.point, 2);
    const int exp10 = x.point - 1;
    text.push_back(negative ? '-' : ' ');
    text += DigitAt(x.digits, 0);
    text += '.';
    text += DigitAt(x.digits, 1);
    text += exp10 < 0 ? "E-" : "E+";
    std::string e = std::to_string(exp10 < 0 ? -exp10 : exp10);
    text += std::string(4 - e.size(), '0') + e;
    return text;
  }

  RoundDigits(x.digits, x.point, x.point + decimals);
  if (negative) text += '-';
  if (x.point <= 0) {
    text += '0';
  } else {
    for (int i = 0; i < x.point; ++i)
      text += DigitAt(x.digits, i);
  }
  if (decimals > 0) {
    text += '.';
    for (int i = 0; i < decimals; ++i)
      text += DigitAt(x.digits, x.point + i);
  }
  return text;
}

}  // namespace rtl_test
