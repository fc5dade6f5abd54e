// Window creation and management for every widget window, and the defaults of their procedures.
#include <QApplication>
#include <QPointer>
#include <QScreen>

#include "platform/input_internal.h"
#include "platform/keystate.h"
#include "platform/msgwindow_internal.h"
#include "platform/screen.h"
#include "platform/vkeys.h"

namespace plat {
namespace {

HWND g_focusTarget = 0;   // where SetFocus is moving the focus

// RECT's right and bottom lie one past the last pixel, so the differences are the width and height
// that QRect takes.
QRect ToQRect(const RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }
// QRect::right() is left + width - 1, so the exclusive edges are added up from the size instead.
// QRect(10, 20, 30, 40) gives {10, 20, 40, 60}, where right() would have given 39.
RECT ToRECT(const QRect& r) { return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

// An owned popup becomes a Qt::Tool like a tool window, which keeps it above its owner; an unowned
// popup is an ordinary Qt::Window.
Qt::WindowFlags TopLevelFlags(DWORD style, DWORD exStyle, bool owned) {
  Qt::WindowFlags f = (exStyle & WS_EX_TOOLWINDOW) ? Qt::Tool : (owned && (style & WS_POPUP)) ? Qt::Tool : Qt::Window;
  // WS_CAPTION is made of two bits, so both must be present. A style with WS_BORDER alone has one
  // of them and still gets no frame.
  if ((style & WS_CAPTION) != WS_CAPTION) f |= Qt::FramelessWindowHint;
  if (exStyle & WS_EX_TOPMOST) f |= Qt::WindowStaysOnTopHint;
  if (exStyle & WS_EX_NOACTIVATE) f |= Qt::WindowDoesNotAcceptFocus;
  return f;
}

// Does nothing for a child, or when the flag already has the wanted value, which spares the window
// a needless hide and show.
void SetStaysOnTop(QWidget* w, bool on) {
  if (!w->isWindow() || w->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == on) return;
  bool visible = w->isVisible();
  w->setWindowFlag(Qt::WindowStaysOnTopHint, on);
  if (visible) w->show();   // changing the flags hides a top-level window
}

// Setting *handled to true up front lets each case simply return its answer; a message that breaks
// out of the switch reaches the end, where it is reported as not handled. Plain Qt widgets come
// through here too, with mw null, so state() may be used only behind a check of mw.
LRESULT GuiDefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool* handled) {
  QWidget* widget = WidgetOf(hwnd);
  if (!widget) return 0;
  MsgWindow* mw = dynamic_cast<MsgWindow*>(widget);
  *handled = true;
  switch (msg) {
    case WM_PAINT:
      // A procedure that ignores WM_PAINT still needs its update region emptied and its background
      // erased, and BeginPaint does both. Without this pair the area would stay marked as invalid.
      if (mw) {
        PAINTSTRUCT ps;
        BeginPaint(hwnd, ps);
        EndPaint(hwnd, ps);
      }
      return 0;
    case WM_ERASEBKGND:
      // wParam carries the device context to fill. The answer is 1 even with no background brush,
      // so BeginPaint then leaves fErase false.
      if (mw && mw->state().background && wParam) {
        RECT rc;
        GetClientRect(hwnd, rc);
        FillRect(reinterpret_cast<HDC>(wParam), rc, mw->state().background);
      }
      return 1;
    case WM_SETCURSOR: {
      // The parent gets the first say, and its own default asks its parent in turn, so the
      // outermost window that answers nonzero decides the cursor. A top-level window does not ask
      // its owner.
      HWND parent = widget->isWindow() ? 0 : GetParent(hwnd);
      if (parent && SendMessage(parent, WM_SETCURSOR, wParam, lParam)) return 1;
      // The low word of lParam is the hit-test code; outside the client area the cursor is left
      // alone.
      if (LOWORD(static_cast<std::uintptr_t>(lParam)) != HTCLIENT) return 0;
      SetCursor(mw && mw->state().cursor ? mw->state().cursor : LoadCursor(IDC_ARROW));
      return 1;
    }
    case WM_CLOSE:
      if (mw) break;   // destroys the window
      widget->close();
      return 0;
    case WM_SYSCOMMAND: {
      QWidget* top = widget->window();
      // The low four bits of a system command are reserved for the system and must be masked off
      // before comparing: 0xF063 becomes 0xF060, which is SC_CLOSE.
      switch (wParam & 0xFFF0) {
        case SC_CLOSE: SendMessage(HandleOf(top), WM_CLOSE, 0, 0); break;
        case SC_MINIMIZE: top->showMinimized(); break;
        case SC_MAXIMIZE: top->showMaximized(); break;
        case SC_RESTORE: top->showNormal(); break;
        default: break;
      }
      return 0;
    }
    case WM_RBUTTONUP:
      if (mw) {
        // WM_RBUTTONUP has client coordinates while WM_CONTEXTMENU wants screen ones. The 16-bit
        // casts keep negative positions, found on a monitor left of the main one, within their
        // half of lParam: -5 is packed as 65531 and reads back as -5 when taken as signed.
        QPoint g = widget->mapToGlobal(QPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
        SendMessage(hwnd, WM_CONTEXTMENU, hwnd, MAKELPARAM(static_cast<std::uint16_t>(g.x()), static_cast<std::uint16_t>(g.y())));
      }
      return 0;
    case WM_CONTEXTMENU:
    case WM_MOUSEWHEEL:
      // Children leave these to their parent.
      if (!widget->isWindow() && widget->parentWidget()) return SendMessage(HandleOf(widget->parentWidget()), msg, wParam, lParam);
      return 0;
    case WM_SETFONT:
      if (mw) {
        mw->state().font = reinterpret_cast<HFONT>(wParam);
        // The low word of lParam is the sender's request to redraw at once with the new font.
        if (LOWORD(static_cast<std::uintptr_t>(lParam))) InvalidateRect(hwnd, nullptr, true);
      }
      return 0;
    case WM_GETFONT:
      return mw ? reinterpret_cast<LRESULT>(mw->state().font) : 0;
    case WM_NCHITTEST:
      return HTCLIENT;
    case WM_MOUSEACTIVATE:
      return 1;   // MA_ACTIVATE
    default:
      break;
  }
  *handled = false;
  return 0;
}

void TextChanged(HWND hwnd, const std::string& text) {
  if (QWidget* w = WidgetOf(hwnd)) {
    QString t = QString::fromStdString(text);
    // Setting an equal title is skipped, so a text change that came from the widget does not
    // bounce back to it.
    if (w->windowTitle() != t) w->setWindowTitle(t);
  }
}

void DestroyChildren(HWND hwnd) {
  QWidget* w = WidgetOf(hwnd);
  if (!w) return;
  // findChildren returns a list of its own, so the loop does not depend on the parent's child list
  // while windows are being destroyed. Direct children are enough here, and plain Qt widgets among
  // them are passed over.
  for (QWidget* child : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    auto* mw = dynamic_cast<MsgWindow*>(child);
    if (mw && mw->Handle()) DestroyWindow(mw->Handle());
  }
}

// The filter used by the painting functions: null for a plain Qt widget and also for a MsgWindow
// whose handle has not been created, so callers fall back to Qt's own update or give up.
MsgWindow* Painted(HWND hwnd) {
  MsgWindow* w = MsgWindowOf(hwnd);
  return w && w->HandleCreated() ? w : nullptr;
}

// What the window system says of a key nobody has seen go down or up here.
bool QueryKeyFromWindowSystem(int vk) {
  // Without a GUI application object there is no window system connection to ask, so every key
  // counts as up.
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
  switch (vk) {
    // Qt's modifiers do not tell left from right, so with either Ctrl key held all three codes
    // report down. The same goes for Shift and Alt.
    case VK_CONTROL: case VK_LCONTROL: case VK_RCONTROL:
      return QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier;
    case VK_SHIFT: case VK_LSHIFT: case VK_RSHIFT:
      return QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier;
    case VK_MENU: case VK_LMENU: case VK_RMENU:
      return QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier;
    case VK_LBUTTON:
      // Unlike queryKeyboardModifiers, mouseButtons does not ask the window system; it gives the
      // state as of the events Qt has processed so far.
      return QGuiApplication::mouseButtons() & Qt::LeftButton;
    case VK_RBUTTON:
      return QGuiApplication::mouseButtons() & Qt::RightButton;
    case VK_MBUTTON:
      return QGuiApplication::mouseButtons() & Qt::MiddleButton;
    case VK_CAPITAL:
      return detail::XServerCapsLockOn();
    default:
      return false;
  }
}

}  // namespace

namespace detail {

// Connects the window core to the widget code of this file. The work is done on the first call;
// later calls return at once, so it can be called wherever a handle is about to be needed.
void EnsureGuiHooks() {
  static bool done = false;
  if (done) return;
  done = true;
  GuiHooks hooks;
  hooks.defWindowProc = &GuiDefWindowProc;
  hooks.textChanged = &TextChanged;
  hooks.destroyChildren = &DestroyChildren;
  SetGuiHooks(hooks);
  SetLiveKeyQuery(&QueryKeyFromWindowSystem);
}

// Nonzero while SetFocus is at work, so code that runs during the activation can learn which
// window is about to get the focus.
HWND PendingFocus() { return g_focusTarget; }

// Puts the state of a window whose handle is gone to rest: nothing left to paint, no mouse
// tracking armed, no capture held.
void HandleRetired(MsgWindow& w) {
  auto& s = w.state();
  s.destroyed = true;
  s.invalid = QRegion();
  s.leaveArmed = s.hoverArmed = false;
  if (GetCapture() == s.hwnd) ReleaseCapture();
  // When the widget's destructor is already running, it must be neither hidden nor scheduled for a
  // second deletion.
  if (s.inDestructor) return;
  w.hide();
  // Widgets made by CreateWindowEx belong to the platform and are freed here; others belong to
  // whoever created them. deleteLater postpones the deletion to the event loop, so calls still
  // running on the widget can return first.
  if (s.platformOwned) w.deleteLater();
}

}  // namespace detail

// A MsgWindow has its own handle. Any other widget is registered the first time somebody asks, and
// later calls find that entry, so a widget keeps one handle for its lifetime.
HWND HandleOf(QWidget* widget) {
  if (!widget) return 0;
  if (auto* mw = dynamic_cast<MsgWindow*>(widget)) return mw->Handle();
  if (HWND h = detail::WindowOfObject(widget)) return h;
  detail::EnsureGuiHooks();
  HWND h = detail::RegisterWindow(nullptr, widget, widget->metaObject()->className(),
                                  widget->windowTitle().toStdString(), {});
  // The handle is captured by value because the widget can no longer be asked for it at that
  // point. Without this the table would keep an entry for a dead widget.
  QObject::connect(widget, &QObject::destroyed, [h] { detail::UnregisterWindow(h); });
  return h;
}

// Null for an unknown handle and for one whose object is not a widget, which is why the functions
// below test the result before use.
QWidget* WidgetOf(HWND hwnd) { return qobject_cast<QWidget*>(detail::WindowObject(hwnd)); }

MsgWindow* MsgWindowOf(HWND hwnd) { return dynamic_cast<MsgWindow*>(WidgetOf(hwnd)); }

HWND CreateWindowEx(DWORD exStyle, std::string_view className, std::string_view title, DWORD style, int x, int y,
                    int width, int height, HWND parent, WindowProc* proc, DWORD classStyle) {
  QWidget* parentWidget = parent ? WidgetOf(parent) : nullptr;
  bool child = style & WS_CHILD;
  // A child cannot exist without a valid parent. A top-level window whose parent handle is unknown
  // is created all the same, without an owner.
  if (child && !parentWidget) return 0;
  auto* w = new MsgWindow(parentWidget, className, classStyle);
  auto& s = w->state();
  s.platformOwned = true;
  s.style = style;
  s.exStyle = exStyle;
  if (!child) {
    // A QWidget with a parent would be embedded in it; the window flags make it a separate window,
    // and the parent then acts as its owner.
    w->setWindowFlags(TopLevelFlags(style, exStyle, parentWidget != nullptr));
    if (exStyle & WS_EX_NOACTIVATE) w->setAttribute(Qt::WA_ShowWithoutActivating);
  }
  // A default x overrides y as well, so (CW_USEDEFAULT, 50) ends up at (0, 0). In the same way a
  // default width discards the given height.
  if (x == CW_USEDEFAULT) x = y = 0;
  if (width == CW_USEDEFAULT) {
    width = 400;
    height = 300;
  }
  w->setGeometry(x, y, std::max(width, 0), std::max(height, 0));
  w->setEnabled(!(style & WS_DISABLED));
  HWND h = w->Handle();
  SetWindowText(h, title);
  // The procedure is installed before CreateHandle, so messages sent during creation already reach
  // it.
  if (proc) SetWindowProc(h, proc);
  if (!w->CreateHandle()) return 0;   // destroyed; the widget goes with it
  if (style & WS_VISIBLE) {
    w->show();
  } else {
    w->QWidget::setVisible(false);   // created hidden: no WM_SHOWWINDOW
  }
  // Showing the window runs message handlers, which may destroy it, so the handle is checked again
  // before it is returned.
  return IsWindow(h) ? h : 0;
}

// Returns whether the window was shown before the call, not whether the call succeeded. isHidden
// looks at the widget's own state, so a shown child of a hidden parent counts as shown.
bool ShowWindow(HWND hwnd, int command) {
  QWidget* w = WidgetOf(hwnd);
  if (!w) return false;
  bool was = !w->isHidden();
  bool noActivate = command == SW_SHOWNA || command == SW_SHOWNOACTIVATE || command == SW_SHOWMINNOACTIVE;
  // The attribute is borrowed for this one call and then put back, since a window created with
  // WS_EX_NOACTIVATE has it permanently.
  bool keepNoActivate = w->testAttribute(Qt::WA_ShowWithoutActivating);
  if (noActivate) w->setAttribute(Qt::WA_ShowWithoutActivating);
  switch (command) {
    case SW_HIDE: w->hide(); break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
      // A child has no minimized or maximized state of its own here, so it is simply shown.
      if (w->isWindow()) w->showMinimized(); else w->show();
      break;
    case SW_SHOWMAXIMIZED:
      if (w->isWindow()) w->showMaximized(); else w->show();
      break;
    case SW_RESTORE:
    case SW_SHOWNORMAL:
      if (w->isWindow() && (w->isMinimized() || w->isMaximized())) w->showNormal(); else w->show();
      break;
    default:
      w->show();
      break;
  }
  if (noActivate) w->setAttribute(Qt::WA_ShowWithoutActivating, keepNoActivate);
  return was;
}

bool IsWindowVisible(HWND hwnd) {
  QWidget* w = WidgetOf(hwnd);
  // isVisible also requires the ancestors to be visible, unlike the isHidden test in ShowWindow.
  return w && w->isVisible();
}

// Returns true if the window was disabled before, so false covers both an enabled window and an
// unknown handle.
bool EnableWindow(HWND hwnd, bool enable) {
  QWidget* w = WidgetOf(hwnd);
  if (!w) return false;
  bool wasDisabled = !w->isEnabled();
  w->setEnabled(enable);
  return wasDisabled;
}

bool IsWindowEnabled(HWND hwnd) {
  QWidget* w = WidgetOf(hwnd);
  return w && w->isEnabled();
}

bool IsIconic(HWND hwnd) {
  QWidget* w = WidgetOf(hwnd);
  return w && w->isMinimized();
}

bool IsZoomed(HWND hwnd) {
  QWidget* w = WidgetOf(hwnd);
  return w && w->isMaximized();
}

bool SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int width, int height, UINT flags) {
  QWidget* w = WidgetOf(hwnd);
  if (!w) return false;
  // Moving, resizing and restacking can run handlers that delete the widget; the guarded pointer
  // turns null then.
  QPointer<QWidget> guard(w);
  if (!(flags & SWP_NOZORDER)) {
    if (insertAfter == HWND_TOPMOST) {
      SetStaysOnTop(w, true);
      w->raise();
    } else if (insertAfter == HWND_NOTOPMOST) {
      SetStaysOnTop(w, false);
    } else if (insertAfter == HWND_TOP) {
      w->raise();
    } else if (insertAfter == HWND_BOTTOM) {
      w->lower();
    } else if (QWidget* above = WidgetOf(insertAfter)) {
      w->stackUnder(above);
    }
  }
  // For a top-level widget, move() places the frame while resize() sets the size inside it, so the
  // two are paired that way. Had geometry() been used, a window with a 30-pixel title bar and its
  // frame at y = 100 would read as y = 130 and slide down 30 pixels on a mere resize.
  QRect g = w->isWindow() ? QRect(w->frameGeometry().topLeft(), w->size()) : w->geometry();
  // g starts as the current rectangle, so whichever part the flags exclude keeps its present
  // value.
  if (!(flags & SWP_NOMOVE)) g.moveTopLeft(QPoint(x, y));
  if (!(flags & SWP_NOSIZE)) g.setSize(QSize(std::max(width, 0), std::max(height, 0)));
  if ((flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE)) {
    if (w->isWindow()) {
      w->move(g.topLeft());
      w->resize(g.size());
    } else {
      w->setGeometry(g);
    }
  }
  if (!guard) return true;
  if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
  if (flags & SWP_HIDEWINDOW) w->hide();
  // Hidden widgets get their resize events only when shown; the procedure hears of it now.
  if (MsgWindow* mw = MsgWindowOf(hwnd)) detail::SyncGeometry(*mw, false);
  return true;
}

bool MoveWindow(HWND hwnd, int x, int y, int width, int height, bool repaint) {
  // The 0 for insertAfter has no effect, because SWP_NOZORDER skips the restacking.
  bool ok = SetWindowPos(hwnd, 0, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
  if (ok && repaint) InvalidateRect(hwnd, nullptr, true);
  return ok;
}

bool BringWindowToTop(HWND hwnd) {
  QWidget* w = WidgetOf(hwnd);
  if (!w) return false;
  w->raise();
  return true;
}

bool GetWindowRect(HWND hwnd, RECT& rect) {
  QWidget* w = WidgetOf(hwnd);
  if (!w) return false;
  // A top-level rectangle includes the frame. A child's own position is relative to its parent, so
  // it is mapped to the screen.
  if (w->isWindow()) {
    rect = ToRECT(w->frameGeometry());
  } else {
    rect = ToRECT(QRect(w->mapToGlobal(QPoint(0, 0)), w->size()));
  }
  return true;
}

bool GetClientRect(HWND hwnd, RECT& rect) {
  QWidget* w = WidgetOf(hwnd);
  if (!w) return false;
  rect = RECT{0, 0, w->width(), w->height()};
  return true;
}

bool ClientToScreen(HWND hwnd, POINT& point) {
  QWidget* w = WidgetOf(hwnd);
  if (!w) return false;
  QPoint g = w->mapToGlobal(QPoint(point.x, point.y));
  point = POINT{g.x(), g.y()};
  return true;
}

bool ScreenToClient(HWND hwnd, POINT& point) {
  QWidget* w = WidgetOf(hwnd);
  if (!w) return false;
  QPoint l = w->mapFromGlobal(QPoint(point.x, point.y));
  point = POINT{l.x(), l.y()};
  return true;
}

HWND WindowFromPoint(POINT point) {
  QWidget* w = QApplication::widgetAt(point.x, point.y);
  // Finds widgets of this application alone, and gives a plain widget its handle if it had none.
  return w ? HandleOf(w) : 0;
}

// For a top-level window this is the owner, since CreateWindowEx passes the owner as the parent
// widget.
HWND GetParent(HWND hwnd) {
  QWidget* w = WidgetOf(hwnd);
  return w && w->parentWidget() ? HandleOf(w->parentWidget()) : 0;
}

HWND SetParent(HWND hwnd, HWND newParent) {
  QWidget* w = WidgetOf(hwnd);
  if (!w) return 0;
  QWidget* np = newParent ? WidgetOf(newParent) : nullptr;
  // An unknown new parent is refused before anything changes. The result 0 can therefore mean a
  // failure or that there was no parent before.
  if (newParent && !np) return 0;
  HWND old = w->parentWidget() ? HandleOf(w->parentWidget()) : 0;
  bool shown = !w->isHidden();
  QRect g = w->geometry();
  // The Qt::Window flag decides whether the widget is embedded or stands alone, so it must follow
  // the new parent. setParent also resets the position, hence the geometry saved before and set
  // again after it; the same numbers now count from the new parent's corner.
  w->setParent(np, np ? (w->windowFlags() & ~Qt::Window) : (w->windowFlags() | Qt::Window));
  w->setGeometry(g);
  if (shown) w->show();   // a new parent hides the widget
  return old;
}

bool IsChild(HWND parent, HWND hwnd) {
  QWidget* p = WidgetOf(parent);
  QWidget* w = WidgetOf(hwnd);
  if (!p || !w) return false;
  // The climb stops at the first top-level window, so an owned window is not a child of its owner,
  // and a window is not a child of itself.
  while (!w->isWindow()) {
    w = w->parentWidget();
    if (!w) return false;
    if (w == p) return true;
  }
  return false;
}

HWND SetFocus(HWND hwnd) {
  HWND old = GetFocus();
  if (!hwnd) {
    if (QWidget* f = QApplication::focusWidget()) f->clearFocus();
    return old;
  }
  QWidget* w = WidgetOf(hwnd);
  if (!w) return 0;
  // Focus in an inactive window activates it first, at once, as the programs expect.
  g_focusTarget = hwnd;
  QWidget* top = w->window();
  if (top->isVisible() && !top->isActiveWindow()) {
    top->activateWindow();
    // activateWindow is only a request to the window system, answered later; setActiveWindow makes
    // Qt treat the window as active right away, so that setFocus takes effect now.
    QApplication::setActiveWindow(top);
  }
  w->setFocus(Qt::OtherFocusReason);
  g_focusTarget = 0;
  return old;
}

HWND GetFocus() {
  QWidget* f = QApplication::focusWidget();
  return f ? HandleOf(f) : 0;
}

HWND GetActiveWindow() {
  QWidget* a = QApplication::activeWindow();
  return a ? HandleOf(a) : 0;
}

// Only this application's windows are known, so the result is 0 while another program is in front.
HWND GetForegroundWindow() { return GetActiveWindow(); }

bool SetForegroundWindow(HWND hwnd) {
  QWidget* w = WidgetOf(hwnd);
  if (!w) return false;
  w->window()->raise();
  w->window()->activateWindow();
  return true;
}

std::intptr_t GetWindowLong(HWND hwnd, int index) {
  MsgWindow* w = MsgWindowOf(hwnd);
  if (!w) return 0;
  auto& s = w->state();
  switch (index) {
    case GWL_STYLE: {
      // Visibility and enabling are read from the widget rather than from the stored style, whose
      // two bits date from creation or the last SetWindowLong.
      DWORD st = s.style & ~(WS_VISIBLE | WS_DISABLED);
      if (!w->isHidden()) st |= WS_VISIBLE;
      if (!w->isEnabled()) st |= WS_DISABLED;
      return static_cast<std::intptr_t>(st);
    }
    case GWL_EXSTYLE: return static_cast<std::intptr_t>(s.exStyle);
    case GWL_ID: return s.id;
    case GWLP_USERDATA: return s.userData;
    default: return 0;
  }
}

std::intptr_t SetWindowLong(HWND hwnd, int index, std::intptr_t value) {
  MsgWindow* w = MsgWindowOf(hwnd);
  if (!w) return 0;
  auto& s = w->state();
  // Read before the switch overwrites it, because the caller gets the previous value.
  std::intptr_t old = GetWindowLong(hwnd, index);
  switch (index) {
    // WS_VISIBLE and WS_DISABLED in the value do not show or disable the window; ShowWindow and
    // EnableWindow do that, and GetWindowLong ignores the stored bits.
    case GWL_STYLE: s.style = static_cast<DWORD>(value); break;
    case GWL_EXSTYLE:
      s.exStyle = static_cast<DWORD>(value);
      SetStaysOnTop(w, s.exStyle & WS_EX_TOPMOST);
      break;
    case GWL_ID: s.id = value; break;
    case GWLP_USERDATA: s.userData = value; break;
    default: return 0;
  }
  return old;
}

// ---- Painting ----

HDC GetDC(HWND hwnd) {
  if (!hwnd) return detail::CreateScreenDC();
  // The context draws on the window's lasting surface, the same one BeginPaint uses, but without
  // the clip to the update region.
  if (MsgWindow* w = MsgWindowOf(hwnd)) return gdi::CreateSurfaceDC(DeviceContext::Kind::Window, w->state().surface, hwnd);
  if (!IsWindow(hwnd)) return nullptr;
  // Plain widgets have no canvas of their own: a scratch one serves measuring.
  return gdi::CreateSurfaceDC(DeviceContext::Kind::Window, std::make_shared<Surface>(QImage(1, 1, QImage::Format_RGB32)), hwnd);
}

HDC GetWindowDC(HWND hwnd) { return GetDC(hwnd); }

// Each GetDC creates a new context, so each must be released here. The window is not needed for
// that, even if it is already gone.
int ReleaseDC(HWND, HDC dc) { return DeleteDC(dc) ? 1 : 0; }

HDC BeginPaint(HWND hwnd, PAINTSTRUCT& ps) {
  ps = PAINTSTRUCT{};
  MsgWindow* w = Painted(hwnd);
  if (!w) return nullptr;
  auto& s = w->state();
  // Region and erase flag are taken over and cleared before any message is sent, so an area
  // invalidated while painting stays recorded for the next paint instead of being lost.
  QRegion region = s.invalid;
  bool erase = s.erase;
  s.invalid = QRegion();
  s.erase = false;
  s.begunPaint = true;
  HDC dc = gdi::CreateSurfaceDC(DeviceContext::Kind::Window, s.surface, hwnd);
  // Drawing is clipped to the exact region, while rcPaint is merely its bounding box: with {0, 0,
  // 10, 10} and {50, 50, 60, 60} invalid, rcPaint is {0, 0, 60, 60} but the gap between them stays
  // untouched.
  gdi::Of(dc)->systemClip = region;
  ps.hdc = dc;
  ps.rcPaint = ToRECT(region.boundingRect());
  // fErase tells the painter that the background is still to be drawn, which is the case when the
  // procedure answered 0.
  if (erase) ps.fErase = SendMessage(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) == 0;
  return dc;
}

bool EndPaint(HWND hwnd, const PAINTSTRUCT& ps) {
  // hdc is null when BeginPaint found no window to paint, so there is nothing to finish.
  if (!ps.hdc) return false;
  DeleteDC(ps.hdc);
  // The drawing went to the surface; this asks Qt to refresh that part of the screen. The window
  // is looked up again, as the painter may have destroyed it.
  if (MsgWindow* w = MsgWindowOf(hwnd)) w->update(ToQRect(ps.rcPaint));
  return true;
}

bool InvalidateRect(HWND hwnd, const RECT* rect, bool erase) {
  QWidget* widget = WidgetOf(hwnd);
  if (!widget) return false;
  QRect r = rect ? ToQRect(*rect) : widget->rect();
  if (MsgWindow* w = Painted(hwnd)) {
    detail::InvalidateWindow(*w, QRegion(r), erase);
  } else {
    widget->update(r);
  }
  return true;
}

bool InvalidateRgn(HWND hwnd, HRGN region, bool erase) {
  if (!region) return InvalidateRect(hwnd, nullptr, erase);
  QWidget* widget = WidgetOf(hwnd);
  const RegionObj* rgn = gdi::Of(region);
  if (!widget || !rgn) return false;
  if (MsgWindow* w = Painted(hwnd)) {
    detail::InvalidateWindow(*w, rgn->rgn, erase);
  } else {
    widget->update(rgn->rgn);
  }
  return true;
}

bool ValidateRect(HWND hwnd, const RECT* rect) {
  MsgWindow* w = Painted(hwnd);
  if (!w) return false;
  auto& s = w->state();
  if (rect) {
    s.invalid -= QRegion(ToQRect(*rect));
  } else {
    s.invalid = QRegion();
  }
  // A pending erase applies to the invalid area, so it lapses once nothing is left of that area.
  if (s.invalid.isEmpty()) s.erase = false;
  return true;
}

// Reports the bounding box without validating anything. The last argument is ignored, so no erase
// message is sent from here.
bool GetUpdateRect(HWND hwnd, RECT* rect, bool) {
  MsgWindow* w = Painted(hwnd);
  if (!w) return false;
  if (rect) *rect = ToRECT(w->state().invalid.boundingRect());
  return !w->state().invalid.isEmpty();
}

bool UpdateWindow(HWND hwnd) {
  MsgWindow* w = Painted(hwnd);
  // A valid window without a canvas of its own counts as success, as Qt paints it in its own time.
  if (!w) return IsWindow(hwnd);
  detail::RunPaint(*w, false);
  return true;
}

bool RedrawWindow(HWND hwnd, const RECT* rect, HRGN region, UINT flags) {
  QWidget* widget = WidgetOf(hwnd);
  const RegionObj* rgn = gdi::Of(region);
  if (!widget || (region && !rgn)) return false;
  // A region takes precedence over rect; with neither, the whole window is meant.
  QRegion area = rgn ? rgn->rgn : QRegion(rect ? ToQRect(*rect) : widget->rect());
  std::vector<HWND> targets{hwnd};
  if (flags & RDW_ALLCHILDREN)
    // MsgWindow has no meta-object of its own, so findChildren<MsgWindow*> would
    // hand back every QWidget: check each child's real type.
    for (QWidget* child : widget->findChildren<QWidget*>())
      if (auto* c = dynamic_cast<MsgWindow*>(child); c && c->Handle() && !c->isWindow())
        targets.push_back(c->Handle());
  for (HWND h : targets) {
    MsgWindow* w = Painted(h);
    // The area is in the coordinates of hwnd and does not fit the children, so each of them is
    // redrawn whole.
    QRegion local = h == hwnd ? area : QRegion(WidgetOf(h)->rect());
    if (!w) {
      if (flags & RDW_INVALIDATE) WidgetOf(h)->update(local.boundingRect());
      continue;
    }
    // RDW_NOERASE wins when both erase flags are given.
    if (flags & RDW_INVALIDATE) detail::InvalidateWindow(*w, local, (flags & RDW_ERASE) && !(flags & RDW_NOERASE));
    if (flags & RDW_VALIDATE) {
      w->state().invalid -= local;
      if (flags & RDW_NOERASE) w->state().erase = false;
    }
    // Painting comes last, so it already covers what this call invalidated and leaves out what it
    // validated.
    if (flags & RDW_UPDATENOW) detail::RunPaint(*w, false);
  }
  return true;
}

}  // namespace plat
