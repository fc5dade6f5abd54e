// The widget window: Qt events to window messages, the backing canvas and its paint cycle.
#include "platform/msgwindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPointer>
#include <QTimer>
#include <QWheelEvent>
#include <climits>

#include "platform/gdi_internal.h"
#include "platform/msgwindow_internal.h"
#include "platform/vkeys.h"

namespace plat {
namespace {

// Carries a queued WM_PAINT through Qt's event queue; event() consumes it before QWidget sees it.
const QEvent::Type kPaintRequest = static_cast<QEvent::Type>(QEvent::User + 201);

// Set by focusOutEvent and passed as the WPARAM of a later WM_SETFOCUS. It is not cleared when
// that window goes, so it may be stale.
HWND g_lastFocusLost = 0;

QColor BackgroundColor(const MsgWindow::State& s) {
  if (const BrushObj* b = gdi::Of(s.background); b && !b->null) return b->qbrush.color();
  return gdi::ToQColor(GetSysColor(COLOR_BTNFACE));
}

// The handle exists from the constructor on, but event handlers stay silent until CreateHandle
// sets created. That happens before WM_NCCREATE goes out, so a window already counts as alive
// during its creation messages.
bool Alive(const MsgWindow::State& s) { return s.created && !s.destroyed; }

// The backing image follows the client size; what was drawn stays where it was.
void ResizeSurface(MsgWindow& w) {
  auto& s = w.state();
  Surface& surf = *s.surface;
  // An open painter must end before the image under it is replaced.
  surf.EndPainter();
  QSize size = w.size();
  if (size.isEmpty()) {
    surf.image = QImage();
    return;
  }
  // A state change (maximised, restored) reports the size again: the image already fits.
  if (surf.image.size() == size) return;
  QImage img(size, QImage::Format_RGB32);
  // Fills the whole new image first, so that growing from 100x50 to 120x50 keeps the old pixels
  // and shows a 20 pixel strip in the background colour.
  img.fill(BackgroundColor(s));
  if (!surf.image.isNull()) {
    QPainter p(&img);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(0, 0, surf.image);
  }
  surf.image = img;
}

}  // namespace

namespace detail {
// Compares the widget's geometry with what was last reported and sends WM_SIZE and WM_MOVE for
// what differs, or both with force. The new value is stored before the send, so a procedure that
// causes a nested call does not get the same size or position again. The surface is resized before
// WM_SIZE, so the procedure can draw at the new size at once.
void SyncGeometry(MsgWindow& w, bool force) {
  auto& s = w.state();
  if (!Alive(s)) return;
  HWND h = s.hwnd;
  QSize size = w.size();
  if (force || size != s.lastSize) {
    s.lastSize = size;
    ResizeSurface(w);
    detail::InvalidateWindow(w, QRegion(w.rect()), true);
    WPARAM kind = w.isMinimized() ? SIZE_MINIMIZED : w.isMaximized() ? SIZE_MAXIMIZED : SIZE_RESTORED;
    // Width goes in the low word and height in the high word: 300x200 gives 0x00C8012C.
    SendMessage(h, WM_SIZE, kind, MAKELPARAM(static_cast<std::uint16_t>(size.width()), static_cast<std::uint16_t>(size.height())));
  }
  // For a top-level window geometry() gives the client area's corner, where pos() would include
  // the frame; a child's pos() is relative to its parent.
  QPoint pos = w.isWindow() ? w.geometry().topLeft() : w.pos();
  if (force || pos != s.lastPos) {
    s.lastPos = pos;
    // Negative coordinates survive as 16-bit two's complement: x = -5 becomes 0xFFFB, and the
    // receiver must sign-extend it.
    SendMessage(h, WM_MOVE, 0, MAKELPARAM(static_cast<std::uint16_t>(pos.x()), static_cast<std::uint16_t>(pos.y())));
  }
}

}  // namespace detail

namespace {
using detail::SyncGeometry;

// Reached through the surface's onChanged. The flag folds many drawing calls into one update()
// until paintEvent clears it; this copies the image to the screen and does not cause WM_PAINT.
void ScheduleScreenUpdate(MsgWindow& w) {
  auto& s = w.state();
  if (s.screenUpdatePending) return;
  s.screenUpdatePending = true;
  w.update();
}

// Delivers a mouse message to the window, or to the capture window when another has it.
void DeliverMouse(MsgWindow& w, UINT msg, QPoint local, QPoint global, WPARAM keys, LPARAM wheelLParam = 0) {
  MsgWindow* dest = &w;
  HWND cap = GetCapture();
  if (cap && cap != w.Handle()) {
    if (MsgWindow* cw = MsgWindowOf(cap)) {
      dest = cw;
      // The point must be in the receiver's client coordinates, so it is worked out again from the
      // global position.
      local = cw->mapFromGlobal(global);
    }
  }
  auto& s = dest->state();
  if (!Alive(s)) return;
  HWND h = s.hwnd;
  // WM_SETCURSOR runs window code that may destroy the window or delete the widget; both are
  // checked again before dest is used further.
  QPointer<MsgWindow> guard(dest);
  if (msg != WM_MOUSEWHEEL) {
    detail::SetCursorTarget(dest);
    // No cursor query goes out while the mouse is captured, nor for button releases.
    if (!cap && msg != WM_LBUTTONUP && msg != WM_RBUTTONUP && msg != WM_MBUTTONUP)
      SendMessage(h, WM_SETCURSOR, h, MAKELPARAM(HTCLIENT, static_cast<std::uint16_t>(msg)));
    if (!guard || !IsWindow(h)) return;
    if (msg == WM_MOUSEMOVE) detail::NoteMouseMove(*dest, local);
  }
  MSG m;
  m.hwnd = h;
  m.message = msg;
  m.wParam = keys;
  m.lParam = msg == WM_MOUSEWHEEL ? wheelLParam
                                  : MAKELPARAM(static_cast<std::uint16_t>(local.x()), static_cast<std::uint16_t>(local.y()));
  m.pt = POINT{global.x(), global.y()};
  DispatchQueuedMessage(m);
}

UINT ButtonMessage(Qt::MouseButton b, int kind) {   // kind 0 down, 1 up, 2 double click
  static const UINT kLeft[] = {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK};
  static const UINT kRight[] = {WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK};
  static const UINT kMiddle[] = {WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK};
  switch (b) {
    case Qt::LeftButton: return kLeft[kind];
    case Qt::RightButton: return kRight[kind];
    case Qt::MiddleButton: return kMiddle[kind];
    // Other buttons have no message here; callers take 0 as nothing to send.
    default: return 0;
  }
}

void DeliverChars(MsgWindow& w, const QString& text, LPARAM lParam, bool sys) {
  HWND h = w.Handle();
  // UTF-32 joins surrogate pairs, so U+1F600 arrives as one message with wParam 0x1F600. The
  // handle is tested for each character because handling the previous one may have destroyed the
  // window.
  for (char32_t c : text.toStdU32String()) {
    if (c == 0x7F || !IsWindow(h)) continue;   // Delete types nothing
    MSG m;
    m.hwnd = h;
    m.message = sys ? WM_SYSCHAR : WM_CHAR;
    m.wParam = c;
    m.lParam = lParam;
    DispatchQueuedMessage(m);
  }
}

}  // namespace

namespace detail {

// Adds the part inside the client area to the pending region. An erase request sticks even if
// later calls pass false. At most one paint request is queued at a time, and a hidden window just
// collects its region until showEvent posts one.
void InvalidateWindow(MsgWindow& w, const QRegion& region, bool erase) {
  auto& s = w.state();
  QRegion r = region.intersected(w.rect());
  if (r.isEmpty()) return;
  s.invalid += r;
  if (erase) s.erase = true;
  if (!s.paintPosted && w.isVisible()) {
    s.paintPosted = true;
    // WM_PAINT comes when nothing else waits.
    QCoreApplication::postEvent(&w, new QEvent(kPaintRequest), Qt::LowEventPriority);
  }
}

void RunPaint(MsgWindow& w, bool queued) {
  auto& s = w.state();
  // Cleared before the message is delivered, so that an invalidation made while painting can queue
  // the next request. A synchronous paint leaves it set; the queued request then returns early if
  // nothing is invalid any more.
  if (queued) s.paintPosted = false;
  if (s.invalid.isEmpty() || !w.isVisible() || !Alive(s)) return;
  QPointer<MsgWindow> guard(&w);
  HWND h = s.hwnd;
  s.begunPaint = false;
  // The queued path passes the application hook; the synchronous one goes straight to the
  // procedure.
  if (queued) {
    MSG m;
    m.hwnd = h;
    m.message = WM_PAINT;
    DispatchQueuedMessage(m);
  } else {
    SendMessage(h, WM_PAINT, 0, 0);
  }
  // A procedure (or hook) that never began painting must not get WM_PAINT forever.
  if (guard && !s.begunPaint) {
    s.invalid = QRegion();
    s.erase = false;
  }
}

void NoteMouseMove(MsgWindow& w, QPoint local) {
  auto& s = w.state();
  s.mouseInside = true;
  s.lastMouse = local;
  // Movement of up to 2 pixels on either axis does not disturb the hover timer. From an anchor at
  // (10,10), (12,9) changes nothing, while (13,10) becomes the new anchor and restarts the wait.
  if (s.hoverArmed && s.hoverTimer && (std::abs(local.x() - s.hoverAnchor.x()) > 2 || std::abs(local.y() - s.hoverAnchor.y()) > 2)) {
    s.hoverAnchor = local;
    s.hoverTimer->start();
  }
}

}  // namespace detail

// Registers the handle but sends no creation messages: a virtual WndProc call from here would not
// reach a derived class. CreateHandle sends them later, at the latest on the first show.
MsgWindow::MsgWindow(QWidget* parent, std::string_view className, DWORD classStyle)
    : QWidget(parent), s_(new State) {
  detail::EnsureGuiHooks();
  detail::EnsureInputFilter();
  s_->classStyle = classStyle;
  s_->surface = std::make_shared<Surface>();
  s_->surface->onChanged = [this] { ScheduleScreenUpdate(*this); };
  // With these two attributes Qt paints no background of its own; paintEvent covers the exposed
  // area from the backing image.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setAttribute(Qt::WA_InputMethodEnabled);
  // Without tracking, Qt would report moves just while a button is down, and WM_MOUSEMOVE would be
  // missing otherwise.
  setMouseTracking(true);
  s_->hwnd = detail::RegisterWindow(this, this, className, {}, [this] { detail::HandleRetired(*this); });
}

// Derived parts are already gone here, so WM_DESTROY sent from this point cannot reach a derived
// WndProc. A class that must handle it has to call Destroy() earlier.
MsgWindow::~MsgWindow() {
  s_->inDestructor = true;
  if (!s_->destroyed && IsWindow(s_->hwnd)) {
    // If DestroyWindow refuses, the handle is still retired so that it no longer leads to this
    // object.
    if (!DestroyWindow(s_->hwnd)) detail::UnregisterWindow(s_->hwnd);
  }
  if (s_->hoverTimer) s_->hoverTimer->stop();
  // The surface is shared and may outlive the window; the callback holds a bare this.
  s_->surface->onChanged = nullptr;
}

HWND MsgWindow::Handle() const { return s_->destroyed ? 0 : s_->hwnd; }
bool MsgWindow::HandleCreated() const { return Alive(*s_); }

// May be called again: it then reports whether the window still lives. A destroyed window is not
// created a second time.
bool MsgWindow::CreateHandle() {
  if (s_->created) return !s_->destroyed;
  if (s_->destroyed) return false;
  s_->created = true;
  HWND h = s_->hwnd;
  // cs holds bare pointers into these strings, so they must stay alive through both sends.
  std::string cls = GetWindowClassName(h);
  std::string title = GetWindowText(h);
  CREATESTRUCT cs;
  cs.hwndParent = parentWidget() ? HandleOf(parentWidget()) : 0;
  cs.x = x();
  cs.y = y();
  cs.cx = width();
  cs.cy = height();
  cs.style = s_->style;
  cs.dwExStyle = s_->exStyle;
  cs.lpszName = title.c_str();
  cs.lpszClass = cls.c_str();
  LPARAM l = reinterpret_cast<LPARAM>(&cs);
  // A 0 from WM_NCCREATE or a -1 from WM_CREATE refuses the window. After the first refusal
  // WM_CREATE is not sent at all.
  if (SendMessage(h, WM_NCCREATE, 0, l) == 0 || SendMessage(h, WM_CREATE, 0, l) == -1) {
    DestroyWindow(h);
    return false;
  }
  // Forced, because SyncGeometry ignored geometry changes made before creation.
  SyncGeometry(*this, true);
  return Alive(*s_);
}

// Also retires a handle that was registered but never got its creation messages.
void MsgWindow::Destroy() {
  if (Alive(*s_) || (!s_->destroyed && IsWindow(s_->hwnd))) DestroyWindow(s_->hwnd);
}

LRESULT MsgWindow::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Ends the open painter first, so the image is not read while being drawn on. The reference is to
// the live image, which later drawing or resizing changes.
const QImage& MsgWindow::BackingImage() {
  s_->surface->EndPainter();
  return s_->surface->image;
}

void MsgWindow::SetClassBackground(HBRUSH brush) { s_->background = brush; }
void MsgWindow::SetClassCursor(HCURSOR cursor) { s_->cursor = cursor; }

bool MsgWindow::event(QEvent* e) {
  if (e->type() == kPaintRequest) {
    detail::RunPaint(*this, true);
    return true;
  }
  // Tab is a key like any other for a window procedure, not Qt's focus chain.
  if (e->type() == QEvent::KeyPress) {
    int key = static_cast<QKeyEvent*>(e)->key();
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
      keyPressEvent(static_cast<QKeyEvent*>(e));
      return true;
    }
  }
  switch (e->type()) {
    case QEvent::Enter:
      s_->mouseInside = true;
      break;
    case QEvent::Leave:
      detail::NoteMouseLeft(*this);
      break;
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
      // Qt passes activation events on to child widgets too, but WM_ACTIVATE is meant for the
      // top-level window.
      if (isWindow() && Alive(*s_)) {
        bool active = e->type() == QEvent::WindowActivate;
        SendMessage(s_->hwnd, WM_ACTIVATE, active ? WA_ACTIVE : WA_INACTIVE, 0);
      }
      break;
    default:
      break;
  }
  return QWidget::event(e);
}

