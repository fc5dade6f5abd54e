// The order terminal's data module: made before any window, it reads Config.ini, makes its
// folders, starts the refresh thread and the pools, owns the trade, quote and depth links and
// the upgrade check, and at the end saves, reports the exit, cleans old logs once a day, closes
// the links and plays the exit sound, in that order. Main thread only.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "orderclient/comm/client_links.h"
#include "orderclient/comm/refresh_threads.h"
#include "orderclient/engine/board_feed.h"
#include "orderclient/engine/engine_messages.h"
#include "orderclient/engine/engine_ui.h"
#include "orderclient/engine/links.h"
#include "orderclient/engine/package_logs.h"
#include "orderclient/engine/order_work.h"
#include "orderclient/engine/quote_binding.h"
#include "orderclient/engine/quotes.h"
#include "orderclient/engine/receive_path.h"
#include "orderclient/engine/record_store.h"
#include "orderclient/engine/upgrade_check.h"
#include "orderclient/share/dog_ca.h"
#include "orderclient/share/global.h"
#include "orderclient/share/stream_numbers.h"

namespace corvord {

// What the data module hands to the parts of the terminal around it: the reply dispatch, the
// record store, the returned messages, the automatic engines and the sounds.
class DataModuleHost {
 public:
  virtual ~DataModuleHost() = default;
  // A new link of the kind (1 trade, 2 quote, 3 depth) to wire to its consumers.
  virtual void WireLink(int kind, TCommClientE& link) = 0;
  virtual void SaveLocalData() = 0;
  virtual void AddReturnMsg(const std::string& text) = 0;
  virtual void FreeAutoEngines() = 0;
  virtual void PlayEventSound(int event, bool synchronous) = 0;
};

// Link kinds as CreateLink takes them.
enum : int { kLinkTrade = 1, kLinkQuote = 2, kLinkDepth = 3 };
// The exit sound ("退出系统").
inline constexpr int kSoundExit = 11;

struct TDMOptions {
  std::string programFolder;     // ending in '/'; empty: the program's own folder
  bool setCurrentDir = true;     // the program works in its folder; tests keep theirs
  bool startPools = true;        // the worker pool and the package pool
};

class TDM {
 public:
  // The ui shows the engine's boxes and pictures; it outlives the data module.
  TDM(DataModuleHost& host, UpgradeHost& upgradeHost, EngineUi& ui, TDMOptions options = {});   // DataModuleCreate
  ~TDM();                                                                          // DataModuleDestroy
  TDM(const TDM&) = delete;
  TDM& operator=(const TDM&) = delete;

  const std::string& ProgramFolder() const { return programFolder_; }
  const std::string& StyleFolder() const { return styleFolder_; }
  const std::string& DataFolder() const { return dataFolder_; }
  const std::string& LogFolder() const { return logFolder_; }
  const std::string& ConfigFile() const { return configFile_; }
  const TConfig& Config() const { return Global().Config; }

  // The logged-in account and its user type ('8', '9' personal users).
  void SetLogin(std::string account, char userType);
  char UserType() const { return userType_; }

  // Replaces the link of the kind: through the SOCKS5 proxy when proxyHost is set, else direct.
  // The link is not opened here.
  void CreateLink(const std::string& host, int port, int kind, const std::string& proxyHost, int proxyPort,
                  std::uint8_t proxyType, const std::string& proxyUser, const std::string& proxyPassword);
  TCommClientE* Link(int kind) const;
  const std::string& TradeHost() const { return tradeHost_; }

  // Starts an upgrade check of the information file (on a thread of its own).
  void CheckUpgrade(const std::string& url);
  TUpgradeCheck& Upgrader() { return *upgrader_; }

  // The once-a-day cleanup of old files in the log folder; how many files went, -1 when it
  // already ran today.
  int DeleteOldLogs();

