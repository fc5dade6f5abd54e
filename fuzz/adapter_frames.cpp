// The adapter's link: first byte even, the rest is the receive stream, cut into frames as the
// connection does and each frame's messages split into fields; odd, the rest is a text that is
// framed and must come back from the frame reader unchanged.
#include <algorithm>
#include <cstdlib>
#include <span>

#include "adapter/trade_wire.h"
#include "fuzz/fuzz_support.h"

using namespace kobaltrader;

namespace {

const WireCipher& Cipher() {
  static const WireCipher cipher = [] {
    WireCipher c;
    if (!c.SetSessionKey("Fz3kQ9!pL0vR7sW")) std::abort();
    return c;
  }();
  return cipher;
}

void Fields(std::string_view text) {
  for (std::string_view message : SplitMessages(text)) {
    InformationText(message);
    for (int n = 1; n <= 40; ++n) {
      MessageField(message, n, 64);
      FieldInt(message, n);
      FieldDouble(message, n);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::span<const std::uint8_t> rest(data + 1, size - 1);
  if (data[0] % 2 == 0) {
    bool first = true;
    while (!rest.empty()) {
      // The receive buffer holds at most kReceiveBufferSize bytes at a time.
      std::span<const std::uint8_t> buf = rest.first(std::min(rest.size(), kReceiveBufferSize));
      std::size_t used = 0;
      std::string text;
      const FrameStatus s = TakeFrame(Cipher(), buf, first ? kFirstFrameInflateLimit : kInflateLimit, &used, &text);
      if (s != FrameStatus::Complete) break;
      if (used == 0 || used > buf.size()) std::abort();
      Fields(text);
      rest = rest.subspan(used);
      first = false;
    }
    return 0;
  }
  // Texts the requests make are short; a longer one's frame would not inflate within the limit.
  if (rest.size() > kMaxFrameLength) return 0;
  const std::string_view text = fuzz::AsText(rest.data(), rest.size());
  const std::optional<std::string> frame = EncodeFrame(Cipher(), text);
  if (!frame) return 0;
  std::size_t used = 0;
  std::string back;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(frame->data());
  if (TakeFrame(Cipher(), {bytes, frame->size()}, kInflateLimit, &used, &back) != FrameStatus::Complete ||
      used != frame->size() || back != text)
    std::abort();
  return 0;
}
