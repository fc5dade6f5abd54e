/*
 * Lays out and paints a scrolling row of tabs, and turns clicks into scrolling or a new selection
 * and arrow keys into scrolling. Paint sets the two button rectangles, then the titles are
 * measured, then the tab rectangles follow from both and fix FEndTab. Tabs from FFirstTab up to
 * but not including FEndTab are laid out in full view or cut off at the right, and the one before
 * FFirstTab shows as a sliver. After FFirstTab changes, CalculateTabRects must run before
 * PaintTitles, which reads the rectangles. Drawing goes through canvas_, borrowed for a scope when
 * no paint is running.
 */
#include "analysis/controls/zk_page_tab.h"

#include <algorithm>
#include <cstdlib>

#include "platform/vkeys.h"

namespace zenterm {

using namespace plat;

// Works on each of the three low bytes separately; the clamp keeps results within 0 to 255. At 40
// percent a channel of 200 lightens to 200 + 55 * 40 / 100 = 222 and darkens to 120.
TColor ShadeColor(TColor color, int percent, bool lighten) {
  percent = std::clamp(percent, 0, 100);
  TColor out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    int c = static_cast<int>((color >> shift) & 0xFF);
    c = lighten ? c + (255 - c) * percent / 100 : c - c * percent / 100;
    out |= static_cast<TColor>(c) << shift;
  }
  return out;
}

// Only the outermost scope acquires a DC; nested ones find canvas_ set and share it, so the inner
// destructor must not release it. Without a window handle canvas_ stays null and the paint
// routines return early.
TZKPageTab::CanvasScope::CanvasScope(TZKPageTab& tab) : tab_(tab) {
  if (!tab_.canvas_ && tab_.HandleCreated()) {
    tab_.canvas_ = GetDC(tab_.Handle());
    acquired_ = true;
  }
}

TZKPageTab::CanvasScope::~CanvasScope() {
  if (acquired_) {
    ReleaseDC(tab_.Handle(), tab_.canvas_);
    tab_.canvas_ = nullptr;
  }
}

TZKPageTab::TZKPageTab(QWidget* parent) : TWinControl(parent, "TZKPageTab") {
  StoreColor(clBackground);
  Font().SetName("Tahoma");
  Font().SetSize(9);
  Font().SetColor(clWhite);
  Font().SetStyle(fsBold);
  Font().SetCharset(DEFAULT_CHARSET);
  resize(188, 24);
}

void TZKPageTab::SetColor(TColor color) {
  if (color == Color()) return;
  StoreColor(color);
  PaintTitles();
}

void TZKPageTab::SetFont(const TFont* font) {
  if (!font) return;
  Font().Assign(*font);
  CalculateTitlesWidth();
  PaintTitles();
}

void TZKPageTab::SetActiveFontColor(TColor c) {
  if (c == FActiveFontColor) return;
  FActiveFontColor = c;
  // The sliver before FFirstTab carries no title, so a new font colour does not concern it, unlike
  // a new button colour.
  if (FFirstTab <= FActiveTab && FActiveTab < FEndTab) PaintActiveTitle();
}

void TZKPageTab::SetBorderColor(TColor c) {
  if (c == FBorderColor) return;
  FBorderColor = c;
  Paint();
}

void TZKPageTab::SetArrowColor(TColor c) {
  if (c == FArrowColor) return;
  FArrowColor = c;
  PaintSpinButtons();
}

void TZKPageTab::SetButtonColor(TColor c) {
  if (c == FButtonColor) return;
  FButtonColor = c;
  Paint();
}

void TZKPageTab::SetActiveButtonColor(TColor c) {
  if (c == FActiveButtonColor) return;
  FActiveButtonColor = c;
  if (FFirstTab - 1 <= FActiveTab && FActiveTab < FEndTab) PaintActiveTitle();
}

void TZKPageTab::SetSlope(int slope) {
  if (slope == FSlope) return;
  FSlope = slope;
  PaintTitles();   // the rectangles take the new slope at the next layout
}

