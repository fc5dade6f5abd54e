// The per-contract cancel counts and the limits past which the tickets warn.
#include "orderclient/engine/receive_path.h"

namespace corvord {

namespace {

// The limit is written before any test, so a caller gets the configured value even when the answer
// is false. The answer is true only in a window that starts at the limit: with a Value of 400 and
// a MaxTradeWaring of 5, the counts 400 to 404 warn and 405 no longer does.
bool Reached(const TLimit& l, std::int32_t count, bool initialised, int& limit) {
  limit = l.Value;
  return l.On && count >= l.Value && initialised && count - l.Value < Global().Config.MaxTradeWaring;
}

}  // namespace

int TReceivePath::LargeCancelVolume(char exchange) {
  const TConfig& c = Global().Config;
  // An exchange other than '2' and '3', '5' included, falls to ZBigDelCount.
  return exchange == '2' ? c.DBigDelCount : exchange == '3' ? c.SBigDelCount : c.ZBigDelCount;
}

bool TReceivePath::CountCancel(const TOrderRec& order) {
  if (order.Commodity.empty()) return false;
  CancelCounts counts = services_->CancelCountsOf(order);
  // Both counters must be there before either is raised, so the two never drift apart.
  if (!counts.cancels || !counts.largeCancels) return false;
  ++*counts.cancels;
  // The size of a cancel is its unfilled rest: 500 ordered with 200 filled counts as 300.
  if (order.Vol - order.CVol >= LargeCancelVolume(order.Trade)) ++*counts.largeCancels;
  services_->CancelCountsChanged(order);
  return true;
}

bool TReceivePath::CancelLimitReached(char exchange, std::int32_t cancels, int& limit) const {
  const TConfig& c = Global().Config;
  const TLimit* l = exchange == '1' ? &c.ZDel : exchange == '2' ? &c.DDel : exchange == '3' ? &c.SDel
                    : exchange == '5' ? &c.FDel : nullptr;
  // A limit of -1 tells the caller that this exchange has none; Reached overwrites it otherwise.
  limit = -1;
  return l && Reached(*l, cancels, session_.Initialised, limit);
}

bool TReceivePath::LargeCancelLimitReached(char exchange, std::int32_t largeCancels, int& limit) const {
  const TConfig& c = Global().Config;
  const TLimit* l = exchange == '1' ? &c.ZBigDel : exchange == '2' ? &c.DBigDel : exchange == '3' ? &c.SBigDel : nullptr;
  limit = -1;
  return l && Reached(*l, largeCancels, session_.Initialised, limit);
}

bool TReceivePath::SelfTradeLimitReached(const TTrade& exchange, int& limit) const {
  const TConfig& c = Global().Config;
  const char e = exchange.Trade;
  const TLimit* l = e == '1' ? &c.ZSelfMatch : e == '2' ? &c.DSelfMatch : e == '3' ? &c.SSelfMatch
                    : e == '5' ? &c.FSelfMatch : nullptr;
  limit = -1;
  return l && Reached(*l, exchange.SelfTradeCount, session_.Initialised, limit);
}

}  // namespace corvord