  char AccountState() const { return accountState_; }
  std::uint32_t CreatedTick() const { return createdTick_; }
  std::uint32_t LastLoginTick() const { return lastLoginTick_; }
  TStreamNo& StreamNo() { return streamNo_; }
  TDogCA& DogCA() { return *dogCA_; }
  // An event sound of the user's settings, through the program.
  void PlayEventSound(int event, bool synchronous) { host_.PlayEventSound(event, synchronous); }

  // The windows that receive the engine's messages; they set and clear their own handle.
  EngineWindows& Windows() { return windows_; }
  // What the engine and its parts show the user through the program.
  EngineUi& Ui() { return ui_; }

 private:
  static void TradeBatch(void* data, std::vector<TISO8583Package*>& list);
  std::unique_ptr<TCommClientE>& Slot(int kind);

  DataModuleHost& host_;
  EngineUi& ui_;
  std::string programFolder_, styleFolder_, dataFolder_, logFolder_, configFile_;
  std::unique_ptr<TDogCA> dogCA_;
  std::unique_ptr<TUpgradeCheck> upgrader_;
  std::unique_ptr<TRefreshThread> refresh_;
  std::unique_ptr<TCommClientE> trade_, quote_, depth_;
  std::string tradeHost_;
  std::string account_;
  char userType_ = '\0';
  char accountState_ = '0';
  std::uint32_t createdTick_ = 0;
  std::uint32_t lastLoginTick_ = 0;
  TStreamNo streamNo_;
  EngineWindows windows_;

  // --- links, login and requests ---
 public:
  // What the login windows set before the links start (cleared at exit).
  LoginInputs& LoginInput() { return login_; }
  const LoginValues& LoginReply() const { return loginValues_; }
  // The windows and engine parts the links report to; nullptr: none.
  void SetLinkEvents(LinkEvents* events) { events_ = events ? events : &NoLinkEvents(); }
  // From the login window's quote choice.
  void SetQuotesWanted(bool wanted, bool byUdp) { quotesWanted_ = wanted; quotesByUdp_ = byUdp; }
  bool TradeUp() const { return tradeUp_; }
  bool QuoteUp() const { return quoteUp_; }
  // A connect task of that StartConnect kind is under way.
  bool Connecting(int connectKind) const { return connecting_[connectKind]; }
  bool DepthUp() const { return depthUp_; }
  bool Initialised() const { return initialised_; }
  // The receive path's flag follows: it stops posting the initialisation's steps.
  void SetInitialised(bool on) { initialised_ = on; receive_->Session().Initialised = on; }
  bool Closing() const { return closing_; }
  void SetClosing(bool on) { closing_ = on; }
  std::int32_t LinkID() const { return linkID_; }
  const std::string& LoginAccount() const { return account_; }
  int DepthLoginsAccepted() const { return depthLogins_; }
  bool ConnectRunning(int connectKind) const;
  // The lock and password checks: against the password of the last login or change.
  bool PasswordMatches(std::string_view typed) const { return passwordDigest_.Matches(typed); }
  void NotePasswordChanged(std::string_view password) { passwordDigest_.Set(password); }

