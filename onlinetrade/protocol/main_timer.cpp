/*
 * Runs the main window's periodic work, five ticks a second. A full tick looks after the answer
 * time-out and the pending jobs first, then start-up requests, requeries, flags that answers have
 * left, queued quotes, keep-alives, the quote subscription, the clock and the idle lock.
 * MainTimerState carries the flags and counters between ticks, and requests leave through Send. A
 * cancel-and-replace job stays in PendingList until its old order is final or its time is up,
 * while outstanding_ ties it to the sequence number of its status query until ReplaceQueryAnswered
 * releases it.
 */
#include "onlinetrade/protocol/main_timer.h"

#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <utility>

#include "onlinetrade/protocol/packet_header.h"
#include "onlinetrade/protocol/stored_text.h"
#include "platform/checked_number.h"
#include "platform/text.h"

namespace deltrex {
namespace {

constexpr int kKeepConnectTicks = 65;   // 13 s
constexpr int kLineTestTicks = 100;     // 20 s
// 50 ticks are 10 s at the same rate.
constexpr int kBankRefreshTicks = 50;
constexpr int kQuoteRecordsPerTick = 51;
// 30 ticks are 6 s.
constexpr int kNoQuoteTicks = 30;
constexpr double kReplaceSeconds = 6;

std::string Gbk(std::string_view utf8) { return plat::Utf8ToGbk(utf8); }

std::string Fields(std::initializer_list<std::string> fields) {
  std::string out;
  for (const std::string& f : fields) out += f + '|';
  return out;
}

// The small addend lifts a product such as 3599.9999999 to its whole second before the floor. The
// double modulo brings a negative time into the day, which an exchange offset can cause just after
// midnight: -3600 s becomes 82800 and shows 23:00:00.
std::string ClockText(double timeOfDay) {
  long long secs = static_cast<long long>(std::floor(timeOfDay * 86400 + 1e-6));
  secs = ((secs % 86400) + 86400) % 86400;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", secs / 3600, secs / 60 % 60, secs % 60);
  return buf;
}

// Compares the local calendar date of the last write with a YYYYMMDD number. A file whose time
// cannot be read counts as not dated today.
bool FileDatedToday(const std::filesystem::path& p, int today) {
  std::error_code ec;
  auto ft = std::filesystem::last_write_time(p, ec);
  if (ec) return false;
  std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::file_clock::to_sys(ft));
  std::tm tm{};
  localtime_r(&t, &tm);
  return (tm.tm_year + 1900) * 10000 + (tm.tm_mon + 1) * 100 + tm.tm_mday == today;
}

}  // namespace

// Prepares a bill for display: a line with a form feed is dropped unless it also holds an ESC, and
// a run of blank lines shrinks to one. An ESC line loses its first five bytes and is indented by
// 30 spaces instead.
StringList BillMemoLines(const StringList& bill) {
  StringList out;
  bool lastBlank = false;
  for (const std::string& line : bill) {
    bool esc = line.find('\x1B') != std::string::npos;
    // Skipping here leaves lastBlank as it was, so blank lines on both sides of a page break still
    // merge into one.
    if (!esc && line.find('\x0C') != std::string::npos) continue;
    bool blank = plat::Trim(line, " \t\r\n").empty();
    if (blank && lastBlank && !out.empty()) continue;
    out.push_back(esc ? std::string(30, ' ') + (line.size() > 5 ? line.substr(5) : std::string()) : line);
    lastBlank = blank;
  }
  return out;
}

StringList EntrustDetailListRows(const StringList& rows, int kind) {
  StringList out;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // Kinds 1 and 6 label each row a normal order; kinds 2 and 4 do so for the first row only, and
    // the rows after it are triggered orders. With any other kind all rows are triggered ones.
    bool normal = kind == 1 || kind == 6 || ((kind == 2 || kind == 4) && i == 0);
    out.push_back(Gbk(normal ? "普通委托|" : "触发委托|") + rows[i]);
  }
  return out;
}

