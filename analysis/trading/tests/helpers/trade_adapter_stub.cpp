// Stand-ins for the trading library: every function answers 0, the version is 17 unless the
// build asks for another, and the build may leave out QueryBrokerNotice or use the older names
// Initialize/Finalize. GetExchangeID and QueryBankAccount are absent, as in the real library.
#define STUB extern "C" __attribute__((visibility("default")))

#ifdef STUB_WRONGVERSION
STUB int GetTraderDllVersion() { return 18; }
#else
STUB int GetTraderDllVersion() { return 17; }
#endif

#define STUB_FN(name) \
  STUB int name() { return 0; }
STUB_FN(GetNameOfTradeSystem)
STUB_FN(GetShortNameOfTradeSystem)
STUB_FN(GetServerCount)
STUB_FN(GetServerName)
#ifdef STUB_OLDNAMES
STUB_FN(Initialize)
STUB_FN(Finalize)
#else
STUB_FN(TradeInitialize)
STUB_FN(TradeFinalize)
#endif
STUB_FN(TraderDllFree)
STUB_FN(GetTradeDate)
STUB_FN(GetInvestor)
STUB_FN(QueryMoneyHistory)
STUB_FN(QuerySettlementInfo)
STUB_FN(SettlementInfoConfirm)
STUB_FN(QueryContract)
STUB_FN(QueryMaxOrderVolume)
STUB_FN(OrderInsert)
STUB_FN(OrderAction)
STUB_FN(QueryTradeStatistics)
STUB_FN(QueryTradingAccount)
STUB_FN(QueryInvestorPosition)
STUB_FN(QuerySinglePosition)
STUB_FN(QueryTrade)
STUB_FN(QueryOrder)
STUB_FN(QuerySingleOrder)
STUB_FN(ChangePassword)
STUB_FN(ProcessCloseToday)
STUB_FN(QueryInvestorPositionDetail)
#ifndef STUB_MISSING
STUB_FN(QueryBrokerNotice)
#endif
STUB_FN(QueryBank)
STUB_FN(QueryBankBalance)
STUB_FN(QueryBankTransferDetail)
STUB_FN(QueryFutureToBankLimit)
STUB_FN(TransferBankToFuture)
STUB_FN(TransferFutureToBank)
STUB_FN(QueryCFMMC)
