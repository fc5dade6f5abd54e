// Quote link decoding: LZW and zlib bodies holding the same 8 KB of quote records (bytes of
// output per second, side by side), and frame assembly of plain frames.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "analysis/core/lzw_decoder.h"
#include "analysis/core/quote_frame.h"
#include "analysis/core/testing/lzw_test_encoder.h"

namespace {

using zenterm::kDecodedBodySize;

// 64 quote records of 128 bytes: slowly moving prices, as a real-time push carries them.
std::string QuoteRecords() {
  // 64 records of 128 bytes make the 8192. The zero fill also settles the last four bytes of each
  // record, which nothing below writes.
  std::string out(8192, '\0');
  for (int r = 0; r < 64; ++r) {
    char* rec = out.data() + r * 128;
    std::uint16_t market = 1, index = static_cast<std::uint16_t>(r);
    std::memcpy(rec, &market, 2);
    std::memcpy(rec + 2, &index, 2);
    for (int f = 0; f < 28; ++f) {
      // Prices step by 10 per record and repeat every five fields, so the data has patterns to
      // compress: record 3, field 7 gives 350000 + 30 + 4 = 350034.
      std::uint32_t v = 350000 + static_cast<std::uint32_t>(r * 10 + (f % 5) * 2);
      std::memcpy(rec + 4 + f * 4, &v, 4);
    }
    // The 28 fields end at byte 4 + 28 * 4 = 116, where the code goes. Two digits are enough for
    // 64 records: record 37 becomes "C037".
    const char code[8] = {'C', '0', static_cast<char>('0' + r / 10), static_cast<char>('0' + r % 10), 0};
    std::memcpy(rec + 116, code, sizeof code);
  }
  return out;
}

void BM_LzwDecode8K(benchmark::State& state) {
  const std::string plain = QuoteRecords();
  // Encoding happens before the timed loop, so only decoding is measured.
  const std::string body = zenterm::testing::LzwEncode(plain);
  auto lzw = std::make_unique<zenterm::LCompressLite>();
  std::vector<std::uint8_t> out(kDecodedBodySize);
  for (auto _ : state) {
    int n = 0;
    int r = lzw->Decompress(reinterpret_cast<const std::uint8_t*>(body.data()), static_cast<int>(body.size()),
                            out.data(), kDecodedBodySize, n);
    if (r != 0 || n != static_cast<int>(plain.size())) state.SkipWithError("LZW body did not decode");
    benchmark::DoNotOptimize(out.data());
  }
  // Counts decoded bytes, not compressed ones, so the rate compares with zlib's even when the two
  // bodies differ in size; the "body" counter shows the compressed size.
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(plain.size()));
  state.counters["body"] = static_cast<double>(body.size());
}
BENCHMARK(BM_LzwDecode8K);

void BM_ZlibInflate8K(benchmark::State& state) {
  const std::string plain = QuoteRecords();
  const std::string body = zenterm::testing::ZlibCompress(plain);
  std::vector<std::uint8_t> out(kDecodedBodySize);
  for (auto _ : state) {
    // uncompress takes the buffer's capacity in n and leaves the output length there, so n must be
    // set again on each pass.
    uLongf n = kDecodedBodySize;
    if (uncompress(out.data(), &n, reinterpret_cast<const Bytef*>(body.data()), static_cast<uLong>(body.size())) !=
            Z_OK ||
        n != plain.size()) {
      state.SkipWithError("zlib body did not inflate");
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(plain.size()));
  state.counters["body"] = static_cast<double>(body.size());
}
BENCHMARK(BM_ZlibInflate8K);

// Members are initialized in declaration order, so codec is already 0 when the framer is built
// with it and with this sink.
class CountingSink : public zenterm::FrameSink {
 public:
  CountingSink() : framer(zenterm::QuoteLink::Realtime, *this, codec) {}
  int OnFrameBody(const std::uint8_t*, int length) override {
    bytes += length;
    return 0;
  }
  int codec = 0;
  zenterm::FrameAssembler framer;
  std::int64_t bytes = 0;
 public:
  void OnFrameTag(uint8_t) override {}
};

// Plain frames of range(0) body bytes, received in pieces of 1460 bytes (one TCP segment).
void BM_FrameAssemblyPlain(benchmark::State& state) {
  const std::string body = QuoteRecords().substr(0, static_cast<std::size_t>(state.range(0)));
  std::string stream;
  for (int i = 0; i < 64; ++i) stream += zenterm::testing::FrameBytes(8, body);
  // One sink serves all passes. The stream ends on a frame boundary, so the next pass begins with
  // a new frame.
  CountingSink sink;
  for (auto _ : state) {
    for (std::size_t pos = 0; pos < stream.size();) {
      std::size_t n = std::min<std::size_t>(1460, stream.size() - pos);
      // A piece is cut to the room left in the assembler, and pos advances only by what was
      // copied; the rest follows after Run has consumed frames.
      n = std::min<std::size_t>(n, static_cast<std::size_t>(sink.framer.FreeBytes()));
      std::memcpy(sink.framer.FreeSpace(), stream.data() + pos, n);
      sink.framer.Commit(static_cast<int>(n));
      pos += n;
      if (!sink.framer.Run()) state.SkipWithError("stream refused");
    }
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(stream.size()));
}
BENCHMARK(BM_FrameAssemblyPlain)->Arg(128)->Arg(1024)->Arg(8192);

// The anchor of frame assembly: the same stream copied in the same 1460-byte pieces into a
// receive buffer of the same size, whole frames dropped from its front and the rest moved down.
void BM_MemcpyFrames(benchmark::State& state) {
  const std::string body = QuoteRecords().substr(0, static_cast<std::size_t>(state.range(0)));
  std::string stream;
  for (int i = 0; i < 64; ++i) stream += zenterm::testing::FrameBytes(8, body);
  std::vector<std::uint8_t> receive(zenterm::kReceiveBufferSize);
  for (auto _ : state) {
    std::size_t fill = 0;
    for (std::size_t pos = 0; pos < stream.size();) {
      std::size_t n = std::min<std::size_t>(1460, stream.size() - pos);
      n = std::min(n, receive.size() - fill);
      std::memcpy(receive.data() + fill, stream.data() + pos, n);
      fill += n;
      pos += n;
      // Rounds down to whole frames, each a body plus 10 bytes. With 128-byte bodies, the first
      // 1460 bytes hold 10 frames of 138, so 1380 are dropped and 80 move to the front. The buffer
      // must hold at least one whole frame, or n would reach 0 and the loop would not advance.
      const std::size_t whole = fill / (10 + body.size()) * (10 + body.size());
      // When no frame is complete, whole is 0 and source and destination coincide, which memmove
      // allows and memcpy does not.
      std::memmove(receive.data(), receive.data() + whole, fill - whole);
      fill -= whole;
      benchmark::DoNotOptimize(receive.data());
    }
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(stream.size()));
}
// Keep these sizes the same as BM_FrameAssemblyPlain's, since the ratio table pairs the two by
// argument.
BENCHMARK(BM_MemcpyFrames)->Arg(128)->Arg(1024)->Arg(8192);

}  // namespace
