// The K-line view's mouse: pane borders, the time-axis drag, the zoom rectangle, drawing and
// editing self-drawn lines, selecting panes and indicators, and the cross-hair that follows.
// The lines take their mouse steps without a device context: every change is followed by a
// presentation, which paints every line over a copy of the chart.
#include <algorithm>
#include <cmath>

#include "analysis/charts/draw_tool.h"
#include "analysis/charts/kline_keys.h"
#include "analysis/charts/tech_form_paint.h"
#include "analysis/formula/value_range.h"
#include "analysis/shell/line_palette.h"
#include "platform/input.h"
#include "platform/msgbox.h"
#include "platform/msgwindow.h"
#include "platform/text.h"

namespace zenterm {
namespace {

bool Inside(int v, int lo, int hi) { return v >= lo && v < hi; }

// Tools 18 (delete one), 19 (delete all) and 28 (calendar) draw nothing.
bool DrawsLine(int tool) { return tool > 0 && tool != kToolDeleteLine && tool != kToolDeleteAll && tool != kToolSpiralCalendar; }

}  // namespace




int TTechForm::ArmedDrawingTool() const {
  const LinePalette* p = Palette();
  const int tool = p ? p->ArmedTool() : -1;
  return DrawsLine(tool) ? tool : -1;
}

void TTechForm::DisarmPalette() {
  if (LinePalette* p = Palette()) {
    p->ReleaseToolButton();
    p->Disarm();
  }
}


// Offers the press to the time axis, the pane borders, the lines and the selection in that order,
// and the first taker ends it. What is left in pointer_ or lines_.editState decides how
// FormMouseMove() treats the moves that follow. A press other than the left one just activates the
// view.
void TTechForm::FormMouseDown(bool left, int x, int y) {
  if (BarTableShown) return;
  Activate();
  if (!left) return;
  pointer_.mouse = {x, y};
  // 1. The time axis.
  if (Geometry().OnTimeStrip(x, y)) {
    pointer_.timeDrag = true;
    pointer_.dragOrigin = {x, y};
    return;
  }
  const int p = Geometry().PaneAt(y);
  if (p < 0) return;
  const KLineColumns cols = ColumnsOf(*this);
  const bool inData = Inside(x, cols.PlotLeft(), cols.PlotRight());
  // 2. A pane border.
  if (Geometry().OnPaneBorder(p, x, y)) {
    // The cross-hair has to go first because crossHair holds the divider's position during the
    // drag.
    CrossHairOff();
    // Holds the index of the pane below the border, so 0 can mean that no border is dragged. With
    // pane 1 starting at y 300, a press at 302 gives 1 and a press at its lower border gives 2;
    // rects[dividerDrag - 1] and rects[dividerDrag] are then the two panes that share the border.
    pointer_.dividerDrag = y >= panes_.rects[p].top + 4 ? p + 1 : p;
    pointer_.dragOrigin = {x, y};
    const BorderLimits limits = BorderDragLimits(panes_.rects[pointer_.dividerDrag - 1], panes_.rects[pointer_.dividerDrag]);
    pointer_.crossHair = {x, std::clamp(y, limits.top, limits.bottom)};
    DrawMarks(kMarkDivider, nullptr);
    Present();
    return;
  }
  // 3. An existing line, with no tool armed.
  const int tool = Palette() ? Palette()->ArmedTool() : -1;
  const bool armed = DrawsLine(tool);
  if (!armed && !lines_.lines.empty() && MouseDownOnLines(tool, x, y)) return;
  // 4. A new line.
  if (armed && (lines_.lines.size() < static_cast<std::size_t>(kMaxKLineLines) || lines_.editState == 1)) {
    StartOrContinueLine(tool, p, x, y);
    return;
  }
  // 5. Selection and the zoom rectangle.
  bool changed = false;
  // The main pane is not recorded as selected here. A press beside the plot that selects another
  // pane returns early and so keeps the indicator selection.
  if (p > 0 && p != panes_.selected) {
    panes_.selected = p;
    changed = true;
    if (!inData) {
      Repaint();
      return;
    }
  }
  // Clears a whole chain and notes whether anything in it was selected, so a press that alters
  // nothing causes no repaint.
  auto deselect = [&changed](CZkIndex* x) {
    for (; x; x = x->Next.get()) {
      if (x->Selected) changed = true;
      x->Selected = 0;
    }
  };
  for (int q = 0; q < PaneCount(); ++q) deselect(panes_.primary[q].get());
  for (COverlappedStock* n = data_.overlays.get(); n; n = n->Next.get()) deselect(n->Index.get());
  if (!inData) {
    if (changed) Repaint();
    return;
  }
  CZkIndex* hit = IndicatorAt(p, {x, y});
  // The top 17 pixels of a pane are its title strip and start no zoom rectangle.
  if (y >= panes_.rects[p].top + 17) {
    pointer_.selectionActive = 1;
    pointer_.selectionBox = {x, y, x, y};
    pointer_.zoomClip = Geometry().PaneDataRect(p);
    pointer_.zoomClip.bottom -= 3;
  }
  if (hit) {
    hit->Selected = 1;
    changed = true;
  }
  if (changed) Repaint();
}

// Tests title rectangles in the top 17 pixels of the pane and the plotted indicators below them;
// the first hit wins and null means none. Overlaid stocks are tried before the pane's own chain,
// so they win where both match.
CZkIndex* TTechForm::IndicatorAt(int p, plat::POINT pt) const {
  CZkIndex* hit = nullptr;
  const auto inTitle = [&pt](const plat::RECT& r) { return Inside(pt.x, r.left, r.right) && Inside(pt.y, r.top, r.bottom); };
  if (pt.y < panes_.rects[p].top + 17) {
    // In spread mode the first overlay's title stands for the main indicator, so SpreadOn() must
    // imply that an overlay exists.
    if (p == 0 && SpreadOn()) return inTitle(data_.overlays->TitleRect) ? panes_.primary[0].get() : nullptr;
    if (p == 0 && data_.overlays)
      for (COverlappedStock* n = data_.overlays.get(); n && !hit; n = n->Next.get())
        if (n->Index && inTitle(n->Index->TitleRect)) hit = n->Index.get();
    for (CZkIndex* x2 = panes_.primary[p].get(); x2 && !hit; x2 = (p == 0 && data_.overlays) ? nullptr : x2->Next.get())
      if (inTitle(x2->TitleRect)) hit = x2;
    return hit;
  }
  plat::RECT r = Geometry().PaneDataRect(p);
  r.bottom -= 3;
  const KLineSlots s = SlotsOf(*this);
  const auto first = static_cast<std::uint32_t>(std::max(FirstVisibleBar(), 0));
  const auto visible = static_cast<std::uint32_t>(std::max(VisibleBarCount(), 0));
  const auto test = [&](const CZkIndex& index) {
    return HitTest(index, pt, r, first, visible, data_.slotTimes.data(), data_.slotCount, data_.bars.data(), data_.barCount, s.width, s.gap,
                   panes_.ranges[p][0], panes_.ranges[p][1], PaneReversed(*this, p) ? 1 : 0) != 0;
  };
  if (p == 0 && data_.overlays && !SpreadOn())
    for (COverlappedStock* n = data_.overlays.get(); n && !hit; n = n->Next.get())
      if (n->Index && test(*n->Index)) hit = n->Index.get();
  for (CZkIndex* x2 = panes_.primary[p].get(); x2 && !hit; x2 = x2->Next.get())
    if (test(*x2)) hit = x2;
  return hit;
}

// Picks up, drops or deletes a line and returns whether the press was used. Editing takes two
// presses instead of a held button: the first sets editState to 2, the line then follows the
// pointer through FormMouseMove(), and the next press drops it.
bool TTechForm::MouseDownOnLines(int tool, int x, int y) {
  const plat::POINT pt{x, y};
  if (lines_.editState == 0) {
    for (std::size_t i = 0; i < lines_.lines.size(); ++i) {
      TLine* line = lines_.lines[i].get();
      const int part = line ? line->HitTest(pt) : -1;
      if (part < 0) continue;
      lines_.active = static_cast<int>(i);
      if (tool == kToolDeleteLine) {
        RemoveLine(static_cast<int>(i));
        DisarmPalette();
        Present();
        pointer_.cursor = 0;
        return true;
      }
      CrossHairOff();
      pointer_.cursor = part == kLineBodyHit ? 3 : 6;
      line->ActivePart = static_cast<std::uint32_t>(part);
      line->OnClick(x, y, nullptr);
      lines_.editState = 2;
      Present();
      return true;
    }
    return false;
  }
  if (lines_.editState == 2 && lines_.active >= 0 && static_cast<std::size_t>(lines_.active) < lines_.lines.size()) {
    TLine* line = lines_.lines[static_cast<std::size_t>(lines_.active)].get();
    line->OnClick(x, y, nullptr);
    // State 1 marks the line as finished. Otherwise editState stays 2 and the line keeps following
    // the pointer until a further press.
    if (line->State == 1) {
      SaveLines();
      lines_.active = -1;
      lines_.editState = 0;
    }
    pointer_.cursor = 2;
    Present();
    return true;
  }
  return false;
}

// Feeds one press to the line being drawn, creating that line on the first press. editState stays
// 1 between presses until the line reports State 1; a false from OnClick() discards the line.
void TTechForm::StartOrContinueLine(int tool, int pane, int x, int y) {
  if (tool == kToolRegressionBand || tool == kToolRegressionChannel) {
    const char* refusal = nullptr;
    const std::string main = panes_.primary[0] ? plat::FieldToString(panes_.primary[0]->Name, 16) : "";
    if (pane != 0)
      refusal = "线性回归带和回归通道只能在主图上绘制。  ";
    else if (data_.overlays || (main != "K" && main != "BAR" && main != "TWR"))
      refusal = "线性回归带和回归通道只能在非商品叠加状态下的 K 线、BAR 线和宝塔线上绘制。  ";
    // A refusal leaves the tool armed, so the user can press again in the right place.
    if (refusal) {
      plat::MessageBox(Handle(), refusal, "提示", plat::MB_OK | plat::MB_ICONINFORMATION | plat::MB_TOPMOST);
      return;
    }
  }
  TLine* line = nullptr;
  if (lines_.editState == 1 && lines_.active >= 0 && static_cast<std::size_t>(lines_.active) < lines_.lines.size()) {
    line = lines_.lines[static_cast<std::size_t>(lines_.active)].get();
  } else {
    std::unique_ptr<TLine> made = CreateDrawTool(static_cast<unsigned>(tool));
    if (!made) return;
    made->Context.Pane = static_cast<std::uint32_t>(pane);
    lines_.lines.push_back(std::move(made));
    // Both counters mirror the size of the list and must be updated whenever it changes.
    lines_.count = lines_.countCopy = static_cast<std::uint32_t>(lines_.lines.size());
    lines_.active = static_cast<int>(lines_.lines.size()) - 1;
    line = lines_.lines.back().get();
    LayoutLines();
  }
  LinePoint point{x, y, 0, 0, 0};
  if (line->ClampToPane(point, false) && !IsStraightRayTool(tool)) return;
  if (line->OnClick(x, y, nullptr)) {
    lines_.editState = 1;
    if (line->State == 1) {
      DisarmPalette();
      pointer_.cursor = 0;
      SaveLines();
      lines_.active = -1;
      lines_.editState = 0;
    } else {
      pointer_.cursor = 1;
    }
  } else {
    // Destroys the object that line points to, so line must not be used from here on.
    lines_.lines.erase(lines_.lines.begin() + lines_.active);
    lines_.count = lines_.countCopy = static_cast<std::uint32_t>(lines_.lines.size());
    lines_.active = -1;
    lines_.editState = 0;
    pointer_.cursor = 0;
    DisarmPalette();
    plat::SetFocus(Handle());
  }
  Present();
}

// Carries on what the press started: divider, time axis, zoom rectangle or line, tested in that
// order. With none of them active it updates the cursor shape, the bar under the pointer and the
// cross-hair.
void TTechForm::FormMouseMove(int x, int y) {
  // Comes before the bar table test, so the leave and hover notices are requested even while the
  // table is shown.
  if (!pointer_.tracking) {
    plat::TRACKMOUSEEVENT track;
    track.dwFlags = plat::TME_LEAVE | plat::TME_HOVER;
    track.hwndTrack = Handle();
    if (Handle()) plat::TrackMouseEvent(track);
    pointer_.tracking = 1;
  }
  if (BarTableShown) return;
  pointer_.mouse = {x, y};
  const double pitch = BarPitch(ZoomLevel);
  if (pointer_.dividerDrag) {
    const BorderLimits limits = BorderDragLimits(panes_.rects[pointer_.dividerDrag - 1], panes_.rects[pointer_.dividerDrag]);
    // The mark is drawn once from the old position and once from the new, so crossHair may change
    // only between the two calls.
    DrawMarks(kMarkDivider, nullptr);
    pointer_.crossHair = {x, std::clamp(y, limits.top, limits.bottom)};
    DrawMarks(kMarkDivider, nullptr);
    Present();
    return;
  }
  if (pointer_.timeDrag) {
    // dragOrigin stays put here, so slow moves add up until they span one bar.
    if (std::abs(x - pointer_.dragOrigin.x) < pitch) return;
    const double n = (x - pointer_.dragOrigin.x) / pitch;
    const int pinned = Geometry().PinnedFirst();
    // A negative override lets the view follow its pinned start; 0 or more fixes the first visible
    // bar.
    if (FirstVisibleOverride < 0) {
      if (n >= 1 && pinned != 0) {
        int position = pinned;
        if (n >= position) {
          LoadBars(false, false, 1);   // older history of every series
          RecalcIndicators();
        }
        FirstVisibleOverride = position >= static_cast<int>(data_.slotCount) ? -1 : position;
      }
    } else if (static_cast<int>(n) < 1) {
      // The pitch test above leaves n at -1 or below or at 1 or above, so this is a drag to the
      // left, towards newer bars. With a pitch of 8, 20 pixels give n = -2.5 and move the first
      // bar from 100 to 102. On reaching the pinned start the override is dropped.
      FirstVisibleOverride -= static_cast<int>(n);
      if (FirstVisibleOverride >= Geometry().PinnedFirst()) FirstVisibleOverride = -1;
    } else {
      FirstVisibleOverride = std::max(0, FirstVisibleOverride - static_cast<int>(n));
    }
    Repaint();
    const int moved = static_cast<int>(static_cast<int>(n) * pitch);
    pointer_.dragOrigin.x = moved == 0 ? x : pointer_.dragOrigin.x + moved;
    return;
  }
  if (pointer_.selectionActive) {
    DrawMarks(kMarkSelection, nullptr);
    pointer_.selectionBox.right = std::clamp(x, static_cast<int>(pointer_.zoomClip.left), static_cast<int>(pointer_.zoomClip.right));
    pointer_.selectionBox.bottom = std::clamp(y, static_cast<int>(pointer_.zoomClip.top), static_cast<int>(pointer_.zoomClip.bottom));
    DrawMarks(kMarkSelection, nullptr);
    return;
  }
  if (lines_.editState != 0 && lines_.active >= 0 && static_cast<std::size_t>(lines_.active) < lines_.lines.size()) {
    TLine* line = lines_.lines[static_cast<std::size_t>(lines_.active)].get();
    const plat::RECT r = line->Context.PaneRect;
    // The point is held inside the line's own pane, whichever pane the pointer is over.
    x = std::clamp(x, static_cast<int>(r.left), static_cast<int>(r.right));
    y = std::clamp(y, static_cast<int>(r.top), static_cast<int>(r.bottom));
    line->OnDrag(x, y, nullptr);
    // A placed line being edited keeps its derived levels and ends with it.
    if (line->State == 2) line->DerivePoints(false);
    Present();
    return;
  }
  UpdateHoverMode(x, y);
  if (pointer_.crossHairOn) {
    const int bar = Geometry().BarUnder(x);
    const int selected = bar >= 0 && static_cast<std::uint32_t>(bar) < data_.slotCount ? bar : -1;
    if (selected != SelectedSlot) {
      SelectedSlot = selected;
      PaintPaneTitles(nullptr, false);
    }
  }
  if (x != pointer_.crossHair.x || y != pointer_.crossHair.y) {
    DrawCrossHairLabels(true, nullptr);
    DrawMarks(kMarkCrossHair, nullptr);
    pointer_.crossHair = {x, y};
    DrawMarks(kMarkCrossHair, nullptr);
    if (pointer_.crossHairOn) DrawCrossHairLabels(false, nullptr);
    UpdateValuePanel();
  }
}

// Chooses the cursor code: 7 time axis, 4 pane border, 1 drawing tool armed, 5 line to delete, 6
// line handle, 3 or 2 line body, 0 otherwise. The tests follow the order of FormMouseDown() and
// have to change along with it.
void TTechForm::UpdateHoverMode(int x, int y) {
  int mode = 0;
  const int p = Geometry().PaneAt(y);
  const int armed = Palette() ? Palette()->ArmedTool() : -1;
  if (Geometry().OnTimeStrip(x, y)) {
    mode = 7;
  } else if (Geometry().OnPaneBorder(p, x, y)) {
    mode = 4;
  } else if (DrawsLine(armed)) {
    mode = 1;
  } else {
    bool found = false;
    for (auto& line : lines_.lines) {
      if (!line) continue;
      const int part = line->HitTest({x, y});
      const std::uint8_t lit = part >= 0 ? 1 : 0;
      line->ShowHandles = lit;
      // The first hit sets the mode, but the loop goes on because ShowHandles must be refreshed on
      // the remaining lines.
      if (found || part < 0) continue;
      found = true;
      mode = armed == kToolDeleteLine ? 5 : part != kLineBodyHit ? 6 : line->State == 2 ? 3 : 2;
    }
  }
  pointer_.cursor = mode;
}

// Finishes a divider, time-axis or zoom drag. Lines are absent here because presses, not releases,
// place their points.
void TTechForm::FormMouseUp(int x, int y) {
  if (BarTableShown) return;
  if (pointer_.dividerDrag) {
    const int k = pointer_.dividerDrag;
    const BorderLimits limits = BorderDragLimits(panes_.rects[k - 1], panes_.rects[k]);
    const int at = std::clamp(y, limits.top, limits.bottom);
    pointer_.dividerDrag = 0;
    panes_.rects[k - 1].bottom = at;
    panes_.rects[k].top = at;
    // Has to follow the two assignments above, so that the ratios match the new pane heights.
    panes_.StoreRatios(PaneCount());
    pointer_.dragOrigin = {-1, -1};
    pointer_.crossHair = {-1, -1};
    Repaint();
    return;
  }
  if (pointer_.timeDrag) {
    pointer_.timeDrag = false;
    pointer_.dragOrigin = {-1, -1};
    Repaint();
    return;
  }
  if (pointer_.selectionActive) {
    DrawMarks(kMarkSelection, nullptr);
    pointer_.selectionActive = 0;
    const int endX = std::clamp(x, static_cast<int>(pointer_.zoomClip.left), static_cast<int>(pointer_.zoomClip.right));
    const double bars = std::abs(pointer_.selectionBox.left - endX) / BarPitch(ZoomLevel);
    if (bars > 4.0) {
      // Read before ZoomLevel changes, since the bar under a given x depends on the current pitch.
      const int firstBar = Geometry().BarUnder(std::min(static_cast<int>(pointer_.selectionBox.left), endX));
      // The dragged bars are to fill the plot: 160 pixels at a pitch of 8 are 20 bars, and in a
      // plot 800 wide they ask for a pitch of 40.
      ZoomLevel = static_cast<std::uint32_t>(ZoomLevelForPitch(ColumnsOf(*this).PlotWidth() / bars));
      FirstVisibleOverride = -1;
      if (firstBar < FirstVisibleBar()) FirstVisibleOverride = std::max(0, firstBar);
      Repaint();
    } else {
      Present();
    }
    pointer_.selectionBox = {};
  }
}

}  // namespace zenterm
