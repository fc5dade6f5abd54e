// zen_bench: the benchmarks of the market data core in one program. "--json" prints the results
// as JSON (Google Benchmark's --benchmark_format=json); "--ratios" adds a table of each hot
// path's figure next to its anchor in the same run (on stdout after the table, on stderr with
// --json); every other option is Google Benchmark's.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// A hot path and what it is measured against in the same run.
struct Pair {
  const char* path;
  const char* anchor;     // null: no anchor, the goal is absolute
  const char* counter;    // "items_per_second" or "bytes_per_second"
  double goalRatio;       // 0: none
  double goalRate;        // 0: none (in the counter's unit per second)
  const char* note;
};

constexpr Pair kPairs[] = {
    {"BM_FeedDataAgents/1000", nullptr, "items_per_second", 0, 1e6, "quotes/s, 1k-tick series"},
    {"BM_FeedDataAgents/10000", "BM_FeedDataAgents/1000", "items_per_second", 0.9, 1e6, "10k vs 1k ticks: flat"},
    {"BM_FeedDataAgents/100000", "BM_FeedDataAgents/1000", "items_per_second", 0.9, 1e6, "100k vs 1k ticks: flat"},
    {"BM_ReadTrendDay", "BM_PlainReadTrendFile", "items_per_second", 0.3, 0, "records/s vs a plain read"},
    {"BM_LzwDecode8K", "BM_ZlibInflate8K", "bytes_per_second", 1.0, 0, "output bytes/s vs zlib inflate"},
    {"BM_DesBuffer/0", "BM_OpenSslDesEcb/0", "bytes_per_second", 1.0, 0, "single vs OpenSSL DES-ECB"},
    {"BM_DesBuffer/1", "BM_OpenSslDesEcb/1", "bytes_per_second", 1.0, 0, "triple vs OpenSSL DES-EDE"},
    {"BM_DesEncryptFile/65536", "BM_DesBuffer/1", "bytes_per_second", 0.8, 0, "file form vs its buffer speed"},
    {"BM_DesEncryptFile/1048576", "BM_DesBuffer/1", "bytes_per_second", 0.8, 0, "file form vs its buffer speed"},
    {"BM_DesDecryptFile/65536", "BM_DesBuffer/1", "bytes_per_second", 0.8, 0, "file form vs its buffer speed"},
    {"BM_DesDecryptFile/1048576", "BM_DesBuffer/1", "bytes_per_second", 0.8, 0, "file form vs its buffer speed"},
    {"BM_BuildWeekBars", "BM_BuildMinuteBars/5", "items_per_second", 1.0, 0, "bars/s vs minute aggregation"},
    {"BM_ReadBarFile", "BM_PlainReadBarFile", "items_per_second", 0, 0, "bars/s vs a plain read"},
    {"BM_FrameAssemblyPlain/128", "BM_MemcpyFrames/128", "bytes_per_second", 0, 0, "vs memcpy of the stream"},
    {"BM_FrameAssemblyPlain/1024", "BM_MemcpyFrames/1024", "bytes_per_second", 0, 0, "vs memcpy of the stream"},
    {"BM_FrameAssemblyPlain/8192", "BM_MemcpyFrames/8192", "bytes_per_second", 0, 0, "vs memcpy of the stream"},
    {"BM_FormulaMa", "BM_TalibSma", "items_per_second", 0.5, 0, "MA(C,5) vs TA-Lib SMA 5"},
    {"BM_FormulaMacd", "BM_TalibMacd", "items_per_second", 0.5, 0, "MACD 12/26/9 vs TA-Lib MACD"},
    {"BM_FormulaKdj", "BM_TalibStoch", "items_per_second", 0.5, 0, "KDJ 9/3/3 vs TA-Lib STOCH 9/3/3"},
    {"BM_FormulaBoll", "BM_TalibBbands", "items_per_second", 0.5, 0, "BOLL 20/2 vs TA-Lib BBANDS 20/2"},
    {"BM_FormulaMa", "BM_LoopMa", "items_per_second", 0, 0, "bars/s vs a plain loop"},
    {"BM_FormulaMacd", "BM_LoopMacd", "items_per_second", 0, 0, "bars/s vs a plain loop"},
    {"BM_FormulaKdj", "BM_LoopKdj", "items_per_second", 0, 0, "bars/s vs a plain loop"},
    {"BM_FormulaBoll", "BM_LoopBoll", "items_per_second", 0, 0, "bars/s vs a plain loop"},
};

std::string Rate(double v, const char* counter) {
  const bool bytes = std::strcmp(counter, "bytes_per_second") == 0;
  char buf[64];
  if (bytes) {
    std::snprintf(buf, sizeof buf, v >= 1024.0 * 1024 * 1024 ? "%.2f GiB/s" : "%.1f MiB/s",
                  v >= 1024.0 * 1024 * 1024 ? v / (1024.0 * 1024 * 1024) : v / (1024.0 * 1024));
  } else if (v >= 1e6) {
    std::snprintf(buf, sizeof buf, "%.1f M/s", v / 1e6);
  } else {
    std::snprintf(buf, sizeof buf, "%.1f k/s", v / 1e3);
  }
  return buf;
}

// Passes everything to the display reporter and keeps each benchmark's rates (the median of
// repetitions when there are several, else the run itself).
class RatioReporter : public benchmark::BenchmarkReporter {
 public:
  explicit RatioReporter(benchmark::BenchmarkReporter* display, bool toStderr)
      : display_(display), out_(toStderr ? stderr : stdout) {}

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
  };
  const double* RateOf(const char* name, const char* counter) const {
    auto it = kept_.find(name);
    if (it == kept_.end()) return nullptr;
    auto c = it->second.rates.find(counter);
    return c == it->second.rates.end() ? nullptr : &c->second;
  }

  void Print() const {
    std::fprintf(out_, "\n%-26s %13s  %-22s %13s %6s  %-21s %-3s  %s\n", "path", "figure", "anchor", "anchor figure",
                 "ratio", "goal", "met", "what");
    for (const Pair& p : kPairs) {
      const double* v = RateOf(p.path, p.counter);
      if (!v) continue;
      const double* a = p.anchor ? RateOf(p.anchor, p.counter) : nullptr;
      std::string goal;
      bool met = true;
      char buf[64];
      if (p.goalRatio > 0) {
        std::snprintf(buf, sizeof buf, ">= %.1fx", p.goalRatio);
        goal = buf;
        met = a && *v >= p.goalRatio * *a;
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
  std::map<std::string, Kept> kept_;
};

}  // namespace

int main(int argc, char** argv) {
  static char json[] = "--benchmark_format=json";
  std::vector<char*> args;
  bool ratios = false;
  bool toJson = false;
  for (int i = 0; i < argc; ++i) {
    if (i > 0 && std::strcmp(argv[i], "--ratios") == 0) {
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
    RatioReporter reporter(benchmark::CreateDefaultDisplayReporter(), toJson);
    benchmark::RunSpecifiedBenchmarks(&reporter);
  } else {
    benchmark::RunSpecifiedBenchmarks();
  }
  benchmark::Shutdown();
  return 0;
}
