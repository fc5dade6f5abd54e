/*
 * Turns native window messages into virtual hooks, and those hooks raise the public events. A
 * message enters at FrameProc, passes to the procedure it replaced, runs through WndProc and,
 * unless consumed there, ends in DefaultHandler. The border is drawn inside the widget's own area,
 * so painting and mouse input are both shifted by NcInset to get client coordinates. Event
 * handlers may delete the control, which is why the button and frame code checks a QPointer before
 * it touches members again. The destructor takes the frame procedure out of the chain before the
 * window goes.
 */
#include "analysis/controls/win_control.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPalette>

#include "platform/keystate.h"
#include "platform/vkeys.h"

namespace zenterm {

using namespace plat;

TShiftState MouseShift(WPARAM keys) {
  TShiftState s = 0;
  if (keys & MK_SHIFT) s |= ssShift;
  if (keys & MK_CONTROL) s |= ssCtrl;
  if (keys & MK_LBUTTON) s |= ssLeft;
  if (keys & MK_RBUTTON) s |= ssRight;
  if (keys & MK_MBUTTON) s |= ssMiddle;
  // The MK_ flags of a mouse message have no bit for Alt, so it is read from the keyboard.
  if (IsKeyDown(VK_MENU)) s |= ssAlt;
  return s;
}

TShiftState KeyboardShift() {
  TShiftState s = 0;
  if (IsKeyDown(VK_SHIFT)) s |= ssShift;
  if (IsKeyDown(VK_CONTROL)) s |= ssCtrl;
  if (IsKeyDown(VK_MENU)) s |= ssAlt;
  return s;
}

TWinControl::TWinControl(QWidget* parent, std::string_view className) : MsgWindow(parent, className) {
  setFocusPolicy(Qt::NoFocus);
  // The window gets the new handle before FontChanged runs, so an override can already measure and
  // paint with it.
  font_.OnChange = [this] {
    Perform(WM_SETFONT, reinterpret_cast<WPARAM>(font_.Handle()), 0);
    FontChanged();
  };
  // The starting font is sent by hand because no change has happened yet to run OnChange. A
  // derived WndProc does not see this message, since that part of the object is not constructed
  // yet.
  Perform(WM_SETFONT, reinterpret_cast<WPARAM>(font_.Handle()), 0);
  // frameProc_ now receives messages first; chained_ keeps the procedure it replaced, both for
  // forwarding and for the destructor to put back.
  chained_ = SetWindowProc(Handle(), &frameProc_);
}

LRESULT TWinControl::FrameProc::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Handling a message can delete the control, and this object with it, so alive is tested before
  // owner_ is read again. The border is redrawn after each paint because the background erase
  // fills the whole widget, border included.
  QPointer<QWidget> alive(&owner_);
  LRESULT r = owner_.chained_->WndProc(hwnd, msg, wParam, lParam);
  if (msg == WM_PAINT && alive && owner_.NcInset() > 0 && IsWindow(hwnd)) owner_.chained_->WndProc(hwnd, WM_NCPAINT, 1, 0);
  return r;
}

// The widths here must match what PaintClassicBorders draws. WS_BORDER with WS_EX_CLIENTEDGE gives
// 1 + 2 = 3 pixels on each side.
int TWinControl::NcInset() const {
  auto style = static_cast<DWORD>(GetWindowLong(Handle(), GWL_STYLE));
  auto exStyle = static_cast<DWORD>(GetWindowLong(Handle(), GWL_EXSTYLE));
  int inset = 0;
  if (style & WS_BORDER) inset += 1;
  if (exStyle & WS_EX_CLIENTEDGE) inset += 2;
  if (exStyle & WS_EX_STATICEDGE) inset += 1;
  return inset;
}

// With an inset of 3, a 100 x 20 control has a client area of 94 x 14. A control smaller than its
// borders gets an empty rectangle instead of a negative size.
RECT TWinControl::ClientRect() const {
  int i = NcInset();
  return RECT{0, 0, std::max(width() - 2 * i, 0), std::max(height() - 2 * i, 0)};
}

void TWinControl::PrepareClientDC(HDC dc) const {
  int i = NcInset();
  if (i == 0) return;
  // The origin moves first because IntersectClipRect takes logical coordinates; in the other order
  // the clip would sit over the top and left border.
  SetViewportOrgEx(dc, i, i, nullptr);
  RECT c = ClientRect();
  IntersectClipRect(dc, c.left, c.top, c.right, c.bottom);
}

