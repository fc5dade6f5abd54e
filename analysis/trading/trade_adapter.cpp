/*
 * Loads the trading library at run time and fills the function table by treating it as an array of
 * slots. Bind resolves every name, then checks the required slots and the version before it keeps
 * the module handle. On failure Refuse empties the table, so Bound() turns false and callers that
 * test their slot find null.
 */
#include "analysis/trading/trade_adapter.h"

#include <cstring>

#include "analysis/trading/trade_library.h"
#include "platform/dynlib.h"
#include "platform/msgbox.h"

namespace zenterm {

// The position of a name decides which table member gets its address, so both lists must change
// together; the static_assert on the table checks its size, not the order.
const char* const kTradeAdapterNames[kTradeAdapterSlots] = {
    "GetTraderDllVersion", "GetNameOfTradeSystem", "GetShortNameOfTradeSystem", "GetServerCount",
    "GetServerName", "TradeInitialize", "TradeFinalize", "TraderDllFree", "GetTradeDate", "GetInvestor",
    "QueryMoneyHistory", "QuerySettlementInfo", "SettlementInfoConfirm", "QueryContract",
    "QueryMaxOrderVolume", "OrderInsert", "OrderAction", "QueryTradeStatistics", "QueryTradingAccount",
    "QueryInvestorPosition", "QuerySinglePosition", "QueryTrade", "QueryOrder", "QuerySingleOrder",
    "ChangePassword", "ProcessCloseToday", "QueryInvestorPositionDetail", "QueryBrokerNotice",
    "GetExchangeID", "QueryBank", "QueryBankAccount", "QueryBankBalance", "QueryBankTransferDetail",
    "QueryFutureToBankLimit", "TransferBankToFuture", "TransferFutureToBank", "QueryCFMMC"};

// Only slots 0 to 27 are tested. Those from GetExchangeID (28) on may be null in a bound table, so
// callers must test them one by one.
bool TradeLibrary::Bound() const {
  const void* const* slots = reinterpret_cast<const void* const*>(&table_);
  for (int i = 0; i < kTradeAdapterRequiredSlots; ++i)
    if (!slots[i]) return false;
  return true;
}

void TradeLibrary::Clear() {
  std::memset(&table_, 0, sizeof table_);
  setHost_ = nullptr;
  module_ = nullptr;
}

int TradeLibrary::Refuse(plat::HWND owner, std::string_view text) {
  Clear();
  plat::MessageBox(owner, text, "错误", plat::MB_TOPMOST | plat::MB_ICONERROR);
  return 0;
}

int TradeLibrary::Bind(plat::HWND owner, std::string_view library) {
  plat::HMODULE module = plat::GetModuleHandle(library);
  if (!module) module = plat::LoadLibrary(library);
  if (!module) return Refuse(owner, "交易初始化失败，文件 libKobaltrader.so 丢失。  ");
  void** slots = reinterpret_cast<void**>(&table_);
  for (int i = 0; i < kTradeAdapterSlots; ++i) slots[i] = plat::GetProcAddress(module, kTradeAdapterNames[i]);
  // Slots 5 and 6, TradeInitialize and TradeFinalize, may also be exported under these shorter
  // names.
  if (!slots[5]) slots[5] = plat::GetProcAddress(module, "Initialize");
  if (!slots[6]) slots[6] = plat::GetProcAddress(module, "Finalize");
  // This must come before the version check, which calls through slot 0.
  if (!Bound()) return Refuse(owner, "交易初始化失败，请重新安装本软件。  ");
  if (table_.GetTraderDllVersion() != kTradeAdapterVersion)
    return Refuse(owner, "文件 libKobaltrader.so 不匹配，交易初始化失败。  ");
  setHost_ = reinterpret_cast<SetTradeHostFn>(plat::GetProcAddress(module, "SetTradeHost"));
  module_ = module;
  return 1;
}

}  // namespace zenterm
