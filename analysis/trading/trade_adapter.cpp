#include "analysis/trading/trade_adapter.h"

#include <cstring>

#include "platform/dynlib.h"
#include "platform/msgbox.h"

namespace zenterm {

const char* const kTradeAdapterNames[kTradeAdapterSlots] = {
    "GetTraderDllVersion", "GetNameOfTradeSystem", "GetShortNameOfTradeSystem", "GetServerCount",
    "GetServerName", "TradeInitialize", "TradeFinalize", "TraderDllFree", "GetTradeDate", "GetInvestor",
    "QueryMoneyHistory", "QuerySettlementInfo", "SettlementInfoConfirm", "QueryContract",
    "QueryMaxOrderVolume", "OrderInsert", "OrderAction", "QueryTradeStatistics", "QueryTradingAccount",
    "QueryInvestorPosition", "QuerySinglePosition", "QueryTrade", "QueryOrder", "QuerySingleOrder",
    "ChangePassword", "ProcessCloseToday", "QueryInvestorPositionDetail", "QueryBrokerNotice",
    "GetExchangeID", "QueryBank", "QueryBankAccount", "QueryBankBalance", "QueryBankTransferDetail",
    "QueryFutureToBankLimit", "TransferBankToFuture", "TransferFutureToBank", "QueryCFMMC"};

namespace {

TradeAdapterTable g_table{};
SetTradeHostFn g_setHost = nullptr;

void** Slots() { return reinterpret_cast<void**>(&g_table); }

int Refuse(plat::HWND owner, std::string_view text) {
  ClearTradeAdapter();
  plat::MessageBox(owner, text, "错误", plat::MB_TOPMOST | plat::MB_ICONERROR);
  return 0;
}

}  // namespace

TradeAdapterTable& TradeAdapter() { return g_table; }

bool TradeAdapterBound() {
  for (int i = 0; i < kTradeAdapterRequiredSlots; ++i)
    if (!Slots()[i]) return false;
  return true;
}

void ClearTradeAdapter() {
  std::memset(&g_table, 0, sizeof g_table);
  g_setHost = nullptr;
}

SetTradeHostFn TradeAdapterHostSetter() { return g_setHost; }

int BindTradeAdapter(plat::HWND owner, std::string_view library) {
  plat::HMODULE module = plat::GetModuleHandle(library);
  if (!module) module = plat::LoadLibrary(library);
  if (!module) return Refuse(owner, "交易初始化失败，文件 libKobaltrader.so 丢失。  ");
  for (int i = 0; i < kTradeAdapterSlots; ++i) Slots()[i] = plat::GetProcAddress(module, kTradeAdapterNames[i]);
  if (!Slots()[5]) Slots()[5] = plat::GetProcAddress(module, "Initialize");
  if (!Slots()[6]) Slots()[6] = plat::GetProcAddress(module, "Finalize");
  if (!TradeAdapterBound()) return Refuse(owner, "交易初始化失败，请重新安装本软件。  ");
  if (g_table.GetTraderDllVersion() != kTradeAdapterVersion)
    return Refuse(owner, "文件 libKobaltrader.so 不匹配，交易初始化失败。  ");
  g_setHost = reinterpret_cast<SetTradeHostFn>(plat::GetProcAddress(module, "SetTradeHost"));
  return 1;
}

}  // namespace zenterm