  // Puts a link made elsewhere (a test's) in the slot of its CreateLink kind, wired as CreateLink
  // wires its own.
  void AdoptLink(int kind, std::unique_ptr<TCommClientE> link);
  void StartConnect(int connectKind);
  // The connect-and-login tasks; startedByWindow is false for the reconnect timer's.
  void ConnectTrade(bool startedByWindow);
  void ConnectQuote(bool startedByWindow);
  void ConnectDepth(bool startedByWindow);
  void SendLogin(int loginKind);
  // For the dispatch, main thread: a group 1 0x3001 package of the trade link; true when it was
  // one (a refused login included). The package stays the caller's.
  bool TakeLoginReply(const TISO8583Package& pkg);
  void OnLoginReply(const TISO8583Package& pkg);
  void OnDepthLoginReply(const TISO8583Package& pkg);
  // The links' connect and disconnect handling, main thread (the socket threads hand them over).
  void OnLinkConnected(const TCommCorvane* link);
  void OnLinkDisconnected(const TCommCorvane* link);
  // A connect refused because the server's certificate is not the pinned one: said once until
  // that link is up again; the reconnect timer keeps trying (and refusing) without saying more.
  void OnPinRefused(int connectKind, const std::string& pinFile);
  // The reconnect timer.
  void Timer1Timer();
  bool Timer1Enabled() const { return timer1On_; }
  std::uint32_t Timer1Interval() const { return timer1Interval_; }
  // For the main window as it closes: no reconnect starts any more.
  void StopReconnectTimer() { SetTimer1(false); }
  // True when the package went out.
  bool SendTrade(const TISO8583Package& pkg);
  bool SendDepth(const TISO8583Package& pkg);
  bool SendQuote(const TISO8583Package& pkg);
  bool CheckRights(const TISO8583Package* pkg, char userType, char accountState);
  // Any package of the trade link: the login time-out stops waiting.
  void NoteTradeReply() { replySeen_ = true; }
  // The login time-out's check (every 100 ms while armed): true when it fired now.
  bool CheckLoginTimeout();
  bool LoginTimeoutArmed() const { return timeoutArmed_; }
  // The quote link's login reply, main thread: once accepted, the watched quotes go again.
  void OnQuoteLoginReply(bool accepted);
  // While the market is open, a board that has had no quote for [系统设置] 行情超时秒数 (30; 0:
  // never) says so on the state line. True while the quotes stay away.
  bool CheckQuoteFlow();
  // Orders sent and not answered yet; past [下单设置] 委托应答超时秒数 (10; 0: never) the state
  // line and the tickets say the order's fate is unknown and the orders are queried. How many
  // orders ran late now.
  int CheckOrderAnswers();
  std::size_t UnansweredOrders() const { return unanswered_.size(); }

  // Request headers: group 1, group 2 with its protocol, group 3.
  void SetUserHeader(TISO8583Package& pkg);
  void SetTradeHeader(TISO8583Package& pkg, std::uint16_t protocol);
  void SetQueryHeader(TISO8583Package& pkg);
  bool IsTraderUser() const { return userType_ == '2' || userType_ == '3' || userType_ == '4'; }
  // The data module's queries; true when the request went out.
  bool QueryCustomer();
  bool QueryFunds();
  bool QueryContractParams();
  bool QuerySeatFunds(char exchange);
  bool QueryDepositRent(const std::string& accountOrGroup);
  bool QueryStream(const std::string& account, std::uint16_t protocol, std::int32_t streamNo);
  bool QueryFromStream(std::uint16_t protocol, std::int32_t streamNo);
  bool QueryCmbPositions(const std::string& account);
  bool QueryExchangeStates();
  bool QueryCommodities();
  bool QueryContracts();
  bool QueryCmbContracts();
  bool QueryBulletins(std::int32_t firstId);
  bool QueryPrivateMessages(std::int32_t firstId);
  bool QuerySettlement(const std::string& date);
  bool QueryDepth(const std::string& contract);
  bool QueryPointValues();
  bool ConfirmSettlement(char answer);
  // The post-login initialisation: the request after the reply of command code ended (0 to
  // start). agreed: the settlement statement's AgreeSettlement. What happened:
  enum class InitStep { Sent, NotSent, WaitForAgreement, Finished, Unknown };
  InitStep SendNextInitRequest(std::uint32_t ended, char agreed = 'Y');

