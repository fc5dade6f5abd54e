/*
 * Runs one trading session: it logs in, sends requests one at a time, turns the answers into host
 * events and reconnects after a lost link. The network thread owns connecting and polling and
 * calls the parsers; the worker takes a stored request, sends it and waits on cv_ until the parser
 * or a lost link changes state_. ready_ is the token for the single request slot: Submit and
 * InsertOrder take it, and whoever finishes the request returns it through SignalReady. mu_ guards
 * the state shared between host, worker and network thread. Start must succeed before requests are
 * accepted, and Finalize ends both threads.
 */
#include "adapter/trade_session.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "adapter/trade_reports.h"
#include "adapter/trade_transfers.h"
#include "adapter/trade_wire.h"
#include "platform/checked_number.h"
#include "platform/text.h"

namespace kobaltrader {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int kPollSliceMs = 100;  // how soon the network thread sees the stop flag
constexpr std::size_t kMaxExchanges = 8;
constexpr std::size_t kMaxUnknownTransfers = 16;
constexpr char kAnswerTimeout[] = "等待服务器应答超时";
constexpr std::size_t kMaxTicks = 20000;  // contracts whose ticks are kept; a server cannot grow it further
constexpr std::size_t kMaxPostedFills = 100000;  // a day's fill numbers; past that the set starts over

std::string LocalClock() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  return ClockText(long(tm.tm_hour) * 10000 + tm.tm_min * 100 + tm.tm_sec);
}

// Ignores case byte by byte through tolower; the casts are needed because tolower is undefined for
// negative char values, which GBK bytes can be.
bool SameText(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Connection failures after which a reconnection cannot succeed by trying again.
bool EndsReconnection(const std::string& error, const std::string& loginAnswer) {
  if (!loginAnswer.empty()) return true;  // the login itself was refused
  // The whole text is compared, so these strings must stay identical to the ones the connection
  // reports. A changed wording would turn a final failure into endless retries.
  for (const char* fatal : {"网络初始化（socket）失败", "DES 初始化失败", "RSA 初始化失败", "RSA 失败", "数据解压失败",
                            "数据无法识别", "连接服务器（ioctlsocket）失败"})
    if (error == fatal) return true;
  return false;
}

// The event whose error variant reports a failed 4003 poll of this request.
std::uint32_t TransferEvent(int type) {
  return type == kRequestBankBalance ? kEventBankBalance
         : type == kRequestBankToFutures ? kEventBankToFutures
                                         : kEventFuturesToBank;
}

// The login answer as the trade log keeps it: the bank-transfer key (d11) masked.
std::string WithoutSecrets(std::string_view line) {
  // Copies the line while counting fields from 1, so d11 is field 15. GBK pairs are copied whole,
  // because a trail byte equal to '|' would shift the count and leave the key unmasked.
  std::string out;
  int field = 1;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const auto c = static_cast<unsigned char>(line[i]);
    const bool pair = c >= 0x81 && c <= 0xFE && i + 1 < line.size();
    if (!pair && c == '|') {
      ++field;
      out.push_back('|');
      // The mask is written only when the field has content: "|abc|" becomes "|***|", while "||"
      // stays as it is, so the log still shows whether a key was sent.
      if (field == 11 + 4 && i + 1 < line.size() && line[i + 1] != '|') out += "***";
      continue;
    }
    if (field != 11 + 4) out.append(line.substr(i, pair ? 2 : 1));
    if (pair) ++i;
  }
  return out;
}

}  // namespace

std::string TradeSession::ToGbk(std::string_view utf8) { return plat::Utf8ToGbk(utf8); }

// Blocks until the first login has succeeded or failed and returns 0 or -1, with the reason in
// ErrorText. The network thread does the login; the worker starts only afterwards, so no request
// can be sent before the login answer has been stored.
int TradeSession::Start(const HostLink& host, const SessionConfig& config) {
  if (running_) {
    SetError("线程重复启动");
    return -1;
  }
  if (config.server.address.empty() || config.server.port == 0 || config.investor.empty() || !host.post) {
    SetError("线程启动参数错误");
    return -1;
  }
  if (!poster_.Start(host)) {
    SetError("Not Enough Memory ( EBP 1 ).  ");
    return -1;
  }
  config_ = config;
  stop_ = false;
  // Pairs with the Interrupt call in Finalize and must come before the network thread starts to
  // connect.
  conn_.Resume();
  log_.Open(config.accountFolder, config.logKey);
  log_.SetTradeDate("");
  {
    std::lock_guard lock(mu_);
    error_.clear();
    // The login is treated as a waiting request for 6011. This must be set before the thread
    // starts: set later, it could overwrite the thread's kAnswered and leave the wait below
    // without an end.
    pending_ = 6011;
    state_ = kWaiting;
    ready_ = requested_ = false;
    exchanges_.clear();
    ticks_.clear();
    unknownTransfers_.clear();
    tradeDate_.clear();
    customerName_.clear();
    confirmDate_.clear();
    bankKey_.clear();
    postedFills_.clear();
    cfmmc_ = {};
  }
  running_ = true;
  network_ = std::thread([this] { NetworkThread(); });
  bool answered = false;
  {
    std::unique_lock lock(mu_);
    // There is no time limit here; the wait relies on the network thread to set kAnswered or kIdle
    // after its first attempt.
    cv_.wait(lock, [&] { return state_ != kWaiting; });
    answered = state_ == kAnswered;
    state_ = kIdle;
    pending_ = 0;
  }
  if (!answered) {
    // The reason is copied before the teardown and set again after it, so the host reads the login
    // failure and not something reported while stopping.
    const std::string why = ErrorText();
    Finalize();
    SetError(why);
    return -1;
  }
  {
    // Transfers an earlier session left unknown are asked for again at once.
    std::lock_guard lock(mu_);
    const auto now = Clock::now();
    // The first time starts the background limit afresh. The second is one full poll interval in
    // the past, so TakeDueTransferPoll finds the entry due on its first look.
    for (const KeptTransfer& t : LoadKeptTransfers(KeptTransfersPath(config_.accountFolder), kMaxUnknownTransfers))
      unknownTransfers_.push_back({t.serial, t.type, now, now - std::chrono::milliseconds(config_.timings.backgroundPollMs)});
  }
  worker_ = std::thread([this] { WorkerThread(); });
  // From here on Submit and InsertOrder can take the session.
  SignalReady();
  return 0;
}

