// EWnd: the foundation's thin window object. All its windows share one window class ("EWnd")
// and one window procedure, which routes each message through a handle map to the object's
// virtual WndProc.
//
// Here every window is a hidden message-only window that needs no screen (the socket window);
// the GUI's widget kind (EWidgetWnd of the shell) creates on-screen windows through
// CreateHandle. GUI thread only (the map and the object being created are plain globals).
#pragma once

#include <string_view>

#include "platform/messages.h"
#include "platform/wintypes.h"

namespace zenterm {

class EWnd {
 public:
  EWnd();
  virtual ~EWnd();
  EWnd(const EWnd&) = delete;
  EWnd& operator=(const EWnd&) = delete;

  // Creates the window and binds it to this object (from WM_CREATE on). 1 when bound, else 0.
  // The style, position, size and parent are passed on to CreateHandle.
  int Create(plat::DWORD exStyle, plat::DWORD style, int x, int y, int width, int height, plat::HWND parent);
  // Derived classes handle what they need and pass the rest to DefWndProc.
  virtual plat::LRESULT WndProc(plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam);
  plat::LRESULT DefWndProc(plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam);
  void Destroy();

  plat::HWND Handle() const { return hwnd_; }
  // When set the object deletes itself once its window is destroyed.
  void SetAutoDelete(bool on) { autoDelete_ = on ? 1 : 0; }
  int Width() const { return width_; }
  int Height() const { return height_; }

  // The object bound to a window of the class, or null.
  static EWnd* FromHandle(plat::HWND hwnd);

 protected:
  static constexpr char kClassName[] = "EWnd";
  // Makes the window with proc, the procedure every window of the class shares. This one
  // makes a message-only window and leaves the style, position, size and parent aside.
  virtual plat::HWND CreateHandle(plat::WindowProc& proc, plat::DWORD exStyle, plat::DWORD style, int x, int y,
                                  int width, int height, plat::HWND parent);

 private:
  friend class EWndRouter;
  plat::HWND hwnd_ = 0;
  int autoDelete_ = 0;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace zenterm
