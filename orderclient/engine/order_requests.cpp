// Order requests built from records, the one-key close, cancels, order locks, parked orders and
// the parked-order resend cycle.
#include <algorithm>

#include "orderclient/comm/refresh_threads.h"
#include "orderclient/engine/order_work.h"
#include "orderclient/share/dictionaries.h"
#include "orderclient/share/global.h"
#include "platform/clock.h"
#include "platform/text.h"

namespace corvord {

namespace {

// Builds a group 2 request with the trade header, lets fill add its fields and sends it.
template <class Fill>
bool SendRequest(OrderWorkHost& host, std::uint16_t protocol, Fill fill) {
  // The header goes in before fill runs, because a fill may build on it: SendCloseOrder reads
  // field 61 back and appends to it.
  PackagePtr p = AllocatePackageHeld();
  host.SetTradeHeader(*p, protocol);
  fill(*p);
  return host.SendTrade(*p);
}

// The cast selects the integer form of PutField, which also takes prices and texts.
void PutShort(TISO8583Package& p, int fid, std::uint8_t v) { p.PutField(fid, static_cast<std::int64_t>(v)); }

std::string UpperText(std::string_view s) {
  std::string out(s);
  // toupper is undefined for negative char values, which bytes above 127 can be, hence the step
  // through unsigned char.
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// Reads the status as a decimal number, "17" as 1 * 10 + 7. An empty status or one with a
// non-digit gives 0, which none of the switches here lists.
int StatusNumber(const TOrderRec& o) {
  int n = 0;
  for (char c : o.OrderStatus.view()) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return n;
}

// The numbers a cancel names the order by.
void PutOrderNumbers(TISO8583Package& p, const TOrderRec& o) {
  p.PutStrGbk(87, o.OrderNO.view());
  p.PutStrGbk(17, o.LocalNO.view());
  p.PutStrGbk(16, o.SysNO.view());
}

// The contract and side of an order as a cancel repeats them.
void PutOrderSide(TISO8583Package& p, const TOrderRec& o) {
  p.PutStrGbk(18, o.Commodity.view());
  p.PutChar(81, o.CType);
  PutShort(p, 24, o.OrderType);
  p.PutChar(29, o.Direct);
  p.PutChar(28, o.Offset);
  p.PutChar(27, o.Hedge);
}

char FirstChar(const std::string& s) { return s.empty() ? '\0' : s[0]; }

}  // namespace

TOrderWork::TOrderWork(TReceivePath& path, OrderWorkHost& host) : path_(path), host_(host) {}

// The resend thread holds a pointer to this object and reads parkKeys_, so it is released before
// the members go.
TOrderWork::~TOrderWork() { parkThread_.reset(); }

char TOrderWork::UserType() const { return path_.Session().UserType; }

// ---- order requests

void TOrderWork::StampNewOrder(std::string_view userTag, TOrderRec& rec) {
  // Counting up before stamping gives successive records different serials. The group functions
  // further down treat a serial above 0 as the mark of an order that belongs to a group.
  ++counter_;
  SetTagLinkID(rec, host_.LinkID());
  SetTagSerial(rec, static_cast<int>(counter_));
  SetTagUser(rec, userTag);
}

// The caller chooses the protocol, for instance through OrderTypeToProtocol. Fields 46 and 57 are
// taken from the record's tags, so a new order must go through StampNewOrder before it is sent.
bool TOrderWork::SendOrderRecord(TOrderRec& rec, std::uint16_t protocol) {
  return SendRequest(host_, protocol, [&](TISO8583Package& p) {
    p.PutChar(10, rec.Trade);
    p.PutStrGbk(8, rec.UserNO.view());
    p.PutStrGbk(18, rec.Commodity.view());
    if (!rec.Commodity.empty()) p.PutStrGbk(20, rec.Commodity2.view());
    p.PutChar(28, rec.Offset);
    p.PutChar(29, rec.Direct);
    p.PutChar(27, rec.Hedge);
    p.PutChar(81, rec.CType);
    p.PutField(30, rec.Price);
    p.PutChar(36, rec.MatchCondition);
    p.PutInt(37, rec.Vol);
    PutShort(p, 24, rec.OrderType);
    PutShort(p, 19, rec.CmbType);
    p.PutChar(21, rec.CommitMode);
    // A conditional order carries its trigger whether it is priced or at market.
    if (rec.CommitMode == '4') {
      p.PutChar(31, rec.TriggerMode);
      p.PutChar(32, rec.TriggerCondition);
      p.PutField(33, rec.TriggerPrice);
    }
    p.PutField(34, rec.StopLosePrice);
    p.PutField(35, rec.StopProfitPrice);
    p.PutStrGbk(23, rec.CommitTime.view());
    p.PutStrGbk(39, rec.ValidTime.view());
    p.PutStrGbk(46, GetClientTag(rec));
    p.PutStrGbk(57, GetClientTag2(rec));
  });
}

// Several combination kinds share one request and are told apart by field 24, which carries the
// kind itself. 0 means that there is no request for the kind.
std::uint16_t TOrderWork::OrderKindToProtocol(int t) {
  switch (t) {
    case 0: return kReqLimit;
    case 1: return kReqMarket;
    case 3: return kReqStop;
    case 2: case 7: case 250: case 251: case 252: case 253: return kReqCombination;
    case 101: return kReqArbitrage;
    case 102: return kReqHedge;
    default: return 0;
  }
}

// Turns the order type character into the kind number and sets the matching protocol: '9' gives
// kind 250 and the combination request. '3' and '7' both end as kind 3. An unknown character
// returns -1 with protocol 0, so callers should check before sending.
int TOrderWork::OrderTypeToProtocol(char c, std::uint16_t& protocol) {
  int t = -1;
  switch (c) {
    case '1': t = 0; break;
    case '2': t = 1; break;
    case '3': case '7': t = 3; break;
    case '4': t = 7; break;
    case '5': t = 101; break;
    case '6': t = 102; break;
    case '8': t = 2; break;
    case '9': t = 250; break;
    case 'A': t = 251; break;
    case 'B': t = 252; break;
    case 'C': t = 253; break;
    default: break;
  }
  protocol = t < 0 ? 0 : OrderKindToProtocol(t);
  return t;
}

// Works on copies of the sums, so changes to the table during sending do not disturb the loop.
// Only today's volumes are closed, long and short separately: 3 bought and 2 sold today lead to a
// sell of 3 and a buy of 2.
void TOrderWork::CloseAllPositions(int priceKind, int ticks) {
  std::vector<TSumHold> totals;
  for (TSumHold* t : path_.Tables().PositionSums.Values()) totals.push_back(*t);
  for (const TSumHold& t : totals) {
    if (t.TodayBuyVol > 0)
      SendCloseOrder(t, '3', "一键清仓", t.TodayBuyVol, host_.QuickPrice(t.Commodity, '3', ticks, priceKind));
    if (t.TodaySellVol > 0)
      SendCloseOrder(t, '1', "一键清仓", t.TodaySellVol, host_.QuickPrice(t.Commodity, '1', ticks, priceKind));
  }
}

// A price of 0 selects the market request, anything else a limit order. The side is that of the
// closing order, so it is opposite to the position.
bool TOrderWork::SendCloseOrder(const TSumHold& total, char side, std::string_view text, std::int32_t vol, double price) {
  return SendRequest(host_, price != 0 ? kReqLimit : kReqMarket, [&](TISO8583Package& p) {
    // Appends the reason to what the trade header put into field 61, with "~" between them,
    // instead of replacing it.
    p.PutField(61, std::string_view(p.FStr(61) + "~" + std::string(text)));
    p.PutField(8, std::string_view(total.UserNO));
    p.PutChar(10, total.Trade);
    p.PutField(18, std::string_view(total.Commodity));
    p.PutChar(81, FirstChar(total.CType));
    p.PutChar(29, side);
    // '2' is the close-today offset, in line with the today volumes that CloseAllPositions passes.
    p.PutChar(28, '2');
    p.PutField(27, "1");
    p.PutField(30, price);
    p.PutChar(36, '3');
    p.PutInt(37, vol);
    PutShort(p, 24, 0);
    PutShort(p, 19, 99);
    p.PutChar(21, '1');
    const plat::DateTime now = plat::LocalNow();
    char date[16];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", now.year, now.month, now.day);
    p.PutField(39, date);
  });
}

// ---- cancels

bool TOrderWork::CancelOrder(TOrderRec* o) {
  // A lock set by LockSelectedOrders blocks the cancel here, whichever command asked for it.
  if (!o || o->Locked || !IsCancelableStatus(o->OrderStatus.view())) return false;
  if (o->CPrice > 90000 && IsOwnAccountUser(UserType())) return false;
  return SendRequest(host_, kReqCancel, [&](TISO8583Package& p) {
    p.PutStrGbk(8, o->UserNO.view());
    p.PutChar(10, o->Trade);
    PutOrderNumbers(p, *o);
    PutOrderSide(p, *o);
  });
}

// Held orders have a request of their own that repeats price, volumes and trigger besides the
// order numbers. Unlike CancelOrder, this path does not look at the lock.
bool TOrderWork::CancelHeldOrder(TOrderRec* o) {
  if (!o || !IsParkedStatus(o->OrderStatus.view())) return false;
  return SendRequest(host_, kReqCancelHeld, [&](TISO8583Package& p) {
    p.PutStrGbk(8, o->UserNO.view());
    p.PutChar(10, o->Trade);
    p.PutStrGbk(11, o->TradeNO.view());
    PutOrderNumbers(p, *o);
    p.PutChar(21, o->CommitMode);
    PutOrderSide(p, *o);
    p.PutField(30, o->Price);
    p.PutField(41, std::int64_t{0});
    p.PutInt(37, o->Vol);
    p.PutInt(48, o->CVol);
    p.PutChar(31, o->TriggerMode);
    p.PutChar(32, o->TriggerCondition);
    p.PutField(33, o->TriggerPrice);
  });
}

bool TOrderWork::CancelOrderWithConfirm(TOrderRec* o, bool ask) {
  if (!o) return false;
  if (ask && !host_.AskOk("您确定要取消这些订单吗？")) return false;
  // Both are called without a short circuit, since they test different status sets and the caller
  // need not know which one applies.
  const bool cancelled = CancelOrder(o);
  const bool held = CancelHeldOrder(o);
  return cancelled || held;
}

// Key '\0' stands for no filter and matches all orders. Otherwise the open key picks offset '1'
// and the close key picks '2' and '3'. A key left empty in the configuration matches no pressed
// key, because its first character reads as '\0'.
bool TOrderWork::CancelKeyMatches(char key, char offset) const {
  if (!key) return true;
  const TConfig& c = Global().Config;
  if (offset == '1') return key == FirstChar(c.CancelOpenKey);
  if (offset == '2' || offset == '3') return key == FirstChar(c.CancelCloseKey);
  return false;
}

bool TOrderWork::CancelAllOrders(char key) {
  std::vector<TOrderRec*> orders;
  {
    // The lock covers only the copying of the list; sorting and sending run after it is released.
    std::lock_guard hold(path_.DataLock());
    orders = path_.Tables().Orders.Values();
  }
  // Highest key first, compared without regard to case, so "b2" is handled before "A1".
  std::sort(orders.begin(), orders.end(),
            [](const TOrderRec* a, const TOrderRec* b) { return UpperText(a->Key.view()) > UpperText(b->Key.view()); });
  bool any = false;
  for (TOrderRec* o : orders) {
    if (IsParkedOrStopStatus(o->OrderStatus.view()) || !CancelKeyMatches(key, o->Offset)) continue;
    if (CancelOrder(o)) any = true;
    if (CancelHeldOrder(o)) any = true;
  }
  return any;
}

void TOrderWork::CancelAllWithConfirm(char key) {
  if (!Global().Config.ConfirmCancel || host_.AskOk("您确定要取消这些订单吗？")) CancelAllOrders(key);
}

// With a group id only that group's orders are cancelled, others give null, and the key filter is
// not applied. Without one the order is returned even when the key does not match, so a caller's
// list can hold orders for which no cancel was sent. The question to the user is the caller's
// task, hence the false.
TOrderRec* TOrderWork::CancelByKey(std::string_view orderKey, const std::optional<std::string>& groupId, char key) {
  TOrderRec* o = path_.Tables().Orders.Get(orderKey);
  if (!o) return nullptr;
  if (groupId) {
    if (GetTagSerialID(*o) != *groupId) return nullptr;
    CancelOrderWithConfirm(o, false);
    return o;
  }
  if (CancelKeyMatches(key, o->Offset)) CancelOrderWithConfirm(o, false);
  return o;
}

TOrderRec* TOrderWork::OrderOf(const GridRows& rows, int row, int keyColumn) const {
  // Covers an absent model, no focus (a negative row) and a focus beyond the last row. A row with
  // an empty key cell yields null as well.
  if (!rows.model || row < 0 || row >= rows.model->RowCount()) return nullptr;
  const std::string& key = rows.model->Cell(row, keyColumn);
  return key.empty() ? nullptr : path_.Tables().Orders.Get(key);
}

TOrderRec* TOrderWork::FocusedOrder(const GridRows& rows, int keyColumn) const {
  return OrderOf(rows, rows.focused, keyColumn);
}

// Asks at most once for the whole batch, then walks the rows from the bottom up. The result is the
// first order found on that walk, so the lowest one in the grid, and null when the user declines
// or nothing is found. The sameGroup choice takes precedence over selectedOnly.
TOrderRec* TOrderWork::CancelSelectedOrders(const GridRows& rows, int keyColumn, std::vector<TOrderRec*>* collected,
                                            bool sameGroup, char key, bool selectedOnly) {
  if (!rows.model) return nullptr;
  if (Global().Config.ConfirmCancel && !host_.AskOk("您确定要取消这些订单吗？")) return nullptr;
  TOrderRec* first = nullptr;
  auto note = [&](TOrderRec* o) {
    if (!o) return;
    if (collected) collected->push_back(o);
    if (!first) first = o;
  };
  if (sameGroup) {
    TOrderRec* focused = FocusedOrder(rows, keyColumn);
    // Orders without a positive serial belong to no group; going on would treat them as one.
    if (!focused || GetTagSerial(*focused) <= 0) return nullptr;
    const std::optional<std::string> group = GetTagSerialID(*focused);
    for (int r = rows.model->RowCount() - 1; r >= 0; --r) note(CancelByKey(rows.model->Cell(r, keyColumn), group, key));
    return first;
  }
  if (selectedOnly) {
    // The selection may come in any order; rows 5, 2, 9 are handled as 9, 5, 2.
    std::vector<int> sel = rows.selected;
    std::sort(sel.begin(), sel.end());
    for (auto it = sel.rbegin(); it != sel.rend(); ++it)
      note(CancelByKey(rows.model->Cell(*it, keyColumn), std::nullopt, key));
    return first;
  }
  for (int r = rows.model->RowCount() - 1; r >= 0; --r)
    note(CancelByKey(rows.model->Cell(r, keyColumn), std::nullopt, key));
  return first;
}

// In batch mode the focused order's whole group is cancelled and its open rest offered for change.
// Otherwise only the focused order is cancelled, if its status is listed, and its values are
// loaded into the ticket.
void TOrderWork::ModifySelectedOrders(const GridRows& rows, int keyColumn, bool batch, int secondLegColumn) {
  TOrderRec* o = FocusedOrder(rows, keyColumn);
  if (!o || (batch && GetTagSerial(*o) <= 0)) return;
  if (batch) {
    std::vector<TOrderRec*> group;
    TOrderRec* first = CancelSelectedOrders(rows, keyColumn, &group, true, '\0', true);
    if (!first || first->Modifying || group.empty()) return;
    std::int64_t open = 0;
    // For a combination only half of CVol is taken off: Vol 5 with CVol 4 leaves 3, while a plain
    // order (CmbType 99) leaves 1. With nothing open in total, no change window appears.
    for (const TOrderRec* g : group) open += g->CmbType == 99 ? g->Vol - g->CVol : g->Vol - g->CVol / 2;
    if (open != 0) host_.ShowChangeOrders(group);
    return;
  }
  switch (StatusNumber(*o)) {
    case 2: case 6: case 9: case 10: case 17: case 19: case 21: case 22:
      CancelOrderWithConfirm(o, Global().Config.ConfirmCancel);
      break;
    default:
      break;
  }
  double price = o->Price;
  const bool combination = secondLegColumn >= 0 && !rows.model->Cell(rows.focused, secondLegColumn).empty();
  // A combination takes the current opposite price, ask for a buy and bid for a sell. Without a
  // quote the order's own price stays.
  if (combination) {
    if (RecCmbQuote* q = host_.CmbQuote(o->Commodity.view(), o->Commodity2.view()))
      price = o->Direct == '1' ? q->AskPrice : q->BidPrice;
  }
  host_.LoadOrderIntoTicket(*o, price, combination);
}

void TOrderWork::LockSelectedOrders(const GridRows& rows, int keyColumn) {
  TOrderRec* o = FocusedOrder(rows, keyColumn);
  if (!o) return;
  // The lock is a mark on the local record and sends nothing to the server. Orders in other
  // statuses are left as they are.
  switch (StatusNumber(*o)) {
    case 2: case 4: case 9: case 10: case 15: case 24: case 25:
      o->Locked = 1;
      host_.ShowOrderLock(*o);
      break;
    default:
      break;
  }
}

void TOrderWork::UnlockSelectedOrders(const GridRows& rows, int keyColumn) {
  TOrderRec* o = FocusedOrder(rows, keyColumn);
  if (!o || !o->Locked) return;
  o->Locked = 0;
  host_.ShowOrderLock(*o);
}

// ---- parked orders

bool TOrderWork::SubmitParkedOrder(TOrderRec* o) {
  // Status "6" is the parked state that the resend cycle looks for too. Null is accepted, so the
  // row loops can pass the result of OrderOf straight in.
  if (!o || o->OrderStatus.view() != "6") return false;
  return SendRequest(host_, kReqSubmitParked, [&](TISO8583Package& p) {
    p.PutStrGbk(8, o->UserNO.view());
    p.PutStrGbk(87, o->OrderNO.view());
    p.PutStrGbk(17, o->LocalNO.view());
  });
}

// Even when all rows are to be submitted, a focused row is required; without one nothing is sent.
void TOrderWork::CommitParkOrders(const GridRows& rows, int keyColumn, bool selectedOnly) {
  if (!rows.model || rows.focused < 0) return;
  if (!selectedOnly) {
    for (int r = rows.model->RowCount() - 1; r >= 0; --r) SubmitParkedOrder(OrderOf(rows, r, keyColumn));
    return;
  }
  if (rows.selected.size() == 1) {
    SubmitParkedOrder(FocusedOrder(rows, keyColumn));
    return;
  }
  std::vector<int> sel = rows.selected;
  std::sort(sel.begin(), sel.end());
  for (auto it = sel.rbegin(); it != sel.rend(); ++it) SubmitParkedOrder(OrderOf(rows, *it, keyColumn));
}

// Starts or stops the periodic resend and returns true only when a new cycle was started.
// Stopping, an exchange in status '2' or '4', a running cycle and an empty list all return false.
bool TOrderWork::ToggleParkCycleSend(bool start, int intervalMs) {
  bool auction = false;
  // A single exchange in one of these two statuses is enough to stop the cycle for all of them.
  for (const TTrade& t : Global().Trades) auction = auction || t.MarketStatusId == '2' || t.MarketStatusId == '4';
  if (!start || auction) {
    // The thread is released before the keys are cleared, because RunParkCycle walks that list.
    parkThread_.reset();
    parkKeys_.clear();
    return false;
  }
  // One cycle at a time: a second would send every parked order twice per period.
  if (parkThread_) return false;
  {
    std::lock_guard hold(path_.DataLock());
    // Keys are stored, not record pointers, so each round looks the order up afresh. Orders parked
    // after the start do not join the running cycle.
    path_.Tables().Orders.Map().ForEach([this](std::string_view key, void* v, bool&) {
      if (static_cast<TOrderRec*>(v)->OrderStatus.view() == "6") parkKeys_.emplace_back(key);
      return;
    });
  }
  if (parkKeys_.empty()) {
    host_.Inform("没有发现可用的埋单信息！");
    return false;
  }
  ExceptLogSettings log;
  log.folder = host_.LogFolder();
  parkThread_ = std::make_unique<TRefThread>(true, log, "corv-parkcycle");
  // A period of zero or less is raised to 1. Period and call are set before Resume, so the thread
  // has its work when it starts.
  parkThread_->SetPeriod(intervalMs <= 0 ? 1 : intervalMs);
  parkThread_->SetFreeAfterCall(false);
  parkThread_->AddCall(0, &TOrderWork::ParkCycleCall, this);
  parkThread_->Resume();
  return true;
}

void TOrderWork::ParkCycleCall(void* data, std::intptr_t) { static_cast<TOrderWork*>(data)->RunParkCycle(); }

// An order that has left the table is skipped, and SendParkedOrder passes over one that is no
// longer parked. The data lock is held for the lookup only, not during the send.
void TOrderWork::RunParkCycle() {
  for (const std::string& key : parkKeys_) {
    TOrderRec* o = nullptr;
    {
      std::lock_guard hold(path_.DataLock());
      o = path_.Tables().Orders.Get(key);
    }
    if (o) SendParkedOrder(*o);
  }
}

// Not the same table as OrderKindToProtocol: kinds 2 and 250 to 253 give 0 here and are not
// resent, while 103, 104 and 106 have requests.
std::uint16_t TOrderWork::ParkedOrderProtocol(int t) {
  switch (t) {
    case 0: return kReqLimit;
    case 1: return kReqMarket;
    case 3: return kReqStop;
    case 7: return kReqCombination;
    case 101: return kReqArbitrage;
    case 102: return kReqHedge;
    case 103: return 0x2007;
    case 104: case 106: return 0x2008;
    default: return 0;
  }
}

bool TOrderWork::SendParkedOrder(TOrderRec& o) {
  if (o.OrderStatus.view() != "6") return false;
  // A kind without a request of its own (a swap) is not resent.
  const std::uint16_t protocol = ParkedOrderProtocol(o.OrderType);
  if (!protocol) return false;
  return SendRequest(host_, protocol, [&](TISO8583Package& p) {
    p.PutStrGbk(8, o.UserNO.view());
    p.PutStrGbk(18, o.Commodity.view());
    p.PutStrGbk(20, o.Commodity2.view());
    p.PutChar(10, o.Trade);
    p.PutChar(28, o.Offset);
    p.PutChar(29, o.Direct);
    p.PutChar(27, o.Hedge);
    p.PutChar(81, o.CType);
    p.PutField(30, o.Price);
    p.PutChar(36, o.MatchCondition);
    p.PutInt(37, o.Vol);
    PutShort(p, 24, o.OrderType);
    // The commit mode is fixed to '1' whatever the record holds, while the trigger fields are
    // still sent as stored.
    p.PutChar(21, '1');
    p.PutChar(31, o.TriggerMode);
    p.PutChar(32, o.TriggerCondition);
    p.PutField(33, o.TriggerPrice);
    // Only the date part of the valid time goes out; SendOrderRecord sends the full text.
    p.PutStrGbk(39, DatePart(o.ValidTime.view()));
    p.PutStrGbk(23, o.CommitTime.view());
    PutShort(p, 19, o.CmbType);
    p.PutField(34, o.StopLosePrice);
  });
}

}  // namespace corvord
