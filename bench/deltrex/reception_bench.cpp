// The trade link's answer reception: answers of 1 KB, 16 KB and 1 MB cut into 1 (11 for 1 MB) to 100 packets,
// handed over in one data event, in MB/s. Consumed packets leave the buffer once per event, so
// many packets in one event cost no more per byte than few.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "bench/bench_json.h"
#include "bench/deltrex/quiet_host.h"
#include "onlinetrade/protocol/answer_reception.h"
#include "onlinetrade/protocol/packet_header.h"

namespace {

using namespace deltrex;

using bench::QuietHost;

// One answer of `size` body bytes in `packets` packets, the last one unmarked. A packet's length
// field holds five digits, so a 1 MB answer takes at least eleven.
std::string Answer(std::size_t size, int packets, char cipher) {
  packets = std::max<int>(packets, static_cast<int>((size + 95999) / 96000));
  std::string out;
  std::size_t part = (size + packets - 1) / packets;
  part = (part + 7) / 8 * 8;
  for (std::size_t done = 0; done < size;) {
    std::size_t n = std::min(part, size - done);
    std::string body(n, 'a');
    std::string wire = cipher == '2' ? TableDesCipherText(body, 1) : body;
    std::string h(80, ' ');
    h[0] = 0x01;
    h.replace(1, 4, "0001");
    h[5] = '0';
    h[16] = done + n < size ? '1' : ' ';
    h[19] = cipher;
    h.replace(21, 4, "5301");
    h[25] = '0';
    char len[8];
    std::snprintf(len, sizeof len, "%5zu", wire.size());
    h.replace(26, 5, len);
    out += h + wire;
    done += n;
  }
  return out;
}

void BM_Reception(benchmark::State& state, char cipher) {
  std::string stream = Answer(static_cast<std::size_t>(state.range(0)), static_cast<int>(state.range(1)), cipher);
  TROperator op;
  SessionModel model;
  QuietHost host;
  AnswerReception reception(op, model, host);
  std::size_t seen = 0;
  reception.SetHandler(AnswerFamily::AccountQuery, [&](TFunctionNumber) { seen += op.AnswerBody.size(); });
  for (auto _ : state) reception.HandleAnswerData(stream, 0);
  benchmark::DoNotOptimize(seen);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(stream.size()));
}

void Sizes(benchmark::internal::Benchmark* b) {
  for (int size : {1 << 10, 16 << 10, 1 << 20})
    for (int packets : {1, 10, 100}) b->Args({size, packets});
}

BENCHMARK_CAPTURE(BM_Reception, plain, '0')->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Reception, table_cipher, '2')->Apply(Sizes);

}  // namespace

int main(int argc, char** argv) { return zen::bench::RunBenchmarks(argc, argv); }
