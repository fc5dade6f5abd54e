// Cursors, capture, mouse tracking, synthesised input and the application's input watch.
#include "platform/input.h"

#include <QApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QFile>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWheelEvent>
#include <map>

#include "platform/input_internal.h"
#include "platform/keystate.h"
#include "platform/msgwindow_internal.h"
#include "platform/vkeys.h"

namespace plat {

// Lets message-based input code run on Qt: it holds the current cursor and the capture window, and
// turns Qt key and mouse events into window messages for the pre-dispatch hook. One event filter
// on the application records the key state first, then builds a message for plain widgets; when
// the hook answers true, the event stops there. Synthesised input is sent as Qt events, so it
// passes the same filter and changes the same key state as real input. Hover and leave requests
// live in each window's state and are answered by posted messages. The globals have no locking, so
// calls belong on the GUI thread.
class Cursor {
 public:
  explicit Cursor(QCursor c, bool standard = false) : q(std::move(c)), stock(standard) {}
  QCursor q;
  // True for the shared cursors of LoadCursor, which DestroyCursor must leave alive because other
  // callers hold the same pointer.
  bool stock;
};

namespace {

// Becomes null by itself when the widget is destroyed, so SetCursor then changes no widget.
QPointer<QWidget> g_cursorTarget;
// Not owned: DestroyCursor resets it when the current cursor is deleted, so GetCursor and the next
// SetCursor don't return a dangling pointer.
HCURSOR g_cursor = nullptr;
// A handle, not a pointer, so it can outlast its window; GetCapture drops it once IsWindow says
// no.
HWND g_capture = 0;
QPointer<QWidget> g_hover;        // where synthesised mouse input last was
// Raised before each synthesised mouse or key event. Such events are locals that may land on the
// same address, and the differing stamp keeps InputFilter::Propagated from taking two of them for
// one.
unsigned long g_stamp = 1;        // timestamps of synthesised events

Qt::CursorShape ShapeOf(std::uintptr_t id) {
  switch (id) {
    case IDC_IBEAM: return Qt::IBeamCursor;
    case IDC_WAIT: return Qt::WaitCursor;
    case IDC_CROSS: return Qt::CrossCursor;
    case IDC_UPARROW: return Qt::UpArrowCursor;
    case IDC_SIZENWSE: return Qt::SizeFDiagCursor;
    case IDC_SIZENESW: return Qt::SizeBDiagCursor;
    case IDC_SIZEWE: return Qt::SizeHorCursor;
    case IDC_SIZENS: return Qt::SizeVerCursor;
    case IDC_SIZEALL: return Qt::SizeAllCursor;
    case IDC_NO: return Qt::ForbiddenCursor;
    case IDC_HAND: return Qt::PointingHandCursor;
    case IDC_APPSTARTING: return Qt::BusyCursor;
    case IDC_HELP: return Qt::WhatsThisCursor;
    default: return Qt::ArrowCursor;
  }
}

// The offscreen platform gets no real mouse grab. Capture still works there for synthesised input,
// because SendMouseInput redirects to the capture window itself.
bool IsGrabbingPlatform() { return QGuiApplication::platformName() != "offscreen"; }

// Where a hover timer fires: WM_MOUSEHOVER when the mouse still rests on the window.
void HoverFired(MsgWindow* w) {
  // The request may have been cancelled, the mouse may have left or the window may be going away
  // since the timer started; in each case nothing is posted. Clearing hoverArmed makes a request
  // good for one message, so the program must call TrackMouseEvent again for the next.
  auto& s = w->state();
  if (!s.hoverArmed || !s.mouseInside || s.destroyed) return;
  s.hoverArmed = false;
  WPARAM keys = detail::MouseKeyFlags(QGuiApplication::mouseButtons(), QGuiApplication::keyboardModifiers());
  PostMessage(s.hwnd, WM_MOUSEHOVER, keys,
              MAKELPARAM(static_cast<std::uint16_t>(s.lastMouse.x()), static_cast<std::uint16_t>(s.lastMouse.y())));
}

// Starts at the parent, so an object is not its own ancestor; a null object has none.
bool IsAncestor(QObject* maybeAncestor, QObject* o) {
  for (QObject* p = o ? o->parent() : nullptr; p; p = p->parent())
    if (p == maybeAncestor) return true;
  return false;
}

// A pop-up menu, the menu bar, a drop-down list or a completer's list runs its own keyboard and
// mouse, as a menu's own loop does where the programs come from: Esc, Enter and the letters are
// its own, and the program's hook sees none of them.
bool InOwnInputLoop(QObject* o) {
  // Walks up from the widget itself, so both the menu bar and anything inside it count. Other
  // widgets are judged by their top-level window: a child of a pop-up counts as well.
  if (!o->isWidgetType()) return false;
  auto* w = static_cast<QWidget*>(o);
  for (QWidget* p = w; p; p = p->parentWidget())
    if (qobject_cast<QMenuBar*>(p)) return true;
  return w->window()->windowType() == Qt::Popup;
}

// Sees every input event of the application: keeps the key state and Num Lock, and gives the
// pre-dispatch hook the input that reaches plain widgets (widget windows do that themselves),
// except what a menu or a drop-down list handles itself.
class InputFilter : public QObject {
 public:
  bool eventFilter(QObject* o, QEvent* e) override {
    switch (e->type()) {
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
        return OnKey(o, static_cast<QKeyEvent*>(e));
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove:
      case QEvent::Wheel:
        return OnMouse(o, static_cast<QInputEvent*>(e));
      case QEvent::ApplicationDeactivate:
        // Keys released while another application has the keyboard are not reported here, so keys
        // kept as down would seem held after the return.
        ForgetKeysDown();
        break;
      // A key let go while a modal window had the keyboard, or over a window it blocked, is
      // never seen here. Qt's own idea of the modifiers lags behind synthesised input, so the
      // keys seen down are taken as let go rather than asked of it again.
      case QEvent::WindowBlocked:
      case QEvent::WindowUnblocked:
        LetGoKeysSeenDown();
        break;
      default:
        break;
    }
    return false;
  }

