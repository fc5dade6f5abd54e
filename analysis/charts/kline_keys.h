// Arithmetic of the K-line view's keyboard and mouse, kept apart from the view so the tests can
// check it directly.
#pragma once

#include <cstdint>

#include "platform/wintypes.h"

namespace zenterm {

// Bars that fit the plot width at the zoom level.
int FullVisibleCount(int plotWidth, std::uint32_t zoomLevel);
// Ctrl+Left/Right pages by all but five bars, Shift by half the bars (1 when few fit).
int PagingStep(int fullVisible, unsigned shift);
// The highest zoom level whose pitch is at most the target, 0 when none.
int ZoomLevelForPitch(double targetPitch);

// How far a border between two panes may move: each pane keeps 32 pixels, the upper one always.
struct BorderLimits {
  int top = 0;
  int bottom = 0;
};
BorderLimits BorderDragLimits(const plat::RECT& upper, const plat::RECT& lower);

}  // namespace zenterm
