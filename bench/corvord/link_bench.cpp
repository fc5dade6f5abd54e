// The links' frame loop over a received stream of mixed frames: fed straight from memory in
// pieces cut at random read boundaries (as the socket's receive thread hands them over, keeping
// what was not consumed), and end to end through a loopback TLS link to a local server.
#include <benchmark/benchmark.h>

#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>

#include "bench/bench_json.h"
#include "orderclient/comm/client_links.h"
#include "platform/socket.h"

namespace {

using namespace corvord;

// About 1 MiB of kind-2 frames of a group-2 order push with 1 to 60 text fields: from some 30
// bytes to a few kilobytes each.
struct Stream {
  std::string bytes;
  int frames = 0;
};

const Stream& MixedStream() {
  static const Stream stream = [] {
    Stream s;
    std::mt19937 rng(7);
    while (s.bytes.size() < (1u << 20)) {
      PackagePtr p = AllocatePackageHeld();
      p->group = 2;
      p->protocol = 0x9001;
      int fields = 1 + static_cast<int>(rng() % 60);
      for (int f = 0; f < fields; ++f) p->PutField(10 + f, std::string(1 + rng() % 80, static_cast<char>('a' + f % 26)));
      std::uint8_t image[TCommCorvane::kSendBufferSize];
      int n = p->WriteBuffer(image, sizeof image);
      s.bytes += std::string{'\x02', '\x00', static_cast<char>(n >> 8), static_cast<char>(n & 0xFF), '\x00', '\x00'};
      s.bytes.append(reinterpret_cast<char*>(image), static_cast<std::size_t>(n));
      ++s.frames;
    }
    return s;
  }();
  return stream;
}

// Counts and recycles every package the link dispatches.
struct Counter {
  std::mutex mu;
  std::condition_variable cv;
  long long packages = 0;
  static bool Take(void* self, TISO8583Package* pkg, TCommCorvane*) {
    auto* c = static_cast<Counter*>(self);
    pkg->Recycle();
    {
      std::lock_guard<std::mutex> hold(c->mu);
      ++c->packages;
    }
    c->cv.notify_all();
    return true;
  }
};

void SetRates(benchmark::State& state, std::int64_t bytes, std::int64_t frames) {
  state.SetBytesProcessed(bytes);
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}

// The stream appended to pending in pieces of 1 to 8192 bytes cut at random; consume runs after
// each piece, as the receive callback does.
template <class Consume>
void FeedPieces(const Stream& s, std::mt19937& rng, std::string& pending, Consume consume) {
  for (std::size_t pos = 0; pos < s.bytes.size();) {
    std::size_t piece = std::min<std::size_t>(1 + rng() % 8192, s.bytes.size() - pos);
    pending.append(s.bytes, pos, piece);
    pos += piece;
    consume();
  }
}

void BM_FrameLoopPlain(benchmark::State& state) {
  const Stream& s = MixedStream();
  auto link = CreateDirectLink("127.0.0.1", 1);   // never connected: the loop only deciphers
  Counter counter;
  link->AddNotify(&Counter::Take, &counter);
  std::mt19937 rng(11);
  std::string pending;
  for (auto _ : state) {
    FeedPieces(s, rng, pending, [&] {
      int used = link->OnReceiveBuffer(reinterpret_cast<const std::uint8_t*>(pending.data()), static_cast<int>(pending.size()));
      pending.erase(0, static_cast<std::size_t>(used));
    });
  }
  if (counter.packages != static_cast<long long>(s.frames) * state.iterations()) state.SkipWithError("frames lost");
  SetRates(state, static_cast<std::int64_t>(s.bytes.size()) * state.iterations(), s.frames * state.iterations());
}
BENCHMARK(BM_FrameLoopPlain)->Unit(benchmark::kMillisecond);

// The anchor: the same pieces through the same pending buffer, each consumed whole at once.
void BM_PendingCopy(benchmark::State& state) {
  const Stream& s = MixedStream();
  std::mt19937 rng(11);
  std::string pending;
  for (auto _ : state) {
    FeedPieces(s, rng, pending, [&] {
      benchmark::DoNotOptimize(pending.data());
      pending.clear();
    });
  }
  SetRates(state, static_cast<std::int64_t>(s.bytes.size()) * state.iterations(), s.frames * state.iterations());
}
BENCHMARK(BM_PendingCopy)->Unit(benchmark::kMillisecond);

// A loopback TLS server with a certificate made for the run; it writes the stream on request in
// pieces cut at random points.
class StreamServer {
 public:
  StreamServer() {
    key_ = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
    cert_ = X509_new();
    ASN1_INTEGER_set(X509_get_serialNumber(cert_), 7);
    X509_gmtime_adj(X509_getm_notBefore(cert_), -60);
    X509_gmtime_adj(X509_getm_notAfter(cert_), 3600);
    X509_set_pubkey(cert_, key_);
    X509_set_issuer_name(cert_, X509_get_subject_name(cert_));
    X509_sign(cert_, key_, EVP_sha256());
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned n = 0;
    X509_digest(cert_, EVP_sha256(), md, &n);
    for (unsigned i = 0; i < n; ++i) {
      char hex[3];
      std::snprintf(hex, sizeof hex, "%02x", md[i]);
      pin_ += hex;
    }
    ctx_ = SSL_CTX_new(TLS_server_method());
    SSL_CTX_use_certificate(ctx_, cert_);
    SSL_CTX_use_PrivateKey(ctx_, key_);
    listener_ = plat::ListenLocal(43000, 1, &port_);
    thread_ = std::thread([this] { Serve(); });
  }
  ~StreamServer() {
    {
      std::lock_guard<std::mutex> hold(mu_);
      quit_ = true;
    }
    cv_.notify_all();
    thread_.join();
    plat::SocketClose(listener_);
    SSL_CTX_free(ctx_);
    X509_free(cert_);
    EVP_PKEY_free(key_);
  }
  std::uint16_t port() const { return port_; }
  const std::string& pin() const { return pin_; }
  void SendStream() {
    {
      std::lock_guard<std::mutex> hold(mu_);
      ++wanted_;
    }
    cv_.notify_all();
  }

