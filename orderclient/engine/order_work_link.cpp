// The order work reaches the links, the request headers, the quotes and the login values
// through the data module that owns it.
#include "orderclient/engine/data_module.h"

namespace corvord {

// Adapter that holds only a reference to the data module and caches nothing, so a new login reply,
// link or set of windows takes effect at the next call. The data module must outlive it.
class TDM::OrderWorkLink : public OrderWorkHost {
 public:
  explicit OrderWorkLink(TDM& dm) : dm_(dm) {}
  void SetTradeHeader(TISO8583Package& pkg, std::uint16_t protocol) override { dm_.SetTradeHeader(pkg, protocol); }
  bool SendTrade(const TISO8583Package& pkg) override { return dm_.SendTrade(pkg); }
  // The order work takes an unsigned 32-bit id; the cast keeps the low 32 bits, so an id of -1
  // would arrive as 4294967295.
  std::uint32_t LinkID() override { return static_cast<std::uint32_t>(dm_.LinkID()); }
  std::string LogFolder() override { return dm_.LogFolder(); }
  int DepositMode() override { return dm_.LoginReply().depositMode; }
  double QuickPrice(std::string_view code, char side, int ticks, int kind) override {
    return dm_.GetQuickPrice(code, side, ticks, kind);
  }
  RecSingleQuote* SingleQuote(std::string_view code) override { return dm_.GetSingleQuote(code); }
  RecCmbQuote* CmbQuote(std::string_view leg1, std::string_view leg2) override { return dm_.GetCmbQuote(leg1, leg2); }
  bool AskOk(const std::string& text) override { return dm_.Ui().AskOk(text); }
  void Inform(const std::string& text) override { dm_.Ui().Inform(text); }
  bool QueryDepositRent(const std::string& accountOrGroup) override { return dm_.QueryDepositRent(accountOrGroup); }
  CancelCounts CancelCountsOf(const TOrderRec& order) override {
    // The record is looked up by the order's Trade and Commodity. Without one the result is an
    // empty CancelCounts, so the caller has to cope with missing counters.
    RecSingleQuote* q = dm_.QuoteRecordOf(order.Trade, order.Commodity.view());
    if (!q) return {};
    // Addresses, not copies: a count raised through them changes the quote record itself, and they
    // are valid only as long as that record is.
    return {&q->CancelCount, &q->LargeCancelCount};
  }
  // --- returned messages and logs ---
  void AddReturnMsg(const std::string& text) override { dm_.Receive().AddReturnMsg(text); }
  void LogHold(const std::string& line) override { dm_.PackageLogs().Write(TPackageLogs::kHold, line); }
  void LogMessage(const std::string& line) override { dm_.PackageLogs().Write(TPackageLogs::kMessage, line); }
  // --- end of returned messages and logs ---
  // The windows' calls go to whoever the program set.
  void ShowSkinMessage(const std::string& title, const std::string& text) override {
    // The windows are asked for at each call because they can come and go; while none are set, the
    // popup is dropped silently. The other window calls below follow the same rule.
    if (OrderWorkViews* w = dm_.OrderWorkWindows()) w->ShowSkinMessage(title, text);
  }
  void ShowOrderLock(TOrderRec& order) override {
    if (OrderWorkViews* w = dm_.OrderWorkWindows()) w->ShowOrderLock(order);
  }
  void ShowPositionTotal(TSumHold& total) override {
    if (OrderWorkViews* w = dm_.OrderWorkWindows()) w->ShowPositionTotal(total);
  }
  void ShowSelfMatch(TSelfMatch& match) override {
    if (OrderWorkViews* w = dm_.OrderWorkWindows()) w->ShowSelfMatch(match);
  }
  void SetHintText(const std::string& text, bool combination) override {
    if (OrderWorkViews* w = dm_.OrderWorkWindows()) w->SetHintText(text, combination);
  }
  void ShowChangeOrders(std::vector<TOrderRec*>& orders) override {
    if (OrderWorkViews* w = dm_.OrderWorkWindows()) w->ShowChangeOrders(orders);
  }
  void LoadOrderIntoTicket(TOrderRec& order, double price, bool combination) override {
    if (OrderWorkViews* w = dm_.OrderWorkWindows()) w->LoadOrderIntoTicket(order, price, combination);
  }

 private:
  TDM& dm_;
};

void TDM::MakeOrderWork() {
  // The link comes first because TOrderWork keeps a reference to it and does not own it, so
  // orderLink_ has to live as long as orderWork_. receive_ is dereferenced here and must already
  // exist.
  orderLink_ = std::make_shared<OrderWorkLink>(*this);
  orderWork_ = std::make_unique<TOrderWork>(*receive_, *orderLink_);
}

}  // namespace corvord
