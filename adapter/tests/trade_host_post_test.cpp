// The adapter as a loaded library posts to the loading program's window through the post
// function handed over at start, from a thread of the library, and gets its blocks back.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "adapter/trade_event_poster.h"
#include "platform/dynlib.h"
#include "platform/messages.h"

namespace kobaltrader {
namespace {

constexpr plat::UINT WM_TRADE_EVENT = 2566;  // the host's message for trading events

bool HostPost(std::uintptr_t window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
  return plat::PostMessage(window, message, wParam, lParam);
}

struct HostWindow : plat::MessageWindow {
  std::uintptr_t wParam = 0;
  std::intptr_t lParam = 0;
  std::string text;
  int received = 0;
  plat::LRESULT WndProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wp, plat::LPARAM lp) override {
    if (msg != WM_TRADE_EVENT) return MessageWindow::WndProc(hwnd, msg, wp, lp);
    ++received;
    wParam = wp;
    lParam = lp;
    if (lp) text = reinterpret_cast<const char*>(lp);
    return 0;
  }
};

TEST(TradeHostPost, LoadedLibraryPostsToTheHostsWindow) {
  plat::HMODULE module = plat::LoadLibrary("libzen_adapter_post_probe.so");
  ASSERT_TRUE(module);
  auto start = reinterpret_cast<int (*)(HostPostFn, std::uintptr_t, std::uint32_t)>(plat::GetProcAddress(module, "ProbeStart"));
  auto post = reinterpret_cast<std::uint32_t (*)(std::uint32_t, const char*)>(plat::GetProcAddress(module, "ProbePostText"));
  auto release = reinterpret_cast<void (*)(void*)>(plat::GetProcAddress(module, "ProbeFree"));
  auto stop = reinterpret_cast<void (*)()>(plat::GetProcAddress(module, "ProbeStop"));
  ASSERT_TRUE(start && post && release && stop);

  HostWindow host;
  ASSERT_TRUE(host.Create());
  ASSERT_EQ(start(HostPost, host.Handle(), WM_TRADE_EVENT), 0);
  const std::uint32_t generation = post(kEventInformation | kEventError, "hello host");
  for (int i = 0; i < 100 && host.received == 0; ++i) plat::ProcessMessages();
  ASSERT_EQ(host.received, 1);
  EXPECT_EQ(EventCodeOf(host.wParam), std::uint32_t(kEventInformation));
  EXPECT_TRUE(IsErrorEvent(host.wParam));
  EXPECT_EQ(GenerationOf(host.wParam), generation);
  EXPECT_EQ(host.text, "hello host");
  release(reinterpret_cast<void*>(host.lParam));

  // A window that is gone takes nothing, and the library keeps its block rather than lose it.
  host.Destroy();
  post(kEventInformation, "nobody");
  stop();
  plat::FreeLibrary(module);
}

}  // namespace
}  // namespace kobaltrader
