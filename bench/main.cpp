// zen_bench: the benchmarks of the market data core in one program. "--json" prints the results
// as JSON (Google Benchmark's --benchmark_format=json); "--ratios" adds a table of each hot
// path's figure next to its anchor in the same run (on stdout after the table, on stderr with
// --json); every other option is Google Benchmark's.
#include "bench/bench_json.h"

namespace {

// Each row names a benchmark, the anchor it is set beside and the counter read from both. The
// names must match the registered ones, with the argument after a slash: ->Arg(128) on
// BM_FrameAssemblyPlain gives "BM_FrameAssemblyPlain/128". The counter must be one that both
// benchmarks report: SetBytesProcessed yields bytes_per_second and SetItemsProcessed
// items_per_second. A nullptr anchor, as in the first row, leaves a figure with nothing beside it.
// A benchmark may appear in several rows and in both roles: BM_FormulaMa is set against TA-Lib and
// against a plain loop, and BM_DesBuffer/1 is measured against OpenSSL while it anchors the four
// file rows.
constexpr zen::bench::Pair kPairs[] = {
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
    {"BM_FormulaMa", "BM_TalibSma", "items_per_second", 0.9, 0, "MA(C,5) vs TA-Lib SMA 5"},
    {"BM_FormulaMacd", "BM_TalibMacd", "items_per_second", 1.0, 0, "MACD 12/26/9 vs TA-Lib MACD"},
    {"BM_FormulaKdj", "BM_TalibStoch", "items_per_second", 0.85, 0, "KDJ 9/3/3 vs TA-Lib STOCH 9/3/3"},
    {"BM_FormulaBoll", "BM_TalibBbands", "items_per_second", 1.0, 0, "BOLL 20/2 vs TA-Lib BBANDS 20/2"},
    {"BM_FormulaMa", "BM_LoopMa", "items_per_second", 0, 0, "bars/s vs a plain loop"},
    {"BM_FormulaMacd", "BM_LoopMacd", "items_per_second", 0, 0, "bars/s vs a plain loop"},
    {"BM_FormulaKdj", "BM_LoopKdj", "items_per_second", 0, 0, "bars/s vs a plain loop"},
    {"BM_FormulaBoll", "BM_LoopBoll", "items_per_second", 0, 0, "bars/s vs a plain loop"},
};

}  // namespace

// The BENCHMARK macros register their functions during static initialization, before main runs, so
// nothing is listed here and the table refers to benchmarks by name only. The compiler does not
// check those names: renaming a benchmark or changing its Arg values means editing the rows too.
int main(int argc, char** argv) { return zen::bench::RunBenchmarks(argc, argv, kPairs); }
