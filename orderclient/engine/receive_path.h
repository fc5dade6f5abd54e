// The receive path of the trade and depth links and the reply handlers behind it. Trade packages
// are logged and queued on the link's socket thread, then dispatched in arrival order on the main
// thread a batch at a time; depth packages are handed to the main thread one by one. The
// dispatch sorts out reply ends and errors, tells the login, initialisation and message windows
// by posted messages, and calls the handler of the package's group and protocol, which writes
// the in-memory tables and refreshes the windows that show them.
//
// Threads: OnTradePackage and OnDepthPackage on the links' socket threads; AddReturnMsg from any
// thread; everything else on the main thread only.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "orderclient/comm/field_package.h"
#include "orderclient/comm/log_file.h"
#include "orderclient/engine/deeps_price.h"
#include "orderclient/engine/engine_messages.h"
#include "orderclient/engine/trade_tables.h"
#include "orderclient/share/global.h"
#include "orderclient/share/sound_events.h"
#include "orderclient/share/stream_numbers.h"

namespace corvord {

class TRefreshThread;

// Sound events the replies play.
enum : int {
  kSoundMarketOpen = 0,      // 系统开市
  kSoundMarketClose = 1,     // 系统闭市
  kSoundAuction = 2,         // 开始竞价
  kSoundMarketPause = 3,     // 系统暂停
  kSoundOrderFailed = 13,    // 委托失败
  kSoundOrderAccepted = 12,  // 委托成功
  kSoundParkTriggered = 15,  // 埋单触发
  kSoundCondTriggered = 14,  // 条件单触发
  kSoundAutoTriggered = 16,  // 自动单触发
  kSoundStopTriggered = 17,  // 止损止盈单触发
  kSoundPartFilled = 18,     // 部分成交
  kSoundCancelled = 19,      // 撤单成功
  kSoundCancelFailed = 20,   // 撤单失败
  kSoundNoFunds = 21,        // 资金不足
  kSoundFilled = 31,         // 完全成交
};

// The windows the handlers refresh; each does nothing while its window does not exist.
class TradeViews {
 public:
  enum class FillTab { None, Sum, SubSum, Detail, SelfMatch };