 private:
  class LinkRelay;
  class LinkTimers;
  bool Connect(int createKind, bool startedByWindow);
  void WireLinkEvents(TCommClientE& link);
  void PostLinkState(int wParam, int link);
  void PostLoginResult(int wParam);
  void PostOwnedText(plat::UINT msg, plat::WPARAM wParam, const std::string& text);
  // The disabled account's box, then the program ends.
  void EndProgram(const std::string& text);
  void SetTimer1(bool on);
  void ArmLoginTimeout();
  void StartWatchTimer();
  bool MarketOpen() const;
  void NoteOrderSent(const TISO8583Package& pkg);
  void NoteOrderAnswer(const TISO8583Package& pkg);
  // The quote link's socket thread: takes (and recycles) the link's login reply.
  bool TakeQuoteLoginReply(TISO8583Package* pkg);
  void ShutDownLinks();

  LinkEvents* events_ = &NoLinkEvents();
  LoginInputs login_;
  LoginValues loginValues_;
  PasswordDigest passwordDigest_;
  std::atomic<bool> tradeUp_{false}, quoteUp_{false}, depthUp_{false};
  std::atomic<bool> connecting_[3] = {false, false, false};   // by StartConnect kind
  bool pinRefused_[3] = {false, false, false};                 // by StartConnect kind, main thread
  std::atomic<bool> quotesWanted_{true}, quotesByUdp_{false};
  std::atomic<bool> closing_{false}, initialised_{false};
  std::atomic<std::int32_t> linkID_{-1};
  std::atomic<int> depthLogins_{0};
  std::atomic<bool> replySeen_{false}, timeoutArmed_{false};
  std::atomic<std::uint32_t> lastSendTick_{0};
  std::atomic<int> tasksRunning_{0};
  std::atomic<std::uint32_t> lastQuoteTick_{0};
  bool quotesStale_ = false;
  struct SentOrder {
    std::uint16_t protocol;
    std::uint32_t tick;
  };
  std::vector<SentOrder> unanswered_;   // main thread
  bool timer1On_ = false;
  std::uint32_t timer1Interval_ = 3000;
  std::mt19937 random_{std::random_device{}()};
  std::shared_ptr<LinkRelay> relay_;
  std::shared_ptr<LinkTimers> timers_;   // shared: its type is complete only in links.cpp
  // --- quotes: containers, derived quotes and the board feed ---
 public:
  TQuoteModule& QuoteModule() { return *quoteModule_; }
  TQuoteFeed& QuoteFeed() { return *quoteFeed_; }
  // The contract tables and engines, and the boards, that the quote side asks (the caller's).
  void SetQuoteLookups(QuoteLookups& lookups) { quoteFeed_->SetLookups(lookups); }
  void SetQuoteBoards(QuoteBoards& boards) { quoteFeed_->SetBoards(boards); }
  // The quote link's quote packages go through the quote thread into the containers.
  void WireQuoteLink(TCommCorvane& link);
  void UnwireQuoteLink();

  void OnSingleQuoteUpdate(RecSingleQuote& rec, const RecSingleQuote& before) { quoteFeed_->OnSingleQuoteUpdate(rec, before); }
  void OnCmbQuoteUpdate(RecCmbQuote& rec, const RecCmbQuote& before) { quoteFeed_->OnCmbQuoteUpdate(rec, before); }
  void RebuildWatchedList() { quoteFeed_->RebuildWatchedList(); }
  bool IsWatchedContract(std::string_view code) { return quoteFeed_->IsWatchedContract(code); }
  bool AddWatchedContract(std::string_view code) { return quoteFeed_->AddWatchedContract(code); }
  RecSingleQuote* SubscribeSingleQuote(std::string_view code) { return quoteFeed_->SubscribeSingleQuote(code); }
  RecCmbQuote* SubscribeCmbQuote(std::string_view leg1, std::string_view leg2) {
    return quoteFeed_->SubscribeCmbQuote(leg1, leg2);
  }
  void RefreshWatchedQuotes(int kind) { quoteFeed_->RefreshWatchedQuotes(kind); }
  void RefreshAllWatchedQuotes() { quoteFeed_->RefreshAllWatchedQuotes(); }
  void RepaintQuoteBoard() { quoteFeed_->RepaintQuoteBoard(); }
  void DropQuotes(int kind) { quoteFeed_->DropQuotes(kind); }
  RecSingleQuote* GetSingleQuote(std::string_view code) { return quoteFeed_->GetSingleQuote(code); }
  RecCmbQuote* GetCmbQuote(std::string_view leg1, std::string_view leg2) { return quoteFeed_->GetCmbQuote(leg1, leg2); }
  static double GetQuoteLevelPrice(const RecSingleQuote* rec, int level, char side) {
    return TQuoteFeed::GetQuoteLevelPrice(rec, level, side);
  }
  static std::int32_t GetQuoteLevelVolume(const RecSingleQuote* rec, int level, char side) {
    return TQuoteFeed::GetQuoteLevelVolume(rec, level, side);
  }
  double GetQuickPrice(std::string_view code, char side, int ticks, int kind) {
    return quoteFeed_->GetQuickPrice(code, side, ticks, kind);
  }
  // The quote record of a contract; one the containers do not know yet is made from an empty
  // subscription reply, so that its cancel counts have a home without a quote link. Null for an
  // empty code or an exchange outside '1'-'5'.
  RecSingleQuote* QuoteRecordOf(char exchange, std::string_view code);