std::string UrlEncode(std::string_view text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  // The loop variable must be unsigned: byte 0xB0 indexes hex with 11 and 0 and gives "%B0", where
  // a signed char would give a negative index. A '&' becomes "%26" and so cannot end a query
  // parameter.
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

MainTimer::MainTimer(TROperator& op, SessionModel& model, SessionHost& sessionHost, TradeSession& session,
                     TradeLink& link, MainTimerState& state, MainTimerHost& host, UdpPushSender& udp,
                     ReturnsList& returns)
    : op_(op), model_(model), boxes_(sessionHost), session_(session), link_(link), s_(state), host_(host), udp_(udp),
      returns_(returns) {}

std::string MainTimer::Prefix() const {
  return Fields({std::to_string(op_.OperatorNo), op_.OperatorPassword, std::to_string(op_.ClientNo), op_.TradePassword});
}

// A count, when given, selects the counted request. The result tells whether the session took the
// request, which ReplaceJob must know before it notes a sequence number.
bool MainTimer::Send(int function, std::string body, const int* count) {
  SetRequestFunction(op_, function);
  op_.RequestBody = std::move(body);
  op_.ReadyToSend = true;
  return count ? session_.SendCountedRequest(*count) : session_.SendRequest();
}

void MainTimer::Tick() {
  if (inTick_) {
    // A modal window of the running tick: keep the time-out and the keep-alives going.
    AnswerTimeout();
    KeepConnect();
    LineTest();
    return;
  }
  inTick_ = true;
  session_.BeginTimerTick();
  // The destructor ends the tick on each way out, the early return and an exception included.
  // Otherwise inTick_ would stay true and later ticks would do no more than the time-out and
  // keep-alive work.
  struct End {
    MainTimer& t;
    ~End() {
      t.session_.EndTimerTick();
      t.inTick_ = false;
    }
  } end{*this};

  AnswerTimeout();
  std::string depthCode = op_.ShowQuotes ? host_.ShowPriceDepth() : std::string();
  // False means a replacement order failed with an exception. The rest of this tick is dropped,
  // and the next one tries the job again.
  if (!PendingJobs()) return;
  s_.CanPlaceNormalOrder = true;
  if (!s_.StartupRequestsDone) StartupRequests();
  Requery();
  if (!host_.BillWindowOpen() && s_.BillConfirmedFlag) {
    // Cleared before the box opens, so a confirmation that arrives while the box is up raises the
    // flag anew and is not wiped afterwards. The other flags in this method follow the same order.
    s_.BillConfirmedFlag = false;
    if (op_.BillMode != "2") boxes_.CenteredMessageBox("帐单确认成功！", BoxType::Information, kButtonsOk);
  }
  if (op_.AutoUpgradeAfterLogin && op_.BillConfirmFlag != "1" && op_.UpgradeNeeded && !s_.AutoUpgradeStarted &&
      op_.UpgradeAllowed) {
    s_.AutoUpgradeStarted = true;
    host_.StartAutoUpgrade();
  }
  if (!s_.MarginCentreRequested) {
    s_.MarginCentreRequested = true;
    Send(5507, Prefix() + "||||||");
  }
  MarginCentre();
  if (s_.ShowBillFlag) {
    s_.ShowBillFlag = false;
    s_.BillConfirmPending = true;
    host_.ShowBillWindow(BillMemoLines(s_.BillLines));
  }
  KeepConnect();
  LineTest();
  // The limit of 51 records for each queue keeps a burst of quotes from holding up the window; the
  // rest wait, in order, for the next tick. That makes at most 255 records a second from each
  // queue.
  for (int i = 0; i < kQuoteRecordsPerTick && !s_.PriceRecordQueue.empty(); ++i) {
    std::string r = std::move(s_.PriceRecordQueue.front());
    s_.PriceRecordQueue.pop_front();
    host_.ApplyPriceRecord(r);
  }
  for (int i = 0; i < kQuoteRecordsPerTick && !s_.ArbiPriceRecordQueue.empty(); ++i) {
    std::string r = std::move(s_.ArbiPriceRecordQueue.front());
    s_.ArbiPriceRecordQueue.pop_front();
    host_.ApplyArbiPriceRecord(r);
  }
  double now = boxes_.TimeOfDay();
  if (s_.QuoteFlashOption) host_.AgeQuoteFlashes(now);
  if (host_.OrderPageActive()) returns_.AgeHighlights(now);
  if (op_.ShowQuotes) Subscribe(depthCode);
  if (s_.PasswordChangedFlag) {
    s_.PasswordChangedFlag = false;
    boxes_.CenteredMessageBox("密码修改成功，请牢记！", BoxType::Information, kButtonsOk);
  }
  // The ticks count from the first registration: before it no quote can come.
  if (op_.ShowQuotes && s_.QuotesAsked && s_.NoQuoteTicks < kNoQuoteTicks && ++s_.NoQuoteTicks == kNoQuoteTicks &&
      !s_.QuotesArrived && !s_.NoQuoteWarned) {
    s_.NoQuoteWarned = true;
    returns_.AddLine("警告：不能接收行情信息，请检查配置！", now);
  }
  if (s_.ShowEntrustDetailFlag) {
    s_.ShowEntrustDetailFlag = false;
    host_.ShowEntrustDetail(EntrustDetailListRows(s_.EntrustDetailRows, s_.EntrustDetailKind));
  }
  Clock();
  host_.KeepPanelLayout();
  IdleLock();
}

void MainTimer::AnswerTimeout() {
  if (!session_.AnswerOverdue()) return;
  // The status text needs the awaited function, so it is built before AnswerLost ends the wait.
  // The two steps after that open order entry again, which would otherwise stay blocked by an
  // answer that never came.
  ShowStatus(model_, TRDisplay{'1', "『" + FunctionName(session_.AwaitedFunction()) + "』请求等待应答超时！！！"});
  session_.AnswerLost();
  s_.CanPlaceNormalOrder = true;
  host_.EnableCombineEntrustButton();
}

bool MainTimer::PendingJobs() {
  // Runs from the back because ReplaceJob may erase row i; the rows still to be visited keep their
  // indices.
  for (std::size_t i = s_.PendingList.size(); i-- > 0;) {
    std::string kind = GetField(s_.PendingList[i], 0);
    if (kind == "4") {
      if (++s_.BankRefreshTicks >= kBankRefreshTicks) {
        // The count restarts whether or not the bank page is active, so the queries keep their
        // spacing and a hidden page causes none.
        s_.BankRefreshTicks = 0;
        if (host_.BankPageActive()) host_.QueryBankCurrents();
      }
    } else if (kind == "1") {
      if (!ReplaceJob(i)) return false;
    }
  }
  return true;
}

// Moves one cancel-and-replace job forward: it waits for the old order's cancellation, sends the
// new order and drops the job. Fields used: 1 the time of day it was added, 2 its key in
// outstanding_, 3 the order number, 4 the contract code, 5 buy or sell, 6 open or close, 9 the
// hedge flag, 10 the order status, 11 the exchange, 13 the client number. They are copied into f
// first, so erasing the row does not disturb them.
bool MainTimer::ReplaceJob(std::size_t row) {
  std::vector<std::string> f;
  for (int n = 0; n < 15; ++n) f.push_back(GetField(s_.PendingList[row], n));
  const std::string key = f[2];
  double added = TextToFloat(f[1], 0);
  // Times are fractions of a day: added at 0.5 and looked at on 0.5001, a job is 8.64 s old and
  // past the limit of 6. A job without a client number is given up at once, as no order could be
  // sent for it.
  if ((boxes_.TimeOfDay() - added) * 86400 > kReplaceSeconds || plat::Trim(f[13], " \t\r\n").empty()) {
    s_.PendingList.erase(s_.PendingList.begin() + static_cast<std::ptrdiff_t>(row));
    outstanding_.erase(key);
    boxes_.CenteredMessageBox(
        "[撤单改价]等待原委托撤单状态超时，发送新委托取消，请手工查询委托进行相应的委托操作！", BoxType::Warning,
        kButtonsOk);
    return true;
  }
  const bool v2006 = op_.ServerVersion == "2006";
  const std::string& st = f[10];
  // The status codes depend on the server version. The cancelled codes are a subset of the final
  // ones below, so a cancelled order gets its replacement and loses its job in the same call,
  // while the remaining final codes end the job without a new order.
  bool cancelled = v2006 ? (st == "5" || st == "6") : (st == "3" || st == "4");
  bool final = v2006 ? (st == "5" || st == "6" || st == "8" || st == "D") : (st == "3" || st == "4" || st == "C" || st == "E");
  if (cancelled) {
    try {
      host_.Wait(200);
      host_.SetNormalEntrustCode(f[4]);
      SendReplacement(f);
    } catch (const std::exception& e) {
      boxes_.CenteredMessageBox(e.what(), BoxType::Information, kButtonsOk);
      // The job stays in the list, so the next tick tries again until the time limit removes it.
      return false;
    }
    host_.RefreshOrderListOnScreen();
  }
  if (final) {
    s_.PendingList.erase(s_.PendingList.begin() + static_cast<std::ptrdiff_t>(row));
    outstanding_.erase(key);
    return true;
  }
  // One status query at a time per job; its answer is known by its sequence number.
  if (outstanding_.count(key)) return true;
  std::string today = std::to_string(TradingDay(op_, host_.Today()));
  // --- query pages: the status query asks for the job's own order ---
  // One row comes back (count 1); starting just above the job's order number makes it that
  // order rather than the newest one of the day.
  std::string position = "99999999";
  double orderNo = TextToFloat(plat::Trim(f[3], " \t\r\n"), -1);
  // Order number 1234 gives "00001235". The upper bound keeps the number plus one within eight
  // digits; a missing, negative or fractional number leaves the default position.
  if (orderNo >= 0 && orderNo < 99999999 && orderNo == std::floor(orderNo)) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08lld", static_cast<long long>(orderNo) + 1);
    position = buf;
  }
  // --- agent pages: an agent client's order is asked for under that client and its password ---
  std::string client = std::to_string(op_.ClientNo), password = op_.TradePassword;
  if (int row = FindRowByField(model_.AgentClients, 0, '|', plat::Trim(f[13], " \t\r\n")); row > 0)
    client = std::string(plat::Trim(f[13], " \t\r\n")), password = GetField(model_.AgentClients[row], 2);
  std::string body = Fields({std::to_string(op_.OperatorNo), op_.OperatorPassword, std::to_string(op_.ClientNo),
                             op_.TradePassword, std::string(plat::Trim(f[4], " \t\r\n")), today, today, position}) +
                     "2|123456789ABCEF|0.00|" + Fields({client, password});
  const int count = 1;
  // The sequence number is read from the header of the request just sent. It is noted only on
  // success, since an entry without a query under way would hold back further queries for this
  // job.
  if (Send(5301, body, &count)) {
    outstanding_[key] =
        plat::FloatToIntegerClamped<int>(TextToFloat(HeaderField(op_.RequestHeader, hdr::SequenceNo, 4), 0));
    host_.ClearRequestPage();
  }
  return true;
}

