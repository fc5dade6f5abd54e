// Small window idioms the shell's windows share.
#pragma once

#include <cstdint>

#include "platform/input.h"
#include "platform/msgwindow.h"

namespace zenterm {

// Asks once for WM_MOUSELEAVE after the mouse entered; inside remembers that it was asked.
inline void RequestLeaveNotice(plat::HWND hwnd, std::uint8_t& inside) {
  if (inside) return;
  plat::TRACKMOUSEEVENT track;
  track.dwFlags = plat::TME_LEAVE;
  track.hwndTrack = hwnd;
  plat::TrackMouseEvent(track);
  inside = 1;
}

// Handles WM_PAINT with a painter that gets the paint DC.
template <typename Painter>
plat::LRESULT PaintWith(plat::HWND hwnd, Painter paint) {
  plat::PAINTSTRUCT ps;
  plat::HDC dc = plat::BeginPaint(hwnd, ps);
  paint(dc);
  plat::EndPaint(hwnd, ps);
  return 0;
}

}  // namespace zenterm
