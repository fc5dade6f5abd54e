/*
 * Turns key presses into changes of the view's scroll position, zoom level and cross-hair. KeyDown
 * picks one handler per key; the handlers write the shared state through references and ask the
 * host to repaint or to move the pointer. A negative firstVisibleOverride means the axis is pinned
 * to the newest bars, any other value is the first slot in view. An instrument step spans two
 * events: the press shows the instrument and sets a flag, and the release loads its data.
 */
#include "analysis/charts/kline_key_input.h"

#include <algorithm>

#include "analysis/charts/kline_bar_data.h"
#include "analysis/charts/kline_keys.h"
#include "analysis/charts/kline_pointer.h"
#include "analysis/charts/kline_bars.h"
#include "analysis/shell/view_services.h"
#include "platform/vkeys.h"

namespace zenterm {

bool KLineKeyInput::HasBars() const { return s_.data.slotCount > 0; }

void KLineKeyInput::KeyDown(std::uint16_t key, unsigned shift) {
  if (host_.BarTableShown()) {
    // Only Esc: the table gives the chart back; the rest is the table's.
    if (key == plat::VK_ESCAPE) host_.CloseBarTable();
    return;
  }
  const bool dragging = s_.pointer.dividerDrag != 0 || s_.pointer.timeDrag;
  // Home, End and the day detail need a cross-hair that is already on. The arrow keys check only
  // for bars and dragging, since MoveCrossHairTo turns the cross-hair on when needed.
  const bool usable = s_.pointer.crossHairOn && !dragging && HasBars();
  const bool modifier = (shift & (kCtrlKey | kShiftKey)) != 0;
  switch (key) {
    case plat::VK_RETURN:
      ReturnKey(usable, dragging);
      return;
    case plat::VK_ESCAPE:
      EscapeKey();
      return;
    case plat::VK_PRIOR:
    case plat::VK_NEXT:
      StepInstrument(key == plat::VK_NEXT ? 1 : -1);
      return;
    case plat::VK_END:
    case plat::VK_HOME:
      if (usable) EndKey(key == plat::VK_HOME, modifier);
      return;
    case plat::VK_LEFT:
    case plat::VK_RIGHT:
      if (dragging || !HasBars()) return;
      if (modifier) {
        PageBars(key == plat::VK_LEFT ? -1 : 1, shift);
      } else {
        StepSelectedBar(key == plat::VK_LEFT ? -1 : 1);
      }
      return;
    case plat::VK_UP:
    case plat::VK_DOWN:
      if (host_.DetailListShown()) {
        host_.MoveDetailSelection(key);
      } else if (HasBars()) {
        ZoomKey(key == plat::VK_UP);
      }
      return;
    case plat::VK_DELETE:
      host_.DeleteSelected();
      return;
    default:
      return;
  }
}

// Holding PageUp or PageDown can step through many instruments, and the data are loaded once, for
// the last one. Releasing another key leaves the flag set, so the load still waits for the paging
// key.
void KLineKeyInput::KeyUp(std::uint16_t key) {
  if (host_.BarTableShown() || !s_.pointer.instrumentStepped) return;
  if (key != plat::VK_PRIOR && key != plat::VK_NEXT) return;
  s_.pointer.instrumentStepped = false;
  host_.LoadInstrumentData();
}

// Enter: a day bar's detail page under the cross-hair, else the cross-hair (when the view lets
// Enter toggle it), else the frame's report.
void KLineKeyInput::ReturnKey(bool usable, bool dragging) {
  if (usable && host_.IsDayCycle()) {
    const int bar = s_.selectedSlot >= 0 ? s_.selectedSlot : host_.Geometry().BarUnder(s_.pointer.crossHair.x);
    // The bar may come from a pixel position, so it is checked against both the slot count and the
    // length of the time list before it is used as an index.
    if (bar >= 0 && static_cast<std::uint32_t>(bar) < s_.data.slotCount &&
        static_cast<std::size_t>(bar) < s_.data.slotTimes.size()) {
      host_.ShowDayDetail(s_.data.slotTimes[static_cast<std::size_t>(bar)]);
      return;
    }
  }
  if (host_.EnterTogglesCrossHair() && !dragging && HasBars()) {
    host_.ToggleCrossHair(s_.pointer.mouse.x, s_.pointer.mouse.y);
    return;
  }
  host_.ShowReport();
}

// Esc: the cross-hair off, else the overlays or the spread away, else back to the page before.
void KLineKeyInput::EscapeKey() {
  if (s_.pointer.crossHairOn) {
    host_.CrossHairOff();
    host_.FocusView();
  } else if (host_.SpreadOn() || s_.data.overlays) {
    host_.DropOverlays();
  } else {
    host_.GoBack();
  }
}

// Home and End: the cross-hair to the first or last bar in view; with Ctrl or Shift the axis to
// the start or back to the newest bars.
void KLineKeyInput::EndKey(bool home, bool modifier) {
  if (modifier) {
    s_.firstVisibleOverride = home ? 0 : -1;
    host_.Repaint();
    return;
  }
  const KLineGeometry g = host_.Geometry();
  const int first = g.FirstVisible();
  const int full = FullVisibleCount(g.PlotWidth(), s_.zoomLevel);
  // With first 20, 50 bars fitting and 60 loaded, Home goes to bar 20 and End to min(60, 70) - 1 =
  // 59, so End stays on a real bar when the plot is not full.
  const int bar = home ? first : std::min<int>(static_cast<int>(s_.data.slotCount), first + full) - 1;
  MoveCrossHairTo(bar, 0, false);
}

// Up widens the bars, Down narrows them and loads older history when the plot would not fill.
void KLineKeyInput::ZoomKey(bool in) {
  if (in) {
    if (s_.zoomLevel >= kZoomLevels - 1) return;
    ++s_.zoomLevel;
  } else {
    // The level is unsigned, so it must be tested before the decrement or it would wrap around at
    // 0.
    if (s_.zoomLevel == 0) return;
    --s_.zoomLevel;
    // Older bars are requested when the loaded ones cannot fill 93% of the plot: if that width
    // fits 120 bars and 100 are loaded, the load runs.
    const int fill = FullVisibleCount(static_cast<int>(host_.Geometry().PlotWidth() * 0.93), s_.zoomLevel);
    if (s_.data.slotCount < static_cast<std::uint32_t>(fill)) host_.LoadOlderBars(true);
    // More bars fit after narrowing, so the old scroll position may now reach the newest end. It
    // then becomes -1 again, and the axis stays pinned.
    if (s_.firstVisibleOverride >= host_.Geometry().PinnedFirst()) s_.firstVisibleOverride = -1;
  }
  // The repaint puts another bar under the cross-hair.
  host_.Repaint();
  host_.UpdateValuePanel();
}

void KLineKeyInput::StepInstrument(int step) {
  const STKPTR next = host_.NextInstrument(step);
  // With no instrument to step to the flag stays as it was, so this press alone causes no load on
  // release.
  if (next.IsEmpty()) return;
  host_.ShowSteppedInstrument(next);
  s_.pointer.instrumentStepped = true;
}

void KLineKeyInput::PageBars(int direction, unsigned shift) {
  const KLineGeometry g = host_.Geometry();
  const int step = PagingStep(FullVisibleCount(g.PlotWidth(), s_.zoomLevel), shift);
  const int pinned = g.PinnedFirst();
  // The pinned state has no slot number of its own, so it is replaced by the real first slot
  // before the step is applied.
  int position = s_.firstVisibleOverride < 0 ? pinned : s_.firstVisibleOverride;
  if (direction < 0) {
    if (step > position) host_.LoadOlderBars(false);
    position = position >= static_cast<int>(s_.data.slotCount) ? -1 : std::max(0, position - step);
  } else {
    position += step;
    // With pinned at 100, position 80 and a step of 45, the sum 125 passes the end and the axis
    // goes back to pinned.
    if (position >= pinned) position = -1;
  }
  s_.firstVisibleOverride = position;
  host_.Repaint();
}

// Moves the cross-hair one bar and scrolls just enough to keep it in view. The caller must have
// checked that bars exist. On the newest bar, Right only returns a scrolled axis to the pinned
// position; on bar 0, Left does nothing.
void KLineKeyInput::StepSelectedBar(int direction) {
  const int last = static_cast<int>(s_.data.slotCount) - 1;
  const bool pinned = s_.firstVisibleOverride < 0;
  if (direction < 0 && s_.selectedSlot == 0) return;
  if (direction > 0 && s_.selectedSlot == last) {
    if (pinned) return;
    s_.firstVisibleOverride = -1;
    host_.Repaint();
    return;
  }
  const KLineGeometry g = host_.Geometry();
  const int first = g.FirstVisible();
  const int full = FullVisibleCount(g.PlotWidth(), s_.zoomLevel);
  bool scrolled = false;
  int bar = s_.selectedSlot;
  // With no selection, or one scrolled out of view, the first press lands on the last bar in view
  // instead of stepping.
  if (bar < 0 || bar < first || bar >= first + full) {
    bar = std::min(first + full - 1, last);
  } else {
    bar += direction;
    if (bar < first) {
      s_.firstVisibleOverride = bar;
      scrolled = true;
    } else if (bar >= first + full) {
      // This makes the new bar the last full one in view: for bar 150 with 50 fitting, the first
      // slot is 101.
      s_.firstVisibleOverride = std::max(0, bar - full + 1);
      if (s_.firstVisibleOverride >= g.PinnedFirst()) s_.firstVisibleOverride = -1;
      scrolled = true;
    }
    if (scrolled) host_.Repaint();
  }
  MoveCrossHairTo(bar, direction, scrolled);
}

void KLineKeyInput::MoveCrossHairTo(int bar, int direction, bool scrolled) {
  if (bar < 0 || static_cast<std::uint32_t>(bar) >= s_.data.slotCount) return;
  const KLineGeometry g = host_.Geometry();
  int x = g.BarCentre(bar);
  const int y = host_.CrossHairRowAt(bar, s_.pointer.mouse.y);
  // If the x did not change, the pointer would stay on its pixel and the step would be lost. After
  // a scroll the same x can belong to another bar, so no correction is made then.
  if (direction != 0 && !scrolled && x == s_.pointer.mouse.x) {
    // Several bars share one pixel at small zoom levels: move on by a pixel.
    x += direction;
    // When stepping right from bar 10 to 11, a pixel that still resolves to bar 10 gets one more.
    const int under = std::min(g.BarUnder(x), static_cast<int>(s_.data.slotCount) - 1);
    if (under == bar - direction) x += direction;
  }
  // The host call is a toggle, so it may run only while the cross-hair is off.
  if (!s_.pointer.crossHairOn) host_.ToggleCrossHair(x, y);
  // Enter and the next arrow step read selectedSlot first, so the old bar is cleared before the
  // pointer move is handled.
  s_.selectedSlot = -1;
  host_.MovePointerTo(x, y);
}

}  // namespace zenterm
