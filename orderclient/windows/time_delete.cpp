/*
 * Keeps order keys grouped by contract and, on a tick, looks the collected keys up again through
 * the host and cancels the orders it still finds. A key whose order is gone is skipped.
 */
#include "orderclient/windows/time_delete.h"

#include <vector>

#include "orderclient/share/dictionaries.h"

namespace corvord {

void TTimeDelete::Register(TOrderRec& order) {
  if (order.OrderStatus == "8") return;
  if (IsWorkingStatus(order.OrderStatus.view())) Add(order);
  else Remove(order);
}

void TTimeDelete::Add(TOrderRec& order) { register_[order.Commodity.str()].insert(order.Key.str()); }

void TTimeDelete::Remove(TOrderRec& order) {
  auto it = register_.find(order.Commodity.str());
  if (it == register_.end()) return;
  it->second.erase(order.Key.str());
  if (it->second.empty()) register_.erase(it);
}

std::size_t TTimeDelete::Count() const {
  std::size_t n = 0;
  for (const auto& [code, keys] : register_) n += keys.size();
  return n;
}

void TTimeDelete::OnTick() {
  // Taken out first: a cancel may change the order and register it again for the next round.
  std::vector<std::string> keys;
  for (const auto& [code, set] : register_) keys.insert(keys.end(), set.begin(), set.end());
  register_.clear();
  for (const std::string& key : keys)
    if (TOrderRec* order = host_.FindOrder(key)) CancelOne(*order);
}

void TTimeDelete::CancelOne(TOrderRec& order) {
  // OnTick has emptied the register by now, so this matters for an order that an earlier cancel in
  // the same round registered again.
  Remove(order);
  order.AutoCancelled = 1;
  host_.CancelOrder(order);
}

}  // namespace corvord