  virtual ~TradeViews() = default;
  // The orders, working-orders and local-orders windows.
  virtual void ShowOrder(TOrderRec& order) = 0;
  virtual void ShowOrderEcho(TOrderRec& order) = 0;
  // The fills window's visible tab; None while the window does not exist.
  virtual FillTab FillsTab() = 0;
  virtual void ShowFill(TOrderRec& rec) = 0;
  virtual void ShowClose(TOrderRec& rec) = 0;
  virtual void ShowPosition(TOrderRec& rec) = 0;
  virtual void RefreshHoldVol() = 0;
  virtual void ShowFunds(TMoney& rec) = 0;
  virtual void RefreshFundsBar() = 0;
  virtual void RefreshExchangeStates() = 0;
  virtual void ShowStatement(TBalance& statement) = 0;
  virtual void ReloadReturnMsgs() = 0;
  // The bank-transfer window's package; false while the window does not exist.
  virtual bool ReceiveBankPackage(TISO8583Package& pkg) = 0;
};

// Before a window is set and after it goes: no window shows anything.
TradeViews& NoTradeViews();

// The cancel counts kept in a contract's quote record; null where there is no record.
struct CancelCounts {
  std::int32_t* cancels = nullptr;
  std::int32_t* largeCancels = nullptr;
};

// What the receive path uses of the links, the package logs, the sounds, the pre-send checks,
// the automatic engines and the quote containers.
class ReceiveServices {
 public:
  virtual ~ReceiveServices() = default;
  virtual void OnLoginReply(TISO8583Package& pkg) = 0;        // the trade link's login reply
  virtual void OnDepthLoginReply(TISO8583Package& pkg) = 0;   // the depth link's login reply
  virtual void OnTradeLinkLost() = 0;                         // the trade link's disconnect handling
  virtual void LogPackage(const TISO8583Package& pkg) = 0;
  // A returned-message line for the message log, when that log is open.
  virtual void LogReturnMsg(const std::string& line) = 0;
  virtual void PlaySound(int event) = 0;
  // After the working-orders table took the order: cancel counts and warnings.
  virtual void CountOrderStatistics(TOrderRec& order) = 0;
  virtual void CheckSelfTradeFill(TOrderRec& fill) = 0;
  virtual void UpdatePositionTotals(TOrderRec& position, std::int32_t oldVol, double oldPrice) = 0;
  virtual void HandOrderToAutoEngines(TOrderRec& order) = 0;
  // A new contract while quotes are wanted at login and no quote link exists: the package,
  // relabelled as a subscription reply, for the quote containers.
  virtual bool WantsContractQuotes() = 0;
  virtual void ApplyQuotePackage(TISO8583Package& pkg) = 0;
  virtual bool QueryDepth(const std::string& code) = 0;
  // The counts in the quote record of the order's contract, the record made when the contract
  // is unknown to the quote containers; and the board told that the record changed.
  virtual CancelCounts CancelCountsOf(const TOrderRec& order) = 0;
  virtual void CancelCountsChanged(const TOrderRec& order) = 0;
  virtual double GetPriceTick(const std::string& code) = 0;
};

// The group 2 protocols of orders: replies and pushes.
bool IsOrderReplyProtocol(std::uint16_t protocol);

// The session values the handlers read; the login and the initialisation window set them.
struct ReceiveSession {
  std::string LoginAccount;
  std::string QueryAccount = "*";
  char UserType = '\0';
  bool Initialised = false;          // the post-login initialisation has finished
  char AccountState = '0';
  std::string LoginPassword;         // never logged
  std::string FirstSettlementDate;
  char SettlementAgreement = '\0';
  // The order stream skipped numbers, or the server pushed an order this client never heard of:
  // records may be missing or false, so the next reconnection asks for the whole day again.
  bool OrderStreamDoubt = false;
};

class TReceivePath {
 public:
  TReceivePath(EngineWindows& windows, TStreamNo& streams);
  ~TReceivePath();
  TReceivePath(const TReceivePath&) = delete;
  TReceivePath& operator=(const TReceivePath&) = delete;

  void SetViews(TradeViews* views) { views_ = views ? views : &NoTradeViews(); }
  void SetServices(ReceiveServices* services);
  // Where OnTradePackage queues; without one the packages are dispatched at once.
  void SetRefreshThread(TRefreshThread* thread) { refresh_ = thread; }
  // The exception log "AppExcept.log" in the folder (ending in '/').
  void OpenExceptLog(const std::string& folder, const std::string& versionText, std::uint32_t runId = 0);
  // Null when it could not be opened.
  TLogFile* ExceptLog() { return exceptLog_.get(); }

  ReceiveSession& Session() { return session_; }
  TTradeTables& Tables() { return tables_; }
  TDeepsPrice& Depth() { return depth_; }
  // Set by every trade package; the login time-out clears and watches it.
  std::atomic<bool>& ReplySeen() { return replySeen_; }
  // Guards the returned messages (shared with the quote board feed).
  std::recursive_mutex& DataLock() { return dataLock_; }

  // ---- receive path
  bool OnTradePackage(TISO8583Package* pkg);
  void OnTradeBatch(std::vector<TISO8583Package*>& list);
  void DispatchPackage(TISO8583Package* pkg);
  bool OnDepthPackage(TISO8583Package* pkg);
  // The main-thread half of OnDepthPackage.
  void HandleDepthPackage(TISO8583Package* pkg);

