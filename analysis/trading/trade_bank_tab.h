// The buttons and layout rules of the bank-futures transfer page (￥ 银期转帐): which controls each
// tab shows, the two transfers, the bank and futures balance queries and the transfer record. The
// requests return at once; their answers come as trading events, which TradeBankEvents writes into
// the same BankPage. GUI thread only.
#pragma once

#include <string>

#include "analysis/core/earray.h"
#include "analysis/trading/trade_bank_events.h"
#include "analysis/trading/trade_records.h"

class QWidget;

namespace zenterm {

class TradeLibrary;

// What the page shows besides the BankPage texts.
struct BankTabView {
  int tab = 0;                       // XPTabControl3: 0 转帐, 1 查转帐记录
  bool pageShown = false;            // PanelBank
  bool fallbackShown = false;        // PanelBank1: the library has no bank functions
  bool transferShown = false;        // notice, passwords, amount, balances and their buttons
  bool recordShown = false;          // the record's 查询 and its memo
  std::string fundPassword;          // XPEditBank1
  std::string bankPassword;          // XPEditBank2
};

class BankTab {
 public:
  BankTab(BankPage& page, const EArray<CZentrikTransferBankField>& banks, TradeLibrary& library)
      : page_(page), banks_(banks), library_(library) {}

  // The trading panel switches to the page: passwords and amount emptied, balances "待查".
  void Open();
  void TabChange(int tab);
  void BankChange(int index);               // another bank chosen
  // A transfer from the bank to the futures account (toFutures) or back; the library's result,
  // -1 when nothing was sent.
  int Transfer(bool toFutures);
  int QueryBankBalance();                   // 查询 beside 银行资金
  int QueryFuturesBalance();                // 查询 beside 期货资金
  int QueryTransferRecord();                // 查询 of 查转帐记录

  BankTabView view;

 private:
  const CZentrikTransferBankField* SelectedBank() const;
  void Notice(std::string text, std::uint32_t color);
  // The request's result in the notice: the failure with its code in red, else the progress in blue.
  int Reported(int result, const char* failure, const char* progress);

  BankPage& page_;
  const EArray<CZentrikTransferBankField>& banks_;
  TradeLibrary& library_;
};

// The identifying text of a bank in requests: its account number for trade system 1, else its id.
const char* BankRequestKey(const CZentrikTransferBankField& bank, int tradeSystem);
// The transfer amount of the box: a positive finite number, else 0.
double ReadTransferAmount(const std::string& text);

}  // namespace zenterm
