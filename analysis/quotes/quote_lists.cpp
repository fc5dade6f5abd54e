#include "analysis/quotes/quote_lists.h"

#include "analysis/shell/frame_close.h"

namespace zenterm {

QuoteListContext::QuoteListContext(const UtilSettings& settings, std::function<TMultiViewMain*()> currentPage)
    : tables(settings), panes(std::move(currentPage)) {
  SetPaneServices(&panes);
  SetTableDefsSaver([this] { tables.SaveTableDefs(); });
}

QuoteListContext::~QuoteListContext() {
  SetTableDefsSaver(nullptr);
  if (PaneServices() == &panes) SetPaneServices(nullptr);
}

}  // namespace zenterm
