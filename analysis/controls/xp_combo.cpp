/*
 * Gives the combo box and the up-down buttons their flat, mouse-sensitive look. Mouse messages set
 * FHot and FButtonState before the native class handles them, and the paint code reads
 * FButtonState to choose the face colour. The combo box lets the native control paint first and
 * then draws over its button and inner border, while the up-down paints its whole area itself.
 * Leave tracking is armed on the first move and must be cleared on leaving, or the next entry
 * would go untracked.
 */
#include "analysis/controls/xp_combo.h"

#include "analysis/controls/native_control.h"
#include "analysis/controls/xp_edits.h"

namespace zenterm {

using namespace plat;

namespace {

void Pixels(HDC dc, std::initializer_list<POINT> points, COLORREF c) {
  for (POINT p : points) SetPixel(dc, p.x, p.y, c);
}

// Both ends are included, so cx - 2 to cx + 2 sets five pixels.
void Row(HDC dc, int y, int from, int to, COLORREF c, int skip = INT_MIN) {
  for (int x = from; x <= to; ++x)
    if (x != skip) SetPixel(dc, x, y, c);
}

// A leave request is used up once WM_MOUSELEAVE arrives, so it is made once per entry: hot blocks
// further requests until OnMouseLeave resets it.
void ArmLeave(HWND hwnd, int& hot) {
  if (hot) return;
  hot = 1;
  TRACKMOUSEEVENT t;
  t.dwFlags = TME_LEAVE;
  t.hwndTrack = hwnd;
  t.dwHoverTime = HOVER_DEFAULT;
  TrackMouseEvent(t);
}

}  // namespace

// ---- TXPComboBox ----

int TXPComboBox::m_iOsVersion = 0;

TXPComboBox::TXPComboBox(QWidget* parent) : TComboBox(parent, "TXPComboBox") { CreateParams(); }

// The version is static and shared by all combo boxes. A nonzero value below 50001 set beforehand
// keeps the native style here and makes WndProc pass everything straight to TComboBox.
void TXPComboBox::CreateParams() {
  if (m_iOsVersion == 0) m_iOsVersion = 50001;   // the pack always takes the XP look
  if (m_iOsVersion < 50001) return;
  ApplyXPFrameStyle(Handle());
}

// UpdateWindow paints at once instead of waiting for the message queue, so the face follows the
// mouse without delay; the background is not erased first.
void TXPComboBox::Redraw() {
  InvalidateRect(Handle(), nullptr, false);
  UpdateWindow(Handle());
}

void TXPComboBox::OnCreate(CREATESTRUCT*) {}

void TXPComboBox::OnLButtonDown(int, int) { FButtonState = 1; }

// A release inside the control leaves the mouse over it, hence hovered; a release outside returns
// the button to rest.
void TXPComboBox::OnLButtonUp(int x, int y) { FButtonState = PtInRect(ClientRect(), POINT{x, y}) ? 2 : 0; }

void TXPComboBox::OnMouseMove(WPARAM keys, int, int) {
  ArmLeave(Handle(), FHot);
  int state = (keys & MK_LBUTTON) ? 1 : 2;
  // Repainting only on a change of state keeps ordinary moves across the control from redrawing it
  // each time.
  if (state != FButtonState) {
    FButtonState = state;
    Redraw();
  }
}

void TXPComboBox::OnMouseLeave() {
  if (FHot == 1) {
    FHot = 0;
    FButtonState = 0;
    Redraw();
  }
}

LRESULT TXPComboBox::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (m_iOsVersion < 50001) return TComboBox::WndProc(hwnd, msg, wParam, lParam);
  // The second press of a double click counts as a plain press, both for the button state and for
  // the native class, which receives the changed message.
  if (msg == WM_LBUTTONDBLCLK) msg = WM_LBUTTONDOWN;
  int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
  switch (msg) {
    case WM_CREATE: OnCreate(reinterpret_cast<CREATESTRUCT*>(lParam)); break;
    case WM_LBUTTONDOWN: OnLButtonDown(x, y); break;
    case WM_LBUTTONUP: OnLButtonUp(x, y); break;
    case WM_MOUSEMOVE: OnMouseMove(wParam, x, y); break;
    case WM_MOUSELEAVE:
      OnMouseLeave();
      return 0;
    default: break;
  }
  // Native handling can run event handlers that delete this control, so nothing of the object may
  // be touched afterwards unless it is still alive.
  QPointer<QWidget> alive(this);
  LRESULT r = TComboBox::WndProc(hwnd, msg, wParam, lParam);
  if (!alive) return r;
  // The overlay has to follow the native painting, which would otherwise cover it.
  if (msg == WM_PAINT) {
    HDC dc = GetDC(hwnd);
    PrepareClientDC(dc);
    OnPaint(dc);
    ReleaseDC(hwnd, dc);
  } else if (msg == WM_NCPAINT) {
    DrawXPFrame(hwnd);
  }
  return r;
}

