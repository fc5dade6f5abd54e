// Throughput of the DES variant: the file form (header, 10240-byte pieces) and plain buffers.
#include <benchmark/benchmark.h>

#include <string>
#include <unistd.h>

#include "analysis/core/des_enc.h"
#include "platform/files.h"

namespace {

using zenterm::CDesEnc;

class BenchFiles {
 public:
  explicit BenchFiles(std::size_t size) {
    dir_ = plat::TempDir() + "zen_bench_des_" + std::to_string(::getpid()) + "/";
    plat::MakeDirs(dir_);
    std::string plain(size, '\0');
    for (std::size_t i = 0; i < size; ++i) plain[i] = static_cast<char>(i * 131 + 17);
    plat::WriteFileAtomic(Plain(), plain);
  }
  ~BenchFiles() {
    for (const std::string& f : {Plain(), Cipher(), Back()}) plat::RemoveFile(f);
    plat::RemoveDir(dir_);
  }
  std::string Plain() const { return dir_ + "plain.bin"; }
  std::string Cipher() const { return dir_ + "cipher.bin"; }
  std::string Back() const { return dir_ + "back.bin"; }

 private:
  std::string dir_;
};

void BM_DesEncryptFile(benchmark::State& state) {
  BenchFiles files(static_cast<std::size_t>(state.range(0)));
  CDesEnc des(zenterm::kTradeLogKeyText);
  for (auto _ : state) {
    if (des.EncryptFile(files.Plain().c_str(), files.Cipher().c_str()) != 1) state.SkipWithError("encipher failed");
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DesEncryptFile)->Arg(64 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

void BM_DesDecryptFile(benchmark::State& state) {
  BenchFiles files(static_cast<std::size_t>(state.range(0)));
  CDesEnc des(zenterm::kTradeLogKeyText);
  if (des.EncryptFile(files.Plain().c_str(), files.Cipher().c_str()) != 1) state.SkipWithError("encipher failed");
  for (auto _ : state) {
    if (des.DecryptFile(files.Cipher().c_str(), files.Back().c_str()) != 1) state.SkipWithError("decipher failed");
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DesDecryptFile)->Arg(64 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

void BM_DesBuffer(benchmark::State& state) {
  CDesEnc des(state.range(0) ? zenterm::kTradeLogKeyText : "12345678");
  std::string buf(10240, 'x');
  for (auto _ : state) {
    des.Encrypt(buf.data(), buf.data(), buf.size());
    benchmark::DoNotOptimize(buf.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(buf.size()));
  state.SetLabel(state.range(0) ? "triple" : "single");
}
BENCHMARK(BM_DesBuffer)->Arg(0)->Arg(1);

}  // namespace
