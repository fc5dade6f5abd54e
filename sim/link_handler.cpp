/*
 * Each complete request reaches OnRequest before a broken frame is looked for. Only complete
 * requests refresh the idle clock that OnTick checks, so a trickle of partial bytes does not keep
 * a link open.
 */
#include "sim/link_handler.h"

namespace sim {

void LinkHandler::OnBytes(Connection& c, std::span<const uint8_t> bytes) {
  reader_.Feed(bytes);
  while (auto r = reader_.Next()) {
    last_activity_ = Steady::now().time_since_epoch().count();
    if (!OnRequest(c, *r)) {
      c.Abort();
      return;
    }
  }
  if (reader_.Failed()) {
    Log("bad frame: " + reader_.Error());
    c.Abort();
  }
}

void LinkHandler::OnTick(Connection& c) {
  const auto idle = Steady::now() - Steady::time_point(Steady::duration(last_activity_.load()));
  if (idle > std::chrono::milliseconds(idle_ms_())) {
    Log("idle, closed");
    c.Abort();
  }
}

}  // namespace sim
