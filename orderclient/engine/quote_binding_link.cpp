// The binding reaches the contract tables, the request headers, the trade link, the quote
// containers and the order tickets through the data module that owns it.
#include "orderclient/engine/data_module.h"
#include "platform/text.h"

namespace corvord {

// Answers the quote binding's requests by forwarding them to the data module, or to the order
// tickets when an account or a ticket is involved. BindMarket makes this adapter and the binding
// together on first use. The binding keeps only a reference to the adapter, so the adapter has to
// live at least as long.
class TDM::BindLink : public BindMarketHost {
 public:
  explicit BindLink(TDM& dm) : dm_(dm) {}
  std::string ContractCode(std::string_view code) override {
    RecordTable<TCommodity>& contracts = dm_.Tables().Contracts;
    // An exact match is tried first and spares the scan. Otherwise both sides are compared
    // upper-cased, so "CU2606" gives back the table's "cu2606"; of several keys differing only in
    // case, the first in table order wins.
    if (contracts.Get(code)) return std::string(code);
    const std::string wanted = plat::AsciiUpper(code);
    for (TCommodity* c : contracts.Values())
      if (plat::AsciiUpper(c->Key) == wanted) return c->Key;
    return {};
  }
  char ExchangeOf(std::string_view code) override {
    const TCommodity* c = dm_.Tables().Contracts.Get(code);
    return c ? c->Trade : '\0';
  }
  char ContractTypeOf(std::string_view code) override {
    const TCommodity* c = dm_.Tables().Contracts.Get(code);
    return c ? c->CType : '\0';
  }
  std::string FormatPrice(std::string_view code, double value) override {
    return dm_.OrderWork().FormatPrice(code, {}, "UnUses", value);
  }
  void SetTradeHeader(TISO8583Package& pkg, std::uint16_t protocol) override { dm_.SetTradeHeader(pkg, protocol); }
  void SetQueryHeader(TISO8583Package& pkg) override { dm_.SetQueryHeader(pkg); }
  bool SendTrade(const TISO8583Package& pkg) override { return dm_.SendTrade(pkg); }
  void DispatchQuote(const TISO8583Package& pkg) override { dm_.QuoteModule().DispatchQuotePackage(pkg); }
  std::string OrderAccount() override {
    // The ticket's account goes first. Only a personal user falls back to the login account; for
    // other users the result stays empty.
    std::string account = tickets ? tickets->TicketAccount() : std::string();
    if (account.empty() && TOrderWork::IsPersonalUser(dm_.UserType())) account = dm_.LoginAccount();
    return account;
  }
  bool IsUserAccount(std::string_view account) override {
    if (account.empty() || account == "*") return false;
    if (TOrderWork::IsPersonalUser(dm_.UserType())) return account == dm_.LoginAccount();
    return dm_.Tables().Customers.Get(account) != nullptr;
  }
  void FillOrderTicket(const TISO8583Package& pkg, bool combination) override {
    if (tickets) tickets->FillOrderTicket(pkg, combination);
  }
  bool ConfirmOrders() override { return Global().Config.ConfirmQuickOrder; }
  bool AskOk(const std::string& text) override { return dm_.Ui().AskOk(text); }
  void Inform(const std::string& text) override { dm_.Ui().Inform(text); }

  BindTickets* tickets = nullptr;

 private:
  TDM& dm_;
};

TBindMarket& TDM::BindMarket() {
  if (!bindMarket_) {
    bindLink_ = std::make_shared<BindLink>(*this);
    bindMarket_ = std::make_unique<TBindMarket>(*bindLink_);
    // The setting is read once, at creation; a later change of it has to go through SetEnabled.
    bindMarket_->SetEnabled(Global().Config.BindMarket);
  }
  return *bindMarket_;
}

void TDM::SetBindTickets(BindTickets* tickets) {
  // Makes bindLink_ exist before it is dereferenced below. The tickets are not owned: pass null
  // before they are destroyed.
  BindMarket();
  bindLink_->tickets = tickets;
}

}  // namespace corvord
