// The trading panel's bank transfer page over the session's bank events.
#include "analysis/trading/trade_bank_page.h"
#include "analysis/trading/trade_library.h"
#include "analysis/trading/trade_panel.h"
#include "analysis/trading/trade_panel_widgets.h"

namespace zenterm {

class TTradePanel::BankPageGlue : public TradeBankPageHost {
 public:
  // p is declared before part, so Library() and BankEvents() already work if the page's
  // constructor calls them on this half-built host.
  explicit BankPageGlue(TTradePanel& panel) : p(panel), part(panel.w_->XPTabControl3, panel.tables.banks, *this) {}

  TradeLibrary& Library() override { return p.library_; }
  TradeBankEvents& BankEvents() override { return p.BankEvents(); }

  TTradePanel& p;
  TradeBankPage part;
};

// Made at the first call and kept, so later calls return the same page. The const_cast is needed
// because the glue takes a changeable panel.
TradeBankPage& TTradePanel::BankPage() const {
  if (!bankPage_) bankPage_ = std::make_shared<BankPageGlue>(const_cast<TTradePanel&>(*this));
  return bankPage_->part;
}

}  // namespace zenterm
