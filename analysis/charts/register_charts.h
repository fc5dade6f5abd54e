// The chart views' constructors, registered by view kind. The program calls this once before the
// frame opens a page; a static initialiser in the static library would be dropped by the linker.
#pragma once

namespace zenterm {

void RegisterChartViews();

class CZkIndexManager;
// The indicator library the K-line panes copy their indicators from, set by the program while the
// library lives (null: new panes stay without indicators).
void SetChartIndexLibrary(const CZkIndexManager* library);

}  // namespace zenterm
