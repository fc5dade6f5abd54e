/*
 * Turns mouse, timer and key messages into scroll codes and paints the bar from the same geometry
 * that hit-testing uses. Press finds the part under the pointer and keeps it in held_, which
 * steers moves, timer ticks and painting until EndTracking clears it. Each scroll by the user
 * passes through DoScroll, which works out and limits the new position, tells a foreign parent,
 * lets OnScroll alter it and stores it through SetPosition. SetParams is the one place that writes
 * the range and position, and it keeps min_ <= position_ <= MaxPosition().
 */
#include "analysis/controls/scroll_bar.h"

#include <algorithm>

#include "platform/screen.h"
#include "platform/vkeys.h"

namespace zenterm {

using namespace plat;

namespace {
constexpr UINT_PTR kRepeatTimer = 1;
constexpr UINT kFirstRepeatMs = 400;
constexpr UINT kRepeatMs = 50;
constexpr int kMinThumb = 8;

// A solid triangle pointing along the bar, centred in r.
void ArrowGlyph(HDC dc, const RECT& r, bool vertical, bool first, TColor color) {
  int cx = r.left + (r.right - r.left) / 2;
  int cy = r.top + (r.bottom - r.top) / 2;
  // i is also half the row's width, so the spans grow 1, 3, 5, 7 from the tip. With cy 10 a first
  // arrow has its tip at y 8, a second at y 11.
  for (int i = 0; i < 4; ++i) {
    int row = first ? i : 3 - i;   // the tip row first
    if (vertical) {
      int y = cy - 2 + row;
      SolidLine(dc, cx - i, y, cx + i + 1, y, color);
    } else {
      int x = cx - 2 + row;
      SolidLine(dc, x, cy - i, x, cy + i + 1, color);
    }
  }
}
}  // namespace

TScrollBar::TScrollBar(QWidget* parent, std::string_view className) : TWinControl(parent, className) {
  controlStyle_ = 0;   // the native control does its own mouse work
  resize(121, GetSystemMetrics(SM_CYHSCROLL));
  SetTabStop(true);
}

void TScrollBar::SetKind(TScrollBarKind kind) {
  if (kind_ == kind) return;
  kind_ = kind;
  resize(height(), width());
  Invalidate();
}

void TScrollBar::SetPageSize(int v) {
  pageSize_ = std::max(v, 0);
  // A larger page lowers MaxPosition, so the position is limited anew and OnChange may fire. The
  // Invalidate below is still needed, as the thumb's size changes even when the position does not.
  SetParams(position_, min_, max_);
  Invalidate();
}

int TScrollBar::MaxPosition() const {
  // The last position shows a full page: with max_ 100 and a page of 10 it is 91. A page larger
  // than the range leaves min_ as the only position.
  int m = pageSize_ > 0 ? max_ - pageSize_ + 1 : max_;
  return std::max(m, min_);
}

void TScrollBar::SetParams(int position, int min, int max) {
  // The maximum gives way: SetMin(200) on a range up to 100 makes both ends 200.
  if (max < min) max = min;
  bool rangeChanged = min != min_ || max != max_;
  min_ = min;
  max_ = max;
  position = std::clamp(position, min_, MaxPosition());
  bool moved = position != position_;
  position_ = position;
  if (rangeChanged || moved) Invalidate();
  if (moved && OnChange) OnChange(this);
}

int TScrollBar::Length() const {
  RECT c = ClientRect();
  return kind_ == sbHorizontal ? c.right : c.bottom;
}

int TScrollBar::Breadth() const {
  RECT c = ClientRect();
  return kind_ == sbHorizontal ? c.bottom : c.right;
}

// At most half the bar, so the two buttons never overlap; a bar 20 pixels long gets two of 10.
int TScrollBar::ArrowLength() const { return std::min(GetSystemMetrics(SM_CXVSCROLL), Length() / 2); }

// The thumb takes the page's share of the track, and its start is scaled over the room left beside
// it. With length 121, arrows of 17, range 0 to 100 and page 10, the track is 87, the size 8, and
// position 45 starts at 17 + 79 * 45 / 91 = 56. The products are taken in long long so that large
// ranges do not overflow there.
void TScrollBar::ThumbSpan(int pos, int& start, int& size) const {
  int a = ArrowLength();
  int track = Length() - 2 * a;
  int range = max_ - min_ + 1;
  size = pageSize_ > 0 ? static_cast<int>(static_cast<long long>(track) * pageSize_ / range)
                       : GetSystemMetrics(SM_CXVSCROLL);
  size = std::max(size, kMinThumb);
  if (size > track || !isEnabled() || max_ <= min_) {
    start = a;
    size = 0;   // no room for a thumb
    return;
  }
  int span = MaxPosition() - min_;
  start = a + (span > 0 ? static_cast<int>(static_cast<long long>(track - size) * (pos - min_) / span) : 0);
}

RECT TScrollBar::ArrowRect(bool first) const {
  int a = ArrowLength();
  int from = first ? 0 : Length() - a;
  return kind_ == sbHorizontal ? RECT{from, 0, from + a, Breadth()} : RECT{0, from, Breadth(), from + a};
}

RECT TScrollBar::ThumbRect() const {
  int start, size;
  // During a drag the thumb follows trackPos_, so it stays with the pointer even if OnScroll puts
  // the position elsewhere.
  ThumbSpan(held_ == Part::Thumb ? trackPos_ : position_, start, size);
  if (size == 0) return RECT{};
  return kind_ == sbHorizontal ? RECT{start, 0, start + size, Breadth()} : RECT{0, start, Breadth(), start + size};
}

TScrollBar::Part TScrollBar::HitPart(int x, int y) const {
  if (!PtInRect(ClientRect(), POINT{x, y})) return Part::None;
  int p = Along(x, y);
  int a = ArrowLength();
  if (p < a) return Part::FirstArrow;
  if (p >= Length() - a) return Part::SecondArrow;
  RECT t = ThumbRect();
  if (IsRectEmpty(t)) return Part::None;
  int ts = Along(t.left, t.top), te = Along(t.right, t.bottom);
  if (p < ts) return Part::PageBefore;
  if (p >= te) return Part::PageAfter;
  return Part::Thumb;
}

void TScrollBar::Scroll(TScrollCode code, int& pos) {
  if (OnScroll) OnScroll(this, code, pos);
}

void TScrollBar::DoScroll(TScrollCode code, int trackPos) {
  int pos = position_;
  switch (code) {
    case scLineUp: pos -= smallChange_; break;
    case scLineDown: pos += smallChange_; break;
    case scPageUp: pos -= largeChange_; break;
    case scPageDown: pos += largeChange_; break;
    case scPosition:
    case scTrack: pos = trackPos; break;
    case scTop: pos = min_; break;
    case scBottom: pos = max_; break;
    case scEndScroll: break;
  }
  // Limits the steps at the ends and turns scBottom's max_ into the last full page, 91 for 0 to
  // 100 with a page of 10.
  pos = std::clamp(pos, min_, MaxPosition());
  // Both the parent's message and OnScroll may delete the bar, so it is checked after each before
  // members are used again.
  QPointer<QWidget> alive(this);
  // A parent that is not one of ours hears of it the native way.
  HWND parent = GetParent(Handle());
  // The cast relies on TScrollCode having the order of the SB_ codes, from SB_LINEUP at 0 to
  // SB_ENDSCROLL at 8.
  if (parent && !dynamic_cast<TWinControl*>(WidgetOf(parent)))
    SendMessage(parent, kind_ == sbHorizontal ? WM_HSCROLL : WM_VSCROLL,
                MAKEWPARAM(static_cast<WORD>(code), static_cast<WORD>(trackPos)), static_cast<LPARAM>(Handle()));
  if (!alive) return;
  Scroll(code, pos);
  if (alive) SetPosition(pos);
}

void TScrollBar::Fire(Part part) {
  switch (part) {
    case Part::FirstArrow: DoScroll(scLineUp, 0); break;
    case Part::SecondArrow: DoScroll(scLineDown, 0); break;
    case Part::PageBefore: DoScroll(scPageUp, 0); break;
    case Part::PageAfter: DoScroll(scPageDown, 0); break;
    default: break;
  }
}

void TScrollBar::EndTracking() {
  KillTimer(Handle(), kRepeatTimer);
  Part was = held_;
  // Cleared before the capture goes, because ReleaseCapture sends WM_CAPTURECHANGED, and that case
  // would enter here again while held_ is set.
  held_ = Part::None;
  if (GetCapture() == Handle()) ReleaseCapture();
  Invalidate();
  if (was == Part::Thumb) DoScroll(scPosition, trackPos_);
  if (was != Part::None) DoScroll(scEndScroll, position_);
}

// A press on a part: the thumb starts a drag, another part scrolls and repeats.
void TScrollBar::Press(HWND hwnd, int x, int y) {
  lastMouse_ = POINT{x, y};
  if (TabStop() && !Focused()) SetFocus();
  Part part = HitPart(x, y);
  if (part == Part::None) return;
  held_ = part;
  heldInside_ = true;
  SetCapture(hwnd);
  if (part == Part::Thumb) {
    RECT t = ThumbRect();
    dragOffset_ = Along(x, y) - Along(t.left, t.top);
    trackPos_ = position_;
  } else {
    Fire(part);
    SetTimer(hwnd, kRepeatTimer, kFirstRepeatMs);
  }
  Invalidate();
}

// The thumb held at the pointer: the position it stands for, told as it changes.
void TScrollBar::DragThumb(int x, int y) {
  int start, size;
  ThumbSpan(position_, start, size);
  int a = ArrowLength();
  int room = Length() - 2 * a - size;
  int want = Along(x, y) - dragOffset_ - a;
  int span = MaxPosition() - min_;
  // The reverse of ThumbSpan, rounded to the nearest by room / 2: with room 79 and span 91, 39
  // pixels along gives (3549 + 39) / 79 = 45.
  int pos = room > 0 ? min_ + static_cast<int>((static_cast<long long>(std::clamp(want, 0, room)) * span + room / 2) / room)
                     : min_;
  if (pos != trackPos_) {
    trackPos_ = pos;
    Invalidate();
    DoScroll(scTrack, pos);
  }
}

LRESULT TScrollBar::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Signed, since the captured pointer can be left of or above the bar.
  int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
  switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      Press(hwnd, x, y);
      break;
    case WM_MOUSEMOVE:
      lastMouse_ = POINT{x, y};
      if (held_ == Part::Thumb) {
        DragThumb(x, y);
      } else if (held_ != Part::None) {
        bool inside = HitPart(x, y) == held_;
        if (inside != heldInside_) {
          heldInside_ = inside;
          Invalidate();
        }
      }
      break;
    case WM_TIMER:
      if (wParam == kRepeatTimer && held_ != Part::None && held_ != Part::Thumb) {
        // Replaces the first, longer delay with the short one. The pointer is tested again at each
        // tick, so repeats pause off the part and resume when it returns.
        SetTimer(hwnd, kRepeatTimer, kRepeatMs);
        // Page repeats stop once the thumb has reached the pointer.
        if (HitPart(lastMouse_.x, lastMouse_.y) == held_) Fire(held_);
      }
      return 0;
    case WM_LBUTTONUP:
      if (held_ != Part::None) EndTracking();
      break;
    case WM_CAPTURECHANGED:
      if (held_ != Part::None && static_cast<HWND>(lParam) != hwnd) EndTracking();
      break;
    case WM_KEYDOWN:
      switch (wParam) {
        case VK_LEFT:
        case VK_UP: DoScroll(scLineUp, 0); return 0;
        case VK_RIGHT:
        case VK_DOWN: DoScroll(scLineDown, 0); return 0;
        case VK_PRIOR: DoScroll(scPageUp, 0); return 0;
        case VK_NEXT: DoScroll(scPageDown, 0); return 0;
        case VK_HOME: DoScroll(scTop, 0); return 0;
        case VK_END: DoScroll(scBottom, 0); return 0;
        default: break;
      }
      break;
    case WM_KEYUP:
      if (wParam == VK_LEFT || wParam == VK_UP || wParam == VK_RIGHT || wParam == VK_DOWN || wParam == VK_PRIOR ||
          wParam == VK_NEXT || wParam == VK_HOME || wParam == VK_END)
        DoScroll(scEndScroll, position_);
      break;
    case WM_GETDLGCODE:
      // Keeps the arrow keys from being taken for moving between dialog controls.
      return DLGC_WANTARROWS;
    default:
      break;
  }
  return TWinControl::WndProc(hwnd, msg, wParam, lParam);
}

