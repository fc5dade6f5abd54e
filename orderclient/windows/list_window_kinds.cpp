/*
 * Builds a list window for a given kind, carries the engine's record notifications to the windows
 * that exist, and answers the lists' engine interface from the data module. A notification enters
 * through ListNotifier, which tests the pointer of the window concerned and hands the record on;
 * without a window it is dropped. MakeListWindow does not fill in those pointers, so they must be
 * set elsewhere and nulled before a window is destroyed.
 */
#include "orderclient/windows/list_window_kinds.h"

#include "orderclient/engine/data_module.h"
#include "orderclient/windows/auto_engines.h"
#include "orderclient/windows/bank_transfer_window.h"
#include "orderclient/windows/closes_window.h"
#include "orderclient/windows/combination_orders_window.h"
#include "orderclient/windows/fills_window.h"
#include "orderclient/windows/funds_window.h"
#include "orderclient/windows/general_query_window.h"
#include "orderclient/windows/local_orders_window.h"
#include "orderclient/windows/message_window.h"
#include "orderclient/windows/orders_window.h"
#include "orderclient/windows/positions_window.h"
#include "orderclient/windows/statement_window.h"
#include "orderclient/windows/working_orders_window.h"

namespace corvord {

// The caller owns the new window, but the window keeps references to engine and host, so both must
// outlive it. Without a default case a compiler can warn about a forgotten kind; a value outside
// the enumeration gives nullptr.
std::unique_ptr<TFatherForm> MakeListWindow(ListKind kind, ListEngine& engine, ListHost& host) {
  switch (kind) {
    case ListKind::Orders: return std::make_unique<TDownList_Form>(engine, host);
    case ListKind::LocalOrders: return std::make_unique<TLocalFind_Form>(engine, host);
    case ListKind::GeneralQuery: return std::make_unique<TfrmCurrentQuery>(engine, host);
    case ListKind::Positions: return std::make_unique<TAllHoldFind_Form>(engine, host);
    // funds, messages and returned messages
    case ListKind::Funds: return std::make_unique<TMoneyFind_Form>(engine, host);
    case ListKind::Messages: return std::make_unique<TMsgBrow_Form>(engine, host);
    case ListKind::ReturnMessages: return std::make_unique<TReturnMsgHint_Form>(engine, host);

    // --- working orders, fills, closes and combination orders ---
    case ListKind::WorkingOrders: return std::make_unique<TCancelFind_Form>(engine, host);
    case ListKind::Fills: return std::make_unique<TContractFind_Form>(engine, host);
    case ListKind::Closes: return std::make_unique<TCoverFind_Form>(engine, host);
    // The spread engine is looked up once, when the window is made, and the pointer may be null.
    case ListKind::CombinationOrders: return std::make_unique<TGroupDownList_Form>(engine, host, engine.Spread());
    // --- end of working orders, fills, closes and combination orders ---
  }
  return nullptr;
}

// The null tests are for the windows, not the order: a null order is passed on, and the local
// orders list, when current, answers it with a full reload.
void ListNotifier::ShowOrder(TOrderRec* order) {
  if (orders) orders->OnOrderChanged(order);
  if (localOrders) localOrders->OnLocalOrderChanged(order);
  if (workingOrders) workingOrders->UpdateOrder(order);   // --- working orders (marked addition) ---
}

void ListNotifier::ShowPosition(TOrderRec* position) {
  if (positions) positions->OnPositionChanged(position);
}

void ListNotifier::ShowPositionTotal(TSumHold* total) {
  if (positions) positions->OnSumHoldChanged(total);
}

// --- funds, transfer, statement and message windows ---
void ListNotifier::ShowFunds(TMoney* rec) {
  if (funds) funds->FundsChanged(rec);
}

void ListNotifier::ShowStatement(TBalance& b) {
  if (statement) statement->ShowStatement(b);
}

void ListNotifier::ReloadReturnMsgs() {
  if (returnMsgs) returnMsgs->FillRows();
}

// True means that the package reached the window, not that a transfer succeeded.
bool ListNotifier::ReceiveBankPackage(const TISO8583Package& pkg) {
  if (!bank) return false;
  bank->ReceivePackage(pkg);
  return true;
}
// --- end of funds, transfer, statement and message windows ---

// --- working orders, fills, closes and combination orders ---
TradeViews::FillTab ListNotifier::FillsTab() const {
  if (!fills) return TradeViews::FillTab::None;
  // An index other than 0, 1 or 2 counts as the self-match tab, so index 3 gives SelfMatch and a
  // further tab would need its own case.
  switch (fills->TabIndex()) {
    case 0: return TradeViews::FillTab::Sum;
    case 1: return TradeViews::FillTab::SubSum;
    case 2: return TradeViews::FillTab::Detail;
    default: return TradeViews::FillTab::SelfMatch;
  }
}

void ListNotifier::ShowFill(TOrderRec* rec) {
  if (fills) fills->OnFillChanged(rec);
}

void ListNotifier::ShowSelfMatch(TSelfMatch* rec) {
  if (fills) fills->OnSelfMatchChanged(rec);
}

void ListNotifier::ShowClose(TOrderRec* rec) {
  if (closes) closes->OnCloseChanged(rec);
}

// dynamic_cast yields null both for a null pointer and for an engines object of another type, so
// callers must expect no spread engine. The result is borrowed.
TAutoSpread* DataModuleListEngine::Spread() {
  auto* engines = dynamic_cast<TAutoEngines*>(dm_.AutoEngines());
  return engines ? &engines->Spread() : nullptr;
}
// --- end of working orders, fills, closes and combination orders ---

TTradeTables& DataModuleListEngine::Tables() { return dm_.Tables(); }
// The receive path's own mutex: a list holding it keeps out other threads that lock it. Being
// recursive, it can be taken again by the same thread.
std::recursive_mutex& DataModuleListEngine::DataLock() { return dm_.Receive().DataLock(); }
TOrderWork& DataModuleListEngine::Work() { return dm_.OrderWork(); }
char DataModuleListEngine::UserType() { return dm_.UserType(); }
RecSingleQuote* DataModuleListEngine::SingleQuote(std::string_view code) { return dm_.GetSingleQuote(code); }
RecCmbQuote* DataModuleListEngine::CmbQuote(std::string_view leg1, std::string_view leg2) {
  return dm_.GetCmbQuote(leg1, leg2);
}
std::string DataModuleListEngine::StyleFolder() { return dm_.StyleFolder(); }
std::string DataModuleListEngine::ConfigFile() { return dm_.ConfigFile(); }

}  // namespace corvord
