// One trading session: the network thread that owns the connection, receives and parses what the
// server sends and reconnects after a loss, and the request worker that sends one request at a
// time and waits until the network thread has parsed its answer. Results reach the host only as
// posted events whose records come from the block pool.
//
// The host's post function comes in at Start: the adapter runs as a shared library inside the
// host, and only the host's own window table can deliver to the host's windows.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <set>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "adapter/trade_connection.h"
#include "adapter/trade_event_poster.h"
#include "adapter/trade_log.h"
#include "adapter/trade_records.h"

namespace kobaltrader {

struct SessionTimings {
  int answerLimitMs = 60000;    // a request whose answer does not come fails with a time-out
  int readyLimitMs = 90000;     // a blocking export waits this long for the running request
  int reconnectPauseMs = 1000;
  int pollFirstMs = 4000;       // bank requests: pause before the first 4003 poll
  int pollNextMs = 2000;
  int pollLimitMs = 20000;
  int backgroundPollMs = 10000;     // a transfer whose outcome is unknown is asked for this often
  int backgroundLimitMs = 1800000;  // and for this long
};

struct SessionConfig {
  ServerSettings server;
  std::string investor;  // as the server knows it
  std::string password;
  SessionTimings timings;
  // Where report files go and the trade log lives (ends in '/'); empty: neither files nor log.
  std::string accountFolder;
  std::string logKey;  // the trade-log key text shared with the host

};

// The arguments of an order as the host gives them.
struct OrderArgs {
  std::string exchange, contract;
  int direction = 0;  // 0 sell, else buy (as the host's order panel passes it)
  int offset = 0;     // 0 open, 1 close, 2 close today
  int hedge = 1;      // non-zero speculation
  double price = 0;
  int volume = 0;
};

// What an export stores for the worker.
struct TradeRequest {
  int type = 0;                     // the request type; 0 none
  int function = 0;                 // the (first) function number sent
  std::vector<std::string> fields;  // data fields after investor and password
  std::uint32_t event = 0;          // the event whose error variant reports a failure
  // Single position (type 14): the filter.
  std::string contract;
  char posiDirection = 0, hedge = 0;
  // Order insert (type 5) and maximum volume (type 4): the order; cancel (type 6): the stored
  // order to cancel.
  OrderArgs order;
  CZentrikOrderField cancelled{};
  // Password change (type 11): kind 0 trading, 1 funds.
  int passwordKind = 0;
  std::string oldPassword, newPassword;
};

struct OrderInsertResult {
  int code = -1;      // 0 accepted, else the server's error code (-1 when it gave none)
  std::string text;   // the order number, or the error text (UTF-8)
};

inline constexpr int kRequestOrderInsert = 5;
inline constexpr int kRequestOrderCancel = 6;
inline constexpr int kRequestPassword = 11;
inline constexpr int kRequestSinglePosition = 14;
inline constexpr int kRequestContracts = 3;
inline constexpr int kRequestBankBalance = 17;
inline constexpr int kRequestBankToFutures = 19;
inline constexpr int kRequestFuturesToBank = 20;

class TradeSession : private TradeWireSink {
 public:
  TradeSession() = default;
  ~TradeSession() { Finalize(); }
  TradeSession(const TradeSession&) = delete;
  TradeSession& operator=(const TradeSession&) = delete;

  // Creates the pool, logs in and starts both threads; 0 when the login was answered with "Y",
  // else -1 with ErrorText saying why. Each successful start is a new login generation.
  int Start(const HostLink& host, const SessionConfig& config);
  // Ends both threads cooperatively, destroys the pool and clears the session. Safe to repeat.
  void Finalize();

  // The export side: takes the session for one request and hands it to the worker. A blocking
  // caller waits (bounded); a non-blocking one waits 1 ms and otherwise posts busyText (UTF-8)
  // with the request's error event. Returns 0 as the exports do.
  int Submit(const TradeRequest& request, bool blocking, std::string_view busyText);
  // Sends an order and waits (bounded) for its answer.
  OrderInsertResult InsertOrder(const TradeRequest& request);
  // Waits until no request is in flight (bounded); true when the session became free.
  bool WaitUntilIdle(int timeoutMs);