void TXPComboBox::OnPaint(HDC dc) {
  COMBOBOXINFO info;
  Perform(CB_GETCOMBOBOXINFO, 0, reinterpret_cast<LPARAM>(&info));
  RECT b = info.rcButton;
  b.top -= 2;
  FillSolid(dc, b, FButtonState == 1 ? kXPFaceHeld : FButtonState == 2 ? kXPFaceHover : kXPFaceRest);
  SolidLine(dc, b.left, b.top, b.left, b.bottom, kXPFrameColor);
  {
    // Over the inner parts of the native border.
    GdiHandle pen(CreatePen(PS_SOLID, 1, ColorToRGB(Color())));
    DcSaver saved(dc, pen.get());
    // Two nested lines in the control's own colour run along the top and left edges, starting at
    // b.left - 1 to keep clear of the button's separator line.
    MoveToEx(dc, b.left - 1, 0, nullptr);
    LineTo(dc, 0, 0);
    LineTo(dc, 0, Height());
    MoveToEx(dc, b.left - 1, 1, nullptr);
    LineTo(dc, 1, 1);
    LineTo(dc, 1, Height());
  }
  // For a button from 80 to 97 across and 0 to 17 down, cx is 80 + (16 >> 1) = 88 and cy is 8. The
  // chevron then covers columns 84 to 92 and rows 6 to 11.
  int cx = b.left + ((b.right - b.left - 1) >> 1);
  int cy = b.top + ((b.bottom - b.top) >> 1);
  Pixels(dc, {{cx - 3, cy - 2}, {cx + 3, cy - 2}}, kXPChevron);
  Pixels(dc, {{cx - 4, cy - 1}, {cx - 3, cy - 1}, {cx - 2, cy - 1}, {cx + 2, cy - 1}, {cx + 3, cy - 1}, {cx + 4, cy - 1}}, kXPChevron);
  Pixels(dc, {{cx - 3, cy}, {cx - 2, cy}, {cx - 1, cy}, {cx + 1, cy}, {cx + 2, cy}, {cx + 3, cy}}, kXPChevron);
  Row(dc, cy + 1, cx - 2, cx + 2, kXPChevron);
  Row(dc, cy + 2, cx - 1, cx + 1, kXPChevron);
  SetPixel(dc, cx, cy + 3, kXPChevron);
}

// ---- TXPUpDown ----

TXPUpDown::TXPUpDown(QWidget* parent) : TUpDown(parent, "TXPUpDown") {}

void TXPUpDown::Redraw() {
  InvalidateRect(Handle(), nullptr, false);
  UpdateWindow(Handle());
}

// Only the position along the buttons' axis counts. With a length of 15, positions up to 6 give 1,
// 7 gives 0 and 8 onwards gives 2. Bounds are not checked, so a point above the control still
// gives 1.
int TXPUpDown::HitButton(int x, int y) const {
  bool vertical = Orientation() == udVertical;
  int p = vertical ? y : x;
  int l = vertical ? Height() : Width();
  if (p < (l >> 1)) return 1;
  if (p >= l - (l >> 1)) return 2;
  return 0;
}

void TXPUpDown::OnCreate(CREATESTRUCT*) {}

void TXPUpDown::OnMouseMove(WPARAM keys, int x, int y) {
  int hot = FHot;
  ArmLeave(Handle(), hot);
  FHot = hot;
  int hit = HitButton(x, y);
  // The hovered codes are the hit number plus 2, the held codes the hit number itself.
  BYTE state = hit == 1 ? ((keys & MK_LBUTTON) ? 1 : 3) : hit == 2 ? ((keys & MK_LBUTTON) ? 2 : 4) : 0;
  if (state != FButtonState) {
    FButtonState = state;
    Redraw();
  }
}

