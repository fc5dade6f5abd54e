// The order terminal's record files with 100,000 records of 744 bytes: the save (records written
// with their CRC-32 and the file replaced), the check (the CRC of the file read back) and the
// load (records read and decoded), in MB/s of record data. Anchors in the same program: zlib's
// crc32 over the same bytes in memory and a plain read of the file.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_json.h"
#include "orderclient/share/record_files.h"
#include "platform/files.h"

namespace {

using corvord::TOrderRec;
using corvord::TRecordFile;

constexpr int kRecords = 100000;
constexpr std::size_t kBytes = static_cast<std::size_t>(kRecords) * corvord::kOrderRecSize;

const std::string& Folder() {
  static const std::string folder = [] {
    std::string f = plat::CurrentDir();
    if (f.empty() || f.back() != '/') f += '/';
    f += "record_file_bench/";
    plat::MakeDirs(f);
    return f;
  }();
  return folder;
}

std::string Path() { return Folder() + "80001Orders.db"; }

const std::vector<std::vector<std::uint8_t>>& Images() {
  static const auto images = [] {
    std::vector<std::vector<std::uint8_t>> out(kRecords);
    for (int i = 0; i < kRecords; ++i) {
      TOrderRec r;
      r.Key = std::to_string(i);
      r.UserNO = "80001";
      r.Commodity = "cu2701";
      r.StreamNO = std::to_string(i + 1);
      r.Price = 70000 + i % 100 * 10;
      r.Vol = 5;
      std::uint8_t image[corvord::kOrderRecSize];
      corvord::WriteOrderRec(r, image);
      out[i].assign(image, image + sizeof image);
    }
    return out;
  }();
  return images;
}

void Save() {
  TRecordFile f(Path(), TRecordFile::Mode::Write);
  f.SetHeaderField(corvord::kHdrRecordSize, corvord::kOrderRecSize);
  f.SeekData();
  std::uint32_t crc;
  corvord::CRC32Init(crc);
  for (const auto& image : Images()) {
    f.WriteRecord(image.data());
    corvord::CRC32Update(crc, image.data(), image.size());
  }
  f.SetHeaderField(corvord::kHdrCRC, corvord::CRC32Final(crc));
  f.SetHeaderField(corvord::kHdrFileName, "80001Orders.db");
  f.Close();
}

void BM_RecordFileSave(benchmark::State& state) {
  for (auto _ : state) Save();
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kBytes);
}
BENCHMARK(BM_RecordFileSave)->Unit(benchmark::kMillisecond);

void BM_RecordFileCheck(benchmark::State& state) {
  Save();
  for (auto _ : state) benchmark::DoNotOptimize(corvord::FileCRC32(Path(), corvord::kRecordDataOffset));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kBytes);
}
BENCHMARK(BM_RecordFileCheck)->Unit(benchmark::kMillisecond);

void BM_RecordFileLoad(benchmark::State& state) {
  Save();
  for (auto _ : state) {
    TRecordFile f(Path(), TRecordFile::Mode::Read);
    f.SetHeaderField(corvord::kHdrRecordSize, corvord::kOrderRecSize);
    std::uint8_t image[corvord::kOrderRecSize];
    std::int64_t n = 0;
    while (f.ReadRecord(image)) n += corvord::ReadOrderRec(image).Vol;
    benchmark::DoNotOptimize(n);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kBytes);
}
BENCHMARK(BM_RecordFileLoad)->Unit(benchmark::kMillisecond);

// Anchors: the CRC alone over memory, and the file read in one go.
void BM_ZlibCrc32Memory(benchmark::State& state) {
  std::string all;
  all.reserve(kBytes);
  for (const auto& image : Images()) all.append(reinterpret_cast<const char*>(image.data()), image.size());
  for (auto _ : state)
    benchmark::DoNotOptimize(crc32(0, reinterpret_cast<const Bytef*>(all.data()), static_cast<uInt>(all.size())));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kBytes);
}
BENCHMARK(BM_ZlibCrc32Memory)->Unit(benchmark::kMillisecond);

void BM_PlainFileRead(benchmark::State& state) {
  Save();
  for (auto _ : state) benchmark::DoNotOptimize(plat::ReadFileBytes(Path()));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kBytes);
}
BENCHMARK(BM_PlainFileRead)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return zen::bench::RunBenchmarks(argc, argv); }