 private:
  // An event Qt hands on to the parents of a widget that ignored it counts once.
  bool Propagated(QObject* o, QInputEvent* e) {
    // The address alone proves nothing, since a new event can reuse it; type, timestamp and a
    // receiver that encloses the last one must agree too. The four fields are then updated on
    // every call, so a chain through several parents is followed step by step.
    bool again = e == last_ && e->type() == lastType_ && e->timestamp() == lastStamp_ && IsAncestor(o, lastReceiver_);
    last_ = e;
    lastType_ = e->type();
    lastStamp_ = e->timestamp();
    lastReceiver_ = o;
    return again;
  }

  // A MsgWindow is left out because it runs the hook itself; letting it through would show the
  // hook the same input twice.
  static bool PlainWidget(QObject* o) {
    return o->isWidgetType() && !dynamic_cast<MsgWindow*>(o) && !InOwnInputLoop(o);
  }

  bool OnKey(QObject* o, QKeyEvent* e) {
    if (Propagated(o, e)) return false;
    bool down = e->type() == QEvent::KeyPress;
    int vk = detail::VirtualKeyOf(*e);
    // The state is recorded before the hook runs and for every receiver, menus and widget windows
    // included, so key queries made during handling already see this key. Releases that belong to
    // auto-repeat are skipped, as the key is still held.
    if (vk && !(e->isAutoRepeat() && !down)) SetKeySeenDown(vk, down);
    // Repeats are left out, or holding Num Lock would flip its state over and over.
    if (down && !e->isAutoRepeat()) NoteNumLock(e, vk);
    if (!vk || !PlainWidget(o)) return false;
    // Alt combinations and F10 travel as WM_SYS messages, the way Windows reports them.
    bool sys = (e->modifiers() & Qt::AltModifier) || vk == VK_F10;
    MSG m;
    m.hwnd = HandleOf(static_cast<QWidget*>(o));
    m.message = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    m.wParam = static_cast<WPARAM>(vk);
    m.lParam = detail::KeyLParam(*e, vk, down);
    if (RunPreDispatchHook(m)) return true;
    // Characters come from the press alone; a release yields just its key-up message.
    if (!down) return false;
    // One character message per code point, so a character beyond 0xFFFF is one message, not two
    // surrogates. They reuse the key's lParam, and if the hook takes any of them, the whole Qt key
    // event is swallowed and the widget types nothing.
    for (char32_t c : e->text().toStdU32String()) {
      // Qt gives the Delete key the text 0x7F, while Windows sends no WM_CHAR for it.
      if (c == 0x7F) continue;
      MSG cm = m;
      cm.message = sys ? WM_SYSCHAR : WM_CHAR;
      cm.wParam = c;
      if (RunPreDispatchHook(cm)) return true;
    }
    return false;
  }