// The map is keyed by job, so the search goes by value. Removing the entry lets a later tick ask
// again if the order is still not final; true tells the caller that the answer belonged to a
// replace job.
bool MainTimer::ReplaceQueryAnswered(int sequenceNo) {
  for (auto it = outstanding_.begin(); it != outstanding_.end(); ++it) {
    if (it->second == sequenceNo) {
      outstanding_.erase(it);
      return true;
    }
  }
  return false;
}

void MainTimer::SendReplacement(const std::vector<std::string>& f) {
  std::string body;
  // The operator's own account and an agent's client take different bodies. The own one leaves
  // empty the two places where the agent's body carries f[11] and f[12], and it alone is written
  // to the order log.
  if (plat::Trim(f[13], " \t\r\n") == std::to_string(op_.ClientNo)) {
    body = Prefix() + Fields({"", "", f[4], OpenCloseCode(f[6]), BuySellCode(f[5]), f[7], f[8], "", f[9]});
    // Server version 2006 takes one more, empty, field at the end.
    if (op_.ServerVersion == "2006") body += '|';
    double t = boxes_.TimeOfDay();
    int today = host_.Today();
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %s", today / 10000, today / 100 % 100, today % 100,
                  ClockText(t).c_str());
    std::string hedge = f[9] == "1" ? Gbk("投机") : f[9] == "0" ? Gbk("套保") : f[9];
    std::string record = std::string(stamp) + "|" +
                         Fields({std::to_string(op_.ClientNo), f[12], QuoteExchangeName(f[11]), f[4], f[6], f[5],
                                 hedge, f[7], f[8]});
    WriteOrderLog(s_.ProgramDir, op_.ClientNo, TradingDay(op_, today), record);
  } else {
    int row = FindRowByField(model_.AgentClients, 0, '|', f[13]);
    std::string password = row >= 0 ? GetField(model_.AgentClients[row], 2) : std::string();
    body = Fields({std::to_string(op_.OperatorNo), op_.OperatorPassword, f[13], password, f[11], f[12], f[4],
                   OpenCloseCode(f[6]), BuySellCode(f[5]), f[7], f[8], f[9]});
  }
  Send(5202, body);
}

