/*
 * Draws radio buttons and check boxes by hand instead of leaving the look to the system theme.
 * Messages go through XPWndProc, and OnPaint turns the enabled, pressed and hot flags into one of
 * four states. DrawState then paints in layers, parent background, mark, dot or tick, caption, so
 * a later layer lies over an earlier one. Both classes share one caption painter, and
 * MarkCaptionWidth measures with the same font and left offset, so the two must change together.
 */
#include "analysis/controls/xp_check.h"

#include <algorithm>

#include "analysis/controls/xp_button.h"
#include "analysis/controls/xp_marks.h"

namespace zenterm {

using namespace plat;

namespace {

constexpr COLORREF kOutline = RGB(28, 81, 128);
constexpr COLORREF kPale = RGB(202, 200, 187);
constexpr int kCaptionX = 17;

// The caption right of the mark and, while pressed or focused, its focus rectangle; returns
// whether the focus look is shown (nothing is drawn when the caption has no room).
bool DrawMarkCaption(HDC dc, TButtonControl& c, bool pressed, bool checkBox) {
  const int x0 = kCaptionX, y0 = 0;
  int w = c.Width(), h = c.Height();
  if (x0 >= w || y0 >= h) return false;
  SIZE extent;
  {
    const auto font = reinterpret_cast<HFONT>(c.Perform(WM_GETFONT, 0, 0));
    DcSaver saved(dc, font);   // a null font leaves the DC's
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, c.Enabled() ? ColorToRGB(c.Font().Color()) : RGB(161, 161, 146));
    std::string caption = c.Caption();
    GetTextExtentPoint32(dc, caption, extent);
    RECT r{x0 + 2, y0, w, h};
    DrawText(dc, caption, r, checkBox ? DT_WORDBREAK : (DT_SINGLELINE | DT_VCENTER));
  }
  bool focus = pressed || (c.Perform(BM_GETSTATE, 0, 0) & BST_FOCUS);
  if (focus) {
    // The frame is centred on the height of one text line. With a caption 40 x 13 in a check box
    // 17 high, top is ((17 - 13) >> 1) - 1 = 1, bottom (17 + 13) >> 1 = 15 and right 17 + 40 + 3 =
    // 60, cut at the control's width.
    RECT f{x0, std::max(((h - y0 - extent.cy) >> 1) - (checkBox ? 1 : 0), 0),
           std::min(x0 + extent.cx + (checkBox ? 3 : 2), w), std::min((h - y0 + extent.cy) >> 1, h)};
    DrawFocusRect(dc, f);
  }
  return focus;
}

}  // namespace

int MarkCaptionWidth(TButtonControl& c) {
  HDC dc = GetDC(c.Handle());
  if (!dc) return kCaptionX;
  SIZE extent{};
  {
    // The block ends the saver before ReleaseDC gives the DC back.
    const auto font = reinterpret_cast<HFONT>(c.Perform(WM_GETFONT, 0, 0));
    DcSaver saved(dc, font);
    GetTextExtentPoint32(dc, c.Caption(), extent);
  }
  ReleaseDC(c.Handle(), dc);
  // The focus frame reaches 3 pixels past the caption and needs its own last column.
  return kCaptionX + extent.cx + 4;
}

// ---- TXPRadioButton ----

TXPRadioButton::TXPRadioButton(QWidget* parent) : TXPOwnerDraw<TRadioButton>(parent, "TXPRadioButton") {}

LRESULT TXPRadioButton::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return XPWndProc(hwnd, msg, wParam, lParam, false, {CM_ENABLEDCHANGED, CM_TABSTOPCHANGED, CM_CHANGED, CN_DRAWITEM});
}

// The order of the tests is the priority: disabled wins over pressed, and pressed over hot, so
// flags left set on a disabled control do not show.
void TXPRadioButton::OnPaint(HDC dc) {
  if (!Enabled()) DrawDisabled(dc);
  else if (FPressed) DrawPressed(dc);
  else if (FHot) DrawHot(dc);
  else DrawNormal(dc);
}

