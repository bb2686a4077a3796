// The number reader: the token grammar and the value, against tables and against the slow exact
// reference of real_read_reference.h.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <string_view>

#include "real_read_reference.h"
#include "rtl/base/compiler.h"
#include "rtl/base/errors.h"
#include "rtl/base/formats.h"
#include "rtl/base/uint128.h"
#include "rtl/convert/pow10_table.h"
#include "rtl/convert/real_read.h"
#include "rtl/convert/real_read_internal.h"
#include "rtl/extended/extended.h"
#include "rtl/extended/extended_internal.h"

namespace {

using rtl::TokenError;

#ifdef RTL_LONG_SWEEPS
constexpr int kSweepScale = 20;
#else
constexpr int kSweepScale = 1;
#endif

std::string Hex(std::string_view token) {
  std::string text;
  char byte[4];
  for (unsigned char c : token) {
    std::snprintf(byte, sizeof byte, "%02X ", c);
    text += byte;
  }
  return text;
}

const char* ErrorName(TokenError error) {
  switch (error) {
    case TokenError::kNone:
      return "kNone";
    case TokenError::kBadByte:
      return "kBadByte";
    case TokenError::kLoneSign:
      return "kLoneSign";
    case TokenError::kEmptyExponent:
      return "kEmptyExponent";
  }
  return "?";
}

struct Reading {
  TokenError error;
  uint64_t bits;
  unsigned flags;
};

// The token's fields and their scaling, as the tests call them one by one.
Reading ReadByParts(std::string_view token) {
  rtl::NumberToken parsed;
  const TokenError error =
      rtl::ParseNumberToken(reinterpret_cast<const uint8_t*>(token.data()), token.size(), &parsed);
  if (error != TokenError::kNone) return {error, 0, 0};
  rtl::ClearFloatStatus();
  const double value = rtl::DecimalToDouble(parsed);
  return {error, rtl::BitCast<uint64_t>(value), rtl::GetFloatStatus()};
}

// A token read both ways: by parts, and by the public entry, which reads a short token straight
// to its double; the two must give the same verdict, bits and status.
Reading ReadToken(std::string_view token) {
  const Reading parts = ReadByParts(token);
  rtl::ClearFloatStatus();
  double value = 0;
  const TokenError error =
      rtl::ReadNumber(reinterpret_cast<const uint8_t*>(token.data()), token.size(), &value);
  const Reading whole = {error, error == TokenError::kNone ? rtl::BitCast<uint64_t>(value) : 0,
                         error == TokenError::kNone ? rtl::GetFloatStatus() : 0};
  EXPECT_TRUE(whole.error == parts.error && whole.bits == parts.bits && whole.flags == parts.flags)
      << "token \"" << token << "\" (" << Hex(token) << "): ReadNumber gives " << std::hex
      << ErrorName(whole.error) << " " << whole.bits << " flags " << whole.flags
      << ", the token's parts " << ErrorName(parts.error) << " " << parts.bits << " flags "
      << parts.flags;
  return parts;
}

// Every fault masked, so that the flags can be read and nothing stays pending.
class RealRead : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_mask_ = rtl::GetFloatMask();
    rtl::SetFloatMask(rtl::kFloatAllFaults);
    rtl::ClearFloatStatus();
  }
  void TearDown() override {
    rtl::ClearFloatStatus();
    rtl::SetFloatMask(saved_mask_);
  }

  // Compares the reader with the reference on one token; returns whether they agree, reporting
  // the first few disagreements with the token in hex.
  bool Agrees(std::string_view token) {
    const real_read_ref::Result want = real_read_ref::Read(token);
    const Reading got = ReadToken(token);
    bool same = got.error == want.error;
    if (same && want.error == TokenError::kNone) {
      same = got.bits == want.bits && ((got.flags & rtl::kFloatOverflow) != 0) == want.overflow &&
             ((got.flags & rtl::kFloatInexact) != 0) == want.inexact;
    }
    if (!same && ++failures_ <= 20) {
      ADD_FAILURE() << "token \"" << token << "\" (" << Hex(token)
                    << ")\n  reader:    " << ErrorName(got.error) << " bits " << std::hex
                    << got.bits << " flags " << got.flags
                    << "\n  reference: " << ErrorName(want.error) << " bits " << want.bits
                    << " overflow " << want.overflow << " inexact " << want.inexact;
    }
    return same;
  }

  int failures_ = 0;

 private:
  unsigned saved_mask_ = 0;
};

// ---- Grammar ---------------------------------------------------------------------------------

struct GrammarRow {
  const char* token;
  TokenError error;
};

TEST_F(RealRead, GrammarTable) {
  const GrammarRow rows[] = {
      // Plain numbers and every optional part.
      {"1", TokenError::kNone},
      {"+1", TokenError::kNone},
      {"-1", TokenError::kNone},
      {"1.", TokenError::kNone},
      {".5", TokenError::kNone},
      {"-2.4375", TokenError::kNone},
      {"1e5", TokenError::kNone},
      {"1E+05", TokenError::kNone},
      {"1.5e-5", TokenError::kNone},
      {"00012.34000", TokenError::kNone},
      // No digit at all, or none before the exponent: valid, the value is zero.
      {".", TokenError::kNone},
      {"-.", TokenError::kNone},
      {"+.", TokenError::kNone},
      {"e5", TokenError::kNone},
      {".e5", TokenError::kNone},
      {"+e5", TokenError::kNone},
      {"-E-5", TokenError::kNone},
      // A lone sign.
      {"+", TokenError::kLoneSign},
      {"-", TokenError::kLoneSign},
      // An exponent letter with no digit after it.
      {"1e", TokenError::kEmptyExponent},
      {"1e+", TokenError::kEmptyExponent},
      {"1E-", TokenError::kEmptyExponent},
      {"e", TokenError::kEmptyExponent},
      {".e", TokenError::kEmptyExponent},
      {"-e", TokenError::kEmptyExponent},
      {"+.E+", TokenError::kEmptyExponent},
      // Bytes no rule allows: the decimal comma, letters, hex and words, a second point or sign.
      {"1,5", TokenError::kBadByte},
      {"1abc", TokenError::kBadByte},
      {"1.2.3", TokenError::kBadByte},
      {"..", TokenError::kBadByte},
      {"0x10", TokenError::kBadByte},
      {"inf", TokenError::kBadByte},
      {"-inf", TokenError::kBadByte},
      {"nan", TokenError::kBadByte},
      {"Infinity", TokenError::kBadByte},
      {"$1", TokenError::kBadByte},
      {"1$", TokenError::kBadByte},
      {"++1", TokenError::kBadByte},
      {"+-1", TokenError::kBadByte},
      {"--", TokenError::kBadByte},
      {"1-", TokenError::kBadByte},
      {"1+1", TokenError::kBadByte},
      {"1e5.", TokenError::kBadByte},
      {"1e5.0", TokenError::kBadByte},
      {"1e5e5", TokenError::kBadByte},
      {"1ee5", TokenError::kBadByte},
      {"1e+-5", TokenError::kBadByte},
      {"1e5+", TokenError::kBadByte},
      {"1ex", TokenError::kBadByte},  // a bad byte where a digit must follow: not "empty"
      {"1d5", TokenError::kBadByte},
      // Bytes next to the digits in the code table, inside a run of eight read at once.
      {"1234567:", TokenError::kBadByte},
      {"/1234567", TokenError::kBadByte},
      {"0.1234567?89", TokenError::kBadByte},
      {"12345678901234;6", TokenError::kBadByte},
      {"1\x7f", TokenError::kBadByte},
      {"1\xff", TokenError::kBadByte},
      {"\xb9", TokenError::kBadByte},
      {"\xb3\xb5", TokenError::kBadByte},  // digits of another code page are no digits
      // Bytes up to 32 end a token before it reaches the reader; inside one they are refused too.
      {"1\x01", TokenError::kBadByte},
  };
  for (const GrammarRow& row : rows) {
    const std::string_view token = row.token;
    EXPECT_EQ(ErrorName(ReadToken(token).error), std::string(ErrorName(row.error)))
        << "token \"" << token << "\" (" << Hex(token) << ")";
    EXPECT_EQ(ErrorName(real_read_ref::Read(token).error), std::string(ErrorName(row.error)))
        << "reference, token \"" << token << "\"";
  }
}

