// Throughput of the DES variant: the file form (header, 10240-byte pieces) and plain buffers,
// with OpenSSL's DES-ECB and two-key DES-EDE over the same bytes as the anchor. The variant is
// not standard DES (bit order, S-box result order, no final swap), so OpenSSL only measures
// what the machine allows; the outputs differ.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <unistd.h>

#define OPENSSL_SUPPRESS_DEPRECATED   // DES_* are deprecated in OpenSSL 3 but are the low-level anchor
#include <openssl/des.h>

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

// OpenSSL's DES in ECB mode over the same 10240 bytes: /0 single DES, /1 two-key triple DES
// (encipher with the first key, decipher with the second, encipher with the first).
void BM_OpenSslDesEcb(benchmark::State& state) {
  DES_cblock k1, k2;
  std::memcpy(k1, state.range(0) ? zenterm::kTradeLogKeyText : "12345678", 8);
  std::memcpy(k2, zenterm::kTradeLogKeyText + 8, 8);
  DES_key_schedule s1, s2;
  DES_set_key_unchecked(&k1, &s1);
  DES_set_key_unchecked(&k2, &s2);
  std::string buf(10240, 'x');
  for (auto _ : state) {
    auto* p = reinterpret_cast<unsigned char*>(buf.data());
    for (std::size_t i = 0; i + 8 <= buf.size(); i += 8) {
      auto* block = reinterpret_cast<DES_cblock*>(p + i);
      if (state.range(0)) {
        DES_ecb3_encrypt(block, block, &s1, &s2, &s1, DES_ENCRYPT);
      } else {
        DES_ecb_encrypt(block, block, &s1, DES_ENCRYPT);
      }
    }
    benchmark::DoNotOptimize(buf.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(buf.size()));
  state.SetLabel(state.range(0) ? "triple" : "single");
}
BENCHMARK(BM_OpenSslDesEcb)->Arg(0)->Arg(1);

}  // namespace
