// Corvord's link frames: the receive stream cut into frames by the link, as its receive thread
// hands the bytes over. First byte even, the rest is the stream as it is; odd, the rest is
// wrapped in one frame enciphered with the link key, so the nested frames inside are reached.
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "orderclient/comm/server_connection.h"

using namespace corvord;

namespace {

// Reads every package the link hands on, and gives it back.
bool Consume(void*, TISO8583Package* pkg, TCommCorvane*) {
  pkg->ToString();
  pkg->Recycle();
  return true;
}

TCommCorvane& Link() {
  static TCommCorvane* link = [] {
    const std::string ini = fuzz::PrivateFolder() + "Comm.ini";
    fuzz::WriteFile(ini, "[CommCorvane]\r\nTimerInterval=20000\r\n");
    auto* l = new TCommCorvane;
    l->SetIniFile(ini);
    l->SetClient(std::make_unique<TCommTCPClient>("127.0.0.1", 1));
    l->AddNotify(&Consume, nullptr);
    return l;
  }();
  return *link;
}

std::string Header(int kind, std::size_t bodyLength) {
  std::string h(TCommCorvane::kHeaderSize, '\0');
  h[0] = static_cast<char>(kind);
  h[2] = static_cast<char>(bodyLength >> 8);
  h[3] = static_cast<char>(bodyLength & 0xFF);
  return h;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > TCommCorvane::kDecodeBufferSize / 2) return 0;
  TCommCorvane& link = Link();
  std::string stream(fuzz::AsText(data + 1, size - 1));
  if (data[0] % 2 == 1) {
    std::vector<std::uint8_t> sealed(stream.size() + 64);
    int n = static_cast<int>(stream.size());
    const int key = data[0] / 2 % 2;
    if (!link.Client()->Encrypt(key, reinterpret_cast<const std::uint8_t*>(stream.data()), sealed.data(), n,
                                static_cast<int>(sealed.size())) ||
        n > 0xFFFF)
      return 0;
    stream = Header(2 + key, static_cast<std::size_t>(n)) + std::string(sealed.begin(), sealed.begin() + n);
  }
  // Received in pieces; what a call leaves waits for the next bytes.
  const std::size_t step = 1 + size % 977;
  std::string pending;
  for (std::size_t at = 0; at < stream.size(); at += step) {
    pending += stream.substr(at, step);
    const int used = link.OnReceiveBuffer(reinterpret_cast<const std::uint8_t*>(pending.data()),
                                          static_cast<int>(pending.size()));
    if (used < 0) return 0;   // the link closes
    if (used > static_cast<int>(pending.size())) std::abort();
    pending.erase(0, static_cast<std::size_t>(used));
  }
  return 0;
}