 private:
  void InitQuoteSide();
  void ShutQuoteSide();
  static bool QuoteBeforeReceive(void* data, TISO8583Package* pkg, TCommCorvane* link);
  plat::CriticalSection quoteDataLock_;   // guards the pending quotes (the data lock's job)
  std::unique_ptr<TQuoteModule> quoteModule_;
  std::unique_ptr<TQuoteFeed> quoteFeed_;
  std::unique_ptr<TUpdateQuoteThread> quoteThread_;
  TCommCorvane* quoteLink_ = nullptr;
  // --- receive path, reply handlers and in-memory tables ---
 public:
  TReceivePath& Receive() { return *receive_; }
  TTradeTables& Tables() { return receive_->Tables(); }
  // Notify callbacks of the trade and depth links (data: the TDM); they take every package.
  static bool TradeNotify(void* data, TISO8583Package* pkg, TCommCorvane* link);
  static bool DepthNotify(void* data, TISO8583Package* pkg, TCommCorvane* link);

 private:
  // Connects the receive path and the quote side to the links and the trading tables.
  class EngineGlue;
  std::unique_ptr<TReceivePath> receive_ = std::make_unique<TReceivePath>(windows_, streamNo_);
  std::unique_ptr<EngineGlue> glue_;
  // --- the login's session values in the receive path ---
 public:
  // After a login reply: the account, user type, account state and query account it set, for
  // the reply handlers (the query account only before the initialisation finished).
  void ShareLoginWithReceive();

  // --- local record store, refresh of the trading data, package and exception logs ---
 public:
  // The three record files of the login account into the orders, fills and closes tables, with
  // the initial stream numbers; nothing in the green version.
  void LoadLocalData();
  // The three tables into their files; nothing in the green version or before a login. Never
  // raises: a failure goes to the exception log.
  void SaveLocalData();
  // The stream number the file's last save stored; 0 when nothing was loaded.
  std::int32_t LoadRecordMap(RecordTable<TOrderRec>& table, const std::string& name,
                             const std::function<void(TOrderRec&)>& perRecord);
  // Raises RecordFileError when the file cannot be replaced; the old one then stays.
  void SaveRecordMap(const RecordTable<TOrderRec>& table, const std::string& name);
  void RebuildFillSums();
  // After a re-login: every stream on from its current number.
  void ContinueTradingData();
  // Everything again from the server; ask: the user confirms first.
  void RefreshData(bool ask);
  void SetTradingDataViews(TradingDataViews* views) { dataViews_ = views ? views : &NoTradingDataViews(); }
  // Data folder + account + name; empty when the account cannot be part of a file name.
  std::string RecordFilePath(const std::string& name) const;

