// The trading panel's bank transfer page: the handlers over the bank events' page and its widgets
// inside the page's place, made at first use.
#pragma once

#include <memory>
#include <string>

#include "analysis/core/earray.h"
#include "analysis/trading/trade_records.h"

class QWidget;

namespace zenterm {

class TradeLibrary;
class BankTab;
class BankTabWidgets;
class TradeBankEvents;

// What the page needs of the panel.
class TradeBankPageHost {
 public:
  // The library the panel bound, with its contract table.
  virtual TradeLibrary& Library() = 0;
  // The session's bank events, whose page the widgets show.
  virtual TradeBankEvents& BankEvents() = 0;

 protected:
  ~TradeBankPageHost() = default;
};

class TradeBankPage {
 public:
  TradeBankPage(QWidget* place, const EArray<CZentrikTransferBankField>& banks, TradeBankPageHost& host);
  ~TradeBankPage();
  TradeBankPage(const TradeBankPage&) = delete;
  TradeBankPage& operator=(const TradeBankPage&) = delete;

  BankTab& Tab();
  BankTabWidgets& Widgets();
  // The tab switch to the page: boxes emptied, balances to be queried again.
  void Open();
  // After a handler or a bank event: the widgets show the page again.
  void Refresh();

  // What the page says when the library has no transfers of its own.
  std::string notice;
  // Yuan that stay in the account while trading (the transfer limit's answer).
  int minimumBalance = 0;

 private:
  QWidget* place_;
  const EArray<CZentrikTransferBankField>& banks_;
  TradeBankPageHost& host_;
  std::unique_ptr<BankTab> tab_;
  std::unique_ptr<BankTabWidgets> widgets_;
};

}  // namespace zenterm