// The stream hands over at most kMaxTokenLength bytes; a longer run is refused whole, which keeps
// the digit array in bounds.
TEST_F(RealRead, RunLongerThanATokenIsRefused) {
  const std::string longest(rtl::kMaxTokenLength, '7');
  EXPECT_EQ(ReadToken(longest).error, TokenError::kNone);
  EXPECT_EQ(ReadToken(longest + "7").error, TokenError::kBadByte);
}

// The token's fields, for tokens of the one-word short reading (up to 8 bytes, no exponent) and of
// the general one.
TEST_F(RealRead, TokenFieldsDropLeadingZerosAndCountFractionDigits) {
  const struct {
    const char* token;
    bool negative;
    const char* digits;  // the significant digits, as characters
    uint64_t head;
    int exp10;
  } rows[] = {
      {"-00.0120e3", true, "120", 120, 3 - 4},  // a trailing zero is a digit of the integer
      {"-00.0120", true, "120", 120, -4},
      {"12345678", false, "12345678", 12345678, 0},  // eight significant digits in one word
      {"+1234.567", false, "1234567", 1234567, -3},
      {".0000001", false, "1", 1, -7},
      {"0000000", false, "", 0, 0},  // no significant digit: zero, and no power of ten
      {"0.00", false, "", 0, 0},     // ... whatever the fraction digits
      {"-.0000", true, "", 0, 0},
      {"0.000000000000", false, "", 0, 0},  // the general reading
      {"-.", true, "", 0, 0},
      {"1234567.", false, "1234567", 1234567, 0},
      {"987654321", false, "987654321", 987654321, 0},  // nine bytes: the general reading
  };
  for (const auto& row : rows) {
    rtl::NumberToken parsed;
    const std::string_view token = row.token;
    ASSERT_EQ(rtl::ParseNumberToken(reinterpret_cast<const uint8_t*>(token.data()), token.size(),
                                    &parsed),
              TokenError::kNone)
        << token;
    EXPECT_EQ(parsed.negative, row.negative) << token;
    const std::string_view want = row.digits;
    ASSERT_EQ(parsed.digit_count, want.size()) << token;
    for (std::size_t i = 0; i < want.size(); ++i) {
      EXPECT_EQ(parsed.digits[i], want[i] - '0') << token << " digit " << i;
    }
    EXPECT_EQ(parsed.head, row.head) << token;
    EXPECT_EQ(parsed.exp10, row.exp10) << token;
  }
}

TEST_F(RealRead, HugeExponentsAreClamped) {
  const std::string nines(60, '9');
  for (const std::string& token : {"1e" + nines, "1e-" + nines, "." + std::string(62, '0') + "1"}) {
    rtl::NumberToken parsed;
    ASSERT_EQ(rtl::ParseNumberToken(reinterpret_cast<const uint8_t*>(token.data()), token.size(),
                                    &parsed),
              TokenError::kNone)
        << token;
    EXPECT_LE(parsed.exp10, rtl::kExp10Clamp) << token;
    EXPECT_GE(parsed.exp10, -rtl::kExp10Clamp) << token;
  }
}

// ---- Values ----------------------------------------------------------------------------------

struct ValueRow {
  const char* token;
  uint64_t bits;
  unsigned flags;  // the whole status the reading leaves
};

// The statuses a reading can leave: inexact alone, with overflow (an infinity), with underflow (a
// tiny result: a subnormal or a zero).
constexpr unsigned kInexact = rtl::kFloatInexact;
constexpr unsigned kOverflow = rtl::kFloatOverflow | rtl::kFloatInexact;
constexpr unsigned kUnderflow = rtl::kFloatUnderflow | rtl::kFloatInexact;

