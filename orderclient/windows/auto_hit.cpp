/*
 * Chases the market with flagged orders, keeping the state of each chase in the order's own tags:
 * the flag, a running number, the ticks moved so far and the seconds left to wait. Check, reached
 * from a quote or a tick, cancels a watched order and notes its new price in pending_. The
 * confirmed cancel comes back through OrderChanged, which sends a copy with the tags carried on.
 */
#include "orderclient/windows/auto_hit.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "orderclient/engine/order_work.h"
#include "orderclient/share/dictionaries.h"
#include "platform/files.h"

namespace corvord {

namespace {

bool IsCancelDone(std::string_view status) { return status == "5" || status == "255"; }

}  // namespace

TAutoHit::TAutoHit(AutoHost& host, std::string fileName) : host_(host), file_(std::move(fileName)) { Load(); }

TAutoHit::~TAutoHit() { Save(); }

bool TAutoHit::Load() {
  blocks_[0] = blocks_[1] = HitBlock{};
  // A file of any size but 36 bytes is refused: 4 for the version and 16 for each block, so the
  // second block starts at 20 and its Interval fills the last four bytes. The limit of 37 lets a
  // longer file be told from a valid one.
  const auto bytes = plat::ReadFileBytes(file_, kHitFileSize + 1);
  if (!bytes || bytes->size() != kHitFileSize) return false;
  std::string_view head(bytes->data(), 4);
  if (head.substr(0, head.find('\0')) != "1.0") return false;
  for (int b = 0; b < 2; ++b) {
    const std::size_t at = 4 + 16 * b;
    HitBlock& h = blocks_[b];
    h.Mode = static_cast<std::uint8_t>((*bytes)[at]);
    h.PriceType = static_cast<std::uint8_t>((*bytes)[at + 1]);
    h.Ticks = GetLE32(*bytes, at + 4);
    h.Range = GetLE32(*bytes, at + 8);
    h.Interval = GetLE32(*bytes, at + 12);
  }
  return true;
}

bool TAutoHit::Save() const {
  std::string out(kHitFileSize, '\0');
  std::memcpy(out.data(), "1.0", 3);
  for (int b = 0; b < 2; ++b) {
    const std::size_t at = 4 + 16 * b;
    const HitBlock& h = blocks_[b];
    out[at] = static_cast<char>(h.Mode);
    out[at + 1] = static_cast<char>(h.PriceType);
    PutLE32(out, at + 4, h.Ticks);
    PutLE32(out, at + 8, h.Range);
    PutLE32(out, at + 12, h.Interval);
  }
  return plat::WriteFileAtomic(file_, out);
}

void TAutoHit::StampOrder(TOrderRec& order) {
  ++counter_;
  SetTagLinkID(order, static_cast<std::uint32_t>(host_.LinkID()));
  SetTagAutoNo(order, counter_);
  SetTagFlag1(order, 1);
  SetTagStyle(order, 0);
  SetTagHitCount(order, BlockOf(order).Interval);
}

void TAutoHit::Watch(TOrderRec& order) { watch_[order.Commodity.str()].insert(order.Key.str()); }

void TAutoHit::Unwatch(TOrderRec& order) {
  auto it = watch_.find(order.Commodity.str());
  if (it == watch_.end()) return;
  it->second.erase(order.Key.str());
  if (it->second.empty()) watch_.erase(it);
}

bool TAutoHit::IsWatched(const TOrderRec& order) const {
  auto it = watch_.find(order.Commodity.str());
  return it != watch_.end() && it->second.count(order.Key.str()) > 0;
}

std::size_t TAutoHit::WatchedCount() const {
  std::size_t n = 0;
  for (const auto& [code, keys] : watch_) n += keys.size();
  return n;
}

void TAutoHit::OrderChanged(TOrderRec& order) {
  // A chased order goes out again only once its cancel is done: both could fill otherwise.
  if (auto p = pending_.find(order.Key.str()); p != pending_.end()) {
    if (IsCancelDone(order.OrderStatus.view())) {
      // Copied because the erase invalidates p; erasing before the send keeps a further report for
      // this key from sending twice.
      const Replacement r = p->second;
      pending_.erase(p);
      SendReplacement(order, r);
      return;
    }
    if (order.OrderStatus != "8" && !IsWorkingStatus(order.OrderStatus.view())) pending_.erase(p);
    return;
  }
  if (order.OrderStatus == "8" || GetTagAutoNo(order) <= 0 || !GetTagFlag1(order)) return;
  if (IsWorkingStatus(order.OrderStatus.view())) {
    // counter_ starts at 0 in a new object, so it is raised to the numbers of orders reported back
    // and StampOrder goes on above them.
    counter_ = std::max(counter_, GetTagAutoNo(order));
    Watch(order);
  } else {
    SetTagFlag1(order, 0);
    Unwatch(order);
  }
}

void TAutoHit::QuoteChanged(const RecSingleQuote* rec, const RecSingleQuote* second) {
  if (blocks_[0].Mode != 1 && blocks_[1].Mode != 1) return;
  if (!rec || !second || rec->LimitUp <= 1 || second->LimitUp <= 1) return;
  quote_ = *rec;
  auto it = watch_.find(rec->Commodity);
  if (it == watch_.end()) return;
  // Check may unwatch the order, which erases from this set or drops its map entry, so the loop
  // runs over a copy.
  const std::vector<std::string> keys(it->second.begin(), it->second.end());
  for (const std::string& key : keys)
    if (TOrderRec* o = host_.FindOrder(key)) Check(*o, false);
}

void TAutoHit::OnTick() {
  if (blocks_[0].Mode == 0 || blocks_[1].Mode == 0) {
    std::vector<std::string> keys;
    for (const auto& [code, set] : watch_) keys.insert(keys.end(), set.begin(), set.end());
    for (const std::string& key : keys)
      if (TOrderRec* o = host_.FindOrder(key)) Check(*o, true);
  }
  // An emptied code matches no contract, so the next tick fetches a fresh quote; within one tick
  // the orders of a contract share one quote.
  if (quote_) quote_->Commodity.clear();
}

void TAutoHit::Check(TOrderRec& order, bool timed) {
  const HitBlock& block = BlockOf(order);
  if ((block.Mode == 0) != timed) return;
  const std::string code = order.Commodity.str();
  if (timed) {
    // With an Interval of 3 the count goes 2, 1, 0 and the price is checked on the third tick. The
    // count is not reset here, so an order left in place is checked again on each later tick.
    const int left = GetTagHitCount(order) - 1;
    SetTagHitCount(order, left);
    if (left > 0) return;
    if (!quote_ || quote_->Commodity != code) {
      const RecSingleQuote* q = host_.SingleQuote(code);
      if (!q) return;
      quote_ = *q;
    }
  } else if (!quote_ || quote_->Commodity != code) {
    return;
  }
  const RecSingleQuote& q = *quote_;
  double tick = host_.GetPriceTick(code);
  if (tick <= 0) tick = 1;
  const bool buy = order.Direct == '1';
  const double n = block.Ticks * tick;
  const double ask = q.Levels[0].AskPrice, bid = q.Levels[0].BidPrice;
  double price = q.LastPrice;
  switch (block.PriceType) {
    case 0: price = buy ? q.LastPrice + n : q.LastPrice - n; break;
    // A market order is priced at the limit on the side that can fill.
    case 1: price = buy ? q.LimitUp : q.LimitDown; break;
    case 2: price = buy ? q.LimitUp : q.LimitDown; break;
    case 3: price = buy ? ask + n : bid - n; break;
    case 4: price = buy ? bid + n : ask - n; break;
    default: break;
  }
  // Measured to the limit, the distance could use up the range at once, so for the two
  // limit-priced types it is measured to the last price.
  const double reference = block.PriceType == 1 || block.PriceType == 2 ? q.LastPrice : price;
  if (price == order.Price) return;
  // The tag carries the ticks of earlier replacements, so Range bounds the whole chase and not one
  // step. With a tick of 2, 4 ticks used and a move from 100 to 106 the total is 7: a Range of 6
  // takes the order off the watch and leaves it at 100.
  const int total = GetTagStyle(order) + static_cast<int>(std::llabs(RoundHalfEven((reference - order.Price) / tick)));
  if (total > block.Range && block.PriceType != 2) {
    Unwatch(order);
    return;
  }
  Unwatch(order);
  order.AutoCancelled = 1;
  if (!host_.CancelOrder(order)) return;
  if (q.LimitUp > 0 && price > q.LimitUp) price = q.LimitUp;
  if (q.LimitDown > 0 && price < q.LimitDown) price = q.LimitDown;
  pending_[order.Key.str()] = Replacement{price, total, block.Interval, block.PriceType == 2};
}

void TAutoHit::SendReplacement(TOrderRec& order, const Replacement& r) {
  TOrderRec copy = order;
  copy.Price = r.price;
  SetTagStyle(copy, r.total);
  SetTagHitCount(copy, r.interval);
  copy.Vol = copy.CmbType == 99 ? order.Vol - order.CVol : order.Vol - order.CVol / 2;
  if (copy.Vol <= 0) return;
  // Without the flag OrderChanged ignores the new order, so it is not chased again.
  if (r.once) SetTagFlag1(copy, 0);
  copy.CVol = 0;
  copy.AutoCancelled = 0;
  host_.SendOrderRecord(copy, TOrderWork::OrderKindToProtocol(copy.OrderType));
}

}  // namespace corvord
