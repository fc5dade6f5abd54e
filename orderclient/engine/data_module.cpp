/*
 * Builds the client's data side from Config.ini, owns the trade, quote and depth links, and steers
 * what arrives on them. Trade and depth packages go through notify callbacks to the receive path,
 * and the refresh thread's batches come in through TradeBatch; quote packages are caught before
 * the link's normal receive and handed to the quote thread, which dispatches them into the quote
 * module. EngineGlue leads the other way: through it the receive path and the quote feed reach the
 * contract tables, quote records, order work and automatic engines. Start-up and shutdown both
 * follow a fixed order, because many of these parts hold bare pointers or references to each
 * other.
 */
#include "orderclient/engine/data_module.h"

#include <cstdio>

#include "orderclient/comm/daily_log.h"
#include "orderclient/comm/field_package.h"
#include "orderclient/comm/old_files.h"
#include "orderclient/comm/thread_pool.h"
#include "orderclient/engine/config.h"
#include "orderclient/share/shared_utils.h"
#include "orderclient/share/trading_records.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/profile.h"

namespace corvord {
namespace {

// A folder setting below the program folder, with '/' and a trailing separator.
std::string FolderOf(const std::string& programFolder, const std::string& setting) {
  // The program folder must already end in '/', as none is added between the parts. "Log" and
  // "Log\" both end as ".../Log/", and an empty setting gives the program folder itself.
  std::string f = programFolder + plat::SlashPath(setting);
  if (f.empty() || f.back() != '/') f += '/';
  return f;
}

// Zero-padded to a fixed width, so two texts of the same day are equal; DeleteOldLogs compares
// them that way.
std::string DateText(const plat::DateTime& d) {
  char b[16];
  std::snprintf(b, sizeof b, "%04d-%02d-%02d", d.year, d.month, d.day);
  return b;
}

std::string TodayText() { return DateText(plat::LocalNow()); }

// Steps back in whole 24-hour spans from the present moment. The LL suffix makes the product
// 64-bit; in 32 bits it would overflow from 24856 days on.
std::string DaysAgoText(int days) { return DateText(plat::LocalFromUnix(plat::UnixNow() - days * 86400LL)); }

}  // namespace

// One object answers both interfaces and holds nothing but a reference to the data module. Order
// work and automatic engines may be absent, so each call to them tests the pointer first and
// otherwise does nothing or answers false.
class TDM::EngineGlue : public ReceiveServices, public QuoteLookups {
 public:
  explicit EngineGlue(TDM& dm) : dm_(dm) {}

  // The receive path's hooks.
  void OnLoginReply(TISO8583Package& pkg) override {
    // The data module takes the reply before its login values are copied to the receive session;
    // copied earlier, the session would get the values from before the reply.
    dm_.OnLoginReply(pkg);
    dm_.ShareLoginWithReceive();
  }
  void OnDepthLoginReply(TISO8583Package& pkg) override { dm_.OnDepthLoginReply(pkg); }
  void OnTradeLinkLost() override { dm_.OnLinkDisconnected(dm_.Link(kLinkTrade)); }
  bool QueryDepth(const std::string& code) override { return dm_.QueryDepth(code); }
  CancelCounts CancelCountsOf(const TOrderRec& order) override {
    // The counts returned are addresses inside the quote record, so the receive path counts
    // straight into it. The record is made if it is missing; an empty code or an exchange outside
    // '1' to '5' yields empty counts.
    RecSingleQuote* q = dm_.QuoteRecordOf(order.Trade, order.Commodity.view());
    if (!q) return {};
    return {&q->CancelCount, &q->LargeCancelCount};
  }
  // --- quote side of the replies ---
  // The board shows the contract's counts again.
  void CancelCountsChanged(const TOrderRec& order) override {
    // Just looks the record up, so a contract without one is not given one merely to be redrawn.
    // The record is passed as its own previous state, which makes old and new values equal.
    if (RecSingleQuote* q = dm_.QuoteModule().FindSingleQuote(order.Trade, order.Commodity.view()))
      dm_.OnSingleQuoteUpdate(*q, *q);
  }
  // Quotes were chosen at login and no quote link brings the contracts' entries (UDP quotes).
  bool WantsContractQuotes() override { return dm_.quotesWanted_ && !dm_.Link(kLinkQuote); }
  void ApplyQuotePackage(TISO8583Package& pkg) override { dm_.QuoteModule().DispatchQuotePackage(pkg); }
  // --- end of quote side of the replies ---
  double GetPriceTick(const std::string& code) override { return Tick(code); }
  void PlaySound(int event) override { dm_.host_.PlayEventSound(event, false); }
  // --- package logs ---
  void LogPackage(const TISO8583Package& pkg) override { dm_.LogPackage(pkg); }
  void LogReturnMsg(const std::string& line) override { dm_.PackageLogs().Write(TPackageLogs::kMessage, line); }
  // --- order work hooks ---
  void CountOrderStatistics(TOrderRec& order) override { if (dm_.orderWork_) dm_.orderWork_->CountOrderStatistics(order); }
  void CheckSelfTradeFill(TOrderRec& fill) override { if (dm_.orderWork_) dm_.orderWork_->CheckSelfTradeFill(&fill); }
  void UpdatePositionTotals(TOrderRec& position, std::int32_t oldVol, double oldPrice) override {
    if (dm_.orderWork_) dm_.orderWork_->UpdatePositionTotals(position, oldVol, oldPrice);
  }
  // --- end of order work hooks ---
  // --- automatic engines ---
  void HandOrderToAutoEngines(TOrderRec& order) override {
    if (dm_.autoEngines_) dm_.autoEngines_->OrderChanged(order);
  }
  void QuoteChanged(const RecSingleQuote& rec, const RecSingleQuote& before) override {
    if (dm_.autoEngines_) dm_.autoEngines_->QuoteChanged(rec, before);
  }
  bool GetSpreadRatios(std::string_view leg1, std::string_view leg2, int& m1, int& m2) const override {
    return dm_.autoEngines_ && dm_.autoEngines_->GetSpreadRatios(leg1, leg2, m1, m2);
  }
  // --- end of automatic engines ---

