/*
 * Offers button and key messages to the matching event handler first, and lets TDrawGrid process
 * those that have no handler or that the handler declined.
 */
#include "analysis/controls/msg_draw_grid.h"

namespace zenterm {

using namespace plat;

TMsgDrawGrid::TMsgDrawGrid(QWidget* parent) : TDrawGrid(parent, "TMsgDrawGrid") {}

LRESULT TMsgDrawGrid::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  TGridMouseEvent* mouse = nullptr;
  TGridKeyEvent* key = nullptr;
  switch (msg) {
    case WM_LBUTTONDOWN: mouse = &OnLButtonDown; break;
    case WM_LBUTTONUP: mouse = &OnLButtonUp; break;
    case WM_RBUTTONDOWN: mouse = &OnRButtonDown; break;
    case WM_RBUTTONUP: mouse = &OnRButtonUp; break;
    case WM_KEYDOWN: key = &OnKeyDown2; break;
    case WM_KEYUP: key = &OnKeyUp2; break;
    default: break;
  }
  // The flag starts true, so a handler that leaves pHandled alone swallows the message. It has to
  // set pHandled to false for the grid to act too.
  bool handled = true;
  if (mouse && *mouse) {
    // Unsigned words: a point left of or above the grid, while it has the capture, is near 65535.
    (*mouse)(this, LOWORD(static_cast<std::uintptr_t>(lParam)), HIWORD(static_cast<std::uintptr_t>(lParam)), handled);
    if (handled) return 0;
  } else if (key && *key) {
    (*key)(this, wParam, handled);
    if (handled) return 0;
  }
  return TDrawGrid::WndProc(hwnd, msg, wParam, lParam);
}

}  // namespace zenterm
