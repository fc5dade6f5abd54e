/*
 * Turns mouse, keyboard and BM_ messages into presses, clicks and repaints for push buttons, radio
 * buttons and check boxes. The base WndProc tracks whether a press is under way and whether the
 * button looks down. A completed press goes through Notify back to the control as CN_COMMAND,
 * which calls the subclass's ButtonClicked. There a push button clicks, a radio button checks
 * itself and clears its siblings, and a check box steps to its next state. Handlers may delete the
 * control on the way, so a QPointer is tested before members are used again.
 */
#include "analysis/controls/button_control.h"

#include <QKeySequence>
#include <QShortcut>

#include "platform/vkeys.h"

namespace zenterm {

using namespace plat;

namespace {

// Caption text of a classic face: disabled text is etched.
void ClassicCaption(HDC dc, TWinControl& c, RECT r, UINT format) {
  DcSaver saved(dc, c.Font().Handle());
  SetBkMode(dc, TRANSPARENT);
  std::string caption = c.Caption();
  if (c.Enabled()) {
    SetTextColor(dc, ColorToRGB(c.Font().Color()));
    DrawText(dc, caption, r, format);
  } else {
    // The highlight copy goes first, one pixel right and down, so the gray text covers all but its
    // rim, which gives the etched look.
    RECT shadow = r;
    OffsetRect(shadow, 1, 1);
    SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
    DrawText(dc, caption, shadow, format);
    SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    DrawText(dc, caption, r, format);
  }
}

}  // namespace

TButtonControl::TButtonControl(QWidget* parent, std::string_view className, DWORD buttonType)
    : TWinControl(parent, className) {
  controlStyle_ = csDoubleClicks;   // pressing and clicking are the button window's own work
  SetWindowLong(Handle(), GWL_STYLE, WS_CHILD | WS_TABSTOP | buttonType);
  SetTabStop(true);
}

// Read from the window style on each call, not cached, so a BM_SETSTYLE takes effect at once, also
// for OwnerDrawn().
DWORD TButtonControl::ButtonType() const {
  return static_cast<DWORD>(GetWindowLong(Handle(), GWL_STYLE)) & BS_TYPEMASK;
}

// Packs the control id in the low word and the code in the high word, as WM_COMMAND has them. The
// parent's handler may delete this control, hence the test before CN_COMMAND.
void TButtonControl::Notify(WORD code) {
  HWND h = Handle();
  WPARAM w = MAKEWPARAM(static_cast<WORD>(GetWindowLong(h, GWL_ID)), code);
  QPointer<QWidget> alive(this);
  // A parent that is not one of ours hears of it the native way; ours reflect it back.
  HWND parent = GetParent(h);
  if (parent && !dynamic_cast<TWinControl*>(WidgetOf(parent))) SendMessage(parent, WM_COMMAND, w, static_cast<LPARAM>(h));
  if (alive) Perform(CN_COMMAND, w, static_cast<LPARAM>(h));
}

// The structure lives on this stack frame, so its address is valid only while CN_DRAWITEM is
// handled. Without a DC, as for a push or focus change outside WM_PAINT, one is borrowed and
// released after the drawing.
void TButtonControl::DrawItem(UINT action, HDC dc) {
  if (!OwnerDrawn() || !HandleCreated()) return;
  DRAWITEMSTRUCT dis;
  dis.CtlType = ODT_BUTTON;
  dis.CtlID = static_cast<UINT>(GetWindowLong(Handle(), GWL_ID));
  dis.itemAction = action;
  dis.itemState = (pushed_ ? ODS_SELECTED : 0u) | (Focused() ? ODS_FOCUS : 0u) | (Enabled() ? 0u : ODS_DISABLED);
  dis.hwndItem = Handle();
  dis.hDC = dc ? dc : GetDC(Handle());
  dis.rcItem = ClientRect();
  Perform(CN_DRAWITEM, 0, reinterpret_cast<LPARAM>(&dis));
  if (!dc) ReleaseDC(Handle(), dis.hDC);
}

// Both branches draw before returning, so the button is seen to go up before the click handler
// that Release calls starts its work.
void TButtonControl::SetPushed(bool pushed) {
  if (pushed_ == pushed) return;
  pushed_ = pushed;
  if (OwnerDrawn()) {
    DrawItem(ODA_SELECT, nullptr);
  } else {
    InvalidateRect(Handle(), nullptr, false);
    UpdateWindow(Handle());
  }
}

// tracking_ is cleared first because ReleaseCapture brings WM_CAPTURECHANGED, which must find no
// press left to cancel. The pushed state is saved before it is reset, since a click needs the
// button to be down at the end. Notify stays last because its handler may delete the control.
void TButtonControl::Release(bool click) {
  tracking_ = false;
  bool was = pushed_;
  SetPushed(false);
  if (GetCapture() == Handle()) ReleaseCapture();
  if (click && was) Notify(BN_CLICKED);
}

// The button messages of its state, check mark and style, and the programmatic click.
LRESULT TButtonControl::ButtonMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case BM_GETSTATE:
      // With the Win32 values, a checked button that is held down and has the focus answers 1 | 4
      // | 8 = 13.
      return static_cast<LRESULT>(check_ | (pushed_ ? WPARAM{BST_PUSHED} : WPARAM{0}) | (Focused() ? WPARAM{BST_FOCUS} : WPARAM{0}));
    case BM_SETSTATE:
      SetPushed(wParam != 0);
      return 0;
    case BM_GETCHECK:
      return static_cast<LRESULT>(check_);
    case BM_SETCHECK:
      check_ = wParam;
      if (!OwnerDrawn()) InvalidateRect(hwnd, nullptr, false);
      return 0;
    case BM_SETSTYLE: {
      auto style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
      SetWindowLong(hwnd, GWL_STYLE, (style & 0xFFFF0000u) | LOWORD(wParam));
      if (lParam) InvalidateRect(hwnd, nullptr, false);
      return 0;
    }
    case BM_CLICK:
      Notify(BN_CLICKED);
      return 0;
    default:
      return 0;
  }
}

