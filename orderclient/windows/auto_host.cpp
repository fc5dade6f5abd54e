/*
 * Turns a window timer into a callback for the engines and holds their small text, byte and
 * rounding helpers. The timer's messages arrive on the thread that made the window, so the
 * callback runs between other messages and not beside them; without a window there are no ticks.
 */
#include "orderclient/windows/auto_host.h"

#include <cmath>
#include <cstdio>

namespace corvord {

namespace {
constexpr plat::UINT_PTR kTimerId = 1;
}

SecondTimer::SecondTimer(std::function<void()> onTick) : onTick_(std::move(onTick)) {
  hwnd_ = plat::CreateMessageWindow(this);
  if (hwnd_) plat::SetTimer(hwnd_, kTimerId, 1000);
}

SecondTimer::~SecondTimer() {
  if (hwnd_) plat::DestroyWindow(hwnd_);
}

plat::LRESULT SecondTimer::WndProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) {
  if (msg == plat::WM_TIMER && wParam == kTimerId) {
    if (onTick_) onTick_();
    return 0;
  }
  return plat::DefWindowProc(hwnd, msg, wParam, lParam);
}

std::string DateText(const plat::DateTime& t) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", t.year % 10000, t.month % 100, t.day % 100);
  return buf;
}

std::string TimeText(const plat::DateTime& t) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.hour % 100, t.minute % 100, t.second % 100);
  return buf;
}

void PutLE32(std::string& out, std::size_t at, std::int32_t v) {
  // Shifting an unsigned value gives the same bytes on any machine and keeps the sign: -2 is
  // stored as FE FF FF FF.
  const auto u = static_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((u >> (8 * i)) & 0xFF);
}

std::int32_t GetLE32(std::string_view in, std::size_t at) {
  std::uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(in[at + i])) << (8 * i);
  return static_cast<std::int32_t>(u);
}

// nearbyint follows the current rounding mode; under the default one 2.5 gives 2 and 3.5 gives 4.
std::int64_t RoundHalfEven(double v) { return static_cast<std::int64_t>(std::nearbyint(v)); }

}  // namespace corvord