// Stops in a fixed order: raise the flag, break off the connection attempt, wake the sleepers,
// join both threads, and only then close the connection, stop the poster the threads use and clear
// the state. The last lock is taken after the joins, since both threads need mu_ to finish.
void TradeSession::Finalize() {
  stop_ = true;
  conn_.Interrupt();  // a connection attempt blocked on a silent server ends now, not at its time-out
  {
    std::lock_guard lock(mu_);
    // An idle worker without unknown transfers sleeps until requested_ is set and does not look at
    // stop_, so an end request of type -1 is stored to wake it.
    requested_ = true;
    request_ = {};
    request_.type = -1;
  }
  cv_.notify_all();
  if (worker_.joinable()) worker_.join();
  if (network_.joinable()) network_.join();
  conn_.Close();
  poster_.Stop();
  running_ = false;
  std::lock_guard lock(mu_);
  state_ = kIdle;
  pending_ = 0;
  ready_ = requested_ = false;
  request_ = current_ = {};
  cfmmc_ = {};
  exchanges_.clear();
  ticks_.clear();
  unknownTransfers_.clear();
  tradeDate_.clear();
  customerName_.clear();
  bankKey_.clear();
  postedFills_.clear();
  // The characters are overwritten first because clear alone only sets the length and leaves them
  // in the buffer.
  std::fill(config_.password.begin(), config_.password.end(), '\0');
  config_.password.clear();
  bankEnabled_ = 0;
}

// The change is made under mu_ so that a waiter cannot test the old state and then miss the
// notification.
void TradeSession::SetState(int s) {
  {
    std::lock_guard lock(mu_);
    state_ = s;
  }
  cv_.notify_all();
}

void TradeSession::SetError(std::string_view utf8) {
  std::lock_guard lock(mu_);
  error_ = utf8;
}

std::string TradeSession::ErrorText() const {
  std::lock_guard lock(mu_);
  return error_;
}

// Returns a copy under the lock, because an accepted 6023 replaces the password on the network
// thread while others may be reading it.
std::string TradeSession::Password() const {
  std::lock_guard lock(mu_);
  return config_.password;
}

std::string TradeSession::TradeDate() const {
  std::lock_guard lock(mu_);
  return tradeDate_;
}

std::string TradeSession::ConfirmDate() const {
  std::lock_guard lock(mu_);
  return confirmDate_;
}

std::string TradeSession::BankKey() const {
  std::lock_guard lock(mu_);
  return bankKey_;
}

std::string TradeSession::CustomerName() const {
  std::lock_guard lock(mu_);
  return customerName_;
}

// The tick comes from the contract lines of 6018. For a contract not listed there it is passed on
// as 0, and a price that is not positive goes out as 0.
std::string TradeSession::OrderPriceField(std::string_view contract, double price) const {
  double tick = 0;
  {
    std::lock_guard lock(mu_);
    const auto it = ticks_.find(std::string(contract));
    if (it != ticks_.end()) tick = it->second;
  }
  return OrderPrice(price > 0 ? price : 0.0, tick);
}

std::vector<std::pair<std::string, std::string>> TradeSession::Exchanges() const {
  std::lock_guard lock(mu_);
  return exchanges_;
}

// During the parsing of a final answer the release is only noted; OnAnswer then sets ready_ in the
// same locked step as kAnswered. Callers must not hold mu_.
void TradeSession::SignalReady() {
  {
    std::lock_guard lock(mu_);
    // A parser gives the session back once its answer counts as answered (OnAnswer).
    if (parsing_)
      readyAfterParse_ = true;
    else
      ready_ = true;
  }
  cv_.notify_all();
}

void TradeSession::PostText(std::uint32_t event, std::string_view gbk) {
  // Events with text carry a block of 256 bytes; longer text is cut to at most 255 bytes without
  // splitting a GBK character.
  char text[256];
  PutText(text, gbk);
  PostRecord(event, text, sizeof text, false);
}

void TradeSession::FreeBlock(void* block) { poster_.Free(block); }

// ---- the network thread

void TradeSession::NetworkThread() {
  // first separates the login that Start waits for from later reconnections. A failure of the
  // first attempt ends the thread and is reported through Start; a later failure is retried after
  // a pause unless EndsReconnection rules that out.
  bool first = true;
  while (!stop_) {
    if (!conn_.Open()) {
      // The password is read anew for each attempt, so a reconnection after a password change logs
      // in with the new one.
      const auto login = LoginText(config_.investor, Password());
      std::string answer;
      const std::string error = login ? conn_.Connect(config_.server, *login, &stop_, &answer) : "线程启动参数错误";
      if (stop_) break;
      if (error.empty()) {
        if (first) {
          // The login answer is parsed before kAnswered is set, so trade date, customer name and
          // bank key are in place when Start returns. Reconnections do not parse it and keep the
          // stored values.
          const auto messages = SplitMessages(answer);
          if (!messages.empty()) ParseLogin(messages.front());
        }
        // A reconnection leaves the state alone: the loss already ended any waiting request.
        if (first) SetState(kAnswered);
        first = false;
        PostConnectionState(1);
        continue;
      }
      SetError(error);
      if (first) {
        SetState(kIdle);
        return;
      }
      if (EndsReconnection(error, answer)) {
        SetState(kIdle);
        PostConnectionState(-3);
        return;
      }
      std::unique_lock lock(mu_);
      // Waiting on cv_ instead of sleeping lets Finalize cut the pause short.
      cv_.wait_for(lock, std::chrono::milliseconds(config_.timings.reconnectPauseMs), [&] { return stop_.load(); });
      continue;
    }
    // Poll hands what arrives to OnAnswer, OnPush and OnInformation of this object, so the parsers
    // run on this thread. Short slices let the loop look at stop_ again soon.
    const PollResult r = conn_.Poll(kPollSliceMs, *this);
    if (stop_) break;
    if (r == PollResult::Broken) {
      SetError(conn_.ErrorText());
      // Setting kIdle ends a request in SendRequestAndWait as not answered. The error is stored
      // first, so the woken worker finds the reason.
      SetState(kIdle);
      PostConnectionState(-1);
    } else if (r == PollResult::Kicked) {
      SetError("被其他同名用户踢出");
      SetState(kIdle);
      PostConnectionState(-2);
      // The thread ends instead of looping, so a session pushed out by another login does not log
      // in again by itself.
      return;
    }
  }
  conn_.Close();
}