void TXPRadioButton::DrawNormal(HDC dc) { DrawState(dc, XPMarkState::Normal); }
void TXPRadioButton::DrawHot(HDC dc) { DrawState(dc, XPMarkState::Hot); }
void TXPRadioButton::DrawPressed(HDC dc) { DrawState(dc, XPMarkState::Pressed); }
void TXPRadioButton::DrawDisabled(HDC dc) { DrawState(dc, std::nullopt); }

void TXPRadioButton::DrawState(HDC dc, std::optional<XPMarkState> mark) {
  FillParentBackground(dc, *this);
  // Centre 7 and radius 6 span columns 1 to 13, the same left edge at which the mark table is
  // placed.
  DrawAntialiasedCircle(dc, 7, MarkTop() + 6, 6, mark ? kOutline : kPale);
  if (mark) DrawMarkTable(dc, XPRadioMark(*mark), 1, MarkTop());
  if (Checked()) DrawCheckMarker(dc);
  DrawCaption(dc);
}

// (Height() - 5) >> 1 is MarkTop() + 4 for odd and even heights alike, so the dot keeps its place
// inside the circle.
void TXPRadioButton::DrawCheckMarker(HDC dc) { DrawMarkTable(dc, XPRadioDot(Enabled()), 5, (Height() - 5) >> 1); }

void TXPRadioButton::DrawCaption(HDC dc) { DrawMarkCaption(dc, *this, FPressed == 1, false); }

// ---- TXPCheckBox ----

TXPCheckBox::TXPCheckBox(QWidget* parent) : TXPOwnerDraw<TCheckBox>(parent, "TXPCheckBox") {}

LRESULT TXPCheckBox::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return XPWndProc(hwnd, msg, wParam, lParam, false, {CM_ENABLEDCHANGED, CM_CHANGED, CN_DRAWITEM});
}

void TXPCheckBox::OnPaint(HDC dc) {
  if (!Enabled()) DrawDisabled(dc);
  else if (FPressed) DrawPressed(dc);
  else if (FHot) DrawHot(dc);
  else DrawNormal(dc);
}

void TXPCheckBox::DrawNormal(HDC dc) { DrawState(dc, XPMarkState::Normal); }
void TXPCheckBox::DrawHot(HDC dc) { DrawState(dc, XPMarkState::Hot); }
void TXPCheckBox::DrawPressed(HDC dc) { DrawState(dc, XPMarkState::Pressed); }
void TXPCheckBox::DrawDisabled(HDC dc) { DrawState(dc, std::nullopt); }

void TXPCheckBox::DrawState(HDC dc, std::optional<XPMarkState> mark) {
  FillParentBackground(dc, *this);
  if (mark) DrawMarkTable(dc, XPCheckBoxMark(*mark), 1, MarkTop());
  else FrameSolid(dc, RECT{1, MarkTop(), 14, MarkTop() + 13}, kPale);
  if (Checked()) DrawCheckMarker(dc);
  DrawCaption(dc);
}

// The points' x counts from the control's left edge, but y counts from the top of the mark. In a
// control 17 high MarkTop() is 2, so the tick's lowest point {6, 9} lands at (6, 11).
void TXPCheckBox::DrawCheckMarker(HDC dc) {
  static const POINT kTick[] = {{10, 3}, {9, 4}, {10, 4}, {4, 5}, {8, 5}, {9, 5}, {10, 5}, {4, 6}, {5, 6}, {7, 6},
                                {8, 6},  {9, 6}, {4, 7},  {5, 7}, {6, 7}, {7, 7}, {8, 7},  {5, 8}, {6, 8}, {7, 8},
                                {6, 9}};
  COLORREF c = Enabled() ? RGB(33, 161, 33) : kPale;
  int a = MarkTop();
  for (const POINT& p : kTick) SetPixel(dc, p.x, a + p.y, c);
}

void TXPCheckBox::DrawCaption(HDC dc) {
  // This is the same no-room test DrawMarkCaption makes; returning here also skips TrackFocusShown
  // when no caption can be drawn.
  if (kCaptionX >= Width() || Height() <= 0) return;
  TrackFocusShown(FFocusShown, DrawMarkCaption(dc, *this, FPressed == 1, true));
}

}  // namespace zenterm
