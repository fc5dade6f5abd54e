/*
 * Draws the requested marks on top of a finished chart picture, reading their state from a view it
 * does not change. Divider, cross-hair and selection use an exclusive-or pen, so a second call
 * with the same view and bits takes them off again. The progress bar is painted solid and needs
 * the picture beneath redrawn to go away.
 */
#include "analysis/charts/kline_marks.h"

#include <string>

#include "analysis/charts/kline_mines.h"
#include "analysis/charts/spiral_calendar.h"
#include "analysis/formula/paint/paint_support.h"
#include "platform/gdi.h"

namespace zenterm {
namespace {

// Exclusive-or lines in the cross-hair colour for the scope.
class XorPen {
 public:
  // The members are built in declaration order: the pen has to exist before it is selected. On the
  // way out the drawing mode is put back first, then use_ ends before pen_ releases the pen.
  XorPen(plat::HDC dc, plat::COLORREF color)
      : dc_(dc), pen_(plat::CreatePen(plat::PS_SOLID, 1, color)), use_(dc, pen_.get()), rop_(plat::SetROP2(dc, plat::R2_XORPEN)) {}
  ~XorPen() { plat::SetROP2(dc_, rop_); }
  // A copy would restore the mode a second time and share the selected pen.
  XorPen(const XorPen&) = delete;
  XorPen& operator=(const XorPen&) = delete;

 private:
  plat::HDC dc_;
  plat::GdiHandle<plat::HPEN> pen_;
  Selected<plat::HPEN> use_;
  int rop_;
};

void PaintDivider(const KLineMarksView& v, const UtilSettings& settings, plat::HDC dc) {
  // The border's row comes from the cross-hair point, whose default of -1 means there is no
  // position yet.
  if (!v.dividerDrag || v.crossHair.x < 0 || v.crossHair.y < 0) return;
  XorPen pen(dc, ThemeColor(settings, colour::kCrossHair));
  Line(dc, v.cols.PlotLeft(), v.crossHair.y, v.cols.PlotRight(), v.crossHair.y);
}

void PaintCrossHair(const KLineMarksView& v, const UtilSettings& settings, plat::HDC dc) {
  if (!v.crossHairOn || !v.cols.InPlot(v.crossHair)) return;
  XorPen pen(dc, ThemeColor(settings, colour::kCrossHair));
  Line(dc, v.cols.PlotLeft(), v.crossHair.y, v.cols.PlotRight(), v.crossHair.y);
  Line(dc, v.crossHair.x, v.chart.top + kKLineTitleHeight, v.crossHair.x, v.chart.bottom - kKLineTimeHeight);
}

void PaintSelection(const KLineMarksView& v, plat::HDC dc) {
  const plat::RECT& b = v.selectionBox;
  // A box without width or height would run its edges over each other, and exclusive-or would
  // cancel them.
  if (!v.selectionActive || b.right == b.left || b.bottom == b.top) return;
  XorPen pen(dc, 0xFFFFFF);
  plat::MoveToEx(dc, b.left, b.top, nullptr);
  plat::LineTo(dc, b.right, b.top);
  plat::LineTo(dc, b.right, b.bottom);
  plat::LineTo(dc, b.left, b.bottom);
  plat::LineTo(dc, b.left, b.top);
}

void PaintLoadProgress(const KLineMarksView& v, const UtilSettings& settings, plat::HDC dc) {
  const plat::RECT& chart = v.chart;
  const int width = chart.right - chart.left;
  if (v.loadProgress == 100 || width < 4) return;
  // Multiplied before dividing to keep the integer share: a 400 pixel chart at 25 percent gets a
  // bar of 100 pixels.
  const plat::RECT bar{chart.left, chart.top, chart.left + width * static_cast<int>(v.loadProgress) / 100,
                       chart.top + kKLineTitleHeight};
  plat::GdiHandle<plat::HBRUSH> fill(plat::CreateSolidBrush(ThemeColor(settings, colour::kVolume)));
  plat::FillRect(dc, bar, fill.get());
  plat::GdiHandle<plat::HFONT> font = CreateThemeFontOf(settings, 16);
  Selected<plat::HFONT> useFont(dc, font.get());
  plat::SetBkMode(dc, plat::TRANSPARENT);
  plat::SetTextColor(dc, ThemeColor(settings, colour::kBackground));
  plat::TextOut(dc, chart.left + 2, chart.top + 3, std::to_string(v.loadProgress) + "%");
}

}  // namespace

void PaintKLineMarks(const KLineMarksView& v, const UtilSettings& settings, unsigned marks, plat::HDC dc) {
  if (!dc) return;
  if (marks & kMarkDivider) PaintDivider(v, settings, dc);
  if (marks & kMarkCrossHair) PaintCrossHair(v, settings, dc);
  if (marks & kMarkSelection) PaintSelection(v, dc);
  if ((marks & kMarkSpiralCalendar) && v.spiralDate != 0) {
    DrawSpiralCalendar(settings, dc, v.spiralAt.x, v.spiralAt.y, static_cast<double>(PackedToYmd(v.spiralDate)));
  }
  if (marks & kMarkLoadProgress) PaintLoadProgress(v, settings, dc);
}

}  // namespace zenterm
