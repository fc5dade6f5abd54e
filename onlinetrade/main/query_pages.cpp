/*
 * Turns clicks, list keys and timer ticks into '|'-separated requests and hands them to the
 * session through SendNow. A button handler checks the dates where the page has a history range,
 * then the throttle, and then calls a sender that builds the body from the page state in s_ and
 * the session model in m_. A further page goes through ListKeyDown and NextPage, which reuse the
 * same body builders with the position and last row already in the model. Each list's Tag tells
 * whether a further page was already asked, and one time stamp serves every throttle. Cell
 * colours, footers and order detail are read from the same model.
 */
#include "onlinetrade/main/query_pages.h"

#include <cctype>

#include "onlinetrade/protocol/answers_order.h"
#include "onlinetrade/protocol/session.h"
#include "onlinetrade/protocol/stored_text.h"
#include "platform/clock.h"
#include "platform/text.h"
#include "platform/vkeys.h"

namespace deltrex {

namespace {

// These member pointers serve both as list names, compared by value, and as the way to the list
// itself through m_.bank.query.
constexpr QueryList kOrderList = &QueryPagesModel::orders;
constexpr QueryList kFillList = &QueryPagesModel::fills;
constexpr QueryList kHoldList = &QueryPagesModel::holdings;
constexpr QueryList kCombinedList = &QueryPagesModel::combinedHoldings;
constexpr QueryList kJournalList = &QueryPagesModel::journal;
constexpr double kQueryInterval = 1.0;            // seconds between query keys
// 0.25 s, for page changes and the refresh command.
constexpr double kPageInterval = kQueryInterval / 4;
constexpr int kRequeryTicks = 8;

std::string G(std::string_view utf8) { return plat::Utf8ToGbk(utf8); }

// Lowers ASCII letters only and leaves bytes from 0x80 up as they are. std::tolower is undefined
// for negative values, hence the cast through unsigned char.
std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& ch : out)
    if (static_cast<unsigned char>(ch) < 0x80) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return out;
}

std::string LastRowField(const SessionModel::List& list, int n) {
  return list.Rows.empty() ? std::string() : GetField(list.Rows.back(), n);
}

// Days since 1970 of a decimal date: 20240301 splits into 2024, 3 and 1. Counting in UTC keeps
// every day 86400 seconds long, so no daylight saving change can shift a difference.
std::int64_t DayNumber(int yyyymmdd) {
  plat::DateTime d;
  d.year = yyyymmdd / 10000;
  d.month = yyyymmdd / 100 % 100;
  d.day = yyyymmdd % 100;
  return plat::UnixFromUtc(d) / 86400;
}

}  // namespace

// The full set is "1234567ABCEF". Hiding cancelled orders drops 4, hiding filled ones drops 3 and
// C, and both boxes together drop all three, so that case must be tested first.
std::string OrderStatusFilter(bool hideCancelled, bool hideFilled) {
  if (hideCancelled && hideFilled) return "12567ABEF";
  if (hideCancelled) return "123567ABCEF";
  if (hideFilled) return "124567ABEF";
  return "1234567ABCEF";
}

// Goes through the day number so that month and year ends come out right: 20240301 shifted by -1
// gives 20240229, where plain subtraction would give 20240300.
int ShiftDays(int yyyymmdd, int days) {
  plat::DateTime d = plat::UtcFromUnix((DayNumber(yyyymmdd) + days) * 86400);
  return d.year * 10000 + d.month * 100 + d.day;
}

// Signed: negative when `to` lies before `from`, and 0 for the same day.
int DaysBetween(int from, int to) { return static_cast<int>(DayNumber(to) - DayNumber(from)); }

// YYYYMMDD integers sort like dates, so plain comparison does for the first two checks. The 30
// days are a difference, not a count of dates: 20240101 to 20240131 gives 30 and passes, to
// 20240201 gives 31 and is refused.
std::string HistoryRangeError(int start, int end, int today, bool orderPage) {
  if (start > today) return "历史查询起始日期不能大于当前日期！";
  if (end < start) return "历史查询结束日期不能小于起始日期！";
  if (DaysBetween(start, end) > 30) return orderPage ? "查询时间不能超过30天！" : "查询时间不能超过30天";
  return {};
}