template <typename Deliver>
void TWinControl::ToClient(QMouseEvent* e, Deliver deliver) {
  // With an inset of 3, a press at (10, 8) is delivered as (7, 5), and one on the top or left
  // border has a negative coordinate. Scene and global positions stay as they were. The copy lives
  // on the stack, so deliver must not keep the pointer.
  int i = NcInset();
  if (i == 0) {
    deliver(e);
    return;
  }
  QPointF local = e->position() - QPointF(i, i);
  QMouseEvent copy(e->type(), local, e->scenePosition(), e->globalPosition(), e->button(), e->buttons(),
                   e->modifiers(), e->pointingDevice());
  deliver(&copy);
}

bool TWinControl::event(QEvent* e) {
  if ((e->type() == QEvent::ShortcutOverride || e->type() == QEvent::KeyPress) && HandleCreated()) {
    auto* k = static_cast<QKeyEvent*>(e);
    bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
    bool tab = k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab;
    if (enter || tab || k->key() == Qt::Key_Escape) {
      // The control's own answer decides: DLGC_WANTALLKEYS claims all three keys, DLGC_WANTTAB
      // only Tab, and either push-button code only Enter. Escape therefore needs DLGC_WANTALLKEYS.
      LRESULT code = Perform(WM_GETDLGCODE, 0, 0);
      bool wants = (code & DLGC_WANTALLKEYS) || (tab && (code & DLGC_WANTTAB)) ||
                   (enter && (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)));
      // Accepting the override makes Qt deliver the key as an ordinary key press instead of
      // running a shortcut bound to it.
      if (wants && e->type() == QEvent::ShortcutOverride) {
        e->accept();
        return true;
      }
      // QWidget::event would use Tab to move the focus before keyPressEvent saw it, so the key is
      // handed over directly.
      if (wants && tab) {
        keyPressEvent(k);
        return true;
      }
    }
  }
  return MsgWindow::event(e);
}

void TWinControl::mousePressEvent(QMouseEvent* e) {
  ToClient(e, [this](QMouseEvent* c) { MsgWindow::mousePressEvent(c); });
}

void TWinControl::mouseReleaseEvent(QMouseEvent* e) {
  ToClient(e, [this](QMouseEvent* c) { MsgWindow::mouseReleaseEvent(c); });
}

void TWinControl::mouseDoubleClickEvent(QMouseEvent* e) {
  ToClient(e, [this](QMouseEvent* c) { MsgWindow::mouseDoubleClickEvent(c); });
}

void TWinControl::mouseMoveEvent(QMouseEvent* e) {
  ToClient(e, [this](QMouseEvent* c) { MsgWindow::mouseMoveEvent(c); });
}

TWinControl::~TWinControl() {
  font_.OnChange = nullptr;
  // frameProc_ is a member and dies before the MsgWindow base does, so the old procedure must be
  // back in place before the window is destroyed.
  if (Handle()) SetWindowProc(Handle(), chained_);
  // The window goes here, before the brush it may still answer with.
  Destroy();
}

void TWinControl::SetBounds(int left, int top, int w, int h) { setGeometry(left, top, w, h); }

void TWinControl::SetColor(TColor color) {
  if (color_ == color) return;
  StoreColor(color);
  Invalidate();
}

// Dropping the brush is enough: WndProc makes one in the new colour the next time a child asks for
// it.
void TWinControl::StoreColor(TColor color) {
  color_ = color;
  brush_.reset();
}

std::string TWinControl::Caption() const { return GetWindowText(Handle()); }

void TWinControl::SetCaption(std::string_view caption) {
  // Setting the same text again sends no CM_TEXTCHANGED and causes no repaint. Otherwise the text
  // is stored first, so a handler of the message reads the new caption.
  if (Caption() == caption) return;
  SetWindowText(Handle(), caption);
  Perform(CM_TEXTCHANGED, 0, 0);
  Invalidate();
}

void TWinControl::SetTabStop(bool tabStop) {
  if (tabStop_ == tabStop) return;
  tabStop_ = tabStop;
  setFocusPolicy(tabStop ? Qt::TabFocus : Qt::NoFocus);
  Perform(CM_TABSTOPCHANGED, 0, 0);
}

bool TWinControl::Focused() const { return Handle() && GetFocus() == Handle(); }

void TWinControl::SetFocus() { plat::SetFocus(Handle()); }

LRESULT TWinControl::Perform(UINT msg, WPARAM wParam, LPARAM lParam) {
  return SendMessage(Handle(), msg, wParam, lParam);
}

void TWinControl::Invalidate() {
  if (HandleCreated()) InvalidateRect(Handle(), nullptr, true);
}

void TWinControl::Repaint() {
  if (!HandleCreated()) return;
  InvalidateRect(Handle(), nullptr, true);
  UpdateWindow(Handle());
}

