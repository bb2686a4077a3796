// The software extended type against the host's x87 unit (long double, x86_64 only): every
// operation of tests/support/extended_operations.h, the cosine and the rounding to double, each
// on the same random operands. Our operations are the public ones the programs call, each with its
// fault check: inline, as the programs compile them (rtl), and as a call of the whole operation out
// of line (rtl_called), the form the inline ones call for every case but their common one.
#include <benchmark/benchmark.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "bench.h"
#include "extended_operations.h"
#include "extended_x87.h"
#include "rtl/base/compiler.h"
#include "rtl/extended/extended.h"

namespace bench {
namespace {

using rtl::Extended;

// Normal operands with exponents within 2^±64, so that no operation overflows, underflows or
// divides by zero.
std::vector<Extended> RandomOperands(uint64_t seed) {
  std::mt19937_64 random(seed);
  std::vector<Extended> values(static_cast<std::size_t>(g_pool));
  for (Extended& v : values) {
    const uint64_t r = random();
    const auto exp = static_cast<uint16_t>(16383 - 64 + static_cast<int>(r % 129));
    const auto sign = static_cast<uint16_t>((r >> 63) << 15);
    v = Extended::FromBits(sign | exp, random() | 0x8000000000000000u);
  }
  return values;
}

// Cosine arguments: the table program's (from -pi/3 to pi) and wider ones, |x| < 2^20.
std::vector<Extended> CosArguments(double low, double high, uint64_t seed) {
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> uniform(low, high);
  std::vector<Extended> values(static_cast<std::size_t>(g_pool));
  for (Extended& v : values)
    v = Extended::FromDouble(uniform(random));
  return values;
}

#if defined(__x86_64__)
#define RTL_BENCH_X87 1

using rtl::test::x87::ToLong;

std::vector<long double> ToLong(const std::vector<Extended>& values) {
  std::vector<long double> out;
  for (const Extended v : values)
    out.push_back(ToLong(v));
  return out;
}
#endif

template <class T, class Op>
void RunBinary(benchmark::State& state, const std::vector<T>& a, const std::vector<T>& b, Op op) {
  std::vector<T> z(kBatch);
  Batches batches;
  for (auto _ : state) {
    const T* const x = a.data() + batches.Next();
    const T* const y = b.data() + (x - a.data());
    for (int i = 0; i < kBatch; ++i)
      z[i] = op(x[i], y[i]);
    benchmark::DoNotOptimize(z.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}

template <class T, class R, class Op>
void RunUnary(benchmark::State& state, const std::vector<T>& a, Op op) {
  std::vector<R> z(kBatch);
  Batches batches;
  for (auto _ : state) {
    const T* const x = a.data() + batches.Next();
    for (int i = 0; i < kBatch; ++i)
      z[i] = op(x[i]);
    benchmark::DoNotOptimize(z.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}

// The operands of the binary benchmarks.
const std::vector<Extended>& OperandsA() {
  static const std::vector<Extended> values = RandomOperands(0x5EED0010);
  return values;
}
const std::vector<Extended>& OperandsB() {
  static const std::vector<Extended> values = RandomOperands(0x5EED0011);
  return values;
}

using rtl::test::kOperations;

// Operation I of the table, ours and the host's long double, each called directly (the row's
// pointers are constants, so the calls inline as the programs' own calls do).
template <std::size_t I>
void RegisterOperation(const Section& section) {
  const std::string group = kOperations[I].name;
  Register(BenchName(section.name, group, "rtl"), [](benchmark::State& state) {
    RunBinary(state, OperandsA(), OperandsB(),
              [](Extended a, Extended b) { return kOperations[I].ours(a, b); });
  });
  if constexpr (kOperations[I].called != nullptr) {
    Register(BenchName(section.name, group, "rtl_called"), [](benchmark::State& state) {
      RunBinary(state, OperandsA(), OperandsB(),
                [](Extended a, Extended b) { return kOperations[I].called(a, b); });
    });
  }
#if defined(RTL_BENCH_X87)
  Register(BenchName(section.name, group, "x87"), [](benchmark::State& state) {
    static const std::vector<long double> a = ToLong(OperandsA());
    static const std::vector<long double> b = ToLong(OperandsB());
    RunBinary(state, a, b,
              [](long double p, long double q) { return kOperations[I].native(p, q); });
  });
#endif
}

template <std::size_t... I>
void RegisterOperations(const Section& section, std::index_sequence<I...>) {
  (RegisterOperation<I>(section), ...);
}

}  // namespace

Section RegisterExtendedBenchmarks() {
  static const std::vector<Extended>& kA = OperandsA();
  static const std::vector<Extended> kCosTable =
      CosArguments(-1.0471975511965976, 3.14159, 0x5EED0012);
  static const std::vector<Extended> kCosWide = CosArguments(-0x1p20, 0x1p20, 0x5EED0013);
  // The goal holds for the arithmetic: the binary operations, not a sign change.
  std::vector<std::string> groups;
  std::vector<std::string> arithmetic;
  for (const rtl::test::Operation& op : kOperations) {
    groups.emplace_back(op.name);
    if (!op.unary) arithmetic.emplace_back(op.name);
  }
  groups.insert(groups.end(), {"cos_table", "cos_2^20", "to_double"});
  Section section{"ext",
                  "Extended arithmetic vs x87",
                  groups,
                  {"rtl", "rtl_called", "x87"},
                  {{"rtl", "x87"}, {"rtl_called", "x87"}},
                  {{{"rtl", "x87"}, 2.0, arithmetic},
                   {{"rtl", "x87"}, 1.3, {"add", "sub", "mul"}},
                   {{"rtl", "x87"}, 1.5, {"div", "to_double"}}},
                  {}};
  auto name = [&](const char* group, const char* impl) {
    return BenchName(section.name, group, impl);
  };
  RegisterOperations(section, std::make_index_sequence<std::size(kOperations)>());
  Register(name("cos_table", "rtl"), [](benchmark::State& state) {
    RunUnary<Extended, Extended>(state, kCosTable, [](Extended a) { return rtl::Cos(a); });
  });
  Register(name("cos_2^20", "rtl"), [](benchmark::State& state) {
    RunUnary<Extended, Extended>(state, kCosWide, [](Extended a) { return rtl::Cos(a); });
  });
  Register(name("to_double", "rtl"), [](benchmark::State& state) {
    RunUnary<Extended, double>(state, kA, [](Extended a) { return rtl::ToDouble(a); });
  });
  Register(name("to_double", "rtl_called"), [](benchmark::State& state) {
    RunUnary<Extended, double>(state, kA, [](Extended a) { return rtl::ext::CheckedToDouble(a); });
  });
#if defined(RTL_BENCH_X87)
  static const std::vector<long double> kLongA = ToLong(kA);
  static const std::vector<long double> kLongCosTable = ToLong(kCosTable);
  static const std::vector<long double> kLongCosWide = ToLong(kCosWide);
  using L = long double;
  // glibc's cosl: the x87 fcos with a reduction of its own for large arguments.
  Register(name("cos_table", "x87"), [](benchmark::State& state) {
    RunUnary<L, L>(state, kLongCosTable, [](L a) { return cosl(a); });
  });
  Register(name("cos_2^20", "x87"), [](benchmark::State& state) {
    RunUnary<L, L>(state, kLongCosWide, [](L a) { return cosl(a); });
  });
  Register(name("to_double", "x87"), [](benchmark::State& state) {
    RunUnary<L, double>(state, kLongA, [](L a) { return static_cast<double>(a); });
  });
#endif
  // The loop-only runs, one for each loop above.
  Register(name("loop", "rtl"), [](benchmark::State& state) {
    RunBinary(state, OperandsA(), OperandsB(), [](Extended a, Extended) { return Opaque(a); });
  });
  Register(name("loop_cos", "rtl"), [](benchmark::State& state) {
    RunUnary<Extended, Extended>(state, kCosTable, [](Extended a) { return Opaque(a); });
  });
  Register(name("loop_to_double", "rtl"), [](benchmark::State& state) {
    RunUnary<Extended, double>(state, kA,
                               [](Extended a) { return Opaque(rtl::BitCast<double>(a.sig())); });
  });
#if defined(RTL_BENCH_X87)
  Register(name("loop", "x87"), [](benchmark::State& state) {
    static const std::vector<long double> a = ToLong(OperandsA());
    static const std::vector<long double> b = ToLong(OperandsB());
    RunBinary(state, a, b, [](L p, L) { return Opaque(p); });
  });
  Register(name("loop_cos", "x87"), [](benchmark::State& state) {
    RunUnary<L, L>(state, kLongCosTable, [](L a) { return Opaque(a); });
  });
  Register(name("loop_to_double", "x87"), [](benchmark::State& state) {
    RunUnary<L, double>(state, kLongA, [](L) { return Opaque(0.0); });
  });
#else
  std::printf("No x87 unit on this host: the extended operations run without a reference.\n");
#endif
  return section;
}

}  // namespace bench
