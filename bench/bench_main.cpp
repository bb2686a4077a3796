// The benchmark program: runs every benchmark (or those --benchmark_filter selects), then prints
// one summary table per area with the time per input of each impl and the ratios between them.
//
// Each benchmark runs several times (--benchmark_repetitions, 5 unless given), the repetitions of
// all benchmarks interleaved in a random order; the summary takes the least CPU time per input of
// those runs, the one least disturbed by the other work of the machine. The console shows the
// median of the repetitions.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench.h"

namespace {

// Forwards the aggregates (or the single run) to the console and keeps, per benchmark, the least
// CPU time per input.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    std::vector<Run> shown;
    for (const Run& run : runs) {
      if (run.error_occurred) {
        shown.push_back(run);
        continue;
      }
      if (run.run_type == Run::RT_Iteration) {
        const double ns =
            run.cpu_accumulated_time * 1e9 / (static_cast<double>(run.iterations) * bench::kBatch);
        const std::string name = run.run_name.str();
        auto [it, inserted] = best_ns_.emplace(name, ns);
        if (!inserted) it->second = std::min(it->second, ns);
        if (run.repetitions <= 1) shown.push_back(run);
      } else if (run.aggregate_name == "median") {
        shown.push_back(run);
      }
    }
    if (!shown.empty()) ConsoleReporter::ReportRuns(shown);
  }

  // ns per input, or a negative value when the benchmark did not run.
  double Best(const std::string& name) const {
    const auto it = best_ns_.find(name);
    return it == best_ns_.end() ? -1 : it->second;
  }

 private:
  std::map<std::string, double> best_ns_;
};

void PrintSection(const bench::Section& section, const SummaryReporter& results) {
  bool any = false;
  for (const std::string& group : section.groups) {
    for (const std::string& impl : section.impls)
      any = any || results.Best(bench::BenchName(section.name, group, impl)) >= 0;
  }
  if (!any) return;
  std::printf("\n%s (ns per input; ratio = time / time, below 1: the first is faster)\n",
              section.title.c_str());
  std::printf("%-18s", "");
  for (const std::string& impl : section.impls)
    std::printf(" %11s", impl.c_str());
  for (const bench::Ratio& ratio : section.ratios) {
    const std::string label = ratio.numerator + "/" + ratio.denominator;
    std::printf(" %*s", static_cast<int>(std::max<std::size_t>(label.size(), 6)), label.c_str());
  }
  std::printf("\n");
  for (const std::string& group : section.groups) {
    std::printf("%-18s", group.c_str());
    for (const std::string& impl : section.impls) {
      const double ns = results.Best(bench::BenchName(section.name, group, impl));
      if (ns < 0) {
        std::printf(" %11s", "-");
      } else {
        std::printf(" %11.2f", ns);
      }
    }
    for (const bench::Ratio& ratio : section.ratios) {
      const std::string label = ratio.numerator + "/" + ratio.denominator;
      const int width = static_cast<int>(std::max<std::size_t>(label.size(), 6));
      const double a = results.Best(bench::BenchName(section.name, group, ratio.numerator));
      const double b = results.Best(bench::BenchName(section.name, group, ratio.denominator));
      if (a < 0 || b <= 0) {
        std::printf(" %*s", width, "-");
      } else {
        std::printf(" %*.2f", width, a / b);
      }
    }
    std::printf("\n");
  }
  // The goals, each with the ratio of every group and whether it holds.
  for (const bench::Goal& goal : section.goals) {
    const std::string& numerator = goal.ratio.numerator;
    const std::string& denominator = goal.ratio.denominator;
    const std::string label = numerator + "/" + denominator;
    const double most = goal.most;
    int met = 0;
    int measured = 0;
    std::string worst_group;
    double worst = 0;
    for (const std::string& group : goal.groups.empty() ? section.groups : goal.groups) {
      const double a = results.Best(bench::BenchName(section.name, group, numerator));
      const double b = results.Best(bench::BenchName(section.name, group, denominator));
      if (a < 0 || b <= 0) continue;
      ++measured;
      met += a / b <= most;
      if (a / b > worst) {
        worst = a / b;
        worst_group = group;
      }
    }
    if (measured == 0) continue;
    std::printf("goal %s <= %.2f: %s (%d of %d groups; the highest %.2f, %s)\n", label.c_str(),
                most, met == measured ? "met" : "NOT met", met, measured, worst,
                worst_group.c_str());
  }
  for (const std::string& note : section.notes)
    std::printf("%s\n", note.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  // Defaults first, so that the same flags given on the command line override them.
  std::vector<char*> args{argv[0]};
  char repetitions[] = "--benchmark_repetitions=5";
  char min_time[] = "--benchmark_min_time=0.05";
  // Repetitions of all benchmarks in a random order, so that a busy spell of the machine spoils
  // one repetition of many benchmarks rather than every repetition of one.
  char interleave[] = "--benchmark_enable_random_interleaving=true";
  args.push_back(repetitions);
  args.push_back(min_time);
  args.push_back(interleave);
  // --iterations=N and --pool=N are ours (bench.h); the rest go to Google Benchmark.
  const std::string iterations = "--iterations=";
  const std::string pool = "--pool=";
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind(iterations, 0) == 0) {
      bench::g_fixed_iterations = std::stoll(arg.substr(iterations.size()));
    } else if (arg.rfind(pool, 0) == 0) {
      bench::g_pool = std::max(std::stoi(arg.substr(pool.size())), bench::kBatch);
    } else {
      args.push_back(argv[i]);
    }
  }
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;

  const std::vector<bench::Section> sections = {
      bench::RegisterTextBenchmarks(),
      bench::RegisterReadBenchmarks(),
      bench::RegisterExtendedBenchmarks(),
  };
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const bench::Section& section : sections)
    PrintSection(section, reporter);
  benchmark::Shutdown();
  return 0;
}