 private:
  void Serve() {
    plat::SOCKET s = plat::SocketAccept(listener_);
    SSL* ssl = SSL_new(ctx_);
    SSL_set_fd(ssl, s);
    bool ok = SSL_accept(ssl) == 1;
    const Stream& stream = MixedStream();
    std::mt19937 rng(13);
    for (;;) {
      std::unique_lock<std::mutex> hold(mu_);
      cv_.wait(hold, [&] { return quit_ || wanted_ > 0; });
      if (quit_) break;
      --wanted_;
      hold.unlock();
      for (std::size_t pos = 0; ok && pos < stream.bytes.size();) {
        int piece = static_cast<int>(std::min<std::size_t>(1 + rng() % 16384, stream.bytes.size() - pos));
        ok = SSL_write(ssl, stream.bytes.data() + pos, piece) == piece;
        pos += static_cast<std::size_t>(piece);
      }
    }
    SSL_free(ssl);
    plat::SocketClose(s);
  }

  EVP_PKEY* key_ = nullptr;
  X509* cert_ = nullptr;
  SSL_CTX* ctx_ = nullptr;
  plat::SOCKET listener_ = plat::INVALID_SOCKET;
  std::uint16_t port_ = 0;
  std::string pin_;
  std::mutex mu_;
  std::condition_variable cv_;
  int wanted_ = 0;
  bool quit_ = false;
  std::thread thread_;
};

void BM_FrameLoopTls(benchmark::State& state) {
  const Stream& s = MixedStream();
  StreamServer server;
  std::string ini = (std::filesystem::temp_directory_path() / ("corv_link_bench_" + std::to_string(server.port()) + ".ini")).string();
  std::ofstream(ini) << "[CommCorvane]\r\nTimerInterval=20000\r\n[ClientSocket]\r\nServerCertSHA256=" << server.pin() << "\r\n";
  auto link = CreateDirectLink("127.0.0.1", server.port());
  link->SetIniFile(ini);
  Counter counter;
  link->AddNotify(&Counter::Take, &counter);
  if (!link->Open()) {
    state.SkipWithError("the TLS link did not open");
    std::filesystem::remove(ini);
    return;
  }
  long long target = 0;
  for (auto _ : state) {
    target += s.frames;
    server.SendStream();
    std::unique_lock<std::mutex> hold(counter.mu);
    if (!counter.cv.wait_for(hold, std::chrono::seconds(30), [&] { return counter.packages >= target; })) {
      state.SkipWithError("frames did not arrive");
      break;
    }
  }
  SetRates(state, static_cast<std::int64_t>(s.bytes.size()) * state.iterations(), s.frames * state.iterations());
  link->Close();
  std::filesystem::remove(ini);
}
BENCHMARK(BM_FrameLoopTls)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return zen::bench::RunBenchmarks(argc, argv); }
