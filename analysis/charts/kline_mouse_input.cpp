// The K-line view's mouse. The lines take their mouse steps without a device context: every
// change is followed by a presentation, which paints every line over a copy of the chart.
#include "analysis/charts/kline_mouse_input.h"

#include <algorithm>
#include <cmath>

#include "analysis/charts/draw_tool.h"
#include "analysis/charts/kline_bar_data.h"
#include "analysis/charts/kline_bars.h"
#include "analysis/charts/kline_keys.h"
#include "analysis/charts/kline_lines.h"
#include "analysis/charts/kline_marks.h"
#include "analysis/charts/kline_panes.h"
#include "analysis/charts/kline_pointer.h"
#include "analysis/charts/line_object.h"
#include "analysis/formula/value_range.h"
#include "analysis/shell/line_palette.h"
#include "platform/text.h"

namespace zenterm {
namespace {

// Half-open, so two rectangles that share an edge do not both claim a point on it.
bool Inside(int v, int lo, int hi) { return v >= lo && v < hi; }

// Tools 18 (delete one), 19 (delete all) and 28 (calendar) draw nothing.
bool DrawsLine(int tool) { return tool > 0 && tool != kToolDeleteLine && tool != kToolDeleteAll && tool != kToolSpiralCalendar; }

}  // namespace

// Folds a missing palette, no tool and the tools that draw nothing into -1, so a caller needs just
// one test.
int KLineMouseInput::ArmedDrawingTool() const {
  const LinePalette* p = host_.Palette();
  const int tool = p ? p->ArmedTool() : -1;
  return DrawsLine(tool) ? tool : -1;
}

void KLineMouseInput::DisarmPalette() {
  if (LinePalette* p = host_.Palette()) {
    p->ReleaseToolButton();
    p->Disarm();
  }
}


// Decides what a press begins; the first of the five steps that accepts it ends the method. The
// geometry is fetched once, after Activate(), and serves the whole press. The flags left in s_
// tell Move() and Up() what to go on with, so a new kind of drag needs a branch in all three.
void KLineMouseInput::Down(bool left, int x, int y) {
  if (host_.BarTableShown()) return;
  host_.Activate();
  if (!left) return;
  s_.pointer.mouse = {x, y};
  const KLineGeometry g = host_.Geometry();
  // 1. The time axis.
  if (g.OnTimeStrip(x, y)) {
    s_.pointer.timeDrag = true;
    s_.pointer.dragOrigin = {x, y};
    return;
  }
  const int p = g.PaneAt(y);
  if (p < 0) return;
  // 2. A pane border.
  if (g.OnPaneBorder(p, x, y)) {
    StartBorderDrag(p, x, y);
    return;
  }
  // 3. An existing line, with no tool armed.
  const int tool = host_.Palette() ? host_.Palette()->ArmedTool() : -1;
  const bool armed = DrawsLine(tool);
  if (!armed && !s_.lines.lines.empty() && DownOnLines(tool, x, y)) return;
  // 4. A new line.
  if (armed && (s_.lines.lines.size() < static_cast<std::size_t>(kMaxKLineLines) || s_.lines.editState == 1)) {
    StartOrContinueLine(tool, p, x, y);
    return;
  }
  // 5. Selection and the zoom rectangle.
  SelectAt(g, p, x, y);
}

// Starts moving the border near the press. dividerDrag gets the pane below that border, so
// OnPaneBorder() must not accept the upper edge of pane 0, which would give 0, the value for no
// drag.
void KLineMouseInput::StartBorderDrag(int pane, int x, int y) {
  host_.CrossHairOff();
  // With pane 1 starting at y 300, a press at 297 in pane 0 and one at 302 in pane 1 both give 1,
  // the same border seen from either side.
  s_.pointer.dividerDrag = y >= s_.panes.rects[pane].top + 4 ? pane + 1 : pane;
  s_.pointer.dragOrigin = {x, y};
  const BorderLimits limits = BorderDragLimits(s_.panes.rects[s_.pointer.dividerDrag - 1], s_.panes.rects[s_.pointer.dividerDrag]);
  // During the drag crossHair carries the divider's position, clamped so that it stays within the
  // limits for the two panes; Up() resets it.
  s_.pointer.crossHair = {x, std::clamp(y, limits.top, limits.bottom)};
  host_.DrawMarks(kMarkDivider);
  host_.Present();
}

// Moves the pane and indicator selection to the press and, below the title strip, opens a zoom
// rectangle. A plain click opens one too; Up() discards it when it spans 4 bars or fewer.
void KLineMouseInput::SelectAt(const KLineGeometry& g, int p, int x, int y) {
  const KLineColumns cols = g.Columns();
  const bool inData = Inside(x, cols.PlotLeft(), cols.PlotRight());
  bool changed = false;
  if (p > 0 && p != s_.panes.selected) {
    s_.panes.selected = p;
    changed = true;
    if (!inData) {
      host_.Repaint();
      return;
    }
  }
  auto deselect = [&changed](CZkIndex* x) {
    for (; x; x = x->Next.get()) {
      if (x->Selected) changed = true;
      x->Selected = 0;
    }
  };
  for (int q = 0; q < host_.PaneCount(); ++q) deselect(s_.panes.primary[q].get());
  for (COverlappedStock* n = s_.data.overlays.get(); n; n = n->Next.get()) deselect(n->Index.get());
  if (!inData) {
    if (changed) host_.Repaint();
    return;
  }
  CZkIndex* hit = IndicatorAt(p, {x, y});
  if (y >= s_.panes.rects[p].top + 17) {
    s_.pointer.selectionActive = 1;
    s_.pointer.selectionBox = {x, y, x, y};
    s_.pointer.zoomClip = g.PaneDataRect(p);
    s_.pointer.zoomClip.bottom -= 3;
  }
  if (hit) {
    // Set after the old selection was cleared, so pressing an indicator that was already selected
    // leaves it selected.
    hit->Selected = 1;
    changed = true;
  }
  if (changed) host_.Repaint();
}

// Finds what a press at pt would select in pane p, by title rectangle in the top 17 pixels and by
// HitTest() on the plotted data below. The result points into the pane or overlay chains, which
// keep ownership.
CZkIndex* KLineMouseInput::IndicatorAt(int p, plat::POINT pt) const {
  CZkIndex* hit = nullptr;
  const auto inTitle = [&pt](const plat::RECT& r) { return Inside(pt.x, r.left, r.right) && Inside(pt.y, r.top, r.bottom); };
  if (pt.y < s_.panes.rects[p].top + 17) {
    if (p == 0 && host_.SpreadOn()) return inTitle(s_.data.overlays->TitleRect) ? s_.panes.primary[0].get() : nullptr;
    if (p == 0 && s_.data.overlays)
      for (COverlappedStock* n = s_.data.overlays.get(); n && !hit; n = n->Next.get())
        if (n->Index && inTitle(n->Index->TitleRect)) hit = n->Index.get();
    // With overlays in the main pane, the step to nullptr limits the title test to the first of
    // the pane's own indicators.
    for (CZkIndex* x2 = s_.panes.primary[p].get(); x2 && !hit; x2 = (p == 0 && s_.data.overlays) ? nullptr : x2->Next.get())
      if (inTitle(x2->TitleRect)) hit = x2;
    return hit;
  }
  plat::RECT r = host_.Geometry().PaneDataRect(p);
  r.bottom -= 3;
  const KLineSlots s = host_.Geometry().Slots();
  // Clamped before the cast, as a negative start would become a huge unsigned index.
  const auto first = static_cast<std::uint32_t>(std::max(host_.Geometry().FirstVisible(), 0));
  const auto visible = static_cast<std::uint32_t>(std::max(host_.Geometry().VisibleCount(), 0));
  const auto test = [&](const CZkIndex& index) {
    return HitTest(index, pt, r, first, visible, s_.data.slotTimes.data(), s_.data.slotCount, s_.data.bars.data(), s_.data.barCount, s.width, s.gap,
                   s_.panes.ranges[p][0], s_.panes.ranges[p][1], host_.PaneReversed(p) ? 1 : 0) != 0;
  };
  if (p == 0 && s_.data.overlays && !host_.SpreadOn())
    for (COverlappedStock* n = s_.data.overlays.get(); n && !hit; n = n->Next.get())
      if (n->Index && test(*n->Index)) hit = n->Index.get();
  for (CZkIndex* x2 = s_.panes.primary[p].get(); x2 && !hit; x2 = x2->Next.get())
    if (test(*x2)) hit = x2;
  return hit;
}

// Handles a press while no drawing tool is armed and returns false when no line takes it, which
// lets Down() go on to the selection. With editState 0 it looks for a line to delete or pick up;
// with 2 it hands the press to the line picked up earlier, which has followed the pointer since.
bool KLineMouseInput::DownOnLines(int tool, int x, int y) {
  const plat::POINT pt{x, y};
  if (s_.lines.editState == 0) {
    for (std::size_t i = 0; i < s_.lines.lines.size(); ++i) {
      TLine* line = s_.lines.lines[i].get();
      const int part = line ? line->HitTest(pt) : -1;
      if (part < 0) continue;
      s_.lines.active = static_cast<int>(i);
      if (tool == kToolDeleteLine) {
        // The file is written just when Remove() reports success, while the tool is disarmed
        // either way, so one arming deletes at most one line.
        if (s_.lines.Remove(static_cast<int>(i))) host_.SaveLines();
        DisarmPalette();
        host_.Present();
        s_.pointer.cursor = 0;
        return true;
      }
      host_.CrossHairOff();
      s_.pointer.cursor = part == kLineBodyHit ? 3 : 6;
      line->ActivePart = static_cast<std::uint32_t>(part);
      line->OnClick(x, y, nullptr);
      s_.lines.editState = 2;
      host_.Present();
      return true;
    }
    return false;
  }
  if (s_.lines.editState == 2 && s_.lines.active >= 0 && static_cast<std::size_t>(s_.lines.active) < s_.lines.lines.size()) {
    TLine* line = s_.lines.lines[static_cast<std::size_t>(s_.lines.active)].get();
    line->OnClick(x, y, nullptr);
    if (line->State == 1) {
      host_.SaveLines();
      s_.lines.active = -1;
      s_.lines.editState = 0;
    }
    s_.pointer.cursor = 2;
    host_.Present();
    return true;
  }
  return false;
}

// Gives one press to the line under construction, or creates that line first. Afterwards the line
// is finished and saved, waits for more presses with editState 1, or is dropped because OnClick()
// returned false. The regression tools are refused outside a main pane that shows K, BAR or TWR
// without overlays.
void KLineMouseInput::StartOrContinueLine(int tool, int pane, int x, int y) {
  if (tool == kToolRegressionBand || tool == kToolRegressionChannel) {
    const char* refusal = nullptr;
    const std::string main = s_.panes.primary[0] ? plat::FieldToString(s_.panes.primary[0]->Name, 16) : "";
    if (pane != 0)
      refusal = "线性回归带和回归通道只能在主图上绘制。  ";
    else if (s_.data.overlays || (main != "K" && main != "BAR" && main != "TWR"))
      refusal = "线性回归带和回归通道只能在非商品叠加状态下的 K 线、BAR 线和宝塔线上绘制。  ";
    if (refusal) {
      host_.Inform(refusal);
      return;
    }
  }
  TLine* line = nullptr;
  if (s_.lines.editState == 1 && s_.lines.active >= 0 && static_cast<std::size_t>(s_.lines.active) < s_.lines.lines.size()) {
    line = s_.lines.lines[static_cast<std::size_t>(s_.lines.active)].get();
  } else {
    std::unique_ptr<TLine> made = CreateDrawTool(static_cast<unsigned>(tool), theme_);
    if (!made) return;
    made->Context.Pane = static_cast<std::uint32_t>(pane);
    // Borrowed, not owned: the host's input object must outlive the line.
    made->input = &host_.Input();
    s_.lines.lines.push_back(std::move(made));
    s_.lines.count = s_.lines.countCopy = static_cast<std::uint32_t>(s_.lines.lines.size());
    s_.lines.active = static_cast<int>(s_.lines.lines.size()) - 1;
    // made is empty after the move, so the line is reached through the list; it must be in there
    // before LayoutLines() for the layout to include it.
    line = s_.lines.lines.back().get();
    host_.LayoutLines();
  }
  LinePoint point{x, y, 0, 0, 0};
  if (line->ClampToPane(point, false) && !IsStraightRayTool(tool)) return;
  if (line->OnClick(x, y, nullptr)) {
    s_.lines.editState = 1;
    if (line->State == 1) {
      DisarmPalette();
      s_.pointer.cursor = 0;
      host_.SaveLines();
      s_.lines.active = -1;
      s_.lines.editState = 0;
    } else {
      s_.pointer.cursor = 1;
    }
  } else {
    // active is the index of this line whether it was just appended or continued, so the right
    // entry goes. The erase destroys the object and leaves line dangling.
    s_.lines.lines.erase(s_.lines.lines.begin() + s_.lines.active);
    s_.lines.count = s_.lines.countCopy = static_cast<std::uint32_t>(s_.lines.lines.size());
    s_.lines.active = -1;
    s_.lines.editState = 0;
    s_.pointer.cursor = 0;
    DisarmPalette();
    host_.FocusView();
  }
  host_.Present();
}

// Carries on the drag or line edit in progress, and otherwise follows the pointer with the cursor
// shape and the cross-hair. The branches for drags return early, so no hover work happens during
// them.
void KLineMouseInput::Move(int x, int y) {
  // The first move asks for the leave and the hover notices; the hover tooltip waits for it.
  if (!s_.pointer.tracking) {
    host_.TrackPointer();
    s_.pointer.tracking = 1;
    s_.pointer.hoverArmed = 1;
  }
  if (host_.BarTableShown()) return;
  s_.pointer.mouse = {x, y};
  if (s_.pointer.dividerDrag) {
    const BorderLimits limits = BorderDragLimits(s_.panes.rects[s_.pointer.dividerDrag - 1], s_.panes.rects[s_.pointer.dividerDrag]);
    // Needs the old crossHair, just as the second call needs the new one; moving the assignment
    // would leave the earlier mark behind.
    host_.DrawMarks(kMarkDivider);
    s_.pointer.crossHair = {x, std::clamp(y, limits.top, limits.bottom)};
    host_.DrawMarks(kMarkDivider);
    host_.Present();
    return;
  }
  if (s_.pointer.timeDrag) {
    DragTimeAxis(x);
    return;
  }
  if (s_.pointer.selectionActive) {
    host_.DrawMarks(kMarkSelection);
    // left and top stay at the press, so a drag to the left makes right smaller than left; Up()
    // allows for this with abs and min.
    s_.pointer.selectionBox.right = std::clamp(x, static_cast<int>(s_.pointer.zoomClip.left), static_cast<int>(s_.pointer.zoomClip.right));
    s_.pointer.selectionBox.bottom = std::clamp(y, static_cast<int>(s_.pointer.zoomClip.top), static_cast<int>(s_.pointer.zoomClip.bottom));
    host_.DrawMarks(kMarkSelection);
    return;
  }
  if (s_.lines.editState != 0 && s_.lines.active >= 0 && static_cast<std::size_t>(s_.lines.active) < s_.lines.lines.size()) {
    TLine* line = s_.lines.lines[static_cast<std::size_t>(s_.lines.active)].get();
    const plat::RECT r = line->Context.PaneRect;
    x = std::clamp(x, static_cast<int>(r.left), static_cast<int>(r.right));
    y = std::clamp(y, static_cast<int>(r.top), static_cast<int>(r.bottom));
    line->OnDrag(x, y, nullptr);
    // A placed line being edited keeps its derived levels and ends with it.
    if (line->State == 2) line->DerivePoints(false);
    host_.Present();
    return;
  }
  UpdateHoverMode(x, y);
  if (s_.pointer.crossHairOn) {
    const int bar = host_.Geometry().BarUnder(x);
    const int selected = bar >= 0 && static_cast<std::uint32_t>(bar) < s_.data.slotCount ? bar : -1;
    // The titles are repainted when the pointer reaches another bar, not for each pixel it moves.
    if (selected != s_.selectedSlot) {
      s_.selectedSlot = selected;
      host_.PaintPaneTitles();
    }
  }
  // After Leave() has reset a shown cross-hair to {-1, -1}, the first move back into the view
  // passes this test and draws it again.
  if (x != s_.pointer.crossHair.x || y != s_.pointer.crossHair.y) {
    host_.DrawCrossHairLabels(true);
    host_.DrawMarks(kMarkCrossHair);
    s_.pointer.crossHair = {x, y};
    host_.DrawMarks(kMarkCrossHair);
    if (s_.pointer.crossHairOn) host_.DrawCrossHairLabels(false);
    host_.UpdateValuePanel();
  }
}

// Scrolls by whole bars: a drag to the right goes towards older bars and one to the left towards
// newer ones. A negative firstVisibleOverride means that the view follows its pinned start, and a
// drag to the left returns to that state once it reaches this start.
void KLineMouseInput::DragTimeAxis(int x) {
  const double pitch = BarPitch(s_.zoomLevel);
  if (std::abs(x - s_.pointer.dragOrigin.x) < pitch) return;
  const double n = (x - s_.pointer.dragOrigin.x) / pitch;
  const int pinned = host_.Geometry().PinnedFirst();
  if (s_.firstVisibleOverride < 0) {
    if (n >= 1 && pinned != 0) {
      int position = pinned;
      if (n >= position) host_.LoadOlderBars();
      s_.firstVisibleOverride = position >= static_cast<int>(s_.data.slotCount) ? -1 : position;
    }
  } else if (static_cast<int>(n) < 1) {
    s_.firstVisibleOverride -= static_cast<int>(n);
    if (s_.firstVisibleOverride >= host_.Geometry().PinnedFirst()) s_.firstVisibleOverride = -1;
  } else {
    s_.firstVisibleOverride = std::max(0, s_.firstVisibleOverride - static_cast<int>(n));
  }
  host_.Repaint();
  // The origin advances by whole bars and keeps the rest: 20 pixels at a pitch of 8 move it by 16
  // and leave 4 for the next move. At a pitch of 0.7 one pixel gives moved 0, and the origin must
  // then jump to x, or the same pixel would count again.
  const int moved = static_cast<int>(static_cast<int>(n) * pitch);
  s_.pointer.dragOrigin.x = moved == 0 ? x : s_.pointer.dragOrigin.x + moved;
}

// Sets the cursor code for a pointer that is dragging nothing, testing places in the order Down()
// does. It also lights the handles of the lines under the pointer, which it skips over the time
// axis, over a border or with a drawing tool armed.
void KLineMouseInput::UpdateHoverMode(int x, int y) {
  int mode = 0;
  const int p = host_.Geometry().PaneAt(y);
  const int armed = host_.Palette() ? host_.Palette()->ArmedTool() : -1;
  if (host_.Geometry().OnTimeStrip(x, y)) {
    mode = 7;
  } else if (host_.Geometry().OnPaneBorder(p, x, y)) {
    mode = 4;
  } else if (DrawsLine(armed)) {
    mode = 1;
  } else {
    bool found = false;
    for (auto& line : s_.lines.lines) {
      if (!line) continue;
      const int part = line->HitTest({x, y});
      const std::uint8_t lit = part >= 0 ? 1 : 0;
      line->ShowHandles = lit;
      // Later lines still get their ShowHandles refreshed, but the first hit decides the mode, as
      // it does for a press in DownOnLines().
      if (found || part < 0) continue;
      found = true;
      mode = armed == kToolDeleteLine ? 5 : part != kLineBodyHit ? 6 : line->State == 2 ? 3 : 2;
    }
  }
  s_.pointer.cursor = mode;
}

// Completes a divider, time-axis or zoom drag and clears its flag; a release with none of them
// active does nothing.
void KLineMouseInput::Up(int x, int y) {
  if (host_.BarTableShown()) return;
  if (s_.pointer.dividerDrag) {
    const int k = s_.pointer.dividerDrag;
    const BorderLimits limits = BorderDragLimits(s_.panes.rects[k - 1], s_.panes.rects[k]);
    // Clamped like the moves were, since the release may lie beyond the limits; both panes then
    // take this one y as their shared edge, which leaves no gap.
    const int at = std::clamp(y, limits.top, limits.bottom);
    s_.pointer.dividerDrag = 0;
    s_.panes.rects[k - 1].bottom = at;
    s_.panes.rects[k].top = at;
    s_.panes.StoreRatios(host_.PaneCount());
    s_.pointer.dragOrigin = {-1, -1};
    s_.pointer.crossHair = {-1, -1};
    host_.Repaint();
    return;
  }
  if (s_.pointer.timeDrag) {
    s_.pointer.timeDrag = false;
    s_.pointer.dragOrigin = {-1, -1};
    host_.Repaint();
    return;
  }
  if (s_.pointer.selectionActive) {
    host_.DrawMarks(kMarkSelection);
    s_.pointer.selectionActive = 0;
    const int endX = std::clamp(x, static_cast<int>(s_.pointer.zoomClip.left), static_cast<int>(s_.pointer.zoomClip.right));
    const double bars = std::abs(s_.pointer.selectionBox.left - endX) / BarPitch(s_.zoomLevel);
    if (bars > 4.0) {
      // Must come before the zoom changes, because the same x lies over another bar at another
      // pitch.
      const int firstBar = host_.Geometry().BarUnder(std::min(static_cast<int>(s_.pointer.selectionBox.left), endX));
      s_.zoomLevel = static_cast<std::uint32_t>(ZoomLevelForPitch(host_.Geometry().Columns().PlotWidth() / bars));
      s_.firstVisibleOverride = -1;
      // The override is already -1 here, so FirstVisible() gives the start that belongs to the new
      // zoom. A rectangle that began earlier, say at bar 50 against a start of 200, fixes the view
      // at 50.
      if (firstBar < host_.Geometry().FirstVisible()) s_.firstVisibleOverride = std::max(0, firstBar);
      host_.Repaint();
    } else {
      host_.Present();
    }
    s_.pointer.selectionBox = {};
  }
}

// Turns the cross-hair on or off at a point, unless the point lies on an information-mine mark
// whose record opens. The result is 0 on all paths.
int KLineMouseInput::ToggleCrossHair(int x, int y) {
  if (host_.BarTableShown() || s_.data.slotCount == 0) return 0;
  const int bar = host_.Geometry().BarUnder(x);
  const bool onBar = bar >= 0 && static_cast<std::uint32_t>(bar) < s_.data.slotCount;
  // The information-mine marks of the main pane open their record.
  const plat::RECT& main = s_.panes.rects[0];
  // The marks occupy 8 rows around the lower edge of the title strip: with top 0 they are y 15 to
  // 22. OpenInfoMineAt() is tested last because it acts, and a false from it lets the toggle go
  // ahead.
  if (onBar && y >= main.top + 17 - 2 && y < main.top + 17 + 6 && !s_.data.infoMines.empty() && host_.OpenInfoMineAt(bar)) return 0;
  if (s_.pointer.crossHairOn) {
    host_.CrossHairOff();
    return 0;
  }
  s_.pointer.crossHairOn = 1;
  s_.selectedSlot = onBar ? bar : -1;
  // The last known pointer position is preferred; mouse.x is negative after Leave(), and then the
  // point passed in serves for both fields.
  s_.pointer.crossHair = s_.pointer.mouse.x >= 0 ? s_.pointer.mouse : plat::POINT{x, y};
  if (s_.pointer.mouse.x < 0) s_.pointer.mouse = {x, y};
  host_.DrawMarks(kMarkCrossHair);
  host_.DrawCrossHairLabels(false);
  host_.PaintPaneTitles();
  host_.ShowBarInfoPanel(true);
  return 0;
}

// Undoes what hovering has shown and clears tracking, so the next Move() asks for the notices
// again. A second leave without a move in between finds tracking at 0 and does nothing.
void KLineMouseInput::Leave() {
  if (!s_.pointer.tracking) return;
  s_.pointer.cursor = 0;
  if (s_.pointer.tip.x != -1 || s_.pointer.tip.y != -1) host_.HideHoverTip();
  s_.pointer.tip = {-1, -1};
  s_.pointer.tracking = 0;
  s_.pointer.mouse = {-1, -1};
  host_.DrawCrossHairLabels(true);
  if (s_.pointer.crossHairOn) {
    // Called while crossHair still holds the position of the visible mark. crossHairOn stays set,
    // so the cross-hair comes back with the pointer.
    host_.DrawMarks(kMarkCrossHair);
    s_.pointer.crossHair = {-1, -1};
  }
}

}  // namespace zenterm
