#include "real_read_reference.h"

#include <algorithm>

namespace real_read_ref {

Big::Big(uint64_t value) {
  for (; value != 0; value >>= 32)
    limbs_.push_back(static_cast<uint32_t>(value));
}

void Big::Trim() {
  while (!limbs_.empty() && limbs_.back() == 0)
    limbs_.pop_back();
}

int Big::BitLength() const {
  if (limbs_.empty()) return 0;
  int bits = 32 * static_cast<int>(limbs_.size() - 1);
  for (uint32_t top = limbs_.back(); top != 0; top >>= 1)
    ++bits;
  return bits;
}

uint64_t Big::Low64() const {
  uint64_t value = 0;
  if (limbs_.size() > 0) value = limbs_[0];
  if (limbs_.size() > 1) value |= static_cast<uint64_t>(limbs_[1]) << 32;
  return value;
}

Big& Big::MulSmall(uint32_t factor) {
  uint64_t carry = 0;
  for (uint32_t& limb : limbs_) {
    const uint64_t product = static_cast<uint64_t>(limb) * factor + carry;
    limb = static_cast<uint32_t>(product);
    carry = product >> 32;
  }
  if (carry != 0) limbs_.push_back(static_cast<uint32_t>(carry));
  Trim();
  return *this;
}

Big& Big::AddSmall(uint32_t addend) {
  uint64_t carry = addend;
  for (std::size_t i = 0; carry != 0; ++i) {
    if (i == limbs_.size()) limbs_.push_back(0);
    const uint64_t sum = limbs_[i] + carry;
    limbs_[i] = static_cast<uint32_t>(sum);
    carry = sum >> 32;
  }
  return *this;
}

uint32_t Big::DivSmall(uint32_t divisor) {
  uint64_t remainder = 0;
  for (std::size_t i = limbs_.size(); i-- > 0;) {
    const uint64_t current = (remainder << 32) | limbs_[i];
    limbs_[i] = static_cast<uint32_t>(current / divisor);
    remainder = current % divisor;
  }
  Trim();
  return static_cast<uint32_t>(remainder);
}

Big& Big::ShiftLeft(int bits) {
  if (limbs_.empty() || bits == 0) return *this;
  const std::size_t whole = static_cast<std::size_t>(bits / 32);
  const int part = bits % 32;
  limbs_.insert(limbs_.begin(), whole, 0);
  if (part != 0) {
    uint32_t carry = 0;
    for (std::size_t i = whole; i < limbs_.size(); ++i) {
      const uint32_t limb = limbs_[i];
      limbs_[i] = (limb << part) | carry;
      carry = limb >> (32 - part);
    }
    if (carry != 0) limbs_.push_back(carry);
  }
  return *this;
}

Big& Big::ShiftRightOne() {
  for (std::size_t i = 0; i < limbs_.size(); ++i) {
    const uint32_t next = i + 1 < limbs_.size() ? limbs_[i + 1] : 0;
    limbs_[i] = (limbs_[i] >> 1) | (next << 31);
  }
  Trim();
  return *this;
}

Big& Big::Add(const Big& other) {
  if (limbs_.size() < other.limbs_.size()) limbs_.resize(other.limbs_.size(), 0);
  uint64_t carry = 0;
  for (std::size_t i = 0; i < limbs_.size(); ++i) {
    const uint64_t sum = limbs_[i] + carry + (i < other.limbs_.size() ? other.limbs_[i] : 0);
    limbs_[i] = static_cast<uint32_t>(sum);
    carry = sum >> 32;
  }
  if (carry != 0) limbs_.push_back(static_cast<uint32_t>(carry));
  return *this;
}

Big& Big::Sub(const Big& other) {
  int64_t borrow = 0;
  for (std::size_t i = 0; i < limbs_.size(); ++i) {
    int64_t difference = static_cast<int64_t>(limbs_[i]) - borrow;
    if (i < other.limbs_.size()) difference -= other.limbs_[i];
    borrow = difference < 0 ? 1 : 0;
    limbs_[i] = static_cast<uint32_t>(difference + (borrow << 32));
  }
  Trim();
  return *this;
}

int Compare(const Big& a, const Big& b) {
  if (a.limbs_.size() != b.limbs_.size()) return a.limbs_.size() < b.limbs_.size() ? -1 : 1;
  for (std::size_t i = a.limbs_.size(); i-- > 0;) {
    if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] < b.limbs_[i] ? -1 : 1;
  }
  return 0;
}

