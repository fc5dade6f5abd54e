// A shared library built from the adapter's posting path alone (no platform inside), loaded by
// the host-post test: it posts from its own thread to a window of the loading program through
// the post function the program hands over, as the trading adapter does inside zenterm.
#include <cstdint>
#include <cstring>
#include <thread>

#include "adapter/trade_event_poster.h"

namespace {
kobaltrader::TradeEventPoster gPoster;
}

extern "C" {

__attribute__((visibility("default"))) int ProbeStart(kobaltrader::HostPostFn post, std::uintptr_t window,
                                                      std::uint32_t message) {
  return gPoster.Start({post, window, message}) ? 0 : -1;
}

// Posts the text in a block from a thread of the library; returns the generation it carries.
__attribute__((visibility("default"))) std::uint32_t ProbePostText(std::uint32_t event, const char* text) {
  char block[256] = {};
  std::strncpy(block, text, sizeof block - 1);
  std::thread([&] { gPoster.PostRecord(event, block, sizeof block, false); }).join();
  return gPoster.Generation();
}

__attribute__((visibility("default"))) void ProbeFree(void* block) { gPoster.Free(block); }

__attribute__((visibility("default"))) std::size_t ProbeChunks() { return gPoster.Pool().ChunkCount(); }

__attribute__((visibility("default"))) void ProbeStop() { gPoster.Stop(); }
}