  // The quote side's lookups in the trading tables.
  bool ContractExists(std::string_view code) const override { return Contract(code) != nullptr; }
  char GetExchangeOf(std::string_view code) const override {
    const TCommodity* c = Contract(code);
    // A contract on record whose exchange byte is zero is answered like an unknown one.
    return c && c->Trade ? c->Trade : '1';
  }
  char GetContractType(std::string_view code) const override {
    const TCommodity* c = Contract(code);
    return c && c->CType ? c->CType : ' ';
  }
  double GetPriceTick(std::string_view code) const override { return Tick(code); }

 private:
  const TCommodity* Contract(std::string_view code) const { return dm_.Tables().Contracts.Get(code); }
  double Tick(std::string_view code) const {
    const TCommodity* c = Contract(code);
    // A result of 0 means there is no such contract, so a caller that divides by the tick has to
    // test for it.
    return c ? c->Tick : 0;
  }

  TDM& dm_;
};

TDM::TDM(DataModuleHost& host, UpgradeHost& upgradeHost, EngineUi& ui, TDMOptions options) : host_(host), ui_(ui) {
  programFolder_ = options.programFolder.empty() ? plat::ProgramDir() : options.programFolder;
  // Config.ini and the update folder are appended by plain concatenation and FolderOf adds no
  // separator in front, so the path has to end in '/' here.
  if (programFolder_.back() != '/') programFolder_ += '/';
  if (options.setCurrentDir) plat::SetCurrentDir(programFolder_);
  configFile_ = programFolder_ + "Config.ini";

  TConfig& config = Global().Config;
  // Read before anything else is made: the folders, the title and the refresh period below come
  // from it.
  ReadConfig(configFile_, config, Global().Settings);
  dogCA_ = std::make_unique<TDogCA>(plat::IniGetString(configFile_, kSecSystem, "TokenFile", ""));
  styleFolder_ = FolderOf(programFolder_, config.StylePath);
  dataFolder_ = FolderOf(programFolder_, config.DataFolder);
  logFolder_ = FolderOf(programFolder_, config.LogFolder);
  // A folder that cannot be made stays missing: the logs and record files report it themselves.
  for (const std::string* f : {&styleFolder_, &dataFolder_, &logFolder_}) plat::MakeDirs(*f);
  // A save killed half-way leaves its temporary copy beside the record file; nothing else removes it.
  plat::RemoveStaleTempFiles(programFolder_);
  plat::RemoveStaleTempFiles(dataFolder_);
  createdTick_ = plat::TickCount();

  const std::string fileVersion = GetFileVersionText(GetExeName());
  // An executable without version text falls back to the built-in constant for the upgrade check
  // and the package logs. The exception logs use the constant in either case.
  const std::string version = fileVersion.empty() ? kProgramVersion : fileVersion;
  upgrader_ = std::make_unique<TUpgradeCheck>(upgradeHost, configFile_, programFolder_ + "Update/", version, config.Title);
  accountState_ = '0';
  lastLoginTick_ = 0;

  ExceptLogSettings log;
  log.folder = logFolder_;
  log.versionText = kProgramVersion;
  log.appHandle = runId_;
  // Does not run until Resume below, so the period, the receive path's pointer and the logs are
  // set up first.
  refresh_ = std::make_unique<TRefreshThread>(true, &TDM::TradeBatch, this, log);
  // A setting of zero or less becomes 50, the same as the default in ReadConfig.
  refresh_->SetPeriod(config.TradeSleep > 0 ? config.TradeSleep : 50);
  receive_->SetRefreshThread(refresh_.get());
  receive_->OpenExceptLog(logFolder_, kProgramVersion, runId_);
  packageLogs_ = std::make_unique<TPackageLogs>(logFolder_, version, runId_);
  lastRefreshTick_ = createdTick_;
  refresh_->Resume();
  if (options.startPools) {
    InitThreadPool(8);
    InitPackagePool(50);
  }
  ui_.SetTitle(config.Title);
  LoadAdapterList();
  // Starts with the empty lookups and boards because the glue does not exist yet; SetQuoteLookups
  // swaps in the real ones. The quote module has to exist before the glue is installed as receive
  // services, since several of its answers go through that module.
  InitQuoteSide();
  glue_ = std::make_unique<EngineGlue>(*this);
  receive_->SetServices(glue_.get());
  SetQuoteLookups(*glue_);
  MakeOrderWork();   // order work
}

// Stops what sends first, saves while the tables and the host are still whole, and closes the
// links before taking apart what their packages lead to.
TDM::~TDM() {
  orderWork_.reset();   // order work: its parked-order cycle stops before anything it sends through
  upgrader_->Abort();
  SaveLocalData();
  host_.SaveLocalData();
  const plat::DateTime now = plat::LocalNow();
  char time[16];
  std::snprintf(time, sizeof time, "%02d:%02d:%02d", now.hour, now.minute, now.second);
  host_.AddReturnMsg("客户" + account_ + "于" + time + "退出系统");
  host_.FreeAutoEngines();
  DeleteOldLogs();
  for (int kind : {kLinkTrade, kLinkQuote, kLinkDepth})
    if (auto& link = Slot(kind)) link->Close();
  // The quote thread lets go of the quote link before the links go.
  ShutQuoteSide();
  ShutDownLinks();
  // Goes after the links that feed it and before receive_, which its batch callback uses and which
  // lives until the members are destroyed.
  refresh_.reset();
  dogCA_.reset();
  host_.PlayEventSound(kSoundExit, true);
}

// Notes the order answers of the whole batch before the receive path handles any of it. Null
// entries are skipped in this loop but stay in the list that is passed on.
void TDM::TradeBatch(void* data, std::vector<TISO8583Package*>& list) {
  TDM& dm = *static_cast<TDM*>(data);
  for (const TISO8583Package* pkg : list)
    if (pkg) dm.NoteOrderAnswer(*pkg);
  dm.receive_->OnTradeBatch(list);
}

bool TDM::TradeNotify(void* data, TISO8583Package* pkg, TCommCorvane*) {
  return static_cast<TDM*>(data)->receive_->OnTradePackage(pkg);
}

bool TDM::DepthNotify(void* data, TISO8583Package* pkg, TCommCorvane*) {
  return static_cast<TDM*>(data)->receive_->OnDepthPackage(pkg);
}

void TDM::SetLogin(std::string account, char userType) {
  account_ = std::move(account);
  userType_ = userType;
  receive_->Session().LoginAccount = account_;
  receive_->Session().UserType = userType;
  // User types '8' and '9' query their own account and the others query "*". The login reply may
  // still replace this value in ShareLoginWithReceive.
  receive_->Session().QueryAccount = userType == '8' || userType == '9' ? account_ : "*";
  lastLoginTick_ = plat::TickCount();
}

// Any kind other than trade or quote ends at the depth slot, so callers check the range first;
// Link answers null for an unknown kind instead.
std::unique_ptr<TCommClientE>& TDM::Slot(int kind) {
  return kind == kLinkTrade ? trade_ : kind == kLinkQuote ? quote_ : depth_;
}

TCommClientE* TDM::Link(int kind) const {
  return kind == kLinkTrade ? trade_.get() : kind == kLinkQuote ? quote_.get() : kind == kLinkDepth ? depth_.get() : nullptr;
}

void TDM::CreateLink(const std::string& host, int port, int kind, const std::string& proxyHost, int proxyPort,
                     std::uint8_t /*proxyType*/, const std::string& proxyUser, const std::string& proxyPassword) {
  if (kind < kLinkTrade || kind > kLinkDepth) return;
  auto& slot = Slot(kind);
  // The old link goes before the new one is made, so the slot is empty while the new link is being
  // created and stays empty if that fails.
  if (slot) {
    // The quote module holds a bare pointer to this link and must let go of it before the link is
    // destroyed.
    if (kind == kLinkQuote) UnwireQuoteLink();
    slot->Close();
    slot.reset();
  }
  std::unique_ptr<TCommClientE> link;
  if (!proxyHost.empty())
    link = CreateSocksLink(host, port, proxyHost, proxyPort, !proxyUser.empty(), proxyUser, proxyPassword);
  else
    link = CreateDirectLink(host, port);
  // The update server is reached the way the trade server is: through its proxy, or directly
  // once the trade link is made direct again.
  if (kind == kLinkTrade && upgrader_)
    upgrader_->SetProxy(proxyHost.empty() ? std::nullopt
                                          : std::optional<plat::HttpProxy>(plat::HttpProxy{proxyHost, proxyPort, proxyUser, proxyPassword}));
  if (!link) return;
  if (kind == kLinkTrade) tradeHost_ = host;
  AdoptLink(kind, std::move(link));
}

// Takes ownership of the link and replaces the one in the slot; a null link or an unknown kind
// leaves the slot as it was. From CreateLink the slot arrives empty, so the closing branch serves
// direct callers.
void TDM::AdoptLink(int kind, std::unique_ptr<TCommClientE> link) {
  if (kind < kLinkTrade || kind > kLinkDepth || !link) return;
  auto& slot = Slot(kind);
  if (slot) {
    if (kind == kLinkQuote) UnwireQuoteLink();
    slot->Close();
  }
  // This assignment destroys the old link, which by now is unwired and closed.
  slot = std::move(link);
  WireLinkEvents(*slot);
  if (kind == kLinkQuote) WireQuoteLink(*slot);
  host_.WireLink(kind, *slot);
  // Last in the notify list: what the host wired first sees the packages first.
  if (kind == kLinkTrade) slot->AddNotify(&TDM::TradeNotify, this);
  if (kind == kLinkDepth) slot->AddNotify(&TDM::DepthNotify, this);
}

void TDM::CheckUpgrade(const std::string& url) { upgrader_->Start(url); }

// Runs at most once per calendar day, giving the number of files deleted, or -1 when today's run
// is already recorded.
int TDM::DeleteOldLogs() {
  const std::string today = TodayText();
  // A missing date reads as 500 days ago, which cannot equal today, so the first run goes ahead.
  const std::string last = TrimText(plat::IniGetString(configFile_, kSecDelLog, "DelDate", DaysAgoText(500)));
  if (last == today) return -1;
  const bool personal = userType_ == '8' || userType_ == '9';
  // The user type decides just the default, 30 days for types '8' and '9' and 5 for the rest;
  // SaveDay in the file overrides both.
  const int days = plat::IniGetInt(configFile_, kSecDelLog, "SaveDay", personal ? 30 : 5);
  const std::string pattern = plat::IniGetString(configFile_, kSecDelLog, "RegEx", "(\\.log$)|(\\.png$)");
  // Only the log folder: a pattern from the file never reaches the program's other files.
  int n = DeleteOldFiles(logFolder_, pattern, days, FileTimeKind::LastAccess);
  // Written after the deletion, so a run that was cut short is repeated at the next call.
  plat::IniWriteString(configFile_, kSecDelLog, "DelDate", today);
  return n;
}

// --- the login's session values in the receive path ---

void TDM::ShareLoginWithReceive() {
  ReceiveSession& s = receive_->Session();
  s.LoginAccount = account_;
  s.UserType = userType_;
  s.AccountState = accountState_;
  // The account named by the login replaces the one SetLogin chose, but not once the module is
  // initialised. An empty name leaves the earlier choice, "*" or the user's own account, in place.
  if (!initialised_ && !loginValues_.queryAccount.empty()) s.QueryAccount = loginValues_.queryAccount;
}

// --- quotes: containers, derived quotes and the board feed ---

void TDM::InitQuoteSide() {
  quoteModule_ = std::make_unique<TQuoteModule>();
  quoteModule_->SetQueryHeader([this](TISO8583Package& p) { SetQueryHeader(p); });
  // The feed keeps references to the module and the lock, so the module is made first and, in
  // ShutQuoteSide, released last.
  quoteFeed_ = std::make_unique<TQuoteFeed>(*quoteModule_, NoQuoteLookups(), NoQuoteBoards(), quoteDataLock_);
  // The price reference is read from the file here, as TConfig does not supply it; the volume
  // switch comes from the config that ReadConfig filled.
  quoteFeed_->SetSettings({plat::IniGetInt(configFile_, kSecSystem, "涨跌参照", 0), Global().Config.HighlightVolume});
  // The timer belongs to the calling thread, so the data module has to be made on the thread that
  // serves the boards.
  quoteFeed_->StartMarketTimer();
}

// Returns true for a login reply, which is consumed here and does not reach the quote thread; for
// other packages the quote thread's answer is passed on. quoteThread_ is not tested because
// WireQuoteLink makes it before installing this hook and ShutQuoteSide removes the hook before the
// thread.
bool TDM::QuoteBeforeReceive(void* data, TISO8583Package* pkg, TCommCorvane* link) {
  TDM& dm = *static_cast<TDM*>(data);
  if (dm.TakeQuoteLoginReply(pkg)) return true;
  // Packages of group 3 with field 2 at 1 or more leave the tick alone.
  if (pkg->group == 3 && pkg->FInt64(2) < 1) dm.lastQuoteTick_ = plat::TickCount();
  return dm.quoteThread_->BeforeReceive(pkg, link);
}

void TDM::WireQuoteLink(TCommCorvane& link) {
  // Made with the first link and reused for later ones. It holds a bare pointer to the quote
  // module, so it has to end before the module does.
  if (!quoteThread_)
    quoteThread_ = std::make_unique<TUpdateQuoteThread>(
        [module = quoteModule_.get()](TISO8583Package& p) { module->DispatchQuotePackage(p); });
  link.SetBeforeReceive(&TDM::QuoteBeforeReceive, this);
  // Once initialised, the module is just pointed at the new link and not set up a second time.
  if (quoteModule_->Initialised())
    quoteModule_->RebindQuoteLink(&link);
  else
    quoteModule_->InitQuoteModule(&link);
  quoteLink_ = &link;
}

// Finds the record or has the module make it: a package with the exchange in field 10 and the code
// in field 20 is built and dispatched locally, with nothing sent to a server. The second lookup
// can still find nothing, so callers must expect null.
RecSingleQuote* TDM::QuoteRecordOf(char exchange, std::string_view code) {
  if (code.empty() || exchange < '1' || exchange > '5') return nullptr;
  if (RecSingleQuote* q = quoteModule_->FindSingleQuote(exchange, code)) return q;
  PackagePtr p = AllocatePackageHeld();
  SetQueryHeader(*p);
  p->protocol = 0x1011;
  p->PutChar(10, exchange);
  p->PutStrGbk(20, code);
  quoteModule_->DispatchQuotePackage(*p);
  return quoteModule_->FindSingleQuote(exchange, code);
}

// Takes the hook off first, so no further package enters the quote thread, and then makes the
// module forget the link. The link object must still exist here, which is why it runs before the
// slot is emptied; a second call does nothing.
void TDM::UnwireQuoteLink() {
  if (!quoteLink_) return;
  quoteLink_->SetBeforeReceive(nullptr, nullptr);
  quoteModule_->RebindQuoteLink(nullptr);
  quoteLink_ = nullptr;
}

// The thread and the feed both refer to the module, so it goes last.
void TDM::ShutQuoteSide() {
  UnwireQuoteLink();
  quoteThread_.reset();
  quoteFeed_.reset();
  quoteModule_.reset();
}

// --- local record store, refresh of the trading data, package and exception logs ---

ReceiveServices& TDM::Services() { return *glue_; }

// --- automatic engines ---

void TDM::SetAutoEngines(AutoEngineHooks* hooks) {
  // Null uninstalls the engines; the glue and the listener read this pointer at each call, so the
  // change takes effect at once.
  autoEngines_ = hooks;
  // The derived-quote engine keeps its listeners for good: the data module listens once and
  // forwards to whichever engines are installed.
  if (hooks && !cmbListening_)
    if (TCmbDeriveQuote* derive = quoteModule_->DeriveEngine()) {
      derive->AddListener(&TDM::CmbQuoteListener, this);
      // Set just after a successful registration: without a derive engine it stays false and the
      // next call with hooks tries again.
      cmbListening_ = true;
    }
}

void TDM::CmbQuoteListener(void* data, RecCmbQuote& cmb, const RecSingleQuote& leg1, const RecSingleQuote& leg2) {
  if (AutoEngineHooks* e = static_cast<TDM*>(data)->autoEngines_) e->CmbQuoteChanged(cmb, leg1, leg2);
}

// --- end of automatic engines ---

}  // namespace corvord