void TradeSession::OnAnswer(const std::vector<std::string_view>& messages, bool final) {
  int function;
  {
    std::lock_guard lock(mu_);
    // pending_ counts only while a request is waiting; otherwise the function becomes 0 and the
    // answer is ignored.
    function = state_ == kWaiting ? pending_ : 0;
  }
  if (function == 0) return;  // an answer nobody waits for (a late one after a time-out)
  // While the final answer is parsed the request counts as handled: a loss of the link or a stop
  // meanwhile must not report it as failed, and the session is given back only once it is answered.
  if (final) {
    std::lock_guard lock(mu_);
    parsing_ = true;
  }
  // Only the last line of the last batch is passed as final. A final batch of three lines gives
  // false, false, true, so the session is released and the list closed once, after the records.
  for (std::size_t i = 0; i < messages.size(); ++i) ParseLine(function, messages[i], final && i + 1 == messages.size());
  if (!final) return;
  {
    std::lock_guard lock(mu_);
    state_ = kAnswered;
    parsing_ = false;
    if (readyAfterParse_) ready_ = true;
    readyAfterParse_ = false;
  }
  cv_.notify_all();
}

// One push can describe both a fill and the order it belongs to. The fill is posted first, and
// only when volume and price are positive and its number is new; the order change is posted every
// time.
void TradeSession::OnPush(std::string_view message) {
  log_.Write(message);
  const CZentrikTradeField trade = TradeFromPush(message, LocalClock());
  if (trade.TradeVolume > 0 && trade.TradePrice > 0.00001 && FirstSightOfFill(trade))
    PostRecord(kEventNewFill, &trade, sizeof trade, false);
  const CZentrikOrderField order = OrderFromPush(message);
  PostRecord(kEventOrderChanged, &order, sizeof order, false);
}

bool TradeSession::FirstSightOfFill(const CZentrikTradeField& trade) {
  const std::string no = plat::FieldToString(trade.TradeNo, sizeof trade.TradeNo);
  if (no.empty()) return true;  // nothing to know it again by
  std::lock_guard lock(mu_);
  // The key joins trade date, fill number and side, for example date|88|0 and date|88|1 for the
  // two legs of a self-trade. insert reports whether the key was new. The cap keeps memory bounded
  // by dropping the whole set.
  if (postedFills_.size() >= kMaxPostedFills) postedFills_.clear();
  // Both legs of a self-trade carry one fill number: the side tells them apart.
  return postedFills_.insert(tradeDate_ + "|" + no + "|" + trade.Direction).second;
}

void TradeSession::OnInformation(std::string_view message) {
  log_.Write(message);
  // The host reads event 30 with 0 as "log in again": a text for the user goes as a prompt.
  PostText(kEventPrompt, InformationText(message));
}

void TradeSession::PostConnectionState(int state) {
  // Both -1 (link lost, reconnection follows) and -3 (reconnection given up) use the last text;
  // the number posted tells the host which one it was.
  const char* entry = state == 1 ? "连接服务器成功。" : state == -2 ? "已被其他用户踢出。" : "与服务器的连接已断开。";
  log_.Write(ToGbk(entry));
  Post(kEventConnection, state);
}

void TradeSession::PostReport(std::uint32_t event, const std::string& path, double value) {
  // A name the block cannot hold whole would point at another file: the host gets 0 instead.
  if (path.size() + 1 + 2 * sizeof(double) > kBlockSize) {
    Post(event, 0);
    return;
  }
  // The doubles follow the NUL directly without alignment, so a reader has to find the end of the
  // path and copy them out bytewise.
  std::string record = path;
  record.push_back('\0');
  record.append(reinterpret_cast<const char*>(&value), sizeof value);
  record.append(reinterpret_cast<const char*>(&value), sizeof value);
  PostRecord(event, record.data(), record.size(), false);
}

// False means that nothing is cached and the caller has to ask the server. The cache is filled by
// an accepted 4006 answer that contains a password, and it is emptied at Start and Finalize.
bool TradeSession::PostCachedCfmmc() {
  CZentrikCfmmcField c;
  {
    std::lock_guard lock(mu_);
    c = cfmmc_;
  }
  if (!c.Password[0]) return false;
  PostRecord(kEventCfmmc, &c, sizeof c, false);
  return true;
}

bool TradeSession::WriteReport(std::string_view suffix, std::string_view gbk, bool append) const {
  return !config_.accountFolder.empty() && WriteReportFile(ReportPath(suffix), gbk, append);
}

std::string TradeSession::ReportPath(std::string_view suffix) const {
  // Without an account folder the name is posted as the host knows it and no file is written.
  return (config_.accountFolder.empty() ? std::string(".\\") : config_.accountFolder) + config_.investor +
         std::string(suffix);
}

