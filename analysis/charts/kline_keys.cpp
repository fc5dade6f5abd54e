// Arithmetic of the K-line view's keys and mouse, the key notice handed to the key part, the
// information-mine record opened at a bar, and the frame asked to subscribe anew.
#include <algorithm>
#include <cmath>

#include "analysis/charts/kline_index_source.h"
#include "analysis/charts/kline_keys.h"
#include "analysis/charts/tech_form_paint.h"
#include "analysis/core/market_data.h"
#include "analysis/core/market_registry.h"
#include "analysis/core/user_settings.h"
#include "analysis/shell/block_steps.h"
#include "analysis/shell/frame_services.h"
#include "analysis/shell/multi_view_main.h"
#include "analysis/shell/page_frame.h"
#include "analysis/shell/shell_context.h"
#include "analysis/shell/row_list.h"
#include "platform/input.h"
#include "platform/keystate.h"
#include "platform/messages.h"
#include "platform/msgwindow.h"
#include "platform/text.h"
#include "platform/vkeys.h"

namespace zenterm {

// A partly visible bar is not counted: a plot of 805 pixels with a pitch of 8 gives 100. Without
// width or pitch the result is 0, which also avoids the division.
int FullVisibleCount(int plotWidth, std::uint32_t zoomLevel) {
  const double pitch = BarPitch(zoomLevel);
  return pitch > 0 && plotWidth > 0 ? static_cast<int>(std::floor(plotWidth / pitch)) : 0;
}

// Ctrl wins when both keys are down. With 100 bars fitting the step is 95 with Ctrl and 50
// otherwise; it is at least 1, so paging moves even on a tiny plot.
int PagingStep(int fullVisible, unsigned shift) {
  if (shift & kCtrlKey) return fullVisible > 6 ? fullVisible - 5 : 1;
  return fullVisible > 2 ? fullVisible / 2 : 1;
}

// The search runs from the highest level down, so the first match is the answer.
int ZoomLevelForPitch(double targetPitch) {
  for (int z = static_cast<int>(kZoomLevels) - 1; z >= 0; --z)
    if (BarWidthTable[z] + BarGapTable[z] <= targetPitch) return z;
  return 0;
}

BorderLimits BorderDragLimits(const plat::RECT& upper, const plat::RECT& lower) {
  // An upper pane starting at 100 and a lower one ending at 400 give the limits 132 and 368. If
  // the lower ended at 150, both limits would be 132, so the range shrinks to one point instead of
  // turning around.
  const int top = upper.top + 32;
  return {top, std::max(lower.bottom - 32, top)};
}

// The message is posted, so this returns before the frame handles it.
void PostSubscribe(const TTechForm& view) {
  if (PageFrame* frame = view.Shell().pageFrame) plat::PostMessage(frame->FrameHandle(), WM_SUBSCRIBE, 0, 0);
}

// ---- Keys

void TTechForm::FormKeyDown(std::uint16_t key, unsigned shift) { keys_->KeyDown(key, shift); }

// Returns true only when a record was found and handed on. The bar must be one of the loaded
// slots, because the range built from it indexes the slot times.
bool OpenInfoMineAt(const TTechForm& view, int bar) {
  PageFrame* frame = view.Shell().pageFrame;
  IInfoDialogs* dialogs = frame ? frame->InfoDialogs() : nullptr;
  if (!view.State().infoMineOpener && !dialogs) return false;
  const double pitch = BarPitch(view.State().zoomLevel);
  // The search widens to about 3 pixels when bars are thin. For bar 100 a pitch of 1 gives r = 3
  // and slots 96 to 103; a pitch above 3 gives r = 0 and slots 99 to 100.
  const int r = pitch > 0 ? static_cast<int>(std::floor(3 / pitch)) : 0;
  const int lo = std::max(0, bar - r - 1);
  const int hi = std::min(bar + r, static_cast<int>(view.Data().slotCount) - 1);
  const SlotPeriod period = SlotsPeriodOf(view.Data().slotTimes.data(), static_cast<std::uint32_t>(lo), static_cast<std::uint32_t>(hi), view.Period().IsDay());
  const int hit = FindInfoMine(view.Data().infoMines, PackedToYmd(period.from), PackedToYmd(period.to));
  if (hit < 0) return false;
  // The view's own opener takes precedence and receives the record itself, while the dialog
  // receives its index.
  if (view.State().infoMineOpener) {
    view.State().infoMineOpener(view.attributes.stock.Get(), view.Data().infoMines[static_cast<std::size_t>(hit)]);
  } else {
    // The list holds the same newest records of the index file, oldest first, as the chart.
    dialogs->ShowInfoLink(view.attributes.stock.Get(), static_cast<int>(kInfoMineIndexKind), hit);
  }
  return true;
}

}  // namespace zenterm
