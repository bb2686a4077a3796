// What the benchmark files share: the batch every benchmark iterates over, and the summary table
// each area hands to the main program, which prints the ratios after the run.
//
// A benchmark is named "<section>/<group>/<impl>": the section is the area (text, read, ext),
// the group the input set (a magnitude range, a kind of token, an operation), the impl whose
// code runs (ours, or a reference from the C/C++ library or the x87 unit). Every impl of a group
// runs on the same inputs.
#pragma once

#include <string>
#include <vector>

namespace bench {

// Inputs per benchmark iteration; times are reported per input.
inline constexpr int kBatch = 1000;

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

// "<section>/<group>/<impl>".
inline std::string BenchName(const std::string& section, const std::string& group,
                             const std::string& impl) {
  return section + "/" + group + "/" + impl;
}

}  // namespace bench
