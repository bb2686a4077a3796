// Text → real: our reader (the grammar, then the exact scaling) against strtod, std::from_chars
// and fast_float on the same random tokens of each kind.
#include <benchmark/benchmark.h>

#include <fast_float/fast_float.h>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bench.h"
#include "rtl/base/compiler.h"
#include "rtl/convert/real_read.h"
#include "rtl/convert/real_read_internal.h"
#include "rtl/extended/extended.h"

namespace bench {
namespace {

// A token built byte by byte (std::string's insert trips a false -Wrestrict of GCC 12 at -O3).
struct TokenText {
  char bytes[64];
  int length = 0;
  void Add(char c) { bytes[length++] = c; }
  std::string str() const { return std::string(bytes, static_cast<std::size_t>(length)); }
};

// n random digits, the first nonzero, with a point before the digit at `point` (none when
// point == n; "0." when point == 0).
void AddDigits(std::mt19937_64& random, int n, int point, TokenText* token) {
  for (int i = 0; i < n; ++i) {
    if (i == point) {
      if (point == 0) token->Add('0');
      token->Add('.');
    }
    const int low = i == 0 ? 1 : 0;
    token->Add(static_cast<char>('0' + low +
                                 static_cast<int>(random() % static_cast<unsigned>(10 - low))));
  }
}

// "e" and the exponent, |exponent| < 1000, in as few digits as it takes ("e-8", "e250").
void AddExponent(int exponent, TokenText* token) {
  const int magnitude = exponent < 0 ? -exponent : exponent;
  token->Add('e');
  if (exponent < 0) token->Add('-');
  if (magnitude >= 100) token->Add(static_cast<char>('0' + magnitude / 100));
  if (magnitude >= 10) token->Add(static_cast<char>('0' + magnitude / 10 % 10));
  token->Add(static_cast<char>('0' + magnitude % 10));
}

// What a user types: 1 to 6 digits, a point among them in half the tokens, a sign in a third
// ("7", "-12", "3.5", "-0.25", "1234.5").
std::vector<std::string> ShortTokens() {
  std::mt19937_64 random(0x5EED0001);
  std::vector<std::string> tokens;
  for (int i = 0; i < g_pool; ++i) {
    TokenText token;
    if (random() % 3 == 0) token.Add('-');
    const int n = 1 + static_cast<int>(random() % 6);
    const int point = random() % 2 == 0 ? static_cast<int>(random() % static_cast<unsigned>(n)) : n;
    AddDigits(random, n, point, &token);
    tokens.push_back(token.str());
  }
  return tokens;
}

// 1 to 19 digits with a point anywhere among them, and in half the tokens an exponent from -8 to
// 8: the value's power of ten lies in [-27, 8].
std::vector<std::string> UpTo19DigitTokens() {
  std::mt19937_64 random(0x5EED0002);
  std::vector<std::string> tokens;
  for (int i = 0; i < g_pool; ++i) {
    TokenText token;
    if (random() % 2 == 0) token.Add('-');
    const int n = 1 + static_cast<int>(random() % 19);
    AddDigits(random, n, static_cast<int>(random() % static_cast<unsigned>(n + 1)), &token);
    if (random() % 2 == 0) AddExponent(static_cast<int>(random() % 17) - 8, &token);
    tokens.push_back(token.str());
  }
  return tokens;
}

// 20 to 40 significant digits, a point anywhere among them, and an exponent from -250 to 250:
// more digits than one word holds, so the digits' integer takes several words before its
// rounding to extended.
std::vector<std::string> LongTokens() {
  std::mt19937_64 random(0x5EED0005);
  std::vector<std::string> tokens;
  for (int i = 0; i < g_pool; ++i) {
    TokenText token;
    if (random() % 2 == 0) token.Add('-');
    const int n = 20 + static_cast<int>(random() % 21);
    AddDigits(random, n, static_cast<int>(random() % static_cast<unsigned>(n + 1)), &token);
    AddExponent(static_cast<int>(random() % 501) - 250, &token);
    tokens.push_back(token.str());
  }
  return tokens;
}

// The 17 significant digits that name a double exactly, as "%.17g" writes them.
std::vector<std::string> RoundTripTokens(bool whole_range) {
  std::mt19937_64 random(whole_range ? 0x5EED0004 : 0x5EED0003);
  std::vector<std::string> tokens;
  while (tokens.size() < static_cast<std::size_t>(g_pool)) {
    double v;
    if (whole_range) {
      v = rtl::BitCast<double>(random());
      if (!(v == v) || v - v != 0) continue;  // NaN or infinity
    } else {
      v = static_cast<double>(random() >> 11) * 0x1p-53;  // uniform in [0, 1)
    }
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", v);
    tokens.emplace_back(text);
  }
  return tokens;
}

template <class Input, class Read>
void Run(benchmark::State& state, const std::vector<Input>& tokens, Read read) {
  Batches batches;
  for (auto _ : state) {
    uint64_t bits = 0;  // joins the results without a chain of floating-point additions
    const Input* const batch = tokens.data() + batches.Next();
    for (int i = 0; i < kBatch; ++i)
      bits ^= rtl::BitCast<uint64_t>(read(batch[i]));
    benchmark::DoNotOptimize(bits);
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}

double ReadOurs(const std::string& token) {
  double value = 0;
  if (rtl::ReadNumberInline(reinterpret_cast<const uint8_t*>(token.data()), token.size(), &value) !=
      rtl::TokenError::kNone) {
    std::abort();
  }
  return value;
}

// The inputs of the exact multiword scaling: sig × 2^e2 × 10^k, sig normalized, k beyond one
// word's power of five, as the reader's last fallback takes them.
struct Scaling {
  bool sign;
  uint64_t sig;
  int32_t e2;
  int32_t k;
};

std::vector<Scaling> ScalingInputs() {
  std::mt19937_64 random(0x5EED0006);
  std::vector<Scaling> inputs;
  while (inputs.size() < static_cast<std::size_t>(g_pool)) {
    const auto k = static_cast<int32_t>(
                       random() % (rtl::reader::kExp10Overflow - rtl::reader::kExp10Zero - 1)) +
                   rtl::reader::kExp10Zero + 1;
    if (k >= -rtl::reader::kPow5Max && k <= rtl::reader::kPow5Max) continue;
    const auto e2 = static_cast<int32_t>(random() % 214) - 63;
    inputs.push_back({random() % 2 != 0, random() | uint64_t{1} << 63, e2, k});
  }
  return inputs;
}

// How often each way of the reader was taken on the tokens of a set, as one line.
std::string PathRates(const char* set, const std::vector<std::string>& tokens) {
  int count[5] = {};
  for (const std::string& token : tokens) {
    rtl::NumberToken parsed;
    rtl::ParseNumberToken(reinterpret_cast<const uint8_t*>(token.data()), token.size(), &parsed);
    rtl::ReadPath path = rtl::ReadPath::kKnown;
    rtl::DecimalToDoubleTraced(parsed, &path);
    ++count[static_cast<int>(path)];
  }
  const double n = static_cast<double>(tokens.size());
  char line[240];
  std::snprintf(line, sizeof line,
                "paths %-14s exact product %5.1f %%, decided from a truncated product %5.1f %%, "
                "exact fallback %4.1f %% (exact quotient %4.1f %%, exact arithmetic %4.1f %%)",
                set, 100 * count[1] / n, 100 * count[2] / n, 100 * (count[3] + count[4]) / n,
                100 * count[3] / n, 100 * count[4] / n);
  return line;
}

}  // namespace

Section RegisterReadBenchmarks() {
  struct Set {
    const char* name;
    std::vector<std::string> tokens;
  };
  static const Set kSets[] = {
      {"short_1-6", ShortTokens()},           {"le19_smallexp", UpTo19DigitTokens()},
      {"rt17_[0,1)", RoundTripTokens(false)}, {"rt17_any", RoundTripTokens(true)},
      {"long_20-40", LongTokens()},
  };
  Section section{
      "read",
      "Text -> real",
      {},
      {"rtl", "strtod", "from_chars", "fast_float"},
      {{"rtl", "strtod"}, {"rtl", "from_chars"}, {"rtl", "fast_float"}},
      {{{"rtl", "strtod"}, 1.0, {}},
       {{"rtl", "fast_float"}, 1.5, {"short_1-6", "le19_smallexp", "rt17_[0,1)", "rt17_any"}},
       {{"rtl", "fast_float"}, 1.3, {"short_1-6"}}},
      {}};
  for (const Set& set : kSets) {
    section.groups.push_back(set.name);
    section.notes.push_back(PathRates(set.name, set.tokens));
    const std::vector<std::string>* tokens = &set.tokens;
    auto name = [&](const char* impl) { return BenchName(section.name, set.name, impl); };
    Register(name("rtl"), [tokens](benchmark::State& state) { Run(state, *tokens, ReadOurs); });
    Register(name("strtod"), [tokens](benchmark::State& state) {
      Run(state, *tokens, [](const std::string& t) { return std::strtod(t.c_str(), nullptr); });
    });
    Register(name("from_chars"), [tokens](benchmark::State& state) {
      Run(state, *tokens, [](const std::string& t) {
        double v = 0;
        std::from_chars(t.data(), t.data() + t.size(), v);
        return v;
      });
    });
    Register(name("fast_float"), [tokens](benchmark::State& state) {
      Run(state, *tokens, [](const std::string& t) {
        double v = 0;
        fast_float::from_chars(t.data(), t.data() + t.size(), v);
        return v;
      });
    });
  }
  // The reader's last fallback on its own (a token reaches it about once in 2^61, so no set of
  // tokens times it): the scaling by words, multiplied or divided by 5^27 at a time.
  // (Its inputs made here, as every set is, so that a count of a whole run holds them once.)
  section.groups.emplace_back("exact_words");
  const auto* scalings = new std::vector<Scaling>(ScalingInputs());
  Register(BenchName(section.name, "exact_words", "rtl"), [scalings](benchmark::State& state) {
    Run(state, *scalings, [](const Scaling& s) {
      const rtl::Extended z = rtl::reader::ScaleWords(s.sign, s.sig, s.e2, s.k);
      return rtl::BitCast<double>(z.sig());
    });
  });
  // The loop-only run: the same loop, the token only looked at.
  Register(BenchName(section.name, "loop", "all"), [](benchmark::State& state) {
    Run(state, kSets[0].tokens,
        [](const std::string& t) { return static_cast<double>(Opaque(t.size())); });
  });
  return section;
}

}  // namespace bench
