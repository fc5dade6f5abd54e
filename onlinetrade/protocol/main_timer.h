// The main window's 200 ms timer: the answer time-out, the cancel-and-replace jobs, the
// start-up requests, the windows and boxes answer handlers asked for through flags, the UDP
// registrations and the price-server subscription, queued quote records, highlight ageing, the
// clocks and the idle lock. A tick that starts while another is paused in a modal window runs
// only the time-out and the keep-alives. GUI thread only.
#pragma once

#include <array>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "onlinetrade/protocol/new_function.h"
#include "onlinetrade/protocol/session.h"
#include "onlinetrade/protocol/udp_returns.h"

namespace deltrex {

// Main-window state the timer reads and writes; answer handlers set the flags and lists.
struct MainTimerState {
  // Jobs waiting for answers: kind "1" cancel-and-replace rows, kind "4" bank-balance rows (GBK).
  StringList PendingList;
  std::deque<std::string> PriceRecordQueue, ArbiPriceRecordQueue;
  std::string SubscribedCodes;   // each code followed by ','
  std::array<int, 4> ExchangeTimeOffsets{};   // ms: 郑州, 大连, 上海, 中金
  int ClockStep = 0, BankRefreshTicks = 0, KeepConnectTicks = 0, LineTestTicks = 0, NoQuoteTicks = 0;
  int IdleTicks = 0;     // reset by user input
  int LockSeconds = 0;
  StringList BillLines, EntrustDetailRows;
  int EntrustDetailKind = 1;   // which orders the detail shows (EntrustDetailListRows)
  std::string MarginCentreMode = "0", MarginCentreCompany, MarginCentreKeyId, MarginCentrePassword;
  int MarginListTag = 0;   // the margin list's paging Tag: 10 while its pages are asked for
  bool StartupRequestsDone = false, BillForConfirm = false, ShowBillFlag = false, BillConfirmPending = false,
       BillConfirmedFlag = false, PasswordChangedFlag = false, AgentInfoPending = true, QuoteCodesChanged = false,
       QuotesArrived = false, ShowEntrustDetailFlag = false, AutoUpgradeStarted = false, MarginCentreOpened = false,
       MarginCentreRequested = false, NoQuoteWarned = false;
  bool QuotesAsked = false;   // a registration went to the price server: its quotes can come now
  bool SubscribeVisibleRows = false, IdleLockOption = false, QuoteFlashOption = false, PanelLayoutOption = false;
  std::string ProgramDir;   // the per-client folders lie below it
  // The normal ticket's price: typed by the trader since its code check went out (or while the
  // trader is still in the field), and whether the trader is in it. The check's answer puts the
  // last price only into a price the trader has not typed.
  bool NormalPriceTyped = false, NormalPriceInField = false;
  void NormalCodeCheckSent() {
    if (!NormalPriceInField) NormalPriceTyped = false;
  }
  // Shown by the window (UTF-8).
  bool CanPlaceNormalOrder = true;   // false while the normal ticket's order is on its way
  std::string ClockLine;               // the status bar's clock
  std::string LastTradeDate, CurrentTradeDate, LastLoginDate, LastLoginTime, LastLoginIp;
};

// What the timer needs of the main window's widgets.
class MainTimerHost {
 public:
  virtual ~MainTimerHost() = default;
  virtual int Today() = 0;   // YYYYMMDD, local
  // Hands the active ticket's code to the depth window; the code when the window switched to it.
  virtual std::string ShowPriceDepth() = 0;
  virtual std::string DepthWindowCode() = 0;
  virtual void EnableCombineEntrustButton() = 0;
  // The cancel-and-replace job: put the code in the normal ticket, refresh the order list on
  // screen, clear RequestPage and RequestSubPage before its status query.
  virtual void SetNormalEntrustCode(const std::string& /*codeGbk*/) = 0;
  virtual void RefreshOrderListOnScreen() = 0;
  virtual void ClearRequestPage() = 0;
  // Lets the message loop run for the given time.
  virtual void Wait(int /*ms*/) = 0;
  virtual bool BankPageActive() = 0;
  virtual void QueryBankCurrents() = 0;
  virtual void ShowFirstPage(bool /*systemPage*/) = 0;
  virtual bool BillWindowOpen() = 0;
  virtual void StartAutoUpgrade() = 0;
  // The modal bill window with its memo lines (GBK); BillConfirmPending is set before.
  virtual void ShowBillWindow(const StringList& /*memo*/) = 0;
  virtual std::vector<std::string> QueryClients() = 0;
  virtual void ApplyPriceRecord(const std::string& /*record*/) = 0;
  virtual void ApplyArbiPriceRecord(const std::string& /*record*/) = 0;
  virtual void AgeQuoteFlashes(double /*timeOfDay*/) = 0;
  virtual bool OrderPageActive() = 0;
  // Codes of the visible quote rows (legs of 大连 combinations included), in row order.
  virtual std::vector<std::string> VisibleQuoteCodes() = 0;
  // Codes of the normal and the pre-entered ticket when their pages are shown.
  virtual std::vector<std::string> TicketCodes() = 0;
  // The modal order detail window with its rows (prefix added).
  virtual void ShowEntrustDetail(const StringList& /*rows*/) = 0;
  virtual void KeepPanelLayout() = 0;
  // The modal lock window; true when it returned Cancel.
  virtual bool ShowLockWindow(const std::string& /*prompt*/, const std::string& /*storedPassword*/) = 0;
  virtual void CloseMainWindow() = 0;
  // The margin monitoring centre's address for the desktop's web browser; it carries the
  // centre's password, so it is never logged.
  virtual void OpenMarginCentre(const std::string& /*url*/) = 0;
};

// The bill window's memo: blank runs shrink to one, escape lines are indented, form feeds dropped.
StringList BillMemoLines(const StringList& bill);
// The order detail rows (GBK) behind their "普通委托|" or "触发委托|" prefix.
StringList EntrustDetailListRows(const StringList& rows, int kind);
// Percent-encoding of a URL query value (unreserved characters stay).
std::string UrlEncode(std::string_view text);

class MainTimer {
 public:
  MainTimer(TROperator& op, SessionModel& model, SessionHost& sessionHost, TradeSession& session, TradeLink& link,
            MainTimerState& state, MainTimerHost& host, UdpPushSender& udp, ReturnsList& returns);

  // One tick of the 200 ms timer.
  void Tick();
  // The order query answer of the sequence number given: frees its replace job for the next query.
  bool ReplaceQueryAnswered(int sequenceNo);
  int ReplaceQueriesOutstanding() const { return static_cast<int>(outstanding_.size()); }

 private:
  void AnswerTimeout();
  // After a reconnect or a lost order answer: the lists asked for again, the notices listed.
  void Requery();
  // false ends the tick.
  bool PendingJobs();
  bool ReplaceJob(std::size_t row);
  void SendReplacement(const std::vector<std::string>& f);
  void StartupRequests();
  void MarginCentre();
  void KeepConnect();
  void LineTest();
  void Subscribe(const std::string& depthCode);
  void Clock();
  void IdleLock();
  bool Send(int function, std::string body, const int* count = nullptr);
  std::string Prefix() const;

  TROperator& op_;
  SessionModel& model_;
  SessionHost& boxes_;
  TradeSession& session_;
  TradeLink& link_;
  MainTimerState& s_;
  MainTimerHost& host_;
  UdpPushSender& udp_;
  ReturnsList& returns_;
  bool inTick_ = false;
  std::map<std::string, int> outstanding_;   // replace job (cancel sequence) -> its status query's sequence
};

}  // namespace deltrex