// Runs on the network thread while Start is still waiting. It stores the login data, writes the
// masked line to the log, creates the customer file and posts the login event last, so the file
// the record names has been written where an account folder exists.
void TradeSession::ParseLogin(std::string_view line) {
  {
    std::lock_guard lock(mu_);
    customerName_ = MessageField(line, 1 + 4, 32);
    tradeDate_ = MessageField(line, 3 + 4, 16);
    confirmDate_ = MessageField(line, 4 + 4, 16);
    bankKey_ = MessageField(line, 11 + 4, 8);
  }
  bankEnabled_ = FieldInt(line, 12 + 4);
  log_.SetTradeDate(MessageField(line, 3 + 4, 16));
  log_.Write(WithoutSecrets(line));
  WriteReport(".txt",
                  CustomerHeadingText(MessageField(line, 1 + 4, 32), config_.investor, MessageField(line, 9 + 4, 4096)),
                  false);
  // The login block is never dropped silently: without one the host still learns the login
  // completed, with 0 for the missing record.
  CZentrikLoginField login = LoginFromAnswer(line, config_.investor);
  // Replaces the relative name set by LoginFromAnswer with the path the report was written to.
  PutText(login.CustomerFile, ReportPath(".txt"));
  PostRecord(kEventLogin, &login, sizeof login, false);
}

