// The K-line view's layout and rendering: chart and pane rectangles, the back buffer, the frame
// lines, title and time strip, ex-rights and information-mine marks, the indicator panes through
// the indicator painter, and the composition of the window's picture with the self-drawn lines
// and the exclusive-or marks on a copy, so the back buffer stays clean.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "analysis/charts/kline_header.h"
#include "analysis/charts/kline_painter.h"
#include "analysis/charts/line_object.h"
#include "analysis/charts/tech_form_paint.h"
#include "analysis/controls/draw_grid.h"
#include "analysis/core/data_agent.h"
#include "analysis/core/time_zones.h"
#include "analysis/formula/paint/axis_labels.h"
#include "analysis/formula/paint/draw_passes.h"
#include "analysis/formula/paint/index_paint.h"
#include "analysis/formula/paint/paint_support.h"
#include "analysis/formula/value_range.h"
#include "analysis/shell/cmd_box.h"
#include "analysis/shell/start_log.h"
#include "platform/gdi.h"
#include "platform/msgwindow.h"
#include "platform/text.h"

namespace zenterm {

namespace {

template <typename V>
QuotePanelPlace PanelOf(const V& view) {
  if constexpr (requires { view.QuotePart().Visible(); view.QuotePart().Width(); }) {
    const bool visible = view.QuotePart().Visible();
    return {visible, (view.attributes.property & KLinePropPanelLeft) != 0, visible ? view.QuotePart().Width() : 0};
  } else {
    return {};
  }
}

template <typename V>
bool PrintingOf(const V& view) {
  if constexpr (requires { view.redrawFlags; }) {
    return (view.redrawFlags & 1u) != 0;
  } else {
    return false;
  }
}

}  // namespace

QuotePanelPlace QuotePanelOf(const TTechForm& view) { return PanelOf(view); }
bool ViewPrinting(const TTechForm& view) { return PrintingOf(view); }

KLineColumns ColumnsOf(const TTechForm& view) { return view.Geometry().Columns(); }

KLineSlots SlotsOf(const TTechForm& view) { return view.Geometry().Slots(); }

bool PaneReversed(const TTechForm& view, int pane) {
  return view.State().reversalOn && (pane == 0 || KLineChartSettings().ReverseSub);
}

IndexPaintSettings PaintSettingsOf() {
  const ChartSettings& s = KLineChartSettings();
  IndexPaintSettings settings;
  settings.KLineMode = std::max(s.KLineMode, 0);
  settings.AntiAlias = s.AntiAlias;
  return settings;
}

int OwnBarAt(const TTechForm& view, PackedTime time) {
  const std::uint32_t count = std::min<std::uint32_t>(view.Data().barCount, static_cast<std::uint32_t>(view.Data().bars.size()));
  const BarRecord* begin = view.Data().bars.data();
  const BarRecord* end = begin + count;
  const BarRecord* at = std::lower_bound(begin, end, time, [](const BarRecord& b, PackedTime t) { return b.time < t; });
  return at != end && at->time == time ? static_cast<int>(at - begin) : -1;
}

void LayoutPaneRects(TTechForm& view) { view.Panes().Layout(view.State().chartRect, view.PaneCount()); }

void TTechForm::FormResize() {
  TechFormBase::FormResize();
  // The base puts its step strip back on every resize; the table keeps it away.
  if (state_.barTableShown && StepBox()) StepBox()->hide();
  if (!Handle()) return;
  plat::RECT client;
  plat::GetClientRect(Handle(), client);
  const QuotePanelPlace panel = QuotePanelOf(*this);
  const int width = client.right - panel.width;
  if (backBuffer_.HasBits() && width == state_.chartRect.right - state_.chartRect.left && client.bottom == state_.chartRect.bottom - state_.chartRect.top) {
    PaintChart();
    PresentChart(true);
    return;
  }
  state_.chartRect = KLineChartRect(client.right, client.bottom, panel.visible, panel.left, panel.width);
  LayoutPaneRects(*this);
  {
    const plat::POINT at = BarInfoPlaceOf(*this);
    barInfo_.Place(at.x, at.y);
  }
  if (state_.barTableShown) PlaceInfoGrid(*this);
  plat::HDC dc = plat::GetDC(Handle());
  (void)backBuffer_.Resize(dc, state_.chartRect.right, state_.chartRect.bottom);
  plat::ReleaseDC(Handle(), dc);
  PaintChart();
  PresentChart(true);
}

namespace {

// The table shows the bars instead of the chart: it grows with them and keeps its last row selected.
void PaintBarTable(TTechForm& view) {
  TDrawGrid* grid = InfoGridOf(view, false);
  // A pane restored with its table opens on it.
  if (!grid) {
    if (view.Handle()) ShowInfoGrid(view, true);
    return;
  }
  const int rows = static_cast<int>(std::min<std::size_t>(view.Data().barCount, view.Data().bars.size())) + 1;
  if (grid->RowCount() < rows) {
    grid->SetRowCount(rows);
    grid->SetRow(rows - 1);
  }
  grid->Invalidate();
}

KLinePaintView PaintViewOf(TTechForm& view, plat::HDC dc) {
  KLinePaintView v;
  v.dc = dc;
  v.buffer = &view.BackBuffer();
  v.chart = view.State().chartRect;
  v.cols = ColumnsOf(view);
  v.axis = SlotsOf(view);
  v.paneCount = std::clamp(view.PaneCount(), 1, kMaxKLinePanes);
  v.paneRects = view.Panes().rects;
  for (int p = 0; p < kMaxKLinePanes; ++p) {
    v.panes[p] = view.Panes().primary[p].get();
    v.reversed[p] = PaneReversed(view, p);
  }
  const QuotePanelPlace panel = QuotePanelOf(view);
  v.panelLeft = panel.visible && panel.left;
  v.panelRight = panel.visible && !panel.left;
  v.entry = view.State().nameEntry;
  v.code = view.State().code;
  v.first = static_cast<std::uint32_t>(std::max(view.Geometry().FirstVisible(), 0));
  v.visible = static_cast<std::uint32_t>(std::max(view.Geometry().VisibleCount(), 0));
  view.Period().SeriesType(v.dataType, v.multiplier);
  v.times = view.Data().slotTimes.data();
  v.slotCount = std::min<std::uint32_t>(view.Data().slotCount, static_cast<std::uint32_t>(view.Data().slotTimes.size()));
  v.bars = view.Data().bars.data();
  v.barCount = std::min<std::uint32_t>(view.Data().barCount, static_cast<std::uint32_t>(view.Data().bars.size()));
  v.overlays = view.Data().overlays.get();
  v.spread = view.Overlays().SpreadOn();
  v.dayBased = view.Period().IsDay();
  v.weights = view.Data().weights;
  v.mines = view.Data().infoMines;
  v.antiAlias = view.Pointer().buttonDown == 0 && !ViewPrinting(view) ? 1 : 0;
  v.percentScale = view.State().scaleKind == 1;
  v.settings = PaintSettingsOf();
  return v;
}

KLineTitle TitleOf(const TTechForm& view) {
  const NameTableEntry& entry = *view.State().nameEntry;
  KLineTitle title;
  title.name = plat::FieldToUtf8(entry.name, sizeof entry.name);
  title.code = view.State().codeLabel.empty() ? plat::FieldToUtf8(entry.code, sizeof entry.code) : view.State().codeLabel;
  title.period = CyclePeriodName(view.Cycle(), view.Period().count);
  title.exRights = static_cast<int>(view.State().exRights);
  return title;
}

}  // namespace

void TTechForm::PaintChart() {
  if (state_.barTableShown) {
    PaintBarTable(*this);
    return;
  }
  plat::HDC dc = backBuffer_.Dc();
  if (!dc) return;
  {
    plat::GdiHandle<plat::HBRUSH> fill(plat::CreateSolidBrush(ThemeColor(colour::kBackground)));
    plat::FillRect(dc, state_.chartRect, fill.get());
  }
  if (!state_.nameEntry) return;
  const KLinePaintView view = PaintViewOf(*this, dc);
  PaintKLineChart(view, TitleOf(*this), panes_.ranges);
  state_.selectedSlot = -1;
  if (pointer_.crossHairOn && view.cols.InPlot(pointer_.mouse)) state_.selectedSlot = view.axis.SlotAt(pointer_.mouse.x, view.slotCount);
  PaintQuoteLine(dc);
  PaintPaneTitles(dc, false);
  DrawMarks(kMarkDivider, dc);
  LayoutLines();
}

namespace {

KLineMarksView MarksViewOf(const TTechForm& view) {
  KLineMarksView v;
  v.chart = view.State().chartRect;
  v.cols = ColumnsOf(view);
  v.dividerDrag = view.Pointer().dividerDrag;
  v.crossHairOn = view.Pointer().crossHairOn != 0;
  v.crossHair = view.Pointer().crossHair;
  v.selectionActive = view.Pointer().selectionActive != 0;
  v.selectionBox = view.Pointer().selectionBox;
  v.loadProgress = view.State().loadProgress;
  const std::uint32_t barCount = std::min<std::uint32_t>(view.Data().barCount, static_cast<std::uint32_t>(view.Data().bars.size()));
  if (view.State().spiralCalendarShown && barCount > 0) {
    const std::uint32_t slotCount = std::min<std::uint32_t>(view.Data().slotCount, static_cast<std::uint32_t>(view.Data().slotTimes.size()));
    const bool selected = view.State().selectedSlot >= 0 && static_cast<std::uint32_t>(view.State().selectedSlot) < slotCount;
    v.spiralDate = selected ? view.Data().slotTimes[static_cast<std::size_t>(view.State().selectedSlot)] : view.Data().bars[barCount - 1].time;
    v.spiralAt = {v.cols.PlotLeft(), view.Panes().rects[0].top + 17};
  }
  return v;
}

}  // namespace

void TTechForm::DrawMarks(unsigned marks, plat::HDC dc) {
  const KLineMarksView view = MarksViewOf(*this);
  if (dc) {
    PaintKLineMarks(view, marks, dc);
    return;
  }
  // The dragged border goes into the picture the next present shows.
  if (marks & kMarkDivider) PaintKLineMarks(view, kMarkDivider, backBuffer_.Dc());
  const unsigned onWindow = marks & ~static_cast<unsigned>(kMarkDivider);
  if (!onWindow || !Handle()) return;
  if (plat::HDC window = plat::GetDC(Handle())) {
    PaintKLineMarks(view, onWindow, window);
    plat::ReleaseDC(Handle(), window);
  }
}

void TTechForm::LayoutLines() {
  const KLineColumns cols = ColumnsOf(*this);
  const KLineSlots axis = SlotsOf(*this);
  const int count = std::min<int>(static_cast<int>(lines_.count), static_cast<int>(lines_.lines.size()));
  for (int i = 0; i < count; ++i) {
    TLine* line = lines_.lines[static_cast<std::size_t>(i)].get();
    if (!line) continue;
    const int p = std::clamp(static_cast<int>(line->Context.Pane), 0, kMaxKLinePanes - 1);
    plat::RECT r = panes_.rects[p];
    r.top += 17;
    r.left = cols.PlotLeft();
    r.right = cols.PlotRight();
    SetLineContext(line->Context, static_cast<std::uint32_t>(p), attributes.stock.Get(), data_.slotTimes.data(),
                   static_cast<int>(std::min<std::size_t>(data_.slotCount, data_.slotTimes.size())), data_.bars.data(),
                   static_cast<int>(std::min<std::size_t>(data_.barCount, data_.bars.size())), static_cast<int>(axis.first),
                   Geometry().VisibleCount(), r, panes_.ranges[p][0], panes_.ranges[p][1], axis.width, axis.gap);
  }
}

namespace {

// The window's picture: a copy of the chart rectangle with the selected pane's scale frame, the
// self-drawn lines and the exclusive-or marks on it, copied to target.
void Compose(TTechForm& view, plat::HDC target, bool handles) {
  const plat::RECT chart = view.State().chartRect;
  const int w = chart.right - chart.left;
  const int h = chart.bottom - chart.top;
  if (w <= 0 || h <= 0 || !view.BackBuffer().Dc()) return;
  EDibBitmap& picture = view.Composed();
  if (!picture.Resize(target, view.BackBuffer().Width(), view.BackBuffer().Height())) return;
  plat::HDC dc = picture.Dc();
  // The picture's DC is kept: each composition starts from the state the first one had.
  const plat::DcSaver state(dc);
  plat::BitBlt(dc, chart.left, chart.top, w, h, view.BackBuffer().Dc(), chart.left, chart.top, plat::SRCCOPY);
  const KLineColumns cols = ColumnsOf(view);
  if (view.Panes().selected > 0 && view.Panes().selected < view.PaneCount()) {
    const plat::RECT& pane = view.Panes().rects[view.Panes().selected];
    plat::RECT frame = cols.side == ScaleSide::Right
                           ? plat::RECT{chart.right - view.State().axisWidth + 1, pane.top + 1, chart.right - 1, pane.bottom}
                           : plat::RECT{chart.left, pane.top + 1, chart.left + cols.ScaleWidth(), pane.bottom};
    if (frame.right > frame.left) {
      plat::GdiHandle<plat::HBRUSH> brush(plat::CreateSolidBrush(ThemeColor(colour::kSelectedSubPane)));
      plat::FrameRect(dc, frame, brush.get());
    }
  }
  const int count = std::min<int>(static_cast<int>(view.DrawnLines().count), static_cast<int>(view.DrawnLines().lines.size()));
  for (int i = 0; i < count; ++i) {
    TLine* line = view.DrawnLines().lines[static_cast<std::size_t>(i)].get();
    if (!line) continue;
    if (line->State == 1) {
      line->Layout(dc, handles ? line->ShowHandles : 0);
    } else {
      line->Paint(dc, 0);
    }
  }
  view.DrawCrossHairLabels(false, dc);
  view.DrawMarks(kMarkCrossHair | kMarkSelection | kMarkSpiralCalendar | kMarkLoadProgress, dc);
  plat::BitBlt(target, chart.left, chart.top, w, h, dc, chart.left, chart.top, plat::SRCCOPY);
}

}  // namespace

void TTechForm::PresentChart(bool show) {
  if (state_.barTableShown || !Handle()) return;
  if (!show) {
    plat::InvalidateRect(Handle(), nullptr, false);
    return;
  }
  if (!backBuffer_.HasBits()) return;
  plat::HDC dc = plat::GetDC(Handle());
  if (!dc) return;
  Compose(*this, dc, true);
  plat::ReleaseDC(Handle(), dc);
  NoteStartPaintWithBars();
}

void TTechForm::FormPaint(plat::HDC dc) {
  if (state_.barTableShown || !backBuffer_.HasBits() || !dc) return;
  Compose(*this, dc, false);
  NoteStartPaintWithBars();
}

void TTechForm::NoteStartPaintWithBars() const {
  if (data_.barCount > 0 && state_.nameEntry && StartLogEnabled()) NoteStartPaint(static_cast<const TMultiViewChild*>(this));
}

}  // namespace zenterm
