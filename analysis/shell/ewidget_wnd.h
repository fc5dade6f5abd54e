// EWidgetWnd: the foundation's window object on screen. Created with a style, position, size or
// parent it is a widget window with its own backing canvas (the menu bar, the tooltip); created
// with none it stays a hidden message-only window, as every EWnd.
#pragma once

#include <string_view>

#include "analysis/core/ewnd.h"
#include "platform/gdi.h"

namespace zenterm {

class EWidgetWnd : public EWnd {
 public:
  // The window's device context and its release.
  plat::HDC GetDC();
  void ReleaseDC(plat::HDC dc);
  // The extent of a GBK text in dc (or the window's own context when null), measured with
  // font when one is given (the previous font is selected back).
  plat::SIZE GetTextExtent(std::string_view gbk, plat::HDC dc = nullptr, plat::HFONT font = nullptr);
  // Invalidates, erases and repaints the whole window at once.
  void Redraw();
  void Refresh() { Redraw(); }

 protected:
  plat::HWND CreateHandle(plat::WindowProc& proc, plat::DWORD exStyle, plat::DWORD style, int x, int y, int width,
                          int height, plat::HWND parent) override;
};

}  // namespace zenterm