  static void NoteNumLock(QKeyEvent* e, int vk) {
    if (vk == VK_NUMLOCK) {
      SetNumLockState(!IsNumLockOn());
      return;
    }
    if (!(e->modifiers() & Qt::KeypadModifier)) return;
    // A keypad digit means Num Lock is on; the same key moving the cursor means it is off.
    if ((vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) || vk == VK_DECIMAL) SetNumLockState(true);
    if ((vk >= VK_PRIOR && vk <= VK_DOWN) || vk == VK_INSERT || vk == VK_DELETE) SetNumLockState(false);
  }

  bool OnMouse(QObject* o, QInputEvent* e) {
    if (Propagated(o, e)) return false;
    UINT msg = 0;
    if (e->type() == QEvent::Wheel) {
      msg = WM_MOUSEWHEEL;
    } else {
      auto* me = static_cast<QMouseEvent*>(e);
      static const std::map<Qt::MouseButton, std::pair<int, UINT>> kButtons = {
          {Qt::LeftButton, {VK_LBUTTON, WM_LBUTTONDOWN}},
          {Qt::RightButton, {VK_RBUTTON, WM_RBUTTONDOWN}},
          {Qt::MiddleButton, {VK_MBUTTON, WM_MBUTTONDOWN}},
      };
      auto it = kButtons.find(me->button());
      if (e->type() == QEvent::MouseMove) {
        msg = WM_MOUSEMOVE;
      } else if (it != kButtons.end()) {
        // A double click counts as a press, so the button is noted as down until its release.
        bool press = e->type() != QEvent::MouseButtonRelease;
        SetKeySeenDown(it->second.first, press);
        UINT base = it->second.second;
        // Windows numbers each button's messages down, up, double click in a row: WM_RBUTTONDOWN +
        // 1 is WM_RBUTTONUP and + 2 is WM_RBUTTONDBLCLK.
        msg = e->type() == QEvent::MouseButtonPress ? base : press ? base + 2 : base + 1;
      }
    }
    // A button outside the table leaves msg at 0 and never reaches the hook. For menus and widget
    // windows the work ends here, with the button state already recorded.
    if (!msg || !PlainWidget(o)) return false;
    auto* w = static_cast<QWidget*>(o);
    auto* pe = static_cast<QSinglePointEvent*>(e);
    QPoint local = pe->position().toPoint();
    QPoint global = pe->globalPosition().toPoint();
    MSG m;
    m.hwnd = HandleOf(w);
    m.message = msg;
    WPARAM keys = detail::MouseKeyFlags(pe->buttons(), pe->modifiers());
    if (msg == WM_MOUSEWHEEL) {
      int delta = static_cast<QWheelEvent*>(e)->angleDelta().y();
      // The signed step goes into the high word as 16 bits: -120, one notch towards the user,
      // becomes 0xFF88. Unlike the other mouse messages, the wheel carries screen coordinates in
      // lParam.
      m.wParam = MAKEWPARAM(static_cast<std::uint16_t>(keys), static_cast<std::uint16_t>(static_cast<std::int16_t>(delta)));
      m.lParam = MAKELPARAM(static_cast<std::uint16_t>(global.x()), static_cast<std::uint16_t>(global.y()));
    } else {
      m.wParam = keys;
      // Client coordinates may be negative during a drag; -5 is stored as 0xFFFB, and a reader
      // must sign-extend the word to get it back.
      m.lParam = MAKELPARAM(static_cast<std::uint16_t>(local.x()), static_cast<std::uint16_t>(local.y()));
    }
    m.pt = POINT{global.x(), global.y()};
    return RunPreDispatchHook(m);
  }