TEST_F(RealRead, ValueTable) {
  const ValueRow rows[] = {
      // The calculator's inputs.
      {"1", 0x3FF0000000000000, 0},
      {"0", 0x0000000000000000, 0},
      {"-0", 0x8000000000000000, 0},  // negative zero keeps its sign
      {"-0.000001", 0xBEB0C6F7A0B5ED8D, kInexact},
      {"2", 0x4000000000000000, 0},
      {"-2", 0xC000000000000000, 0},
      {"-2.0000001", 0xC00000000D6BF94D, kInexact},
      {"-3", 0xC008000000000000, 0},
      {"-1000", 0xC08F400000000000, 0},
      {"-2.4375", 0xC003800000000000, 0},
      {"1e40", 0x483D6329F1C35CA5, kInexact},
      {"-1e40", 0xC83D6329F1C35CA5, kInexact},
      {"-0.9999", 0xBFEFFF2E48E8A71E, kInexact},
      {"-1.0001", 0xBFF00068DB8BAC71, kInexact},
      {"-1", 0xBFF0000000000000, 0},
      {"-1.0", 0xBFF0000000000000, 0},
      {"-1.000", 0xBFF0000000000000, 0},
      {"-1.00000000000000001", 0xBFF0000000000000, kInexact},  // refused like -1
      // Zeros: no digit, zero digits, any exponent, and the sign.
      {".", 0x0000000000000000, 0},
      {"-.", 0x8000000000000000, 0},
      {"e5", 0x0000000000000000, 0},
      {"-e5", 0x8000000000000000, 0},
      {"+.e-7", 0x0000000000000000, 0},
      {"0e999999999999999999999999999999999999999999999999999999999999", 0, 0},
      {"-000.000e-99999", 0x8000000000000000, 0},
      // 64-byte tokens: the integer needs more than 64 bits and is rounded first.
      {"1234567890123456789012345678901234567890123456789012345678901234", 0x4D080230187937A3,
       kInexact},
      {"9999999999999999999999999999999999999999999999999999999999999999", 0x4D384F03E93FF9F5,
       kInexact},
      {"0000000000000000000000000000000000000000000000000000000000000001", 0x3FF0000000000000, 0},
      {"-.00000000000000000000000000000000000000000000000000000000000001", 0xB310747DDDDF22A8,
       kInexact},
      // The integer's rounding to extended: a tie of two extended values with one more bit set
      // far below, in the lowest word (2^130 + 2^77 + 2^66 + 1, 2^200 + 2^147 + 2^136 + 1). It
      // rounds up, and so the double too; losing that bit would give a tie of two doubles.
      {"1361129467683754005043012857850557890561", 0x4810000000000001, kInexact},
      {"1606938044258990454035035966517907981454573074472217545277441", 0x4C70000000000001,
       kInexact},
      // Exponents of 60 digits.
      {"1e000000000000000000000000000000000000000000000000000000000001", 0x4024000000000000, 0},
      {"1e999999999999999999999999999999999999999999999999999999999999", 0x7FF0000000000000,
       kOverflow},
      {"-1e99999999999999999999999999999999999999999999999999999999999", 0xFFF0000000000000,
       kOverflow},
      {"1e-99999999999999999999999999999999999999999999999999999999999", 0x0000000000000000,
       kUnderflow},
      {"-1e-9999999999999999999999999999999999999999999999999999999999", 0x8000000000000000,
       kUnderflow},
      // Digits and exponent that cancel: the value is in range whatever the exponent's size.
      {"1000000000000000000000000000000000000000000000000000000000e-57", 0x3FF0000000000000,
       kInexact},
      // Below the double range: subnormals, and zero without an error.
      {"1e-400", 0x0000000000000000, kUnderflow},
      {"-1e-400", 0x8000000000000000, kUnderflow},
      {"4.9406564584124654e-324", 0x0000000000000001, kUnderflow},
      {"2.4703282292062327e-324", 0x0000000000000000, kUnderflow},  // just below half the least
      {"2.4703282292062328e-324", 0x0000000000000001, kUnderflow},  // just above it
      {"2.2250738585072011e-308", 0x000FFFFFFFFFFFFF, kUnderflow},
      {"2.2250738585072014e-308", 0x0010000000000000, kInexact},
      // Below the least normal, but onto it once rounded: tiny before rounding, not after, so
      // inexact without underflow (the double's tininess is decided after rounding).
      {"22250738585072012596e-327", 0x0010000000000000, kInexact},
      // Beyond the double range: the overflow flag.
      {"1.7976931348623157e308", 0x7FEFFFFFFFFFFFFF, kInexact},
      {"1.7976931348623158e308", 0x7FEFFFFFFFFFFFFF, kInexact},  // below the largest + half a unit
      {"1.7976931348623159e308", 0x7FF0000000000000, kOverflow},
      {"1e308", 0x7FE1CCF385EBC8A0, kInexact},
      {"1e309", 0x7FF0000000000000, kOverflow},
      {"-1e309", 0xFFF0000000000000, kOverflow},
      {"1e4933", 0x7FF0000000000000, kOverflow},  // beyond extended as well
      // Double rounding: the value rounds to extended onto a tie of two doubles, which then goes
      // to the even one; rounding straight to double would give the other (the last hex digit).
      {"36893488147419107329", 0x4400000000000000, kInexact},  // 2^65 + 2^12 + 1: the integer
      {"1.000000000000000111023", 0x3FF0000000000000, kInexact},
      {"1.00000000000000011102230246251565404236316680908203126", 0x3FF0000000000000, kInexact},
      {"3365068072642872193e21", 0x4823C73112BD4ACE, kInexact},      // 64x64 product
      {"6408756209276788570e189", 0x6B13F62F90C192D0, kInexact},     // chained products
      {"1757487050154640007e-8", 0x42105E2CF7962F84, kInexact},      // one quotient
      {"8317217904481199221e-13", 0x412961D394B59DB0, kInexact},     // one quotient
      {"7940405441399908798e-29", 0x3DD5D390478C281E, kInexact},     // chained quotients
      {"6147073899709171805e-273", 0x0B27131AF9EBDACC, kInexact},    // chained quotients
      {"9123751264035503880e-327", 0x00068F88DB194B92, kUnderflow},  // a subnormal double
      {"733268872351422838989902693460969787932e-80", 0x376470C8126A1E48, kInexact},
      // The same in short tokens: a few digits over a power of ten of 6 or 7 places.
      {"0.002877", 0x3F6791819D2391D6, kInexact},
      {"-0.0014385", 0xBF5791819D2391D6, kInexact},
      {"0.011227", 0x3F86FE2E6EA85448, kInexact},
      {"0.0010549", 0x3F5148924009048C, kInexact},
      {"0.0018221", 0x3F5DDA70FA3E1F20, kInexact},
  };
  for (const ValueRow& row : rows) {
    const std::string_view token = row.token;
    const Reading got = ReadToken(token);
    EXPECT_EQ(got.error, TokenError::kNone) << token;
    EXPECT_EQ(got.bits, row.bits) << std::hex << "token \"" << token << "\" (" << Hex(token)
                                  << ") reads as " << got.bits;
    EXPECT_EQ(got.flags, row.flags)
        << std::hex << "token \"" << token << "\" leaves status " << got.flags;
    const real_read_ref::Result want = real_read_ref::Read(token);
    EXPECT_EQ(want.bits, row.bits)
        << std::hex << "reference, token \"" << token << "\" reads as " << want.bits;
    EXPECT_EQ(want.overflow, (row.flags & rtl::kFloatOverflow) != 0)
        << "reference, token \"" << token << "\"";
    EXPECT_EQ(want.inexact, (row.flags & rtl::kFloatInexact) != 0)
        << "reference, token \"" << token << "\"";
  }
}

TEST_F(RealRead, ExactValuesRaiseNoFlag) {
  // 2^64 × 10^4 needs more than 64 bits but is exact there; 10^22 is the largest exact power.
  for (const char* token :
       {"1", "-2.4375", "0.0625", "1e22", "9007199254740992e3", "184467440737095516160000e-4"}) {
    EXPECT_EQ(ReadToken(token).flags, 0u) << token;
    EXPECT_FALSE(real_read_ref::Read(token).inexact) << "reference, " << token;
  }
  for (const char* token : {"0.1", "1e23", "9007199254740993", "1e-400", "1e400"}) {
    EXPECT_NE(ReadToken(token).flags & rtl::kFloatInexact, 0u) << token;
  }
}

// With the run-time's own masks, an overflow is pending after the read, for the caller to raise.
TEST(RealReadFaults, OverflowIsLeftToTheCallersCheck) {
  const unsigned saved_mask = rtl::GetFloatMask();
  rtl::SetFloatMask(rtl::kFloatDefaultMask);
  rtl::ClearFloatStatus();
  rtl::NumberToken parsed;
  const std::string_view token = "-1e400";
  ASSERT_EQ(
      rtl::ParseNumberToken(reinterpret_cast<const uint8_t*>(token.data()), token.size(), &parsed),
      TokenError::kNone);
  rtl::DecimalToDouble(parsed);  // does not throw
  EXPECT_THROW(rtl::ext::CheckFaults(nullptr), rtl::EOverflow);
  rtl::ext::CheckFaults(nullptr);  // raised once, then cleared

  const std::string_view tiny = "1e-400";
  ASSERT_EQ(
      rtl::ParseNumberToken(reinterpret_cast<const uint8_t*>(tiny.data()), tiny.size(), &parsed),
      TokenError::kNone);
  rtl::DecimalToDouble(parsed);
  rtl::ext::CheckFaults(nullptr);  // underflow is masked: nothing to raise
  rtl::ClearFloatStatus();
  rtl::SetFloatMask(saved_mask);
}

