// The statement page ("帐单": daily and monthly statements), the must-confirm statement window
// shown after login, saving a statement as text and printing it. The answers (5306, 5307) fill
// `SessionModel` and `MainTimerState`; this side asks, checks dates, loads the saved statement
// files and decides what the window may do. No widgets. GUI thread only.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "onlinetrade/protocol/answers_bill.h"

namespace plat {
class Printer;
}

namespace deltrex {

// The statement files of a client folder.
inline constexpr const char* kDailyStatementFile = "最近帐单.PRN";
inline constexpr const char* kMonthlyStatementFile = "最近月帐单.PRN";

// A date field's complaint (UTF-8), empty when it may be queried.
std::string StatementDateError(std::string_view yyyymmdd);
std::string StatementMonthError(std::string_view yyyymm);

// The lines of a saved statement file as stored; empty when there is none.
StringList ReadStatementLines(const std::string& path);
// The memo lines of a saved statement file (filtered for display); empty when there is none.
StringList LoadStatementMemo(const std::string& path);

// The re-check of the USB-key certificate before a confirmation on a certificate session.
enum class CertRecheck { Ok, OtherOwner, Failed };
using CertRechecker = std::function<CertRecheck()>;

// Prints the statement lines (GBK) on one A4 portrait layout with 10 mm margins, further pages as
// the text needs. False when the job could not start.
bool PrintStatement(plat::Printer& printer, const StringList& linesGbk, std::string_view title);

class StatementPages {
 public:
  explicit StatementPages(AnswerContext context) : c_(context) {}

  // 查询 of the daily and monthly page; false when nothing was sent (message shown for a bad date).
  bool QueryDay(std::string_view date);
  bool QueryMonth(std::string_view month);
  // The page display from the saved files of the client chosen in the day combo (clientDir for
  // the logged-in client is ProgramDir/<client>).
  void ShowClientReport();
  // 帐单确认 of the page; false when nothing was sent.
  bool ConfirmFromPage(const CertRechecker& recheck);
  void ClientComboChanged();
  // "另存为": the memo (GBK lines) into the file chosen, the extension made ".txt"; the path
  // written, empty on failure. The name proposed: "帐单" + the typed date + ".txt".
  std::string SaveAs(std::string path, bool daily);
  static std::string ProposedSaveName(std::string_view typedDate);
  // The monitoring centre's address (its key parts URL-encoded); empty unless the mode is "1" or "2".
  std::string MonitorCentreUrl() const;
  // txtCFMMCClick: opens the address in the browser; never logged.
  bool OpenMonitorCentre();

  // "批量账单确认": one client of the day combo per step; the caller runs a 1.5 s timer between
  // steps. False when no step remains.
  void StartBatchConfirm(const CertRechecker& recheck);
  bool BatchConfirmStep();
  bool BatchRunning() const { return batchNext_ >= 0; }
  static constexpr int kBatchStepMs = 1500;

  // The printer needed by every print button: false (error box) when none is installed.
  bool CheckPrinterInstalled(const std::vector<std::string>& printers);

 private:
  std::string ClientPart(std::string_view chosen) const;
  std::string ChosenDayClient() const;
  bool SendConfirm(std::string prefixAndClient, const CertRechecker& recheck);
  std::string ClientDir(std::string_view client) const;

  AnswerContext c_;
  int batchNext_ = -1;
  CertRechecker batchRecheck_;
};

// The must-confirm statement window ("最近帐单") as a unit.
class BillConfirmWindow {
 public:
  BillConfirmWindow(AnswerContext context, StringList memoGbk);

  const StringList& Memo() const { return memo_; }
  std::string Title() const;   // UTF-8
  bool OkEnabled() const { return okEnabled_; }
  bool Confirmed() const { return confirmed_; }
  // "确认": false when nothing was sent.
  bool OkClick(const CertRechecker& recheck);
  // The window's timer: true when it should close now (confirmed).
  bool TimerTick();
  // FormCloseQuery: false keeps the window open.
  bool CanClose();

  static constexpr const char* kExplanation =
      "由经纪公司结算系统产生，请注意核对信息的准确性，核对完后请确认。服务端设置包括下面两种情况，"
      "一是必须确认才能下单，二是如果不确认每次登录都提示，请客户根据系统提示进行相关操作。";

 private:
  AnswerContext c_;
  StringList memo_;
  bool okEnabled_ = false, confirmed_ = false;
};

}  // namespace deltrex
