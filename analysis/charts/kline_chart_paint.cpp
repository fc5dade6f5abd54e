// The K-line view's picture: the back buffer sized with the window, the chart painted into it,
// the self-drawn lines laid out over the panes, and the window's picture composed on a copy with
// the selected pane's scale frame, the lines and the exclusive-or marks.
#include "analysis/charts/kline_chart_paint.h"

#include <algorithm>

#include "analysis/charts/kline_bar_data.h"
#include "analysis/charts/kline_layout.h"
#include "analysis/charts/kline_lines.h"
#include "analysis/charts/kline_marks.h"
#include "analysis/charts/kline_painter.h"
#include "analysis/charts/kline_panes.h"
#include "analysis/charts/kline_period.h"
#include "analysis/charts/kline_pointer.h"
#include "analysis/charts/kline_view_state.h"
#include "analysis/charts/line_object.h"
#include "analysis/core/market_registry.h"
#include "analysis/formula/paint/paint_support.h"
#include "analysis/shell/chart_shared.h"
#include "analysis/shell/start_log.h"
#include "platform/gdi.h"
#include "platform/msgwindow.h"
#include "platform/text.h"

namespace zenterm {

// The binary search needs the bars in ascending time order. With bars at times 10, 20 and 30, time
// 20 gives index 1, while 25 lands on the bar at 30, fails the equality test and gives -1. No bars
// at all also gives -1. The count is the smaller of barCount and the vector's size, so the search
// stays inside the stored bars.
int OwnBarAt(const KLineBarData& data, PackedTime time) {
  const std::uint32_t count = std::min<std::uint32_t>(data.barCount, static_cast<std::uint32_t>(data.bars.size()));
  const BarRecord* begin = data.bars.data();
  const BarRecord* end = begin + count;
  const BarRecord* at = std::lower_bound(begin, end, time, [](const BarRecord& b, PackedTime t) { return b.time < t; });
  return at != end && at->time == time ? static_cast<int>(at - begin) : -1;
}

namespace {

// The indicator painter's switches from the chart settings, with the theme.
IndexPaintSettings PaintSettingsOf(const ChartSettings& s, const UtilSettings& theme) {
  IndexPaintSettings settings;
  // The settings keep the address of the theme, so the theme must outlive the paint call they are
  // passed to.
  settings.Theme = &theme;
  settings.KLineMode = std::max(s.KLineMode, 0);
  settings.AntiAlias = s.AntiAlias;
  return settings;
}

// The stored count and the vector may differ in length, and the smaller one bounds the indexes: a
// slotCount of 300 over 256 stored times gives 256.
std::uint32_t UsedSlots(const KLineBarData& data) {
  return std::min<std::uint32_t>(data.slotCount, static_cast<std::uint32_t>(data.slotTimes.size()));
}

std::uint32_t UsedBars(const KLineBarData& data) {
  return std::min<std::uint32_t>(data.barCount, static_cast<std::uint32_t>(data.bars.size()));
}

}  // namespace

// The host, the settings and the members of the state are held as references, so the objects
// behind them must outlive this one.
KLineChartPaint::KLineChartPaint(KLineChartPaintHost& host, KLineChartPaintState state, QWidget* owner,
                                 const UtilSettings& settings)
    : host_(host), s_(state), settings_(settings), barInfo_(owner, settings) {}

// The painter gets this answer through PaintViewOf and DrawCrossHairLabels asks it again, so the
// value read off at the cross-hair follows the same direction as the drawn axis.
bool KLineChartPaint::PaneReversed(int pane) const {
  return s_.view.reversalOn && (pane == 0 || s_.switches.ReverseSub);
}

void KLineChartPaint::Resize() {
  plat::RECT client;
  plat::GetClientRect(host_.Handle(), client);
  const QuotePanelPlace panel = host_.QuotePanel();
  const plat::RECT& chart = s_.view.chartRect;
  const int width = client.right - panel.width;
  // With an unchanged size the layout and the buffer are kept and the picture is just painted
  // again. A client width of 1000 with a panel of 200 compares 800 with the chart's present width.
  if (backBuffer_.HasBits() && width == chart.right - chart.left && client.bottom == chart.bottom - chart.top) {
    Repaint();
    return;
  }
  // The chart rectangle comes first, because the pane layout, the bar-info place and the buffer
  // size below are all taken from it.
  s_.view.chartRect = KLineChartRect(client.right, client.bottom, panel.visible, panel.left, panel.width);
  s_.panes.Layout(s_.view.chartRect, host_.PaneCount());
  {
    const plat::POINT at = BarInfoPlace();
    barInfo_.Place(at.x, at.y);
  }
  if (s_.view.barTableShown) host_.PlaceBarTable();
  // The buffer reaches to the rectangle's right and bottom edges instead of having its width and
  // height, so a point has the same coordinates in the buffer and in the window. A chart from x
  // 200 to 1000 takes a buffer 1000 wide, and the copies in Compose need no offset.
  plat::HDC dc = plat::GetDC(host_.Handle());
  (void)backBuffer_.Resize(dc, s_.view.chartRect.right, s_.view.chartRect.bottom);
  plat::ReleaseDC(host_.Handle(), dc);
  Repaint();
}

void KLineChartPaint::Repaint() {
  PaintChart();
  PresentChart(true);
}

void KLineChartPaint::Release() { backBuffer_.Release(); }

namespace {

// The view borrows raw pointers to the slots, bars, panes and overlays. It holds good for one
// paint, as long as those containers are not changed or resized.
KLinePaintView PaintViewOf(const KLineChartPaintHost& host, const KLineChartPaint& paint, const KLineChartPaintState& s,
                           plat::HDC dc, const UtilSettings& theme) {
  const KLineGeometry geometry = host.Geometry();
  KLinePaintView v;
  v.dc = dc;
  v.buffer = &paint.BackBuffer();
  v.chart = s.view.chartRect;
  v.cols = geometry.Columns();
  v.axis = geometry.Slots();
  v.paneCount = std::clamp(host.PaneCount(), 1, kKLineMaxPanes);
  v.paneRects = s.panes.rects;
  for (int p = 0; p < kKLineMaxPanes; ++p) {
    v.panes[p] = s.panes.primary[p].get();
    v.reversed[p] = paint.PaneReversed(p);
  }
  const QuotePanelPlace panel = host.QuotePanel();
  v.panelLeft = panel.visible && panel.left;
  v.panelRight = panel.visible && !panel.left;
  v.entry = s.view.nameEntry;
  v.code = s.view.code;
  // Negative values are raised to 0 before the cast, since -1 as an unsigned 32-bit number would
  // become 4294967295.
  v.first = static_cast<std::uint32_t>(std::max(geometry.FirstVisible(), 0));
  v.visible = static_cast<std::uint32_t>(std::max(geometry.VisibleCount(), 0));
  host.Period().SeriesType(v.dataType, v.multiplier);
  v.times = s.data.slotTimes.data();
  v.slotCount = UsedSlots(s.data);
  v.bars = s.data.bars.data();
  v.barCount = UsedBars(s.data);
  v.overlays = s.data.overlays.get();
  v.series = &s.series;
  v.spread = host.SpreadOn();
  v.dayBased = host.Period().IsDay();
  v.weights = s.data.weights;
  v.mines = s.data.infoMines;
  // Smoothing is on only while no mouse button is down and the view is not printing. The AntiAlias
  // switch of the chart settings travels separately, in v.settings.
  v.antiAlias = s.pointer.buttonDown == 0 && !host.Printing() ? 1 : 0;
  v.percentScale = s.view.scaleKind == 1;
  v.settings = PaintSettingsOf(s.switches, theme);
  return v;
}

KLineTitle TitleOf(const KLineChartPaintHost& host, const KLineViewState& state) {
  // The name entry is dereferenced without a test, so the caller has to check it first, as
  // PaintChart does.
  const NameTableEntry& entry = *state.nameEntry;
  KLineTitle title;
  title.name = plat::FieldToUtf8(entry.name, sizeof entry.name);
  title.code = state.codeLabel.empty() ? plat::FieldToUtf8(entry.code, sizeof entry.code) : state.codeLabel;
  const KLinePeriod period = host.Period();
  title.period = CyclePeriodName(period.cycle, period.count);
  title.exRights = static_cast<int>(state.exRights);
  return title;
}

KLineMarksView MarksViewOf(const KLineColumns& cols, const KLineChartPaintState& s) {
  KLineMarksView v;
  v.chart = s.view.chartRect;
  v.cols = cols;
  v.dividerDrag = s.pointer.dividerDrag;
  v.crossHairOn = s.pointer.crossHairOn != 0;
  v.crossHair = s.pointer.crossHair;
  v.selectionActive = s.pointer.selectionActive != 0;
  v.selectionBox = s.pointer.selectionBox;
  v.loadProgress = s.view.loadProgress;
  const std::uint32_t barCount = UsedBars(s.data);
  // The calendar needs at least one own bar, because the last bar's time is the fallback date when
  // no valid slot is selected. With 100 slots, a selected slot of 99 gives that slot's time, while
  // 100 or -1 gives the last bar's.
  if (s.view.spiralCalendarShown && barCount > 0) {
    const std::uint32_t slotCount = UsedSlots(s.data);
    const bool selected = s.view.selectedSlot >= 0 && static_cast<std::uint32_t>(s.view.selectedSlot) < slotCount;
    v.spiralDate = selected ? s.data.slotTimes[static_cast<std::size_t>(s.view.selectedSlot)] : s.data.bars[barCount - 1].time;
    v.spiralAt = {v.cols.PlotLeft(), s.panes.rects[0].top + 17};
  }
  return v;
}

}  // namespace

void KLineChartPaint::PaintChart() {
  // In table mode the chart is not painted and the lines are not laid out, so the buffer and the
  // value ranges keep what the last chart paint left in them.
  if (s_.view.barTableShown) {
    host_.RefreshBarTable();
    return;
  }
  plat::HDC dc = backBuffer_.Dc();
  if (!dc) return;
  {
    plat::GdiHandle<plat::HBRUSH> fill(plat::CreateSolidBrush(ThemeColor(settings_, colour::kBackground)));
    plat::FillRect(dc, s_.view.chartRect, fill.get());
  }
  // Without an instrument the picture stays plain background. Past this point the name entry may
  // be dereferenced, as TitleOf does.
  if (!s_.view.nameEntry) return;
  const KLinePaintView view = PaintViewOf(host_, *this, s_, dc, settings_);
  // The value ranges are written back here, so LayoutLines has to follow in order to place the
  // lines on the scale just painted.
  PaintKLineChart(view, TitleOf(host_, s_.view), s_.panes.ranges);
  // The slot is found anew because the visible columns may have moved under a resting mouse. It
  // must be settled before PaintPaneTitles, which takes the header values from it; -1 makes the
  // headers show the last slot.
  s_.view.selectedSlot = -1;
  if (s_.pointer.crossHairOn && view.cols.InPlot(s_.pointer.mouse))
    s_.view.selectedSlot = view.axis.SlotAt(s_.pointer.mouse.x, view.slotCount);
  PaintQuoteLine(dc);
  PaintPaneTitles(dc, false);
  DrawMarks(kMarkDivider, dc);
  LayoutLines();
}

// Exclusive-or marks vanish when drawn a second time over the same pixels. The view is built from
// the present state, so to take a mark off, call this before changing the position or flag it was
// drawn with.
void KLineChartPaint::DrawMarks(unsigned marks, plat::HDC dc) {
  const KLineMarksView view = MarksViewOf(host_.Geometry().Columns(), s_);
  if (dc) {
    PaintKLineMarks(view, settings_, marks, dc);
    return;
  }
  // The dragged border goes into the picture the next present shows.
  if (marks & kMarkDivider) PaintKLineMarks(view, settings_, kMarkDivider, backBuffer_.Dc());
  // The divider bit is dealt with above. If it was the only one, nothing is left here and no
  // window DC is fetched.
  const unsigned onWindow = marks & ~static_cast<unsigned>(kMarkDivider);
  const plat::HWND window = host_.Handle();
  if (!onWindow || !window) return;
  if (plat::HDC windowDc = plat::GetDC(window)) {
    PaintKLineMarks(view, settings_, onWindow, windowDc);
    plat::ReleaseDC(window, windowDc);
  }
}

void KLineChartPaint::LayoutLines() {
  const KLineGeometry geometry = host_.Geometry();
  const KLineColumns cols = geometry.Columns();
  const KLineSlots axis = geometry.Slots();
  const STKPTR stock = host_.Instrument();
  const KLineBarData& data = s_.data;
  const int count = std::min<int>(static_cast<int>(s_.lines.count), static_cast<int>(s_.lines.lines.size()));
  for (int i = 0; i < count; ++i) {
    TLine* line = s_.lines.lines[static_cast<std::size_t>(i)].get();
    if (!line) continue;
    // The pane number stored in the line is forced into the range of the arrays, so an
    // out-of-range number cannot index past the rectangles and ranges.
    const int p = std::clamp(static_cast<int>(line->Context.Pane), 0, kKLineMaxPanes - 1);
    plat::RECT r = s_.panes.rects[p];
    // The top 17 pixels of a pane belong to its header strip, so the lines get the area below it,
    // bounded by the plot's columns.
    r.top += 17;
    r.left = cols.PlotLeft();
    r.right = cols.PlotRight();
    SetLineContext(line->Context, static_cast<std::uint32_t>(p), stock, data.slotTimes.data(),
                   static_cast<int>(UsedSlots(data)), data.bars.data(), static_cast<int>(UsedBars(data)),
                   static_cast<int>(axis.first), geometry.VisibleCount(), r, s_.panes.ranges[p][0], s_.panes.ranges[p][1],
                   axis.width, axis.gap);
    // An instrument without a name entry still gets usable number settings: two decimals and a
    // divisor of 1.
    const NameTableEntry* entry = s_.markets.GetNameEntry(stock.Packed());
    line->Context.Decimals = entry ? entry->decimals : 2;
    line->Context.PriceDivisor = entry ? entry->priceDivisor : 1;
  }
}

// The window's picture: a copy of the chart rectangle with the selected pane's scale frame, the
// self-drawn lines and the exclusive-or marks on it, copied to target.
void KLineChartPaint::Compose(plat::HDC target, bool handles) {
  const plat::RECT chart = s_.view.chartRect;
  const int w = chart.right - chart.left;
  const int h = chart.bottom - chart.top;
  if (w <= 0 || h <= 0 || !backBuffer_.Dc()) return;
  // The copy has the size of the back buffer, so the same coordinates serve the buffer, the copy
  // and the target.
  if (!composed_.Resize(target, backBuffer_.Width(), backBuffer_.Height())) return;
  plat::HDC dc = composed_.Dc();
  // The picture's DC is kept: each composition starts from the state the first one had.
  const plat::DcSaver state(dc);
  plat::BitBlt(dc, chart.left, chart.top, w, h, backBuffer_.Dc(), chart.left, chart.top, plat::SRCCOPY);
  const KLineColumns cols = host_.Geometry().Columns();
  const int selected = s_.panes.selected;
  // The main pane, number 0, gets no frame, and a selection left over from a larger pane count is
  // ignored.
  if (selected > 0 && selected < host_.PaneCount()) {
    const plat::RECT& pane = s_.panes.rects[selected];
    // The frame encloses the scale column on whichever side it stands. On the right, a chart
    // ending at 800 with an axis width of 60 gives a frame from 741 to 799. A column without width
    // gives an empty frame, which the next test drops.
    plat::RECT frame = cols.side == ScaleSide::Right
                           ? plat::RECT{chart.right - s_.view.axisWidth + 1, pane.top + 1, chart.right - 1, pane.bottom}
                           : plat::RECT{chart.left, pane.top + 1, chart.left + cols.ScaleWidth(), pane.bottom};
    if (frame.right > frame.left) {
      plat::GdiHandle<plat::HBRUSH> brush(plat::CreateSolidBrush(ThemeColor(settings_, colour::kSelectedSubPane)));
      plat::FrameRect(dc, frame, brush.get());
    }
  }
  const int count = std::min<int>(static_cast<int>(s_.lines.count), static_cast<int>(s_.lines.lines.size()));
  for (int i = 0; i < count; ++i) {
    TLine* line = s_.lines.lines[static_cast<std::size_t>(i)].get();
    if (!line) continue;
    // A line in State 1 goes through Layout and gets its ShowHandles value only when handles is
    // set: PresentChart asks for them, PaintWindow does not. Lines in other states go through
    // Paint.
    if (line->State == 1) {
      line->Layout(dc, handles ? line->ShowHandles : 0);
    } else {
      line->Paint(dc, 0);
    }
  }
  // The copy starts from a buffer that holds no labels or cross-hair, so nothing has to be erased
  // first, and one exclusive-or pass in the next call makes the marks visible.
  DrawCrossHairLabels(false, dc);
  DrawMarks(kMarkCrossHair | kMarkSelection | kMarkSpiralCalendar | kMarkLoadProgress, dc);
  // The target receives the finished picture in one copy, so the steps above never show on the
  // screen.
  plat::BitBlt(target, chart.left, chart.top, w, h, dc, chart.left, chart.top, plat::SRCCOPY);
}

void KLineChartPaint::PresentChart(bool show) {
  const plat::HWND window = host_.Handle();
  if (s_.view.barTableShown || !window) return;
  // Nothing is drawn now; the window is marked as out of date, and its next paint notice brings
  // the picture through PaintWindow.
  if (!show) {
    plat::InvalidateRect(window, nullptr, false);
    return;
  }
  if (!backBuffer_.HasBits()) return;
  plat::HDC dc = plat::GetDC(window);
  if (!dc) return;
  Compose(dc, true);
  plat::ReleaseDC(window, dc);
  NoteStartPaintWithBars();
}

// The chart is not painted again here. The buffer's last picture is composed afresh, so a paint
// notice costs no new chart calculation.
void KLineChartPaint::PaintWindow(plat::HDC dc) {
  if (s_.view.barTableShown || !backBuffer_.HasBits() || !dc) return;
  Compose(dc, false);
  NoteStartPaintWithBars();
}

void KLineChartPaint::NoteStartPaintWithBars() const {
  if (s_.data.barCount > 0 && s_.view.nameEntry && StartLogEnabled()) host_.NoteStartPaint();
}

}  // namespace zenterm