void TWinControl::Click() {
  // Events are optional. Calling an empty std::function throws, so this hook and the ones below
  // test theirs first.
  if (OnClick) OnClick(this);
}

void TWinControl::DblClick() {
  if (OnDblClick) OnDblClick(this);
}

void TWinControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
}

void TWinControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
}

void TWinControl::MouseMove(TShiftState shift, int x, int y) {
  if (OnMouseMove) OnMouseMove(this, shift, x, y);
}

void TWinControl::KeyDown(WORD& key, TShiftState shift) {
  if (OnKeyDown) OnKeyDown(this, key, shift);
}

void TWinControl::KeyUp(WORD& key, TShiftState shift) {
  if (OnKeyUp) OnKeyUp(this, key, shift);
}

void TWinControl::KeyPress(char32_t& key) {
  if (OnKeyPress) OnKeyPress(this, key);
}

void TWinControl::PaintWindow(HDC) {}

void TWinControl::FontChanged() { Invalidate(); }

namespace {

// The classic borders: a black line, a sunken static edge, a sunken client edge.
void PaintClassicBorders(HWND hwnd, int width, int height) {
  // The rectangle shrinks after each border, by InflateRect or by BF_ADJUST, so that several
  // styles nest from the outside in.
  HDC dc = GetWindowDC(hwnd);
  RECT r{0, 0, width, height};
  auto style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
  auto exStyle = static_cast<DWORD>(GetWindowLong(hwnd, GWL_EXSTYLE));
  if (style & WS_BORDER) {
    FrameSolid(dc, r, RGB(0, 0, 0));
    InflateRect(r, -1, -1);
  }
  if (exStyle & WS_EX_CLIENTEDGE) DrawEdge(dc, r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  if (exStyle & WS_EX_STATICEDGE) DrawEdge(dc, r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
  ReleaseDC(hwnd, dc);
}

TMouseButton ButtonOf(UINT downOrUp, UINT left, UINT right) {
  return downOrUp == left ? mbLeft : downOrUp == right ? mbRight : mbMiddle;
}

}  // namespace

void TWinControl::ButtonDown(HWND hwnd, UINT msg, WPARAM wParam, int x, int y) {
  bool dbl = msg == WM_LBUTTONDBLCLK || msg == WM_RBUTTONDBLCLK || msg == WM_MBUTTONDBLCLK;
  // The double-click codes lie a fixed distance above their press codes: 0x203 - 2 = 0x201 for the
  // left button, 0x206 - 2 = 0x204 for the right.
  UINT down = dbl ? msg - (WM_LBUTTONDBLCLK - WM_LBUTTONDOWN) : msg;
  TMouseButton b = ButtonOf(down, WM_LBUTTONDOWN, WM_RBUTTONDOWN);
  QPointer<QWidget> alive(this);
  // With the capture held, the release arrives here even when the pointer has left the control;
  // ButtonUp relies on this to clear clicked_.
  if (controlStyle_ & csCaptureMouse) SetCapture(hwnd);
  if (b == mbLeft && (controlStyle_ & csClickEvents)) {
    // A double click does not arm clicked_, so the release that follows it raises no second Click.
    if (dbl) DblClick(); else clicked_ = true;
  }
  if (alive) MouseDown(b, MouseShift(wParam) | (dbl ? TShiftState{ssDouble} : TShiftState{0}), x, y);
}

LRESULT TWinControl::ButtonUp(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
  QPointer<QWidget> alive(this);
  TMouseButton b = ButtonOf(msg, WM_LBUTTONUP, WM_RBUTTONUP);
  if ((controlStyle_ & csCaptureMouse) && GetCapture() == hwnd) ReleaseCapture();
  if (b == mbLeft && clicked_) {
    // Cleared before Click, so a handler that runs a nested message loop cannot have the same
    // press counted twice.
    clicked_ = false;
    // Releasing outside cancels the click. PtInRect leaves out the right and bottom edges, so x =
    // 75 is already outside a client area 75 wide.
    if (PtInRect(ClientRect(), POINT{x, y})) Click();
  }
  if (alive) MouseUp(b, MouseShift(wParam), x, y);
  if (alive && msg == WM_RBUTTONUP) return DefaultHandler(hwnd, msg, wParam, lParam);   // context menu
  return 0;
}

// A key goes on to the default handling unless the handlers cleared it.
LRESULT TWinControl::KeyMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_CHAR) {
    char32_t c = static_cast<char32_t>(wParam);
    KeyPress(c);
    if (c == 0) return 0;
    // The character goes on as the handler left it, so a handler can replace it as well as swallow
    // it.
    return DefaultHandler(hwnd, msg, c, lParam);
  }
  WORD key = static_cast<WORD>(wParam);
  if (msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN) KeyDown(key, KeyboardShift());
  else KeyUp(key, KeyboardShift());
  if (key == 0) return 0;
  return DefaultHandler(hwnd, msg, key, lParam);
}

