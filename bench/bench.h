// What the benchmark files share: the batch every benchmark iterates over, and the summary table
// each area hands to the main program, which prints the ratios after the run.
//
// A benchmark is named "<section>/<group>/<impl>": the section is the area (text, read, ext),
// the group the input set (a magnitude range, a kind of token, an operation), the impl whose
// code runs (ours, or a reference from the C/C++ library or the x87 unit). Every impl of a group
// runs on the same inputs.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace bench {

// Inputs per benchmark iteration; times are reported per input.
inline constexpr int kBatch = 1000;

// Inputs in each random set (--pool=N, at least kBatch; 65536 unless given). Each iteration
// takes the next kBatch of them, so that no predictor learns a batch that comes round again: a
// host whose predictor learns 1000 inputs repeated would time code that branches on the data as
// if it did not.
inline int g_pool = 1 << 16;

// The first input of each iteration's batch, in turn over the pool.
class Batches {
 public:
  int Next() {
    const int start = start_;
    start_ = start_ + 2 * kBatch > g_pool ? 0 : start_ + kBatch;
    return start;
  }

 private:
  int start_ = 0;
};

// A time ratio of two impls of the same group: numerator time / denominator time, so a ratio
// below 1 means the numerator is faster.
struct Ratio {
  std::string numerator;
  std::string denominator;
};

// A ratio that must stay at or below `most` in each of `groups` (every group when empty).
struct Goal {
  Ratio ratio;
  double most;
  std::vector<std::string> groups;
};

struct Section {
  std::string name;   // the first part of the benchmark names
  std::string title;  // the summary table's heading
  std::vector<std::string> groups;
  std::vector<std::string> impls;
  std::vector<Ratio> ratios;
  std::vector<Goal> goals;
  // Lines printed under the table (how often a converter took which path, ...).
  std::vector<std::string> notes;
};

// Each registers its benchmarks with Google Benchmark and returns its table.
Section RegisterTextBenchmarks();
Section RegisterReadBenchmarks();
Section RegisterExtendedBenchmarks();

// When nonzero, every benchmark runs exactly this many iterations (--iterations=N), so that a
// run under a simulator (bench/branch_profile.sh) counts a known number of inputs.
inline int64_t g_fixed_iterations = 0;

// benchmark::RegisterBenchmark, with the fixed iteration count when one is set.
template <class Fn>
void Register(const std::string& name, Fn&& fn) {
  benchmark::internal::Benchmark* b =
      benchmark::RegisterBenchmark(name.c_str(), std::forward<Fn>(fn));
  if (g_fixed_iterations > 0) b->Iterations(g_fixed_iterations);
}

// Each section also registers loop-only benchmarks, "<section>/loop.../<impl>", in no table: the
// same loop as its other benchmarks around an operation that only passes its input through, so
// that a count made over a whole run, less the count of its loop-only run, is the operation's own.

// Keeps the compiler from seeing through a value: the loop-only benchmarks pass their input
// through it, so that the loop stays one input at a time, as around a real operation.
template <class T>
inline T Opaque(T value) {
  asm volatile("" : "+g"(value));
  return value;
}
#if defined(__x86_64__)
// A long double stays on the x87 stack, as between the x87 benchmarks' load and store.
inline long double Opaque(long double value) {
  asm volatile("" : "+t"(value));
  return value;
}
#endif

// "<section>/<group>/<impl>".
inline std::string BenchName(const std::string& section, const std::string& group,
                             const std::string& impl) {
  return section + "/" + group + "/" + impl;
}

}  // namespace bench
