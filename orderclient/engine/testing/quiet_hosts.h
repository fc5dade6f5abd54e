// Quiet stand-ins for the engine's host interfaces, for tests that care about a few of a host's
// calls: every call does nothing and answers "none", except the request headers, which get their
// group and protocol as the data module sets them. A test's fake derives from one and overrides
// what it records. Never used by a program.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "orderclient/engine/board_feed.h"
#include "orderclient/engine/data_module.h"
#include "orderclient/engine/links.h"
#include "orderclient/engine/msg_deal.h"
#include "orderclient/engine/order_work.h"
#include "orderclient/engine/quote_binding.h"
#include "orderclient/engine/receive_path.h"
#include "orderclient/engine/record_store.h"
#include "orderclient/share/global.h"

namespace corvord::testing {

// With FillsTab at None, OnFillReply shows no fill, though it still stores it and keeps both sums.
// A test of the fill views has to override FillsTab together with ShowFill.
struct QuietTradeViews : TradeViews {
  void ShowOrder(TOrderRec&) override {}
  void ShowOrderEcho(TOrderRec&) override {}
  FillTab FillsTab() override { return FillTab::None; }
  void ShowFill(TOrderRec&) override {}
  void ShowClose(TOrderRec&) override {}
  void ShowPosition(TOrderRec&) override {}
  void RefreshHoldVol() override {}
  void ShowFunds(TMoney&) override {}
  void RefreshFundsBar() override {}
  void RefreshExchangeStates() override {}
  void ShowStatement(TBalance&) override {}
  void ReloadReturnMsgs() override {}
  // False is the only answer a bank package gets here, so a test that needs it taken must override
  // this.
  bool ReceiveBankPackage(TISO8583Package&) override { return false; }
};

// Counts, totals and self-trade checks are left undone, so a test sees only what the receive path
// itself writes into its tables and session.
struct QuietReceiveServices : ReceiveServices {
  void OnLoginReply(TISO8583Package&) override {}
  void OnDepthLoginReply(TISO8583Package&) override {}
  void OnTradeLinkLost() override {}
  void LogPackage(const TISO8583Package&) override {}
  void LogReturnMsg(const std::string&) override {}
  void PlaySound(int) override {}
  void CountOrderStatistics(TOrderRec&) override {}
  void CheckSelfTradeFill(TOrderRec&) override {}
  void UpdatePositionTotals(TOrderRec&, std::int32_t, double) override {}
  void HandOrderToAutoEngines(TOrderRec&) override {}
  // False keeps OnContractsReply from renumbering the package and passing it on as a quote.
  bool WantsContractQuotes() override { return false; }
  void ApplyQuotePackage(TISO8583Package&) override {}
  bool QueryDepth(const std::string&) override { return false; }
  // The empty counts hold no counters, so CountCancel returns false and CancelCountsChanged is not
  // reached. A test of the cancel counts must return pointers to its own integers, which have to
  // outlive the call.
  CancelCounts CancelCountsOf(const TOrderRec&) override { return {}; }
  void CancelCountsChanged(const TOrderRec&) override {}
  double GetPriceTick(const std::string&) override { return 0; }
};

// All the calls return nothing, so a test can use this as it is and override just the ones whose
// arguments it wants to record.
struct QuietOrderWorkViews : OrderWorkViews {
  void ShowSkinMessage(const std::string&, const std::string&) override {}
  void ShowOrderLock(TOrderRec&) override {}
  void ShowPositionTotal(TSumHold&) override {}
  void ShowSelfMatch(TSelfMatch&) override {}
  void SetHintText(const std::string&, bool) override {}
  void ShowChangeOrders(std::vector<TOrderRec*>&) override {}
  void LoadOrderIntoTicket(TOrderRec&, double, bool) override {}
};

// AskOk and Inform stay the test's to answer.
struct QuietOrderWorkHost : OrderWorkHost {
  // These first seven calls match those of QuietOrderWorkViews, so a fake of the whole host needs
  // no second base for them.
  void ShowSkinMessage(const std::string&, const std::string&) override {}
  void ShowOrderLock(TOrderRec&) override {}
  void ShowPositionTotal(TSumHold&) override {}
  void ShowSelfMatch(TSelfMatch&) override {}
  void SetHintText(const std::string&, bool) override {}
  void ShowChangeOrders(std::vector<TOrderRec*>&) override {}
  void LoadOrderIntoTicket(TOrderRec&, double, bool) override {}
  // Only the group and protocol are filled in. The account, the status fields and the address in
  // field 61 that TDM::SetTradeHeader adds are absent, so a test must not look for them in a
  // package built through this host.
  void SetTradeHeader(TISO8583Package& pkg, std::uint16_t protocol) override {
    pkg.group = 2;
    pkg.protocol = protocol;
  }
  // Every send reports failure. A test of what follows a successful send must override this and
  // return true, usually keeping a copy of the package.
  bool SendTrade(const TISO8583Package&) override { return false; }
  std::uint32_t LinkID() override { return 0; }
  std::string LogFolder() override { return {}; }
  int DepositMode() override { return 0; }
  void AddReturnMsg(const std::string&) override {}
  double QuickPrice(std::string_view, char, int, int) override { return 0; }
  // Null stands for no quote, here and in CmbQuote, so code tested with this host takes its path
  // without quotes unless a test supplies a record that it owns.
  RecSingleQuote* SingleQuote(std::string_view) override { return nullptr; }
  RecCmbQuote* CmbQuote(std::string_view, std::string_view) override { return nullptr; }
  bool QueryDepositRent(const std::string&) override { return false; }
  // Empty as in QuietReceiveServices: there are no counters to read or raise.
  CancelCounts CancelCountsOf(const TOrderRec&) override { return {}; }
  void LogHold(const std::string&) override {}
  void LogMessage(const std::string&) override {}
};

// Nothing here returns a value, so the host cannot steer the data module; it only keeps links,
// files and sounds out of a test.
struct QuietDataModuleHost : DataModuleHost {
  void WireLink(int, TCommClientE&) override {}
  void SaveLocalData() override {}
  void AddReturnMsg(const std::string&) override {}
  void FreeAutoEngines() override {}
  void PlayEventSound(int, bool) override {}
};

// MainWindowExists answers false, so a test of behaviour that depends on the window has to
// override it.
struct QuietLinkEvents : LinkEvents {
  bool MainWindowExists() override { return false; }
  void ShowStateInfo(const std::string&) override {}
  void RefreshData(bool) override {}
  void ContinueTradingData() override {}
  void SetPackageLog(bool) override {}
  void LogSentPackage(const TISO8583Package&) override {}
  void StartAutoEngines() override {}
  void RefreshAllWatchedQuotes() override {}
  // False leaves both characters untouched, and TDM::QueryDepth then sends its defaults, exchange
  // '1' and type ' '.
  bool ContractExchange(const std::string&, char&, char&) override { return false; }
  // This returns to its caller, so the code after the call goes on running in a test. A fake that
  // cares should record the text.
  void EndProgram(const std::string&) override {}
};

// AskOk and Inform stay the test's to answer.
struct QuietBindMarketHost : BindMarketHost {
  std::string ContractCode(std::string_view) override { return {}; }
  // An unknown contract gives NUL here, for the exchange and the type alike, whereas
  // QuietQuoteLookups answers '1' and ' '. A test that uses both must not expect them to agree.
  char ExchangeOf(std::string_view) override { return '\0'; }
  char ContractTypeOf(std::string_view) override { return '\0'; }
  // Four decimals whatever the contract, so 3500 becomes "3500.0000"; tests that compare price
  // texts have to expect that or override it.
  std::string FormatPrice(std::string_view, double value) override {
    char buf[64];
    // The size passed to snprintf bounds the write, so a huge value is cut short instead of
    // overrunning the buffer.
    std::snprintf(buf, sizeof buf, "%.4f", value);
    return buf;
  }
  void SetTradeHeader(TISO8583Package& pkg, std::uint16_t protocol) override {
    pkg.group = 2;
    pkg.protocol = protocol;
  }
  // The protocol stays the caller's to set, just as with TDM::SetQueryHeader.
  void SetQueryHeader(TISO8583Package& pkg) override { pkg.group = 3; }
  bool SendTrade(const TISO8583Package&) override { return false; }
  void DispatchQuote(const TISO8583Package&) override {}
  std::string OrderAccount() override { return {}; }
  bool IsUserAccount(std::string_view) override { return false; }
  // The one answer here that is read from the global settings. A test picks the path by setting
  // ConfirmQuickOrder first, and since the settings are shared it should put the old value back.
  bool ConfirmOrders() override { return Global().Config.ConfirmQuickOrder; }
  void FillOrderTicket(const TISO8583Package&, bool) override {}
};

// The empty account means that no ticket names one; a test of orders for a given account overrides
// TicketAccount.
struct QuietBindTickets : BindTickets {
  std::string TicketAccount() override { return {}; }
  void FillOrderTicket(const TISO8583Package&, bool) override {}
};

// Each yes-or-no call answers false and the exchange date is empty. A test that wants a target to
// take a message overrides that one call and returns true.
struct QuietMsgDealTargets : MsgDealTargets {
  bool LoginStatusText(const std::string&) override { return false; }
  bool CodePriceResponse(const std::string&) override { return false; }
  bool DepthLoginDone(int) override { return false; }
  bool ChangePasswordResult(const std::string&) override { return false; }
  bool CheckNewMessages() override { return false; }
  bool TicketHint(const std::string&) override { return false; }
  std::string ExchangeDate() override { return {}; }
};

// CurrentIsWorkingOrders answers false, so a test about the working orders list has to override it
// as well as the refresh calls.
struct QuietTradingDataViews : TradingDataViews {
  void RefreshCurrentList() override {}
  bool CurrentIsWorkingOrders() override { return false; }
  void RefreshSecondList(int) override {}
};

// The lookups are const, so a fake that records them needs mutable members.
struct QuietQuoteLookups : QuoteLookups {
  bool ContractExists(std::string_view) const override { return false; }
  char GetExchangeOf(std::string_view) const override { return '1'; }
  char GetContractType(std::string_view) const override { return ' '; }
  double GetPriceTick(std::string_view) const override { return 0; }
  // False leaves both ratios as the caller set them, so they must not be read after this answer.
  bool GetSpreadRatios(std::string_view, std::string_view, int&, int&) const override { return false; }
  void QuoteChanged(const RecSingleQuote&, const RecSingleQuote&) override {}
};

// Neither board exists or is visible. A test of row updates has to switch on both answers for its
// board, besides recording the update call.
struct QuietQuoteBoards : QuoteBoards {
  int MarketTabIndex() const override { return 0; }
  bool FuturesBoardExists() const override { return false; }
  bool FuturesBoardVisible() const override { return false; }
  void UpdateFuturesRow(RecSingleQuote&) override {}
  void RepaintFuturesGrid() override {}
  void SetFuturesGridUpdating(bool) override {}
  bool CmbBoardExists() const override { return false; }
  bool CmbBoardVisible() const override { return false; }
  void UpdateCmbRow(RecCmbQuote&) override {}
  void RepaintCmbGrid() override {}
};

// The base is nested in TDM, so this one needs the full data_module.h and not just a forward
// declaration.
struct QuietAutoEngineHooks : TDM::AutoEngineHooks {
  void OrderChanged(TOrderRec&) override {}
  void QuoteChanged(const RecSingleQuote&, const RecSingleQuote&) override {}
  void CmbQuoteChanged(RecCmbQuote&, const RecSingleQuote&, const RecSingleQuote&) override {}
  // As in QuietQuoteLookups, no ratios are known and the two integers are not written.
  bool GetSpreadRatios(std::string_view, std::string_view, int&, int&) const override { return false; }
};

}  // namespace corvord::testing
