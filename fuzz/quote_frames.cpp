// libFuzzer target over the quote framing: the input is one receive stream cut into pieces, fed
// to the assembler of both links, and also decoded whole as an LZW body.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "analysis/core/lzw_decoder.h"
#include "analysis/core/quote_frame.h"

namespace {

class Sink : public zenterm::FrameSink {
 public:
  explicit Sink(zenterm::QuoteLink link) : framer(link, *this, codec) {}
  void OnFrameTag(std::uint8_t) override {}
  int OnFrameBody(const std::uint8_t* body, int length) override {
    // Touch every byte so a body pointing outside its buffer shows up.
    unsigned sum = 0;
    for (int i = 0; i < length; ++i) sum += body[i];
    return (sum & 0xFF) == 0xA5 ? -1 : 0;
  }
  int codec = 0;
  zenterm::FrameAssembler framer;
};

void Feed(zenterm::QuoteLink link, const std::uint8_t* data, std::size_t size) {
  Sink sink(link);
  std::size_t pos = 0;
  // The first byte picks the receive size so that frames are split at many places.
  const std::size_t step = size > 0 ? 1 + data[0] * 37 : 1;
  while (pos < size) {
    std::size_t n = size - pos < step ? size - pos : step;
    if (n > static_cast<std::size_t>(sink.framer.FreeBytes())) return;   // a full buffer closes the link
    std::memcpy(sink.framer.FreeSpace(), data + pos, n);
    sink.framer.Commit(static_cast<int>(n));
    pos += n;
    if (!sink.framer.Run()) return;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static auto lzw = std::make_unique<zenterm::LCompressLite>();
  static auto out = std::make_unique<std::uint8_t[]>(zenterm::kDecodedBodySize);
  Feed(zenterm::QuoteLink::Information, data, size);
  Feed(zenterm::QuoteLink::Realtime, data, size);
  int n = 0;
  lzw->Decompress(data, static_cast<int>(size), out.get(), zenterm::kDecodedBodySize, n);
  if (size >= 5) {
    // The same bytes behind a valid tag, so the decoder's code paths are reached.
    std::unique_ptr<std::uint8_t[]> tagged(new std::uint8_t[size]);
    std::memcpy(tagged.get(), "WMC15", 5);
    std::memcpy(tagged.get() + 5, data + 5, size - 5);
    lzw->Decompress(tagged.get(), static_cast<int>(size), out.get(), zenterm::kDecodedBodySize, n);
  }
  return 0;
}
