// The handlers of group 2: orders, fills with their sums, positions, combination positions and
// closes, and the self-trade scan at the end of the fills reply.
#include <algorithm>
#include <charconv>
#include <cstring>

#include "orderclient/engine/receive_path.h"
#include "orderclient/share/dictionaries.h"
#include "orderclient/share/package_decoders.h"

namespace corvord {

namespace {

// Gives -1 for text that is not wholly a number, which matches none of the status lists below.
int StatusNumber(std::string_view text) {
  int n = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  return !text.empty() && ec == std::errc() && end == text.data() + text.size() ? n : -1;
}

// Gives 0 when there is no readable stream number; callers test for values above 0 before they
// compare.
std::int32_t StreamNumber(const TOrderRec& rec) {
  const std::string t = TrimText(rec.StreamNO.view());
  std::int32_t n = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
  return ec == std::errc() && end == t.data() + t.size() ? n : 0;
}

bool OneOf(int v, std::initializer_list<int> set) { return std::find(set.begin(), set.end(), v) != set.end(); }

// A record older than the one the order shows is a late copy and changes nothing. A status lower
// in rank comes only with a newer record (a refused cancel takes 待撤 back to 已排队), and never
// after a final status.
bool OrderUpdateApplies(const TOrderRec& shown, const TOrderRec& next) {
  const std::int32_t had = StreamNumber(shown), got = StreamNumber(next);
  // Age is judged only when both numbers are known. Shown 120 and next 118 is refused here; if
  // either is 0, the status rank alone decides.
  if (had > 0 && got > 0 && got < had) return false;
  if (StatusMayFollow(shown.OrderStatus.view(), next.OrderStatus.view())) return true;
  return had > 0 && got > had && !IsFinalStatus(shown.OrderStatus.view());
}

// (known volume x known price + added volume x added price) / both volumes; the known price when
// no volume is there at all.
double Weighted(std::int32_t vol, double price, std::int32_t addVol, double addPrice) {
  // Adding as double keeps the sum of two 32-bit volumes from overflowing. Example: 2 at 100 and 1
  // at 103 give 303 / 3 = 101.
  const double total = static_cast<double>(vol) + addVol;
  return total != 0 ? (vol * price + addVol * addPrice) / total : price;
}

void AddToSum(TOrderRec& sum, const TOrderRec& fill) {
  // The price goes first, because its weight is the volume before this fill is added.
  sum.CPrice = Weighted(sum.CVol, sum.CPrice, fill.CVol, fill.CPrice);
  sum.CVol += fill.CVol;
  sum.Fee += fill.Fee;
  sum.Premium += fill.Premium;
}

// Byte order with ASCII letters folded to upper case.
bool CompareTextLess(const std::string& a, const std::string& b) {
  auto up = [](unsigned char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; };
  // The casts to unsigned char place bytes from 0x80 up after ASCII, whether or not plain char is
  // signed.
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [&](char x, char y) { return up(static_cast<unsigned char>(x)) < up(static_cast<unsigned char>(y)); });
}

}  // namespace

int TReceivePath::OrderStatusSound(std::string_view status, std::string_view oldStatus) {
  const int n = StatusNumber(status);
  const int old = StatusNumber(oldStatus);
  if (OneOf(n, {0, 1, 11, 13, 14})) return kSoundOrderFailed;
  // Status 2 is told apart by where the order came from: after 9 a cancel failed, after 24 or 25 a
  // stop was triggered, and from elsewhere the order was simply accepted.
  if (n == 2) return old == 9 ? kSoundCancelFailed : (old == 24 || old == 25) ? kSoundStopTriggered : kSoundOrderAccepted;
  if (n == 3) return kSoundFilled;
  if (OneOf(n, {5, 7, 16, 18, 23, 255})) return kSoundCancelled;
  if (OneOf(n, {6, 17, 21, 22, 24, 25})) return kSoundOrderAccepted;
  // Status 8 sounds only when it follows 6, 17 or 22, each with its own sound; after another
  // status it is silent.
  if (n == 8) return old == 6 ? kSoundParkTriggered : old == 17 ? kSoundCondTriggered : old == 22 ? kSoundAutoTriggered : kSoundNone;
  if (n == 10) return kSoundPartFilled;
  if (n == 12) return kSoundNoFunds;
  if (n == 15) return kSoundCancelFailed;
  return kSoundNone;
}

