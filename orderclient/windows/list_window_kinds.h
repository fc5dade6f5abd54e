// What the main window's list tabs open: each list window by kind, and the data module seen as
// the lists' engine.
#pragma once

#include <memory>

#include "orderclient/engine/receive_path.h"
#include "orderclient/windows/list_host.h"
#include "orderclient/windows/list_window.h"

namespace corvord {

class TDM;

enum class ListKind {
  Orders, LocalOrders, GeneralQuery, Positions,
  // Funds, Messages, ReturnMessages: the funds, messages and returned-messages windows.
  Funds, Messages, ReturnMessages,
  // --- working orders, fills, closes and combination orders ---
  WorkingOrders, Fills, Closes, CombinationOrders,
  // --- end of working orders, fills, closes and combination orders ---
};

std::unique_ptr<TFatherForm> MakeListWindow(ListKind kind, ListEngine& engine, ListHost& host);

class TDownList_Form;
class TLocalFind_Form;
class TAllHoldFind_Form;
class TMoneyFind_Form;       // funds, transfer, statement and message windows
class TfrmBank;
class TBalanceFind_Form;
class TReturnMsgHint_Form;

// --- working orders, fills, closes and combination orders ---
class TCancelFind_Form;
class TContractFind_Form;
class TCoverFind_Form;
// --- end of working orders, fills, closes and combination orders ---

// Hands the engine's record notifications to the list windows that exist (null: not made yet);
// the program's trade views call it on the main thread.
struct ListNotifier {
  TDownList_Form* orders = nullptr;
  TLocalFind_Form* localOrders = nullptr;
  TAllHoldFind_Form* positions = nullptr;
  // An order reply or push (nullptr: reload).
  void ShowOrder(TOrderRec* order);
  void ShowPosition(TOrderRec* position);
  void ShowPositionTotal(TSumHold* total);
  // --- funds, transfer, statement and message windows ---
  TMoneyFind_Form* funds = nullptr;
  TfrmBank* bank = nullptr;
  TBalanceFind_Form* statement = nullptr;
  TReturnMsgHint_Form* returnMsgs = nullptr;
  // A funds record (nullptr: reload).
  void ShowFunds(TMoney* rec);
  void ShowStatement(TBalance& statement);
  void ReloadReturnMsgs();
  // A transfer reply or push; false while the transfer window does not exist (it is dropped).
  bool ReceiveBankPackage(const TISO8583Package& pkg);
  // --- end of funds, transfer, statement and message windows ---

  // --- working orders, fills, closes and combination orders ---
  TCancelFind_Form* workingOrders = nullptr;
  TContractFind_Form* fills = nullptr;
  TCoverFind_Form* closes = nullptr;
  // Which fill record the engine sends: the fills window's tab in view (None: no window).
  TradeViews::FillTab FillsTab() const;
  // The group record of the sum tabs or the fill of the detail tab (nullptr: reload).
  void ShowFill(TOrderRec* rec);
  void ShowSelfMatch(TSelfMatch* rec);
  void ShowClose(TOrderRec* rec);
  // --- end of working orders, fills, closes and combination orders ---
};

// The data module's tables, lock, order work, quotes and folders.
class DataModuleListEngine final : public ListEngine {
 public:
  explicit DataModuleListEngine(TDM& dm) : dm_(dm) {}
  TTradeTables& Tables() override;
  std::recursive_mutex& DataLock() override;
  TOrderWork& Work() override;
  char UserType() override;
  RecSingleQuote* SingleQuote(std::string_view code) override;
  RecCmbQuote* CmbQuote(std::string_view leg1, std::string_view leg2) override;
  std::string StyleFolder() override;
  std::string ConfigFile() override;
  // --- spread engine of the combination orders list ---
  TAutoSpread* Spread() override;
  // --- end of spread engine of the combination orders list ---

 private:
  TDM& dm_;
};

}  // namespace corvord
