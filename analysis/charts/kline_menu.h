// The drawing palette as the frame holds it: the charts' palette behind the shell's interface,
// acting on the frame's active K-line pane.
#pragma once

#include <memory>

#include "analysis/shell/line_palette.h"

namespace zenterm {

std::unique_ptr<LinePalette> MakeChartLinePalette(QWidget* owner, LinePaletteLinks links);

}  // namespace zenterm
