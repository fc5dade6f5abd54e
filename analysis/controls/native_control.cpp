/*
 * Puts a window procedure in front of a Qt widget: keys caught by the event filter are sent as
 * messages, and the widget acts on them only if they reach DefaultHandler. DispatchKey learns this
 * from flags that DefaultHandler sets, so each flag must be cleared before its SendMessage. Scroll
 * bar actions are held back likewise and carried out by ApplyScroll. Keys that begin as messages
 * go the other way, through SendNativeKey.
 */
#include "analysis/controls/native_control.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <cstdlib>
#include <cstring>

#include "platform/input.h"
#include "platform/keystate.h"
#include "platform/vkeys.h"

namespace zenterm {

using namespace plat;

namespace {

// The Qt key of a virtual key, for keys that arrive as messages.
Qt::Key QtKeyOf(int vk) {
  // Digits and capital letters have consecutive codes in both sets, so an offset is enough: 'C' is
  // 2 past 'A' and gives Key_A + 2, which is Key_C.
  if (vk >= '0' && vk <= '9') return static_cast<Qt::Key>(Qt::Key_0 + (vk - '0'));
  if (vk >= 'A' && vk <= 'Z') return static_cast<Qt::Key>(Qt::Key_A + (vk - 'A'));
  if (vk >= VK_F1 && vk <= VK_F12) return static_cast<Qt::Key>(Qt::Key_F1 + (vk - VK_F1));
  switch (vk) {
    case VK_BACK: return Qt::Key_Backspace;
    case VK_TAB: return Qt::Key_Tab;
    case VK_RETURN: return Qt::Key_Return;
    case VK_ESCAPE: return Qt::Key_Escape;
    case VK_SPACE: return Qt::Key_Space;
    case VK_PRIOR: return Qt::Key_PageUp;
    case VK_NEXT: return Qt::Key_PageDown;
    case VK_END: return Qt::Key_End;
    case VK_HOME: return Qt::Key_Home;
    case VK_LEFT: return Qt::Key_Left;
    case VK_UP: return Qt::Key_Up;
    case VK_RIGHT: return Qt::Key_Right;
    case VK_DOWN: return Qt::Key_Down;
    case VK_INSERT: return Qt::Key_Insert;
    case VK_DELETE: return Qt::Key_Delete;
    default: return Qt::Key_unknown;
  }
}

}  // namespace

// Bits are removed before others are added, so a bit named in both masks ends up set: style 0x5
// with 0x1 removed and 0x3 added gives 0x7.
void ChangeStyle(HWND hwnd, DWORD addStyle, DWORD removeStyle, DWORD addExStyle, DWORD removeExStyle) {
  auto style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
  auto exStyle = static_cast<DWORD>(GetWindowLong(hwnd, GWL_EXSTYLE));
  SetWindowLong(hwnd, GWL_STYLE, (style & ~removeStyle) | addStyle);
  SetWindowLong(hwnd, GWL_EXSTYLE, (exStyle & ~removeExStyle) | addExStyle);
}

LRESULT TextMessage(UINT msg, WPARAM wParam, LPARAM lParam, std::string& text, bool& changed) {
  changed = false;
  switch (msg) {
    case WM_SETTEXT:
      text = lParam ? reinterpret_cast<const char*>(lParam) : "";
      changed = true;
      return 1;
    case WM_GETTEXT: {
      if (!lParam || wParam == 0) return 0;
      // wParam counts the terminator, so one byte is kept back for it. For "hello" and a buffer of
      // 4, n is 3: "hel" and a zero are written and 3 is returned.
      std::size_t n = std::min<std::size_t>(text.size(), wParam - 1);
      std::memcpy(reinterpret_cast<char*>(lParam), text.data(), n);
      reinterpret_cast<char*>(lParam)[n] = 0;
      return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(text.size());
    default:
      return 0;
  }
}

QFont QFontOf(HFONT font) {
  LOGFONT lf;
  if (!font || !GetObject(font, lf)) return QFont();
  QFont f(QString::fromStdString(FontFamilyOf(font)));
  // The height may be negative in a LOGFONT, so -11 becomes 11 pixels. Zero is raised to 1 because
  // Qt accepts only pixel sizes above zero.
  f.setPixelSize(std::max(std::abs(lf.lfHeight), 1));
  f.setBold(lf.lfWeight >= FW_BOLD);
  f.setItalic(lf.lfItalic);
  f.setUnderline(lf.lfUnderline);
  f.setStrikeOut(lf.lfStrikeOut);
  return f;
}

// The SetColor and FontChanged calls here run this class's versions even when a subclass overrides
// them, since the subclass part does not exist yet. Both use native_, so it must be set first.
TNativeControl::TNativeControl(QWidget* parent, std::string_view className, QWidget* native)
    : TWinControl(parent, className), native_(native) {
  native_->setParent(this);
  native_->setFocusPolicy(Qt::StrongFocus);
  setFocusProxy(native_);
  keyTarget_ = native_;
  WatchInput(native_);
  SetColor(clWindow);
  FontChanged();
  SetTabStop(true);
}

TNativeControl::~TNativeControl() {
  // The children go first so that their last events find the control whole.
  native_->removeEventFilter(this);
  // Deleting the widget also takes it off this control's list of children, so Qt does not delete
  // it a second time.
  delete native_;
}

void TNativeControl::WatchInput(QWidget* w) { w->installEventFilter(this); }

bool TNativeControl::Focused() const {
  QWidget* f = QApplication::focusWidget();
  return f && (f == this || isAncestorOf(f));
}

void TNativeControl::SetColor(TColor color) {
  TWinControl::SetColor(color);
  // Starting from the widget's current palette keeps the text colour that FontChanged put there;
  // FontChanged does the same for the background.
  QPalette p = native_->palette();
  TColor rgb = ColorToRGB(color);
  p.setColor(QPalette::Base, QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb)));
  native_->setPalette(p);
}