// ---- Random tokens against the reference -----------------------------------------------------

// text with `piece` put in at `at` (built anew: g++ 12 warns wrongly on string::insert here).
std::string Inserted(const std::string& text, std::size_t at, std::string_view piece) {
  std::string result = text.substr(0, at);
  result += piece;
  result += text.substr(at);
  return result;
}

std::string Digits(std::mt19937_64& rng, int count) {
  std::string text;
  for (int i = 0; i < count; ++i)
    text += static_cast<char>('0' + rng() % 10);
  return text;
}

int Uniform(std::mt19937_64& rng, int low, int high) {
  return low + static_cast<int>(rng() % static_cast<uint64_t>(high - low + 1));
}

// A valid token of `digits` significant digits (the first nonzero) whose value lies near
// 10^magnitude, with the point anywhere, leading zeros, signs and letters of every kind.
std::string ValueToken(std::mt19937_64& rng, int digits, int magnitude) {
  std::string token;
  switch (rng() % 3) {
    case 0:
      token += '-';
      break;
    case 1:
      token += '+';
      break;
  }
  std::string body(1, static_cast<char>('1' + rng() % 9));
  body += Digits(rng, digits - 1);
  if (rng() % 4 == 0) body = std::string(Uniform(rng, 1, 3), '0') + body;
  const int point = Uniform(rng, 0, static_cast<int>(body.size()) + 1);  // past the end: none
  int fraction = 0;
  if (point <= static_cast<int>(body.size())) {
    fraction = static_cast<int>(body.size()) - point;
    body = Inserted(body, static_cast<std::size_t>(point), ".");
  }
  token += body;
  // The value is about 10^(digits - 1 + exponent - fraction).
  const int exponent = magnitude - (digits - 1) + fraction;
  if (exponent != 0 || rng() % 2 == 0) {
    token += rng() % 2 ? 'e' : 'E';
    if (exponent < 0) {
      token += '-';
    } else if (rng() % 2) {
      token += '+';
    }
    if (rng() % 8 == 0) token += "00";
    token += std::to_string(exponent < 0 ? -exponent : exponent);
  }
  return token;
}

TEST_F(RealRead, RandomValuesAgreeWithTheReference) {
  std::mt19937_64 rng(0x5EED0001);
  for (int n = 0; n < 150000 * kSweepScale && failures_ < 20; ++n) {
    int digits;
    int magnitude;
    switch (n % 6) {
      case 0:  // the fast path: few digits, small exponents
      case 1:
        digits = Uniform(rng, 1, 19);
        magnitude = Uniform(rng, -27, 45);
        break;
      case 2:  // many digits anywhere in the double range
        digits = Uniform(rng, 20, 55);
        magnitude = Uniform(rng, -330, 310);
        break;
      case 3:  // any digits anywhere in the double range
        digits = Uniform(rng, 1, 55);
        magnitude = Uniform(rng, -345, 320);
        break;
      case 4:  // the edges of the double range: overflow, least normal, subnormals, zero
        digits = Uniform(rng, 1, 40);
        magnitude = rng() % 2 ? Uniform(rng, 305, 310) : Uniform(rng, -330, -305);
        break;
      default:  // the edges of the extended range
        digits = Uniform(rng, 1, 40);
        magnitude = rng() % 2 ? Uniform(rng, 4925, 4940) : Uniform(rng, -4960, -4940);
        if (n % 24 != 5) {
          // Long digit strings with exponents near the bound below which the reader knows the
          // value becomes zero.
          digits = Uniform(rng, 45, 56);
          magnitude = Uniform(rng, -335, -320);
        }
        break;
    }
    std::string token = ValueToken(rng, digits, magnitude);
    if (token.size() > rtl::kMaxTokenLength) token.resize(rtl::kMaxTokenLength);
    if (token.back() == 'e' || token.back() == 'E' || token.back() == '+' || token.back() == '-') {
      token += '1';
      token.erase(0, 1);
    }
    Agrees(token);
  }
}

// Exponents of every length a token holds, on digits of every length.
TEST_F(RealRead, HugeExponentsAgreeWithTheReference) {
  std::mt19937_64 rng(0x5EED0002);
  for (int n = 0; n < 20000 * kSweepScale && failures_ < 20; ++n) {
    const int digits = Uniform(rng, 1, 40);
    std::string token = rng() % 2 ? "-" : "";
    token += Digits(rng, digits);
    if (rng() % 2) token = Inserted(token, token.size() - Uniform(rng, 0, digits), ".");
    token += rng() % 2 ? "e-" : "e";
    const int room = static_cast<int>(rtl::kMaxTokenLength - token.size());
    token += std::to_string(Uniform(rng, 1, 9));
    token += Digits(rng, Uniform(rng, 0, room - 1));
    Agrees(token);
  }
}

// Values just beside a tie of two doubles or of two extended values: the exact tie when it is
// short enough, and its decimal expansion cut short, rounded up or rounded down.
std::string NearTieToken(std::mt19937_64& rng, const real_read_ref::Big& odd, int exp2,
                         int most_digits) {
  // value = odd × 2^exp2 == digits × 10^exp10
  real_read_ref::Big digits = odd;
  int exp10 = 0;
  if (exp2 >= 0) {
    digits.ShiftLeft(exp2);
  } else {
    for (int i = 0; i < -exp2; ++i)
      digits.MulSmall(5);
    exp10 = exp2;
  }
  std::string text = digits.ToDecimal();
  const int keep = Uniform(rng, 15, most_digits);
  if (static_cast<int>(text.size()) > keep) {
    exp10 += static_cast<int>(text.size()) - keep;
    text.resize(static_cast<std::size_t>(keep));
    if (rng() % 2) {
      // One unit more in the last kept digit, carrying.
      int i = keep - 1;
      for (; i >= 0 && text[static_cast<std::size_t>(i)] == '9'; --i) {
        text[static_cast<std::size_t>(i)] = '0';
      }
      if (i >= 0) {
        ++text[static_cast<std::size_t>(i)];
      } else {
        std::string carried(1, '1');  // built anew: g++ 12 warns wrongly on "1" + text here
        carried.append(text, 0, text.size() - 1);
        text = carried;
        ++exp10;
      }
    }
  }
  std::string token = rng() % 2 ? "-" : "";
  token += text;
  token += "e" + std::to_string(exp10);
  return token;
}

