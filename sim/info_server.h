// The dispatcher and the information server. Both take the quote login; the
// dispatcher answers the first login phase (naming the information server and
// handing out the login tickets) and password changes, the information server
// takes either login form and then answers the file downloads, the version
// check, name tables and every information request (info_answers.h).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "sim/frame.h"
#include "sim/link_handler.h"
#include "sim/login_registry.h"
#include "sim/market_model.h"
#include "sim/net.h"

namespace sim {

enum class InfoRole { Dispatcher, Information };

struct InfoOptions {
  std::vector<Codec> codecs{Codec::Lzw};  // the information link decodes LZW only
  WriteOptions writes;
  int idle_timeout_ms = 180000;
  bool silent = false;                    // accept and read, never answer
  size_t max_payload = 0;                 // cap on one frame's payload; 0: the codec's limit
  size_t max_bars = 4000;                 // bars in one answer at most
  uint8_t server_ip[4] = {127, 0, 0, 1};  // the address the login answer names
  uint64_t seed = 1;
};

class InfoServer {
 public:
  InfoServer(InfoRole role, MarketModel& model, LoginRegistry& logins, EventLog& log, InfoOptions opt);
  ~InfoServer();

  bool Start(uint16_t port);
  void Stop();
  uint16_t Port() const { return tcp_.Port(); }

  void SetOptions(const InfoOptions& opt);
  InfoOptions Options() const;

  // Replaces the answer to requests of one code: the hook gets the request
  // body and returns the bytes to send as they are (broken frames included),
  // or nullopt for the normal answer. A null hook removes it.
  using AnswerHook = std::function<std::optional<Bytes>(const Bytes& body)>;
  void SetAnswerHook(uint8_t code, AnswerHook hook);

  struct SessionInfo {
    uint64_t id = 0;
    bool logged_in = false;
    std::string user;
    int heartbeats = 0, requests = 0;
  };
  std::vector<SessionInfo> Sessions() const;

  // To every logged-in session: a code-2 notice, or raw bytes (optionally closing after).
  void Notice(uint8_t level, const std::string& text);
  void PushRaw(const Bytes& bytes, bool close_after = false);
  // A newer login of the same user elsewhere: a notice, then the link closes.
  void KickOut(uint64_t conn, const std::string& new_peer);

 private:
  struct Session;
  class Handler;
  AnswerHook Hook(uint8_t code) const;

  InfoRole role_;
  MarketModel& model_;
  LoginRegistry& logins_;
  EventLog& log_;
  std::string name_;
  mutable std::mutex mu_;
  InfoOptions opt_;                      // guarded by mu_
  std::map<uint8_t, AnswerHook> hooks_;  // guarded by mu_
  SessionTable<Session> sessions_;
  TcpServer tcp_;
};

// A code-2 body: two unused bytes, the level, the text (GBK, at most 255
// bytes) and its terminating zero.
Bytes NoticeBody(uint8_t level, const std::string& text_utf8);

}  // namespace sim
