// A main window that answers every box with OK and shows nothing, for the Deltrex benchmarks.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "onlinetrade/protocol/session_model.h"
#include "onlinetrade/protocol/testing/quiet_timer_host.h"

namespace deltrex::bench {

struct QuietHost : SessionHost {
  int CenteredMessageBox(std::string_view, BoxType, unsigned) override { return kAnswerOk; }
  void PlaySoundEvent(int) override {}
  void Beep(int, int) override {}
  void Log(std::string_view) override {}
  double TimeOfDay() override { return 0.5; }
  std::string FileVersion() override { return {}; }
  void SetReconnectTimer(bool) override {}
  void RestartProgram() override {}
  int Today() override { return 20261218; }
  int MessageDlg(std::string_view, BoxType) override { return kAnswerOk; }
  void BtnCombineClientCheckClick() override {}
  void BrnCombineEntrustCancelClick() override {}
  void CheckNormalEntrustCode() override {}
  void CheckNormalEntrustPrice() override {}
  void QueryTodayEntrust() override {}
  void QueryEntrust() override {}
  void QueryHold() override {}
  void QueryFund() override {}
  void QueryBankCurrents() override {}
  void QueryGuaranteeFund() override {}
  void BtnQueryBaspeakFundClick() override {}
  void QueryBatchEntrust() override {}
  void SetPreEntrustStatus(int, char) override {}
  void LoadPreEntrustList() override {}
  void Wait(int) override {}
  void UpdateEntrustRow(std::string_view) override {}
  void BankComboChanged() override {}
  void QueryEntrustListClick() override {}
  std::string CalcAmountByMoney(std::string_view, std::string_view, std::string_view) override { return {}; }
};

using QuietTimerHost = testing::QuietTimerHost;

}  // namespace deltrex::bench
