// The base of the windowed controls: a widget window with the class library's common properties
// (colour, font, caption, enabled, tab stop) and its default mouse, key and focus handling, which
// raises the usual events.
#pragma once

#include <QMenu>
#include <QPointer>
#include <string>
#include <string_view>

#include "analysis/controls/vcl_types.h"
#include "platform/gdi_handles.h"
#include "platform/msgwindow.h"
#include "platform/winctl.h"

namespace zenterm {

// Control style flags: which default mouse handling a control takes part in.
enum : unsigned { csCaptureMouse = 1, csClickEvents = 2, csDoubleClicks = 4 };

class TWinControl : public plat::MsgWindow {
 public:
  TWinControl(QWidget* parent, std::string_view className);
  ~TWinControl() override;

  int Left() const { return x(); }
  int Top() const { return y(); }
  int Width() const { return width(); }
  int Height() const { return height(); }
  void SetBounds(int left, int top, int width, int height);
  // The client area: the window less its border (WS_BORDER, WS_EX_STATICEDGE, WS_EX_CLIENTEDGE),
  // which is the non-client area, painted in WM_NCPAINT after every paint. Mouse input reaches the
  // procedure in client coordinates.
  plat::RECT ClientRect() const;
  int NcInset() const;
  // Moves a device context of the window to client coordinates, clipped to the client area.
  void PrepareClientDC(plat::HDC dc) const;

  TColor Color() const { return color_; }
  virtual void SetColor(TColor color);
  TFont& Font() { return font_; }
  const TFont& Font() const { return font_; }
  std::string Caption() const;
  void SetCaption(std::string_view caption);
  bool Enabled() const { return isEnabled(); }
  void SetEnabled(bool enabled) { setEnabled(enabled); }
  bool TabStop() const { return tabStop_; }
  void SetTabStop(bool tabStop);
  virtual bool Focused() const;
  void SetFocus();
  QMenu* PopupMenu() const { return popupMenu_; }
  void SetPopupMenu(QMenu* menu) { popupMenu_ = menu; }

  // Sends a message to the control's own procedure.
  plat::LRESULT Perform(plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam);
  // Marks the whole control for repainting; Repaint paints at once.
  void Invalidate();
  void Repaint();

  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TMouseEvent OnMouseDown;
  TMouseEvent OnMouseUp;
  TMouseMoveEvent OnMouseMove;
  TKeyEvent OnKeyDown;
  TKeyEvent OnKeyUp;
  TKeyPressEvent OnKeyPress;
  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;

  plat::LRESULT WndProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) override;

 protected:
  virtual void Click();
  virtual void DblClick();
  virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
  virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
  virtual void MouseMove(TShiftState shift, int x, int y);
  virtual void KeyDown(plat::WORD& key, TShiftState shift);
  virtual void KeyUp(plat::WORD& key, TShiftState shift);
  virtual void KeyPress(char32_t& key);
  // The client area, painted in WM_PAINT (the default: nothing beyond the erase).
  virtual void PaintWindow(plat::HDC dc);
  // Where the class library's handling ends: the window's own (native) procedure.
  virtual plat::LRESULT DefaultHandler(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) {
    return plat::MsgWindow::WndProc(hwnd, msg, wParam, lParam);
  }
  // Called after the font changed (the handle is already the new one).
  virtual void FontChanged();
  // Sets the colour without repainting.
  void StoreColor(TColor color);

  // Keys the control asks for with WM_GETDLGCODE reach it before shortcuts and focus moves.
  bool event(QEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;

  unsigned controlStyle_ = csCaptureMouse | csClickEvents | csDoubleClicks;

 private:
  // First in the window's procedure chain: paints the non-client border after each paint.
  class FrameProc : public plat::WindowProc {
   public:
    explicit FrameProc(TWinControl& owner) : owner_(owner) {}
    plat::LRESULT WndProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) override;

   private:
    TWinControl& owner_;
  };
  void ButtonDown(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, int x, int y);
  plat::LRESULT ButtonUp(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam);
  plat::LRESULT KeyMessage(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam);
  // A copy of a mouse event in client coordinates.
  template <typename Deliver>
  void ToClient(QMouseEvent* e, Deliver deliver);

  FrameProc frameProc_{*this};
  plat::WindowProc* chained_ = nullptr;
  TColor color_ = clBtnFace;
  TFont font_;
  bool tabStop_ = false;
  bool clicked_ = false;
  QPointer<QMenu> popupMenu_;
  plat::GdiHandle<plat::HBRUSH> brush_;   // answers WM_CTLCOLOR* of child controls
};

// The shift state of a mouse message's key flags, or of the keyboard now.
TShiftState MouseShift(plat::WPARAM keys);
TShiftState KeyboardShift();

// The brush a control fills its background with so that it blends with its parent: what the
// parent answers to WM_CTLCOLORBTN, else the parent's class background or palette colour.
class ParentBrush {
 public:
  ParentBrush(plat::HWND control, plat::HDC dc, plat::UINT ctlColorMessage = plat::WM_CTLCOLORBTN);
  plat::HBRUSH get() const { return brush_; }

 private:
  plat::GdiHandle<plat::HBRUSH> owned_;   // made here when the parent had none to give
  plat::HBRUSH brush_ = nullptr;
};

// Answers WM_PAINT with paint(dc) between BeginPaint and EndPaint.
template <typename Paint>
plat::LRESULT PaintMessage(plat::HWND hwnd, Paint paint) {
  plat::PAINTSTRUCT ps;
  plat::HDC dc = plat::BeginPaint(hwnd, ps);
  if (dc) paint(dc);
  plat::EndPaint(hwnd, ps);
  return 0;
}

// Small drawing steps shared by the painting routines.
void FillSolid(plat::HDC dc, const plat::RECT& r, TColor color);
void FrameSolid(plat::HDC dc, const plat::RECT& r, TColor color);
// A one-pixel line from (x1, y1) to (x2, y2), end point excluded.
void SolidLine(plat::HDC dc, int x1, int y1, int x2, int y2, TColor color);

}  // namespace zenterm
