// What the XP-style buttons, radio buttons and check boxes share: the native button forced to
// owner-draw, painting in WM_PAINT, repainting on the framework's notifications, and hot
// tracking (hot while the pointer is over the button, pressed while the left button is held on
// it) with an immediate repaint.
#pragma once

#include <QPointer>
#include <algorithm>
#include <initializer_list>

#include "analysis/controls/button_control.h"
#include "analysis/controls/win_control.h"

namespace zenterm {

template <class Base>
class TXPOwnerDraw : public Base {
 public:
  using Base::Base;

  int FHot = 0;
  int FPressed = 0;

  // The creation style with its button type replaced by owner-draw.
  void OnCreate(plat::CREATESTRUCT* cs) {
    plat::SetWindowLong(this->Handle(), plat::GWL_STYLE, OwnerDrawStyle(cs ? cs->style : 0));
  }
  void OnLButtonDown() {
    FPressed = 1;
    Redraw();
  }
  void OnLButtonUp() {
    FPressed = 0;
    Redraw();
  }
  void OnMouseMove(plat::WPARAM keys, int x, int y) {
    bool inside = x >= 0 && y >= 0 && x < this->Width() && y < this->Height();
    if (FHot == 0) {
      FHot = 1;
      FPressed = (keys & plat::MK_LBUTTON) ? 1 : 0;
      plat::TRACKMOUSEEVENT t;
      t.dwFlags = plat::TME_LEAVE;
      t.hwndTrack = this->Handle();
      t.dwHoverTime = plat::HOVER_DEFAULT;
      plat::TrackMouseEvent(t);
      Redraw();
    } else if (FPressed == 1) {
      if (!inside) {
        FPressed = 0;
        Redraw();
      }
    } else if ((keys & plat::MK_LBUTTON) && inside) {
      FPressed = 1;
      Redraw();
    }
  }
  void OnMouseLeave() {
    if (FHot == 1) {
      FHot = 0;
      FPressed = 0;
      Redraw();
    }
  }
  virtual void OnPaint(plat::HDC dc) = 0;

 protected:
  static plat::DWORD OwnerDrawStyle(plat::DWORD style) { return (style & ~plat::DWORD{0x1F}) | plat::BS_OWNERDRAW; }

  void Redraw() {
    plat::InvalidateRect(this->Handle(), nullptr, false);
    plat::UpdateWindow(this->Handle());
  }

  // The message filter of the XP controls around the inherited procedure.
  plat::LRESULT XPWndProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam,
                          bool doubleClickIsPress, std::initializer_list<plat::UINT> repaintOn) {
    using namespace plat;
    if (doubleClickIsPress && msg == WM_LBUTTONDBLCLK) msg = WM_LBUTTONDOWN;
    switch (msg) {
      case WM_CREATE:
        OnCreate(reinterpret_cast<CREATESTRUCT*>(lParam));
        break;
      case WM_PAINT:
        return PaintMessage(hwnd, [this](HDC dc) { OnPaint(dc); });
      case WM_ERASEBKGND:
        return 1;
      case BM_SETSTYLE:
        wParam = OwnerDrawStyle(static_cast<DWORD>(wParam));
        break;
      default:
        if (std::find(repaintOn.begin(), repaintOn.end(), msg) != repaintOn.end()) InvalidateRect(hwnd, nullptr, false);
        break;
    }
    QPointer<QWidget> alive(this);
    LRESULT r = Base::WndProc(hwnd, msg, wParam, lParam);
    if (!alive) return r;
    switch (msg) {
      case WM_MOUSEMOVE: OnMouseMove(wParam, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); break;
      case WM_LBUTTONDOWN: OnLButtonDown(); break;
      case WM_LBUTTONUP: OnLButtonUp(); break;
      case WM_MOUSELEAVE: OnMouseLeave(); break;
      default: break;
    }
    return r;
  }

  // Shows or hides the focus look: OnEnter when it first shows, OnExit when it goes.
  void TrackFocusShown(int& shown, bool show) {
    if (show && !shown) {
      shown = 1;
      if (this->OnEnter) this->OnEnter(this);
    } else if (!show && shown) {
      shown = 0;
      if (this->OnExit) this->OnExit(this);
    }
  }
};

}  // namespace zenterm
