// What the trader is looking at, as the session state speaks of it: the main window's pages and
// the order dialogs by what they show. The window maps its own pages and dialogs to these; the
// answers compare them to tell whom an answer is for.
#pragma once

#include <variant>

namespace deltrex {

enum class TradeView {
  None,
  Other,   // a page no answer tells apart from the others
  // The trade side's main tabs.
  Tickets, OrderQuery, FillQuery, FundsAndHoldings, HoldingsQuery, CashFlow, PreEntered, BankTransfer,
  Passwords, Settings, Statement, Services,
  // The tickets, and the normal ticket's orders and holdings under it.
  NormalTicket, AgentTicket, StopOrders, PriceTrigger, FillTrigger, Arbitrage, BatchOrders,
  TicketOrders, TicketHoldings,
  // The settings pages the answers fill, and the services' appointments.
  TicketSettings, Upgrade, LoginInfo, Appointments,
};

// The dialogs whose contract and price checks the answers fill while they are open.
enum class TradeDialog {
  StopOrder, PriceTrigger, FillTrigger, Arbitrage,   // the conditional tickets' order dialogs
  ModifyPrice,        // a new price for an order of the normal ticket
  ModifyPreEntered,   // a pre-entered order changed
  DefaultLots,        // a contract's default lots in the settings
  GeneralOrder,       // the agent page's general order form
};

// A form whose fields a refused check marks for checking again: a ticket or page of the main
// window, or an order dialog. The window maps it to its own widgets.
class TradeForm {
 public:
  TradeForm(TradeView page) : form_(page) {}
  TradeForm(TradeDialog dialog) : form_(dialog) {}
  friend bool operator==(const TradeForm&, const TradeForm&) = default;

 private:
  std::variant<TradeView, TradeDialog> form_;
};

}  // namespace deltrex
