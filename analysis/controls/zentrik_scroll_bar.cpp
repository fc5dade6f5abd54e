/*
 * Hands each paint message to the owner's handler when one is assigned, with a rectangle covering
 * the whole control, and leaves the rest, apart from background erasing, to the base scroll bar.
 */
#include "analysis/controls/zentrik_scroll_bar.h"

namespace zenterm {

using namespace plat;

TZentrikScrollBar::TZentrikScrollBar(QWidget* parent) : TScrollBar(parent, "TZentrikScrollBar") {}

void TZentrikScrollBar::OnCreate(CREATESTRUCT*) {}

LRESULT TZentrikScrollBar::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE:
      OnCreate(reinterpret_cast<CREATESTRUCT*>(lParam));
      break;
    case WM_PAINT:
      if (OnDraw)
        return PaintMessage(hwnd, [this](HDC dc) { OnPaint(dc); });
      break;
    // Nonzero tells Windows the background is dealt with.
    case WM_ERASEBKGND:
      return 1;
    default:
      break;
  }
  return TScrollBar::WndProc(hwnd, msg, wParam, lParam);
}

void TZentrikScrollBar::OnPaint(HDC dc) {
  RECT r{0, 0, Width(), Height()};
  if (OnDraw) OnDraw(this, dc, r);
}

}  // namespace zenterm
