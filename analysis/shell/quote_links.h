// The two quote-server clients as the main frame drives them: the information client
// (TNormalClnt) and the real-time client (TRealDataClnt), the factory that makes new ones, and
// the connector that runs the blocking part of a silent reconnection away from the GUI thread.
//
// Clients are made, installed, driven and destroyed on the GUI thread. Only the connector's
// worker touches a client in between, while no other code can reach it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "analysis/core/earray.h"
#include "analysis/core/market_records.h"
#include "platform/wintypes.h"

namespace zenterm {

class IInfoLink {
 public:
  virtual ~IInfoLink() = default;
  // Becomes the process-wide client that the market store and the data series ask.
  virtual void Install() = 0;
  // 0 logged in; 1 dispatcher unreachable or no saved account; 2 information server
  // unreachable; 3 network failure; 4 refused (NoticeText holds the server's text).
  virtual int Login(plat::HWND dialog, bool useSavedAccount) = 0;
  // 0 current; 1 the updater was started; other values a failure.
  virtual int CheckVersion(plat::HWND dialog) = 0;
  virtual int UpdateMarketInfo(plat::HWND dialog) = 0;
  virtual int StartAsync() = 0;
  virtual int SendHeartbeat() = 0;
  virtual bool SocketOpen() const = 0;
  // From the GUI thread while another thread runs Login, CheckVersion or UpdateMarketInfo: the
  // user gave the login up; the blocking call returns at once with a failure.
  virtual void Abort() = 0;
  virtual std::string NoticeText() const = 0;   // UTF-8
  virtual void RequestNameTable(int market) = 0;
  virtual void RequestNews(int olderFlag, int category) = 0;
  virtual void RequestSysMessages() = 0;
  virtual void RequestStaticInfo(std::unique_ptr<EArray<STKMS>> list) = 0;
};

class IRealtimeLink {
 public:
  virtual ~IRealtimeLink() = default;
  // The blocking connect and login (with time-outs), safe on a worker thread while nothing else
  // reaches the client, then the switch to notices on the GUI thread, to which the notices
  // belong. False with the link closed.
  virtual bool Login(const std::string& userName) = 0;
  virtual bool StartNotices() = 0;
  // From the GUI thread while another thread runs Login: Login returns false at once.
  virtual void Abort() = 0;
  virtual int SendHeartbeat() = 0;
  // Takes the list; newCount new keys lead it.
  virtual int Subscribe(std::unique_ptr<EArray<STKMS>> list, int newCount, int flag) = 0;
  // The list of the last subscription, or null.
  virtual const EArray<STKMS>* Subscription() const = 0;
  virtual std::uint32_t LastActivity() const = 0;   // tick count
  virtual bool SlowNetwork() const = 0;
  virtual bool SocketOpen() const = 0;
};

// Makes new, unconnected clients; null when one cannot be made.
class IQuoteLinkFactory {
 public:
  virtual ~IQuoteLinkFactory() = default;
  virtual std::unique_ptr<IInfoLink> NewInfoClient() = 0;
  virtual std::unique_ptr<IRealtimeLink> NewRealtimeClient() = 0;
};

// One silent reconnection attempt on new, unconnected clients (either may be null). The worker
// logs the information client in (it stays blocking until StartAsync) and then the real-time
// client (blocking until StartNotices): each connection it opens is a login, and no other. The
// clients go back to the GUI thread whatever happened, so that they are switched to notices or
// destroyed there.
struct LinkAttempt {
  std::unique_ptr<IInfoLink> info;
  std::unique_ptr<IRealtimeLink> realtime;
  std::string userName;       // the quote account, for the real-time login
  int infoResult = -1;        // Login's result; -1 not tried
  bool realtimeLoggedIn = false;
};

class ILinkConnector {
 public:
  virtual ~ILinkConnector() = default;
  // Logs the information client in (without a dialog, without the saved account) and, unless
  // that failed, the real-time client. done gets the result on the GUI thread. False, with
  // nothing started, while an attempt is still running.
  virtual bool Start(LinkAttempt attempt, std::function<void(LinkAttempt)> done) = 0;
  virtual bool Busy() const = 0;
};

// Runs the blocking calls of one attempt in the order above.
void RunLinkAttempt(LinkAttempt& attempt);

// The connector of the program: one worker thread per attempt. Results reach the GUI thread
// through the worker's hand-over; destroying the connector waits for a running attempt and
// drops its result.
std::unique_ptr<ILinkConnector> MakeThreadLinkConnector();

}  // namespace zenterm
