// 改单 and the closing orders that the order and position lists load into the order panel.
#include <algorithm>
#include <cstring>

#include "analysis/trading/contract_table.h"
#include "analysis/trading/trade_adapter.h"
#include "analysis/trading/trade_library.h"
#include "analysis/trading/trade_log_writer.h"
#include "analysis/trading/trade_order_panel.h"
#include "platform/msgbox.h"

namespace zenterm {

namespace {

// Stops at a NUL or after 8 bytes, so a field filled to the end without a NUL is not read past.
std::string Code(const char* field) { return std::string(field, strnlen(field, 8)); }

bool AskContinue(OrderListHost& host, const char* text, unsigned icon) {
  return host.ShowBox(text, " 确认", plat::MB_YESNO | plat::MB_TOPMOST | icon) == plat::IDYES;
}

}  // namespace

// Any direction but '0' counts as selling, and any offset but '3' and '0' as 平仓. Direction '1'
// with offset '3' gives "卖平今"; the simple panel ignores the offset and shows "卖出".
std::string SendButtonText(char direction, char offset, bool simpleUI) {
  const bool buy = direction == '0';
  if (simpleUI) return buy ? "买入" : "卖出";
  const char* what = offset == '3' ? "平今" : offset == '0' ? "开仓" : "平仓";
  return std::string(buy ? "买" : "卖") + what;
}

void LoadPreparedOrder(OrderPanel& panel, const PreparedOrder& order) {
  OrderEntryValues& p = panel.Active();
  p.hedge = order.hedge != '1';
  if (panel.simpleUI) p.offsetChoice = order.offset == '3' ? 1 : order.offset == '0' ? 0 : 2;
  panel.SetContract(order.contract);
  panel.SetVolume(p, order.volume);
  // A price left from the previous order must not go out with this one.
  p.price.clear();
  panel.OrderTypeChanged(0);
  panel.CopyOrderToQuickBar(true, true, true);
}

bool ModifyOrder(TradingTables& tables, OrderListHost& host, const std::vector<int>& selected, PreparedOrder& out) {
  if (selected.empty()) {
    host.ShowBox("请先选择需要修改的委托。  ", "提示", plat::MB_ICONINFORMATION | plat::MB_TOPMOST);
    host.ReturnFocus();
    return false;
  }
  // Only the first selected row is modified; further ones are ignored.
  const int index = selected.front();
  if (index < 0 || index >= tables.orders.GetCount()) return false;
  CZentrikOrderField& order = tables.orders.GetData()[index];
  out = {};
  if (order.OrderStatus == '0' || order.OrderStatus == '5') {
    // nothing left to cancel
  } else if (order.OrderStatus == kPendingStatus) {
    // A pending order is only marked here, without a call to the library;
    // PurgeCancelledPendingOrders deals with it at the end.
    order.SubmitStatus = '1';
  } else if (!OrderHasNumber(order)) {
    if (!AskContinue(host, "需要修改的委托编号为空，无法撤单。是否继续修改？  ", plat::MB_ICONWARNING)) return false;
  } else if (!IsOrderActive(order)) {
    if (!AskContinue(host, "需要修改的委托处于不可撤状态。是否继续修改？  ", plat::MB_ICONWARNING)) return false;
  } else {
    const auto cancel = host.Library().Table().OrderAction;
    // A library without OrderAction counts as a failed cancel and leads to the same question.
    const int r = cancel ? cancel(&order, CancelNoteGbk()) : -1;
    if (r == 0) {
      const std::string no(order.OrderNo, strnlen(order.OrderNo, sizeof order.OrderNo));
      TradeLogWrite(host.Library(), 'c', "改单撤单: 委托号-" + no, true);
      // The replacement waits for the cancel: a fill in between must not double the position.
      out.replacesOrderNo = no;
    } else if (!AskContinue(host, "需要修改的委托撤单失败。是否继续修改？  ", plat::MB_ICONERROR)) {
      return false;
    }
  }
  const CZentrikOrderField& o = tables.orders.GetData()[index];
  out.contract = Code(o.ContractCode);
  out.hedge = o.HedgeFlag;
  out.direction = o.Direction;
  out.offset = o.OffsetFlag;
  // Only the unfilled rest is ordered again: 10 with 4 traded gives 6. A fully filled order leaves
  // 0 and takes the contract's default volume instead.
  out.volume = o.VolumeTotal - o.VolumeTraded;
  if (out.volume <= 0) out.volume = DefaultOrderVolume(host.Library().FindContract(out.contract));
  // Runs after the fields are copied, because o refers into the table that the purge works on.
  PurgeCancelledPendingOrders(tables, host);
  return true;
}

// Gives the volume to send now, or -1 while the caller must keep waiting. An order that needed no
// cancel returns its own volume at once. For a cancelled 10 with 4 traded the answer is 6, and 0
// if it filled completely first. An order number not found in the table also gives -1.
int ModifyReplacementVolume(const TradingTables& tables, const PreparedOrder& order) {
  if (order.replacesOrderNo.empty()) return order.volume;
  for (int i = 0; i < tables.orders.GetCount(); ++i) {
    const CZentrikOrderField& o = tables.orders.GetData()[i];
    if (order.replacesOrderNo != std::string(o.OrderNo, strnlen(o.OrderNo, sizeof o.OrderNo))) continue;
    // Still working (a requested cancel included) until filled, cancelled or rejected.
    const bool finished = o.OrderStatus == '0' || o.OrderStatus == '5' || (o.OrderStatus == '4' && o.SubmitStatus == '4');
    if (!finished) return -1;
    return std::max(0, o.VolumeTotal - o.VolumeTraded);
  }
  return -1;
}

// Returns 0 when nothing is to be done, 1 when out holds a closing order to load, and 2 when the
// close was queued directly, in which case out is untouched.
int PositionDoubleClick(TradingTables& tables, OrderListHost& host, int index, bool fastClose, PreparedOrder& out) {
  if (index < 0 || index >= tables.positions.GetCount()) return 0;
  const InvestorPosition_Lite& p = tables.positions.GetData()[index];
  // Volume held by closing orders still working cannot be closed twice: 5 with 2 frozen leaves 3.
  const int free = p.Volume - p.FrozenVolume;
  if (free <= 0) {
    host.ShowBox("现有的平仓委托还未成交，持仓被冻结，不可平仓。", "提示", plat::MB_ICONINFORMATION);
    host.ReturnFocus();
    return 0;
  }
  if (p.PosiDirection != '2' && p.PosiDirection != '3') return 0;
  if (fastClose) return QueuePositionQuickOp(tables, QuickOp::Close, {index}, nullptr) > 0 ? 2 : 0;
  out = {};
  out.contract = Code(p.ContractCode);
  // Closing trades the opposite way: position '2' is sold with '1', position '3' bought back with
  // '0'. DateKind 2 takes offset '3', which SendButtonText shows as 平今.
  out.direction = p.PosiDirection == '2' ? '1' : '0';
  out.offset = p.DateKind == 2 ? '3' : '1';
  out.volume = free;
  out.hedge = p.HedgeFlag;
  return 1;
}

}  // namespace zenterm