void MsgWindow::paintEvent(QPaintEvent* e) {
  // Cleared before copying, so that later drawing schedules a new update.
  s_->screenUpdatePending = false;
  Surface& surf = *s_->surface;
  surf.EndPainter();
  if (surf.image.isNull()) return;
  QPainter p(this);
  for (const QRect& r : e->region()) p.drawImage(r.topLeft(), surf.image, r);
}

void MsgWindow::resizeEvent(QResizeEvent*) { SyncGeometry(*this, false); }
void MsgWindow::moveEvent(QMoveEvent*) { SyncGeometry(*this, false); }

void MsgWindow::showEvent(QShowEvent*) {
  SyncGeometry(*this, false);
  // Posts the request that InvalidateWindow held back while the window was hidden.
  if (!s_->invalid.isEmpty() && !s_->paintPosted) {
    s_->paintPosted = true;
    QCoreApplication::postEvent(this, new QEvent(kPaintRequest), Qt::LowEventPriority);
  }
}

void MsgWindow::closeEvent(QCloseEvent* e) {
  // Ignored first, so Qt does not hide the window by itself: the procedure decides when it gets
  // SC_CLOSE.
  e->ignore();
  if (Alive(*s_)) SendMessage(s_->hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
}

void MsgWindow::changeEvent(QEvent* e) {
  if (Alive(*s_)) {
    switch (e->type()) {
      case QEvent::EnabledChange:
        SendMessage(s_->hwnd, WM_ENABLE, isEnabled() ? 1 : 0, 0);
        break;
      case QEvent::WindowStateChange:
        // Forced, since the WM_SIZE kind (maximised, minimised, restored) can change without a new
        // size.
        SyncGeometry(*this, true);
        break;
      case QEvent::WindowTitleChange: {
        std::string t = windowTitle().toStdString();
        // Comparing first stops an echo when the title change came from SetWindowText itself.
        if (t != GetWindowText(s_->hwnd)) SetWindowText(s_->hwnd, t);
        break;
      }
      default:
        break;
    }
  }
  QWidget::changeEvent(e);
}

void MsgWindow::setVisible(bool visible) {
  // The first show creates the window; if its procedure refuses, the widget stays hidden.
  if (visible && !s_->created && !s_->destroyed && !CreateHandle()) return;
  // True just for a real change: showing while hidden, or hiding while not. isHidden() looks at
  // the widget's own state, so a child of a hidden parent is judged correctly.
  if (Alive(*s_) && visible == isHidden()) SendMessage(s_->hwnd, WM_SHOWWINDOW, visible ? 1 : 0, 0);
  QWidget::setVisible(visible);
}

void MsgWindow::mousePressEvent(QMouseEvent* e) {
  UINT msg = ButtonMessage(e->button(), 0);
  if (msg) DeliverMouse(*this, msg, e->position().toPoint(), e->globalPosition().toPoint(),
                        detail::MouseKeyFlags(e->buttons(), e->modifiers()));
}

void MsgWindow::mouseReleaseEvent(QMouseEvent* e) {
  UINT msg = ButtonMessage(e->button(), 1);
  // Qt's buttons() no longer includes the released button, so the key flags list those still down.
  if (msg) DeliverMouse(*this, msg, e->position().toPoint(), e->globalPosition().toPoint(),
                        detail::MouseKeyFlags(e->buttons(), e->modifiers()));
}

void MsgWindow::mouseDoubleClickEvent(QMouseEvent* e) {
  // Qt sends this event in place of the second press. Without CS_DBLCLKS it goes out as a plain
  // button-down, so a fast second click is not lost.
  UINT msg = ButtonMessage(e->button(), (s_->classStyle & CS_DBLCLKS) ? 2 : 0);
  if (msg) DeliverMouse(*this, msg, e->position().toPoint(), e->globalPosition().toPoint(),
                        detail::MouseKeyFlags(e->buttons(), e->modifiers()));
}

void MsgWindow::mouseMoveEvent(QMouseEvent* e) {
  DeliverMouse(*this, WM_MOUSEMOVE, e->position().toPoint(), e->globalPosition().toPoint(),
               detail::MouseKeyFlags(e->buttons(), e->modifiers()));
}

void MsgWindow::wheelEvent(QWheelEvent* e) {
  QPoint g = e->globalPosition().toPoint();
  // Qt counts eighths of a degree, 120 for a usual wheel notch, which matches the message's unit.
  // A notch towards the user is -120, stored as 0xFF88 in the high word.
  int delta = e->angleDelta().y();
  WPARAM keys = detail::MouseKeyFlags(e->buttons(), e->modifiers());
  DeliverMouse(*this, WM_MOUSEWHEEL, e->position().toPoint(), g,
               MAKEWPARAM(static_cast<std::uint16_t>(keys), static_cast<std::uint16_t>(static_cast<std::int16_t>(delta))),
               MAKELPARAM(static_cast<std::uint16_t>(g.x()), static_cast<std::uint16_t>(g.y())));
}

void MsgWindow::keyPressEvent(QKeyEvent* e) {
  if (!Alive(*s_)) return;
  // Keys belong to the focus window, not to the parents of a widget that let one pass.
  if (QWidget* f = QApplication::focusWidget(); f && f != this && isAncestorOf(f)) {
    e->ignore();
    return;
  }
  int vk = detail::VirtualKeyOf(*e);
  bool sys = (e->modifiers() & Qt::AltModifier) || vk == VK_F10;
  LPARAM l = detail::KeyLParam(*e, vk, true);
  if (vk) {
    MSG m;
    m.hwnd = s_->hwnd;
    m.message = sys ? WM_SYSKEYDOWN : WM_KEYDOWN;
    m.wParam = static_cast<WPARAM>(vk);
    m.lParam = l;
    // A key the hook takes is never translated into characters.
    if (RunPreDispatchHook(m)) return;
    // Sent separately from the hook because DispatchQueuedMessage does not tell whether the hook
    // took the key. The hook gets m by reference, so its changes are passed on here.
    SendMessage(m.hwnd, m.message, m.wParam, m.lParam);
  }
  DeliverChars(*this, e->text(), l, sys);
}

void MsgWindow::keyReleaseEvent(QKeyEvent* e) {
  // Auto-repeat gives repeated key-downs but a single key-up, so Qt's repeated releases are
  // dropped.
  if (!Alive(*s_) || e->isAutoRepeat()) return;
  int vk = detail::VirtualKeyOf(*e);
  if (!vk) return;
  // When Alt itself is released the modifiers may no longer show it, hence the separate test for
  // VK_MENU.
  bool sys = (e->modifiers() & Qt::AltModifier) || vk == VK_MENU || vk == VK_F10;
  MSG m;
  m.hwnd = s_->hwnd;
  m.message = sys ? WM_SYSKEYUP : WM_KEYUP;
  m.wParam = static_cast<WPARAM>(vk);
  m.lParam = detail::KeyLParam(*e, vk, false);
  DispatchQueuedMessage(m);
}

void MsgWindow::inputMethodEvent(QInputMethodEvent* e) {
  // Committed input method text arrives as characters without key messages; text still being
  // composed is not delivered.
  if (Alive(*s_) && !e->commitString().isEmpty()) DeliverChars(*this, e->commitString(), 1, false);
  e->accept();
}

void MsgWindow::focusInEvent(QFocusEvent*) {
  if (Alive(*s_)) SendMessage(s_->hwnd, WM_SETFOCUS, g_lastFocusLost, 0);
}

void MsgWindow::focusOutEvent(QFocusEvent*) {
  if (!Alive(*s_)) return;
  // Recorded before WM_KILLFOCUS goes out, so a window that gains focus during that message
  // already sees it.
  g_lastFocusLost = s_->hwnd;
  // A focus change in progress names its target here; otherwise Qt's current focus widget is used,
  // and 0 when there is none or it is this window.
  HWND next = detail::PendingFocus();
  if (!next) {
    QWidget* f = QApplication::focusWidget();
    next = f && f != this ? HandleOf(f) : 0;
  }
  SendMessage(s_->hwnd, WM_KILLFOCUS, next, 0);
}

}  // namespace plat
