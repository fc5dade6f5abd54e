// 撤单, 全部撤单 and the double-click on an order row.
#include <cstdio>
#include <cstring>

#include "analysis/trading/contract_table.h"
#include "analysis/trading/trade_adapter.h"
#include "analysis/trading/trade_library.h"
#include "analysis/trading/trade_log_writer.h"
#include "analysis/trading/trade_order_panel.h"
#include "platform/msgbox.h"

namespace zenterm {

namespace {

// strnlen stops at the field's size, so a number that fills OrderNo without a closing zero is
// still read within bounds.
std::string OrderNoText(const CZentrikOrderField& o) { return std::string(o.OrderNo, strnlen(o.OrderNo, sizeof o.OrderNo)); }

// An OrderAction error: the marked pending orders go, the number shows in red and, on the
// trading page, in a box.
void CancelFailed(TradingTables& tables, OrderListHost& host, int result) {
  // The error ends the caller's loop before its own purge, so the pending orders marked up to then
  // are removed here.
  PurgeCancelledPendingOrders(tables, host);
  char text[64];
  std::snprintf(text, sizeof text, "撤单出错 (%i) ", result);
  host.SetOrderHint(text);
  if (host.PanelState() == 12) {
    host.ShowBox(text, "提示", plat::MB_ICONERROR | plat::MB_TOPMOST);
    host.ReturnFocus();
  }
}

// Sends the cancel of a working order; false after an error (already reported).
bool SendCancel(TradingTables& tables, OrderListHost& host, int index) {
  // A copy, so the log line after the call describes the order that was sent even if the list has
  // changed meanwhile.
  const CZentrikOrderField order = tables.orders.GetData()[index];
  const auto cancel = host.Library().Table().OrderAction;
  // A missing function counts as result -1 and is reported like an error of the library.
  const int r = cancel ? cancel(&order, CancelNoteGbk()) : -1;
  if (r != 0) {
    CancelFailed(tables, host, r);
    return false;
  }
  TradeLogWrite(host.Library(), 'c', "手工撤单: 委托号-" + OrderNoText(order), true);
  return true;
}

}  // namespace

bool OrderHasNumber(const CZentrikOrderField& order) { return order.SysOrderNo[0] != 0 || order.OrderNo[0] != 0; }

// Pending orders are only marked in the loop and removed together afterwards, so that the indices
// in selected keep their meaning. The first library error ends the run: with rows 2, 5 and 7
// chosen and an error at 5, row 7 is not tried.
void CancelSelectedOrders(TradingTables& tables, OrderListHost& host, const std::vector<int>& selected) {
  if (selected.empty()) {
    host.ShowBox("请先选择需要撤单的委托。  ", "提示", plat::MB_ICONINFORMATION | plat::MB_TOPMOST);
    host.ReturnFocus();
    return;
  }
  int ok = 0, failed = 0;
  for (int index : selected) {
    // A row the list no longer has is skipped and does not count as failed.
    if (index < 0 || index >= tables.orders.GetCount()) continue;
    CZentrikOrderField& order = tables.orders.GetData()[index];
    if (order.OrderStatus == kPendingStatus) {
      order.SubmitStatus = '1';
      ++ok;
    } else if (OrderHasNumber(order) && IsOrderActive(order)) {
      ++ok;
      if (!SendCancel(tables, host, index)) return;
    } else {
      ++failed;
    }
  }
  PurgeCancelledPendingOrders(tables, host);
  host.SetOrderHint("");
  // Only orders without a number or in a state that cannot be cancelled are counted as failed;
  // library errors have returned above.
  if (failed > 0) {
    host.ShowBox(ok > 0 ? "部分委托撤单失败，委托号为空或处于不可撤状态。  " : "撤单失败，委托号为空或处于不可撤状态。  ",
                 "失败", plat::MB_ICONERROR | plat::MB_TOPMOST);
    host.ReturnFocus();
  }
}

// Orders that cannot be cancelled are passed over without a message. An error returns from the
// whole function, so the hint set by CancelFailed is not emptied below.
void CancelAllOrders(TradingTables& tables, OrderListHost& host) {
  for (int i = 0; i < tables.orders.GetCount(); ++i) {
    CZentrikOrderField& order = tables.orders.GetData()[i];
    if (order.OrderStatus == kPendingStatus)
      order.SubmitStatus = '1';
    else if (OrderHasNumber(order) && IsOrderActive(order) && !SendCancel(tables, host, i))
      return;
  }
  host.SetOrderHint("");
  PurgeCancelledPendingOrders(tables, host);
}

// Returns true only when close has been filled with an order that closes the traded part;
// otherwise close is left untouched. The cases are tested in order: no number, click to close,
// cancel, not cancellable. A partly filled order is therefore closed rather than cancelled when
// clickToClose is set.
bool OrderListDoubleClick(TradingTables& tables, OrderListHost& host, int index, bool directCancel,
                          bool clickToClose, PreparedOrder& close) {
  if (index < 0 || index >= tables.orders.GetCount()) {
    host.SetOrderHint("");
    return false;
  }
  const CZentrikOrderField order = tables.orders.GetData()[index];
  const bool pending = order.OrderStatus == kPendingStatus;
  // A pending order needs no number, because it is removed from the list here and not cancelled
  // through the library.
  if (!pending && !OrderHasNumber(order)) {
    host.ShowBox("由于委托号为空，撤单失败。  ", "失败", plat::MB_ICONERROR);
  } else if (clickToClose && order.OffsetFlag == '0' &&
             (order.OrderStatus == '0' || order.OrderStatus == '5') && order.VolumeTraded > 0) {
    const std::string code(order.ContractCode, strnlen(order.ContractCode, sizeof order.ContractCode));
    const CContractInfo* c = host.Library().FindContract(code);
    close = {};
    close.contract = code;
    close.hedge = order.HedgeFlag;
    // The closing order takes the opposite side.
    close.direction = order.Direction == '0' ? '1' : '0';
    // '3' is used only where NeedCloseToday asks for it; an unknown contract gets '1'.
    close.offset = c && NeedCloseToday(host.Library().Table(), std::string(c->ExchangeCode, strnlen(c->ExchangeCode, 8)).c_str()) ? '3' : '1';
    // Only what was traded can be closed: an order for 5 with 3 traded gives 3.
    close.volume = order.VolumeTraded;
    return true;
  } else if (IsOrderActive(order)) {
    // With directCancel set, the && stops before ShowBox and no question is asked.
    if (!directCancel &&
        host.ShowBox("撤销选中的委托吗？  ", "确认", plat::MB_ICONQUESTION | plat::MB_YESNO | plat::MB_TOPMOST) !=
            plat::IDYES) {
      // declined: the focus still returns
    } else if (pending) {
      TradeLogWrite(host.Library(), 'c', "预埋单 " + OrderNoText(order) + " 已被删除。", true);
      tables.orders.RemoveAt(index, 1);
      host.RefreshOrderList();
      // Saved after the removal, so that the stored pending orders no longer contain this one.
      SavePendingOrders(tables, host);
    } else {
      const auto cancel = host.Library().Table().OrderAction;
      const int r = cancel ? cancel(&order, CancelNoteGbk()) : -1;
      if (r != 0) {
        char text[64];
        std::snprintf(text, sizeof text, "撤单出错 (%i) ", r);
        host.SetOrderHint(text);
        if (host.PanelState() == 12) host.ShowBox(text, "提示", plat::MB_ICONERROR);
        host.ReturnFocus();
        // Leaves before the common end below, which would empty the error hint just set.
        return false;
      }
      TradeLogWrite(host.Library(), 'c', "手工撤单: 委托号-" + OrderNoText(order), true);
    }
  } else {
    host.ShowBox("撤单失败，委托处于不可撤状态。  ", "失败", plat::MB_ICONERROR);
  }
  host.ReturnFocus();
  host.SetOrderHint("");
  return false;
}

}  // namespace zenterm