void MainTimer::StartupRequests() {
  // Set first, so an exception in one of the requests cannot make each later tick send the whole
  // batch again.
  s_.StartupRequestsDone = true;
  if (op_.ShowQuotes) Send(5308, Prefix());
  if (op_.SystemInfoFlag) Send(5998, Prefix() + "0|");
  auto number = [](const std::string& t) { return plat::FloatToIntegerClamped<int>(TextToFloat(t, 0)); };
  s_.LastTradeDate = plat::GbkToUtf8(IntToDateText(number(op_.LastTradeDate)));
  s_.CurrentTradeDate = plat::GbkToUtf8(IntToDateText(number(op_.CurrentTradeDate)));
  s_.LastLoginDate = plat::GbkToUtf8(IntToDateText(number(op_.LastLoginDate)));
  s_.LastLoginTime = IntToTimeText(number(op_.LastLoginTime));
  s_.LastLoginIp = op_.LastLoginIp;
  if (op_.BillConfirmFlag == "1") {
    s_.BillLines.clear();
    s_.BillForConfirm = true;
    Send(5306, Prefix() + "0|0|0|" + op_.LastTradeDate + "|");
  }
  if (s_.AgentInfoPending) {
    s_.AgentInfoPending = false;
    if (op_.ClientKindText.find('1') != std::string::npos) Send(5420, Prefix());
  }
  if (s_.MarginListTag == 0) {
    s_.MarginListTag = 10;
    Send(5309, Prefix() + "||0||\r\n");
  }
  host_.ShowFirstPage(op_.SystemInfoFlag);
}