// Handles one line of the answer to a function. Field 4 says "Y" or "N"; a refusal is posted as
// the error variant of the matching event. In most branches the final line also releases the
// session. The exceptions are 6018, 6041, 4004 and 4003, because their requests continue with
// further messages.
void TradeSession::ParseLine(int function, std::string_view line, bool final) {
  const bool yes = MessageField(line, 4, 2) == "Y";
  TradeRequest r;
  {
    std::lock_guard lock(mu_);
    r = current_;
  }
  const std::uint32_t listEvent = function == 6013   ? std::uint32_t(kEventTrade)
                                  : function == 6019 ? kEventOrder
                                  : function == 6014 ? (r.type == kRequestSinglePosition ? kEventSinglePosition
                                                                                         : kEventPosition)
                                  : function == 6042 ? kEventBank
                                                     : 0u;
  // The refusal text is field 6. The error bit is added to the event code: kEventTrade, 12, goes
  // out as 0x4000C.
  auto refusal = [&](std::uint32_t event) { PostText(event | kEventError, MessageField(line, 6, 256)); };
  switch (function) {
    case 6013:
    case 6019:
    case 6014:
    case 6042:
      if (!yes) {
        refusal(listEvent);
        if (final) SignalReady();
        return;
      }
      // An empty list is one final line without data: it ends the list and is no record.
      if (function == 6013) {
        const auto t = TradeFromAnswer(line);
        if (t.TradeNo[0]) PostRecord(listEvent, &t, sizeof t, true);
      } else if (function == 6019) {
        const auto o = OrderFromAnswer(line);
        if (o.OrderNo[0]) PostRecord(listEvent, &o, sizeof o, true);
      } else if (function == 6014) {
        const auto p = PositionFromAnswer(line);
        bool wanted = PositionIsHeld(p);
        // The answer lists positions in general, so a request for a single one is narrowed down
        // here by contract, direction and hedge flag. The contract is compared without regard to
        // case.
        if (r.type == kRequestSinglePosition)
          wanted = wanted && SameText(plat::FieldToString(p.ContractCode, sizeof p.ContractCode), r.contract) &&
                   p.PosiDirection == r.posiDirection && p.HedgeFlag == r.hedge;
        if (wanted) PostRecord(listEvent, &p, sizeof p, true);
      } else {
        const auto b = BankFromAnswer(line);
        if (b.BankId[0]) PostRecord(listEvent, &b, sizeof b, true);
      }
      // Value 0 tells the host that the list is complete, so it has to follow the last record.
      if (final) {
        SignalReady();
        Post(listEvent, 0);
      }
      return;
    case 6018: {
      // The session is not released here, even on the final line: RunRequest sends 6040 next, and
      // that answer closes the contract list.
      if (!yes) {
        refusal(kEventContract);
        return;
      }
      const auto c = ContractFromAnswer(line);
      if (!c.ContractCode[0]) return;
      {
        const std::string code = plat::FieldToString(c.ExchangeCode, sizeof c.ExchangeCode);
        std::lock_guard lock(mu_);
        // Collects the distinct exchange codes found in the contracts. The names stay empty until
        // 6040 supplies them.
        const bool known = std::any_of(exchanges_.begin(), exchanges_.end(),
                                       [&](const auto& e) { return SameText(e.first, code); });
        if (!known && exchanges_.size() < kMaxExchanges) exchanges_.emplace_back(code, std::string());
        if (ticks_.size() < kMaxTicks) ticks_[plat::FieldToString(c.ContractCode, sizeof c.ContractCode)] = c.PriceTick;
      }
      PostRecord(kEventContract, &c, sizeof c, true);
      return;
    }
    case 6040:
      if (yes) {
        const std::string code = MessageField(line, 1 + 4, 8);
        std::lock_guard lock(mu_);
        // A name is taken when field d3 is "1" or when none is stored yet. A first line without
        // the mark sets the name, a later marked one replaces it, and a further unmarked one
        // changes nothing. Codes not seen in a contract are ignored.
        for (auto& e : exchanges_)
          if (SameText(e.first, code) && (MessageField(line, 3 + 4, 2) == "1" || e.second.empty()))
            e.second = MessageField(line, 2 + 4, 32);
      }
      // This runs after a refusal too: the contracts have already been posted, so the list is
      // still closed, just without exchange names.
      if (final) {
        SignalReady();
        Post(kEventContract, 0);
      }
      return;
    case 6071:
      // A refused confirmation is a refusal: the statement stays unconfirmed for the host.
      if (yes)
        Post(kEventSettlementConfirmed, 0);
      else
        refusal(kEventSettlementConfirmed);
      if (final) SignalReady();
      return;
    case 6044: {
      if (!yes) {
        refusal(kEventMaxVolume);
      } else {
        CZentrikMaxVolumeField m;
        std::memset(&m, 0, sizeof m);
        PutText(m.ContractCode, r.order.contract);
        // The request codes run opposite to the record's: direction 0 becomes '1' and any other
        // '0'.
        m.Direction = r.order.direction == 0 ? '1' : '0';
        m.OffsetFlag = r.order.offset == 0 ? '0' : r.order.offset == 1 ? '1' : '3';
        m.HedgeFlag = r.order.hedge != 0 ? '1' : '3';
        m.MaxVolume = FieldInt(line, 1 + 4);
        PostRecord(kEventMaxVolume, &m, sizeof m, false);
      }
      if (final) SignalReady();
      return;
    }
    case 6041:
    case 4004:
      if (!yes) {
        // Wakes RunBankRequest from its wait for a serial number: a negative value means refused
        // and already reported. An accepted request stores the serial number instead. The session
        // stays taken either way, as RunBankRequest releases it.
        transferSerial_ = -1;
        refusal(function == 6041 ? kEventBankBalance : kEventBankToFutures);
      } else if (final) {
        transferSerial_ = plat::LeadingInteger<long long>(MessageField(line, 1 + 4, 32));
      }
      return;
    case 4003: ParseTransferPoll(line); return;
    case 6021: {
      std::lock_guard lock(mu_);
      if (yes) {
        insertResult_ = {0, plat::GbkToUtf8(MessageField(line, 1 + 4, 64))};
      } else {
        const int code = FieldInt(line, 5);
        // Result 0 means success to the caller of InsertOrder, so a refusal that carries code 0 is
        // reported as -1.
        insertResult_ = {code != 0 ? code : -1, plat::GbkToUtf8(MessageField(line, 6, 256))};
      }
    }
      if (yes) {
        // The answer gives only the order number, so the remaining fields are filled from the
        // request. This shows the host the order at once, with the same status pair '3' and '0'
        // that letters 'n' and 's' give; later pushes update it.
        CZentrikOrderField o;
        std::memset(&o, 0, sizeof o);
        PutText(o.ExchangeCode, r.order.exchange);
        PutText(o.ContractCode, r.order.contract);
        PutText(o.StatusText, ToGbk("未报"));
        PutText(o.OrderNo, MessageField(line, 1 + 4, 64));
        o.Direction = r.order.direction == 0 ? '1' : '0';
        o.OffsetFlag = r.order.offset == 0 ? '0' : r.order.offset == 1 ? '1' : r.order.offset == 2 ? '3' : '2';
        o.HedgeFlag = r.order.hedge != 0 ? '1' : '3';
        o.SubmitStatus = '0';
        o.OrderStatus = '3';
        o.PriceType = r.order.price != 0 ? '2' : '1';
        o.LimitPrice = r.order.price;
        o.VolumeTotal = r.order.volume;
        o.VolumeLeft = r.order.volume;
        PutText(o.InsertTime, LocalClock());
        PostRecord(kEventOrderChanged, &o, sizeof o, false);
      }
      if (final) SignalReady();
      return;
    case 6022:
      if (!yes) {
        {
          std::lock_guard lock(mu_);
          // RunCancel reads this after the wait. Without it, it would post the order as being
          // cancelled on top of the refusal, since a refused request also counts as answered.
          cancelRefused_ = true;
        }
        PostCancelError(r, MessageField(line, 6, 256));
        CZentrikOrderField o = r.cancelled;
        o.SubmitStatus = '5';
        PutText(o.StatusText, ToGbk("拒撤"));
        PostRecord(kEventOrderChanged, &o, sizeof o, false);
      }
      if (final) SignalReady();
      return;
    case 6023:
    case 6024:
      if (yes) {
        // Kind 0 is the trading password, which later requests and reconnections send, so the
        // stored copy must change with it. Any other kind leaves it alone.
        if (r.passwordKind == 0) {
          std::lock_guard lock(mu_);
          config_.password = r.newPassword;
        }
        Post(kEventPasswordChanged, r.passwordKind);
      } else {
        refusal(kEventPasswordChanged);
      }
      if (final) SignalReady();
      return;
    case 4006:
      if (yes) {
        const auto c = CfmmcFromAnswer(line, config_.investor);
        // An answer without a password is posted but not cached, so PostCachedCfmmc cannot repeat
        // it.
        if (c.Password[0]) {
          std::lock_guard lock(mu_);
          cfmmc_ = c;
        }
        PostRecord(kEventCfmmc, &c, sizeof c, false);
      } else {
        refusal(kEventCfmmc);
      }
      if (final) SignalReady();
      return;
    case 6012:
    case 6032:
      if (!yes) {
        refusal(r.event);
      } else {
        // Today's record carries the available funds (d3) twice after the name, 0 when no report
        // was written; another day's carries zeros.
        const bool written =
            WriteReport("Account.txt", function == 6012 ? TodayFundsText(line) : DayFundsText(line), false);
        PostReport(kEventReport, ReportPath("Account.txt"), function == 6012 && written ? FieldDouble(line, 3 + 4) : 0);
      }
      if (final) SignalReady();
      return;
    case 6053:
    case 6043:
    case 4005:
    case 6072: {
      if (!yes) {
        refusal(r.event);
        if (final) SignalReady();
        return;
      }
      const char* suffix = function == 6053 ? "Trade.txt" : function == 6072 ? "settle.tmp" : "Money.txt";
      const std::string text = function == 6053   ? TradeReportLine(line)
                               : function == 6043 ? MoneyReportLine(line)
                               : function == 4005 ? TransferReportLine(line)
                                                  : SettlementText(line);
      // Lines are appended as they arrive, and the event naming the file is posted on the final
      // line, when the whole text is in it.
      if (!text.empty()) WriteReport(suffix, text, true);
      if (final)
        PostReport(function == 4005 ? kEventTransferDetail : function == 6072 ? kEventSettlementReady : kEventReport,
                   ReportPath(suffix));
      if (final) SignalReady();
      return;
    }
    default:
      if (!yes) refusal(r.event);
      if (final) SignalReady();
      return;
  }
}

