// The session: sends each prepared request on the trade link under the one-request-at-a-time
// rule, shows the state of every request in the status line, notices a broken link and
// reconnects after a five-second countdown, then checks the clients again. GUI thread only.
#pragma once

#include <deque>
#include <string>

#include "onlinetrade/protocol/packet_cipher.h"
#include "onlinetrade/protocol/session_model.h"
#include "onlinetrade/protocol/trade_defs.h"
#include "onlinetrade/protocol/trade_link.h"

namespace deltrex {

// A request is overdue after this many seconds without an answer.
inline constexpr double kAnswerTimeoutSeconds = 8;

class TradeSession {
 public:
  TradeSession(TROperator& op, SessionModel& model, SessionHost& host, TradeLink& link,
               const PacketCipherSettings& cipher = DeploymentCipherSettings());

  // Sends the request prepared in op (function number and body); false when refused.
  bool SendRequest();
  bool SendCountedRequest(int count);

  // Trade link events.
  void TradeSocketSessionConnected(int errorCode);
  void TradeSocketSessionClosed(int errorCode);
  void TradeSocketError();

  // Double click on the trade address panel: asks, then restarts the program for another site.
  void pnlTradeIpDblClick();

  // The reconnect countdown: the program calls it every second while ReconnectTimerEnabled().
  void TimrReconnectTimer();
  bool ReconnectTimerEnabled() const { return reconnectEnabled_; }
  int ReconnectTag() const { return reconnectTag_; }

  // The main timer's state: while it is disabled (before the window is complete, while it
  // closes) link breaks are ignored; during a tick they wait and are acted on when it ends.
  void SetSystemTimerEnabled(bool enabled) { systemTimerEnabled_ = enabled; }
  void BeginTimerTick();
  void EndTimerTick();

  // Whether the request sent last is overdue now.
  bool AnswerOverdue() const;

  int& SequenceCounter() { return sequence_; }
  TradeConnectSettings ConnectSettings() const;

 private:
  bool Send(const int* count);
  void Status(char kind, std::string text);
  void LinkBroken(std::string text, const char* countdownLead);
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
  struct LinkEvent {
    bool closed;
    int error;
  };
  std::deque<LinkEvent> heldEvents_;
};

// --- connection settings shared with the login window ---
// The trade link's settings from the session record (address, port and proxy).
TradeConnectSettings ConnectSettingsOf(const TROperator& op);

}  // namespace deltrex