void MainTimer::MarginCentre() {
  if (op_.BillMode == "1" || s_.MarginCentreOpened || s_.MarginCentreMode == "0") return;
  namespace fs = std::filesystem;
  fs::path file = fs::path(s_.ProgramDir) / std::to_string(op_.ClientNo) / "ShowCfmmcBill.ini";
  std::error_code ec;
  // The marker is the file's write date, not its content: a file written today ends the call here.
  if (fs::exists(file, ec)) {
    if (FileDatedToday(file, host_.Today())) return;
  }
  // Truncating (or creating) the file dates it today: the site opens once a day.
  std::ofstream(file, std::ios::trunc).close();
  if (op_.MarginCentreAddress.empty()) return;
  std::string url;
  if (s_.MarginCentreMode == "1")
    url = op_.MarginCentreAddress + "/loginByKey.do?companyID=" + UrlEncode(s_.MarginCentreCompany) +
          "&userid=" + UrlEncode(std::to_string(op_.ClientNo)) + "&keyid=" + UrlEncode(s_.MarginCentreKeyId) +
          "&passwd=" + UrlEncode(s_.MarginCentrePassword);
  else if (s_.MarginCentreMode == "2")
    url = op_.MarginCentreAddress;
  else
    return;
  // Holds even past midnight, when the file's date is no longer today's and the check above would
  // let the page open again.
  s_.MarginCentreOpened = true;
  host_.OpenMarginCentre(url);
}

void MainTimer::KeepConnect() {
  if (++s_.KeepConnectTicks < kKeepConnectTicks) return;
  s_.KeepConnectTicks = 0;
  if (link_.Connected()) {
    udp_.SendToBackEnd(RegistrationDatagram(op_.ClientNo, "KeepConnect"));
    // The entries start with the client number, up to the first blank. The entry for all clients
    // and the account registered just above are passed over.
    for (const std::string& item : host_.QueryClients()) {
      std::string client = GetField(item, 0, ' ');
      if (client == "全部" || client.empty() || client == std::to_string(op_.ClientNo)) continue;
      int number = plat::FloatToIntegerClamped<int>(TextToFloat(client, 0));
      if (number > 0) udp_.SendToBackEnd(RegistrationDatagram(number, "KeepConnect"));
    }
  }
  // Makes the next Subscribe send the quote login again even if no code has changed, so the
  // subscription is renewed every 13 s.
  s_.QuoteCodesChanged = true;
}

