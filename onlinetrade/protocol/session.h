// The session: sends each prepared request on the trade link under the one-request-at-a-time
// rule, shows the state of every request in the status line, notices a broken link and
// reconnects after a five-second countdown, then checks the clients again and has the orders,
// holdings and funds asked for anew. A request the broken link never answered is released, and
// an order among them is reported as of unknown outcome. GUI thread only.
#pragma once

#include <memory>
#include <string>

#include "onlinetrade/protocol/packet_cipher.h"
#include "onlinetrade/protocol/session_model.h"
#include "onlinetrade/protocol/trade_defs.h"
#include "onlinetrade/protocol/trade_link.h"

namespace deltrex {

// A request is overdue after this many seconds without an answer.
inline constexpr double kAnswerTimeoutSeconds = 8;
// An order's outcome stays in the status line this long against the queries that follow it.
inline constexpr double kOrderOutcomeSeconds = 5;

// Requests that place or cancel an order: their outcome is what the trader waits for.
bool IsOrderRequest(TFunctionNumber fn);
// Whether the order outcome shown at the model's OrderOutcomeAt still holds the status line.
bool OrderOutcomeHeld(const SessionModel& m, double timeOfDay);

class TradeSession {
 public:
  TradeSession(TROperator& op, SessionModel& model, SessionHost& host, TradeLink& link,
               const PacketCipherSettings& cipher = DeploymentCipherSettings());
  ~TradeSession();
  TradeSession(const TradeSession&) = delete;
  TradeSession& operator=(const TradeSession&) = delete;

  // Sends the request prepared in op (function number and body); false when refused.
  bool SendRequest();
  bool SendCountedRequest(int count);

  // Trade link events.
  void TradeSocketSessionConnected(int errorCode);
  void TradeSocketSessionClosed(int errorCode);
  void TradeSocketError();

  // Offers another trade server: asks, then restarts the program at its login window.
  void OfferServerSwitch();

  // The reconnect countdown: the program calls it every second while ReconnectTimerEnabled().
  // Its last second starts the connect, which runs off the GUI thread; the outcome comes back
  // as a connected or closed event.
  void ReconnectTick();
  bool ReconnectTimerEnabled() const { return reconnectEnabled_; }
  int ReconnectTag() const { return reconnectTag_; }

  // The main timer's state: while it is disabled (before the window is complete, while it
  // closes) link breaks are ignored. A break during a tick shows at once; its countdown, and a
  // reconnect's client checks, wait until the tick ends.
  void SetSystemTimerEnabled(bool enabled) { systemTimerEnabled_ = enabled; }
  void BeginTimerTick();
  void EndTimerTick();

  // Whether the request sent last is overdue now.
  bool AnswerOverdue() const;
  // The request the status line names while waiting: an order not answered yet, else the
  // request sent last.
  TFunctionNumber AwaitedFunction() const;
  // The request sent last will get no answer (time-out or a lost link): an order among them is
  // marked of unknown outcome and the orders are asked for again.
  void AnswerLost();
  // A send or line test the link did not take: the link counts as broken.
  void LinkFailed();

  int& SequenceCounter() { return sequence_; }
  TradeConnectSettings ConnectSettings() const;

 private:
  bool Send(const int* count);
  void Status(char kind, std::string text);
  void ShowWaiting(TFunctionNumber fn);
  void LinkBroken(std::string text, const char* countdownLead);
  void StartCountdown();
  void ConnectEnded(int error);
  void CheckClientsAgain();
  void SendClientCheck(int clientNo, const std::string& password);

  TROperator& op_;
  SessionModel& model_;
  SessionHost& host_;
  TradeLink& link_;
  const PacketCipherSettings& cipher_;
  int sequence_ = 0;   // RequestSequenceNo
  int reconnectTag_ = 0;
  bool reconnectEnabled_ = false;
  bool systemTimerEnabled_ = true;
  bool inTick_ = false;
  // What waits for the end of the tick: the countdown's start, a reconnect's outcome.
  bool countdownHeld_ = false;
  bool checksHeld_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The trading day the login answer gave (YYYYMMDD), which the back end files today's orders
// and fills under; the machine's date when the answer gave none. Across midnight or a time
// zone the two differ.
int TradingDay(const TROperator& op, int machineToday);

// --- connection settings shared with the login window ---
// The trade link's settings from the session record (address, port and proxy).
TradeConnectSettings ConnectSettingsOf(const TROperator& op);

}  // namespace deltrex