std::string ComboWord(const ComboItems& combo) {
  // Without a selection, or with an index past the items, the word is empty rather than an
  // out-of-range read.
  if (combo.ItemIndex < 0 || combo.ItemIndex >= static_cast<int>(combo.Items.size())) return {};
  return FirstWord(combo.Items[combo.ItemIndex]);
}

CellColor QueryCellColor(QueryList list, int field, std::string_view value) {
  std::string text = TrimText(value);
  // The small addend makes zero count as a gain: 0.00 turns red, -0.01 turns green. Thousands
  // commas are removed before the number is read.
  auto profit = [&](std::string_view number) {
    return TextToFloat(RemoveCommas(TrimText(number)), 0) + 0.0001 > 0 ? CellColor::Red : CellColor::Green;
  };
  // Buy and sell are recognised by the cell's text in any field of these three lists; `field`
  // matters only for the number columns further down.
  bool sides = list == kOrderList || list == kFillList || list == kHoldList;
  if (sides && text == G("买入")) return CellColor::Green;
  if (sides && text == G("卖出")) return CellColor::Blue;
  if (list == kOrderList || list == kFillList) {
    if (text == G("开仓")) return CellColor::Olive;
    if (text == G("平仓") || text == G("平今仓")) return CellColor::Navy;
    return CellColor::None;
  }
  if (list == kHoldList) return field == 8 || field == 9 || field == 11 ? profit(text) : CellColor::None;
  if (list == kCombinedList) return field == 7 ? profit(text) : CellColor::None;
  if (list == &QueryPagesModel::funds) {
    if (field == 1) {
      if (text.find('%') == std::string::npos) return CellColor::Maroon;
      // Over 100 percent is red, exactly 100 is still blue: "120%" gives red, "80%" blue.
      return TextToFloat(text.substr(0, text.find('%')), 0) > 100 ? CellColor::Red : CellColor::Blue;
    }
    if (field == 3 || field == 5) {
      // Cells of the form "a/b" take their colour from the part before the slash alone.
      std::size_t slash = text.find('/');
      return slash == std::string::npos ? CellColor::Black : profit(std::string_view(text).substr(0, slash));
    }
  }
  return CellColor::None;
}

// StartAtToday needs c_ for the trading day; members are initialised before the body runs, so the
// call belongs there.
QueryPages::QueryPages(AnswerContext& c, std::function<double()> now) : c_(c), m_(c.model), now_(std::move(now)) {
  StartAtToday();
}

void QueryPages::StartAtToday() {
  int today = TradeDay();
  s_.EntrustStart = s_.EntrustEnd = s_.BusinStart = s_.BusinEnd = s_.CurrentStart = s_.CurrentEnd = today;
}

int QueryPages::Today() const { return c_.host.Today(); }
int QueryPages::TradeDay() const { return TradingDay(c_.op, Today()); }
bool QueryPages::AgentSession() const { return m_.agentOrderPageVisible; }
std::string QueryPages::Prefix() const { return RequestPrefix(c_.op); }

// Client number and password, each closed by '|'. In an agent session the password comes from
// field 2 of the client's row; a client not found still gets an empty field, so the fields after
// it keep their places.
std::string QueryPages::ClientPart(const ComboItems& combo) const {
  if (!AgentSession()) return std::to_string(c_.op.ClientNo) + '|' + c_.op.TradePassword + '|';
  std::string client = ComboWord(combo);
  int at = FindRowByField(m_.AgentClients, 0, '|', client);
  return client + '|' + (at >= 0 ? GetField(m_.AgentClients[at], 2) : std::string()) + '|';
}

// Carries no closing '|'; the callers add it. With "全部" chosen and clients 11 and 12 the field
// reads "0,11,12".
std::string QueryPages::ClientsField(const ComboItems& combo) const {
  if (!AgentSession()) return std::to_string(c_.op.ClientNo);
  std::string word = ComboWord(combo);
  if (word != G("全部")) return word;
  std::string all = "0,";
  for (std::size_t i = 0; i < m_.AgentClients.size(); ++i) {
    if (i) all += ',';
    all += GetField(m_.AgentClients[i], 0);
  }
  return all;
}

