// What the session, the answers, the main timer and the back end's returns ask of the main
// window, each handed to the page family that owns it. Private to the main window's files.
#pragma once

#include "onlinetrade/main/main_window.h"

namespace deltrex {

// One object answers for three callers: the session, the main timer and the back end's returns all
// reach the same window through it. It keeps no state of its own, only the reference to the
// window. The window makes it ahead of its page families, so several methods test whether their
// family exists before they call it.
class TfrmMain::Hosts : public SessionHost, public MainTimerHost, public ReturnsHost {
 public:
  // Runs while the window is still being constructed, so it may only store the reference and must
  // not call into the window.
  explicit Hosts(TfrmMain& w) : w_(w) {}
  // The system and bill answers, registered with the window's reception.
  void MakeSystemAndBillAnswers();

  // SessionHost
  int CenteredMessageBox(std::string_view text, BoxType type, unsigned buttons) override;
  void PlaySoundEvent(int event) override;
  void Beep(int hz, int ms) override;
  void Log(std::string_view line) override;
  double TimeOfDay() override;
  // The version comes from the options the program's start filled in, not from a fresh look at the
  // file.
  std::string FileVersion() override { return w_.options_.FileVersion; }
  void SetReconnectTimer(bool enabled) override;
  void RestartProgram() override;
  // Goes through the window, so a day fixed in the options replaces the clock for the session as
  // well as for the system and bill answers.
  int Today() override { return w_.Today(); }
  void Wait(int ms) override;
  void CheckNormalEntrustCode() override;
  void CheckNormalEntrustPrice() override;
  void ShowQueriedOrder() override;
  void QueryFund() override;
  void QueryBankCurrents() override;
  void QueryGuaranteeFund() override;
  void QueryReservations() override;
  void BankChosen() override;
  void FundPasswordChecked(bool ok) override;
  void QueryHold() override;
  void QueryTodayEntrust() override;
  void ClearRequestPage() override;
  void QueryBatchEntrust() override;
  void SetPreEntrustStatus(int number, char status) override;
  void LoadPreEntrustList() override;

  // MainTimerHost
  std::vector<std::string> QueryClients() override;
  bool OrderPageActive() override;
  // Goes by way of the close event, so FormClose signs off and saves before the window goes.
  void CloseMainWindow() override { w_.close(); }
  int MessageDlg(std::string_view text, BoxType type) override;
  void CheckAgentClient() override;
  void ResetAgentTicket() override;
  void QueryEntrust() override;
  std::string CalcAmountByMoney(std::string_view code, std::string_view amount, std::string_view profit) override;
  void EnableCombineEntrustButton() override;
  void SetNormalEntrustCode(const std::string& codeGbk) override;
  void RefreshOrderListOnScreen() override;
  bool BankPageActive() override;
  void ShowFirstPage(bool systemPage) override;
  void OpenMarginCentre(const std::string& url) override;
  void ApplyPriceRecord(const std::string& record) override;
  void AgeQuoteFlashes(double timeOfDay) override;
  std::vector<std::string> VisibleQuoteCodes() override;
  std::vector<std::string> TicketCodes() override;
  bool BillWindowOpen() override;
  void ShowBillWindow(const StringList& memo) override;
  void StartAutoUpgrade() override;
  std::string ShowPriceDepth() override;
  std::string DepthWindowCode() override;
  bool ShowLockWindow(const std::string& prompt, const std::string& storedPassword) override;
  void ShowEntrustDetail(const StringList& rows) override;
  void ApplyArbiPriceRecord(const std::string& record) override;
  void KeepPanelLayout() override;

  // ReturnsHost
  std::string ProcessRealBackRecord(std::string_view recordGbk) override;
  bool OrderKnown(std::string_view entrustNo) override;
  void UpdateEntrustRow(TradeView ticket) override;
  // The returns ask under this name for the same refresh the main timer uses, so both follow the
  // list on screen.
  void RefreshOrderList() override { RefreshOrderListOnScreen(); }
  bool NormalTicketShown() override;
  void ClosePrefillCandidate(const ClosePrefill& p) override;
  void ShowSystemNotice(const std::string& text) override;

 private:
  // The window owns this object through hosts_, so the reference stays good for the object's whole
  // life.
  TfrmMain& w_;
};

// The system and bill answers reach the window's own routines and day.
class TfrmMain::MainSystemPages : public SystemPages {
 public:
  explicit MainSystemPages(TfrmMain& w) : w_(w) {}
  int Today() override { return w_.Today(); }
  GeneralFormAnswerState* GeneralOrderForm() override;
  // The three queries go through hosts_ rather than straight to the families, so its tests for a
  // family not yet made apply here too.
  void QueryEntrust() override { w_.hosts_->QueryEntrust(); }
  void QueryTodayEntrust() override { w_.hosts_->QueryTodayEntrust(); }
  void QueryHold() override { w_.hosts_->QueryHold(); }
  bool HoldTabShown() override;
  void ScrollEntrustListToTop() override;
  void ShowSettingsPage() override;
  bool StartUpgradeProgram(const std::string& programDir, std::string& error) override;
  void CloseMainWindow() override { w_.close(); }

 private:
  TfrmMain& w_;
};

// The bill answers need nothing from the window but its day, which may be the one fixed in the
// options.
class TfrmMain::MainBillPages : public BillPages {
 public:
  explicit MainBillPages(TfrmMain& w) : w_(w) {}
  int Today() override { return w_.Today(); }

 private:
  TfrmMain& w_;
};

}  // namespace deltrex
