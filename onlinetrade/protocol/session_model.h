// A plain model of the main window's state that the session and the answer reception write:
// status panels, enabled flags, download fields and the agent lists the reconnect reads. The
// pages bind to it; tests read it without widgets. Texts are UTF-8 unless said otherwise.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "onlinetrade/protocol/answers_system_base.h"
#include "onlinetrade/protocol/trade_defs.h"
#include "platform/wintypes.h"

namespace deltrex {

enum class TextColor { Black, Red, Green };

struct StatusPanel {
  std::string Text;
  TextColor Color = TextColor::Black;
};

struct SessionModel {
  StatusPanel pnlHint;
  StatusPanel pnlSocketStatus;
  std::string LastStatusText;
  bool KeepFailureOnce = false;
  std::string LastDisconnectText;
  bool PageControlHalvixEnabled = true;
  bool btnQueryClientReportEnabled = true;
  bool BitBtn2Enabled = true;
  std::string EdtFileName, EdtFileSize;
  long long ProgressBarDownLoad = 0;
  std::string lblDownLoadFileSpeed;
  double DownloadStartTime = 0;   // time of day, fraction of a day
  // Client numbers of dxTreeListCombineEntrustCheckedClients in row order.
  std::vector<std::string> CheckedAgentClients;
  // Rows "client|name|password|" (GBK) of the clients the user may trade for.
  std::vector<std::string> AgentClients;
  // Told of every status ShowStatus takes (the page repaints the panel from it).
  std::function<void(const TRDisplay&)> OnStatus;