  // ---- group 1
  void OnCustomerReply(const TISO8583Package& pkg);
  void OnCustomerDeleted(const TISO8583Package& pkg);
  void OnPasswordChanged(const TISO8583Package& pkg);
  void OnFundsReply(const TISO8583Package& pkg);
  void OnSeatFundsReply(const TISO8583Package& pkg);
  void OnContractParamsReply(const TISO8583Package& pkg);
  void OnDepositRentReply(const TISO8583Package& pkg);
  // ---- group 2
  void OnOrderReply(const TISO8583Package& pkg);
  void OnFillReply(const TISO8583Package& pkg);
  void OnPositionReply(const TISO8583Package& pkg);
  void OnCmbPositionReply(const TISO8583Package& pkg);
  void OnCloseReply(const TISO8583Package& pkg);
  // ---- group 3
  void OnExchangeStateReply(const TISO8583Package& pkg);
  void OnCommoditiesReply(const TISO8583Package& pkg);
  void OnContractsReply(TISO8583Package& pkg);
  void OnCmbContractsReply(const TISO8583Package& pkg);
  void OnMessageReply(const TISO8583Package& pkg);
  void OnSettlementReply(const TISO8583Package& pkg);
  void OnSettlementConfirmReply(const TISO8583Package& /*pkg*/) {}
  void OnPointValueReply(const TISO8583Package& pkg);
  void OnPointValueCleared(const TISO8583Package& pkg);
  void OnDepthReply(const TISO8583Package& pkg);

  // ---- tables
  void AddReturnMsg(const std::string& text);
  void ScanSelfMatches();
  void IndexOrderBySysNo(TOrderRec& order);
  void UpdateWorkingOrders(TOrderRec& order);
  void AddFillToOrder(TOrderRec& fill);
  void ClearCmbMatch(const std::string& cmbMatchNo);
  void ClearCmbPosition(TOrderRec& rec);

  // ---- cancel statistics
  // Counts a cancel of the order on its contract (a large one from the exchange's volume on);
  // false, counting nothing, without a contract or a quote record.
  bool CountCancel(const TOrderRec& order);
  // Whether a warning is due: the exchange's switch is on, the count reached the limit, the
  // initialisation has finished and the count is past the limit by less than MaxTradeWaring.
  // The limit comes back in every case; an exchange without that limit gives false and -1.
  bool CancelLimitReached(char exchange, std::int32_t cancels, int& limit) const;
  bool LargeCancelLimitReached(char exchange, std::int32_t largeCancels, int& limit) const;
  bool SelfTradeLimitReached(const TTrade& exchange, int& limit) const;
  // The cancelled volume from which a cancel counts as large on the exchange.
  static int LargeCancelVolume(char exchange);

  static std::string ExchangeStateText(std::string_view state, const std::string& current);
  static std::string PriceFormatOfTick(double tick);
  // The sound of a live order status after the previous one; kSoundNone for none.
  static int OrderStatusSound(std::string_view status, std::string_view oldStatus);

 private:
  void Dispatch(TISO8583Package& pkg);
  void CallHandler(TISO8583Package& pkg);
  void EndOfReply(const TISO8583Package& pkg);
  void PostInitStep(const TISO8583Package& pkg);
  void PostFailed(std::uint32_t code, const std::string& text);
  void LogException(const std::exception& e);
  // Only the volume and price change; the totals learn the old ones.
  void SetPositionVolume(TOrderRec& position, std::int32_t vol, double price);

  EngineWindows& windows_;
  TStreamNo& streams_;
  TradeViews* views_ = &NoTradeViews();
  ReceiveServices* services_;
  TRefreshThread* refresh_ = nullptr;
  std::unique_ptr<TLogFile> exceptLog_;
  ReceiveSession session_;
  TTradeTables tables_;
  TDeepsPrice depth_;
  std::atomic<bool> replySeen_{false};
  std::recursive_mutex dataLock_;
  int returnMsgNo_ = 0;
  // Cleared when the path goes, so that work handed to the main thread finds it gone.
  std::shared_ptr<TReceivePath*> alive_;
};

}  // namespace corvord