// The password field with its '|'; "全部" sends none.
std::string QueryPages::PasswordField(const ComboItems& combo) const {
  if (!AgentSession()) return c_.op.TradePassword + '|';
  std::string word = ComboWord(combo);
  // Even the separator is left out, so a body for all clients is one field shorter.
  if (word == G("全部")) return {};
  int at = FindRowByField(m_.AgentClients, 0, '|', word);
  return (at >= 0 ? GetField(m_.AgentClients[at], 2) : std::string()) + '|';
}

std::string QueryPages::FundsBody() const { return Prefix() + ClientPart(m_.bank.query.holdingClient); }

// Without the history box both dates are the trading day, whatever the date pickers hold.
std::string QueryPages::OrdersBody(bool nextPage) const {
  const SessionModel::List& list = m_.bank.query.*kOrderList;
  int today = TradeDay();
  std::string start = std::to_string(s_.EntrustHistory ? s_.EntrustStart : today);
  std::string end = std::to_string(s_.EntrustHistory ? s_.EntrustEnd : today);
  std::string position = "99999999";
  // A history query continues by pulling the end date back to field 0 of the last row: for
  // 20240101 to 20240131 with a last row of 20240115, the next page asks 20240101 to 20240115 from
  // EntrustPosition. With no rows there is nothing to continue, and the body equals that of a
  // first page.
  if (nextPage && !list.Rows.empty()) {
    position = m_.EntrustPosition;
    if (s_.EntrustHistory) end = LastRowField(list, 0);
  }
  // Further pages keep the first page's filter, so that the rows of one query do not change
  // their selection between pages.
  std::string filter = OrderStatusFilter(s_.HideCancelled, s_.HideFilled);
  // PasswordField brings its own '|' or nothing at all, so none is added after it here.
  return Prefix() + Lower(s_.EntrustCode) + '|' + start + '|' + end + '|' + position + "|2|" + filter + "||" +
         ClientsField(m_.bank.query.orderClient) + '|' + PasswordField(m_.bank.query.orderClient);
}

// Pages like OrdersBody, but the date of a fill row is field 1, and the mode goes out as its enum
// number, 0 to 3. Renumbering FillMode would change the request.
std::string QueryPages::FillsBody(bool nextPage) const {
  const SessionModel::List& list = m_.bank.query.*kFillList;
  int today = TradeDay();
  std::string start = std::to_string(s_.BusinHistory ? s_.BusinStart : today);
  std::string end = std::to_string(s_.BusinHistory ? s_.BusinEnd : today);
  std::string position = "99999999";
  if (nextPage && !list.Rows.empty()) {
    position = m_.BusinPosition;
    if (s_.BusinHistory) end = LastRowField(list, 1);
  }
  return Prefix() + Lower(s_.BusinCode) + '|' + start + '|' + end + '|' + position + "|2|" +
         ClientsField(m_.bank.query.fillClient) + '|' + std::to_string(static_cast<int>(s_.Mode)) + '|' +
         PasswordField(m_.bank.query.fillClient);
}

// The back end's version decides the tail: the combined flag goes only to versions other than
// "2006", the page position only to "2006". For the others a further page would repeat the first
// request, which is why ListKeyDown refuses it.
std::string QueryPages::HoldingsBody(bool splitPage, bool nextPage) const {
  bool v2006 = c_.op.ServerVersion == "2006";
  std::string body =
      Prefix() + "|||||1|" + ClientPart(splitPage ? m_.bank.query.holdingClientSplit : m_.bank.query.holdingClient);
  if (!v2006 && m_.CombinedHoldingsOption) body += "|1|";
  if (nextPage && v2006) body += m_.HoldPosition + '|';
  return body;
}

// Pages forward, unlike orders and fills: the start date moves up to field 1 of the last row while
// the end stays. An agent session always lists all its clients, any other sends that field empty.
std::string QueryPages::JournalBody(bool nextPage) const {
  const SessionModel::List& list = m_.bank.query.*kJournalList;
  std::string start = std::to_string(s_.CurrentStart), position = "0";
  if (nextPage && !list.Rows.empty()) {
    start = LastRowField(list, 1);
    position = m_.CurrentPosition;
  }
  std::string clients;
  if (AgentSession()) {
    clients = "0,";
    for (std::size_t i = 0; i < m_.AgentClients.size(); ++i) clients += (i ? "," : "") + GetField(m_.AgentClients[i], 0);
  }
  std::string body = Prefix() + start + '|' + std::to_string(s_.CurrentEnd) + '|' + position + "|1|" + clients + '|';
  if (c_.op.ServerVersion == "2006") body += s_.QueryMode + '|';
  return body;
}