void TNativeControl::FontChanged() {
  native_->setFont(QFontOf(Font().Handle()));
  QPalette p = native_->palette();
  TColor rgb = ColorToRGB(Font().Color());
  p.setColor(QPalette::Text, QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb)));
  native_->setPalette(p);
  Invalidate();
}

// The client rectangle starts at zero, so its right and bottom serve as width and height. Qt
// places children relative to the whole widget, hence the inset: with an inset of 2 and a client
// area of 100 by 50 the result is (2, 2, 100, 50).
QRect TNativeControl::NativeRect() const {
  RECT c = ClientRect();
  int i = NcInset();
  return QRect(i, i, c.right, c.bottom);
}

void TNativeControl::LayoutNative() { native_->setGeometry(NativeRect()); }

LRESULT TNativeControl::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_SIZE: {
      // The base class handles the new size before the layout reads the client rectangle.
      LRESULT r = TWinControl::WndProc(hwnd, msg, wParam, lParam);
      LayoutNative();
      return r;
    }
    case CM_TABSTOPCHANGED:
      // Without a tab stop the widget can still be focused by a click, but Tab passes it by.
      native_->setFocusPolicy(TabStop() ? Qt::StrongFocus : Qt::ClickFocus);
      break;
    default:
      break;
  }
  return TWinControl::WndProc(hwnd, msg, wParam, lParam);
}

LRESULT TNativeControl::DefaultHandler(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_SETTEXT:
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
      // The text is a copy, so WM_SETTEXT takes effect only through SetNativeText. A control
      // without native text leaves these messages to the base class.
      if (std::optional<std::string> text = NativeText()) {
        bool changed;
        LRESULT r = TextMessage(msg, wParam, lParam, *text, changed);
        if (changed) SetNativeText(*text);
        return r;
      }
      break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP:
    case WM_CHAR:
      if (msg == WM_CHAR) {
        charPassed_ = true;
        // The character is taken from the message, not from the key event, so a change made by the
        // procedure on the way is what DispatchKey collects.
        passedChar_ = static_cast<char32_t>(wParam);
      } else {
        keyPassed_ = true;
      }
      // During filtering the flags are enough, because the original Qt event is still waiting to
      // be delivered; sending another would make the key act twice.
      if (!inFilter_) SendNativeKey(msg, wParam);   // sent as a message: the native widget acts on it
      return 0;
    case WM_HSCROLL:
    case WM_VSCROLL:
      ApplyScroll(msg == WM_VSCROLL, LOWORD(wParam), HIWORD(wParam));
      return 0;
    case WM_SETFONT:
      if (wParam) native_->setFont(QFontOf(reinterpret_cast<HFONT>(wParam)));
      break;
    default:
      break;
  }
  return TWinControl::DefaultHandler(hwnd, msg, wParam, lParam);
}