  // Stands for the application window's handle in the log names and the exception log.
  std::uint32_t RunId() const { return runId_; }
  void SetPackageLog(bool on) { packageLogs_->SetPackageLog(on, account_); }
  bool IsPackageLogOn() const { return packageLogs_->IsPackageLogOn(); }
  void WriteLogHeaders() { packageLogs_->WriteLogHeaders(); }
  // Any thread.
  void LogPackage(const TISO8583Package& pkg) { packageLogs_->LogPackage(pkg, userType_ == '8' || userType_ == '9'); }
  TPackageLogs& PackageLogs() { return *packageLogs_; }
  // The application's handler of an error nobody caught: one exception-log line, a picture of
  // the program's own windows beside it, and the error box.
  void OnAppException(const std::string& senderClass, const std::exception& e);

 private:
  void QueryTradingData(const std::string& account, bool fromCurrent);
  // The tables emptied and every stream asked for from 0; the lists shown reload.
  void RequeryAll();
  void WriteExceptLine(const std::string& line);
  ReceiveServices& Services();
  TradingDataViews* dataViews_ = &NoTradingDataViews();
  std::uint32_t runId_ = NewRunId();
  std::uint32_t lastRefreshTick_ = 0;
  std::unique_ptr<TPackageLogs> packageLogs_;
  // --- order work: requests, cancels, parked orders, pre-send checks and lookups ---
 public:
  TOrderWork& OrderWork() { return *orderWork_; }

 private:
  // The order work's sends, headers, quotes and login values, through this data module.
  class OrderWorkLink;
  void MakeOrderWork();
  std::shared_ptr<OrderWorkLink> orderLink_;   // shared: its type is complete only in its own file
  std::unique_ptr<TOrderWork> orderWork_;
  // --- outside quote-window binding ---
 public:
  // Made on first use, enabled as "BindMarket" of Config.ini says; the main window passes it its
  // handle and every WM_COPYDATA.
  TBindMarket& BindMarket();
  // The tickets kind-1 records fill and whose account kind-2 records are placed for; nullptr: none.
  void SetBindTickets(BindTickets* tickets);

 private:
  class BindLink;
  std::shared_ptr<BindLink> bindLink_;   // shared: its type is complete only in its own file
  std::unique_ptr<TBindMarket> bindMarket_;

  // --- automatic engines: re-pricing and spread orders ---
 public:
  // What the program's automatic engines hear from the data module.
  class AutoEngineHooks {
   public:
    virtual ~AutoEngineHooks() = default;
    virtual void OrderChanged(TOrderRec& order) = 0;
    virtual void QuoteChanged(const RecSingleQuote& rec, const RecSingleQuote& before) = 0;
    virtual void CmbQuoteChanged(RecCmbQuote& cmb, const RecSingleQuote& leg1, const RecSingleQuote& leg2) = 0;
    virtual bool GetSpreadRatios(std::string_view leg1, std::string_view leg2, int& m1, int& m2) const = 0;
  };
  // The engines made after login, or nullptr at logout; they stay the caller's.
  void SetAutoEngines(AutoEngineHooks* hooks);
  AutoEngineHooks* AutoEngines() const { return autoEngines_; }

 private:
  static void CmbQuoteListener(void* data, RecCmbQuote& cmb, const RecSingleQuote& leg1, const RecSingleQuote& leg2);
  AutoEngineHooks* autoEngines_ = nullptr;
  bool cmbListening_ = false;

  // --- order work's windows: the tickets' hints, the modify window, the lists' marks ---
 public:
  // Where the order work's window calls go (they stay the caller's); nullptr: nowhere.
  void SetOrderWorkWindows(OrderWorkViews* windows) { orderWindows_ = windows; }
  OrderWorkViews* OrderWorkWindows() const { return orderWindows_; }

 private:
  OrderWorkViews* orderWindows_ = nullptr;
  // --- end of order work's windows ---
};

}  // namespace corvord