// transferSerial_ carries the question and the verdict. On entry it holds the serial number asked
// for; on return it is 1 for a completed operation, 2 for a failed one and -1 for no decision yet.
// With 1 or 2 the outcome has been posted and the session released; with -1 the asking code still
// holds the session.
void TradeSession::ParseTransferPoll(std::string_view line) {
  TradeRequest r;
  {
    std::lock_guard lock(mu_);
    r = current_;
  }
  if (MessageField(line, 4, 2) != "Y") {
    transferSerial_ = 2;
    PostText(kEventBankBalance | kEventError, MessageField(line, 6, 256));
    SignalReady();
    return;
  }
  if (plat::LeadingInteger<long long>(MessageField(line, 1 + 4, 32)) != transferSerial_) {
    transferSerial_ = -1;  // another serial number's answer: the poll goes on
    return;
  }
  const std::string state = MessageField(line, 2 + 4, 2);
  // States "1" and "P" are not final, so the poll is repeated.
  if (state == "1" || state == "P") {
    transferSerial_ = -1;
    return;
  }
  const std::string kind = MessageField(line, 3 + 4, 2);
  const std::uint32_t event = kind == "4"   ? kEventBankBalance
                              : kind == "1" ? kEventBankToFutures
                              : kind == "2" ? kEventFuturesToBank
                                            : kEventBankBalance;
  if (state == "2") {
    transferSerial_ = 1;
    if (kind == "4") {
      // The balance is a block of 32 bytes with the amount as a double at offset 16; the other
      // bytes stay zero.
      std::uint8_t balance[32] = {};
      const double value = FieldDouble(line, 4 + 4);
      std::memcpy(balance + 16, &value, sizeof value);
      PostRecord(event, balance, sizeof balance, false);
    } else {
      PostText(event, ToGbk(kind == "1"   ? "银行资金转期货成功。"
                            : kind == "2" ? "期货资金转银行成功。"
                                          : "转帐成功。"));
    }
  } else {
    transferSerial_ = 2;
    PostText(event | kEventError, MessageField(line, 7 + 4, 256));
  }
  SignalReady();
}

// ---- the request worker

int TradeSession::SendRequestAndWait(int function, const std::string& text) {
  // Returns 0 once an answer has been parsed, and that includes a refusal, which the parser has
  // already reported. -1 means no answer came, with the reason in error_. It must be called
  // without mu_ held and by the worker, since there is only one pending_ slot.
  if (!conn_.Connected()) {
    SetError("未连通服务器");
    return -1;
  }
  {
    std::lock_guard lock(mu_);
    error_.clear();
    // Set before sending, because the answer can arrive on the network thread before SendText
    // returns and would be ignored without a waiting state.
    pending_ = function;
    state_ = kWaiting;
  }
  if (!conn_.SendText(text)) {
    std::lock_guard lock(mu_);
    error_ = "未连通服务器";
    state_ = kIdle;
    pending_ = 0;
    return -1;
  }
  std::unique_lock lock(mu_);
  // Three things end the wait: a changed state, the time limit, or a stop. A stop does not
  // interrupt an answer that is just being parsed.
  bool ended = cv_.wait_for(lock, std::chrono::milliseconds(config_.timings.answerLimitMs),
                            [&] { return state_ != kWaiting || (stop_ && !parsing_); });
  // An answer being parsed right at the limit is let through.
  if (!ended && parsing_) {
    cv_.wait(lock, [&] { return !parsing_; });
    ended = state_ != kWaiting;
  }
  const bool answered = state_ == kAnswered;
  if (!ended) {
    // The request fails and frees the session. Its answer may still come on this link, and the
    // server takes one request at a time: the link is given up at once and rebuilt, so that the
    // next request goes out on a fresh one.
    error_ = kAnswerTimeout;
    conn_.GiveUp(kAnswerTimeout);
  } else if (!answered && error_.empty()) {
    // A text the network thread stored for the lost link is kept; this one fills in only when
    // there is none.
    error_ = "未连通服务器";
  }
  state_ = kIdle;
  pending_ = 0;
  return answered ? 0 : -1;
}

int TradeSession::SendRequest(int function, const std::vector<std::string>& fields) {
  const auto head = RequestText(function, config_.investor, Password());
  // Every field is checked before anything is sent, so one unfit field fails the request as a
  // whole.
  if (!head || !std::all_of(fields.begin(), fields.end(), [](const std::string& f) { return IsSafeRequestField(f); })) {
    SetError("请求参数错误");
    return -1;
  }
  std::string text = *head;
  // Each field is closed by a bar: {"12", "7"} adds "12|7|" to the head.
  for (const std::string& f : fields) text.append(f).push_back('|');
  return SendRequestAndWait(function, text);
}

// Takes one piece of work per round: the host's stored request, or a background poll of an unknown
// transfer when the host wants nothing. current_ is set under the same lock because the parsers
// read the request from it.
void TradeSession::WorkerThread() {
  for (;;) {
    TradeRequest r;
    UnknownTransfer due;
    bool poll = false;
    {
      std::unique_lock lock(mu_);
      if (unknownTransfers_.empty()) {
        cv_.wait(lock, [&] { return requested_; });
      } else {
        // Between the host's requests the worker asks for the transfers whose outcome is unknown,
        // holding the session as a request would.
        cv_.wait_for(lock, std::chrono::milliseconds(kPollSliceMs), [&] { return requested_; });
        if (!requested_) {
          // A poll needs ready_, so it never cuts into a request in progress. Taking ready_ makes
          // a host request that arrives meanwhile wait as it would for any other.
          if (stop_ || !ready_ || !TakeDueTransferPoll(&due)) continue;
          ready_ = false;
          poll = true;
          r.type = due.type;
          r.function = 4003;
          current_ = r;
        }
      }
      if (!poll) {
        requested_ = false;
        r = request_;
        current_ = r;
      }
    }
    if (poll) {
      PollUnknownTransfer(due);
      continue;
    }
    // Type -1 is the end request stored by Finalize.
    if (r.type == -1 || stop_) return;
    // Function 0 needs no message to the server; the session is simply handed back.
    if (r.function == 0) {
      SignalReady();
      continue;
    }
    RunRequest(r);
  }
}

