// The simulated brokerage trade back end: takes a client's hello (the tag "ZKTR1" and its
// session key wrapped with the back end's RSA key), answers with a frame that begins with its
// server tag, then serves '|' requests by function number over DES-CBC frames, compressed when
// that is shorter. Contracts and prices come from the quote model, so fills follow the market.
// Tests reach every kind of server message through the Send* calls.
#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "sim/market_model.h"
#include "sim/net.h"
#include "sim/trade_codec.h"

namespace sim {

struct TradeAccount {
  std::string investor, password;  // as the client sends them
  std::string name = "模拟客户";   // UTF-8
  // The statement of the day before awaits the client's confirmation once per trade date.
  bool settlementToConfirm = false;
  // The demo book: a long position held from before today on a traded contract and a resting
  // closing order against it, made at the account's first login.
  bool demoBook = false;
  // The fund password (6024) is the account's own, apart from the trading password.
  std::string fund_password = "fund-pw";
};

struct TradeServerOptions {
  std::vector<TradeAccount> accounts;
  WriteOptions writes;
  // Orders priced beyond the previous close +- this percentage (on the tick grid) are refused
  // as a broker refuses them; 0 sets no limits.
  double price_limit_percent = 0;
  // Orders for an instrument whose group is not in a session at the model's time are refused.
  bool refuse_when_closed = false;
  // Checks once a second which exchanges opened and announces each to the logged-in clients.
  bool announce_openings = false;
  // A bank-futures transfer completes this long after its request; until then its 4003 polls
  // answer "in progress" (a real bank may take longer than the client polls).
  int transfer_delay_ms = 0;
  // Non-zero: the RSA key pair and the server tag follow from this seed, so that the back end
  // started again with it is the one its clients were deployed for; 0: new ones per run.
  uint64_t key_seed = 0;
};

class TradeServer {
 public:
  TradeServer(MarketModel& model, EventLog& log, TradeServerOptions opt);
  ~TradeServer();
  TradeServer(const TradeServer&) = delete;
  TradeServer& operator=(const TradeServer&) = delete;

  // False when the port cannot be had or no key pair could be made.
  bool Start(uint16_t port);
  void Stop();
  uint16_t Port() const { return tcp_.Port(); }

  // Made per run: what the client's settings must hold.
  Bytes PublicKeyDer() const { return public_der_; }
  std::array<uint8_t, 4> Tag() const { return tag_; }

  // To every logged-in client: a frame with this text (GBK, messages ended by NUL as the client
  // reads them), or a frame whose length field is `length`. Returns the clients reached.
  int SendText(const std::string& text, bool allowCompress = true);
  int SendLength(uint16_t length);
  // Scripted behaviour for the client's session tests.
  // Requests are recorded but never answered while silent.
  void SetSilent(bool silent);
  // Requests with this function number are recorded but never answered; 0 ends it.
  void SetSilentFunction(int function);
  // Logins are refused while set (a reconnection's silent re-login included).
  void SetRefuseLogins(bool refuse);
  // Aborts every client connection, as a lost line would; returns the connections dropped.
  int DropConnections();
  // Requests with this function number are refused with the text (UTF-8); 0 ends it.
  void RefuseFunction(int function, std::string text);
  // Sends 'K' to every logged-in client: another user took the account.
  int Kick();
  // The next 4003 polls answer with these data rows in turn ("serial|state|kind|amount|..."),
  // then as usual; transfers asked for while rows remain carry serial 1.
  void ScriptPollAnswers(std::vector<std::string> rows);

  // Sends the opening of an exchange to every logged-in client as a seat-status push
  // "S|seat|1|exchange|" (seat: its place in the trading-code answer, from 1), a kind the
  // client may act on and otherwise passes over. Returns the clients reached.
  int AnnounceOpening(const std::string& exchange);

  // Waits until `n` logged-in clients are there; false on time-out.
  bool WaitForLogins(int n, int timeout_ms);

  // What came in: the first hello's bytes, request texts and keep-alives.
  Bytes LastHello() const;
  std::vector<std::string> Requests() const;
  int KeepAlives() const;
  bool WaitForKeepAlives(int n, int timeout_ms) const;
  bool WaitForRequests(size_t n, int timeout_ms) const;
  // Requests the back end refused because they break its protocol (a second request while one is
  // unanswered, a wrong field count, a price out of the money form, a bank list without its key),
  // each as "6014: while 6012 is still unanswered"; logged as well.
  std::vector<std::string> Breaches() const;

  struct Session;

