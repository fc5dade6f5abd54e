// Main windows and a trade link without widgets or sockets, for tests and benchmarks that run the
// session and the timer without a screen.
#pragma once

#include <string>
#include <vector>

#include "onlinetrade/protocol/main_timer.h"
#include "onlinetrade/protocol/new_function.h"
#include "onlinetrade/protocol/session_model.h"
#include "onlinetrade/protocol/trade_link.h"
#include "platform/socket.h"

namespace deltrex::testing {

// A main window that answers every box with OK and runs none of its routines.
struct QuietSessionHost : SessionHost {
  int CenteredMessageBox(std::string_view, BoxType, unsigned) override { return kAnswerOk; }
  void PlaySoundEvent(int) override {}
  void Beep(int, int) override {}
  void Log(std::string_view) override {}
  double TimeOfDay() override { return 0.5; }
  std::string FileVersion() override { return {}; }
  void SetReconnectTimer(bool) override {}
  void RestartProgram() override {}
  int Today() override { return TodayAsInt(); }
  int MessageDlg(std::string_view, BoxType) override { return kAnswerOk; }
  void CheckAgentClient() override {}
  void ResetAgentTicket() override {}
  void CheckNormalEntrustCode() override {}
  void CheckNormalEntrustPrice() override {}
  void QueryTodayEntrust() override {}
  void QueryEntrust() override {}
  void QueryHold() override {}
  void QueryFund() override {}
  void QueryBankCurrents() override {}
  void QueryGuaranteeFund() override {}
  void QueryReservations() override {}
  void QueryBatchEntrust() override {}
  void SetPreEntrustStatus(int, char) override {}
  void LoadPreEntrustList() override {}
  void Wait(int) override {}
  void UpdateEntrustRow(TradeView) override {}
  void BankChosen() override {}
  void FundPasswordChecked(bool) override {}
  void ShowQueriedOrder() override {}
  std::string CalcAmountByMoney(std::string_view, std::string_view, std::string_view) override { return {}; }
};

// Fakes override what they watch.
struct QuietTimerHost : MainTimerHost {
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
  std::vector<std::string> QueryClients() override { return {}; }
  void ApplyPriceRecord(const std::string&) override {}
  void ApplyArbiPriceRecord(const std::string&) override {}
  void AgeQuoteFlashes(double) override {}
  bool OrderPageActive() override { return false; }
  std::vector<std::string> VisibleQuoteCodes() override { return {}; }
  std::vector<std::string> TicketCodes() override { return {}; }
  void ShowEntrustDetail(const StringList&) override {}
  void KeepPanelLayout() override {}
  bool ShowLockWindow(const std::string&, const std::string&) override { return false; }
  void CloseMainWindow() override {}
  void OpenMarginCentre(const std::string&) override {}
};

// A link that stays as it was made: up, it takes every packet whole; down, every connect is
// refused. A connect begun is answered at once, so a reconnect never waits for an answer.
class QuietLink : public TradeLink {
 public:
  explicit QuietLink(bool up) : up_(up) {}
  bool Connected() const override { return up_; }
  int Send(std::string_view packet) override { return static_cast<int>(packet.size()); }
  int Connect(const TradeConnectSettings&) override { return up_ ? 0 : plat::WSAECONNREFUSED; }
  void BeginConnect(const TradeConnectSettings& settings, std::function<void(int)> done) override {
    const int error = Connect(settings);
    if (done) done(error);
  }
  bool Connecting() const override { return false; }
  void Close() override {}

 private:
  const bool up_;
};

}  // namespace deltrex::testing
