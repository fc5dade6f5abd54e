// The order and fill events: today's orders and fills of the queries, pushed order changes with
// the fill reports inside them, and new fills, kept in the session's tables and shown in the lists.
#include <QLabel>
#include <QRadioButton>
#include <QTreeWidget>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "analysis/controls/xp_list_view.h"
#include "analysis/trading/contract_table.h"
#include "analysis/trading/fill_processing.h"
#include "analysis/trading/trade_adapter.h"
#include "analysis/trading/trade_condition_stops.h"
#include "analysis/trading/trade_library.h"
#include "analysis/trading/trade_list_layout.h"
#include "analysis/trading/trade_list_views.h"
#include "analysis/trading/trade_lists_part.h"
#include "analysis/trading/trade_log_writer.h"
#include "analysis/trading/trade_panel.h"
#include "analysis/trading/trade_panel_widgets.h"
#include "analysis/trading/trade_session_flow.h"
#include "analysis/trading/trade_settings_dumps.h"
#include "platform/clock.h"
#include "platform/msgbox.h"
#include "platform/profile.h"
#include "platform/sound.h"
#include "platform/text.h"

namespace zenterm {
namespace {

// These two turn byte positions in the whole record into indexes in reserved3. With reserved3 at
// byte 165 this one is 0.
constexpr std::size_t kText165 = 165 - offsetof(CZentrikOrderField, reserved3);   // 9 bytes
// 174 - 165 = 9, so this text begins right behind the nine bytes of the one before.
constexpr std::size_t kText174 = 174 - offsetof(CZentrikOrderField, reserved3);   // 21 bytes, the fill number
// Stops the build when the record's layout shifts: reserved3 must begin at byte 165 and hold at
// least 9 + 21 = 30 bytes, or the copies below would touch other fields.
static_assert(offsetof(CZentrikOrderField, reserved3) == 165 && sizeof(CZentrikOrderField::reserved3) >= kText174 + 21);

constexpr const char* kOrderNoMemory = "内存不足，部分委托未能保存，程序可能无法正常运行。";
constexpr const char* kTradeNoMemory = "内存不足，部分成交未能保存，程序可能无法正常运行。";
constexpr std::uint32_t kRed = 0x0000FF;

// A field filled to its last byte has no terminator, so the length is bounded by the field's size.
std::string FieldText(const char* field, std::size_t size) { return std::string(field, strnlen(field, size)); }

// Copies the smallest of three lengths: keep, the source text, and the target less one byte. The
// rest of the target is zero, so the result is terminated. With keep 8, "09:30:15.500" becomes
// "09:30:15". toSize must be at least 1.
void CopyText(char* to, std::size_t toSize, const char* from, std::size_t fromSize, std::size_t keep) {
  std::memset(to, 0, toSize);
  std::memcpy(to, from, std::min({keep, strnlen(from, fromSize), toSize - 1}));
}

// Each number is read up to its terminator or the field's end, and case is ignored: "A12" and
// "a12" are the same order.
bool SameNo(const char* a, const char* b, std::size_t size) {
  return plat::Utf8EqualNoCase(std::string_view(a, strnlen(a, size)), std::string_view(b, strnlen(b, size)));
}

// The text arrives in GBK and at most 4096 bytes of it are read. A null pointer, or a text that is
// empty once converted, gives the fallback.
std::string PostedText(const void* p, const char* fallback) {
  if (!p) return fallback;
  const char* text = static_cast<const char*>(p);
  const std::string utf8 = plat::GbkToUtf8(std::string(text, strnlen(text, 4096)));
  return utf8.empty() ? std::string(fallback) : utf8;
}

// The two statuses an order does not leave again: IsOlderPush() takes a push with any other status
// as out of date once one of them is stored.
bool Finished(char status) { return status == '0' || status == '5'; }

// A record new to the order array: an empty one that takes the record by the merge; the price of
// an order seen for the first time is its own even when the merge would keep the empty one's.
CZentrikOrderField NewOrderRecord(const CZentrikOrderField& record) {
  CZentrikOrderField fresh{};
  MergeOrder(fresh, record);
  // A record of type '2' at price 0 fails the price test in MergeOrder(), which then keeps the
  // empty record's pair. The record's own type and price are put back here.
  if (!fresh.PriceType) {
    fresh.PriceType = record.PriceType;
    fresh.LimitPrice = record.LimitPrice;
  }
  return fresh;
}

}  // namespace

// The result starts as the newer record and takes from the older one what the newer lacks. It is
// written to the first argument only at the end, so the caller chooses by the argument order which
// record is overwritten.
void MergeOrder(CZentrikOrderField& older, const CZentrikOrderField& newer) {
  CZentrikOrderField m = newer;
  // Price and type are taken or kept as a pair. A price counts when above zero, or when zero with
  // type '1'. A push of price 0 and type '2' over a stored 3500 therefore keeps 3500 and the
  // stored type.
  if (!(newer.LimitPrice > 0 || (newer.LimitPrice == 0 && newer.PriceType == '1'))) {
    m.LimitPrice = older.LimitPrice;
    m.PriceType = older.PriceType;
  }
  // An empty first byte means the newer record does not carry the text; the stored one is then
  // copied whole.
  if (!newer.ExchangeCode[0]) std::memcpy(m.ExchangeCode, older.ExchangeCode, sizeof m.ExchangeCode);
  if (!newer.StatusText[0]) std::memcpy(m.StatusText, older.StatusText, sizeof m.StatusText);
  if (!newer.InsertTime[0]) std::memcpy(m.InsertTime, older.InsertTime, sizeof m.InsertTime);
  if (!newer.reserved3[kText165]) std::memcpy(m.reserved3 + kText165, older.reserved3 + kText165, 9);
  if (!newer.reserved3[kText174]) std::memcpy(m.reserved3 + kText174, older.reserved3 + kText174, 21);
  // Stored orders do not keep this figure. ApplyFillReport() works out what is left from total and
  // traded, and reads VolumeLeft only from the report, before merging.
  m.VolumeLeft = 0;
  older = m;
}

// The first match wins; -1 when there is none. The index holds only until the array is sorted or
// changed.
int FindOrderIndex(const EArray<CZentrikOrderField>& orders, const char* orderNo) {
  for (int i = 0; i < orders.GetCount(); ++i)
    if (SameNo(orders.GetData()[i].OrderNo, orderNo, sizeof CZentrikOrderField::OrderNo)) return i;
  return -1;
}

// On false, out is left untouched. True only means that the order is known: its system number may
// still be empty.
bool FindSysOrderNo(const EArray<CZentrikOrderField>& orders, const char* orderNo, char (&out)[21]) {
  const int i = FindOrderIndex(orders, orderNo);
  if (i < 0) return false;
  std::memcpy(out, orders.GetData()[i].SysOrderNo, sizeof out);
  out[sizeof out - 1] = 0;
  return true;
}

// '2' and '4' become '1'. '3' becomes '1' only when the contract is known and its exchange does
// not need close-today marked; for an unknown contract it stays '3'.
void NormaliseOffset(const TradeLibrary& library, Trade_Lite& t) {
  if (t.OffsetFlag == '2' || t.OffsetFlag == '4') {
    t.OffsetFlag = '1';
  } else if (t.OffsetFlag == '3') {
    const CContractInfo* c = library.FindContract(FieldText(t.ContractCode, sizeof t.ContractCode));
    if (c && !NeedCloseToday(library.Table(), FieldText(c->ExchangeCode, sizeof c->ExchangeCode).c_str())) t.OffsetFlag = '1';
  }
}

// In a fill report the order's fields carry the fill: LimitPrice its price, VolumeTraded its
// volume, InsertTime its time, and the text at kText174 its number.
CZentrikTradeField FillOfReport(const CZentrikOrderField& r) {
  CZentrikTradeField t;
  std::memset(&t, 0, sizeof t);
  CopyText(t.ContractCode, sizeof t.ContractCode, r.ContractCode, sizeof r.ContractCode, 7);
  CopyText(t.OrderNo, sizeof t.OrderNo, r.OrderNo, sizeof r.OrderNo, 12);
  CopyText(t.TradeNo, sizeof t.TradeNo, r.reserved3 + kText174, 21, 20);
  CopyText(t.SysOrderNo, sizeof t.SysOrderNo, r.SysOrderNo, sizeof r.SysOrderNo, 20);
  CopyText(t.TradeTime, sizeof t.TradeTime, r.InsertTime, sizeof r.InsertTime, 8);
  t.Direction = r.Direction;
  t.OffsetFlag = r.OffsetFlag;
  t.HedgeFlag = r.HedgeFlag;
  t.TradePrice = r.LimitPrice;
  t.TradeVolume = r.VolumeTraded;
  return t;
}

// Brings the stored order forward by one fill, then turns the report into the full order, so that
// the caller can go on as with a normal push. For an unknown order the report stays as it came.
void ApplyFillReport(EArray<CZentrikOrderField>& orders, CZentrikOrderField& report) {
  const int i = FindOrderIndex(orders, report.OrderNo);
  if (i < 0) return;
  CZentrikOrderField& o = orders.GetData()[i];
  // Say 10 lots with 4 traded, so 6 are left. A report of 2 traded and 4 left sums to 6 and gives
  // 4 + 2 = 6 traded. One of 2 traded and 1 left sums to 3: fills are missing, and 10 - 1 = 9 is
  // traded. A sum above 6 describes an earlier state and changes nothing in the stored order.
  const int left = o.VolumeTotal - o.VolumeTraded;
  const int reported = report.VolumeLeft + report.VolumeTraded;
  if (left >= reported) {
    o.OrderStatus = report.OrderStatus;
    o.SubmitStatus = report.SubmitStatus;
    if (report.StatusText[0]) std::memcpy(o.StatusText, report.StatusText, sizeof o.StatusText);
    if (report.SysOrderNo[0]) std::memcpy(o.SysOrderNo, report.SysOrderNo, sizeof o.SysOrderNo);
    // Equal: this fill follows the stored state; more left than reported: fills were missed.
    o.VolumeTraded = left == reported ? o.VolumeTraded + report.VolumeTraded : o.VolumeTotal - report.VolumeLeft;
  }
  // The arguments are turned round on purpose: the stored order counts as the newer one, and the
  // report is overwritten with it.
  MergeOrder(report, o);
}

// A push is older when it shows fewer lots traded than stored, say 3 against 5, or when it reopens
// a finished order.
bool IsOlderPush(const CZentrikOrderField& push, const CZentrikOrderField& stored) {
  return push.VolumeTraded < stored.VolumeTraded || (Finished(stored.OrderStatus) && !Finished(push.OrderStatus));
}

// ---- The lists' handlers of the answers

TradeListViews& TradeListsPart::Views() {
  // The views are built on first use, and views_ is set before the wiring, because the handlers
  // below read it. They also capture this, so the part must live as long as the buttons.
  if (views_) return *views_;
  views_ = std::make_unique<TradeListViews>(listsArea_, tradesPage_, host_.Library());
  TradeListViews& l = *views_;
  // A function rather than a value, so the area gets the panel's state of the moment it asks.
  l.Area().pageState = [this] { return host_.PanelState(); };
  l.Area().positionShare = positionShare_;
  WireListActions(l);
  for (QRadioButton* b : {l.XPRadioButton1, l.XPRadioButton2})
    QObject::connect(b, &QRadioButton::clicked, [this] { OnOrderRadioClick(); });
  for (QRadioButton* b : {l.XPRadioButton3, l.XPRadioButton4, l.XPRadioButton5})
    QObject::connect(b, &QRadioButton::clicked, [this] { views_->ShowTrades(tables_.trades); });
  return l;
}

// Serves as the refill of the order list too, not only as the click handler: the answers and
// pushes below call it after changing the table.
void TradeListsPart::OnOrderRadioClick() {
  TradeListViews& l = Views();
  const bool cancellable = l.CancellableOnly();
  // Each page remembers its filter: tens digit on the trading page, units digit on the order page.
  if (host_.PanelState() == kStateTrading) orderTag = (cancellable ? 10 : 0) + orderTag % 10;
  // With orderTag 10, choosing the cancellable orders here gives 10 / 10 * 10 + 1 = 11, and the
  // trading page's digit stays.
  if (host_.PanelState() == kStateOrderTab) orderTag = orderTag / 10 * 10 + (cancellable ? 1 : 0);
  l.ShowOrders(tables_.orders, cancellable);
}

void TradeListsPart::FollowOrderTag() {
  if (host_.PanelState() != kStateTrading && host_.PanelState() != kStateOrderTab) return;
  // The digit of the page shown: with orderTag 10 the trading page reads 1 and filters, the order
  // page reads 0 and shows all.
  const bool cancellable = (host_.PanelState() == kStateTrading ? orderTag / 10 : orderTag) % 10 != 0;
  TradeListViews& l = Views();
  if (l.CancellableOnly() == cancellable) return;
  (cancellable ? l.XPRadioButton2 : l.XPRadioButton1)->setChecked(true);
  // Checking a button from code does not emit clicked, so OnOrderRadioClick() does not run and the
  // list has to be filled here.
  l.ShowOrders(tables_.orders, cancellable);
  l.Area().OwnerDrawPanel2->update();
}

void TradeListsPart::ShowOrderBox(std::string_view text, const char* caption, unsigned icon) {
  plat::MessageBox(host_.BoxOwner(), text, caption, icon | plat::MB_TOPMOST);
  host_.ReturnFocusAfterBox();
}

// Called once for each order of the answer, then with a null record at its end, which sorts and
// shows what was gathered. An error takes its own path.
void TradeListsPart::OnOrderAnswer(bool error, const void* record) {
  TradeListViews& l = Views();
  if (error) {
    host_.SetRefreshRunning(false);
    // The text is copied out before the record goes back through ReturnRecord().
    const std::string text = PostedText(record, "查询当日委托失败，系统内存不足。");
    // While the session is still being opened a failed query ends it. Later it only shows in the
    // label, with a box as well unless the order page is open.
    if (host_.PanelState() == kStateOrders) return host_.EndSessionWith(text);
    TradeListViews::SetLabel(l.Label13, text, kRed);
    host_.ReturnRecord();
    if (host_.PanelState() != kStateOrderTab) ShowOrderBox(text, "提示", plat::MB_ICONERROR);
    return;
  }
  if (record) {
    CZentrikOrderField order;
    std::memcpy(&order, record, sizeof order);
    // An order without a time takes the one OnOrderChanged() wrote to the file under the same
    // number, cut to eight characters.
    if (!order.InsertTime[0]) {
      const std::string file = host_.Library().AccountFile("ordrtime.ini");
      if (!file.empty())
        CopyText(order.InsertTime, sizeof order.InsertTime,
                 plat::IniGetString(file, "Insert", StripSpaces(order.OrderNo), "").c_str(), 64, 8);
    }
    // The first order of a new answer drops the memory warning of the query before it.
    if (tables_.orders.GetCount() == 0) ordersTag_ = false;
    if (tables_.orders.Add(NewOrderRecord(order)) < 0) {
      if (host_.PanelState() == kStateOrders) host_.ShowLoginStatus(kOrderNoMemory);
      ordersTag_ = true;
      TradeListViews::SetLabel(l.Label13, kOrderNoMemory, kRed);
    } else if (host_.PanelState() == kStateOrders) {
      char text[64];
      std::snprintf(text, sizeof text, "正在查询当日委托...%i", tables_.orders.GetCount());
      host_.ShowLoginStatus(text);
    }
    return;
  }
  // An answer without orders never reaches the reset above, so an old warning is dropped here.
  if (tables_.orders.GetCount() == 0) ordersTag_ = false;
  l.SetOrderHint("", ordersTag_);
  SortOrders(tables_.orders);
  // Needs the complete orders, so it waits for the end of the answer; the available volumes are
  // shown after it because they depend on the frozen ones.
  RecalcFrozenVolumes(host_.Library(), tables_.positions, tables_.orders);
  Views().ShowAvailableVolumes(tables_.positions);
  // The pending orders, kept by the account, stand in the list beside the back end's.
  LoadPendingOrders(tables_, host_.PendingOrders());
  OnOrderRadioClick();
  // Opening a session goes from orders to trades to positions, one query after the other. A
  // refresh asks the same queries without changing the panel's state.
  if (host_.PanelState() == kStateOrders) {
    host_.EnterState(kStateTrades);
    host_.QueryTrades();
  } else if (host_.RefreshRunning()) {
    host_.QueryTrades();
  }
}

// Follows the course of OnOrderAnswer(): one call for each fill, a null record at the end, and
// then the positions are queried.
void TradeListsPart::OnTradeAnswer(bool error, const void* record) {
  TradeListViews& l = Views();
  if (error) {
    host_.SetRefreshRunning(false);
    const std::string text = PostedText(record, "查询当日成交失败，系统内存不足。");
    if (host_.PanelState() == kStateTrades) return host_.EndSessionWith(text);
    TradeListViews::SetLabel(l.Label15, text, kRed);
    l.Label15->show();
    host_.ReturnRecord();
    if (host_.PanelState() != kStateTradeTab) ShowOrderBox(text, "提示", plat::MB_ICONERROR);
    return;
  }
  if (record) {
    CZentrikTradeField fill;
    std::memcpy(&fill, record, sizeof fill);
    Trade_Lite t(fill);
    // A fill without a system number takes that of its order, which works because the orders are
    // queried before the trades.
    if (!t.SysOrderNo[0]) FindSysOrderNo(tables_.orders, t.OrderNo, t.SysOrderNo);
    NormaliseOffset(host_.Library(), t);
    (void)host_.TakeFill(t);   // the query's fills are stored whatever came before: the table was emptied for it
    if (tables_.trades.GetCount() == 0) tradesTag_ = false;
    if (tables_.trades.Add(t) < 0) {
      if (host_.PanelState() == kStateTrades) host_.ShowLoginStatus(kTradeNoMemory);
      tradesTag_ = true;
      TradeListViews::SetLabel(l.Label15, kTradeNoMemory, kRed);
      l.Label15->show();
    } else if (host_.PanelState() == kStateTrades) {
      char text[64];
      std::snprintf(text, sizeof text, "正在查询当日成交...%i", tables_.trades.GetCount());
      host_.ShowLoginStatus(text);
    }
    return;
  }
  if (tables_.trades.GetCount() == 0) tradesTag_ = false;
  // The warning goes only when no fill of this answer was lost; otherwise it stays beside the
  // list.
  if (!tradesTag_) {
    l.Label15->clear();
    l.Label15->hide();
  }
  SortTrades(tables_.trades);
  l.ShowTrades(tables_.trades);
  if (host_.PanelState() == kStateTrades) {
    host_.EnterState(kStatePositions);
    host_.QueryPositions();
  } else if (host_.RefreshRunning()) {
    host_.QueryPositions();
  }
}

// A push may be a fill report, an out-of-date state or a normal change. The first part brings a
// known order's push to its current full state in report; the rest stores that state and updates
// the row and the frozen volumes.
void TradeListsPart::OnOrderChanged(const void* record) {
  TradeListViews& l = Views();
  if (!record) {
    TradeListViews::SetLabel(l.Label13, kOrderNoMemory, kRed);
    TradeLogWrite(host_.Library(), 'c', "内存不足，部分委托未能保存。", true);
    return;
  }
  CZentrikOrderField report;
  // Copied first, because ReturnRecord() gives the record back and all that follows works on the
  // copy.
  std::memcpy(&report, record, sizeof report);
  host_.ReturnRecord();
  // A total of zero marks a fill report. The fill must be taken out before ApplyFillReport()
  // overwrites the report with the stored order.
  if (report.VolumeTotal == 0) {
    const CZentrikTradeField fill = FillOfReport(report);
    ApplyFillReport(tables_.orders, report);
    OnNewFill(&fill, true);
  } else if (const int i = FindOrderIndex(tables_.orders, report.OrderNo);
             i >= 0 && IsOlderPush(report, tables_.orders.GetData()[i])) {
    // The late push becomes the stored state and only fills its gaps, so the steps below cannot
    // set the order back.
    MergeOrder(report, tables_.orders.GetData()[i]);
  }
  // The time the program first saw the order stands in when the back end sends none.
  const std::string times = host_.Library().AccountFile("ordrtime.ini");
  // Without its spaces the number is the same key that OnOrderAnswer() looks up.
  const std::string key = StripSpaces(report.OrderNo);
  if (report.InsertTime[0]) {
    if (!times.empty()) plat::IniWriteString(times, "Insert", key, FieldText(report.InsertTime, sizeof report.InsertTime));
  } else {
    std::string stored = times.empty() ? std::string() : plat::IniGetString(times, "Insert", key, "");
    if (stored.empty()) {
      const plat::DateTime now = plat::LocalNow();
      char clock[16];
      // The remainders hold each part to two digits, so the text is always eight characters and
      // fits the buffer.
      std::snprintf(clock, sizeof clock, "%02u:%02u:%02u", unsigned(now.hour) % 100u, unsigned(now.minute) % 100u,
                    unsigned(now.second) % 100u);
      stored = clock;
    }
    CopyText(report.InsertTime, sizeof report.InsertTime, stored.c_str(), stored.size() + 1, 8);
  }
  const std::string no = FieldText(report.OrderNo, sizeof report.OrderNo);
  // Looked up afresh, since a fill handled above may have run other code on the tables in between.
  const int known = FindOrderIndex(tables_.orders, report.OrderNo);
  if (known >= 0) {
    CZentrikOrderField& o = tables_.orders.GetData()[known];
    MergeOrder(o, report);
    report = o;
    // The scripts may change the order array: what follows reads the copy.
    TrackOrderScript(tables_, host_.Scripts(), &o);
    for (std::size_t r = 0; r < l.orderRows.size(); ++r) {
      if (!SameNo(l.orderRows[r].key.c_str(), no.c_str(), no.size() + 1)) continue;
      // Under the cancellable filter an order that is no longer active leaves the list; otherwise
      // its row is rewritten in place. The loop ends at the first match, so the erase does not
      // disturb the index.
      if (l.CancellableOnly() && !IsOrderActive(report)) {
        l.orderRows.erase(l.orderRows.begin() + long(r));
      } else {
        l.orderRows[r].cells = OrderCells(report);
      }
      break;
    }
    TradeListViews::Show(l.XPListView1(), l.orderRows);
  } else if (report.VolumeTraded >= 0) {
    CZentrikOrderField fresh = NewOrderRecord(report);
    // A later push at price 0 passes the price test in MergeOrder() only with type '1'.
    if (fresh.LimitPrice == 0 && fresh.PriceType == '2') fresh.PriceType = '1';
    const int added = tables_.orders.Add(fresh);
    // Null tells the script tracking that the order could not be stored. The pointer leads into
    // the array, so the row below is made from the copy, fresh.
    TrackOrderScript(tables_, host_.Scripts(), added < 0 ? nullptr : &tables_.orders.GetData()[added]);
    if (added < 0) {
      TradeListViews::SetLabel(l.Label13, kOrderNoMemory, kRed);
      TradeLogWrite(host_.Library(), 'c', "内存不足，部分委托未能保存。", true);
    } else if (HasPendingOrders(tables_.orders)) {
      // With pending orders in the table it is sorted and the list filled again; without them the
      // new row simply goes to the top.
      SortOrders(tables_.orders);
      OnOrderRadioClick();
    } else if (!(l.CancellableOnly() && !IsOrderActive(fresh))) {
      l.orderRows.insert(l.orderRows.begin(), TradeListRow{no, OrderCells(fresh)});
      TradeListViews::Show(l.XPListView1(), l.orderRows);
      l.XPListView1().Tree()->scrollToTop();
    }
  }
  if (known >= 0 || report.VolumeTraded >= 0) {
    // Runs for a known order or one just taken as new. A push for an unknown order with a negative
    // traded volume changes nothing.
    UpdateFrozenForOrder(host_.Library(), tables_.positions, tables_.orders, report);
    Views().ShowAvailableVolumes(tables_.positions);
  }
}

// own is true when OnOrderChanged() hands in a fill it built itself: the pushed record has gone
// back by then and must not be returned a second time.
void TradeListsPart::OnNewFill(const void* record, bool own) {
  TradeListViews& l = Views();
  auto noMemory = [&] {
    TradeListViews::SetLabel(l.Label15, kTradeNoMemory, kRed);
    TradeLogWrite(host_.Library(), 'c', "内存不足，部分成交未能保存。", true);
    l.Label15->show();
  };
  if (!record) return noMemory();
  CZentrikTradeField fill;
  std::memcpy(&fill, record, sizeof fill);
  if (!own) host_.ReturnRecord();
  Trade_Lite t(fill);
  // A fill without volume, or one TakeFill() refuses, ends here: no sound, no row and no change to
  // the positions.
  if (t.TradeVolume <= 0 || !host_.TakeFill(t)) return;
  // The volume and funds are out of date after a fill; the next answers of 查可开 fill them again.
  host_.ForgetFundsFigures();
  const TradeSessionSettings& settings = host_.SessionSettings();
  if (settings.PlayDealSound && !settings.DealSound.empty()) plat::PlaySoundFile(settings.DealSound, true);
  // Done before storing, so the table, the row and the position processing all see the same
  // offset.
  NormaliseOffset(host_.Library(), t);
  // A full memory costs the list this fill, but ProcessFill() still runs, so the positions follow
  // it.
  if (tables_.trades.Add(t) < 0) {
    noMemory();
  } else {
    AddTradeRow(l.tradeRows, t, l.TradeMode());
    TradeListViews::Show(l.XPListView2(), l.tradeRows);
    SortTrades(tables_.trades);
  }
  ProcessFill(t);
}

void TradeListsPart::ProcessFill(const Trade_Lite& fill) {
  // What the fill processing asks of the lists: the positions' rows and the subscription.
  class ListsFillHost final : public FillHost {
   public:
    // Lives only for the one call below and passes the processing's requests on to the lists, the
    // stops and the library.
    explicit ListsFillHost(TradeListsPart& lists) : l_(lists) {}
    TradeLibrary& Library() override { return l_.host_.Library(); }
    int StopExpiredDefault() const override { return l_.host_.SessionSettings().StopExpiredDefault; }
    void PositionRowChanged(int index) override {
      l_.Views().RefreshPositionRow(index, l_.tables_.positions, l_.host_.TradeSystemNumber());
    }
    void PositionsRebuilt() override { l_.PositionsChanged(); }
    void StopItemsChanged(const InvestorPosition_Lite& record) override { l_.host_.Stops().StopItemsChanged(record); }
    void CloseStopDialog() override { l_.host_.Stops().CloseStopDialog(); }
    // Qualified because the bare name would find this member and call itself without end.
    void LogStopSettings() override { zenterm::LogStopSettings(l_.host_.Library(), l_.tables_.positions); }

   private:
    TradeListsPart& l_;
  } host(*this);
  // Works on the session's tables directly; the rows follow through the host's callbacks, either a
  // single row by its index or the whole list after a rebuild.
  zenterm::ProcessFill(tables_, host_.Library().AccountDir(), fill, host);
}

}  // namespace zenterm