void TZKPageTab::SetTitles(const std::vector<std::string>& titles) {
  // The widths and rectangles live in arrays of kMaxTitles entries indexed by title, so the list
  // must never grow longer than that.
  FTitles.assign(titles.begin(), titles.begin() + std::min<std::size_t>(titles.size(), kMaxTitles));
  FFirstTab = FEndTab = FActiveTab = 0;
  CalculateTitlesWidth();
  PaintTitles();
}

void TZKPageTab::ClearTitle() {
  FTitles.clear();
  FFirstTab = FEndTab = FActiveTab = 0;
  CalculateTitlesWidth();
  PaintTitles();
}

void TZKPageTab::AddTitle(const char* title) {
  if (!title || FTitles.size() >= kMaxTitles) return;
  FTitles.emplace_back(title);
  CalculateTitlesWidth();
  PaintTitles();
}

void TZKPageTab::SetFontColor(TColor color) {
  Font().SetColor(color);
  PaintTitles();
}

void TZKPageTab::PaintWindow(HDC dc) {
  // Lends the paint DC to every scope opened during Paint; it is cleared afterwards because the DC
  // is only good for this call.
  canvas_ = dc;
  Paint();
  canvas_ = nullptr;
}

void TZKPageTab::Paint() {
  // Each button is as wide as the font is high. With a font height of -12 and a strip of 188 by
  // 24, the buttons span 0 to 12 and 176 to 188, and the left arrow has its tip at (4, 12) and its
  // base at x 8, y 8 to 16.
  int h = FontPixelHeight();
  FLeftButtonRect = RECT{0, 0, h, Height()};
  FRightButtonRect = RECT{Width() - h, 0, Width(), Height()};
  int cy = Height() >> 1;
  int cl = FLeftButtonRect.left + ((FLeftButtonRect.right - FLeftButtonRect.left) >> 1);
  int cr = FRightButtonRect.right - ((FRightButtonRect.right - FRightButtonRect.left) >> 1);
  FLeftArrow = {POINT{cl - 2, cy}, POINT{cl + 2, cy - 4}, POINT{cl + 2, cy + 4}};
  FRightArrow = {POINT{cr + 2, cy}, POINT{cr - 2, cy - 4}, POINT{cr - 2, cy + 4}};
  for (int k = 0; k < 3; ++k) {
    // A pressed arrow is shifted one pixel outward, toward its end of the strip.
    FLeftArrowPressed[k] = POINT{FLeftArrow[k].x - 1, FLeftArrow[k].y};
    FRightArrowPressed[k] = POINT{FRightArrow[k].x + 1, FRightArrow[k].y};
  }
  PaintSpinButtons();
  CalculateTitlesWidth();
  PaintTitles();
}

void TZKPageTab::PaintSpinButtons() {
  CanvasScope canvas(*this);
  HDC dc = canvas.dc();
  if (!dc) return;
  GdiHandle border(CreatePen(PS_SOLID, 1, FBorderColor));
  GdiHandle face(CreateSolidBrush(FButtonColor));
  GdiHandle arrowPen(CreatePen(PS_SOLID, 1, FArrowColor));
  GdiHandle arrow(CreateSolidBrush(FArrowColor));
  // Declared after the pens and brushes, so it is destroyed before them.
  DcSaver saved(dc, border.get(), face.get());
  Rectangle(dc, FLeftButtonRect.left, FLeftButtonRect.top, FLeftButtonRect.right, FLeftButtonRect.bottom);
  Rectangle(dc, FRightButtonRect.left, FRightButtonRect.top, FRightButtonRect.right, FRightButtonRect.bottom);
  SelectObject(dc, arrowPen.get());
  SelectObject(dc, arrow.get());
  Polygon(dc, (FPressedButton == 0 ? FLeftArrowPressed : FLeftArrow).data(), 3);
  Polygon(dc, (FPressedButton == 1 ? FRightArrowPressed : FRightArrow).data(), 3);
}