// Sends the messages of a request. After an answer the parser has posted the result and released
// the session; when none came, the code here must do both. Every path needs exactly one of the
// two, or later requests would find the session busy.
void TradeSession::RunRequest(const TradeRequest& r) {
  if (r.type == kRequestBankBalance || r.type == kRequestBankToFutures || r.type == kRequestFuturesToBank) {
    RunBankRequest(r);
    return;
  }
  auto fail = [&](std::uint32_t event) {
    SignalReady();
    PostError(event, ErrorText());
  };
  if (r.type == kRequestOrderCancel) return RunCancel(r);
  // Settlement lines are appended by the parser, so the statement of an earlier request has to go
  // first.
  if (r.function == 6072 && !config_.accountFolder.empty()) std::remove(ReportPath("settle.tmp").c_str());
  if (r.type == kRequestPassword) return RunPasswordChange(r);
  if (r.type == kRequestOrderInsert) {
    if (SendRequest(r.function, r.fields) != 0) {
      {
        std::lock_guard lock(mu_);
        // The result must be stored before SignalReady, since InsertOrder reads it as soon as the
        // session is ready.
        insertResult_ = {-1, error_};
      }
      SignalReady();
    }
    return;
  }
  if (r.type == kRequestContracts) {
    // 6018 has to come first: 6040 fills in names only for exchanges collected from the contracts.
    // If 6018 fails, 6040 is not sent.
    if (SendRequest(6018, r.fields) != 0 || SendRequest(6040, {}) != 0) fail(kEventContract);
    return;
  }
  if (SendRequest(r.function, r.fields) != 0) fail(r.event);
}

void TradeSession::RunBankRequest(const TradeRequest& r) {
  const std::uint32_t event = r.type == kRequestBankBalance ? kEventBankBalance : TransferEvent(r.type);
  auto end = [&](std::string_view utf8) {
    SignalReady();
    PostError(event, utf8);
  };
  // 0 stands for no serial number yet. The parser of the first answer changes it to the number or
  // to a negative value for a refusal.
  transferSerial_ = 0;
  if (SendRequest(r.function, r.fields) != 0) return end(ErrorText());
  const SessionTimings& t = config_.timings;
  // Returns false as soon as a stop is requested, so the polling loops can leave early.
  auto sleep = [&](int ms) {
    std::unique_lock lock(mu_);
    return !cv_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return stop_.load(); });
  };
  // The serial number of the operation, or its refusal by the parser.
  const auto noted = Clock::now();
  while (transferSerial_ == 0) {
    if (Clock::now() - noted >= std::chrono::milliseconds(t.pollLimitMs) || !sleep(100)) break;
  }
  const long long serial = transferSerial_;
  // The parser has already posted the refusal; what remains is to release the session.
  if (serial < 0) return SignalReady();
  const bool transfer = r.type != kRequestBankBalance;
  // A transfer the server accepted may still go through: its outcome is unknown, never a
  // failure, and it is asked for in the background until it comes, so the user sees it and is
  // not invited to transfer twice.
  auto timedOut = [&] {
    if (!transfer) {
      SignalReady();
      return PostError(event, "查询超时。请在交易时段执行银期转账操作。");
    }
    if (serial > 0) {
      std::lock_guard lock(mu_);
      if (unknownTransfers_.size() < kMaxUnknownTransfers) {
        unknownTransfers_.push_back({serial, r.type, Clock::now(), Clock::now()});
        KeepUnknownTransfers();
      }
    }
    SignalReady();
    PostText(kEventPrompt, ToGbk(UnknownTransferText(serial)));
  };
  if (serial == 0) return timedOut();
  for (bool firstPoll = true;; firstPoll = false) {
    if (!sleep(firstPoll ? t.pollFirstMs : t.pollNextMs)) return SignalReady();
    // Set again before every poll, because the parser overwrites it with its verdict.
    transferSerial_ = serial;
    if (SendRequest(4003, {std::to_string(serial)}) != 0) return end(ErrorText());
    if (transferSerial_ == 1 || transferSerial_ == 2) return;
    // Checked after a poll and measured from the moment the request was answered, so at least one
    // poll is made whatever the limit is.
    if (Clock::now() - noted >= std::chrono::milliseconds(t.pollLimitMs)) return timedOut();
  }
}

// Picks the first entry whose last poll is at least one interval old and copies it out before the
// order changes. Of A, B, C with B due, the list becomes A, C, B. Nothing due returns false and
// leaves the list as it was.
bool TradeSession::TakeDueTransferPoll(UnknownTransfer* due) {
  // Called with mu_ held by the worker while no request is stored.
  const auto now = Clock::now();
  for (auto it = unknownTransfers_.begin(); it != unknownTransfers_.end(); ++it) {
    if (now - it->lastPoll < std::chrono::milliseconds(config_.timings.backgroundPollMs)) continue;
    it->lastPoll = now;
    *due = *it;
    // Rotate so that every unknown transfer gets its turn.
    std::rotate(it, it + 1, unknownTransfers_.end());
    return true;
  }
  return false;
}

