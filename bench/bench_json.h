// The main of the benchmark programs: "--json" prints the results as JSON (Google Benchmark's
// --benchmark_format=json); in a program that names its pairs, "--ratios" adds after the
// results each hot path's figure next to its anchor's from the same run, their ratio and the
// goal (on stderr with --json). Every other option is Google Benchmark's, and an unknown one
// ends the program with 1.
#pragma once

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace zen::bench {

// A hot path and what it is measured against in the same run. A rate pair compares a counter
// (the path's over the anchor's, a goal of at least goalRatio); a time pair compares the time of
// an iteration (the path's over the anchor's, a goal of at most goalRatio).
struct Pair {
  const char* path;
  const char* anchor;     // null: no anchor, the goal is absolute
  const char* counter;    // "items_per_second" or "bytes_per_second"; null for a time pair
  double goalRatio;       // 0: none
  double goalRate;        // 0: none (in the counter's unit per second)
  const char* note;
};

namespace detail {

inline std::string Rate(double v, const char* counter) {
  char buf[64];
  if (!counter) {
    std::snprintf(buf, sizeof buf, v >= 1.0 ? "%.2f ms" : "%.3f ms", v);
  } else if (std::strcmp(counter, "bytes_per_second") == 0) {
    const double gib = 1024.0 * 1024 * 1024;
    std::snprintf(buf, sizeof buf, v >= gib ? "%.2f GiB/s" : "%.1f MiB/s", v >= gib ? v / gib : v / (1024.0 * 1024));
  } else if (v >= 1e6) {
    std::snprintf(buf, sizeof buf, "%.1f M/s", v / 1e6);
  } else {
    std::snprintf(buf, sizeof buf, "%.1f k/s", v / 1e3);
  }
  return buf;
}

// Passes everything to the display reporter and keeps each benchmark's rates and time (the
// median of repetitions when there are several, else the run itself).
class RatioReporter : public benchmark::BenchmarkReporter {
 public:
  RatioReporter(benchmark::BenchmarkReporter* display, bool toStderr, std::span<const Pair> pairs)
      : display_(display), out_(toStderr ? stderr : stdout), pairs_(pairs) {}

  bool ReportContext(const Context& context) override { return display_->ReportContext(context); }
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const std::string name = run.run_name.str();
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.run_type == Run::RT_Aggregate && !median) continue;
      Kept& k = kept_[name];
      if (k.fromMedian && !median) continue;
      k.fromMedian = median;
      for (const auto& [counter, value] : run.counters) k.rates[counter] = value.value;
      k.ms = run.GetAdjustedRealTime() * ToMilliseconds(run.time_unit);
    }
    display_->ReportRuns(runs);
  }
  void Finalize() override {
    display_->Finalize();
    Print();
  }

 private:
  struct Kept {
    bool fromMedian = false;
    std::map<std::string, double> rates;
    double ms = 0;
  };
  static double ToMilliseconds(benchmark::TimeUnit unit) {
    switch (unit) {
      case benchmark::kNanosecond: return 1e-6;
      case benchmark::kMicrosecond: return 1e-3;
      case benchmark::kMillisecond: return 1;
      default: return 1e3;
    }
  }
  const double* FigureOf(const char* name, const char* counter) const {
    auto it = kept_.find(name);
    if (it == kept_.end()) return nullptr;
    if (!counter) return &it->second.ms;
    auto c = it->second.rates.find(counter);
    return c == it->second.rates.end() ? nullptr : &c->second;
  }

  void Print() const {
    std::fprintf(out_, "\n%-26s %13s  %-22s %13s %6s  %-21s %-3s  %s\n", "path", "figure", "anchor", "anchor figure",
                 "ratio", "goal", "met", "what");
    for (const Pair& p : pairs_) {
      const double* v = FigureOf(p.path, p.counter);
      if (!v) continue;
      const double* a = p.anchor ? FigureOf(p.anchor, p.counter) : nullptr;
      const bool time = p.counter == nullptr;
      std::string goal;
      bool met = true;
      char buf[64];
      if (p.goalRatio > 0) {
        // A goal of hundredths (a bound) is shown as it is, not rounded to tenths.
        const bool tenths = std::fabs(p.goalRatio * 10 - std::round(p.goalRatio * 10)) < 1e-9;
        std::snprintf(buf, sizeof buf, time ? "<= %.*fx" : ">= %.*fx", tenths ? 1 : 2, p.goalRatio);
        goal = buf;
        met = a && (time ? *v <= p.goalRatio * *a : *v >= p.goalRatio * *a);
      }
      if (p.goalRate > 0) {
        if (!goal.empty()) goal += ", ";
        goal += ">= " + Rate(p.goalRate, p.counter);
        met = met && *v >= p.goalRate;
      }
      std::string ratio = "-";
      if (a && *a > 0) {
        std::snprintf(buf, sizeof buf, "%.2f", *v / *a);
        ratio = buf;
      }
      // An anchor that was not run, or skipped itself (TA-Lib not built in), is named as missing.
      const std::string anchorFigure = a ? Rate(*a, p.counter) : (p.anchor ? "missing" : "-");
      std::fprintf(out_, "%-26s %13s  %-22s %13s %6s  %-21s %-3s  %s\n", p.path, Rate(*v, p.counter).c_str(),
                   p.anchor ? p.anchor : "-", anchorFigure.c_str(), ratio.c_str(),
                   goal.empty() ? "-" : goal.c_str(), goal.empty() ? "-" : (met ? "yes" : "NO"), p.note);
    }
    std::fflush(out_);
  }

  benchmark::BenchmarkReporter* display_;   // Google Benchmark's own, never freed
  std::FILE* out_;
  std::span<const Pair> pairs_;
  std::map<std::string, Kept> kept_;
};

}  // namespace detail

inline int RunBenchmarks(int argc, char** argv, std::span<const Pair> pairs = {}) {
  static char json[] = "--benchmark_format=json";
  std::vector<char*> args;
  bool ratios = false;
  bool toJson = false;
  for (int i = 0; i < argc; ++i) {
    if (i > 0 && !pairs.empty() && std::strcmp(argv[i], "--ratios") == 0) {
      ratios = true;
      continue;
    }
    if (i > 0 && std::strcmp(argv[i], "--json") == 0) {
      toJson = true;
      args.push_back(json);
      continue;
    }
    if (i > 0 && std::strcmp(argv[i], json) == 0) toJson = true;
    args.push_back(argv[i]);
  }
  int count = static_cast<int>(args.size());
  args.push_back(nullptr);
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  if (ratios) {
    detail::RatioReporter reporter(benchmark::CreateDefaultDisplayReporter(), toJson, pairs);
    benchmark::RunSpecifiedBenchmarks(&reporter);
  } else {
    benchmark::RunSpecifiedBenchmarks();
  }
  benchmark::Shutdown();
  return 0;
}

}  // namespace zen::bench
