// The checks the tickets run before they send (closable volumes, self-trade, affordable volume),
// the position totals and the trading warnings the exchanges' rules call for.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "orderclient/engine/order_work.h"
#include "orderclient/share/dictionaries.h"
#include "orderclient/share/global.h"

namespace corvord {

namespace {

// Builds at most 511 bytes, because snprintf cuts longer text to the buffer. Arguments go through
// C varargs, so strings must be passed as c_str() and each must match its conversion.
std::string Format(const char* fmt, auto... args) {
  char buf[512];
  std::snprintf(buf, sizeof buf, fmt, args...);
  return buf;
}

// Gives 0 for empty text and for text holding a non-digit, so such a status matches none of the
// numbers tested below. "10" becomes 1 * 10 + 0 = 10.
int StatusNumber(std::string_view s) {
  if (s.empty()) return 0;
  int n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return n;
}

// Four statuses count as still pending. Both the close-volume walk and the combination walk rely
// on this one list, so a change here moves every closable volume.
bool PendingStatus(std::string_view s) {
  const int n = StatusNumber(s);
  return n == 2 || n == 10 || n == 24 || n == 25;
}

// What is left to fill. With a second leg CVol is halved before it is subtracted: Vol 5 and CVol 4
// leave 3. The division is on integers, so CVol 3 counts as 1 and leaves 4.
std::int32_t OpenVolume(const TOrderRec& o) { return o.Commodity2.empty() ? o.Vol - o.CVol : o.Vol - o.CVol / 2; }

// Reads the tag's last eight characters as a number, so that CheckSelfTradeFill can test two tags
// for being consecutive. A non-digit among them gives -1, which the caller rejects; an empty tag
// gives 0.
std::int64_t LastDigits8(std::string_view tag) {
  const std::string_view tail = tag.size() > 8 ? tag.substr(tag.size() - 8) : tag;
  std::int64_t n = 0;
  for (char c : tail) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

}  // namespace

// ---- closable volumes

std::int32_t TOrderWork::GetHoldVol(char side, const std::string& account, bool today, const std::string& contract) {
  // The exchange is looked up from the contract because the sums are keyed account + exchange +
  // contract, the same key UpdatePositionTotals builds from the position record. The two must stay
  // alike or every lookup yields 0.
  const char exchange = GetExchangeOf(contract);
  const TSumHold* t = path_.Tables().PositionSums.Get(account + exchange + contract);
  if (!t) return 0;
  // The today figure is given only where the exchange separates it; elsewhere the flag is ignored
  // and the whole volume comes back.
  if (today && HasCloseToday(exchange)) return side == '1' ? t->TodayBuyVol : t->TodaySellVol;
  return side == '1' ? t->BuyVol : t->SellVol;
}

// Sums the unfilled volume of pending orders that would reduce the given side of a position.
// GetCanCloseVol subtracts it from the held volume.
std::int32_t TOrderWork::GetPendingCloseVol(char side, const std::string& account, bool today,
                                            const std::string& contract) {
  std::int64_t sum = 0;
  // Walked in place under the lock: the automatic engines change orders from their timers, and a
  // copy of a large table per keystroke of a ticket costs more than the walk.
  std::lock_guard hold(path_.DataLock());
  path_.Tables().Orders.Map().ForEach([&](std::string_view, void* v, bool&) {
    const TOrderRec& o = *static_cast<const TOrderRec*>(v);
    if (o.UserNO.view() != account) return;
    // A first leg closes the side when it trades against it: a long ('1') is closed by an order of
    // the other direction. The second leg trades opposite to Direct, so there the order closes the
    // side when Direct equals it.
    const bool closesSide = (o.Commodity.view() == contract && o.Direct != side) ||
                            (o.Commodity2.view() == contract && o.Direct == side);
    if (!closesSide || !PendingStatus(o.OrderStatus.view())) return;
    if (!(o.OrderType < 4 || o.OrderType == 7)) return;
    // Offset '2' counts in both views. Offset '3' is left out of the today view where the exchange
    // separates today's volume, since it does not draw on that part; it still counts against the
    // whole position.
    const bool offsetCounts = o.Offset == '2' || (o.Offset == '3' && !(today && HasCloseToday(o.Trade)));
    if (offsetCounts) sum += OpenVolume(o);
  });
  // Summed in 64 bits and floored at 0, so an order filled beyond its volume cannot raise the
  // closable figure.
  return sum < 0 ? 0 : static_cast<std::int32_t>(sum);
}

// Held volume less pending closes, never below 0. The count flag does two things: it subtracts the
// pending volume and it shows the hint. Pass false for a silent figure that ignores pending
// orders.
std::int32_t TOrderWork::GetCanCloseVol(char side, const std::string& account, const std::string& contract, bool today,
                                        bool count, bool closeCancel) {
  const std::int32_t holdVol = GetHoldVol(side, account, today, contract);
  const std::int32_t pending = count ? GetPendingCloseVol(side, account, today, contract) : 0;
  // With closeCancel and the CloseCancels setting both on, pending closes are not subtracted: 10
  // held with 4 pending gives 10 instead of 6.
  const std::int32_t result = closeCancel && Global().Config.CloseCancels ? std::max(holdVol, 0)
                                                                         : std::max(holdVol - pending, 0);
  if (count) host_.SetHintText(Format("总持仓:%d 挂单:%d 可平:%d", holdVol, pending, result), false);
  return result;
}

// Splits the closable volume by offset. Say 10 are held, 4 of them today's, with 1 pending under
// '2' and 2 under '3': the whole gives 10 - 3 = 7 and today gives 4 - 1 = 3, so '2' returns 3 and
// '3' returns 7 - 3 = 4. The whole-position call runs second, so its hint is the last one set.
std::int32_t TOrderWork::GetCanCloseVolByOffset(char side, const std::string& account, const std::string& contract,
                                                bool closeCancel, char exchange, char offset) {
  const std::int32_t t = GetCanCloseVol(side, account, contract, true, true, closeCancel);
  const std::int32_t a = GetCanCloseVol(side, account, contract, false, true, closeCancel);
  // Without a separate today volume, or with adaptive closing on, the offset makes no difference
  // and the whole figure is returned.
  if (!HasCloseToday(exchange) || Global().Config.CloseTodayAdaptive) return a;
  if (offset == '3') return a - t;
  if (offset == '2') return t;
  return a;
}

// A pair needs one lot of each leg, held on opposite sides, so the smaller leg decides: 5 of leg1
// and 3 of leg2 make 3 pairs. Both legs are read with the today flag set, which narrows them only
// on exchanges that separate today's volume.
std::int32_t TOrderWork::GetCmbHoldVol(char side, const std::string& account, const std::string& leg1,
                                       const std::string& leg2) {
  return std::min(GetHoldVol(side, account, true, leg1), GetHoldVol(OppositeDirect(side), account, true, leg2));
}

// The larger of the legs' pending closes is taken, since a lot pending on either leg already
// breaks a pair.
std::int32_t TOrderWork::GetCmbPendingCloseVol(char side, const std::string& account, const std::string& leg1,
                                               const std::string& leg2) {
  return std::max(GetPendingCloseVol(side, account, true, leg1),
                  GetPendingCloseVol(OppositeDirect(side), account, true, leg2));
}

// Works like GetCanCloseVol on pairs, but the CloseCancels setting alone decides here, with no
// argument to hold it back. With 3 pairs held and 2 pending the result is 1.
std::int32_t TOrderWork::GetCmbCanCloseVol(char side, const std::string& account, bool count, const std::string& leg1,
                                           const std::string& leg2) {
  const std::int32_t holdVol = GetCmbHoldVol(side, account, leg1, leg2);
  const std::int32_t pending = count ? GetCmbPendingCloseVol(side, account, leg1, leg2) : 0;
  const std::int32_t result = Global().Config.CloseCancels ? std::max(holdVol, 0) : std::max(holdVol - pending, 0);
  if (count) host_.SetHintText(Format("总持仓:%d 挂单:%d 可平:%d", holdVol, pending, result), true);
  return result;
}

// Counts pending type 101 orders on exchange '1' whose direction is opposite to side. The legs
// must come in the same order as in the record, and the full Vol is added, not the unfilled part.
std::int32_t TOrderWork::GetCmbPendingVol(char side, const std::string& account, const std::string& leg1,
                                          const std::string& leg2) {
  std::int64_t sum = 0;
  std::lock_guard hold(path_.DataLock());
  path_.Tables().Orders.Map().ForEach([&](std::string_view, void* v, bool&) {
    const TOrderRec& o = *static_cast<const TOrderRec*>(v);
    if (o.UserNO.view() == account && o.OrderType == 101 && o.Trade == '1' && PendingStatus(o.OrderStatus.view()) &&
        o.Commodity.view() == leg1 && o.Commodity2.view() == leg2 && o.Direct != side)
      sum += o.Vol;
  });
  return sum < 0 ? 0 : static_cast<std::int32_t>(sum);
}

// ---- position totals

void TOrderWork::UpdatePositionTotals(TOrderRec& p, std::int32_t oldVol, double oldPrice) {
  // Applies one position's change to the running sum of its contract. The caller passes the volume
  // and price the position had before, so the old share can be taken out and the new one put in
  // without walking the other positions.
  TTradeTables& tables = path_.Tables();
  const std::string key = p.UserNO.str() + p.Trade + p.Commodity.str();
  TSumHold* t = tables.PositionSums.Get(key);
  if (!t) {
    TSumHold fresh;
    fresh.Key = key;
    fresh.UserNO = p.UserNO.str();
    fresh.Trade = p.Trade;
    fresh.Commodity = p.Commodity.str();
    fresh.CType = p.CType ? std::string(1, p.CType) : std::string();
    fresh.TradeNO = p.TradeNO.str();
    // The local record is gone after this block, so work continues on the pointer Store returns.
    t = tables.PositionSums.Store(key, fresh);
  }
  const std::int32_t delta = p.CVol - oldVol;
  // A position counts towards today's volume when these two texts are identical.
  const bool today = p.HoldDate.view() == p.CTime.view();
  auto apply = [&](std::int32_t& vol, double& avg, std::int32_t& todayVol, std::int32_t& accountTotal) {
    const std::int32_t next = vol + delta;
    // The average is recomputed from amounts: the old total, plus the position's new amount, less
    // its old one. With 3 lots at 100, a position going from 1 at 100 to 3 at 110 gives (300 + 330
    // - 100) / 5 = 106. It must run before vol is overwritten, and an emptied side gets 0, which
    // also avoids dividing by zero.
    avg = next <= 0 ? 0 : (vol * avg + p.CVol * p.CPrice - oldPrice * oldVol) / next;
    vol = next;
    if (today) todayVol += delta;
    accountTotal += delta;
  };
  if (p.Direct == '1')
    apply(t->BuyVol, t->BuyPrice, t->TodayBuyVol, tables.TotalBuyVolume);
  else
    apply(t->SellVol, t->SellPrice, t->TodaySellVol, tables.TotalSellVolume);
  // Negative sums are logged with the position's key and kept as they are, not corrected.
  if (t->BuyVol < 0 || t->SellVol < 0 || t->TodayBuyVol < 0 || t->TodaySellVol < 0)
    host_.LogHold(Format("Error: %s %c %s 买:%d 卖%d 总买%d 总卖%d %s", t->UserNO.c_str(), t->Trade, t->Commodity.c_str(),
                         t->BuyVol, t->SellVol, t->TodayBuyVol, t->TodaySellVol, p.Key.str().c_str()));
  host_.ShowPositionTotal(*t);
}

// ---- self-trade

TOrderRec* TOrderWork::FindSelfMatchOrder(const std::string& account, const std::string& contract,
                                          const std::string& leg2, double price, char direct, int t) {
  // Looks for a working order of the same account that the new order could trade against, and
  // returns the table's own record or null. Only types 0, 1, 2 and 7 are examined.
  // IgnoreUncertainty limits the search to certain matches: same type, exactly opposite legs and
  // crossing prices.
  const TConfig& c = Global().Config;
  if (!c.AutoMatchCheck) return nullptr;
  if (t != 0 && t != 1 && t != 2 && t != 7) return nullptr;
  if (c.IgnoreUncertainty && t == 1) return nullptr;
  bool twoLeg = t == 2 || t == 7;
  const bool buys = direct == '1';
  // Both orders are reduced to what they buy and what they sell, so single and two-leg orders
  // compare alike. A single-leg order leaves one of the two names empty.
  const std::string_view newBuys = buys ? std::string_view(contract) : std::string_view(leg2);
  const std::string_view newSells = buys ? std::string_view(leg2) : std::string_view(contract);
  // The missing side starts at an extreme price, so nothing crosses until a resting order supplies
  // it.
  double buyPrice = buys ? price : -99999999.0;
  double sellPrice = buys ? 99999999.0 : price;
  TOrderRec* found = nullptr;
  path_.Tables().WorkingOrders.Map().ForEach([&](std::string_view, void* v, bool& goOn) {
    TOrderRec* p = static_cast<TOrderRec*>(v);
    if (p->UserNO.view() != account || !IsWorkingStatus(p->OrderStatus.view())) return;
    if (c.IgnoreUncertainty && p->OrderType != t) return;
    const bool pBuysFirst = p->Direct == '1';
    const std::string_view pBuys = pBuysFirst ? p->Commodity.view() : p->Commodity2.view();
    const std::string_view pSells = pBuysFirst ? p->Commodity2.view() : p->Commodity.view();
    const bool crossBuy = !newBuys.empty() && newBuys == pSells;
    const bool crossSell = !newSells.empty() && newSells == pBuys;
    if (!crossBuy && !crossSell) return;
    // Exact opposite: every leg of either side crosses.
    const bool exact = (newBuys.empty() || crossBuy) && (newSells.empty() || crossSell) &&
                       (pBuys.empty() || crossSell) && (pSells.empty() || crossBuy);
    // A two-leg order that meets a partial cross loses the exact treatment, and the test below
    // then reports that order without comparing prices.
    if (twoLeg && !exact) twoLeg = false;
    if (p->OrderType == t && exact) {
      if (pBuysFirst)
        buyPrice = p->Price;
      else
        sellPrice = p->Price;
    }
    const bool twoLegKind = t == 2 || t == 7 || p->OrderType == 2 || p->OrderType == 7;
    // When uncertain cases count, a crossing order is reported whatever its price if the new order
    // is of type 1, or if a two-leg type is involved without an exact two-leg match.
    if (!c.IgnoreUncertainty && ((twoLegKind && !twoLeg) || t == 1)) {
      found = p;
      goOn = false;
      return;
    }
    // Prices match when the buy reaches the sell within 0.000001: a buy at 101 meets a resting
    // sell at 100, while a buy at 99 does not.
    if (buyPrice < sellPrice - 0.000001 || p->OrderType != t || !exact) return;
    found = p;
    goOn = false;
  });
  return found;
}

// Compares each new fill with the one remembered in lastFillKey_ and records a self-trade when the
// two are the sides of one match. The result therefore depends on the order in which fills arrive.
void TOrderWork::CheckSelfTradeFill(TOrderRec* fill) {
  if (!fill || GetTagFlag2(*fill)) return;
  host_.SingleQuote(fill->Commodity.view());
  // With no remembered fill, or one no longer in the table, this fill becomes the one to compare
  // with next time.
  TOrderRec* last = lastFillKey_ ? path_.Tables().Fills.Get(*lastFillKey_) : nullptr;
  if (!last) {
    lastFillKey_ = fill->Key.str();
    return;
  }
  // After initialisation a fill whose tag sorts before the remembered one is passed over, and the
  // remembered key stays. The tags are compared as text.
  if (path_.Session().Initialised && GetClientTag(*last) > GetClientTag(*fill)) return;
  bool self = false;
  const std::string fillTag = GetClientTag(*fill), lastTag = GetClientTag(*last);
  const bool sameHolder = last->UserNO == fill->UserNO && last->Commodity == fill->Commodity && last->Direct != fill->Direct;
  switch (fill->Trade) {
    case '1': {
      // On exchange '1' the two sides carry consecutive numbers, so 00012345 pairs with a
      // remembered 00012344 but not the other way round. The exchanges below give both sides the
      // same tag.
      const std::int64_t a = LastDigits8(fillTag), b = LastDigits8(lastTag);
      self = a >= 0 && b >= 0 && a == b + 1 && sameHolder;
      break;
    }
    case '2': case '3': case '5':
      self = last->Trade == fill->Trade && lastTag == fillTag && sameHolder;
      break;
    default:
      return;
  }
  if (!self) {
    lastFillKey_ = fill->Key.str();
    return;
  }
  TSelfMatch m;
  m.UserNO = last->UserNO.str();
  m.Trade = last->Trade;
  m.Commodity = last->Commodity.str();
  m.CPrice = last->CPrice;
  m.CVol = last->CVol;
  m.CTime = last->CTime.str();
  m.BuyTag1 = fill->Direct == '1' ? fillTag : lastTag;
  m.SellTag1 = fill->Direct == '1' ? lastTag : fillTag;
  TSelfMatch* stored = path_.Tables().SelfMatches.Store(GetSelfMatchKey(m), m);
  // Flagging both fills and forgetting the key keeps either from being paired again; the next fill
  // starts a fresh comparison.
  SetTagFlag2(*fill, 1);
  SetTagFlag2(*last, 1);
  lastFillKey_.reset();
  host_.ShowSelfMatch(*stored);
  const char code = fill->Trade;
  const int n = code >= '1' && code <= '5' ? code - '0' : 4;
  TTrade& exchange = Global().Trades[n - 1];
  exchange.Trade = code;
  ++exchange.SelfTradeCount;
  int limit = -1;
  if (path_.SelfTradeLimitReached(exchange, limit)) {
    const std::string text = Format("【%s】自成交次数【%d】已经达到限制量【%d】",
                                    GetDictText("dxTrade", std::string_view(&code, 1)).c_str(), exchange.SelfTradeCount, limit);
    Warn("自成交警示", text, true);
  }
}

void TOrderWork::Warn(const std::string& title, const std::string& text, bool traderSilent) {
  // For trader users a silenced warning is dropped altogether, from the returned messages as well
  // as the screen.
  if (traderSilent && IsTraderUser(UserType())) return;
  host_.ShowSkinMessage(title, text);
  host_.AddReturnMsg(title + "：" + text);
}

// ---- order statistics

void TOrderWork::CountOrderStatistics(TOrderRec& order) {
  // Runs before the flag test, so the working-order table follows every update, including those of
  // orders already flagged.
  path_.UpdateWorkingOrders(order);
  const bool initialised = path_.Session().Initialised;
  // The flag is honoured only after initialisation; during the initial load it is set but does not
  // stop the counting.
  if (initialised && GetTagFlag2(order)) return;
  SetTagFlag2(order, 1);
  const int n = order.Trade >= '1' && order.Trade <= '5' ? order.Trade - '0' : 1;
  const int s = StatusNumber(order.OrderStatus.view());
  const TConfig& c = Global().Config;
  if ((s == 3 || s == 10) && order.Trade == '5') {
    TTrade& exchange = Global().Trades[n - 1];
    if (order.Offset == '1') exchange.OpenFillVolume += order.NewFillVol;
    // Shown at most MaxTradeWaring times per exchange. The count rises even when Warn stays silent
    // for a trader.
    if (c.FOpen.On && exchange.OpenFillVolume >= c.FOpen.Value && initialised &&
        exchange.OpenWarningsShown < c.MaxTradeWaring) {
      ++exchange.OpenWarningsShown;
      Warn("成交警示", Format("【中金所】开仓成交量【%d】已经达到警戒数【%d】", exchange.OpenFillVolume, c.FOpen.Value), true);
    }
  } else if (s == 5 || s == 255) {
    if (path_.CountCancel(order)) {
      const CancelCounts q = host_.CancelCountsOf(order);
      const std::string name = GetDictText("dxTrade", std::string_view(&order.Trade, 1));
      int limit = -1;
      if (q.cancels && path_.CancelLimitReached(order.Trade, *q.cancels, limit))
        Warn("撤单警示", Format("【%s】合约【%s】撤单次数【%d】已经达到警戒数【%d】", name.c_str(),
                                order.Commodity.str().c_str(), *q.cancels, limit), true);
      // Passes false to Warn, so unlike the plain cancel warning this one reaches trader users
      // too.
      if (q.largeCancels && path_.LargeCancelLimitReached(order.Trade, *q.largeCancels, limit))
        Warn("大额警示", Format("【%s】合约【%s】大额撤单次数【%d】已经达到警戒数【%d】", name.c_str(),
                                order.Commodity.str().c_str(), *q.largeCancels, limit), false);
    }
  }
  path_.IndexOrderBySysNo(order);
}

// ---- margins and affordable volume

bool TOrderWork::GetCalcParam(const std::string& account, const std::string& contract, TCalcParam& param) {
  // Finds the margin rate for an account and contract, filling param only on success. Rates are
  // looked up by contract first and then by commodity code, for the account itself and for its
  // customer's TradeNO; the account "*" gets no commodity fallback.
  TTradeTables& tables = path_.Tables();
  const TCommodity* c = tables.Contracts.Get(contract);
  if (!c) return false;
  const char t = c->CType;
  const std::string goods = CommodityCodeOf(contract);
  TCustomer* customer = tables.Customers.Get(account);
  const TRent* rent = tables.ContractParams.Get("0" + contract + t);
  const TDepositRent* own = tables.MarginParams.Get(account + contract + t);
  if (!own && account != "*") own = tables.MarginParams.Get(account + goods + t);
  const TDepositRent* group = nullptr;
  if (customer) {
    group = tables.MarginParams.Get(customer->TradeNO + contract + t);
    if (!group && account != "*") group = tables.MarginParams.Get(customer->TradeNO + goods + t);
  }
  // Spare turns from '0' to '1' so the rates are requested once per customer, not on every call.
  // The present call goes on with what is already loaded.
  if (!own && !group && customer && customer->Spare == '0') {
    customer->Spare = '1';
    host_.QueryDepositRent(account);
    host_.QueryDepositRent(customer->TradeNO);
  }
  if (!own && !group && !rent) return false;
  // The rates are used as they came: the margin-parameter replies carry more decimals than the
  // contract records, and the extra digits count in the affordable volume.
  double margin = own && group ? std::max(own->MarginParam, group->MarginParam) : own ? own->MarginParam
                                                                               : group ? group->MarginParam : 0;
  const int depositMode = host_.DepositMode();
  // The higher of the account and group rates is the base: 0.10 and 0.12 give 0.12. Mode 1 adds
  // the seat rate, so 0.02 makes 0.14; other modes use the contract's rate only when the base is
  // 0.
  if (rent) {
    if (depositMode == 1)
      margin += rent->SeatMarginParam;
    else if (margin == 0)
      margin = rent->MarginParam;
  }
  host_.LogMessage(Format("DepositMode %d", depositMode));
  if (rent) host_.LogMessage(Format("Rent %s  %f", rent->Key.c_str(), rent->MarginParam));
  if (own) host_.LogMessage(Format("User %s  %f", own->Key.c_str(), own->MarginParam));
  if (group) host_.LogMessage(Format("Group %s  %f", group->Key.c_str(), group->MarginParam));
  param.Commodity = contract;
  param.Margin = margin;
  return true;
}

// Returns the number of lots the available funds cover, or a negative code: -1 no quote, -2 no
// margin rate or commodity, -3 no funds record, -4 a zero PreSettle. Callers must tell these from
// 0, which means nothing is affordable.
int TOrderWork::CalcOrderMargin(const std::string& account, const std::string& contract, double price, double ratio,
                                const std::string& leg2) {
  TCalcParam p1, p2;
  if (!GetCalcParam(account, contract, p1) || !GetCommodityOf(contract)) return -2;
  const TMoney* funds = path_.Tables().Funds.Get(account);
  if (!funds) return -3;
  const RecSingleQuote* q1 = host_.SingleQuote(contract);
  if (!q1) return -1;
  if (q1->PreSettle == 0) return -4;
  const RecSingleQuote* q2 = nullptr;
  if (!leg2.empty()) {
    if (!GetCalcParam(account, leg2, p2) || !GetCommodityOf(leg2)) return -2;
    q2 = host_.SingleQuote(leg2);
    if (!q2) return -1;
    if (q2->PreSettle == 0) return -4;
  }
  const double u1 = GetContractUnit(contract), m1 = p1.Margin, P1 = q1->PreSettle;
  const double F = funds->TAvailablefund;
  const double r = ratio > 1 ? ratio : 1.0;
  double lots = 0;
  const TGoodsInfor* goods1 = GetCommodityOf(contract);
  // An existing combination on exchange '1' is charged for its first leg only; other pairs pay the
  // margin of both legs.
  const bool single = leg2.empty() || (ContractOrCmbExists(contract, leg2) && goods1 && goods1->Trade == '1');
  if (single && u1 != 0 && m1 != 0 && P1 != 0) {
    const double p = Global().Config.OpenNumStyle && leg2.empty() && price != 0 ? price : P1;
    // Funds of 100000, unit 10, rate 0.1 and price 4000 need 4000 a lot, giving 25 lots. A ratio
    // above 1 scales the funds up; a smaller one counts as 1.
    lots = F * r / (u1 * m1 * p);
  } else if (q2) {
    const double a = u1 * m1 * P1, b = GetContractUnit(leg2) * p2.Margin * q2->PreSettle;
    if (a != 0 && b != 0) lots = F * r / (a + b);
  }
  // Part lots are dropped, and the cap keeps the conversion to int in range. Zero units or rates
  // leave lots at 0.
  const double whole = std::trunc(lots);
  return whole > 0 ? static_cast<int>(std::min(whole, 2147483647.0)) : 0;
}

}  // namespace corvord