void MainTimer::LineTest() {
  if (++s_.LineTestTicks < kLineTestTicks) return;
  s_.LineTestTicks = 0;
  // "Test" is four bytes long, so a smaller result means the line did not take it whole and counts
  // as failed.
  if (link_.Connected() && link_.Send("Test") < 4) session_.LinkFailed();
}

void MainTimer::Requery() {
  double now = boxes_.TimeOfDay();
  for (const std::string& line : model_.LostOrderNotices) returns_.AddLine(line, now);
  model_.LostOrderNotices.clear();
  // One list at a time, each once the answer before it is in.
  if (!link_.Connected() || !op_.ReadyToSend) return;
  // std::exchange clears a flag as it reads it, and the else-if chain leaves the later flags
  // standing for the following ticks: orders first, then holdings, then funds.
  if (std::exchange(model_.RequeryOrders, false))
    host_.RefreshOrderListOnScreen();   // a page not on screen asks for its orders when it comes up
  else if (std::exchange(model_.RequeryHoldings, false))
    boxes_.QueryHold();
  else if (std::exchange(model_.RequeryFunds, false))
    boxes_.QueryFund();
}

void MainTimer::Subscribe(const std::string& depthCode) {
  // Matches whole codes by their commas: "a1" is not found in "a10,b2,", because "a1," does not
  // occur there.
  auto listed = [this](const std::string& code) {
    return s_.SubscribedCodes.find(code + ",") == 0 || s_.SubscribedCodes.find("," + code + ",") != std::string::npos;
  };
  if (!s_.QuoteCodesChanged && (depthCode.empty() || listed(depthCode))) return;
  std::string code = depthCode;
  if (s_.QuoteCodesChanged && code.empty()) code = host_.DepthWindowCode();
  s_.QuoteCodesChanged = false;
  // The datagram carries the complete list, so it is rebuilt from empty. The add helper checks it
  // as it grows, and a code that is both on screen and in a ticket goes in once.
  s_.SubscribedCodes.clear();
  auto add = [&](const std::string& c) {
    if (!c.empty() && !listed(c)) s_.SubscribedCodes += c + ",";
  };
  if (s_.SubscribeVisibleRows)
    for (const std::string& c : host_.VisibleQuoteCodes()) add(c);
  add(code);
  for (const std::string& c : host_.TicketCodes()) add(c);
  if (!s_.SubscribedCodes.empty()) {
    udp_.SendToPriceServer(PriceServerDatagram(op_.ClientNo, "Login|", s_.SubscribedCodes));
    // From here on Tick counts towards the warning that no quotes arrive.
    s_.QuotesAsked = true;
  }
}

void MainTimer::Clock() {
  double now = boxes_.TimeOfDay();
  bool any = false;
  for (int o : s_.ExchangeTimeOffsets) any |= o != 0;
  if (!op_.ShowExchangeTimes || !any) {
    s_.ClockLine = ClockText(now);
    return;
  }
  static const char* kNames[] = {"郑州时间：", "大连时间：", "上海时间：", "中金时间："};
  ++s_.ClockStep;
  // Steps 5, 10, 15 and 20 show entries 0 to 3, one a second, so the four exchanges take turns
  // every 4 s. In between the line keeps its last text. Offsets are milliseconds: 3600000 adds
  // 1/24 of a day, one hour.
  if (s_.ClockStep % 5 == 0 && s_.ClockStep <= 20) {
    int i = s_.ClockStep / 5 - 1;
    s_.ClockLine = kNames[i] + ClockText(now + s_.ExchangeTimeOffsets[i] / 86400000.0);
  }
  if (s_.ClockStep >= 20) s_.ClockStep = 0;
}

void MainTimer::IdleLock() {
  if (!s_.IdleLockOption) return;
  // Counted in ticks: a LockSeconds of 300 is reached at 1500.
  ++s_.IdleTicks;
  // Once per idle spell: the lock window's own input resets the count.
  if (s_.LockSeconds <= 0 || s_.IdleTicks != s_.LockSeconds * 5) return;
  std::string prompt = op_.PasswordKind == 3 ? "资金密码：" : "交易密码：";
  // A true result from the lock window ends the program's main window; false lets work go on.
  if (host_.ShowLockWindow(prompt, ScrambleStoredText(op_.TradePassword))) host_.CloseMainWindow();
}

}  // namespace deltrex