void TZKPageTab::CalculateTitlesWidth() {
  CanvasScope canvas(*this);
  // Titles are measured even before the strip has a window.
  GdiHandle<HDC> measuring(canvas.dc() ? nullptr : CreateCompatibleDC(nullptr));
  HDC dc = canvas.dc() ? canvas.dc() : measuring.get();
  {
    DcSaver saved(dc, Font().Handle());
    for (std::size_t i = 0; i < FTitles.size(); ++i) {
      SIZE sz;
      GetTextExtentPoint32(dc, FTitles[i], sz);
      FTitleWidths[i] = sz.cx;
    }
  }
  // New widths move every tab after the changed one, so the rectangles are always rebuilt here.
  CalculateTabRects();
}

// Places tabs from the sliver rightward, each starting where the one before ends, and stops at the
// first that passes the limit. Rectangles outside the range from FFirstTab - 1 to FEndTab - 1 are
// left over from earlier layouts and must not be used.
void TZKPageTab::CalculateTabRects() {
  int count = static_cast<int>(FTitles.size());
  // A tab's upper right corner reaches one slope beyond its rectangle, so this keeps it from
  // running over the right button.
  int limit = FRightButtonRect.left - FSlope;
  for (int i = FFirstTab - 1; i < count; ++i) {
    if (i < 0) continue;
    RECT& r = FTabRects[static_cast<std::size_t>(i)];
    if (i == FFirstTab - 1) {
      r.left = FLeftButtonRect.right;
      r.right = r.left + FSlope;
    } else {
      r.left = i == FFirstTab ? FLeftButtonRect.right + FSlope : FTabRects[static_cast<std::size_t>(i - 1)].right;
      // Leaves 2 * FSlope + 4 on either side of the title: with slope 4, a title 40 wide gets a
      // tab of 40 + 16 + 8 = 64.
      r.right = r.left + FTitleWidths[static_cast<std::size_t>(i)] + 4 * FSlope + 8;
    }
    r.top = 0;
    r.bottom = Height();
    if (r.right > limit) {
      r.right = limit;   // drawn cut off
      FEndTab = i + 1;
      return;
    }
  }
  FEndTab = count;
}

// The upper corners lie one slope outside the rectangle and the lower ones one slope inside, so
// neighbours overlap near the top and the one drawn later lies in front. The sliver is just the
// right-hand end of such a shape, cut off at the left button.
void TZKPageTab::DrawTabShape(HDC dc, int i) {
  if (i == FFirstTab - 1) {
    POINT sliver[3] = {POINT{FLeftButtonRect.right, FLeftButtonRect.top},
                       POINT{FLeftButtonRect.right + 2 * FSlope, FLeftButtonRect.top},
                       POINT{FLeftButtonRect.right, FLeftButtonRect.bottom}};
    Polygon(dc, sliver, 3);
    return;
  }
  const RECT& r = FTabRects[static_cast<std::size_t>(i)];
  POINT quad[4] = {POINT{r.left - FSlope, r.top}, POINT{r.right + FSlope, r.top}, POINT{r.right - FSlope, r.bottom},
                   POINT{r.left + FSlope, r.bottom}};
  Polygon(dc, quad, 4);
}

void TZKPageTab::DrawTitle(HDC dc, const RECT& r, int x, int i) {
  int y = r.top + ((r.bottom - r.top - std::abs(Font().Height())) >> 1);
  int oldMode = SetBkMode(dc, TRANSPARENT);
  ExtTextOut(dc, x, y, ETO_CLIPPED, &r, FTitles[static_cast<std::size_t>(i)]);
  SetBkMode(dc, oldMode);
}

