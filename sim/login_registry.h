// Quote-account checks shared by the dispatcher, information and real-time
// servers: passwords, the login tickets the dispatcher hands out, and the
// same-name rule (a newer login pushes the older sessions of that user out).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "sim/market_model.h"
#include "sim/wire.h"

namespace sim {

class LoginRegistry {
 public:
  LoginRegistry(MarketModel& model, uint64_t seed) : model_(model), rng_(seed) {}

  struct Verdict {
    bool ok = false;
    std::string refusal;  // UTF-8
    Account account;
  };
  // user and password as they came in the login body.
  Verdict Check(const std::string& user, const std::string& password, const CivilTime& utc_now) const;
  // The tickets of a user: made at the user's first login of the run, the same
  // afterwards, so that a saved login answer keeps working.
  Tickets TicketsFor(const std::string& user);
  bool TicketsMatch(const std::string& user, const Tickets& t) const;

  // Same-name rule. The kickers are called without the registry's lock.
  using Kicker = std::function<void(uint64_t conn, const std::string& new_peer)>;
  void SetKickers(Kicker info, Kicker realtime);
  void SetKickSameName(bool on);
  void InfoLoggedIn(const std::string& user, const std::string& peer, uint64_t conn);
  void InfoClosed(uint64_t conn);
  // A real-time login carries no user: it belongs to the user who last logged
  // in to the information server from the same address. Returns that user.
  std::string RealtimeLoggedIn(const std::string& peer, uint64_t conn);
  void RealtimeClosed(uint64_t conn);
  // Pushes every session of the user out, as a newer login would.
  void KickUser(const std::string& user, const std::string& new_peer = "127.0.0.1");

 private:
  MarketModel& model_;
  mutable std::mutex mu_;
  std::mt19937_64 rng_;
  std::map<std::string, Tickets> tickets_;
  std::map<uint64_t, std::string> info_users_;      // info connection -> user
  std::map<uint64_t, std::string> realtime_users_;  // real-time connection -> user
  std::map<std::string, std::string> peer_users_;   // address -> last user logged in from it
  Kicker kick_info_, kick_realtime_;
  bool kick_same_name_ = true;
};

}  // namespace sim
