/*
 * The constructor publishes the address of the panes member and a saver that captures this, so the
 * destructor withdraws both before the members die; the slot is cleared only while it still points
 * here.
 */
#include "analysis/quotes/quote_lists.h"

#include "analysis/core/app_context.h"
#include "analysis/shell/frame_close.h"

namespace zenterm {

QuoteListContext::QuoteListContext(AppContext& app, std::function<TMultiViewMain*()> currentPage)
    : tables(app.Settings()), panes(std::move(currentPage)), app_(app) {
  app_.PaneServiceSlot() = &panes;
  SetTableDefsSaver([this] { tables.SaveTableDefs(); });
}

QuoteListContext::~QuoteListContext() {
  SetTableDefsSaver(nullptr);
  if (app_.PaneServiceSlot() == &panes) app_.PaneServiceSlot() = nullptr;
}

}  // namespace zenterm
