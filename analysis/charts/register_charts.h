// The chart views' constructors, registered by view kind in the shell context. The program calls
// this once before the frame opens a page; a static initialiser in the static library would be dropped by the linker.
#pragma once

namespace zenterm {

class ShellContext;

void RegisterChartViews(ShellContext& shell);

}  // namespace zenterm
