/*
 * Prices a two-leg combination from the best bid and ask of its legs and blends the exchange's own
 * book into the result. A combination is filed in one multi-map under three keys, so a change of
 * either leg finds its combinations through the leg's code alone. Leg changes and combination
 * updates both end in Derive, which writes the Derive fields, then calls the update handler and
 * after it the listeners in the order they were added. The map holds plain pointers to the host's
 * records, so a filed record must stay alive while quotes still arrive.
 */
#include "orderclient/engine/derived_quotes.h"

#include <algorithm>
#include <cmath>

namespace corvord {
namespace {

// Prices closer than this count as one level, so rounding in the ratio products cannot keep equal
// prices apart.
constexpr double kSamePrice = 0.0001;

// b - a, taken only when both products are set.
double Spread(double b, double a) { return b != 0 && a != 0 ? b - a : 0; }

}  // namespace

TCmbDeriveQuote::TCmbDeriveQuote(CmbDeriveHost& host) : host_(host) {}

bool TCmbDeriveQuote::IsFiled(std::string_view leg1, std::string_view leg2) const {
  int n = 0;
  map_.CountOf(std::string(leg1) + std::string(leg2), n);
  return n > 0;
}

void TCmbDeriveQuote::RegisterCmb(std::string_view leg1, std::string_view leg2) {
  if (IsFiled(leg1, leg2)) return;
  RecCmbQuote* cmb = host_.GetCmbQuote(leg1, leg2);
  if (!cmb) return;
  AddCmb(*cmb);
  // Derive overwrites fields of the record, so the state before it has to be a copy, not a
  // reference.
  const RecCmbQuote before = *cmb;
  OnCmbQuoteUpdated(*cmb, before);
}

void TCmbDeriveQuote::AddCmb(RecCmbQuote& cmb) {
  map_.Add(cmb.Commodity + cmb.Commodity2, &cmb);
  map_.Add(cmb.Commodity, &cmb);
  map_.Add(cmb.Commodity2, &cmb);
  EnsureLegQuote(cmb.Commodity);
  EnsureLegQuote(cmb.Commodity2);
}

void TCmbDeriveQuote::EnsureLegQuote(std::string_view code) {
  if (host_.IsWatchedContract(code)) return;
  // Marked as watched before the subscription, so a second combination sharing this leg returns
  // above and does not subscribe again.
  host_.AddToWatchedSet(code);
  if (RecSingleQuote* q = host_.GetSingleQuote(code)) host_.OnSingleQuoteUpdate(*q, *q);
  host_.SubscribeLeg(code);
}

void TCmbDeriveQuote::OnSingleQuoteChanged(RecSingleQuote& leg) {
  // Set only for the length of this call; OnLegChanged does nothing outside it.
  changedLeg_ = &leg;
  // Collected first: a handler further down may subscribe and file more.
  std::vector<RecCmbQuote*> filed;
  map_.ForEachOf(leg.Commodity, [&](void* v, bool&) { filed.push_back(static_cast<RecCmbQuote*>(v)); });
  for (RecCmbQuote* cmb : filed) OnLegChanged(*cmb);
  changedLeg_ = nullptr;
}

void TCmbDeriveQuote::OnLegChanged(RecCmbQuote& cmb) {
  if (!changedLeg_) return;
  RecSingleQuote* leg1 = nullptr;
  RecSingleQuote* leg2 = nullptr;
  if (cmb.Commodity == changedLeg_->Commodity) {
    leg1 = changedLeg_;
    leg2 = host_.GetSingleQuote(cmb.Commodity2);
  } else if (cmb.Commodity2 == changedLeg_->Commodity) {
    leg2 = changedLeg_;
    leg1 = host_.GetSingleQuote(cmb.Commodity);
  } else {
    return;
  }
  if (!leg1 || !leg2) return;
  const RecCmbQuote before = cmb;
  Derive(*leg1, *leg2, before, cmb);
}

void TCmbDeriveQuote::OnCmbQuoteUpdated(RecCmbQuote& cmb, const RecCmbQuote& before) {
  RecSingleQuote* leg1 = host_.GetSingleQuote(cmb.Commodity);
  RecSingleQuote* leg2 = host_.GetSingleQuote(cmb.Commodity2);
  if (leg1 && leg2) Derive(*leg1, *leg2, before, cmb);
}

void TCmbDeriveQuote::Derive(const RecSingleQuote& leg1, const RecSingleQuote& leg2, const RecCmbQuote& before,
                             RecCmbQuote& cmb) {
  int m1 = 1, m2 = 1;
  if (!host_.GetSpreadRatios(cmb.Commodity, cmb.Commodity2, m1, m2)) m1 = m2 = 1;
  // A ratio of 0 from a pair record would divide the lots by zero: such a ratio counts as 1.
  if (m1 <= 0) m1 = 1;
  if (m2 <= 0) m2 = 1;
  const QuoteLevel& a = leg1.Levels[0];
  const QuoteLevel& b = leg2.Levels[0];
  // The bid sells leg 1 and buys leg 2. With ratios 1 and 2, leg 1 bid 5000 for 10 lots and leg 2
  // ask 2400 for 30 lots, it is 5000 - 4800 = 200 for min(10, 15) = 10 lots.
  double bid = Spread(m1 * a.BidPrice, m2 * b.AskPrice);
  double ask = Spread(m1 * a.AskPrice, m2 * b.BidPrice);
  std::int32_t bidLot = std::min(a.BidLot / m1, b.AskLot / m2);
  std::int32_t askLot = std::min(a.AskLot / m1, b.BidLot / m2);

  // The exchange's own book, side by side.
  if (cmb.BidLot + cmb.AskLot > 0) {
    // A derived 200 for 10 lots meets an exchange bid of 200 for 5 and becomes 200 for 15; against
    // 201 for 5 the better 201 for 5 wins. The ask mirrors this.
    if (bidLot == 0) {
      bid = cmb.BidPrice;
      bidLot = cmb.BidLot;
    } else if (std::fabs(bid - cmb.BidPrice) < kSamePrice) {
      bidLot += cmb.BidLot;
    } else if (bid < cmb.BidPrice && cmb.BidLot != 0) {
      bid = cmb.BidPrice;
      bidLot = cmb.BidLot;
    }
    if (askLot == 0) {
      ask = cmb.AskPrice;
      askLot = cmb.AskLot;
    } else if (std::fabs(ask - cmb.AskPrice) < kSamePrice) {
      askLot += cmb.AskLot;
    } else if (ask > cmb.AskPrice && cmb.AskLot != 0) {
      ask = cmb.AskPrice;
      askLot = cmb.AskLot;
    }
  }
  // Crossed, equal or empty: a one-tick market around the middle.
  if (!(ask > bid)) {
    double tick = host_.GetPriceTick(cmb.Commodity);
    if (!(tick > 0)) tick = 1;
    // Bid 10 and ask 6 with a tick of 2 give 8 and 10; the lots stay as they were.
    const double mid = (bid + ask) / 2;
    bid = mid;
    ask = mid + tick;
  }
  cmb.DeriveBidPrice = bid;
  cmb.DeriveAskPrice = ask;
  cmb.DeriveBidLot = bidLot;
  cmb.DeriveAskLot = askLot;

  if (handler_) handler_(handlerData_, cmb, before);
  // By index, with the size read each time: a listener that adds another may make the vector
  // reallocate.
  for (std::size_t i = 0; i < listeners_.size(); ++i) listeners_[i].proc(listeners_[i].data, cmb, leg1, leg2);
}

int TCmbDeriveQuote::AddListener(CmbListenerProc proc, void* data) {
  if (!proc) return -1;
  listeners_.push_back({proc, data});
  return static_cast<int>(listeners_.size()) - 1;
}

void TCmbDeriveQuote::Clear() { map_.Clear(); }

}  // namespace corvord