TEST_F(RealRead, NearTiesAgreeWithTheReference) {
  std::mt19937_64 rng(0x5EED0003);
  for (int n = 0; n < 40000 * kSweepScale && failures_ < 20; ++n) {
    real_read_ref::Big odd;
    int exp2;
    int most_digits = 60;
    switch (n % 5) {
      case 0: {  // between two normal doubles
        const uint64_t sig = (uint64_t{1} << 52) | (rng() >> 12);
        odd = real_read_ref::Big(2 * sig + 1);
        exp2 = Uniform(rng, -1074, 971) - 1;
        break;
      }
      case 1: {  // between two subnormal doubles
        odd = real_read_ref::Big(2 * (rng() >> (12 + rng() % 52)) + 1);
        exp2 = -1075;
        break;
      }
      case 2: {  // between two extended values in the double range
        odd = real_read_ref::Big(rng() | (uint64_t{1} << 63));
        odd.ShiftLeft(1).AddSmall(1);
        exp2 = Uniform(rng, -1140, 960) - 64;
        break;
      }
      case 3: {  // the same with few digits and a small exponent (the fast path)
        const uint64_t sig = (uint64_t{1} << 52) | (rng() >> 12);
        odd = real_read_ref::Big(2 * sig + 1);
        exp2 = Uniform(rng, -100, 100) - 53;
        most_digits = rtl::kHeadDigits;
        break;
      }
      default: {  // an extended value a little off a tie of two doubles: double rounding
        const uint64_t sig = (uint64_t{1} << 52) | (rng() >> 12);
        odd = real_read_ref::Big(2 * sig + 1);
        odd.ShiftLeft(30);  // 84 bits: the tie sits at the extended value's 54th bit
        const uint32_t offset = static_cast<uint32_t>(rng() % (uint64_t{1} << 19));
        if (rng() % 2) {
          odd.AddSmall(offset);
        } else {
          odd.Sub(real_read_ref::Big(offset));
        }
        odd.ShiftLeft(1).AddSmall(1);
        exp2 = Uniform(rng, -1100, 940) - 85;
        break;
      }
    }
    std::string token = NearTieToken(rng, odd, exp2, most_digits);
    if (token.size() > rtl::kMaxTokenLength) continue;
    Agrees(token);
  }
}

// Quotients by 5^27 within two units of the 64th bit's tie or of a whole number, where the
// product by the reciprocal cannot tell the rounding and the reader divides exactly. No random
// token comes this near (about one in 2^61 does); these digits d are the ones whose normalized
// significand times 2^62 or 2^63 is (5^27 - 1) / 2, (5^27 + 1) / 2 or 1 modulo 5^27. Nineteen
// digits take the fast path, twenty the general one.
TEST_F(RealRead, QuotientsTooNearATieForTheReciprocalAgreeWithTheReference) {
  const char* const tokens[] = {
      "3355332141614529191e-27",        // below a tie
      "-8930413224313367611e-27",       // above a tie
      "0.000000003355332141614529191",  // the first again, as a fraction
      "6710664283229058382E-27",        // the first doubled: the same significand
      "13421328566458116764e-27",       // twenty digits, below a tie
      "17860826448626735222e-27",       // twenty digits, above a tie
      "10410245851702907097e-27",       // twenty digits, just above a whole number
  };
  for (const char* token : tokens)
    EXPECT_TRUE(Agrees(token)) << token;
}

// The same beyond the table of exact powers of five: quotients by 5^28 within 1.3 units of the
// 64th bit's tie, which the truncated power of ten cannot decide, so the general reader divides
// by words. d × 2^65 or d × 2^66 is (5^28 - 1) / 2 - 2 or (5^28 + 1) / 2 + 2 modulo 5^28. The
// nineteen-digit one's double lies clear of a tie of two doubles, which the fast path reads off
// the product's top word whichever way the rounding to extended goes.
TEST_F(RealRead, QuotientsBeyondTheExactPowersTooNearATieAgreeWithTheReference) {
  const struct {
    const char* token;
    rtl::ReadPath path;
  } cases[] = {
      {"16776660708072645955e-28", rtl::ReadPath::kExactArithmetic},   // below a tie
      {"-12285745365927896802e-28", rtl::ReadPath::kExactArithmetic},  // above a tie
      {"6142872682963948401e-28", rtl::ReadPath::kTruncated},  // above a tie, nineteen digits
      {"0.0000000006142872682963948401", rtl::ReadPath::kTruncated},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(Agrees(c.token)) << c.token;
    // Where the product cannot decide, no way may take its rounding, the one that rounds
    // straight to double included: a wrong rounding to extended here would mostly not show in
    // the double.
    const std::string_view text = c.token;
    rtl::NumberToken parsed;
    ASSERT_EQ(
        rtl::ParseNumberToken(reinterpret_cast<const uint8_t*>(text.data()), text.size(), &parsed),
        TokenError::kNone);
    rtl::ReadPath path;
    rtl::DecimalToDoubleTraced(parsed, &path);
    EXPECT_EQ(path, c.path) << c.token;
  }
}

// Products by a truncated power of ten (kPow5Max < |k|) whose bits below the double's last place,
// rounded to extended, lie at or beside a tie of two doubles or a whole double: where the fast
// path cannot read the double off the top word of the product and takes its lower words. Each
// token is d × 10^k, d the 63-bit integer nearest (D × 2^11 + 1024 or + 2048) × 2^e / 10^k and a
// few units beside it; the low 11 bits of its value rounded to 64 bits are counted, so that the
// test shows it reached every residue of the edges.
TEST_F(RealRead, TruncatedProductsBesideATieOrAWholeDoubleAgreeWithTheReference) {
  std::mt19937_64 rng(0x5EED0009);
  int hits[2048] = {};
  constexpr int kLeast = -100000;  // no floor on the exponent of RoundFraction
  for (const int k :
       {-325, -300, -200, -120, -60, -45, -29, -28, 28, 29, 45, 60, 120, 200, 280, 289}) {
    const real_read_ref::Big& power = real_read_ref::PowerOfTen(k < 0 ? -k : k);
    for (int i = 0; i < 60 && failures_ < 20; ++i) {
      const uint64_t double_sig = (uint64_t{1} << 52) | (rng() >> 12);
      for (const uint32_t offset : {1024u, 2048u}) {
        real_read_ref::Big target(double_sig);
        target.ShiftLeft(11).AddSmall(offset);
        const uint64_t center =
            k > 0 ? real_read_ref::RoundFraction(target, power, 63, kLeast).sig
                  : real_read_ref::RoundFraction(Multiply(target, power), real_read_ref::Big(1), 63,
                                                 kLeast)
                        .sig;
        for (int d = -6; d <= 6; ++d) {
          const uint64_t digits = center + static_cast<uint64_t>(d);
          const real_read_ref::Big value(digits);
          const uint64_t rounded =
              k > 0 ? real_read_ref::RoundFraction(Multiply(value, power), real_read_ref::Big(1),
                                                   64, kLeast)
                          .sig
                    : real_read_ref::RoundFraction(value, power, 64, kLeast).sig;
          ++hits[rounded & 0x7FF];
          std::string token = rng() % 2 ? "-" : "";
          token += std::to_string(digits) + "e" + std::to_string(k);
          Agrees(token);
        }
      }
    }
  }
  for (const int residue : {0, 1, 2, 1020, 1021, 1022, 1023, 1024, 1025, 1026, 2045, 2046, 2047}) {
    EXPECT_GT(hits[residue], 0) << "no product ends in " << residue;
  }
}