LRESULT TWinControl::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Without csDoubleClicks the second press of a quick pair counts as a plain press, so each press
  // can give its own Click.
  if (!(controlStyle_ & csDoubleClicks) &&
      (msg == WM_LBUTTONDBLCLK || msg == WM_RBUTTONDBLCLK || msg == WM_MBUTTONDBLCLK))
    msg -= WM_LBUTTONDBLCLK - WM_LBUTTONDOWN;
  int x = GET_X_LPARAM(lParam);
  int y = GET_Y_LPARAM(lParam);
  switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
      ButtonDown(hwnd, msg, wParam, x, y);
      return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
      return ButtonUp(hwnd, msg, wParam, lParam);
    case WM_MOUSEMOVE:
      MouseMove(MouseShift(wParam), x, y);
      return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP:
    case WM_CHAR:
      return KeyMessage(hwnd, msg, wParam, lParam);
    case WM_SETFOCUS:
      if (OnEnter) OnEnter(this);
      return 0;
    case WM_KILLFOCUS:
      if (OnExit) OnExit(this);
      return 0;
    case WM_ENABLE:
      // Sent as a component message so that derived controls can react to CM_ENABLEDCHANGED in
      // their own WndProc.
      Perform(CM_ENABLEDCHANGED, 0, 0);
      return 0;
    case CM_ENABLEDCHANGED:
      Invalidate();
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, ps);
      if (dc) {
        PrepareClientDC(dc);
        PaintWindow(dc);
      }
      // EndPaint is paired with BeginPaint even when no device context was had.
      EndPaint(hwnd, ps);
      return 0;
    }
    case WM_ERASEBKGND:
      if (wParam) FillSolid(reinterpret_cast<HDC>(wParam), RECT{0, 0, width(), height()}, color_);
      return 1;
    case WM_NCPAINT:
      PaintClassicBorders(hwnd, width(), height());
      return 0;
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
      // Made at the first request and kept until the colour changes. The control still owns the
      // brush it returns, so the asker must not delete it.
      if (!brush_) brush_.reset(CreateSolidBrush(ColorToRGB(color_)));
      if (wParam) {
        SetTextColor(reinterpret_cast<HDC>(wParam), ColorToRGB(font_.Color()));
        SetBkColor(reinterpret_cast<HDC>(wParam), ColorToRGB(color_));
      }
      return reinterpret_cast<LRESULT>(brush_.get());
    case WM_CONTEXTMENU:
      // The QPointer turns null when the menu is deleted elsewhere, and the message then takes the
      // default route. Its coordinates are screen positions, as popup expects.
      if (popupMenu_) {
        popupMenu_->popup(QPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
        return 0;
      }
      break;
    default:
      break;
  }
  return DefaultHandler(hwnd, msg, wParam, lParam);
}

ParentBrush::ParentBrush(HWND control, HDC dc, UINT ctlColorMessage) {
  HWND parent = GetParent(control);
  if (parent) brush_ = reinterpret_cast<HBRUSH>(SendMessage(parent, ctlColorMessage, reinterpret_cast<WPARAM>(dc), control));
  // A brush from the parent is only borrowed. One made below belongs to owned_, so get() is valid
  // only while this object lives.
  if (brush_) return;
  QWidget* w = WidgetOf(control);
  QWidget* pw = w ? w->parentWidget() : nullptr;
  TColor face = ColorToRGB(clBtnFace);
  QColor c = pw ? pw->palette().color(QPalette::Window) : QColor(GetRValue(face), GetGValue(face), GetBValue(face));
  owned_.reset(CreateSolidBrush(RGB(c.red(), c.green(), c.blue())));
  brush_ = owned_.get();
}

void FillSolid(HDC dc, const RECT& r, TColor color) {
  GdiHandle brush(CreateSolidBrush(color));
  FillRect(dc, r, brush.get());
}

void FrameSolid(HDC dc, const RECT& r, TColor color) {
  GdiHandle brush(CreateSolidBrush(color));
  FrameRect(dc, r, brush.get());
}

void SolidLine(HDC dc, int x1, int y1, int x2, int y2, TColor color) {
  GdiHandle pen(CreatePen(PS_SOLID, 1, color));
  // Declared after the pen, so the device context is restored before the pen is deleted; GDI
  // objects must not be deleted while selected.
  DcSaver saved(dc, pen.get());
  MoveToEx(dc, x1, y1, nullptr);
  LineTo(dc, x2, y2);
}

}  // namespace zenterm