void TNativeControl::SendNativeKey(UINT msg, WPARAM wParam) {
  if (!keyTarget_) return;
  passedOn_ = nullptr;
  QPointer<QWidget> target(keyTarget_);
  // While this is set, eventFilter lets the made-up event through and event() does not process it,
  // so the key is not turned into a message again.
  resending_ = true;
  if (msg == WM_CHAR) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier,
                    QString::fromUcs4(reinterpret_cast<const char32_t*>(&wParam), 1));
    QCoreApplication::sendEvent(target, &press);
  } else if (msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN) {
    // The event carries no text, so it moves or deletes but types nothing; typing comes with
    // WM_CHAR. Key-up messages send the widget nothing.
    QKeyEvent press(QEvent::KeyPress, QtKeyOf(static_cast<int>(wParam)), plat::KeyboardModifiers());
    QCoreApplication::sendEvent(target, &press);
  }
  resending_ = false;
}

bool TNativeControl::FilterKey(QWidget* target, QKeyEvent* k, bool down) {
  // A handler may destroy the control while the key is dispatched, so members are touched
  // afterwards only if the pointer still holds.
  QPointer<QWidget> alive(this);
  inFilter_ = true;
  bool swallow = DispatchKey(target, k, down);
  if (alive) inFilter_ = false;
  return swallow;
}

// The key, then its characters, through the procedure; true when the native widget must not
// see the original event.
bool TNativeControl::DispatchKey(QWidget* target, QKeyEvent* k, bool down) {
  int vk = detail::VirtualKeyOf(*k);
  LPARAM l = detail::KeyLParam(*k, vk, down);
  QPointer<QWidget> alive(this);
  if (vk) {
    keyPassed_ = false;
    bool sys = (k->modifiers() & Qt::AltModifier) || vk == VK_F10;
    UINT msg = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    SendMessage(Handle(), msg, static_cast<WPARAM>(vk), l);
    // A flag still false means the procedure kept the key. Its characters are then not sent
    // either.
    if (!alive || !keyPassed_) return true;
  }
  if (!down) return false;
  std::u32string chars = k->text().toStdU32String();
  // A control letter types its control character (Ctrl+V is 0x16), as the native edit sees it.
  if (chars.empty() && (k->modifiers() & Qt::ControlModifier) && vk >= 'A' && vk <= 'Z')
    chars = std::u32string(1, static_cast<char32_t>(vk - 'A' + 1));
  std::u32string out;
  for (char32_t c : chars) {
    // The delete character gets no WM_CHAR. It is also missing from out, so such a key reaches the
    // widget as a copy without that text.
    if (c == 0x7F) continue;
    charPassed_ = false;
    SendMessage(Handle(), WM_CHAR, c, l);
    if (!alive || !charPassed_) return true;   // swallowed: the native widget never sees the key
    out += passedChar_;
  }
  // Equal text lets the original event go on. If the procedure turned "a" into "A", the widget
  // gets a copy with "A" and the original is swallowed.
  if (out == chars) return false;
  // Changed on the way: the native widget gets the new characters instead.
  resending_ = true;
  QKeyEvent copy(QEvent::KeyPress, k->key(), k->modifiers(), QString::fromStdU32String(out));
  QCoreApplication::sendEvent(target, &copy);
  if (alive) resending_ = false;
  return true;
}

bool TNativeControl::eventFilter(QObject* watched, QEvent* e) {
  auto* target = qobject_cast<QWidget*>(watched);
  // Resent events must reach the widget untouched, and before the window handle exists there is no
  // procedure to ask.
  if (!target || resending_ || !HandleCreated()) return TWinControl::eventFilter(watched, e);
  switch (e->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
      keyTarget_ = target;
      passedOn_ = nullptr;
      auto* k = static_cast<QKeyEvent*>(e);
      QPointer<QObject> alive(this);
      const bool swallowed = FilterKey(target, k, e->type() == QEvent::KeyPress);
      if (alive && !swallowed) {
        passedOn_ = e;
        passedType_ = e->type();
        passedKey_ = k->key();
      }
      return swallowed;
    }
    case QEvent::FocusIn:
      keyTarget_ = target;
      Perform(WM_SETFOCUS, 0, 0);
      break;
    case QEvent::FocusOut:
      // When focus moves between widgets inside the control, Focused is still true and no
      // WM_KILLFOCUS is sent.
      if (!Focused()) Perform(WM_KILLFOCUS, 0, 0);
      break;
    default:
      break;
  }
  return TWinControl::eventFilter(watched, e);
}