// Integers whose last digits carry into a new 64-bit word: 2^64 and 2^128 reached only by adding
// the last digit (the product by the power of ten still fits the words before).
TEST_F(RealRead, DigitsThatCarryIntoANewWordAgreeWithTheReference) {
  const char* const tokens[] = {
      "18446744073709551616",  // 2^64
      "18446744073709551619",
      "-184467440737095516.16e2",
      "340282366920938463463374607431768211456",  // 2^128
      "340282366920938463463374607431768211457e-30",
  };
  for (const char* token : tokens)
    EXPECT_TRUE(Agrees(token)) << token;
  EXPECT_EQ(ReadToken("18446744073709551616").bits, 0x43F0000000000000u);
}

// Near-valid and random byte strings: the verdict, and the value where there is one.
TEST_F(RealRead, RandomBytesAgreeWithTheReference) {
  std::mt19937_64 rng(0x5EED0004);
  static constexpr char kGrammarBytes[] = "0123456789012345678901234567890123456789..eE+-+-";
  for (int n = 0; n < 200000 * kSweepScale && failures_ < 20; ++n) {
    const int length = n % 4 == 0 ? Uniform(rng, 1, 64) : Uniform(rng, 1, 12);
    std::string token;
    for (int i = 0; i < length; ++i) {
      // Mostly bytes the grammar knows, so that many strings are valid or nearly so.
      const uint64_t pick = rng() % 16;
      token += pick < 14 ? kGrammarBytes[rng() % (sizeof kGrammarBytes - 1)]
                         : static_cast<char>(33 + rng() % (256 - 33));
    }
    Agrees(token);
  }
}

// ---- The fast paths: the table, the margin, the short tokens --------------------------------

real_read_ref::Big BigOf128(uint64_t hi, uint64_t lo) {
  real_read_ref::Big b(hi);
  b.ShiftLeft(32).AddSmall(static_cast<uint32_t>(lo >> 32));
  b.ShiftLeft(32).AddSmall(static_cast<uint32_t>(lo));
  return b;
}

// Each entry against its definition, with the reference's big integers:
// sig × 2^exp <= 10^k < (sig + 1) × 2^exp, sig in [2^127, 2^128).
TEST(RealReadPowers, EveryEntryIsTheExactPowerTruncatedTo128Bits) {
  using real_read_ref::Big;
  for (int k = rtl::pow10::kPow10Min; k <= rtl::pow10::kPow10Max; ++k) {
    const rtl::pow10::Sig128& t = rtl::pow10::Pow10Sig(k);
    const int exp = rtl::pow10::Pow10Exp(k);
    ASSERT_NE(t.hi >> 63, 0u) << "10^" << k << " is not normalized";
    Big low = BigOf128(t.hi, t.lo);
    Big high = BigOf128(t.hi, t.lo).AddSmall(1);
    // Both sides times 2^-exp (k < 0: and times 10^-k) as integers.
    Big power = k >= 0 ? real_read_ref::PowerOfTen(k) : Big(1);
    if (k < 0) {
      low = Multiply(low, real_read_ref::PowerOfTen(-k));
      high = Multiply(high, real_read_ref::PowerOfTen(-k));
    }
    if (exp >= 0) {
      low.ShiftLeft(exp);
      high.ShiftLeft(exp);
    } else {
      power.ShiftLeft(-exp);
    }
    EXPECT_LE(Compare(low, power), 0) << "10^" << k << " lies below its table entry";
    EXPECT_LT(Compare(power, high), 0) << "10^" << k << " lies a unit or more above its entry";
  }
}

// The margin the error of a truncated product needs, at its edges.
TEST(RealReadPowers, TruncatedProductDecidesOnlyClearOfATieAWholeNumberAndACarry) {
  constexpr uint64_t kHalf = uint64_t{1} << 63;
  const struct {
    uint64_t extra;
    bool decides;
  } rows[] = {
      {0, false},
      {1, true},
      {kHalf - 3, true},
      {kHalf - 2, false},
      {kHalf - 1, false},
      {kHalf, false},
      {kHalf + 1, true},
      {UINT64_MAX - 2, true},
      {UINT64_MAX - 1, false},
      {UINT64_MAX, false},
      {0x5555555555555555u, true},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(rtl::TruncatedExtraDecides(row.extra), row.decides) << std::hex << row.extra;
  }
}

// The integer times 10^k (28 <= k <= 31, where 5^k needs 66 to 73 bits) on a tie of two extended
// values or a few units beside it: sig × 5^k == top × 2^(L - 64) + 2^(L - 65) + d, solved for a
// 64-bit sig modulo 2^(L - 64). The product lands where it cannot decide, so these take the
// exact path; the reference says what they read as.
TEST_F(RealRead, ProductsOnTheHalfWayPointOfTheRoundingToExtended) {
  using rtl::uint128;
  int exact = 0;
  int tokens = 0;
  for (int k = 28; k <= 31; ++k) {
    uint128 pow5 = 1;
    for (int i = 0; i < k; ++i)
      pow5 *= 5;
    uint128 inverse = pow5;  // pow5 × inverse == 1 modulo 2^128, by Newton's steps
    for (int step = 0; step < 7; ++step)
      inverse *= 2 - pow5 * inverse;
    const int pow5_bits = 128 - rtl::CountLeadingZeros128(pow5);
    for (int length = 63 + pow5_bits; length <= 64 + pow5_bits; ++length) {
      const int low_bits = length - 64;  // 65 to 73
      const uint128 modulus_mask = (uint128{1} << low_bits) - 1;
      for (int d = -3; d <= 3; ++d) {
        const uint128 target = (uint128{1} << (low_bits - 1)) + static_cast<uint128>(d);
        const uint128 sig = (target * inverse) & modulus_mask;
        if (rtl::High64(sig) != 0 || (rtl::Low64(sig) >> 63) == 0) continue;
        const real_read_ref::Big product =
            Multiply(real_read_ref::Big(rtl::Low64(sig)), real_read_ref::PowerOfTen(k));
        // The power of two in 10^k only moves the point: the bit length is that of sig × 5^k.
        if (product.BitLength() != length + k) continue;
        const std::string token = std::to_string(rtl::Low64(sig)) + "e" + std::to_string(k);
        ++tokens;
        Agrees(token);
        rtl::NumberToken parsed;
        ASSERT_EQ(rtl::ParseNumberToken(reinterpret_cast<const uint8_t*>(token.data()),
                                        token.size(), &parsed),
                  TokenError::kNone);
        rtl::ReadPath path;
        rtl::DecimalToDoubleTraced(parsed, &path);
        if (path == rtl::ReadPath::kExactArithmetic) ++exact;
      }
    }
  }
  // The construction must reach the exact path, or the test proves nothing about it.
  EXPECT_GT(tokens, 0);
  EXPECT_GT(exact, 0) << "of " << tokens << " tokens on a tie none took the exact path";
}

