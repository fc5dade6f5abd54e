// The chart views' constructors, registered by view kind. The program calls this once before the
// frame opens a page; a static initialiser in the static library would be dropped by the linker.
#pragma once

namespace zenterm {

void RegisterChartViews();

}  // namespace zenterm
