// The order terminal's back end on 127.0.0.1: the trade, quote and depth
// links over TLS 1.3, a random-walk feed that moves the market, fills orders
// and pushes quotes, and the UDP quote feed.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "sim/corvord/desk.h"
#include "sim/corvord/market.h"
#include "sim/corvord/tls_server.h"
#include "sim/corvord/udp_quotes.h"
#include "sim/net.h"

namespace sim::corvord {

struct ServerOptions {
  uint16_t trade_port = 0, quote_port = 0, depth_port = 0;  // 0: free ports
  uint64_t seed = 1;
  // Heartbeats the back end sends on an idle link, and how long a link may stay silent.
  int heartbeat_ms = 20000;
  int idle_timeout_ms = 60000;
  // Feed period; 0 leaves the market still (tests step it by hand).
  int feed_ms = 500;
  WriteOptions writes;
  // The server certificate; made per run when none.
  std::shared_ptr<TlsIdentity> identity;
  // Logins with a certificate must present this one (SHA-256 fingerprint) when set;
  // otherwise any well-formed X.509 certificate is taken.
  std::string trusted_token_fingerprint;
  // The clock, "yyyy-mm-dd hh:mm:ss"; local time when empty.
  std::function<std::string()> now;
  // Contracts traded besides the demo's (an option, say).
  std::vector<Contract> extra_contracts;
};

enum class LinkKind { Trade, Quote, Depth };

class CorvordServer {
 public:
  CorvordServer(ServerOptions options, EventLog& log);
  ~CorvordServer();
  CorvordServer(const CorvordServer&) = delete;
  CorvordServer& operator=(const CorvordServer&) = delete;

  bool Start();
  void Stop();
  uint16_t TradePort() const { return trade_.Port(); }
  uint16_t QuotePort() const { return quote_.Port(); }
  uint16_t DepthPort() const { return depth_.Port(); }
  const std::string& Fingerprint() const { return identity_->Fingerprint(); }
  const TlsIdentity& Identity() const { return *identity_; }

  // Demo accounts: a personal '8' and a trader '2' account, the depth account.
  void AddAccount(Account a);
  void SetDepthAccount(std::string id, std::string password);
  void AddMessage(Message m);
  // Pushed to the trade links as they happen: a new message (to its account's
  // links, a bulletin to all) and an exchange's state.
  void PublishMessage(Message m);
  void SetExchangeState(char exchange, char state);

  Market& GetMarket() { return *market_; }
  // Runs f with the books under their lock.
  void WithDesk(const std::function<void(Desk&)>& f);

  // One feed step now; MoveMarket sets a contract's last price. Both push the
  // changed quotes and whatever fills they cause.
  void StepFeed();
  void MoveMarket(const std::string& code, double price);

  // UDP quotes go to 127.0.0.1:port from now on (0: off).
  void SetUdpTarget(uint16_t port);
  uint16_t UdpSourcePort() const { return udp_.LocalPort(); }
  // Sends one record of each layout for a contract now.
  void SendUdpRecords(const std::string& code);

  // Transfers started at the bank.
  void BankStarted(const std::string& account, const std::string& code, double amount);

  // Faults for tests.
  void SetSilent(bool on) { silent_ = on; }
  void DropAll();
  // A malformed package frame, then a frame of an unknown kind, on every link.
  void SendGarbage();
  void SetSplitWrites(bool on);
  // Links accepted from now on present a certificate the client has not pinned.
  void UseOtherCertificate(bool on);

  int HeartbeatsReceived() const { return heartbeats_; }
  int LoginsAccepted() const { return logins_; }
  // Command codes (group << 16 | protocol) of the packages received, in order (the latest 100,000 at most).
  std::vector<uint32_t> Received() const;

 private:
  struct Session;
  class SessionHandler;
  friend class SessionHandler;