LRESULT TButtonControl::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  QPointer<QWidget> alive(this);
  switch (msg) {
    case WM_LBUTTONDBLCLK:
      // Owner-drawn and radio buttons report a double click instead of a second press.
      if (ButtonType() == BS_OWNERDRAW || ButtonType() == BS_RADIOBUTTON) {
        Notify(BN_DOUBLECLICKED);
        break;
      }
      // For push buttons and check boxes the second press of a quick pair is a normal press, so
      // two fast clicks both count.
      [[fallthrough]];
    case WM_LBUTTONDOWN:
      if (!Focused()) SetFocus();
      if (!alive) return 0;
      SetCapture(hwnd);
      tracking_ = true;
      SetPushed(true);
      break;
    case WM_MOUSEMOVE:
      // Dragging off the button lifts it and dragging back presses it again. A space bar press
      // takes no capture, so mouse moves leave it alone.
      if (tracking_ && GetCapture() == hwnd) SetPushed(PtInRect(ClientRect(), p));
      break;
    case WM_LBUTTONUP:
      if (tracking_ && GetCapture() == hwnd) Release(PtInRect(ClientRect(), p));
      break;
    case WM_CAPTURECHANGED:
      if (tracking_ && static_cast<HWND>(lParam) != hwnd) {
        tracking_ = false;
        SetPushed(false);
      }
      break;
    case WM_KEYDOWN:
      // Key repeat sends more WM_KEYDOWN messages while the bar is held; tracking_ filters them
      // out.
      if (wParam == VK_SPACE && !tracking_) {
        tracking_ = true;
        SetPushed(true);
      }
      break;
    case WM_KEYUP:
      if (wParam == VK_SPACE && tracking_) Release(true);
      break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      if (msg == WM_KILLFOCUS && tracking_) Release(false);
      if (OwnerDrawn()) DrawItem(ODA_FOCUS, nullptr);
      else InvalidateRect(hwnd, nullptr, false);
      break;
    case WM_ENABLE:
      if (!OwnerDrawn()) InvalidateRect(hwnd, nullptr, false);
      break;
    case BM_GETSTATE:
    case BM_SETSTATE:
    case BM_GETCHECK:
    case BM_SETCHECK:
    case BM_SETSTYLE:
    case BM_CLICK:
      return ButtonMessage(hwnd, msg, wParam, lParam);
    case WM_GETDLGCODE:
      return DLGC_BUTTON;
    case WM_PAINT:
      if (OwnerDrawn()) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, ps);
        DrawItem(ODA_DRAWENTIRE, dc);
        EndPaint(hwnd, ps);
        return 0;
      }
      break;
    case CN_COMMAND:
      if (HIWORD(wParam) == BN_CLICKED) ButtonClicked();
      else if (HIWORD(wParam) == BN_DOUBLECLICKED) ButtonDoubleClicked();
      return 0;
    default:
      break;
  }
  if (!alive) return 0;
  return TWinControl::WndProc(hwnd, msg, wParam, lParam);
}

