/*
 * Sends requests over the trade link one at a time and keeps the session's state in step when the
 * link breaks and returns. Send builds the packet and clears ReadyToSend, and AnswerLost sets it
 * again when no answer can come. A break passes through LinkBroken into a countdown; ReconnectTick
 * counts it down and starts a connect, and ConnectEnded leads either to new client checks or to
 * the next countdown. Between BeginTimerTick and EndTimerTick, countdown and checks are held back.
 * What the pages show goes into SessionModel, while boxes and timers go through SessionHost.
 */
#include "onlinetrade/protocol/session.h"

#include "onlinetrade/protocol/new_function.h"
#include "onlinetrade/protocol/packet_header.h"
#include "platform/checked_number.h"

#include <utility>

namespace deltrex {

void ShowStatus(SessionModel& m, const TRDisplay& d) {
  // With the flag set, one status that would follow a failure text is dropped, so the failure
  // stays on the line. Until such a text is there, the flag stays set and statuses pass.
  if (m.KeepFailureOnce && m.LastStatusText.find("失败") != std::string::npos) {
    m.KeepFailureOnce = false;
    return;
  }
  // Other kinds leave the hint alone but still become LastStatusText and reach OnStatus.
  if (d.Kind == '0' || d.Kind == '1' || d.Kind == '2') {
    m.statusHint.Color = d.Kind == '1' ? TextColor::Red : d.Kind == '2' ? TextColor::Green : TextColor::Black;
    m.statusHint.Text = d.Text;
  }
  m.LastStatusText = d.Text;
  if (m.OnStatus) m.OnStatus(d);
}

bool IsOrderRequest(TFunctionNumber fn) { return fn == 5202 || fn == 5203 || fn == 5426 || fn == 5427 || fn == 5457; }

bool OrderOutcomeHeld(const SessionModel& m, double timeOfDay) {
  // A negative time means that no outcome is held.
  if (m.OrderOutcomeAt < 0) return false;
  // Times are fractions of a day: a difference of 0.0001 is 8.64 seconds. After midnight the age
  // turns negative, which counts as no longer held.
  const double age = (timeOfDay - m.OrderOutcomeAt) * 24 * 60 * 60;
  return age >= 0 && age < kOrderOutcomeSeconds;
}

TradeSession::TradeSession(TROperator& op, SessionModel& model, SessionHost& host, TradeLink& link,
                           const PacketCipherSettings& cipher)
    : op_(op), model_(model), host_(host), link_(link), cipher_(cipher) {}

// A connect under way may report after the session is gone: its outcome is dropped then.
TradeSession::~TradeSession() { *alive_ = false; }

void TradeSession::Status(char kind, std::string text) { ShowStatus(model_, TRDisplay{kind, std::move(text)}); }

bool TradeSession::SendRequest() { return Send(nullptr); }
bool TradeSession::SendCountedRequest(int count) { return Send(&count); }

bool TradeSession::Send(const int* count) {
  if (!op_.ReadyToSend) {
    host_.CenteredMessageBox("上次请求未应答！", BoxType::Warning, kButtonsOk);
    return false;
  }
  // Building uses up a sequence number and replaces RequestBody with its cipher text even if the
  // packet is refused below, so the body must be set anew before another try.
  std::string packet = count ? BuildCountedRequestHeader(op_, sequence_, *count, cipher_)
                             : BuildRequestHeader(op_, sequence_, cipher_);
  // The send buffer holds 8,192 bytes: a larger request is refused, never copied past it.
  if (packet.size() > static_cast<std::size_t>(kSendBufferSize)) {
    Status('1', "『" + FunctionName(HeaderFunction(op_.RequestHeader)) + "』请求数据超长，未发送！");
    return false;
  }
  if (!link_.Connected()) {
    Status('1', "服务器忙或者与Internet连接断开！");
    return false;
  }
  if (link_.Send(packet) < static_cast<int>(packet.size())) {
    // The link is gone: it is noticed now, so later sends find it down and say so in the
    // status line instead of stacking more of these boxes.
    TFunctionNumber fn = HeaderFunction(op_.RequestHeader);
    LinkFailed();
    // ReadyToSend is still true here, so the AnswerLost call inside LinkFailed returned without a
    // notice; the order's unknown state is therefore recorded here.
    if (IsOrderRequest(fn)) {
      model_.LostOrderNotices.push_back("警告：『" + FunctionName(fn) + "』发送中断，委托状态未知，请以委托查询为准！");
      model_.RequeryOrders = true;
    }
    host_.CenteredMessageBox("发送失败，请检查通讯线路！", BoxType::Warning, kButtonsOk);
    return false;
  }
  op_.ReadyToSend = false;
  // Set before ShowWaiting, which measures the age of the last order outcome from it.
  op_.SendTime = host_.TimeOfDay();
  op_.TimeoutArmed = true;
  ShowWaiting(HeaderFunction(op_.RequestHeader));
  return true;
}

// A query that goes out while an order waits, or just after its outcome, leaves the line to
// the order: the trader reads what became of it, not of the re-queries it caused.
void TradeSession::ShowWaiting(TFunctionNumber fn) {
  if (IsOrderRequest(fn)) {
    // A new order ends the hold of the previous outcome, so later queries are judged by this order
    // alone.
    model_.AwaitedOrder = fn;
    model_.OrderOutcomeAt = -1;
  } else if (model_.AwaitedOrder != 0 || OrderOutcomeHeld(model_, op_.SendTime)) {
    return;
  }
  Status('0', "正在等待『" + FunctionName(fn) + "』应答...");
}

TFunctionNumber TradeSession::AwaitedFunction() const {
  // The header shows the latest request, which may be a query sent while an order still waits; the
  // order takes precedence.
  return model_.AwaitedOrder != 0 ? model_.AwaitedOrder : HeaderFunction(op_.RequestHeader);
}

bool TradeSession::AnswerOverdue() const {
  return !op_.ReadyToSend && op_.TimeoutArmed &&
         (host_.TimeOfDay() - op_.SendTime) * 24 * 60 * 60 >= kAnswerTimeoutSeconds;
}

void TradeSession::AnswerLost() {
  // With no request in flight there is nothing to lose, so a second call for the same break adds
  // no second notice.
  if (op_.ReadyToSend) return;
  op_.ReadyToSend = true;
  // Read before AwaitedOrder is cleared, because AwaitedFunction looks there first.
  TFunctionNumber fn = AwaitedFunction();
  model_.AwaitedOrder = 0;
  if (!IsOrderRequest(fn)) return;
  model_.LostOrderNotices.push_back("警告：『" + FunctionName(fn) + "』未收到应答，委托状态未知，请以委托查询为准！");
  model_.RequeryOrders = true;
}

void TradeSession::LinkFailed() {
  // A link that is already down has been dealt with, so its break is not reported again.
  if (!link_.Connected()) return;
  link_.Close();
  TradeSocketSessionClosed(0);
}

void TradeSession::SendClientCheck(int clientNo, const std::string& password) {
  std::string body;
  // Every field is followed by '|', and the two empty ones keep the later fields in their places.
  for (const std::string& f : {std::to_string(op_.OperatorNo), op_.OperatorPassword, std::to_string(clientNo),
                               std::string(), std::string(), password, host_.FileVersion(),
                               std::to_string(op_.PasswordKind), std::string("1"), std::string("0")})
    body += f + '|';
  SetRequestFunction(op_, 5100);
  op_.RequestBody = body;
  // CheckClientsAgain sends several checks in a row without waiting for answers; Send would refuse
  // the second one if the flag were left as the first had set it.
  op_.ReadyToSend = true;
  SendRequest();
}

void TradeSession::TradeSocketSessionConnected(int errorCode) {
  if (errorCode != 0) return;
  model_.LastDisconnectText.clear();
  model_.linkStatus = {"通讯正常", TextColor::Black};
  Status('2', "通讯重新连接成功，可以下单！");
  if (inTick_)
    checksHeld_ = true;
  else
    CheckClientsAgain();
}

void TradeSession::CheckClientsAgain() {
  SendClientCheck(op_.ClientNo, op_.TradePassword);
  for (const std::string& client : model_.CheckedAgentClients) {
    std::string password;
    int row = FindRowByField(model_.AgentClients, 0, '|', client);
    // A client that is not in AgentClients is still checked, with an empty password.
    if (row >= 0) password = GetField(model_.AgentClients[row], 2);
    int number = 0;
    try {
      number = std::stoi(client);
    } catch (...) {
      // An entry that is no number is skipped and the remaining clients are still checked.
      continue;
    }
    SendClientCheck(number, password);
  }
  // What changed while the link was down (a fill, a cancel) shows once the checks are answered.
  model_.RequeryOrders = model_.RequeryHoldings = model_.RequeryFunds = true;
}

void TradeSession::LinkBroken(std::string text, const char* countdownLead) {
  // The request in flight went with the old link: no answer can come on the new one.
  AnswerLost();
  host_.Beep(200, 100);
  model_.linkStatus = {"通讯断开", TextColor::Red};
  model_.statusHint.Text = text;
  model_.LastDisconnectText = text;
  Status('1', text + countdownLead + std::to_string(5 - reconnectTag_) + "秒");
  if (inTick_)
    countdownHeld_ = true;
  else
    StartCountdown();
}

void TradeSession::StartCountdown() {
  reconnectEnabled_ = true;
  host_.SetReconnectTimer(true);
}

void TradeSession::OfferServerSwitch() {
  if (host_.CenteredMessageBox("是否要切换交易服务器地址？", BoxType::Information, kButtonsYesNo) == kAnswerYes)
    host_.RestartProgram();
}

void TradeSession::TradeSocketSessionClosed(int errorCode) {
  // While this flag is off, breaks and connect outcomes are ignored, so no countdown starts.
  if (!systemTimerEnabled_) return;
  LinkBroken(errorCode != 0 ? "通讯断开:" + WinsockErrorText(errorCode) : std::string("通讯断开，请检查线路"),
             "，离断线自动重新连接还剩：");
  // Pages and reports become usable again and the download's progress is cleared; TradeSocketError
  // does none of this.
  model_.pagesEnabled = true;
  model_.reports.canQuery = true;
  model_.reports.canQueryMonthly = true;
  model_.download.fileName.clear();
  model_.download.fileSize.clear();
  model_.download.bytesDone = 0;
}

void TradeSession::TradeSocketError() {
  if (!systemTimerEnabled_) return;
  LinkBroken("通讯断开，请检查线路", "，离断线自动重新连接,还剩：");
}

void TradeSession::BeginTimerTick() { inTick_ = true; }

void TradeSession::EndTimerTick() {
  // Cleared first, so that a break found while the checks below are being sent starts its
  // countdown at once instead of being held again.
  inTick_ = false;
  // A break during the tick was shown at once; its countdown starts now, and a reconnect that
  // ended meanwhile checks the clients now.
  if (std::exchange(countdownHeld_, false) && !link_.Connected()) StartCountdown();
  // The exchange clears the flag even when the link is down again, so an outdated check is not
  // carried into a later tick.
  if (std::exchange(checksHeld_, false) && link_.Connected()) CheckClientsAgain();
}

TradeConnectSettings TradeSession::ConnectSettings() const { return ConnectSettingsOf(op_); }

int TradingDay(const TROperator& op, int machineToday) {
  const std::string& d = op.CurrentTradeDate;
  // Only eight digits are taken apart: 20240105 gives year 2024, month 1 and day 5. Anything else
  // falls back to the machine's date.
  if (d.size() != 8 || d.find_first_not_of("0123456789") != std::string::npos) return machineToday;
  const int day = std::stoi(d);
  const int month = day / 100 % 100, dayOfMonth = day % 100;
  if (day / 10000 < 1900 || month < 1 || month > 12 || dayOfMonth < 1 || dayOfMonth > 31) return machineToday;
  return day;
}

// --- connection settings shared with the login window ---
TradeConnectSettings ConnectSettingsOf(const TROperator& op) {
  TradeConnectSettings s;
  s.address = op.ServerAddress;
  s.port = op.ServerPort;
  s.useProxy = op.UseProxy;
  s.socksLevel = op.SocksLevel;
  s.proxyHost = op.ProxyHost;
  // An empty port text, or one that is no number, becomes 0.
  s.proxyPort = plat::FloatToIntegerClamped<int>(TextToFloat(op.ProxyPort, 0));
  s.proxyAuth = op.ProxyAuth;
  s.proxyUser = op.ProxyUser;
  s.proxyPassword = op.ProxyPassword;
  return s;
}

void TradeSession::ReconnectTick() {
  if (!reconnectEnabled_) return;
  ++reconnectTag_;
  // Ticks 1 to 4 show 4 to 1 seconds left, and the fifth starts the connect.
  if (reconnectTag_ < 5) {
    Status('1', model_.LastDisconnectText + "，离断线自动重新连接,还剩：" + std::to_string(5 - reconnectTag_) + "秒");
    return;
  }
  // The countdown stops before the connect begins, so further ticks cannot start a second one. The
  // count returns to 0 for the next break.
  reconnectEnabled_ = false;
  host_.SetReconnectTimer(false);
  reconnectTag_ = 0;
  Status('1', "断线自动重新连接...");
  // The callback keeps its own copy of alive_ and tests it before it touches the session, which
  // may be gone by then.
  link_.BeginConnect(ConnectSettings(), [this, alive = alive_](int error) {
    if (*alive) ConnectEnded(error);
  });
}

void TradeSession::ConnectEnded(int error) {
  if (!systemTimerEnabled_) return;
  // A failed connect is handled like a break and starts a new countdown, so attempts repeat until
  // one succeeds.
  if (error == 0)
    TradeSocketSessionConnected(0);
  else
    TradeSocketSessionClosed(error);
}

}  // namespace deltrex
