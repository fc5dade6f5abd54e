// The trading panel's query page over the panel's boxes and its query interval.
#include "analysis/trading/trade_library.h"
#include "analysis/trading/trade_order_panel.h"
#include "analysis/trading/trade_order_entry.h"
#include "analysis/trading/trade_panel.h"
#include "analysis/trading/trade_panel_widgets.h"
#include "analysis/trading/trade_query_page_part.h"

namespace zenterm {

// Joins the panel to its query page: requests from the page go on to the panel's library, message
// box, focus and the order entry's query gate.
class TTradePanel::QueryPageGlue : public QueryPagePartHost {
 public:
  // The part gets a reference to this object before it is complete; that works because its
  // constructor only stores it. The panel's w_ must already be set.
  explicit QueryPageGlue(TTradePanel& panel) : p(panel), part(panel.w_->XPTabControl2, *this) {}

  TradeLibrary& Library() override { return p.library_; }
  int ShowBox(std::string_view text, std::string_view caption, unsigned flags) override {
    return p.ShowBox(text, caption, flags);
  }
  void ReturnFocus() override { p.ReturnFocusToPanel(); }
  QueryGate& Gate() override { return p.OrderEntry().Gate(); }

  TTradePanel& p;
  QueryPagePart part;
};

// Made at the first call and kept, so later calls return the same part with its dates and texts.
QueryPagePart& TTradePanel::Queries() const {
  if (!queryPage_) queryPage_ = std::make_shared<QueryPageGlue>(const_cast<TTradePanel&>(*this));
  return queryPage_->part;
}

}  // namespace zenterm
