// The main window's query pages: orders, fills, funds with holdings, the separate holdings page
// and the cash journal. Builds the 5300-5304 requests, asks for further pages from the list keys,
// checks history dates, throttles the query keys, keeps the footers and the order detail,
// cancels from the order list and runs the 8-second re-query. The answers fill the lists in
// `SessionModel` (answers_account); this side only asks. No widgets: the window binds them.
// GUI thread only.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "onlinetrade/entrust/order_list.h"
#include "onlinetrade/protocol/answers_client.h"

namespace deltrex {

// 5301 status filter in the older back end's status letters by the hide-cancelled and hide-filled
// boxes, sent so to either back end; every page of one query asks with the same filter.
std::string OrderStatusFilter(bool hideCancelled, bool hideFilled);

// Calendar days on YYYYMMDD dates.
int ShiftDays(int yyyymmdd, int days);
int DaysBetween(int fromYyyymmdd, int toYyyymmdd);
// The first complaint about a history range (UTF-8), empty when it may be queried; the order page
// ends its 30-day message with '！', the fill and journal pages do not.
std::string HistoryRangeError(int start, int end, int today, bool orderPage);

// The first word of a combo's selected item ("client name" items give the client number).
std::string ComboWord(const ComboItems& combo);

// Text colour of a query list's cell by its field and trimmed value (GBK); None keeps the list's.
enum class CellColor { None, Black, Red, Green, Blue, Olive, Navy, Maroon };
// The query pages' lists as fields of the bank model.
using QueryList = SessionModel::List QueryPagesModel::*;
CellColor QueryCellColor(QueryList list, int field, std::string_view value);

enum class FillMode { Detail = 0, ByOrder = 1, ByPrice = 2, ByCode = 3 };

// Page state the window's widgets bind to (dates YYYYMMDD).
struct QueryPageState {
  std::string EntrustCode, BusinCode;   // code edits, GBK
  bool EntrustHistory = false, BusinHistory = false;
  int EntrustStart = 0, EntrustEnd = 0, BusinStart = 0, BusinEnd = 0, CurrentStart = 0, CurrentEnd = 0;
  bool HideCancelled = false, HideFilled = false;
  FillMode Mode = FillMode::Detail;
  bool HistoryBoxEnabled = true;   // the fill page's 查历史 box (off in the summary modes)
  int FilterPanelHeight = 30, BusinFilterPanelHeight = 30;
  bool SplitMode = false;          // tsQueryHold shown
  std::string QueryMode = "0";     // journal kind on a "2006" back end
  bool ShowTotal = true;
  // The page the last order query went out from (the orders query clears the sub-page).
  TradeView LastSendPage = TradeView::None;
  std::string LastSendTab;
  // The re-query timer: 1 s ticks, Tag counts them up to 8.
  bool RecvTimerEnabled = false;
  int RecvTimerTag = 0;
  // The agent ticket's own order query, when the agent page is built.
  std::function<void()> QueryAgentEntrust;
  // Started by the transfer page once a transfer succeeded and its records list rows.
  bool TransferSucceeded = false;
};

// Order detail texts copied from the selected row (GBK).
struct OrderDetail {
  std::string ForceCloseReason, ConfirmSerial, Hedge, Kind, Account, ErrorMessage;
};

class QueryPages {
 public:
  // `now` counts seconds on a clock that never goes back (the window's tick count).
  QueryPages(AnswerContext& c, std::function<double()> now);

  QueryPageState& State() { return s_; }
  void StartAtToday();   // every date picker at the server's trading day

  // Request bodies.
  std::string ClientPart(const ComboItems& combo) const;
  std::string FundsBody() const;
  std::string OrdersBody(bool nextPage) const;
  std::string FillsBody(bool nextPage) const;
  std::string HoldingsBody(bool splitPage, bool nextPage) const;
  std::string JournalBody(bool nextPage) const;

  // Senders (false when the session refused the request).
  bool QueryFund();
  bool QueryEntrust();
  bool QueryBusin();
  bool QueryHold();
  bool QuerySplitHold();
  bool QueryCurrent();

  // Commands.
  void btnQueryEntrustClick();
  void BtnQueryBusinClick();
  void BtnQueryCurrentClick();
  void chkboxEntrustHisClick(bool checked);
  void chkboxRealHisClick(bool checked);
  void HideBoxClick(bool hideCancelled, bool hideFilled);
  // Enter in a code edit (orders: true, fills: false).
  void CodeEditEnter(bool orders);
  void FillModeClick(FillMode mode);
  void btnRefreshFundHoldClick();
  void btnQueryHoldClick();
  void cbbQueryHoldClientId1Change();
  void chkCombineholdClick(bool checked);
  // Keys on a query list; true when a further page was asked.
  bool ListKeyDown(QueryList list, int key);
  // Delete on the order query list.
  void DeleteOnOrderList();
  // The refresh command ("刷新", F5) through the throttle; false when refused or not sent.
  bool mnuFlashClick();
  // The refresh of the current page itself (no throttle).
  bool Refresh();
  // PageControlHalvixChange: the page is already in the model's ActivePage.
  void PageChange();
  // While a page key runs: its throttle has let it through, the page it switches to is
  // refreshed once at its end, so neither the page change nor the refresh throttles again.
  void KeySwitch(bool running) { keySwitch_ = running; }
  // One tick of the 1 s re-query timer; the window calls it while RecvTimerEnabled.
  void TmrRecvMessageTimer();
  void StartRecvTimer();

  // "累计[n]" and the sums of the order and fill lists (GBK); empty texts without ShowTotal.
  std::string OrderFooter(int column) const;
  std::string FillFooter(int column) const;
  OrderDetail SelectedOrderDetail() const;
  // The one-second throttle of the query keys, which the statement pages' 查询 buttons share;
  // false (after its box) within the second.
  bool QueryThrottle();

 private:
  bool Throttle(double interval);
  bool PageThrottle();
  // A history range checked; its complaint shown when refused.
  bool RangeAccepted(int start, int end, bool orderPage);
  bool Send(TFunctionNumber fn, std::string body);
  bool AgentSession() const;
  std::string Prefix() const;
  std::string ClientsField(const ComboItems& combo) const;
  std::string PasswordField(const ComboItems& combo) const;
  bool NextPage(QueryList list);
  int Today() const;
  int TradeDay() const;   // the login's trading day, the machine's date without one

  AnswerContext& c_;
  SessionModel& m_;
  std::function<double()> now_;
  QueryPageState s_;
  double lastQuery_ = 0;
  bool queried_ = false;
  bool keySwitch_ = false;
};

}  // namespace deltrex
