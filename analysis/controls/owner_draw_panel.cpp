/*
 * Routes window messages to the owner's handlers and falls back to TPanel for those left unset.
 * Painting goes through OnPaint, where OnDraw supplies the whole picture or, if unset, the panel's
 * colour fills it, so TPanel's bevel and caption do not appear.
 */
#include "analysis/controls/owner_draw_panel.h"

namespace zenterm {

using namespace plat;

TOwnerDrawPanel::TOwnerDrawPanel(QWidget* parent) : TPanel(parent, "TOwnerDrawPanel") {}

LRESULT TOwnerDrawPanel::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Positions as unsigned words: a point left of or above the window arrives near 65535.
  int x = LOWORD(static_cast<std::uintptr_t>(lParam));
  int y = HIWORD(static_cast<std::uintptr_t>(lParam));
  switch (msg) {
    case WM_PAINT:
      return PaintMessage(hwnd, [this](HDC dc) { OnPaint(dc); });
    case WM_ERASEBKGND:
      // Claims the background as erased, which avoids a flash before OnPaint; an OnDraw handler
      // therefore has to cover the whole rectangle itself.
      return 1;
    case WM_SETCURSOR:
      if (OnSetCursor) {
        bool handled = false;
        OnSetCursor(this, LOWORD(static_cast<std::uintptr_t>(lParam)), handled);
        if (handled) return 1;
      }
      break;
    case WM_NCHITTEST:
      if (OnNcHittest) {
        // Starts as HTNOWHERE, which is what goes back if the handler leaves it alone.
        int result = 0;
        OnNcHittest(this, x, y, result);
        return result;
      }
      break;
    case WM_GETMINMAXINFO:
      if (OnGetMinMaxInfo && lParam) {
        OnGetMinMaxInfo(this, *reinterpret_cast<MINMAXINFO*>(lParam));
        return 0;
      }
      break;
    case WM_LBUTTONDOWN:
      if (OnLButtonDown) {
        OnLButtonDown(this, x, y);
        return 0;
      }
      break;
    case WM_LBUTTONUP:
      if (OnLButtonUp) {
        OnLButtonUp(this, x, y);
        return 0;
      }
      break;
    default:
      break;
  }
  return TPanel::WndProc(hwnd, msg, wParam, lParam);
}

void TOwnerDrawPanel::OnPaint(HDC dc) {
  RECT r{0, 0, Width(), Height()};
  if (OnDraw) {
    OnDraw(this, dc, r);
    return;
  }
  FillSolid(dc, r, ColorToRGB(Color()));
}

}  // namespace zenterm