// Makes one background query with the session already taken by the worker. A decided transfer is
// dropped from the list, an undecided one stays for a later round. After the background limit it
// is dropped as well, with a last prompt asking the user to check the transfer record.
void TradeSession::PollUnknownTransfer(const UnknownTransfer& t) {
  auto forget = [&] {
    std::lock_guard lock(mu_);
    std::erase_if(unknownTransfers_, [&](const UnknownTransfer& u) { return u.serial == t.serial; });
    KeepUnknownTransfers();
  };
  transferSerial_ = t.serial;
  if (SendRequest(4003, {std::to_string(t.serial)}) != 0) return SignalReady();  // asked again later
  const long long state = transferSerial_;
  if (state == 1 || state == 2) return forget();  // the parser posted the outcome and gave the session back
  if (Clock::now() - t.since >= std::chrono::milliseconds(config_.timings.backgroundLimitMs)) {
    forget();
    PostText(kEventPrompt, ToGbk(UnknownTransferText(t.serial, true)));
  }
  SignalReady();
}

// Callers hold mu_. The whole list is passed on each time, so a removed transfer is also gone from
// what the next Start loads.
void TradeSession::KeepUnknownTransfers() const {
  std::vector<KeptTransfer> kept;
  for (const UnknownTransfer& u : unknownTransfers_) kept.push_back({u.serial, u.type});
  SaveKeptTransfers(KeptTransfersPath(config_.accountFolder), kept);
}

std::string TradeSession::UnknownTransferText(long long serial, bool final) {
  if (final)
    return "转账结果仍未知（流水号 " + std::to_string(serial) + "），请查看转账记录确认后再操作。";
  if (serial <= 0) return "转账结果未知，请查看转账记录确认后再操作。";
  return "转账结果未知（流水号 " + std::to_string(serial) + "），系统将继续查询并告知结果，请勿重复转账。";
}

void TradeSession::PostCancelError(const TradeRequest& r, std::string_view gbk) {
  char record[13 + 256] = {};
  // The block has the order number in its first 13 bytes and the text from offset 13 on.
  std::memcpy(record, r.cancelled.OrderNo, sizeof r.cancelled.OrderNo);
  PutText(record + 13, 256, gbk);
  PostRecord(kEventCancel | kEventError, record, sizeof record, false);
}

// An accepted cancel is answered but not yet carried out, so the order is posted with submit
// status '1'. Its final state arrives as a push.
void TradeSession::RunCancel(const TradeRequest& r) {
  {
    std::lock_guard lock(mu_);
    // Cleared before sending, or the refusal of an earlier cancel would be taken for this one's.
    cancelRefused_ = false;
  }
  if (SendRequest(r.function, r.fields) != 0) {
    SignalReady();
    PostCancelError(r, ToGbk(ErrorText()));
    return;
  }
  bool refused;
  {
    std::lock_guard lock(mu_);
    refused = cancelRefused_;
  }
  if (refused) return;
  CZentrikOrderField o = r.cancelled;
  o.SubmitStatus = '1';
  PutText(o.StatusText, ToGbk("待撤"));
  PostRecord(kEventOrderChanged, &o, sizeof o, false);
}

// Checks kind, old password and text before anything is sent; each refusal releases the session
// and posts the reason. The message is built by PasswordChangeText and not by SendRequest, so it
// goes straight to SendRequestAndWait.
void TradeSession::RunPasswordChange(const TradeRequest& r) {
  auto refuse = [&](const char* utf8) {
    SignalReady();
    PostError(kEventPasswordChanged, utf8);
  };
  if (r.passwordKind != 0 && r.passwordKind != 1) return refuse("需修改的密码的类型不正确。  ");
  // Only the trading password is the session's to check; the fund password is the server's.
  if (r.passwordKind == 0 && r.oldPassword != Password()) return refuse("输入的“当前密码”不正确。  ");
  const int function = r.passwordKind == 0 ? 6023 : 6024;
  const auto text = PasswordChangeText(function, config_.investor, r.oldPassword, r.newPassword);
  if (!text) return refuse("请求参数错误");
  if (SendRequestAndWait(function, *text) != 0) refuse(ErrorText().c_str());
}

// Unlike Submit, this returns the server's verdict to the caller. It waits twice for ready_: first
// to take the session, then for its return, which shows that the result has been stored.
OrderInsertResult TradeSession::InsertOrder(const TradeRequest& request) {
  {
    std::lock_guard lock(mu_);
    insertResult_ = {-1, "未连通服务器"};
  }
  {
    std::unique_lock lock(mu_);
    if (!running_ || !cv_.wait_for(lock, std::chrono::milliseconds(config_.timings.readyLimitMs), [&] { return ready_; }))
      return {-1, "前次请求尚未完成"};
    ready_ = false;
    request_ = request;
    request_.type = kRequestOrderInsert;
    requested_ = true;
  }
  cv_.notify_all();
  // The answer parser (or the failing builder) gives the session back; the result is then set.
  std::unique_lock lock(mu_);
  // One second more than the worker's own limit: with 10000 ms there, 11000 ms here. The worker's
  // time-out thus comes first, and its reason is what the caller gets.
  if (!cv_.wait_for(lock, std::chrono::milliseconds(config_.timings.answerLimitMs + 1000), [&] { return ready_; }))
    return {-1, "等待服务器应答超时"};
  return insertResult_;
}

// ---- the export side

int TradeSession::Submit(const TradeRequest& request, bool blocking, std::string_view busyText) {
  {
    std::unique_lock lock(mu_);
    // A request that may not block waits 1 ms, enough to see whether the session is free. A busy
    // session is reported through the error event, as the return value is 0 in both cases.
    const int waitMs = blocking ? config_.timings.readyLimitMs : 1;
    if (!running_ || !cv_.wait_for(lock, std::chrono::milliseconds(waitMs), [&] { return ready_; })) {
      lock.unlock();
      PostError(request.event, busyText);
      return 0;
    }
    ready_ = false;
    request_ = request;
    requested_ = true;
  }
  cv_.notify_all();
  return 0;
}

// Only observes the session and does not take it, so another request can start right after it
// returns true.
bool TradeSession::WaitUntilIdle(int timeoutMs) {
  std::unique_lock lock(mu_);
  return cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return ready_; });
}

}  // namespace kobaltrader