  QEvent* last_ = nullptr;
  QEvent::Type lastType_ = QEvent::None;
  quint64 lastStamp_ = 0;
  // Guarded: the receiver may be gone by the next event, which can reuse the old event's address.
  QPointer<QObject> lastReceiver_;
};

}  // namespace

namespace detail {

void EnsureInputFilter() {
  static InputFilter* filter = nullptr;
  // Without an application object nothing is remembered, so a later call can still install the
  // filter. Once installed, further calls do nothing; a second filter would run the hook twice.
  if (filter || !QCoreApplication::instance()) return;
  filter = new InputFilter;
  filter->setParent(QCoreApplication::instance());
  QCoreApplication::instance()->installEventFilter(filter);
}

void SetCursorTarget(QWidget* widget) { g_cursorTarget = widget; }

QWidget* CaptureWidget() { return g_capture ? WidgetOf(g_capture) : nullptr; }

// Ends a pending hover along with the visit. A leave request is disarmed before its message is
// posted, so it yields one WM_MOUSELEAVE and must be asked for again.
void NoteMouseLeft(MsgWindow& w) {
  auto& s = w.state();
  s.mouseInside = false;
  if (s.hoverTimer) s.hoverTimer->stop();
  s.hoverArmed = false;
  if (!s.leaveArmed) return;
  s.leaveArmed = false;
  PostMessage(s.hwnd, WM_MOUSELEAVE, 0, 0);
}

}  // namespace detail

HCURSOR LoadCursor(std::uintptr_t id) {
  static auto* standard = new std::map<std::uintptr_t, Cursor*>;   // shared for the program's life
  // One entry per id. An id ShapeOf doesn't know gets an entry of its own with the arrow shape, so
  // the result is never null.
  auto& c = (*standard)[id];
  if (!c) c = new Cursor(QCursor(ShapeOf(id)), true);
  return c;
}

HCURSOR LoadCursorFromFile(std::string_view path) {
  QFile f(QString::fromUtf8(path.data(), static_cast<int>(path.size())));
  if (!f.open(QIODevice::ReadOnly)) return nullptr;
  QByteArray bytes = f.readAll();
  QImage img;
  // With -1 Qt places the hot spot at the centre of the picture, which is what files other than
  // .cur get.
  int hotX = -1, hotY = -1;
  // A .cur is an .ico whose first entry carries the hot spot.
  if (bytes.size() >= 22 && bytes[0] == 0 && bytes[1] == 0 && bytes[2] == 2 && bytes[3] == 0) {
    // After the 6-byte header, the first 16-byte entry holds the hot spot at offsets 10 and 12,
    // low byte first: bytes 0x10 0x00 give 16. Hence the minimum size of 22.
    hotX = static_cast<unsigned char>(bytes[10]) | (static_cast<unsigned char>(bytes[11]) << 8);
    hotY = static_cast<unsigned char>(bytes[12]) | (static_cast<unsigned char>(bytes[13]) << 8);
    QByteArray ico = bytes;
    // Type 1 marks an icon; with it the ICO reader accepts the copied data.
    ico[2] = 1;
    img = QImage::fromData(ico, "ICO");
  } else {
    img = QImage::fromData(bytes);
  }
  if (img.isNull()) return nullptr;
  // The caller owns this cursor and frees it with DestroyCursor.
  return new Cursor(QCursor(QPixmap::fromImage(img), hotX, hotY));
}

bool DestroyCursor(HCURSOR cursor) {
  if (!cursor) return false;
  if (cursor == g_cursor) g_cursor = nullptr;
  if (!cursor->stock) delete cursor;
  return true;
}

HCURSOR SetCursor(HCURSOR cursor) {
  HCURSOR old = g_cursor;
  g_cursor = cursor;
  // The capture window comes first, since it receives the mouse wherever the pointer is.
  QWidget* target = detail::CaptureWidget();
  if (!target) target = g_cursorTarget;
  // A null cursor hides the pointer. Qt widgets keep their own QCursor value, so a later
  // DestroyCursor doesn't disturb the shape on show.
  if (target) target->setCursor(cursor ? cursor->q : QCursor(Qt::BlankCursor));
  return old;
}

HCURSOR GetCursor() { return g_cursor; }

bool GetCursorPos(POINT& point) {
  QPoint p = QCursor::pos();
  point = POINT{p.x(), p.y()};
  return true;
}

bool SetCursorPos(int x, int y) {
  QCursor::setPos(x, y);
  return true;
}

HWND SetCapture(HWND hwnd) {
  HWND old = g_capture;
  if (old == hwnd) return old;
  QWidget* w = WidgetOf(hwnd);
  // An unknown handle leaves the present capture as it is.
  if (!w) return old;
  if (QWidget* prev = detail::CaptureWidget(); prev && IsGrabbingPlatform()) prev->releaseMouse();
  // Set before WM_CAPTURECHANGED is sent, because that call runs the old window's procedure at
  // once and GetCapture there must name the new holder.
  g_capture = hwnd;
  // Qt lets only visible widgets grab the mouse.
  if (IsGrabbingPlatform() && w->isVisible()) w->grabMouse();
  if (old && IsWindow(old)) SendMessage(old, WM_CAPTURECHANGED, 0, static_cast<LPARAM>(hwnd));
  return old;
}

bool ReleaseCapture() {
  HWND old = g_capture;
  if (!old) return true;
  if (QWidget* w = detail::CaptureWidget(); w && IsGrabbingPlatform()) w->releaseMouse();
  // Cleared after releaseMouse, which needs the widget looked up from it, and before the message,
  // so the handler finds no capture.
  g_capture = 0;
  if (IsWindow(old)) SendMessage(old, WM_CAPTURECHANGED, 0, 0);
  return true;
}

HWND GetCapture() {
  if (g_capture && !IsWindow(g_capture)) g_capture = 0;
  return g_capture;
}

bool TrackMouseEvent(TRACKMOUSEEVENT& t) {
  MsgWindow* w = MsgWindowOf(t.hwndTrack);
  if (!w || !w->HandleCreated()) return false;
  auto& s = w->state();
  // A query is answered first and overwrites the caller's flags with what is armed; nothing is
  // changed.
  if (t.dwFlags & TME_QUERY) {
    t.dwFlags = (s.leaveArmed ? DWORD{TME_LEAVE} : 0u) | (s.hoverArmed ? DWORD{TME_HOVER} : 0u);
    return true;
  }
  // Only the kinds named beside TME_CANCEL are dropped; the other stays armed.
  if (t.dwFlags & TME_CANCEL) {
    if (t.dwFlags & TME_LEAVE) s.leaveArmed = false;
    if (t.dwFlags & TME_HOVER) {
      s.hoverArmed = false;
      if (s.hoverTimer) s.hoverTimer->stop();
    }
    return true;
  }
  if (t.dwFlags & TME_LEAVE) {
    if (s.mouseInside) {
      s.leaveArmed = true;
    } else {
      PostMessage(s.hwnd, WM_MOUSELEAVE, 0, 0);   // not over the window at all
    }
  }
  if (t.dwFlags & TME_HOVER) {
    if (!s.hoverTimer) {
      // Made on first use and kept. The window is both the timer's parent and the connection's
      // context, so the timer dies with it and cannot fire into a deleted window.
      s.hoverTimer = new QTimer(w);
      s.hoverTimer->setSingleShot(true);
      QObject::connect(s.hoverTimer, &QTimer::timeout, w, [w] { HoverFired(w); });
    }
    s.hoverArmed = true;
    s.hoverAnchor = s.lastMouse;
    // Starting a running timer begins the wait anew, so a repeated request postpones the hover.
    // The default is 400 ms.
    s.hoverTimer->start(t.dwHoverTime == HOVER_DEFAULT ? 400 : static_cast<int>(t.dwHoverTime));
  }
  return true;
}

bool SendMouseInput(HWND hwnd, UINT message, int x, int y, WPARAM keys) {
  QWidget* w = WidgetOf(hwnd);
  if (!w) return false;
  detail::EnsureInputFilter();
  QPoint local(x, y);
  QPoint global = w->mapToGlobal(local);
  // sendEvent produces no enter or leave by itself, so they are made here whenever the target
  // changes, old window first. They follow the window named by the caller, even when another one
  // holds the capture.
  if (g_hover != w) {
    if (g_hover) {
      QEvent leave(QEvent::Leave);
      QCoreApplication::sendEvent(g_hover, &leave);
    }
    QEnterEvent enter(local, local, global);
    QCoreApplication::sendEvent(w, &enter);
    g_hover = w;
  }
  // The capture window gets the event with the point converted through the screen. With the named
  // window at screen x 100 and the capture window at 300, x = 10 becomes 110 on the screen and
  // -190 for the receiver.
  if (QWidget* cw = detail::CaptureWidget(); cw && cw != w) {
    w = cw;
    local = cw->mapFromGlobal(global);
  }
  // Shift and Ctrl count when either the key state or keys says so; Alt has no MK_ flag and comes
  // from the key state alone.
  Qt::KeyboardModifiers mods = KeyboardModifiers();
  if (keys & MK_SHIFT) mods |= Qt::ShiftModifier;
  if (keys & MK_CONTROL) mods |= Qt::ControlModifier;
  Qt::MouseButtons buttons;
  if (keys & MK_LBUTTON) buttons |= Qt::LeftButton;
  if (keys & MK_RBUTTON) buttons |= Qt::RightButton;
  if (keys & MK_MBUTTON) buttons |= Qt::MiddleButton;
  if (message == WM_MOUSEWHEEL) {
    int delta = GET_WHEEL_DELTA_WPARAM(keys);
    QWheelEvent ev(QPointF(local), QPointF(global), QPoint(), QPoint(0, delta), buttons, mods, Qt::NoScrollPhase, false);
    ev.setTimestamp(++g_stamp);
    QCoreApplication::sendEvent(w, &ev);
    return true;
  }
  QEvent::Type type = QEvent::MouseMove;
  Qt::MouseButton button = Qt::NoButton;
  switch (message) {
    case WM_MOUSEMOVE: break;
    case WM_LBUTTONDOWN: type = QEvent::MouseButtonPress; button = Qt::LeftButton; break;
    case WM_LBUTTONUP: type = QEvent::MouseButtonRelease; button = Qt::LeftButton; break;
    case WM_LBUTTONDBLCLK: type = QEvent::MouseButtonDblClick; button = Qt::LeftButton; break;
    case WM_RBUTTONDOWN: type = QEvent::MouseButtonPress; button = Qt::RightButton; break;
    case WM_RBUTTONUP: type = QEvent::MouseButtonRelease; button = Qt::RightButton; break;
    case WM_RBUTTONDBLCLK: type = QEvent::MouseButtonDblClick; button = Qt::RightButton; break;
    case WM_MBUTTONDOWN: type = QEvent::MouseButtonPress; button = Qt::MiddleButton; break;
    case WM_MBUTTONUP: type = QEvent::MouseButtonRelease; button = Qt::MiddleButton; break;
    case WM_MBUTTONDBLCLK: type = QEvent::MouseButtonDblClick; button = Qt::MiddleButton; break;
    default: return false;
  }
  // Qt's button set describes the moment after the event: a released button is taken out even if
  // the caller passed its flag, a pressed one is added even if not.
  if (type == QEvent::MouseButtonRelease) {
    buttons &= ~Qt::MouseButtons(button);
  } else if (button != Qt::NoButton) {
    buttons |= button;
  }
  QMouseEvent ev(type, QPointF(local), QPointF(global), button, buttons, mods);
  ev.setTimestamp(++g_stamp);
  QCoreApplication::sendEvent(w, &ev);
  return true;
}

bool SendKeyInput(HWND hwnd, int vk, bool down) {
  detail::EnsureInputFilter();
  // Without a target the key goes where the window system sends it: to an open popup first.
  QWidget* w = hwnd ? WidgetOf(hwnd) : nullptr;
  if (!hwnd) {
    QWidget* popup = QApplication::activePopupWidget();
    w = popup ? (popup->focusWidget() ? popup->focusWidget() : popup) : QApplication::focusWidget();
  }
  // Reached only without a handle; a handle that names no widget makes the call fail instead of
  // typing into some other window.
  if (!w && !hwnd) w = QApplication::activeWindow();
  if (!w) return false;
  Qt::KeyboardModifiers mods = KeyboardModifiers();
  // A modifier key's own event carries the state it leaves behind.
  Qt::KeyboardModifier own = vk == VK_SHIFT ? Qt::ShiftModifier
                           : vk == VK_CONTROL ? Qt::ControlModifier
                           : vk == VK_MENU ? Qt::AltModifier : Qt::NoModifier;
  // The filter updates the key state only during sendEvent below, so KeyboardModifiers doesn't
  // know of this key yet. Pressing Shift adds the flag here and releasing it removes it.
  if (own != Qt::NoModifier) mods.setFlag(own, down);
  detail::KeyInfo k = detail::QtKeyOf(vk, mods & Qt::ShiftModifier, mods & Qt::ControlModifier);
  if (!k.key) return false;
  if (k.keypad) mods |= Qt::KeypadModifier;
  // The 8 is the offset of X11 key codes, which KeyLParam takes off again: Esc has scan code 1,
  // goes out as 9 and comes back as 1. A key without a scan code goes out as 8, which KeyLParam
  // treats as none.
  QKeyEvent ev(down ? QEvent::KeyPress : QEvent::KeyRelease, k.key, mods, detail::ScanCodeOf(vk) + 8, 0, 0, k.text);
  ev.setTimestamp(++g_stamp);
  QCoreApplication::sendEvent(w, &ev);
  return true;
}

Qt::KeyboardModifiers KeyboardModifiers() {
  Qt::KeyboardModifiers m;
  if (IsKeyDown(VK_SHIFT)) m |= Qt::ShiftModifier;
  if (IsKeyDown(VK_CONTROL)) m |= Qt::ControlModifier;
  if (IsKeyDown(VK_MENU)) m |= Qt::AltModifier;
  return m;
}

// Only the key code and KEYEVENTF_KEYUP matter; the other arguments are ignored, and a key that
// finds no target is dropped silently.
void keybd_event(BYTE vk, BYTE, DWORD flags, std::uintptr_t) { SendKeyInput(0, vk, !(flags & KEYEVENTF_KEYUP)); }

}  // namespace plat