 private:
  class Handler;
  friend class Handler;
  std::vector<std::string> Answer(Session& s, const std::vector<std::string>& f);
  // What makes a request unreadable to a server that keeps to the protocol; empty when none.
  std::string FormatBreach(const Session& s, const std::vector<std::string>& f) const;
  // The day and time the back end stamps: the market's (China Standard Time).
  CivilTime MarketTime() const;
  std::string Login(Session& s, const std::vector<std::string>& f);
  std::string OrderInsert(Session& s, const std::vector<std::string>& f, std::string* push);
  std::vector<std::string> Contracts();
  // The login's status flag: "1" while the account's statement of this date is unconfirmed.
  std::string SettlementFlag(const TradeAccount& a, const std::string& date);
  void ConfirmSettlement(const Session& s);
  // The refusal of an order that breaks the price limits or comes while its exchange is closed;
  // empty when it may go on.
  std::string OrderRulesRefusal(const std::string& code, double price) const;
  void WatchOpenings();
  // Strict-server checks and answers kept apart from the request switch.
  std::string TickRefusal(const std::string& code, double price);
  std::string PriceText(const std::string& code, double price);
  std::string BankRow(const std::string& investor);
  // The query page's answers kept apart: a password change (6023 trading, 6024 fund password,
  // the current one checked) and the money flow of the demo account. Called with mu_ held.
  std::string ChangePassword(const Session& s, int fn, const std::vector<std::string>& f);
  std::vector<std::string> MoneyFlowRows(const std::string& investor);
  // The account's trading password as it stands after changes.
  std::string CurrentPassword(const TradeAccount& a);
  std::string NewTransfer(const std::string& kind);
  std::string TransferPoll(const std::string& serial);
  // The account's book: the demo position and order, the held lots per side and what may be
  // closed. Called with mu_ held, except SeedDemoBook.
  void SeedDemoBook(const TradeAccount& a);
  std::vector<std::string> PositionRows(const std::string& investor);
  std::string MaxVolumeRow(const std::string& investor, const std::vector<std::string>& f);
  void FillCrossedOrders();

  MarketModel& model_;
  EventLog& log_;
  TradeServerOptions opt_;
  TradeKeyPair keys_;
  Bytes public_der_;
  std::array<uint8_t, 4> tag_{};

  mutable std::mutex mu_;
  mutable std::condition_variable cv_;
  std::vector<std::weak_ptr<Session>> sessions_;  // guarded by mu_
  Bytes last_hello_;                               // guarded by mu_
  std::vector<std::string> requests_;              // guarded by mu_
  std::vector<std::string> breaches_;              // guarded by mu_
  int keep_alives_ = 0;                            // guarded by mu_
  uint64_t next_order_ = 1;                        // guarded by mu_
  bool silent_ = false;                            // guarded by mu_
  bool refuse_logins_ = false;                     // guarded by mu_
  int silent_function_ = 0;                        // guarded by mu_
  std::vector<std::string> poll_rows_;             // guarded by mu_
  std::set<std::string> confirmed_;                // "investor|date"; guarded by mu_
  int refused_function_ = 0;                       // guarded by mu_
  std::string refusal_text_;                       // guarded by mu_
  struct Transfer {
    std::string kind;  // "4" balance, "1" bank to futures, "2" futures to bank
    std::chrono::steady_clock::time_point done;
  };
  std::map<long long, Transfer> transfers_;  // by serial; guarded by mu_
  long long next_serial_ = 1;               // guarded by mu_
  // Changed passwords by "investor|function" (6023 trading, 6024 fund); guarded by mu_.
  std::map<std::string, std::string> passwords_;

  struct Order {
    std::string exchange, code, no;
    char direction = '0', offset = '0', hedge = '0', status = 'a';
    int volume = 0, traded = 0;
    double price = 0, fill_price = 0;
  };
  std::map<std::string, std::vector<Order>> orders_;  // by investor; guarded by mu_
  // The order's push: its state, fill and price.
  std::string OrderPush(const Order& o);
  struct Held {
    std::string code;
    char side = '0';  // '0' long, '1' short
    int volume = 0;
    double average = 0;
  };
  std::map<std::string, std::vector<Held>> held_;  // from before today, by investor; guarded by mu_
  std::set<std::string> seeded_;                   // investors with their demo book; guarded by mu_
  // Lots of a contract the account may still open: 12 less what it held before today and what it
  // holds or has working in today's opening orders of it.
  static int OpenableLots(const std::vector<Order>& orders, const std::vector<Held>& held, const std::string& code);

  std::mutex watch_mu_;
  std::condition_variable watch_cv_;
  bool watch_stop_ = false;  // guarded by watch_mu_
  std::thread watcher_;

  TcpServer tcp_;
};

}  // namespace sim
