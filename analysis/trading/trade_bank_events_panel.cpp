// The trading panel's side of the bank and margin-monitoring-centre handlers.
#include <string>

#include "analysis/trading/trade_bank_events.h"
#include "analysis/trading/trade_condition_stops.h"
#include "analysis/trading/trade_library.h"
#include "analysis/trading/trade_login_page.h"
#include "analysis/trading/trade_panel.h"
#include "analysis/trading/trade_session_flow.h"
#include "platform/shell_open.h"

namespace zenterm {

// Answers the handlers' questions from the panel's current state and passes their requests on to
// the login page, session and stops. It keeps a reference to the panel and must not outlive it.
class TTradePanel::BankGlue final : public BankEventHost {
 public:
  explicit BankGlue(TTradePanel& panel) : p_(panel) {}
  TradeLibrary& Library() override { return p_.library_; }
  int PanelState() const override { return p_.state_; }
  bool ReloginRunning() const override { return p_.Session().Relogin(); }
  bool LoginReviewWanted() const override { return HasAutomaticItems(p_.tables); }
  void ShowLoginReview() override {
    p_.Stops().FillReviewList();
    // Leaving the login state also makes a later limit answer return early in OnTransferLimit, so
    // the review is not started twice.
    p_.state_ = kStateReview;
    p_.LayOutForState(true);
  }
  void ConfirmLoginReview() override { p_.ConfirmLoginReview(); }
  void ShowProgress(std::string_view text) override { p_.LoginPage().SetStatus(text); }
  void PostEvent(std::uint32_t code) override { p_.Session().PostSelf(code); }
  bool StatementTabShown() const override { return p_.state_ == kStateQueryTab; }
  void ShowQueryNotice(std::string_view text, std::uint32_t color) override {
    // The notice is only stored here; this call draws nothing.
    queryNotice = std::string(text);
    queryNoticeColor = color;
  }
  int ShowBox(std::string_view text, std::string_view caption, unsigned flags) override {
    return p_.ShowBox(text, caption, flags);
  }
  // Empty when the account folder is, in which case the handlers neither save nor look up bank
  // names.
  std::string AccountConsign() const override { return p_.library_.AccountFile("Consign.ini"); }
  bool OpenAddress(const std::string& url) override { return plat::OpenUrl(url); }

  std::string queryNotice;   // Label22 of the query page
  std::uint32_t queryNoticeColor = 0xFF0000;

 private:
  TTradePanel& p_;
};

// Creates the handlers on first use and returns the same object afterwards, so the page model
// survives between calls. The glue must exist first because the handlers keep a reference to it,
// as they do to tables.banks.
TradeBankEvents& TTradePanel::BankEvents() {
  if (!bankEvents_) {
    bankGlue_ = std::make_shared<BankGlue>(*this);
    bankEvents_ = std::make_shared<TradeBankEvents>(*bankGlue_, tables.banks);
  }
  return *bankEvents_;
}

}  // namespace zenterm