std::string Big::ToDecimal() const {
  if (IsZero()) return "0";
  Big rest = *this;
  std::string reversed;
  while (!rest.IsZero()) {
    uint32_t chunk = rest.DivSmall(1000000000);
    for (int i = 0; i < 9 && (chunk != 0 || !rest.IsZero()); ++i, chunk /= 10) {
      reversed += static_cast<char>('0' + chunk % 10);
    }
  }
  return std::string(reversed.rbegin(), reversed.rend());
}

Big Multiply(const Big& a, const Big& b) {
  Big product;
  product.limbs_.assign(a.limbs_.size() + b.limbs_.size(), 0);
  for (std::size_t i = 0; i < a.limbs_.size(); ++i) {
    uint64_t carry = 0;
    for (std::size_t j = 0; j < b.limbs_.size(); ++j) {
      const uint64_t sum =
          static_cast<uint64_t>(a.limbs_[i]) * b.limbs_[j] + product.limbs_[i + j] + carry;
      product.limbs_[i + j] = static_cast<uint32_t>(sum);
      carry = sum >> 32;
    }
    product.limbs_[i + b.limbs_.size()] = static_cast<uint32_t>(carry);
  }
  product.Trim();
  return product;
}

const Big& PowerOfTen(int n) {
  // Each power once, from the one below it.
  static std::vector<Big> powers{Big(1)};
  while (static_cast<int>(powers.size()) <= n) {
    Big next = powers.back();
    powers.push_back(next.MulSmall(10));
  }
  return powers[static_cast<std::size_t>(n)];
}

Big PowerOfTwo(int n) {
  return Big(1).ShiftLeft(n);
}

Big FromDecimal(std::string_view digits) {
  Big value;
  for (char c : digits)
    value.MulSmall(10).AddSmall(static_cast<uint32_t>(c - '0'));
  return value;
}

Rounded RoundFraction(const Big& num, const Big& den, int precision, int min_exp) {
  // floor(log2(num / den)): the quotient lies in (2^(guess - 1), 2^(guess + 1)).
  const int guess = num.BitLength() - den.BitLength();
  Big scaled_num = num;
  Big scaled_den = den;
  scaled_num.ShiftLeft(std::max(-guess, 0));
  scaled_den.ShiftLeft(std::max(guess, 0));
  const int log2 = Compare(scaled_num, scaled_den) >= 0 ? guess : guess - 1;

  // num / den == (a / b) × 2^exp with a / b < 2^precision.
  const int exp = std::max(log2 - precision + 1, min_exp);
  Big a = num;
  Big b = den;
  a.ShiftLeft(std::max(-exp, 0));
  b.ShiftLeft(std::max(exp, 0));

  // Long division, one quotient bit at a time.
  Big step = b;
  step.ShiftLeft(precision - 1);
  uint64_t sig = 0;
  for (int bit = precision - 1; bit >= 0; --bit) {
    if (Compare(a, step) >= 0) {
      a.Sub(step);
      sig |= uint64_t{1} << bit;
    }
    step.ShiftRightOne();
  }

  Rounded rounded{sig, exp, !a.IsZero()};
  a.ShiftLeft(1);
  const int half = Compare(a, b);
  if (half > 0 || (half == 0 && (sig & 1) != 0)) {
    ++rounded.sig;
    const bool carried =
        precision == 64 ? rounded.sig == 0 : rounded.sig == uint64_t{1} << precision;
    if (carried) {
      rounded.sig = uint64_t{1} << (precision - 1);
      ++rounded.exp;
    }
  }
  return rounded;
}

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

constexpr uint64_t kSignBit = uint64_t{1} << 63;
constexpr uint64_t kInfinityBits = 0x7FF0000000000000u;

