/*
 * Gives the foundation window an on-screen form and the measuring and painting calls that work on
 * its handle.
 */
#include "analysis/shell/ewidget_wnd.h"

#include "platform/gdi_handles.h"
#include "platform/msgwindow.h"

namespace zenterm {

plat::HWND EWidgetWnd::CreateHandle(plat::WindowProc& proc, plat::DWORD exStyle, plat::DWORD style, int x, int y,
                                    int width, int height, plat::HWND parent) {
  // One non-zero argument, such as a width of 1, is enough to leave the hidden case; all seven
  // must be zero for the base class to create the window.
  const bool hidden = exStyle == 0 && style == 0 && x == 0 && y == 0 && width == 0 && height == 0 && parent == 0;
  if (hidden) return EWnd::CreateHandle(proc, exStyle, style, x, y, width, height, parent);
  return plat::CreateWindowEx(exStyle, kClassName, "", style, x, y, width, height, parent, &proc, plat::CS_DBLCLKS);
}

plat::HDC EWidgetWnd::GetDC() { return plat::GetDC(Handle()); }

void EWidgetWnd::ReleaseDC(plat::HDC dc) { plat::ReleaseDC(Handle(), dc); }

plat::SIZE EWidgetWnd::GetTextExtent(std::string_view gbk, plat::HDC dc, plat::HFONT font) {
  plat::SIZE size{};
  plat::HDC use = dc ? dc : GetDC();
  if (!use) return size;
  {
    // The inner block ends the saver before ReleaseDC, so the old font is back while the context
    // is still held.
    plat::DcSaver saved(use);
    if (font) plat::SelectObject(use, font);
    plat::GetTextExtentPoint32A(use, gbk.data(), static_cast<int>(gbk.size()), size);
  }
  if (!dc) ReleaseDC(use);
  return size;
}

void EWidgetWnd::Redraw() {
  if (Handle() != 0) plat::RedrawWindow(Handle(), nullptr, nullptr, plat::RDW_INVALIDATE | plat::RDW_ERASE | plat::RDW_UPDATENOW);
}

}  // namespace zenterm
