// Timed cancellation: orders registered now are cancelled at the next one-second round, each
// once, with the automation-cancel mark. The spread engine registers its first-leg orders here.
// Main thread only; the owner runs OnTick from its one-second timer.
#pragma once

#include <map>
#include <set>
#include <string>

#include "orderclient/windows/auto_host.h"

namespace corvord {

class TTimeDelete {
 public:
  explicit TTimeDelete(AutoHost& host) : host_(host) {}
  TTimeDelete(const TTimeDelete&) = delete;
  TTimeDelete& operator=(const TTimeDelete&) = delete;

  // Nothing while the order is still being sent ("8"); a working order is registered, any
  // other removed.
  void Register(TOrderRec& order);
  void Add(TOrderRec& order);
  void Remove(TOrderRec& order);
  void OnTick();
  std::size_t Count() const;

 private:
  void CancelOne(TOrderRec& order);
  AutoHost& host_;
  // Contract -> order keys; the records stay the order table's, which may drop them.
  std::map<std::string, std::set<std::string>> register_;
};

}  // namespace corvord
