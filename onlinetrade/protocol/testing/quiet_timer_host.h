// The main timer's window with every page closed and nothing shown, for tests and benchmarks
// that run the timer without widgets.
#pragma once

#include <string>
#include <vector>

#include "onlinetrade/protocol/main_timer.h"
#include "onlinetrade/protocol/new_function.h"

namespace deltrex::testing {

// Fakes override what they watch.
struct QuietTimerHost : MainTimerHost {
  // The one answer here that is not a constant: it follows the calendar, so a test that depends on
  // the day must override it to give the same result tomorrow.
  int Today() override { return TodayAsInt(); }
  std::string ShowPriceDepth() override { return {}; }
  std::string DepthWindowCode() override { return {}; }
  void EnableCombineEntrustButton() override {}
  void SetNormalEntrustCode(const std::string&) override {}
  void RefreshOrderListOnScreen() override {}
  void ClearRequestPage() override {}
  void Wait(int) override {}
  bool BankPageActive() override { return false; }
  void QueryBankCurrents() override {}
  void ShowFirstPage(bool) override {}
  bool BillWindowOpen() override { return false; }
  void StartAutoUpgrade() override {}
  void ShowBillWindow(const StringList&) override {}
  // An empty list means that no client is reported, so a loop over the answer does not run.
  std::vector<std::string> QueryClients() override { return {}; }
  void ApplyPriceRecord(const std::string&) override {}
  void ApplyArbiPriceRecord(const std::string&) override {}
  void AgeQuoteFlashes(double) override {}
  bool OrderPageActive() override { return false; }
  // No codes are visible, and TicketCodes below is empty too, so this host names no contract
  // unless a fake does.
  std::vector<std::string> VisibleQuoteCodes() override { return {}; }
  std::vector<std::string> TicketCodes() override { return {}; }
  void ShowEntrustDetail(const StringList&) override {}
  void KeepPanelLayout() override {}
  // Answers false at once without looking at either string. A test of the true branch has to
  // override it.
  bool ShowLockWindow(const std::string&, const std::string&) override { return false; }
  void CloseMainWindow() override {}
};

}  // namespace deltrex::testing
