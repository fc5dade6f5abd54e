// EWnd: the foundation's thin window object. All its windows share one window class ("EWnd")
// and one window procedure, which routes each message through a handle map to the object's
// virtual WndProc.
//
// A window created with no style, position, size or parent is hidden and needs no screen (the
// socket window): it is a message-only window. Every other one is a widget window with its
// own backing canvas. GUI thread only (the map and the object being created are plain globals).
#pragma once

#include <string_view>

#include "platform/gdi.h"
#include "platform/wintypes.h"

namespace zenterm {

class EWnd {
 public:
  EWnd();
  virtual ~EWnd();
  EWnd(const EWnd&) = delete;
  EWnd& operator=(const EWnd&) = delete;

  // Creates the window and binds it to this object (from WM_CREATE on). 1 when bound, else 0.
  // The style, position, size and parent are kept for the window kinds that use them.
  int Create(plat::DWORD exStyle, plat::DWORD style, int x, int y, int width, int height, plat::HWND parent);
  // Derived classes handle what they need and pass the rest to DefWndProc.
  virtual plat::LRESULT WndProc(plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam);
  plat::LRESULT DefWndProc(plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam);
  void Destroy();

  // The window's device context and its release.
  plat::HDC GetDC();
  void ReleaseDC(plat::HDC dc);
  // The extent of a GBK text in dc (or the window's own context when null), measured with
  // font when one is given (the previous font is selected back).
  plat::SIZE GetTextExtent(std::string_view gbk, plat::HDC dc = nullptr, plat::HFONT font = nullptr);
  // Invalidates, erases and repaints the whole window at once.
  void Redraw();
  void Refresh() { Redraw(); }

  plat::HWND Handle() const { return hwnd_; }
  // When set the object deletes itself once its window is destroyed.
  void SetAutoDelete(bool on) { autoDelete_ = on ? 1 : 0; }
  int Width() const { return width_; }
  int Height() const { return height_; }

  // The object bound to a window of the class, or null.
  static EWnd* FromHandle(plat::HWND hwnd);

 private:
  friend class EWndRouter;
  plat::HWND hwnd_ = 0;
  int autoDelete_ = 0;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace zenterm