void TReceivePath::OnOrderReply(const TISO8583Package& pkg) {
  // The high byte gives the kind of package: 0x3011 would be live, while the query answer 0x1011
  // is not.
  const int kind = pkg.protocol >> 8;
  const bool live = kind == 0x30 || kind == 0x90;
  TOrderRec rec;
  DecodeOrderRec(pkg, rec);
  // A cancelled order that has fills is renumbered to 255. This comes before the comparison with
  // the stored order, so both sides of it use the same numbering.
  if (rec.OrderStatus == "5" && rec.CVol > 0) rec.OrderStatus = "255";
  std::string oldStatus;
  TOrderRec* p = tables_.Orders.Get(rec.Key.view());
  // A query's answer comes in the server's own order; everything else follows the stream.
  if (pkg.protocol != 0x1011) {
    const std::int32_t got = StreamNumber(rec), last = streams_.GetLastNo(kStreamOrders);
    // A jump in the stream means something was missed: with a last number of 10, an 11 is fine and
    // a 12 raises the doubt. A live update for an unknown order raises it too. The test must run
    // before NoteLastNo below takes in the new number.
    if ((live && !p) || (last > 0 && got > last + 1)) session_.OrderStreamDoubt = true;
  }
  if (!p) {
    if (rec.CPrice > 90000) rec.UserIndex = 4;   // a forced close
    // For an order not seen before, its whole filled volume is new.
    rec.NewFillVol = rec.CVol;
    p = tables_.Orders.Store(rec.Key.view(), rec);
  } else if (OrderUpdateApplies(*p, rec)) {
    oldStatus = p->OrderStatus.str();
    // The new fill is the difference from the stored volume, 5 filled before and 8 now giving 3,
    // so it is taken before the record is overwritten.
    rec.NewFillVol = rec.CVol - p->CVol;
    // What only this client keeps.
    rec.AutoCancelled = p->AutoCancelled;
    rec.UserIndex = p->UserIndex;
    std::memcpy(rec.Tags.data(), p->Tags.data(), kTagSize);
    rec.Leg1FillVol = p->Leg1FillVol;
    rec.Leg2FillVol = p->Leg2FillVol;
    rec.Leg1AvgPrice = p->Leg1AvgPrice;
    rec.Leg2AvgPrice = p->Leg2AvgPrice;
    // The average price is kept from the stored order because AddFillToOrder builds it from the
    // fills.
    rec.CPrice = p->CPrice;
    rec.Modifying = p->Modifying;
    // The lock is carried over only into these statuses; in the others the order takes what the
    // decoded record holds.
    if (OneOf(StatusNumber(rec.OrderStatus.view()), {2, 4, 6, 9, 10, 15, 17, 19, 22, 24, 25})) rec.Locked = p->Locked;
    *p = rec;
  }
  TOrderRec& order = *p;
  streams_.NoteLastNo(kStreamOrders, StreamNumber(order));
  IndexOrderBySysNo(order);
  // Every order update keeps the working orders true, replies to a refresh's queries included.
  UpdateWorkingOrders(order);
  if (live || !session_.Initialised) services_->CountOrderStatistics(order);
  if (live) services_->HandOrderToAutoEngines(order);
  views_->ShowOrder(order);
  if (!order.OrderEcho.empty()) views_->ShowOrderEcho(order);
  if (live) {
    const int sound = OrderStatusSound(order.OrderStatus.view(), oldStatus);
    if (sound != kSoundNone) services_->PlaySound(sound);
  }
}

void TReceivePath::IndexOrderBySysNo(TOrderRec& order) {
  // Fills find their order through this index, so it is tried at each update: an order without a
  // system number joins at the first update that brings one. An existing entry is left alone.
  if (order.SysNO.empty() || tables_.OrdersBySysNo.Get(order.SysNO.view())) return;
  tables_.OrdersBySysNo.Put(order.SysNO.view(), &order);
}

