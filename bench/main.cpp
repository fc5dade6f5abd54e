// zen_bench: the benchmarks of the market data core in one program. "--json" prints the results
// as JSON (Google Benchmark's --benchmark_format=json); every other option is Google Benchmark's.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

int main(int argc, char** argv) {
  static char json[] = "--benchmark_format=json";
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) args.push_back(i > 0 && std::strcmp(argv[i], "--json") == 0 ? json : argv[i]);
  int count = static_cast<int>(args.size());
  args.push_back(nullptr);
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
