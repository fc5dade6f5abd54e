// What the local record store and the refresh of the trading data need of the windows, and the
// link events the program installs so that a re-login reaches the data module's continuation,
// refresh and package logs while every other event still goes to the windows.
#pragma once

#include <string>

#include "orderclient/engine/links.h"

namespace corvord {

class TDM;

// The list windows of the main window; each call does nothing while its window does not exist.
class TradingDataViews {
 public:
  virtual ~TradingDataViews() = default;
  // The list window the main window shows now reloads its rows.
  virtual void RefreshCurrentList() = 0;
  virtual bool CurrentIsWorkingOrders() = 0;
  // The second list of the two-list display: 0 orders, 1 fills, 2 positions.
  virtual void RefreshSecondList(int which) = 0;
};

// While the main window does not exist: no list to reload.
TradingDataViews& NoTradingDataViews();

// The data module's part of the link events; the rest goes to the windows' events.
class TradingDataLinkEvents : public LinkEvents {
 public:
  TradingDataLinkEvents(TDM& dm, LinkEvents& windows) : dm_(dm), windows_(windows) {}

  void RefreshData(bool ask) override;
  void ContinueTradingData() override;
  // The login's switch: on or off, then the column headers.
  void SetPackageLog(bool on) override;
  void LogSentPackage(const TISO8583Package& pkg) override;

  bool MainWindowExists() override { return windows_.MainWindowExists(); }
  void ShowStateInfo(const std::string& text) override { windows_.ShowStateInfo(text); }
  void StartAutoEngines() override { windows_.StartAutoEngines(); }
  // The data module's own quote feed asks again; the boards follow its updates.
  void RefreshAllWatchedQuotes() override;
  bool ContractExchange(const std::string& code, char& exchange, char& type) override {
    return windows_.ContractExchange(code, exchange, type);
  }
  void EndProgram(const std::string& text) override { windows_.EndProgram(text); }

 private:
  TDM& dm_;
  LinkEvents& windows_;
};

}  // namespace corvord