// Quotients by 5^j (1 <= j <= 27) whose bits below the double's last place, rounded to extended,
// lie at or beside a tie of two doubles or a whole double: where the product by a 64-bit
// reciprocal cannot decide the double and the reader falls back to the wider product. Each token
// is d × 10^-j, with d chosen so that the normalized quotient d × 2^(bits + 1) / 5^j falls a few
// units of its last place from D × 2^11 + 1024 or D × 2^11 + 2048 (bits: the bit length of 5^j);
// the low 11 bits of that quotient's whole part are counted, so that the test shows it reached
// every residue of the edges.
TEST_F(RealRead, QuotientsBesideATieOrAWholeDoubleAgreeWithTheReference) {
  using rtl::uint128;
  std::mt19937_64 rng(0x5EED0008);
  int hits[2048] = {};
  for (int j = 1; j <= rtl::reader::kPow5Max && failures_ < 20; ++j) {
    const uint64_t pow5 = rtl::reader::kPow5.value[j];
    const int shift = rtl::reader::kPow5.bits[j] + 1;
    for (int i = 0; i < 300; ++i) {
      const uint64_t double_sig = (uint64_t{1} << 52) | (rng() >> 12);
      for (const uint64_t offset : {uint64_t{1024}, uint64_t{2048}}) {
        const uint128 target = (uint128{double_sig} << 11) + offset;
        const uint128 center = target * pow5 >> shift;
        for (int d = -4; d <= 4; ++d) {
          const uint64_t digits = rtl::Low64(center) + static_cast<uint64_t>(d);
          const uint128 quotient = (uint128{digits} << shift) / pow5;
          if (rtl::High64(quotient) != 0 || (rtl::Low64(quotient) >> 63) == 0) continue;
          ++hits[rtl::Low64(quotient) & 0x7FF];
          std::string token = rng() % 2 ? "-" : "";
          token += std::to_string(digits) + "e-" + std::to_string(j);
          Agrees(token);
        }
      }
    }
  }
  for (const int residue :
       {0, 1, 2, 1019, 1020, 1021, 1022, 1023, 1024, 1025, 2044, 2045, 2046, 2047}) {
    EXPECT_GT(hits[residue], 0) << "no quotient ends in " << residue;
  }
}

// Exponents beside the bounds beyond which the reader knows the double without a product (and
// beyond the table), with digit strings of every length up to a whole token.
TEST_F(RealRead, PowersBesideAndBeyondTheTable) {
  std::mt19937_64 rng(0x5EED0005);
  for (int bound : {-395, 309}) {
    for (int k = bound - 4; k <= bound + 4; ++k) {
      for (int digits : {1, 2, 18, 19, 20, 30, 45, 56}) {
        for (int i = 0; i < 20; ++i) {
          std::string token(1, static_cast<char>('1' + rng() % 9));
          token += Digits(rng, digits - 1);
          token += 'e';
          token += std::to_string(k);
          if (token.size() > rtl::kMaxTokenLength) continue;
          Agrees(token);
        }
      }
    }
  }
}

// The exact multiword scaling on its own, over every power of ten of the table whose power of
// five needs more than a word: sig × 2^e2 × 10^k against the exact fraction rounded once to 64
// bits. A token reaches it only where a truncated product cannot decide (about one in 2^61), so
// the sweeps above meet it at a few exponents only.
TEST_F(RealRead, MultiwordScalingIsExactAcrossTheTable) {
  using real_read_ref::Big;
  namespace reader = rtl::reader;
  std::mt19937_64 rng(0x5EED0007);
  for (int k = reader::kExp10Zero + 1; k < reader::kExp10Overflow && failures_ < 20; ++k) {
    if (k >= -reader::kPow5Max && k <= reader::kPow5Max) continue;
    for (int i = 0; i < 8; ++i) {
      const bool sign = rng() % 2 != 0;
      const uint64_t sig = rng() | uint64_t{1} << 63;
      // From the head's shift (-63..0) to the rounded integer of a whole token (up to 2^213).
      const int32_t e2 = Uniform(rng, -63, 150);
      Big num = k >= 0 ? Multiply(Big(sig), real_read_ref::PowerOfTen(k)) : Big(sig);
      Big den = k >= 0 ? Big(1) : real_read_ref::PowerOfTen(-k);
      if (e2 >= 0) {
        num.ShiftLeft(e2);
      } else {
        den.ShiftLeft(-e2);
      }
      const real_read_ref::Rounded want = real_read_ref::RoundFraction(num, den, 64, -20000);
      rtl::ClearFloatStatus();
      const rtl::Extended got = reader::ScaleWords(sign, sig, e2, k);
      const unsigned flags = rtl::GetFloatStatus();
      // got == sig × 2^(exp - 16383 - 63)
      if (got.sign() != sign || got.sig() != want.sig ||
          got.exp() - rtl::extended_format::kExpBias - 63 != want.exp ||
          flags != (want.inexact ? rtl::kFloatInexact : 0u)) {
        ADD_FAILURE() << std::hex << "sig " << sig << std::dec << " × 2^" << e2 << " × 10^" << k
                      << ": " << std::hex << got.sign_exp() << ":" << got.sig() << " flags "
                      << flags << ", exact rounding " << want.sig << std::dec << " × 2^" << want.exp
                      << (want.inexact ? " inexact" : "");
        ++failures_;
      }
    }
  }
}

// The tokens the one-word reader takes, and those it leaves to the general one: a sign, digits and
// at most one point, 8 bytes at most. (A token it leaves still reads right, so only this tells
// whether the short ones take the short way.)
// The word test of the one-pass reading: every byte value at each of the eight places of a word
// of digits (0x80 and above among them, which carry when 0x76 is added) told apart from digits.
TEST(RealReadShort, AWordIsAllDigitsOnlyWhereEveryByteIsOne) {
  for (int place = 0; place < 8; ++place) {
    for (int byte = 0; byte < 256; ++byte) {
      uint8_t text[8];
      std::memset(text, '7', sizeof text);
      text[place] = static_cast<uint8_t>(byte);
      uint64_t chunk;
      std::memcpy(&chunk, text, sizeof chunk);
      EXPECT_EQ(rtl::reader::AllDigitValues(chunk ^ rtl::reader::EachByte('0')),
                byte >= '0' && byte <= '9')
          << "byte " << byte << " at " << place;
    }
  }
}

TEST(RealReadShort, TheShortFormIsReadAsOneWord) {
  const struct {
    const char* token;
    bool short_form;
  } rows[] = {
      {"7", true},          {"-12", true},        {"+3.5", true},     {"-0.25", true},
      {".", true},          {"-.", true},         {"12345678", true}, {"-1234567", true},
      {"+.123456", true},   {"1234567.", true},   {"+", false},       {"-", false},
      {"123456789", false}, {"-12345678", false}, {"1e5", false},     {"1.2.3", false},
      {"--1", false},       {"1-", false},        {"+-1", false},     {",5", false},
  };
  for (const auto& row : rows) {
    const std::string_view token = row.token;
    rtl::reader::ShortWord word;
    const bool short_form = rtl::reader::ReadShortWord(
        reinterpret_cast<const uint8_t*>(token.data()), token.size(), &word);
    // Only a little-endian machine reads a token as one word.
    EXPECT_EQ(short_form, row.short_form && std::endian::native == std::endian::little) << token;
  }
}