// A key the native widget had and left comes up to this control as to any parent. The procedure
// has had it already (the filter gave it first), and handing it back to the native widget would
// bring it up here again without end: it goes on to the parents.
bool TNativeControl::event(QEvent* e) {
  if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) {
    // The address alone could belong to a later event that reuses the same memory, so type and key
    // are compared as well. The record is dropped after one look.
    const bool cameUp = e == passedOn_ && e->type() == passedType_ &&
                        static_cast<QKeyEvent*>(e)->key() == passedKey_;
    passedOn_ = nullptr;
    if (cameUp || resending_) {
      // An ignored key event is passed by Qt to the parent widget.
      e->ignore();
      return false;
    }
  }
  return TWinControl::event(e);
}

void TNativeControl::BridgeScrollBars(QAbstractScrollArea* area) {
  scrollArea_ = area;
  for (bool vertical : {false, true}) {
    QScrollBar* bar = vertical ? area->verticalScrollBar() : area->horizontalScrollBar();
    QObject::connect(bar, &QAbstractSlider::actionTriggered, this, [this, bar, vertical](int action) {
      // ApplyScroll triggers the same slider actions, which would otherwise send a new message for
      // each one handled.
      if (applyingScroll_) return;
      WORD code;
      switch (action) {
        case QAbstractSlider::SliderSingleStepSub: code = SB_LINEUP; break;
        case QAbstractSlider::SliderSingleStepAdd: code = SB_LINEDOWN; break;
        case QAbstractSlider::SliderPageStepSub: code = SB_PAGEUP; break;
        case QAbstractSlider::SliderPageStepAdd: code = SB_PAGEDOWN; break;
        case QAbstractSlider::SliderToMinimum: code = SB_TOP; break;
        case QAbstractSlider::SliderToMaximum: code = SB_BOTTOM; break;
        case QAbstractSlider::SliderMove: code = SB_THUMBTRACK; break;
        default: return;
      }
      // Qt emits this signal after moving the slider position but before changing the value, so
      // the scroll can still be held back. Dragging from 10 to 25 gives pos 25, puts the slider
      // back to 10 and sends 25 with SB_THUMBTRACK. If the procedure swallows the message, the
      // view stays at 10.
      int pos = bar->sliderPosition();
      bar->setSliderPosition(bar->value());   // the scroll happens when the message is handled
      Perform(vertical ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, static_cast<WORD>(pos)), 0);
    });
  }
}

void TNativeControl::ApplyScroll(bool vertical, WORD code, int pos) {
  // The pointer is null when no scroll area was bridged or when the area has been destroyed; the
  // message then does nothing.
  if (!scrollArea_) return;
  QScrollBar* bar = vertical ? scrollArea_->verticalScrollBar() : scrollArea_->horizontalScrollBar();
  applyingScroll_ = true;
  switch (code) {
    case SB_LINEUP: bar->triggerAction(QAbstractSlider::SliderSingleStepSub); break;
    case SB_LINEDOWN: bar->triggerAction(QAbstractSlider::SliderSingleStepAdd); break;
    case SB_PAGEUP: bar->triggerAction(QAbstractSlider::SliderPageStepSub); break;
    case SB_PAGEDOWN: bar->triggerAction(QAbstractSlider::SliderPageStepAdd); break;
    case SB_TOP: bar->triggerAction(QAbstractSlider::SliderToMinimum); break;
    case SB_BOTTOM: bar->triggerAction(QAbstractSlider::SliderToMaximum); break;
    case SB_THUMBTRACK:
    // Only the thumb codes use pos; the others work from the bar's own value and step sizes.
    case SB_THUMBPOSITION: bar->setValue(pos); break;
    default: break;
  }
  applyingScroll_ = false;
}

}  // namespace zenterm