void TScrollBar::PaintWindow(HDC dc) {
  bool vertical = kind_ == sbVertical;
  bool enabled = isEnabled();
  RECT c = ClientRect();
  FillSolid(dc, c, GetSysColor(COLOR_SCROLLBAR));
  RECT t = ThumbRect();
  if (!IsRectEmpty(t) && heldInside_ && (held_ == Part::PageBefore || held_ == Part::PageAfter)) {
    int a = ArrowLength();
    int from = held_ == Part::PageBefore ? a : Along(t.right, t.bottom);
    int to = held_ == Part::PageBefore ? Along(t.left, t.top) : Length() - a;
    RECT page = vertical ? RECT{0, from, Breadth(), to} : RECT{from, 0, to, Breadth()};
    FillSolid(dc, page, GetSysColor(COLOR_3DDKSHADOW));
  }
  for (bool first : {true, false}) {
    RECT r = ArrowRect(first);
    bool pressed = heldInside_ && held_ == (first ? Part::FirstArrow : Part::SecondArrow);
    RECT glyph = r;
    if (pressed) {
      FillSolid(dc, r, GetSysColor(COLOR_BTNFACE));
      FrameSolid(dc, r, GetSysColor(COLOR_BTNSHADOW));
      OffsetRect(glyph, 1, 1);
    } else {
      RECT e = r;
      DrawEdge(dc, e, EDGE_RAISED, BF_RECT | BF_MIDDLE);
    }
    if (enabled) {
      ArrowGlyph(dc, glyph, vertical, first, GetSysColor(COLOR_BTNTEXT));
    } else {
      // A light copy one pixel down and right under the dark one gives the etched look of a
      // disabled arrow.
      RECT shadow = glyph;
      OffsetRect(shadow, 1, 1);
      ArrowGlyph(dc, shadow, vertical, first, GetSysColor(COLOR_BTNHIGHLIGHT));
      ArrowGlyph(dc, glyph, vertical, first, GetSysColor(COLOR_BTNSHADOW));
    }
  }
  if (!IsRectEmpty(t)) DrawEdge(dc, t, EDGE_RAISED, BF_RECT | BF_MIDDLE);
}

}  // namespace zenterm
