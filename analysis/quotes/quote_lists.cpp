#include "analysis/quotes/quote_lists.h"

#include "analysis/shell/frame_close.h"

namespace zenterm {

QuoteListContext::QuoteListContext(std::function<TMultiViewMain*()> currentPage) : panes(std::move(currentPage)) {
  SetPaneServices(&panes);
  SetTableDefsSaver([this] { tables.SaveTableDefs(); });
}

QuoteListContext::~QuoteListContext() {
  SetTableDefsSaver(nullptr);
  if (PaneServices() == &panes) SetPaneServices(nullptr);
}

}  // namespace zenterm