bool QueryPages::Send(TFunctionNumber fn, std::string body) { return SendNow(c_, fn, std::move(body)); }

bool QueryPages::QueryFund() { return Send(5300, FundsBody()); }

// Notes the asking page in both the page state and the model before sending, and clears the list's
// Tag so that ListKeyDown will accept a further page. Doesn't throttle or check dates; callers do
// that where it is wanted.
bool QueryPages::QueryEntrust() {
  s_.LastSendPage = TradeView::OrderQuery;
  s_.LastSendTab.clear();
  m_.RequestPage = TradeView::OrderQuery;
  m_.RequestSubPage = TradeView::None;
  (m_.bank.query.*kOrderList).Tag = 0;
  return Send(5301, OrdersBody(false));
}

bool QueryPages::QueryBusin() {
  (m_.bank.query.*kFillList).Tag = 0;
  return Send(5302, FillsBody(false));
}

// Differs from QuerySplitHold only in the client combo that HoldingsBody reads. The Tag is cleared
// on whichever list the combined option puts in use.
bool QueryPages::QueryHold() {
  (m_.bank.query.*(m_.CombinedHoldingsOption ? kCombinedList : kHoldList)).Tag = 0;
  return Send(5303, HoldingsBody(false, false));
}

bool QueryPages::QuerySplitHold() {
  (m_.bank.query.*(m_.CombinedHoldingsOption ? kCombinedList : kHoldList)).Tag = 0;
  return Send(5303, HoldingsBody(true, false));
}

bool QueryPages::QueryCurrent() { return Send(5304, JournalBody(false)); }

bool QueryPages::QueryThrottle() { return Throttle(kQueryInterval); }

// A refused call leaves the time stamp alone, so the wait runs from the last accepted query: after
// one at 10.0 s, a press at 10.4 s is refused and one at 11.0 s passes with an interval of 1. The
// first call always passes because queried_ is still false.
bool QueryPages::Throttle(double interval) {
  double now = now_();
  // A clock that wrapped round counts as time passed.
  if (queried_ && now >= lastQuery_ && now - lastQuery_ < interval) {
    c_.host.CenteredMessageBox("你查询的频率太快了，请减慢按键速度！", BoxType::Warning, kButtonsOk);
    return false;
  }
  queried_ = true;
  lastQuery_ = now;
  return true;
}

bool QueryPages::RangeAccepted(int start, int end, bool orderPage) {
  std::string why = HistoryRangeError(start, end, TradeDay(), orderPage);
  if (why.empty()) return true;
  c_.host.CenteredMessageBox(why, BoxType::Warning, kButtonsOk);
  return false;
}

void QueryPages::btnQueryEntrustClick() {
  // Dates are checked before the throttle, so a refused range does not use up the second and can
  // be corrected and sent at once.
  if (s_.EntrustHistory && !RangeAccepted(s_.EntrustStart, s_.EntrustEnd, true)) return;
  if (Throttle(kQueryInterval)) QueryEntrust();
}

void QueryPages::BtnQueryBusinClick() {
  if (s_.BusinHistory && !RangeAccepted(s_.BusinStart, s_.BusinEnd, false)) return;
  if (Throttle(kQueryInterval)) QueryBusin();
}

void QueryPages::BtnQueryCurrentClick() {
  SessionModel::List& list = m_.bank.query.*kJournalList;
  // The rows go before the checks, so the list stays empty when the range or the throttle refuses.
  // It also makes the next JournalBody start from the first page.
  list.Rows.clear();
  list.Tag = 0;
  if (RangeAccepted(s_.CurrentStart, s_.CurrentEnd, false) && Throttle(kQueryInterval)) QueryCurrent();
}