// ---- TButton ----

TButton::TButton(QWidget* parent, std::string_view className) : TButtonControl(parent, className, BS_PUSHBUTTON) {
  resize(75, 25);
}

// Defined here because the unique_ptr members need the complete QShortcut type to delete it, and
// the header only declares it.
TButton::~TButton() = default;

void TButton::SetButtonStyle(bool active) {
  DWORD want = active ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
  if (ButtonType() != want) Perform(BM_SETSTYLE, want, 1);
}

// Enter clicks the default button and Escape the cancel button anywhere in their window, unless
// the control with the focus wants the key itself.
void TButton::SetDefault(bool d) {
  default_ = d;
  SetButtonStyle(d || Focused());
  auto make = [this](QKeySequence key) {
    // The shortcut has both a Qt parent and a unique_ptr owner. The member is destroyed first, and
    // a deleted QObject leaves its parent's child list, so it is not deleted twice.
    auto s = std::make_unique<QShortcut>(key, this);
    s->setContext(Qt::WindowShortcut);
    QObject::connect(s.get(), &QShortcut::activated, [this] {
      if (isEnabled() && isVisible()) Click();
    });
    return s;
  };
  // Qt tells the main Enter key from the keypad's, so each gets a shortcut. A repeated
  // SetDefault(true) keeps the existing pair.
  if (d && !enter_) {
    enter_ = make(QKeySequence(Qt::Key_Return));
    keypadEnter_ = make(QKeySequence(Qt::Key_Enter | Qt::KeypadModifier));
  } else if (!d) {
    enter_.reset();
    keypadEnter_.reset();
  }
}

void TButton::SetCancel(bool c) {
  cancel_ = c;
  if (c && !escape_) {
    escape_ = std::make_unique<QShortcut>(QKeySequence(Qt::Key_Escape), this);
    escape_->setContext(Qt::WindowShortcut);
    QObject::connect(escape_.get(), &QShortcut::activated, [this] {
      if (isEnabled() && isVisible()) Click();
    });
  } else if (!c) {
    escape_.reset();
  }
}

LRESULT TButton::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_SETFOCUS:
      SetButtonStyle(true);
      break;
    case WM_KILLFOCUS:
      SetButtonStyle(default_);
      break;
    case WM_KEYDOWN:
      if (wParam == VK_RETURN) {
        // Clicks on key down, without the press and release of the space bar, and returns at once
        // because the handler may delete the button.
        Click();
        return 0;
      }
      break;
    case WM_GETDLGCODE:
      return DLGC_BUTTON | (Focused() || default_ ? LRESULT{DLGC_DEFPUSHBUTTON} : LRESULT{DLGC_UNDEFPUSHBUTTON});
    default:
      break;
  }
  return TButtonControl::WndProc(hwnd, msg, wParam, lParam);
}

