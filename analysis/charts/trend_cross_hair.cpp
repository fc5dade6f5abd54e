/*
 * Draws a cross-hair over a finished chart picture and takes it off again without repainting the
 * chart. The lines are XOR-ed into the back buffer, so drawing them a second time at the old
 * position removes them, and narrow strips are then copied to the window. The labels go to the
 * window only, so the back buffer can always restore what they cover. Position 0, 0 means no
 * lines, and the position lives in the view through two references. A back buffer is needed
 * throughout; without one, moving, erasing and dragging do nothing.
 */
#include "analysis/charts/trend_cross_hair.h"

#include <algorithm>

#include "analysis/charts/trend_keys.h"
#include "analysis/core/user_settings.h"
#include "analysis/formula/paint/paint_support.h"
#include "analysis/shell/shell_fonts.h"
#include "platform/msgwindow.h"
#include "platform/text.h"

namespace zenterm {

TrendCrossHair::TrendCrossHair(TrendCrossHairHost& host, int& x, int& y) : host_(host), x_(x), y_(y) {}

void TrendCrossHair::ForgetLabels() { ValueLabelRect = TimeLabelRect = plat::RECT{}; }

// XOR-ing the same lines twice restores the pixels, so this both draws and erases. It must get the
// same area and position both times. The old pen goes back before the new one's handle leaves
// scope, since GDI cannot delete a pen that is still selected.
void TrendCrossHair::Xor(plat::HDC dc, const plat::RECT& area, int x, int y) {
  plat::GdiHandle pen(plat::CreatePen(plat::PS_SOLID, 1, ThemeColor(host_.CrossSettings(), colour::kCrossHair)));
  plat::HPEN oldPen = plat::SelectObject(dc, pen.get());
  const int oldRop = plat::SetROP2(dc, plat::R2_XORPEN);
  plat::MoveToEx(dc, area.left, y, nullptr);
  plat::LineTo(dc, area.right, y);
  plat::MoveToEx(dc, x, area.top, nullptr);
  plat::LineTo(dc, x, area.bottom);
  plat::SetROP2(dc, oldRop);
  plat::SelectObject(dc, oldPen);
}

// An empty rectangle is skipped, so labels that were forgotten or never drawn cost nothing here.
void TrendCrossHair::CopyBack(const plat::RECT& r) {
  if (!host_.BackBuffer() || r.right <= r.left || r.bottom <= r.top) return;
  plat::HDC dc = plat::GetDC(host_.ChartWindow());
  plat::BitBlt(dc, r.left, r.top, r.Width(), r.Height(), host_.BackBuffer(), r.left, r.top, plat::SRCCOPY);
  plat::ReleaseDC(host_.ChartWindow(), dc);
}

void TrendCrossHair::Move(int x, int y, const std::string& value, const std::string& time, int right, int axisTop) {
  if (!host_.BackBuffer()) return;
  const plat::RECT area = host_.CrossArea();
  // The old position is copied first because DrawLabels overwrites x_ and y_ at its end.
  const int oldX = x_, oldY = y_;
  const bool had = oldX != 0 && oldY != 0;
  if (had) Xor(host_.BackBuffer(), area, oldX, oldY);
  Xor(host_.BackBuffer(), area, x, y);
  // Each strip is three pixels wide, the line with one pixel on either side. The strips go out
  // before the labels are drawn; copied later, they would cut through them.
  for (int yy : {y, oldY}) CopyBack({area.left, yy - 1, area.right + 1, yy + 2});
  for (int xx : {x, oldX}) CopyBack({xx - 1, area.top, xx + 2, area.bottom + 1});
  DrawLabels(x, y, value, time, right, axisTop);
}

// No line is drawn, yet DrawLabels still moves x_ and y_. A later Erase must therefore be told
// that the lines are not shown, or its XOR would add lines to the back buffer.
void TrendCrossHair::MoveLabels(int x, int y, const std::string& value, const std::string& time, int right,
                                int axisTop) {
  DrawLabels(x, y, value, time, right, axisTop);
}

void TrendCrossHair::DrawLabels(int x, int y, const std::string& value, const std::string& time, int right,
                                int axisTop) {
  if (!host_.BackBuffer()) return;
  // What the old labels covered comes back from the picture.
  CopyBack(ValueLabelRect);
  CopyBack(TimeLabelRect);
  ValueLabelRect = TimeLabelRect = plat::RECT{};
  ValueText = value;
  TimeText = time;
  // The memory DC and both bitmaps are made once and kept. The bitmaps are made from the window's
  // DC because a new memory DC holds a monochrome bitmap, and bitmaps compatible with it would
  // lose the colours.
  if (!labelDC_) {
    plat::HDC windowDC = plat::GetDC(host_.ChartWindow());
    labelDC_.reset(plat::CreateCompatibleDC(windowDC));
    for (auto& bitmap : labelBitmaps_) bitmap.reset(plat::CreateCompatibleBitmap(windowDC, kLabelWidth, kLabelHeight));
    plat::ReleaseDC(host_.ChartWindow(), windowDC);
  }
  if (!labelDC_ || !labelBitmaps_[0] || !labelBitmaps_[1]) return;
  const FontSetting& f10 = host_.CrossSettings().fonts[9];
  plat::GdiHandle font = CreateSwissFont(f10.height, f10.bold == 1, plat::FieldToUtf8(f10.face, sizeof f10.face));
  plat::HDC window = plat::GetDC(host_.ChartWindow());
  auto put = [&](int which, const std::string& text, auto place) {
    if (text.empty()) return;
    plat::HGDIOBJ oldBitmap = plat::SelectObject(labelDC_.get(), static_cast<plat::HGDIOBJ>(labelBitmaps_[which].get()));
    plat::HFONT oldFont = plat::SelectObject(labelDC_.get(), font.get());
    plat::GdiHandle fill(plat::CreateSolidBrush(ThemeColor(host_.CrossSettings(), colour::kCrossHair)));
    const plat::RECT whole{0, 0, kLabelWidth, kLabelHeight};
    // The bitmap is filled with the line colour and the text is written at 1, 1 over an opaque
    // highlight background. As the label is cut two pixels larger than the text, a one-pixel frame
    // in the line colour remains.
    plat::FillRect(labelDC_.get(), whole, fill.get());
    plat::SetTextColor(labelDC_.get(), ThemeColor(host_.CrossSettings(), colour::kCrossHair));
    plat::SetBkColor(labelDC_.get(), ThemeColor(host_.CrossSettings(), colour::kHighlight));
    plat::SetBkMode(labelDC_.get(), plat::OPAQUE);
    plat::TextOut(labelDC_.get(), 1, 1, text);
    plat::SIZE size{};
    plat::GetTextExtentPoint32(labelDC_.get(), text, size);
    // The place is worked out only now because it depends on the measured text size.
    const plat::RECT r = place(size);
    plat::BitBlt(window, r.left, r.top, r.Width(), r.Height(), labelDC_.get(), 0, 0, plat::SRCCOPY);
    plat::SelectObject(labelDC_.get(), oldFont);
    plat::SelectObject(labelDC_.get(), oldBitmap);
    (which == 0 ? ValueLabelRect : TimeLabelRect) = r;
  };
  const int percentWidth = host_.PercentAxisWidth();
  // The label sits just above the horizontal line: with y 100 and text 14 high it spans 84 to 100,
  // unless the bitmap height caps it.
  put(0, value, [&](const plat::SIZE& s) {
    const int left = right - percentWidth + 3, top = y - s.cy - 2;
    return plat::RECT{left, top, left + std::min(s.cx + 2, kLabelWidth), top + std::min(s.cy + 2, kLabelHeight)};
  });
  put(1, time, [&](const plat::SIZE& s) {
    const int left = TimeLabelLeft(x, s.cx, right), top = axisTop + 1;
    return plat::RECT{left, top, left + std::min(s.cx + 2, kLabelWidth), top + std::min(s.cy + 2, kLabelHeight)};
  });
  plat::ReleaseDC(host_.ChartWindow(), window);
  x_ = x;
  y_ = y;
}

void TrendCrossHair::Erase(bool shown) {
  if (!host_.BackBuffer()) return;
  if (x_ != 0 || y_ != 0) {
    if (shown) Xor(host_.BackBuffer(), host_.CrossArea(), x_, y_);
    host_.CopyToWindow();
  }
  ValueLabelRect = TimeLabelRect = plat::RECT{};
  x_ = y_ = 0;
}

// The caller keeps the old end points. The copied strip runs from y0 - 1 to y1 + 2, so y1 must not
// lie above y0. LineTo leaves out its end pixel in both passes, so they still cancel.
void TrendCrossHair::DrawDragLine(int x0, int y0, int x1, int y1, int oldX0, int oldY0, int oldX1, int oldY1) {
  if (!host_.BackBuffer()) return;
  plat::HDC dc = host_.BackBuffer();
  plat::GdiHandle pen(plat::CreatePen(plat::PS_SOLID, 1, ThemeColor(host_.CrossSettings(), colour::kCrossHair)));
  plat::HPEN oldPen = plat::SelectObject(dc, pen.get());
  const int oldRop = plat::SetROP2(dc, plat::R2_XORPEN);
  if (oldY0 != 0 && oldY1 != 0) {
    plat::MoveToEx(dc, oldX0, oldY0, nullptr);
    plat::LineTo(dc, oldX1, oldY1);
  }
  plat::MoveToEx(dc, x0, y0, nullptr);
  plat::LineTo(dc, x1, y1);
  plat::SetROP2(dc, oldRop);
  plat::SelectObject(dc, oldPen);
  CopyBack({std::min(x0, x1), y0 - 1, std::max(x0, x1) + 1, y1 + 2});
  if (oldY0 != 0) CopyBack({std::min(oldX0, oldX1), oldY0 - 1, std::max(oldX0, oldX1) + 1, oldY1 + 2});
}

}  // namespace zenterm