void TReceivePath::UpdateWorkingOrders(TOrderRec& order) {
  // The table holds pointers into Orders, not copies. An order is put in once when it starts
  // working at the exchange and taken out when its status leaves that set.
  if (IsExchangeWorkingStatus(order.OrderStatus.view())) {
    if (!tables_.WorkingOrders.Get(order.Key.view())) tables_.WorkingOrders.Put(order.Key.view(), &order);
  } else if (tables_.WorkingOrders.Get(order.Key.view())) {
    tables_.WorkingOrders.Remove(order.Key.view());
  }
}

void TReceivePath::OnFillReply(const TISO8583Package& pkg) {
  TOrderRec fill;
  DecodeOrderRec(pkg, fill);
  TOrderRec* known = tables_.Fills.Get(fill.Key.view());
  // Decided before the fill is stored. It guards both sums and the order's average, so a repeated
  // fill is stored again but not added again.
  const bool fresh = !known;

  TOrderRec bySide = fill;
  bySide.Key = FillSideKey(fill);
  TOrderRec* sideSum = tables_.FillSumsBySide.Get(bySide.Key.view());
  // The first fill of a key becomes the sum itself, which is why it is not added as well.
  if (!sideSum) sideSum = tables_.FillSumsBySide.Store(bySide.Key.view(), bySide);
  else if (fresh) AddToSum(*sideSum, fill);

  TOrderRec byPrice = fill;
  const std::string priceKey = FillPriceKey(fill);
  byPrice.Key = priceKey;
  TOrderRec* priceSum = tables_.FillSumsByPrice.Get(priceKey);
  if (!priceSum) {
    priceSum = tables_.FillSumsByPrice.Store(priceKey, byPrice);
  } else if (fresh) {
    // The sum by price takes over the client tags of its newest fill; the sum by side keeps those
    // of its first.
    std::memcpy(priceSum->Tags.data(), fill.Tags.data(), kTagSize);
    AddToSum(*priceSum, fill);
  }

  TOrderRec& stored = *tables_.Fills.Store(fill.Key.view(), fill);
  streams_.NoteLastNo(kStreamFills, StreamNumber(stored));
  // During the initialisation this check is skipped fill by fill; ScanSelfMatches runs it over all
  // stored fills instead.
  if (session_.Initialised) services_->CheckSelfTradeFill(stored);
  // A fill sent again must not count twice in its order's average; it still takes the price.
  if (fresh) {
    AddFillToOrder(stored);
  } else if (const TOrderRec* order = tables_.OrdersBySysNo.Get(stored.SysNO.view())) {
    stored.Price = order->Price;
  }

  switch (views_->FillsTab()) {
    case TradeViews::FillTab::Sum: views_->ShowFill(*sideSum); break;
    case TradeViews::FillTab::SubSum: views_->ShowFill(*priceSum); break;
    case TradeViews::FillTab::Detail: views_->ShowFill(stored); break;
    default: break;
  }
}

void TReceivePath::AddFillToOrder(TOrderRec& fill) {
  TOrderRec* order = tables_.OrdersBySysNo.Get(fill.SysNO.view());
  if (!order) return;
  fill.Price = order->Price;
  // With CmbType 99 there is one running average: the fills go straight into CPrice, and
  // Leg1FillVol serves as the volume known so far.
  if (order->CmbType == 99) {
    order->CPrice = Weighted(order->Leg1FillVol, order->CPrice, fill.CVol, fill.CPrice);
    order->Leg1FillVol += fill.CVol;
  } else {
    // Otherwise the direction picks the leg: a fill in the order's own direction belongs to leg 1,
    // the opposite one to leg 2.
    const bool leg1 = fill.Direct == order->Direct;
    std::int32_t& vol = leg1 ? order->Leg1FillVol : order->Leg2FillVol;
    double& avg = leg1 ? order->Leg1AvgPrice : order->Leg2AvgPrice;
    avg = Weighted(vol, avg, fill.CVol, fill.CPrice);
    vol += fill.CVol;
    // The price difference means something only when both legs are filled equally, so until then
    // CPrice stays as it was and the order is not redrawn. With 2 at 3500 on leg 1 and 2 at 3420
    // on leg 2 it becomes 80.
    if (order->Leg1FillVol != order->Leg2FillVol) return;
    order->CPrice = order->Leg1AvgPrice - order->Leg2AvgPrice;
  }
  views_->ShowOrder(*order);
}