// Limits beyond which this reference needs no arithmetic: the integer of the digits is at least 1
// and below 10^64, and 10^6000 > 2^16384 (beyond extended), 10^(64 - 6100) < 2^-16446 (below
// half the least extended denormal).
constexpr int64_t kMaxExp10 = 6000;
constexpr int64_t kMinExp10 = -6100;

}  // namespace

Result Read(std::string_view token) {
  using rtl::TokenError;
  if (token == "+" || token == "-") return {TokenError::kLoneSign, 0, false, false};

  std::string_view rest = token;
  bool negative = false;
  if (!rest.empty() && (rest[0] == '+' || rest[0] == '-')) {
    negative = rest[0] == '-';
    rest.remove_prefix(1);
  }
  const std::size_t letter = rest.find_first_of("eE");
  const std::string_view mantissa = rest.substr(0, letter);

  std::string digits;
  int64_t fraction_digits = 0;
  bool seen_point = false;
  for (char c : mantissa) {
    if (c == '.' && !seen_point) {
      seen_point = true;
    } else if (IsDigit(c)) {
      digits += c;
      if (seen_point) ++fraction_digits;
    } else {
      return {TokenError::kBadByte, 0, false, false};
    }
  }

  int64_t exponent = 0;
  if (letter != std::string_view::npos) {
    std::string_view text = rest.substr(letter + 1);
    bool exponent_negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
      exponent_negative = text[0] == '-';
      text.remove_prefix(1);
    }
    if (!std::all_of(text.begin(), text.end(), IsDigit)) {
      return {TokenError::kBadByte, 0, false, false};
    }
    if (text.empty()) return {TokenError::kEmptyExponent, 0, false, false};
    for (char c : text)
      exponent = std::min<int64_t>(exponent * 10 + (c - '0'), 1000000000);
    if (exponent_negative) exponent = -exponent;
  }

  const uint64_t sign = negative ? kSignBit : 0;
  Big m = FromDecimal(digits);
  if (m.IsZero()) return {TokenError::kNone, sign, false, false};
  const int64_t k = exponent - fraction_digits;
  if (k > kMaxExp10) return {TokenError::kNone, sign | kInfinityBits, true, true};
  if (k < kMinExp10) return {TokenError::kNone, sign, false, true};

  bool inexact = false;
  if (m.BitLength() > 64) {
    const Rounded integer = RoundFraction(m, Big(1), 64, -1000000);
    inexact = integer.inexact;
    m = Big(integer.sig).ShiftLeft(integer.exp);
  }

  Big num = m;
  if (k > 0) num = Multiply(num, PowerOfTen(static_cast<int>(k)));
  const Big den = k < 0 ? PowerOfTen(static_cast<int>(-k)) : Big(1);

  const Rounded extended = RoundFraction(num, den, 64, -16445);
  inexact = inexact || extended.inexact;
  if (extended.sig == 0) return {TokenError::kNone, sign, false, inexact};
  if (extended.exp + Big(extended.sig).BitLength() - 1 >= 16384) {
    return {TokenError::kNone, sign | kInfinityBits, true, true};
  }

  // Below 2^(-1075 - 1): under half the least subnormal double, so zero.
  if (extended.exp + 64 < -1076) return {TokenError::kNone, sign, false, true};

  Big widened(extended.sig);
  widened.ShiftLeft(std::max(extended.exp, 0));
  const Rounded dbl = RoundFraction(widened, PowerOfTwo(std::max(-extended.exp, 0)), 53, -1074);
  inexact = inexact || dbl.inexact;
  if (dbl.sig == 0) return {TokenError::kNone, sign, false, inexact};
  if (dbl.exp + Big(dbl.sig).BitLength() - 1 >= 1024) {
    return {TokenError::kNone, sign | kInfinityBits, true, true};
  }
  const uint64_t implicit = uint64_t{1} << 52;
  const uint64_t bits = dbl.sig >= implicit ? (static_cast<uint64_t>(dbl.exp + 52 + 1023) << 52) |
                                                  (dbl.sig - implicit)
                                            : dbl.sig;
  return {TokenError::kNone, sign | bits, false, inexact};
}

}  // namespace real_read_ref
