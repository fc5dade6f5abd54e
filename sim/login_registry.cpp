/*
 * Decides who may log in and tracks which connection belongs to which user. An information login
 * records the user under its address, and a later real-time login from that address takes the user
 * from there. One mutex guards the tickets, the maps and the kickers.
 */
#include "sim/login_registry.h"

namespace sim {

LoginRegistry::Verdict LoginRegistry::Check(const std::string& user, const std::string& password,
                                            const CivilTime& utc_now) const {
  return model_.Read([&](const ModelData& d) {
    Verdict v;
    const Account* a = d.FindAccount(user);
    if (!a || user.empty() || a->password != password) {
      v.refusal = "用户名或密码错误。";
    } else if (!a->refusal.empty()) {
      // The account's own refusal shows only after the right password was given.
      v.refusal = a->refusal;
    } else if (a->rights_until < Yyyymmdd(utc_now)) {
      // Dates compare as yyyymmdd numbers, so an account still works on its last day.
      v.refusal = "帐号已过期。";
    } else {
      v.ok = true;
      v.account = *a;
    }
    return v;
  });
}

Tickets LoginRegistry::TicketsFor(const std::string& user) {
  std::lock_guard lock(mu_);
  auto it = tickets_.find(user);
  if (it != tickets_.end()) return it->second;
  Tickets t{uint32_t(rng_()), uint16_t(rng_()), uint32_t(rng_())};
  tickets_[user] = t;
  return t;
}

bool LoginRegistry::TicketsMatch(const std::string& user, const Tickets& t) const {
  std::lock_guard lock(mu_);
  auto it = tickets_.find(user);
  return it != tickets_.end() && it->second == t;
}

void LoginRegistry::SetKickers(Kicker info, Kicker realtime) {
  std::lock_guard lock(mu_);
  kick_info_ = std::move(info);
  kick_realtime_ = std::move(realtime);
}

void LoginRegistry::SetKickSameName(bool on) {
  std::lock_guard lock(mu_);
  kick_same_name_ = on;
}

void LoginRegistry::InfoLoggedIn(const std::string& user, const std::string& peer, uint64_t conn) {
  bool kick;
  {
    std::lock_guard lock(mu_);
    kick = kick_same_name_;
  }
  // Runs before the new connection is recorded, or it would be pushed out too, and outside the
  // lock, which KickUser takes itself.
  if (kick) KickUser(user, peer);
  std::lock_guard lock(mu_);
  info_users_[conn] = user;
  peer_users_[peer] = user;
}

void LoginRegistry::InfoClosed(uint64_t conn) {
  std::lock_guard lock(mu_);
  // The address entry stays, so a real-time login after this still finds the user.
  info_users_.erase(conn);
}

std::string LoginRegistry::RealtimeLoggedIn(const std::string& peer, uint64_t conn) {
  std::lock_guard lock(mu_);
  auto it = peer_users_.find(peer);
  std::string user = it == peer_users_.end() ? std::string() : it->second;
  realtime_users_[conn] = user;
  return user;
}

void LoginRegistry::RealtimeClosed(uint64_t conn) {
  std::lock_guard lock(mu_);
  realtime_users_.erase(conn);
}

void LoginRegistry::KickUser(const std::string& user, const std::string& new_peer) {
  std::vector<uint64_t> info, realtime;
  Kicker ki, kr;
  {
    std::lock_guard lock(mu_);
    for (const auto& [c, u] : info_users_)
      if (u == user) info.push_back(c);
    for (const auto& [c, u] : realtime_users_)
      if (u == user) realtime.push_back(c);
    // Entries go before the kickers run, so a second kick does not pick the same connections
    // again.
    for (uint64_t c : info) info_users_.erase(c);
    for (uint64_t c : realtime) realtime_users_.erase(c);
    ki = kick_info_;
    kr = kick_realtime_;
  }
  if (ki)
    for (uint64_t c : info) ki(c, new_peer);
  if (kr)
    for (uint64_t c : realtime) kr(c, new_peer);
}

}  // namespace sim