void TZKPageTab::PaintTitles() {
  CanvasScope canvas(*this);
  HDC dc = canvas.dc();
  if (!dc) return;
  {
    FillSolid(dc, RECT{FLeftButtonRect.right, FLeftButtonRect.top, FRightButtonRect.left, FRightButtonRect.bottom},
              ColorToRGB(Color()));
    GdiHandle border(CreatePen(PS_SOLID, 1, FBorderColor));
    GdiHandle face(CreateSolidBrush(FButtonColor));
    DcSaver saved(dc, Font().Handle());
    SetTextColor(dc, ColorToRGB(Font().Color()));
    SelectObject(dc, border.get());
    SelectObject(dc, face.get());
    for (int i = FFirstTab - 1; i <= FEndTab - 1; ++i) {
      // The active tab is left for last, so that its slanted sides cover both neighbours.
      if (i < 0 || i == FActiveTab) continue;
      if (i == FFirstTab - 1) {
        if (FSlope != 0) DrawTabShape(dc, i);
        continue;
      }
      DrawTabShape(dc, i);
      const RECT& r = FTabRects[static_cast<std::size_t>(i)];
      DrawTitle(dc, r, r.left + 2 * FSlope + 4, i);
    }
  }
  if (FFirstTab - 1 <= FActiveTab && FActiveTab < FEndTab) PaintActiveTitle();
}

void TZKPageTab::PaintActiveTitle() {
  if (!(FFirstTab - 1 <= FActiveTab && FActiveTab < FEndTab) || FActiveTab >= static_cast<int>(FTitles.size())) return;
  CanvasScope canvas(*this);
  HDC dc = canvas.dc();
  if (!dc) return;
  GdiHandle pen(CreatePen(PS_SOLID, 1, FActiveButtonColor));
  GdiHandle brush(CreateSolidBrush(FActiveButtonColor));
  DcSaver saved(dc, pen.get(), brush.get());
  DrawTabShape(dc, FActiveTab);
  if (FActiveTab == FFirstTab - 1) return;
  const RECT& r = FTabRects[static_cast<std::size_t>(FActiveTab)];
  if (FSlope == 0) {
    // The button colour along the middle, up to 40 % lighter toward top and bottom.
    int m = (r.top + r.bottom) / 2;
    // A strip of zero height enters neither loop, so d is never zero in the divisions. At height
    // 24 the middle is row 12, and row 1 is lightened by 11 * 80 / 24 = 36 percent.
    int d = r.bottom - r.top;
    for (int y = m; y >= r.top + 1; --y) SolidLine(dc, r.left, y, r.right, y, ShadeColor(FButtonColor, (m - y) * 80 / d, true));
    for (int y = m; y <= r.bottom - 1; ++y) SolidLine(dc, r.left, y, r.right, y, ShadeColor(FButtonColor, (y - m) * 80 / d, true));
  }
  SelectObject(dc, Font().Handle());
  SetTextColor(dc, ColorToRGB(FActiveFontColor));
  // Centring gives the same place as an inactive title unless the tab is cut off: (64 - 40) / 2 =
  // 12, which is 2 * 4 + 4.
  DrawTitle(dc, r, r.left + ((r.right - r.left - FTitleWidths[static_cast<std::size_t>(FActiveTab)]) >> 1), FActiveTab);
}

// A larger n reports overflow sooner. With slope 4, the right button at 176 and a last tab at 100
// whose title is 45 wide, n = 9 gives 181 and overflows, while n = 5 gives 165 and does not.
bool TZKPageTab::LastTabOverflows(int n) const {
  int k = FEndTab - 1;
  if (k < 0) return false;
  return FTabRects[static_cast<std::size_t>(k)].left + FTitleWidths[static_cast<std::size_t>(k)] + n * FSlope >
         FRightButtonRect.left;
}

