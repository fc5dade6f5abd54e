// The names a host binds in libKobaltrader.so, in the order of the library's interface.
#pragma once

namespace kobaltrader {

// Holds the version that GetTraderDllVersion reports and the names a host looks up, so that
// library and host work from one list.
inline constexpr int kKobaltraderVersion = 17;
inline constexpr const char* kKobaltraderExports[] = {
    "GetTraderDllVersion", "GetNameOfTradeSystem", "GetShortNameOfTradeSystem", "GetServerCount", "GetServerName",
    "TradeInitialize", "TradeFinalize", "TraderDllFree", "GetTradeDate", "QueryMoneyHistory", "QuerySettlementInfo",
    "SettlementInfoConfirm", "QueryContract", "QueryMaxOrderVolume", "OrderInsert", "OrderAction",
    "QueryTradeStatistics", "QueryTradingAccount", "QueryInvestorPosition", "QueryTrade", "QueryOrder",
    "QuerySingleOrder", "ChangePassword", "ProcessCloseToday", "GetInvestor", "QueryInvestorPositionDetail",
    "QueryBrokerNotice", "QueryBank", "QueryBankBalance", "QueryBankTransferDetail", "QueryFutureToBankLimit",
    "TransferBankToFuture", "TransferFutureToBank", "QuerySinglePosition", "QueryCFMMC"};
// Adding or removing a name means changing this count too. SetTradeHost is bound separately and is
// not in the list.
static_assert(sizeof kKobaltraderExports / sizeof kKobaltraderExports[0] == 35);

}  // namespace kobaltrader