// Switching history on only prepares the page, with both dates on the calendar day before the
// trading day; the query waits for the button. Switching it off asks for today's orders at once,
// without the throttle.
void QueryPages::chkboxEntrustHisClick(bool checked) {
  s_.EntrustHistory = checked;
  s_.FilterPanelHeight = checked ? 50 : 30;
  if (checked) {
    s_.EntrustStart = s_.EntrustEnd = ShiftDays(TradeDay(), -1);
    m_.Focused = s_.EntrustStart;
    return;
  }
  QueryEntrust();
}

void QueryPages::chkboxRealHisClick(bool checked) {
  s_.BusinHistory = checked;
  s_.BusinFilterPanelHeight = checked ? 50 : 30;
  if (checked) {
    // History is offered for single fills only; FillModeClick disables the box in the summary
    // modes.
    s_.Mode = FillMode::Detail;
    s_.BusinStart = s_.BusinEnd = ShiftDays(TradeDay(), -1);
    m_.Focused = s_.BusinStart;
    return;
  }
  QueryBusin();
}

// The filter is applied through the request, so a changed box needs a new query rather than a pass
// over the loaded rows.
void QueryPages::HideBoxClick(bool hideCancelled, bool hideFilled) {
  s_.HideCancelled = hideCancelled;
  s_.HideFilled = hideFilled;
  QueryEntrust();
}

void QueryPages::CodeEditEnter(bool orders) {
  // With history on, Enter sends nothing; the range check sits in the button handlers, not in the
  // senders.
  if (orders ? s_.EntrustHistory : s_.BusinHistory) return;
  if (orders) QueryEntrust();
  else QueryBusin();
}

void QueryPages::FillModeClick(FillMode mode) {
  s_.Mode = mode;
  s_.HistoryBoxEnabled = mode == FillMode::Detail;
  // Leaving history here asks once, in the new mode, rather than twice.
  if (mode != FillMode::Detail && s_.BusinHistory) {
    s_.BusinHistory = false;
    s_.BusinFilterPanelHeight = 30;
  }
  QueryBusin();
}

void QueryPages::btnRefreshFundHoldClick() {
  if (Throttle(kQueryInterval)) QueryFund();
}

void QueryPages::btnQueryHoldClick() {
  if (Throttle(kQueryInterval)) QuerySplitHold();
}

void QueryPages::cbbQueryHoldClientId1Change() { QuerySplitHold(); }

void QueryPages::chkCombineholdClick(bool checked) {
  // Must be set before the query below, which reads it for the request's flag and for the list
  // whose Tag is cleared.
  m_.CombinedHoldingsOption = checked;
  m_.bank.query.closeHolding.Visible = !checked;
  if (m_.ActivePage == TradeView::HoldingsQuery) QuerySplitHold();
  else QueryHold();
}

// Down or Page Down on the last row asks for more rows. All conditions come before the throttle,
// so ordinary moves within the list neither show its box nor touch its time stamp.
bool QueryPages::ListKeyDown(QueryList name, int key) {
  if (key == plat::VK_DELETE && name == kOrderList) {
    DeleteOnOrderList();
    return false;
  }
  if (key != plat::VK_DOWN && key != plat::VK_NEXT) return false;
  bool journal = name == kJournalList, holdings = name == kHoldList || name == kCombinedList;
  if (name != kOrderList && name != kFillList && !journal && !holdings) return false;
  if (holdings && c_.op.ServerVersion != "2006") return false;
  const SessionModel::List& list = m_.bank.query.*name;
  // The cast keeps the arithmetic signed: an empty list gives -1 and so matches a Selected of -1.
  // The body builders then fall back to a first-page request.
  if (list.Selected != static_cast<int>(list.Rows.size()) - 1) return false;
  // A nonzero Tag means a further page was already asked. The journal is exempt and is held back
  // by the throttle alone.
  if (!journal && list.Tag != 0) return false;
  if (!Throttle(kQueryInterval)) return false;
  return NextPage(name);
}

