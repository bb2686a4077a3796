// Real → text: our formatter (width 0 with 4 decimals, width 2 with 2 decimals, as the two
// programs write) against snprintf and std::to_chars in fixed notation, on the same random
// doubles of each magnitude range. The ranges below 2^120 are the fixed-point form; the last
// range is the exponent form, where the references still write every integer digit.
#include <benchmark/benchmark.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench.h"
#include "rtl/base/compiler.h"
#include "rtl/convert/real_text.h"
#include "rtl/convert/real_text_internal.h"

namespace bench {
namespace {

struct Range {
  const char* name;
  int low_log2;  // magnitudes in [2^low_log2, 2^high_log2), log-uniform, either sign
  int high_log2;
};

constexpr Range kRanges[] = {
    {"[2^-40,2^-14)", -40, -14},  // every text is 0.0000 or -0.0000
    {"[2^-14,1)", -14, 0},       {"[1,16)", 0, 4},
    {"[16,2^53)", 4, 53},        {"[2^53,2^70)", 53, 70},
    {"[2^70,2^120)", 70, 120},   {"[2^120,2^1024)", 120, 1024},  // the exponent form
};

std::vector<double> RandomDoubles(const Range& range) {
  std::mt19937_64 random(0x5EED0000u + static_cast<unsigned>(range.low_log2 + 2000));
  std::vector<double> values(static_cast<std::size_t>(g_pool));
  for (double& v : values) {
    const uint64_t r = random();
    const int64_t exp =
        range.low_log2 +
        static_cast<int64_t>(r % static_cast<uint64_t>(range.high_log2 - range.low_log2));
    const uint64_t fraction = random() & ((uint64_t{1} << 52) - 1);
    const uint64_t sign = (r >> 63) << 63;
    v = rtl::BitCast<double>(sign | (static_cast<uint64_t>(exp + 1023) << 52) | fraction);
  }
  return values;
}

// The text as the output stream writes a field: the formatter's text padded on the left to
// `width` (no padding ever happens for the values of these ranges with width 2).
inline std::size_t FormatField(double value, int width, int decimals, char* out) {
  std::size_t length = rtl::FormatReal(value, decimals, out);
  if (static_cast<std::size_t>(width) > length) {
    const std::size_t pad = static_cast<std::size_t>(width) - length;
    std::memmove(out + pad, out, length);
    std::memset(out, ' ', pad);
    length += pad;
  }
  return length;
}

template <class Format>
void Run(benchmark::State& state, const std::vector<double>& values, Format format) {
  // Room for snprintf's and to_chars' widest text: 309 integer digits, the point, 4 decimals.
  char buffer[400];
  Batches batches;
  for (auto _ : state) {
    std::size_t total = 0;
    const double* const batch = values.data() + batches.Next();
    for (int i = 0; i < kBatch; ++i) {
      total += format(batch[i], buffer);
      benchmark::DoNotOptimize(buffer);
    }
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}

}  // namespace

Section RegisterTextBenchmarks() {
  Section section{"text",
                  "Real -> text",
                  {},
                  {"rtl_d4", "rtl_w2d2", "to_chars_4", "to_chars_2", "snprintf_4"},
                  {{"rtl_d4", "to_chars_4"},
                   {"rtl_w2d2", "to_chars_2"},
                   {"rtl_w2d2", "to_chars_4"},
                   {"rtl_d4", "snprintf_4"}},
                  {{{"rtl_d4", "to_chars_4"}, 1.0, {}},
                   {{"rtl_w2d2", "to_chars_2"}, 1.0, {}},
                   {{"rtl_d4", "to_chars_4"}, 0.6, {"[2^53,2^70)"}}},
                  {}};
  for (const Range& range : kRanges) {
    section.groups.push_back(range.name);
    // Shared by the five benchmarks of the range, and alive as long as they are.
    const auto* values = new std::vector<double>(RandomDoubles(range));
    if (range.high_log2 > 60) {
      // From 10^18 on the expansion is the product by a truncated power of ten: how many values
      // took it, and how often the exact big-integer way was needed after it.
      int wide = 0;
      int exact = 0;
      for (const double v : *values) {
        const uint64_t bits = rtl::BitCast<uint64_t>(v) & ~(uint64_t{1} << 63);
        if (rtl::BitCast<double>(bits) < 1e18) continue;
        bool used = false;
        rtl::real_text::ExpandWide((bits & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52),
                                   static_cast<int>(bits >> 52) - 1075, &used);
        ++wide;
        exact += used;
      }
      char line[160];
      std::snprintf(line, sizeof line,
                    "paths %s: truncated product %d of %zu, exact fallback after it %d (below "
                    "10^18 every expansion is exact integer arithmetic)",
                    range.name, wide, values->size(), exact);
      section.notes.push_back(line);
    }
    auto name = [&](const char* impl) { return BenchName(section.name, range.name, impl); };
    Register(name("rtl_d4"), [values](benchmark::State& state) {
      Run(state, *values, [](double v, char* out) { return FormatField(v, 0, 4, out); });
    });
    Register(name("rtl_w2d2"), [values](benchmark::State& state) {
      Run(state, *values, [](double v, char* out) { return FormatField(v, 2, 2, out); });
    });
    Register(name("to_chars_4"), [values](benchmark::State& state) {
      Run(state, *values, [](double v, char* out) {
        return static_cast<std::size_t>(
            std::to_chars(out, out + 400, v, std::chars_format::fixed, 4).ptr - out);
      });
    });
    Register(name("to_chars_2"), [values](benchmark::State& state) {
      Run(state, *values, [](double v, char* out) {
        return static_cast<std::size_t>(
            std::to_chars(out, out + 400, v, std::chars_format::fixed, 2).ptr - out);
      });
    });
    Register(name("snprintf_4"), [values](benchmark::State& state) {
      Run(state, *values, [](double v, char* out) {
        return static_cast<std::size_t>(std::snprintf(out, 400, "%.4f", v));
      });
    });
  }
  // The exact expansion on its own, in no table (no double is known to need it after the truncated
  // product, so no range times it): the value as a big integer, its digits by repeated division.
  {
    const auto* wide = new std::vector<double>(RandomDoubles({"", 60, 1024}));
    Register(BenchName(section.name, "wide_exact", "rtl"), [wide](benchmark::State& state) {
      Run(state, *wide, [](double v, char*) {
        const uint64_t bits = rtl::BitCast<uint64_t>(v);
        const rtl::real_text::Expansion e = rtl::real_text::ExpandWideExact(
            (bits & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52),
            static_cast<int>((bits >> 52) & 0x7FF) - 1075);
        return static_cast<std::size_t>(e.digits);
      });
    });
  }
  // The loop-only run: the same loop, the input only looked at.
  // (Its inputs made here, as every other set is, so that a count of a whole run holds them once.)
  const auto* values = new std::vector<double>(RandomDoubles(kRanges[0]));
  Register(BenchName(section.name, "loop", "all"), [values](benchmark::State& state) {
    Run(state, *values, [](double v, char*) { return static_cast<std::size_t>(Opaque(v) != 0); });
  });
  return section;
}

}  // namespace bench
