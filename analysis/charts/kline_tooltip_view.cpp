// The K-line view's hover tooltips: the ex-rights details and the information mines of the slots
// under the mouse, else the self-drawn line under it, shown in the main frame's tooltip.
#include <algorithm>
#include <string>

#include "analysis/charts/kline_tooltip.h"
#include "analysis/charts/line_object.h"
#include "analysis/charts/tech_form_paint.h"
#include "analysis/formula/chart_util.h"
#include "analysis/shell/page_frame.h"
#include "analysis/shell/shell_context.h"
#include "analysis/shell/tooltip.h"
#include "platform/messages.h"
#include "platform/msgwindow.h"

namespace zenterm {

namespace {

// The charts' one tooltip of the main frame, the shell context's.
EToolTip* HoverTip(ShellContext& shell) {
  // Null without a page frame, so a caller that got a tooltip may also use the frame.
  return shell.pageFrame ? shell.charts.hoverTip.Over(shell.pageFrame->FrameHandle()) : nullptr;
}

// Shows text at the view's point (x, y + 21) in the frame's client coordinates.
bool ShowTip(ShellContext& shell, plat::HWND view, plat::POINT at, const std::string& text) {
  // Returns false when there is no tooltip or no text, which lets OnKLineHover go on to look for a
  // drawn line.
  EToolTip* tip = HoverTip(shell);
  const PageFrame* frame = shell.pageFrame;
  if (!tip || text.empty()) return false;
  plat::POINT p{at.x, at.y + 21};
  plat::ClientToScreen(view, p);
  plat::ScreenToClient(frame->FrameHandle(), p);
  plat::RECT client{};
  plat::GetClientRect(frame->FrameHandle(), client);
  // The text is set before the position is fixed, because its width decides whether the tooltip
  // must move left of the point.
  const plat::SIZE size = tip->SetText(text);
  p.x = TooltipLeft(p.x, size.cx, client.right);
  tip->Show(p, text);
  return true;
}

}  // namespace

void HideKLineHoverTip(const TTechForm& view) {
  if (EToolTip* tip = HoverTip(view.Shell())) tip->Hide();
}

// Tries the mark rows first and the drawn lines second, and shows at most one tooltip. It ends by
// recording the point in pointer.tip, where (-1, -1) stands for no tooltip shown.
void OnKLineHover(TTechForm& view, plat::LPARAM lParam) {
  KLinePointer& pointer = view.Pointer();
  const KLineBarData& data = view.Data();
  const KLinePanes& panes = view.Panes();
  const KLineViewState& state = view.State();
  const KLineLines& lines = view.DrawnLines();
  // One armed hover is answered once: the flag is cleared here, and a notice that arrives unarmed
  // changes nothing.
  if (!pointer.hoverArmed) return;
  pointer.hoverArmed = 0;
  const plat::POINT at{plat::GET_X_LPARAM(lParam), plat::GET_Y_LPARAM(lParam)};
  // Held to the size of slotTimes, since the slots found below index that array.
  const std::uint32_t slotCount = std::min<std::uint32_t>(data.slotCount, static_cast<std::uint32_t>(data.slotTimes.size()));
  bool shown = false;
  if (slotCount > 0) {
    const KLineSlots axis = SlotsOf(view);
    const int slot = axis.SlotAt(at.x, slotCount);
    if (slot >= 0) {
      // The bar count passed is at least 1, because HoverSlotsAt sets no upper limit for 0. With 5
      // bars in 8 slots a hover ends at slot 4, unless the mouse itself is further right.
      const HoverSlots range = HoverSlotsAt(static_cast<std::uint32_t>(slot), axis.Pitch(),
                                            std::max<std::uint32_t>(std::min(data.barCount, slotCount), 1));
      const SlotPeriod period = SlotsPeriodOf(data.slotTimes.data(), range.lo, std::min(range.hi, slotCount - 1), view.Period().IsDay());
      std::string text;
      switch (HoverMarkAt(panes.rects[0], at.y)) {
        case HoverMark::ExRights:
          // Without a name entry the prices are shown with divisor 1 and 2 decimals.
          text = WeightTipText(data.weights, period.from, period.to, state.nameEntry ? state.nameEntry->priceDivisor : 1,
                               state.nameEntry ? state.nameEntry->decimals : 2);
          break;
        case HoverMark::InfoMine: text = InfoMineTipText(data.infoMines, PackedToYmd(period.from), PackedToYmd(period.to)); break;
        case HoverMark::None: break;
      }
      // Stays false when the mouse is on neither mark row, or when the slots have nothing to tell
      // and the text is empty.
      shown = ShowTip(view.Shell(), view.Handle(), at, text);
    }
  }
  // Lines are passed over while one is being edited, that is, while editState is not 0.
  if (!shown && lines.editState == 0) {
    const int count = std::min<int>(static_cast<int>(lines.count), static_cast<int>(lines.lines.size()));
    for (int i = 0; i < count && !shown; ++i) {
      TLine* line = lines.lines[static_cast<std::size_t>(i)].get();
      // Just lines in state 1 with a type of 1 to 27 count, and a HitTest of -1 is a miss. The
      // loop stops at the first line whose tooltip is shown.
      if (!line || line->State != 1 || line->Type < 1 || line->Type > 27 || line->HitTest(at) == -1) continue;
      // The decimals come from the upper end of the main pane's value range, not from the
      // instrument.
      const int decimals = std::clamp(CountDecimals(panes.ranges[0][1]), 0, 4);
      const double value = MainPaneValueAt(panes.rects[0], panes.ranges[0][0], panes.ranges[0][1], at.y);
      shown = ShowTip(view.Shell(), view.Handle(), at, LineTooltipText(line->Type, decimals, value));
    }
  }
  if (shown) {
    pointer.tip = at;
  } else if (pointer.tip.x != -1 || pointer.tip.y != -1) {
    // Hides just when an earlier hover left a tooltip, so a hover over empty space does no work.
    HideKLineHoverTip(view);
    pointer.tip = {-1, -1};
  }
}

}  // namespace zenterm