// Walks back from target, taking off each title's width plus four slopes until the left button is
// passed. With buttons ending at 12 and starting at 176, slope 4 and titles 40 wide, target 4
// steps through 112, 56 and 0, so FFirstTab becomes 3. If target alone is too wide it still
// becomes the first tab. The caller must lay out again.
void TZKPageTab::BringIntoViewFromRight(int target) {
  int x = FRightButtonRect.left - 2 * FSlope;
  int j = target;
  for (; j >= 0; --j) {
    x -= FTitleWidths[static_cast<std::size_t>(j)] + 4 * FSlope;
    if (x < FLeftButtonRect.right) break;
  }
  FFirstTab = std::min(j + 1, target);
}

void TZKPageTab::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  // The title handler may destroy the strip, so the base class is called only if it still exists.
  QPointer<QWidget> alive(this);
  if (button == mbLeft) {
    POINT p{x, y};
    if (PtInRect(FLeftButtonRect, p)) {
      FPressedButton = 0;
      PaintSpinButtons();
      if (FFirstTab > 0) {
        --FFirstTab;
        CalculateTabRects();
        PaintTitles();
      }
    } else if (PtInRect(FRightButtonRect, p)) {
      FPressedButton = 1;
      PaintSpinButtons();
      if (LastTabOverflows(9)) {
        ++FFirstTab;
        CalculateTabRects();
        PaintTitles();
      }
    } else {
      for (int i = std::max(FFirstTab - 1, 0); i <= FEndTab - 1; ++i) {
        if (!PtInRect(FTabRects[static_cast<std::size_t>(i)], p) || i == FActiveTab) continue;
        FActiveTab = i;
        // Clicking the sliver scrolls it into full view as the first tab.
        if (i == FFirstTab - 1) FFirstTab = i;
        else if (i == FEndTab - 1 && LastTabOverflows(5)) BringIntoViewFromRight(i);
        CalculateTabRects();
        PaintTitles();
        // Comes after layout and painting, and the loop is left right away, since the handler may
        // have changed or destroyed the strip.
        if (OnTitleChange) OnTitleChange(this, i);
        break;
      }
    }
  }
  if (alive) TWinControl::MouseDown(button, shift, x, y);
}

void TZKPageTab::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  // 255 stands for neither button; 0 is the left one and 1 the right.
  FPressedButton = 255;
  PaintSpinButtons();
  TWinControl::MouseUp(button, shift, x, y);
}

// The arrows scroll the row only: the active tab stays and OnTitleChange is not raised.
void TZKPageTab::KeyDown(WORD& key, TShiftState shift) {
  if (key == VK_LEFT && FFirstTab > 0) {
    --FFirstTab;
    CalculateTabRects();
    PaintTitles();
  } else if (key == VK_RIGHT && LastTabOverflows(5)) {
    ++FFirstTab;
    CalculateTabRects();
    PaintTitles();
  }
  TWinControl::KeyDown(key, shift);
}

void TZKPageTab::KeyUp(WORD& key, TShiftState shift) { TWinControl::KeyUp(key, shift); }

void TZKPageTab::SetActiveTabItem(int Index) {
  if (Index == FActiveTab || Index < 0 || Index >= static_cast<int>(FTitles.size())) return;
  FActiveTab = Index;
  // Brings FEndTab up to date before the index is compared with the visible range.
  CalculateTitlesWidth();
  if (Index < FFirstTab) FFirstTab = Index;
  else if (Index >= FEndTab) BringIntoViewFromRight(Index);
  QPointer<QWidget> alive(this);
  // A selection made in code raises the event too. It runs before the new layout, so a handler
  // sees the new ActiveTab while TabRect may still reflect the old scroll position.
  if (OnTitleChange) OnTitleChange(this, Index);
  if (!alive) return;
  CalculateTabRects();
  PaintTitles();
}

LRESULT TZKPageTab::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT r = TWinControl::WndProc(hwnd, msg, wParam, lParam);
  // Asks the dialog manager to pass arrow keys on to KeyDown instead of moving the focus with
  // them.
  if (msg == WM_GETDLGCODE) return DLGC_WANTARROWS;
  return r;
}

}  // namespace zenterm