  // --- agent, conditional, system and bill answers ---
  // Pages as the answers compare them ("TabsEntrust", "TabsCombineEntrust", ...): the page the
  // last request came from, and the pages shown now.
  std::string RequestPage, RequestSubPage;
  std::string ActivePage, ActiveEntrustPage, ActiveConfigPage;
  // The result of an add, modify or order answer kept for the list answer that follows.
  TRDisplay SecondStatus;
  // Agent tables (GBK rows): groups "group|name|mode|", members "group|client|ratio|",
  // largest amounts "client|name|amount|".
  StringList AgentGroups, GroupMembers, GroupMaxAmounts;
  StringList dxTreeListClients, dxTreeListGroupClients;
  ListRows dxTreeListGroup, dxTreeListCombineEntrust;
  ComboItems CboCombineEntrustCheckClientId, CboCombineEntrustClientId, cbbQueryHoldClientId1, CboQueryHoldClientId,
      CboQueryBusinClientId, CboQueryEntrustClientId, CboGroupId;
  bool TabsCombineEntrustVisible = false;
  bool CheckBoxCombineHideWithdrw = false, CheckBoxCombineHideBusiness = false;
  bool spdbtnLockDown = false, KeepAgentOrderData = false, MemberOrderSaving = false;
  bool btnCombineMaxAmountDetailVisible = false;
  int pnlCombineEntrustTag = 0, btnSaveOrderTag = 0;
  std::string AgentEntrustPosition;
  std::string lblCombineType = "资产帐号";
  std::string EdtCombineEntrustPrice, EdtCombineEntrustAmount, lblEnableBalaCombine, lblDownLimitedCombine,
      lblUpLimitedCombine, lblMaxAmountCombine;
  // Conditional and batch order lists; their add buttons' Tag 1 marks a waiting result.
  ListRows dxTreeListStopEntrustCodes, dxTreeListStopEntrust, dxTreeListPriceSpringEntrust,
      dxTreeListBusinSpringEntrust, dxTreeListArbitrage, dxTreeListBatchEntrusts;
  int btnStopEntrustAddTag = 0, btnPriceSpringEntrustAddTag = 0, btnBusinSpringEntrustAddTag = 0,
      btnArbitrageEntrustAddTag = 0, BtnBatchOkTag = 0;
  bool CheckBoxBathHideWithdrw = false;
  // The stop-loss default editors of the settings page.
  std::string EdtStopEntrustCodeConfig;   // GBK
  ComboItems CboStopEntrustDefaultConfig;
  int SpinEdtStopEntrustAmountConfig = 1, SpinEdtStopLossCountConfig = 1, SpinEdtStopProfitCountConfig = 1;
  bool StopEntrustConfigEditorsEnabled = true;
  std::string btnStopEntrustConfigAddCaption = "增加", btnStopEntrustConfigModiCaption = "修改";
  // System page, combination codes and the upgrade download.
  bool ArbitPriceCheckPending = false;
  std::array<StringList, 4> CombineCodeCache;   // F1, F2, F3, any other exchange
  ListRows dxTreeListUnSelectPriceCodeCombine, dxTreeListDownLoadFile;
  std::string MemoSystemInfo, EdtNewVer;   // GBK
  int DownloadIndex = -1;
  int ProgressBarFileCountMax = 0, ProgressBarFileCountPos = 0;
  long long ProgressBarDownLoadMax = 0;
  // Bills, contract codes and margins.
  std::string BillBuffer;   // GBK pieces until the last page
  StringList MemoClientReport, MemoClientReportMonth;
  bool BillDailyPageShown = true;   // PageControl2 shows TabSheet1
  std::string cbbClientNoForDaili, cbbClientNoForDailiMonth, edtClientReportDate;
  bool btnClientReportPrintEnabled = false, btnClientReportSaveAsEnabled = false, btnClientReportConfirmEnabled = false,
       btnClientReportMonthPrintEnabled = false, btnClientReportMonthSaveAsEnabled = false;
  bool btnbatchconfirmVisible = false, btnbatchconfirmEnabled = false;
  ListRows dxTreeListSelectPriceCode, dxTreeListUnSelectPriceCode, NewListCodeBail;
  // The quote lists of 郑州, 大连, 上海 and 中金 with their cell-flash queues.
  struct CellFlash {
    int row = 0, column = 0;
    unsigned fontColor = 0;
    int fontSize = 0;
    char mark = '1';
  };
  struct QuoteList {
    ListRows rows;
    std::vector<CellFlash> flashes;
    unsigned fontColor = 0;
    int fontSize = 9;
  };
  QuoteList dxTreeListPriceZz, dxTreeListPriceDl, dxTreeListPriceSh, dxTreeListPriceSj;
  std::string MarginPagePosition;   // position of the last 5309 page asked for
};

// Shows a status in pnlHint (kinds '0', '1', '2'); a failure kept once stays for one status.
void ShowStatus(SessionModel& m, const TRDisplay& d);

// What the session and the reception need of the main window besides its model.
enum class BoxType { Warning, Information, Error };
inline constexpr unsigned kButtonsOk = 0, kButtonsYesNo = 1;
inline constexpr int kAnswerOk = 1, kAnswerYes = 6, kAnswerNo = 7;

class SessionHost {
 public:
  virtual ~SessionHost() = default;
  // A modal box centred over the main window; returns the button pressed. The message loop
  // runs meanwhile, so trade-socket events may arrive.
  virtual int CenteredMessageBox(std::string_view text, BoxType type, unsigned buttons) = 0;
  virtual void PlaySoundEvent(int event) = 0;
  virtual void Beep(int hz, int ms) = 0;
  // A line for the program's log (never a secret).
  virtual void Log(std::string_view line) = 0;
  // Local time of day as a fraction of a day.
  virtual double TimeOfDay() = 0;
  // The program's file version text, sent with the client check.
  virtual std::string FileVersion() = 0;
  // Starts or stops the one-second reconnect timer that calls TradeSession::TimrReconnectTimer.
  virtual void SetReconnectTimer(bool /*enabled*/) {}
  // Closes the main window and starts the program anew at its login window.
  virtual void RestartProgram() {}
};

// The standard message box over the main window (Qt centres a box over its owner); the caption
// follows the type ("警告", "信息", "错误").
int CenteredMessageBox(plat::HWND mainWindow, std::string_view text, BoxType type, unsigned buttons);

}  // namespace deltrex
