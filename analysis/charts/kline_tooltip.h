// The hover texts of the K-line view: the name of a self-drawn line by its tool, the line's
// tooltip with the price under the mouse, the slots a hover at the ex-rights and information-mine
// marks covers, and which mark row the mouse rests on. GUI thread.
#pragma once

#include <cstdint>
#include <string>

#include "platform/wintypes.h"

namespace zenterm {

// The tooltip name of a drawing tool 1..27; empty for 18, 19 and unknown tools (UTF-8).
const char* LineToolName(int type);
// "<name>（点击右键修改属性）\r\n<value>" with decimals held to 0..4.
std::string LineTooltipText(int type, int decimals, double value);
// The main-pane value of row y: min + (bottom - 3 - y) / ((bottom - 3 - top - 17) / (max - min)).
double MainPaneValueAt(const plat::RECT& pane, double min, double max, int y);

// The rows of the main pane a hover may name: the ex-rights marks above its bottom, the
// information-mine marks below its header.
enum class HoverMark { None, ExRights, InfoMine };
HoverMark HoverMarkAt(const plat::RECT& mainPane, int y);

// The slots a hover at slot counts: n = trunc(3 / pitch) on each side, within 0 .. barCount - 1.
struct HoverSlots {
  std::uint32_t lo = 0;
  std::uint32_t hi = 0;
};
HoverSlots HoverSlotsAt(std::uint32_t slot, double pitch, std::uint32_t barCount);

// The x of a tooltip of the given width at x: moved left by its width when it would pass right,
// never below 0.
int TooltipLeft(int x, int width, int right);

}  // namespace zenterm
