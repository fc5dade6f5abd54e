// 快捷平仓, 快捷反手 and 快捷锁仓 over positions and filled opening orders: each queues order
// scripts and starts the runner.
#include <cstdio>
#include <cstring>

#include "analysis/trading/contract_table.h"
#include "analysis/trading/trade_library.h"
#include "analysis/trading/trade_order_panel.h"
#include "platform/msgbox.h"

namespace zenterm {

namespace {

// Common form of a position row or a filled opening order, so QueueOne need not know which one it
// came from. The contract pointer leads into the caller's local copy of the row and holds only
// while that copy lives.
struct QuickSource {
  const char* contract;   // 8 bytes
  bool holdingLong;       // a long position or a buy order
  char hedge;
  bool closeToday;
  int freeVolume;
  int fullVolume;
};

// int(op) picks the text, so the values of QuickOp must follow the order close, reverse, lock here
// and in kOrderPrompts.
const char* const kPositionPrompts[] = {"请先选中需要平仓的合约。按住 Ctrl 键可进行多选。  ",
                                        "请先选中需要反手的合约。按住 Ctrl 键可进行多选。  ",
                                        "请先选中需要锁仓的合约。按住 Ctrl 键可进行多选。  "};
const char* const kOrderPrompts[] = {"请先选中需要平仓的“已成交开仓委托”。按住 Ctrl 键可进行多选。  ",
                                     "请先选中需要反手的“已成交开仓委托”。按住 Ctrl 键可进行多选。  ",
                                     "请先选中需要锁仓的“已成交开仓委托”。按住 Ctrl 键可进行多选。  "};
constexpr char kFrozenText[] = "现有的平仓委托还未成交，持仓被冻结，不可平仓。";

// Turns a source row into one order on the opposite side: a long row sells ('1'), a short one buys
// ('0'). The offset alone decides whether that order closes the holding or opens against it.
void Append(TradingTables& tables, const QuickSource& s, const char* what, char offset, int volume, bool chained) {
  OrderScript item{};
  std::memcpy(item.ContractCode, s.contract, sizeof item.ContractCode);
  // The code may fill all 8 bytes without a terminator, so its length is bounded before it is used
  // as text.
  const std::string code(s.contract, strnlen(s.contract, 8));
  const char* hedgeText = s.hedge == '1' ? "投" : s.hedge == '3' ? "保" : "";
  char text[160];
  std::snprintf(text, sizeof text, "对 %s(%s,%s) %s", code.c_str(), s.holdingLong ? "买" : "卖", hedgeText, what);
  SetOrderScriptDescription(item, text);
  item.Direction = s.holdingLong ? '1' : '0';
  item.OffsetFlag = offset;
  item.HedgeFlag = s.hedge;
  item.volume = std::uint32_t(volume);
  item.chained = chained ? 1 : 0;
  item.kind = kScriptQuick;
  tables.scripts.Add(item);   // an item that cannot be had is dropped
}

// The items of one source row; the count appended.
int QueueOne(TradingTables& tables, QuickOp op, const QuickSource& s) {
  // Lots of today close with '3', others with '1'. Reversing a long row of 5 lots with 2 frozen
  // queues a sale of 3 with this flag, then a chained sale of 3 with '0', and returns 2.
  const char close = s.closeToday ? '3' : '1';
  switch (op) {
    case QuickOp::Close:
      if (s.freeVolume <= 0) return 0;
      Append(tables, s, "快捷平仓", close, s.freeVolume, false);
      return 1;
    case QuickOp::Reverse:
      if (s.freeVolume <= 0) return 0;
      Append(tables, s, "快捷反手（平仓）", close, s.freeVolume, false);
      Append(tables, s, "快捷反手（反向开仓）", '0', s.freeVolume, true);
      return 2;
    case QuickOp::Lock:
      // Locking opens the opposite side and closes nothing, so frozen lots count too.
      if (s.fullVolume <= 0) return 0;
      Append(tables, s, "快捷锁仓", '0', s.fullVolume, false);
      return 1;
  }
  return 0;
}

}  // namespace

// Adds to frozenSum without clearing it, so the caller starts it at zero. Indexes outside the list
// and rows that are neither long nor short are passed over.
int QueuePositionQuickOp(TradingTables& tables, QuickOp op, const std::vector<int>& selected, int* frozenSum) {
  int queued = 0;
  for (int index : selected) {
    if (index < 0 || index >= tables.positions.GetCount()) continue;
    // A copy of the row, which also keeps the contract code alive for the QuickSource below.
    const InvestorPosition_Lite p = tables.positions.GetData()[index];
    if (p.PosiDirection != '2' && p.PosiDirection != '3') continue;
    if (frozenSum && op != QuickOp::Lock) *frozenSum += p.FrozenVolume;
    const QuickSource s{p.ContractCode, p.PosiDirection == '2', p.HedgeFlag, p.DateKind == 2,
                        p.Volume - p.FrozenVolume, p.Volume};
    queued += QueueOne(tables, op, s);
  }
  return queued;
}

// Works on what was traded, not on what was ordered: an opening order for 10 lots in status '5'
// with 4 traded gives 4 lots, and with none traded it is skipped.
int QueueOrderQuickOp(TradingTables& tables, const TradeLibrary& library, QuickOp op, const std::vector<int>& selected) {
  int queued = 0;
  for (int index : selected) {
    if (index < 0 || index >= tables.orders.GetCount()) continue;
    const CZentrikOrderField o = tables.orders.GetData()[index];
    const bool filledOpen =
        o.OffsetFlag == '0' && (o.OrderStatus == '0' || (o.OrderStatus == '5' && o.VolumeTraded > 0));
    if (!filledOpen) continue;
    const CContractInfo* c = library.FindContract(std::string(o.ContractCode, strnlen(o.ContractCode, 8)));
    // A contract the library does not find counts as not needing the close-today flag.
    const bool closeToday = c && NeedCloseToday(library.Table(), std::string(c->ExchangeCode, strnlen(c->ExchangeCode, 8)).c_str());
    const QuickSource s{o.ContractCode, o.Direction == '0', o.HedgeFlag, closeToday, o.VolumeTraded, o.VolumeTraded};
    queued += QueueOne(tables, op, s);
  }
  return queued;
}

void OnPositionQuickOp(TradingTables& tables, OrderScriptHost& scripts, OrderListHost& host, QuickOp op,
                       const std::vector<int>& selected) {
  if (selected.empty()) {
    if (tables.positions.GetCount() == 0) return;
    host.ShowBox(kPositionPrompts[int(op)], "提示", plat::MB_ICONINFORMATION | plat::MB_TOPMOST);
    host.ReturnFocus();
    return;
  }
  int frozen = 0;
  QueuePositionQuickOp(tables, op, selected, &frozen);
  // The script list decides, not the returned count, because Append can drop an item that QueueOne
  // still counted. The frozen text is kept for closing and reversing, as locking does not depend
  // on free lots.
  if (tables.scripts.GetCount() > 0)
    StartOrderScripts(tables, scripts);
  else if (op != QuickOp::Lock && frozen > 0)
    host.ShowBox(kFrozenText, "提示", plat::MB_ICONINFORMATION);
}

// An empty selection needs no test of its own: it queues nothing and ends at the same prompt as a
// selection without filled opening orders.
void OnOrderQuickOp(TradingTables& tables, OrderScriptHost& scripts, OrderListHost& host, QuickOp op,
                    const std::vector<int>& selected) {
  QueueOrderQuickOp(tables, host.Library(), op, selected);
  if (tables.scripts.GetCount() > 0) {
    StartOrderScripts(tables, scripts);
    return;
  }
  host.ShowBox(kOrderPrompts[int(op)], "提示", plat::MB_ICONINFORMATION | plat::MB_TOPMOST);
  host.ReturnFocus();
}

}  // namespace zenterm
