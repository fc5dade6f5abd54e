// The main of the trading terminals' benchmark programs: "--json" prints the results as JSON
// (Google Benchmark's --benchmark_format=json), as zen_bench takes it; every other option is
// Google Benchmark's, and an unknown one ends the program with 1.
#pragma once

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace zen::bench {

inline int RunBenchmarks(int argc, char** argv) {
  static char json[] = "--benchmark_format=json";
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) args.push_back(i > 0 && std::strcmp(argv[i], "--json") == 0 ? json : argv[i]);
  args.push_back(nullptr);
  int count = argc;
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace zen::bench