void TReceivePath::OnCloseReply(const TISO8583Package& pkg) {
  TOrderRec rec;
  DecodeOrderRec(pkg, rec);
  TOrderRec& stored = *tables_.Closes.Store(rec.Key.view(), rec);
  streams_.NoteLastNo(kStreamCloses, StreamNumber(stored));
  views_->ShowClose(stored);
}

void TReceivePath::OnPositionReply(const TISO8583Package& pkg) {
  TOrderRec rec;
  DecodeOrderRec(pkg, rec);
  TOrderRec* p = tables_.Positions.Get(rec.Key.view());
  if (p) {
    // An unchanged volume counts as a repeat, and neither the totals nor the views are touched.
    if (rec.CVol == p->CVol) return;
    SetPositionVolume(*p, rec.CVol, rec.CPrice);
  } else {
    if (rec.CVol == 0) return;
    p = tables_.Positions.Store(rec.Key.view(), rec);
    // An old volume and price of 0 make the totals take in the whole position as new.
    services_->UpdatePositionTotals(*p, 0, 0);
  }
  views_->ShowPosition(*p);
  views_->RefreshHoldVol();
}

void TReceivePath::OnCmbPositionReply(const TISO8583Package& pkg) {
  TOrderRec rec;
  DecodeOrderRec(pkg, rec);
  TOrderRec* p = tables_.CmbPositions.Get(rec.Key.view());
  if (p) {
    if (rec.CVol == p->CVol) return;
    // A volume below 1 ends the whole match, so every position under the same match number is set
    // to zero, not just this one.
    if (rec.CVol < 1) {
      ClearCmbMatch(p->CmbMatchNO.str());
      // Cleared positions have already been shown by ClearCmbPosition, so the common call below is
      // skipped.
      p = nullptr;
    } else {
      // ClearCmbMatch removes the match entry but leaves the records in CmbPositions at volume 0.
      // One that gets volume again has to rejoin its match, or a later clear would miss it.
      if (p->CVol == 0) tables_.CmbMatch.Add(p->CmbMatchNO.view(), p);
      SetPositionVolume(*p, rec.CVol, rec.CPrice);
    }
  } else {
    if (rec.CVol == 0) return;
    p = tables_.CmbPositions.Store(rec.Key.view(), rec);
    tables_.CmbMatch.Add(p->CmbMatchNO.view(), p);
    services_->UpdatePositionTotals(*p, 0, 0);
  }
  if (p) views_->ShowPosition(*p);
  views_->RefreshHoldVol();
}

void TReceivePath::ClearCmbMatch(const std::string& cmbMatchNo) {
  std::vector<TOrderRec*> group;
  // The pointers are gathered first, so the walk through the match is over before the services and
  // views are called.
  tables_.CmbMatch.ForEachOf(cmbMatchNo, [&](void* v, bool&) { group.push_back(static_cast<TOrderRec*>(v)); });
  for (TOrderRec* rec : group) ClearCmbPosition(*rec);
  tables_.CmbMatch.Remove(cmbMatchNo);
}

void TReceivePath::ClearCmbPosition(TOrderRec& rec) {
  SetPositionVolume(rec, 0, 0);
  views_->ShowPosition(rec);
}

void TReceivePath::SetPositionVolume(TOrderRec& position, std::int32_t vol, double price) {
  // The old values are saved because UpdatePositionTotals gets the position already changed and
  // needs both sides: from 5 at 100 to 3 at 101 it is handed 5 and 100.
  const std::int32_t oldVol = position.CVol;
  const double oldPrice = position.CPrice;
  position.CVol = vol;
  position.CPrice = price;
  services_->UpdatePositionTotals(position, oldVol, oldPrice);
}

void TReceivePath::ScanSelfMatches() {
  std::vector<TOrderRec*> fills = tables_.Fills.Values();
  // By fill number (the first client tag), case-insensitive.
  std::stable_sort(fills.begin(), fills.end(), [](TOrderRec* a, TOrderRec* b) {
    return CompareTextLess(GetClientTag(*a), GetClientTag(*b));
  });
  for (TOrderRec* fill : fills) services_->CheckSelfTradeFill(*fill);
}

}  // namespace corvord