  // Posts a GBK text in a block with the event (LPARAM 0 when no block is left).
  void PostNotice(std::uint32_t event, std::string_view gbk) { PostText(event, gbk); }
  void PostValue(std::uint32_t event, std::intptr_t value) { Post(event, value); }
  // The margin-monitoring-centre account of this session, once an answer carried its password:
  // posted again at once, without asking the server.
  bool PostCachedCfmmc();
  // Hands a posted block back; anything the pool did not hand out is ignored.
  void FreeBlock(void* block);
  std::string ErrorText() const;  // UTF-8
  std::uint32_t Generation() const { return poster_.Generation(); }
  bool BankTransferEnabled() const { return bankEnabled_ != 0; }
  std::string TradeDate() const;
  std::string ConfirmDate() const;
  std::string CustomerName() const;
  std::string Investor() const { return config_.investor; }
  std::string SessionPassword() const { return Password(); }
  // The report file of this investor with the given suffix ("Account.txt", "Trade.txt", ...).
  std::string ReportPath(std::string_view suffix) const;
  // Writes (or appends to) that report file; false without an account folder or when it cannot be written.
  bool WriteReport(std::string_view suffix, std::string_view gbk, bool append) const;
  // The bank-transfer key of the login answer, which the bank list request carries.
  std::string BankKey() const;
  std::vector<std::pair<std::string, std::string>> Exchanges() const;  // code, trading code
  // An order price as the request carries it: with as many decimals as the contract's tick (from
  // the contract list) needs, at least two; a price that is not positive goes as 0.
  std::string OrderPriceField(std::string_view contract, double price) const;
  TradeBlockPool& Pool() { return poster_.Pool(); }

 private:
  enum State : int { kIdle = 0, kWaiting = 1, kAnswered = 2 };

  void NetworkThread();
  void WorkerThread();
  int SendRequestAndWait(int function, const std::string& text);
  int SendRequest(int function, const std::vector<std::string>& fields);
  void RunRequest(const TradeRequest& r);
  void RunBankRequest(const TradeRequest& r);
  void RunCancel(const TradeRequest& r);
  void RunPasswordChange(const TradeRequest& r);
  struct UnknownTransfer {
    long long serial = 0;
    int type = 0;
    std::chrono::steady_clock::time_point since, lastPoll;
  };
  bool TakeDueTransferPoll(UnknownTransfer* due);
  void PollUnknownTransfer(const UnknownTransfer& t);
  // Called with mu_ held: the account folder's list follows unknownTransfers_.
  void KeepUnknownTransfers() const;
  static std::string UnknownTransferText(long long serial, bool final = false);
  void PostCancelError(const TradeRequest& r, std::string_view gbk);
  std::string Password() const;
  void SetState(int s);
  void SetError(std::string_view utf8);
  void SignalReady();

  bool Post(std::uint32_t event, std::intptr_t lParam) { return poster_.Post(event, lParam); }
  void PostRecord(std::uint32_t event, const void* data, std::size_t size, bool listItem) {
    poster_.PostRecord(event, data, size, listItem);
  }
  void PostText(std::uint32_t event, std::string_view gbk);
  void PostError(std::uint32_t event, std::string_view utf8) { PostText(event | kEventError, ToGbk(utf8)); }
  void PostConnectionState(int state);
  // The report record: the file name with its NUL, then two doubles (both `value`).
  void PostReport(std::uint32_t event, const std::string& path, double value = 0);
  static std::string ToGbk(std::string_view utf8);

  void OnAnswer(const std::vector<std::string_view>& messages, bool final) override;
  void OnPush(std::string_view message) override;
  void OnInformation(std::string_view message) override;
  bool FirstSightOfFill(const CZentrikTradeField& trade);
  void ParseLogin(std::string_view line);
  void ParseLine(int function, std::string_view line, bool final);
  void ParseTransferPoll(std::string_view line);

  SessionConfig config_;
  TradeEventPoster poster_;
  TradeConnection conn_;
  std::thread network_, worker_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> running_{false};

  mutable std::mutex mu_;  // guards the fields below and the hand-over waits
  std::condition_variable cv_;
  int state_ = kIdle;
  int pending_ = 0;
  bool ready_ = false;      // ReadyEvent: set when no request is stored or in flight
  bool parsing_ = false;    // the network thread is parsing a final answer
  bool readyAfterParse_ = false;  // a parser gave the session back; ready_ follows the answer
  bool requested_ = false;  // RequestEvent
  TradeRequest request_;
  std::string error_;       // UTF-8
  std::string tradeDate_, customerName_, confirmDate_, bankKey_;
  // Fills posted to the host, by trading day, fill number and side: a push repeated by the
  // server is the same fill, not a new one.
  std::set<std::string> postedFills_;
  TradeLog log_;
  CZentrikCfmmcField cfmmc_{};  // guarded by mu_; no password: nothing cached
  std::atomic<int> bankEnabled_{0};
  std::atomic<long long> transferSerial_{0};
  std::vector<std::pair<std::string, std::string>> exchanges_;
  std::map<std::string, double> ticks_;  // contract code -> price tick, from the contract list
  std::vector<UnknownTransfer> unknownTransfers_;  // accepted transfers whose outcome is still unknown
  TradeRequest current_;  // the request the worker runs; read by the parsers while it waits
  OrderInsertResult insertResult_;
  bool cancelRefused_ = false;
};

}  // namespace kobaltrader