void TXPUpDown::OnLButtonDown(int x, int y) {
  int hit = HitButton(x, y);
  FButtonState = static_cast<BYTE>(hit);
}

void TXPUpDown::OnLButtonUp(int x, int y) {
  // HitButton would still name a button for a point outside, so this test comes first.
  if (!PtInRect(ClientRect(), POINT{x, y})) {
    FButtonState = 0;
    return;
  }
  int hit = HitButton(x, y);
  FButtonState = static_cast<BYTE>(hit == 1 ? 3 : hit == 2 ? 4 : 0);
}

void TXPUpDown::OnMouseLeave() {
  if (FHot == 1) {
    FHot = 0;
    FButtonState = 0;
    Redraw();
  }
}

LRESULT TXPUpDown::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_LBUTTONDBLCLK) msg = WM_LBUTTONDOWN;
  int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
  switch (msg) {
    case WM_PAINT:
      return PaintMessage(hwnd, [this](HDC dc) { OnPaint(dc); });
    // OnPaint fills the whole client area, so erasing beforehand would only add flicker.
    case WM_ERASEBKGND:
      return 1;
    case WM_MOUSELEAVE:
      OnMouseLeave();
      return 0;
    case WM_CREATE: OnCreate(reinterpret_cast<CREATESTRUCT*>(lParam)); break;
    case WM_MOUSEMOVE: OnMouseMove(wParam, x, y); break;
    case WM_LBUTTONDOWN: OnLButtonDown(x, y); break;
    case WM_LBUTTONUP: OnLButtonUp(x, y); break;
    default: break;
  }
  return TUpDown::WndProc(hwnd, msg, wParam, lParam);
}

void TXPUpDown::OnPaint(HDC dc) {
  bool vertical = Orientation() == udVertical;
  // Across, the picture is the upright one turned: the first button on the left.
  int w = vertical ? Width() : Height();
  int h = vertical ? Height() : Width();
  // All coordinates below are worked out for the upright layout; put swaps them for the horizontal
  // one.
  auto put = [&](int a, int b) { return vertical ? POINT{a, b} : POINT{b, a}; };
  auto rect = [&](int l, int t, int r, int bt) {
    POINT p1 = put(l, t), p2 = put(r, bt);
    return RECT{std::min(p1.x, p2.x), std::min(p1.y, p2.y), std::max(p1.x, p2.x), std::max(p1.y, p2.y)};
  };
  FillSolid(dc, RECT{0, 0, Width(), Height()}, kXPFaceRest);
  {
    GdiHandle pen(CreatePen(PS_SOLID, 1, kXPFrameColor));
    DcSaver saved(dc, pen.get());
    // Polyline leaves out its last point, so the end at -1 gets the pixel at 0 drawn. Only three
    // sides are drawn; the fourth, on the left when upright, stays open.
    POINT frame[4] = {put(0, 0), put(w - 1, 0), put(w - 1, h - 1), put(-1, h - 1)};
    Polyline(dc, frame, 4);
  }
  int half = (h + 1) >> 1;
  RECT first = rect(0, 1, w - 1, half), second = rect(0, h - half, w - 1, h - 1);
  if (FButtonState != 0) {
    bool hover = FButtonState >= 3;
    GdiHandle pen(CreatePen(PS_SOLID, 1, hover ? RGB(152, 177, 228) : RGB(133, 146, 217)));
    GdiHandle brush(CreateSolidBrush(hover ? kXPFaceHover : kXPFaceHeld));
    DcSaver saved(dc, pen.get(), brush.get());
    const RECT& r = (FButtonState == 1 || FButtonState == 3) ? first : second;
    Rectangle(dc, r.left, r.top, r.right, r.bottom);
  }
  int cx = (w - 1) >> 1, cy = h >> 2;
  auto pixel = [&](int a, int b) {
    POINT p = put(a, b);
    SetPixel(dc, p.x, p.y, kXPChevron);
  };
  int yb = h - cy;
  pixel(cx, cy - 1);
  pixel(cx, yb);
  for (int d = -1; d <= 1; ++d) pixel(cx + d, cy), pixel(cx + d, yb - 1);
  for (int d = -2; d <= 2; ++d) pixel(cx + d, cy + 1), pixel(cx + d, yb - 2);
  for (int d : {-3, -2, -1, 1, 2, 3}) pixel(cx + d, cy + 2), pixel(cx + d, yb - 3);
}

}  // namespace zenterm
