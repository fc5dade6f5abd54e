// The marks drawn over the K-line chart's picture: the cross-hair, the zoom rectangle and the
// dragged pane border in exclusive-or (drawn twice they are gone), the load progress over the
// title strip and the spiral calendar. Painters over a read-only view of what they draw. GUI
// thread.
#pragma once

#include <cstdint>

#include "analysis/charts/kline_layout.h"
#include "analysis/core/packed_time.h"
#include "platform/gdi.h"
#include "platform/wintypes.h"

namespace zenterm {

struct UtilSettings;

// Which marks: bits of one call.
enum KLineMark : unsigned {
  kMarkDivider = 1,          // the dragged pane border
  kMarkCrossHair = 2,
  kMarkSelection = 4,        // the zoom rectangle
  kMarkSpiralCalendar = 8,
  kMarkLoadProgress = 16,
};

struct KLineMarksView {
  plat::RECT chart{};
  KLineColumns cols{};
  int dividerDrag = 0;               // the border being dragged, 0 none
  bool crossHairOn = false;
  plat::POINT crossHair{-1, -1};     // also the dragged border's row
  bool selectionActive = false;
  plat::RECT selectionBox{};
  std::uint32_t loadProgress = 100;  // percent; 100 draws nothing
  PackedTime spiralDate = 0;         // the spiral calendar's base day; 0 draws nothing
  plat::POINT spiralAt{};
};

// Draws the marks of the bits into dc (not null); each only when it is there to draw.
void PaintKLineMarks(const KLineMarksView& view, const UtilSettings& settings, unsigned marks, plat::HDC dc);

}  // namespace zenterm