// The tokens the one-pass reading of up to 19 significant digits takes, with the fields it
// finds, and those it leaves to the general reader. (A token it leaves still reads right, so only
// this tells whether it takes its share.)
TEST(RealReadHead, TokensOfUpTo19SignificantDigitsAreReadInOnePass) {
  const std::string digits19 = "1234567890123456789";
  const std::string zeros40(40, '0');
  const struct {
    std::string token;
    bool taken;
    uint64_t head;
    int exp10;
  } rows[] = {
      {digits19, true, 1234567890123456789u, 0},
      {"-" + digits19 + "e-5", true, 1234567890123456789u, -5},
      {digits19 + "0", false, 0, 0},                             // 20 digits
      {"1234567890.123456789", true, 1234567890123456789u, -9},  // 19 across the point
      {"1234567890.1234567890", false, 0, 0},                    // a trailing zero counts
      {digits19 + ".", true, 1234567890123456789u, 0},
      {"0" + digits19, true, 1234567890123456789u, 0},  // a leading zero does not
      {zeros40 + "." + digits19, true, 1234567890123456789u, -19},
      {"0.0" + digits19, true, 1234567890123456789u, -20},
      {"00.00" + digits19 + "0", false, 0, 0},
      {"18446744073709551615", false, 0, 0},  // 2^64 - 1: 20 digits
      {"9999999999999999999e+7", true, 9999999999999999999u, 7},
      {"+.0000000000000000000000000001", true, 1, -28},
      {"0.000", true, 0, -3},
      {".e5", true, 0, 5},
      {"-E-5", true, 0, -5},  // no digit: zero, whatever the exponent
      {"1e0000000000000000000000000000000000000000000000000000000000001", true, 1, 1},
      {"1e999999", true, 1, 999999},
      {"1e1000000", true, 1, 1000000},  // the exponent's counter stops at 10^6 or beyond
      {"1.5e-9999999999", true, 15, -9999999 - 1},
      {"123456789.e-" + std::string(50, '9'), true, 123456789, -9999999},
      {std::string(63, '0') + "7", true, 7, 0},   // 64 bytes
      {std::string(64, '0') + "7", false, 0, 0},  // 65: longer than a token
      {"", false, 0, 0},
      {"+", false, 0, 0},
      {"1e", false, 0, 0},
      {"1e+", false, 0, 0},
      {"1e5x", false, 0, 0},
      {"1.2.3", false, 0, 0},
      {"12345678901234567:", false, 0, 0},
      {"123456789012345678e:", false, 0, 0},
  };
  for (const auto& row : rows) {
    rtl::reader::HeadToken head;
    const bool taken = rtl::reader::ReadHeadToken(
        reinterpret_cast<const uint8_t*>(row.token.data()), row.token.size(), &head);
    // Only a little-endian machine takes the one-pass reading.
    ASSERT_EQ(taken, row.taken && std::endian::native == std::endian::little) << row.token;
    if (!taken) continue;
    EXPECT_EQ(head.negative, row.token[0] == '-') << row.token;
    EXPECT_EQ(head.head, row.head) << row.token;
    EXPECT_EQ(head.exp10, row.exp10) << row.token;
  }
}

// Tokens on the edges of the one-pass reading, against the reference: 19 and 20 significant
// digits, leading zeros that do not count and trailing fraction zeros that do, exponents whose
// counter stops, the 64-byte token.
TEST_F(RealRead, TokensOnTheEdgesOfTheOnePassReadingAgreeWithTheReference) {
  const std::string nineteen = "9007199254740993123";
  const char* const tokens[] = {
      "9999999999999999999",
      "-9999999999999999999.",
      "99999999999999999999",  // 20 digits: the general reader
      "18446744073709551615",
      "18446744073709551616",
      "1844674407370955161.5",
      "184467440737095516.15e1",
      "0.9007199254740993123",
      "0.90071992547409931230",  // the trailing zero makes 20
      "-0000000000000000000000000000000000000000009007199254740993123",
      "0000000000000000000000000000000000000.0000009007199254740993123",   // 63 bytes
      "00000000000000000000000000000000000000.0000009007199254740993123",  // 64
      "9007199254740993123e-27",
      "9007199254740993123e-28",
      "9007199254740993123e27",
      "9007199254740993123e28",
      "9007199254740993123e-343",
      "9007199254740993123e-344",
      "9007199254740993123e289",
      "9007199254740993123e290",
      "1e-394",
      "1e-395",
      "1e308",
      "1e309",
      "1e999999",
      "1e1000000",
      "-1e-9999999",
      "1e00000000000000000000000000000000000000000000000000000000000022",
      "4.9406564584124654e-324",
      "2.2250738585072011e-308",
      "1.7976931348623158e308",
      "0.000000000000000000000000000000000000000000000000000000000000e5",
  };
  for (const char* token : tokens)
    EXPECT_TRUE(Agrees(token)) << token;
  EXPECT_EQ(ReadToken("000000000000000000000000000000000000000.0000009007199254740993123").error,
            TokenError::kBadByte);  // 65 bytes: longer than a token
  for (int length = 1; length <= 23; ++length) {
    // 19 digits and more, with the point and an exponent at every place.
    const std::string digits = nineteen + "1234";
    for (int point = 0; point <= length; ++point) {
      std::string token = Inserted(digits.substr(0, static_cast<std::size_t>(length)),
                                   static_cast<std::size_t>(point), ".");
      EXPECT_TRUE(Agrees(token)) << token;
      EXPECT_TRUE(Agrees("-" + token + "e-" + std::to_string(point))) << token;
    }
  }
}

// Every token of up to 4 bytes over the bytes the short reader tells apart, and random ones of 5
// to 8 bytes: the one-word reading of short tokens against the reference.
TEST_F(RealRead, EveryShortTokenAgreesWithTheReference) {
  static constexpr char kBytes[] = "0159.+-eE/:";
  constexpr int kCount = sizeof kBytes - 1;
  for (int length = 1; length <= 4; ++length) {
    int total = 1;
    for (int i = 0; i < length; ++i)
      total *= kCount;
    for (int n = 0; n < total && failures_ < 20; ++n) {
      std::string token;
      for (int i = 0, v = n; i < length; ++i, v /= kCount)
        token += kBytes[v % kCount];
      Agrees(token);
    }
  }
  std::mt19937_64 rng(0x5EED0006);
  static constexpr char kTyped[] = "01234567890123456789..+-";
  for (int n = 0; n < 100000 && failures_ < 20; ++n) {
    std::string token;
    for (int i = 0, length = Uniform(rng, 5, 8); i < length; ++i)
      token += kTyped[rng() % (sizeof kTyped - 1)];
    Agrees(token);
  }
}

}  // namespace