void TButton::PaintWindow(HDC dc) {
  RECT r = ClientRect();
  FillSolid(dc, r, GetSysColor(COLOR_BTNFACE));
  bool active = Focused() || default_;
  if (active && Enabled()) {
    FrameSolid(dc, r, RGB(0, 0, 0));
    InflateRect(r, -1, -1);
  }
  RECT face = r;
  if (Pushed()) {
    FrameSolid(dc, face, GetSysColor(COLOR_BTNSHADOW));
    OffsetRect(face, 1, 1);
  } else {
    DrawEdge(dc, r, EDGE_RAISED, BF_RECT);
  }
  ClassicCaption(dc, *this, face, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  if (Focused()) {
    RECT f = ClientRect();
    InflateRect(f, -4, -4);
    DrawFocusRect(dc, f);
  }
}

// ---- TRadioButton ----

TRadioButton::TRadioButton(QWidget* parent, std::string_view className)
    : TButtonControl(parent, className, BS_RADIOBUTTON) {
  SetTabStop(false);   // a radio button is a tab stop while it is checked
  resize(113, 17);
}

// checked_ is set before anything is sent, so a nested call with the same value returns at once. A
// sibling being cleared stops after its BM_SETCHECK, so only the newly checked button goes on to
// CM_CHANGED and Click. The group is the radio buttons directly under one parent. Checking in code
// clicks just as the mouse does.
void TRadioButton::SetChecked(bool checked) {
  if (checked_ == checked) return;
  checked_ = checked;
  QPointer<QWidget> alive(this);
  SetTabStop(checked);
  Perform(BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
  if (!checked) return;
  if (QWidget* p = parentWidget())
    for (QWidget* w : p->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      if (auto* sibling = dynamic_cast<TRadioButton*>(w); sibling && sibling != this) sibling->SetChecked(false);
  if (!alive) return;
  Perform(CM_CHANGED, 0, 0);
  if (alive) Click();
}

void TRadioButton::PaintWindow(HDC dc) {
  RECT c = ClientRect();
  FillSolid(dc, c, ColorToRGB(Color()));
  int t = (c.bottom - 13) / 2;
  {
    GdiHandle ring(CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW)));
    GdiHandle inside(CreateSolidBrush(Pushed() || !Enabled() ? GetSysColor(COLOR_BTNFACE) : GetSysColor(COLOR_WINDOW)));
    // Declared after the pen and brush, so it is destroyed before them and they are deselected
    // before they are deleted.
    DcSaver saved(dc, ring.get(), inside.get());
    Ellipse(dc, 0, t, 12, t + 12);
  }
  if (checked_) {
    GdiHandle dotPen(CreatePen(PS_SOLID, 1, GetSysColor(COLOR_WINDOWTEXT)));
    GdiHandle dot(CreateSolidBrush(GetSysColor(COLOR_WINDOWTEXT)));
    DcSaver saved(dc, dotPen.get(), dot.get());
    Ellipse(dc, 4, t + 4, 8, t + 8);
  }
  RECT text{17, 0, c.right, c.bottom};
  ClassicCaption(dc, *this, text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
}

// ---- TCheckBox ----

TCheckBox::TCheckBox(QWidget* parent, std::string_view className) : TButtonControl(parent, className, BS_3STATE) {
  resize(97, 17);
}

// The cast relies on the enum order 0, 1, 2 matching BST_UNCHECKED, BST_CHECKED and
// BST_INDETERMINATE. A change made in code ends in Click too.
void TCheckBox::SetState(TCheckBoxState state) {
  if (state_ == state) return;
  state_ = state;
  QPointer<QWidget> alive(this);
  Perform(BM_SETCHECK, static_cast<WPARAM>(state), 0);
  if (alive) Click();
}

// With grayed allowed the cycle is unchecked, grayed, checked, unchecked; otherwise the grayed
// step is skipped. A box already grayed still moves on to checked.
void TCheckBox::Toggle() {
  switch (state_) {
    case cbUnchecked: SetState(allowGrayed_ ? cbGrayed : cbChecked); break;
    case cbChecked: SetState(cbUnchecked); break;
    case cbGrayed: SetState(cbChecked); break;
  }
}

void TCheckBox::Click() {
  QPointer<QWidget> alive(this);
  Perform(CM_CHANGED, 0, 0);
  if (alive) TButtonControl::Click();
}

void TCheckBox::PaintWindow(HDC dc) {
  RECT c = ClientRect();
  FillSolid(dc, c, ColorToRGB(Color()));
  int t = (c.bottom - 13) / 2;
  RECT box{0, t, 13, t + 13};
  DrawEdge(dc, box, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  FillSolid(dc, box, Pushed() || !Enabled() || state_ == cbGrayed ? GetSysColor(COLOR_BTNFACE) : GetSysColor(COLOR_WINDOW));
  if (state_ != cbUnchecked) {
    TColor tick = state_ == cbGrayed || !Enabled() ? GetSysColor(COLOR_BTNSHADOW) : GetSysColor(COLOR_WINDOWTEXT);
    for (int i = 0; i < 7; ++i) {
      // Seven short vertical strokes form the tick; their tops run t + 5, 6, 7, 8 and back through
      // 7 and 6 to 5.
      int y = i < 3 ? t + 5 + i : t + 9 - (i - 2);
      SolidLine(dc, 3 + i, y, 3 + i, y + 3, tick);
    }
  }
  RECT text{17, 0, c.right, c.bottom};
  ClassicCaption(dc, *this, text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
}

}  // namespace zenterm