  TlsServer::Factory Factory(LinkKind kind);
  void OnPackage(Session& s, const Package& p);
  void Login(Session& s, const Package& p);
  void Subscribe(Session& s, const Package& p);
  void Deliver(Session& s, const std::vector<Package>& replies);
  void Route(const DeskResult& r, Session* asker);
  void PushQuotes(const std::vector<std::string>& codes);
  void FeedLoop();
  std::string Now() const;

  ServerOptions opt_;
  EventLog& log_;
  std::shared_ptr<TlsIdentity> identity_, other_identity_;
  std::unique_ptr<Market> market_;
  TlsServer trade_, quote_, depth_;
  UdpQuoteSender udp_;

  mutable std::mutex desk_mu_;
  std::unique_ptr<Desk> desk_;  // guarded by desk_mu_
  std::string depth_account_ = "D0001", depth_password_ = "666666";
  int next_link_id_ = 1;  // guarded by desk_mu_

  mutable std::mutex sessions_mu_;
  std::vector<std::weak_ptr<Session>> sessions_;  // guarded by sessions_mu_
  std::vector<uint32_t> received_;                // guarded by sessions_mu_

  std::atomic<bool> silent_{false};
  std::atomic<int> heartbeats_{0}, logins_{0};
  std::atomic<bool> stopping_{false};
  std::mutex feed_mu_;
  std::condition_variable feed_cv_;
  std::thread feed_thread_;

  // --- strict login checks ---
 public:
  // Whether an accepted password login echoes the password in field 13 (a certificate login
  // never does).
  void SetEchoPassword(bool on) { echo_password_ = on; }
  // Requests that broke the protocol's rules (a PIN sent in field 13 of a certificate login),
  // each also written to the event log as "violation: ...".
  int Violations() const { return violations_; }

 private:
  void Violation(const std::string& what);
  std::atomic<bool> echo_password_{true};
  std::atomic<int> violations_{0};

  // --- scripted link faults ---
 public:
  // The next n requests of the command code (group << 16 | protocol) get no answer: neither
  // their replies nor the pushes they cause go out (the books still change).
  void DropAnswers(uint32_t command, int n = 1);
  // The next answer sent on a link of the kind goes out in a frame whose length is `delta`
  // bytes off the bytes that follow it; the link goes on with its next frames as usual.
  void SetBadAnswerLength(LinkKind kind, int delta);
  // The next answer sent on a link of the kind goes out cut short: its frame header (announcing
  // the whole body) and half the body. That link then sends nothing more but a heartbeat every
  // beat_ms (nothing at all when 0) until it closes; the requests it gets still change the books.
  void CutNextAnswer(LinkKind kind, int beat_ms);
  // The order's record again as it stood earlier: the status given and a stream number `back`
  // below the one it has now, pushed to its account's trade links.
  bool PushStaleOrder(const std::string& order_no, int status, int back = 1);
  // A record of an order the books never held: a copy of the order's with the number given (its
  // system and local numbers too), the status and the next stream number, pushed to the order's
  // account's trade links.
  bool PushUnissuedOrder(const std::string& like_order_no, const std::string& order_no, int status);
  // Closes the links of one kind only (a quote host restarting); the others stay.
  void DropLinks(LinkKind kind);
  // Field 15 (the login address) of every login received, in order.
  std::vector<std::pair<LinkKind, std::string>> LoginAddresses() const;

 private:
  bool AnswerDropped(uint32_t command);
  TlsServer& ServerOf(LinkKind kind);
  std::map<uint32_t, int> dropped_answers_;                   // guarded by sessions_mu_
  std::vector<std::pair<LinkKind, std::string>> login_addresses_;  // guarded by sessions_mu_
  std::atomic<int> bad_answer_length_[3] = {0, 0, 0};               // by LinkKind
  std::atomic<int> cut_answer_[3] = {-1, -1, -1};                    // beat_ms by LinkKind; -1: none
};

}  // namespace sim::corvord