bool QueryPages::NextPage(QueryList name) {
  SessionModel::List& list = m_.bank.query.*name;
  std::string body;
  TFunctionNumber fn = 0;
  if (name == kOrderList) {
    body = OrdersBody(true);
    fn = 5301;
    s_.LastSendPage = m_.RequestPage = TradeView::OrderQuery;
    s_.LastSendTab.clear();
    m_.RequestSubPage = TradeView::None;
  } else if (name == kFillList) {
    body = FillsBody(true);
    fn = 5302;
    // Disabled once a further page is asked for; PageChange enables it again on the way to the
    // Tickets page.
    list.Enabled = false;
  } else if (name == kJournalList) {
    body = JournalBody(true);
    fn = 5304;
  } else {
    body = HoldingsBody(m_.ActivePage == TradeView::HoldingsQuery, true);
    fn = 5303;
  }
  // Shuts out another further page in ListKeyDown, except for the journal; a new first-page query
  // sets the Tag back to 0.
  list.Tag = 10;
  return Send(fn, std::move(body));
}

// Refuses in order: wrong password kind or no selection silently, history rows with a box, then a
// declined question, and last a status that cannot be cancelled. Only then is the record logged
// and the cancel sent.
void QueryPages::DeleteOnOrderList() {
  if (c_.op.PasswordKind != 1) return;
  SessionModel::List& list = m_.bank.query.*kOrderList;
  if (list.Selected < 0 || list.Selected >= static_cast<int>(list.Rows.size())) return;
  if (s_.EntrustHistory) {
    c_.host.CenteredMessageBox("正在查询历史委托纪录，不能撤单！", BoxType::Warning, kButtonsOk);
    return;
  }
  if (c_.host.CenteredMessageBox("真的要撤消所选的委托单吗？", BoxType::Information, kButtonsYesNo) != kAnswerYes)
    return;
  const std::string row = list.Rows[list.Selected];
  auto f = [&](int n) { return GetField(row, n); };
  std::string status = TrimText(f(10));
  bool cancellable = false;
  // Row texts are GBK and the literals UTF-8, so each one is converted before comparing.
  for (const char* s : {"未报", "已报", "部成", "撤废"}) cancellable = cancellable || status == G(s);
  if (!cancellable) {
    c_.host.CenteredMessageBox("您选的一笔委托状态为[" + plat::GbkToUtf8(status) + "]时不可撤单！", BoxType::Warning,
                               kButtonsOk);
    return;
  }
  // The field may hold either the code "1" or the word itself; both are logged as 投机, everything
  // else as 套保.
  std::string hedge = TrimText(f(18));
  std::string record = FieldsRow({OrderLogTime(Today(), c_.host.TimeOfDay()), std::to_string(c_.op.ClientNo), f(16),
                                  ExchangeName(f(20)), f(3), G("撤单(") + f(5) + ")", f(4),
                                  hedge == "1" || hedge == G("投机") ? G("投机") : G("套保"), f(6), f(7)});
  // Written before the request goes out, so the log holds the attempt even when the session
  // refuses it; the outcome of the write does not hold up the cancel.
  WriteOrderLog(c_.state.ProgramDir, c_.op.ClientNo, TradeDay(), record,
                [&](const std::string& why) { c_.host.Log(why); });
  Send(5203, Prefix() + f(2) + '|');
}

// A page key has passed its own throttle; its switch counts as the last query all the same.
bool QueryPages::PageThrottle() {
  // Page changes may follow each other every 0.25 s, yet they stamp the same time as the queries:
  // a query button pressed 0.5 s after a page change is still refused.
  if (!keySwitch_) return Throttle(kPageInterval);
  queried_ = true;
  lastQuery_ = now_();
  return true;
}

void QueryPages::PageChange() {
  if (!PageThrottle()) return;
  if (m_.ActivePage == TradeView::Tickets) {
    (m_.bank.query.*kOrderList).Enabled = (m_.bank.query.*kFillList).Enabled = true;
    if (!m_.DefaultSideOption) m_.ticket.normal.side.ItemIndex = -1;   // the side is chosen anew
    if (c_.state.AgentInfoPending && c_.op.ClientKindText.find('1') != std::string::npos) {
      // Cleared before sending so that later visits to the page do not ask again.
      c_.state.AgentInfoPending = false;
      Send(5420, Prefix());
    }
  }
  if (!keySwitch_) Refresh();   // a page key refreshes at its end
}

bool QueryPages::mnuFlashClick() { return PageThrottle() && Refresh(); }

// Returns the sender's result for the order, fill, funds and holdings pages. The ticket and
// transfer pages return true whatever their queries did, as does a page with nothing to refresh.
bool QueryPages::Refresh() {
  const TradeView page = m_.ActivePage;
  if (page == TradeView::Tickets) {
    if (m_.ActiveEntrustPage == TradeView::NormalTicket) {
      if (m_.ActiveEntrustHoldPage == TradeView::TicketHoldings) c_.host.QueryHold();
      else c_.host.QueryTodayEntrust();
    } else if (m_.ActiveEntrustPage == TradeView::AgentTicket && s_.QueryAgentEntrust) {
      s_.QueryAgentEntrust();
    }
  } else if (page == TradeView::OrderQuery) {
    return QueryEntrust();
  } else if (page == TradeView::FillQuery) {
    return QueryBusin();
  } else if (page == TradeView::FundsAndHoldings) {
    return QueryFund();
  } else if (page == TradeView::HoldingsQuery) {
    return QuerySplitHold();
  } else if (page == TradeView::BankTransfer) {
    QueryFund();
    c_.host.QueryBankCurrents();
  }
  return true;
}

void QueryPages::StartRecvTimer() {
  s_.RecvTimerTag = 0;
  s_.RecvTimerEnabled = true;
}

// The timer is off for the length of a tick, so a tick cannot start inside another one while the
// queries run.
void QueryPages::TmrRecvMessageTimer() {
  s_.RecvTimerEnabled = false;
  // An order answer may have moved the count on to shorten the cycle.
  int& tag = m_.ticket.orders.returnWait.Tag;
  // Takes over the larger count: at 2 with a Tag of 6 the count becomes 6, then 7, and the
  // following tick reaches 8 and queries. The Tag can only shorten the cycle, never lengthen it.
  if (tag > s_.RecvTimerTag) s_.RecvTimerTag = tag;
  if (++s_.RecvTimerTag >= kRequeryTicks) {
    // Only the page in view is queried again, and not while its holdings are shown. The count
    // restarts even when no page matches.
    if (m_.ActivePage == TradeView::Tickets && m_.ActiveEntrustPage == TradeView::NormalTicket &&
        m_.ActiveEntrustHoldPage != TradeView::TicketHoldings)
      c_.host.QueryTodayEntrust();
    else if (m_.ActivePage == TradeView::Tickets && m_.ActiveEntrustPage == TradeView::AgentTicket && s_.QueryAgentEntrust)
      s_.QueryAgentEntrust();
    else if (m_.ActivePage == TradeView::BankTransfer && s_.TransferSucceeded && m_.bank.transfer.bankChoice.Enabled)
      c_.host.QueryBankCurrents();
    s_.RecvTimerTag = 0;
  }
  // Written back through the reference, also after the reset to 0; an old high Tag would otherwise
  // pull the next cycle forward again.
  tag = s_.RecvTimerTag;
  s_.RecvTimerEnabled = true;
}

// The count is that of the rows loaded so far, while the sums are totals kept in the model and not
// added up here. Other columns stay empty.
std::string QueryPages::OrderFooter(int column) const {
  if (!s_.ShowTotal) return {};
  std::size_t rows = (m_.bank.query.*kOrderList).Rows.size();
  if (column == 0) return G("累计[") + std::to_string(rows) + "]";
  if (column == 7) return FormatGroupedInt(m_.QueryEntrustAmountTotal);
  if (column == 8) return FormatGroupedInt(m_.QueryEntrustFilledTotal);
  return {};
}

std::string QueryPages::FillFooter(int column) const {
  if (!s_.ShowTotal) return {};
  std::size_t rows = (m_.bank.query.*kFillList).Rows.size();
  if (column == 0) return G("累计[") + std::to_string(rows) + "]";
  if (column == 8) return FormatGroupedInt(m_.QueryBusinAmountTotal);
  return {};
}

OrderDetail QueryPages::SelectedOrderDetail() const {
  const SessionModel::List& list = m_.bank.query.*kOrderList;
  if (list.Selected < 0 || list.Selected >= static_cast<int>(list.Rows.size())) return {};
  const std::string& row = list.Rows[list.Selected];
  auto f = [&](int n) { return GetField(row, n); };
  // Filled by position, so the order must follow the members of OrderDetail.
  return {f(23), f(17), f(18), f(15), f(16), f(21)};
}

}  // namespace deltrex
