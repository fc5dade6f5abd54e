// The trade, quote and depth links of the data module: connect-and-login tasks on the worker
// pool, the login request and its reply, the link state the windows are told about, the reconnect
// timer, the login time-out and the two send paths every request goes through.
#include "orderclient/engine/links.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>

#include "orderclient/comm/daily_log.h"
#include "orderclient/comm/thread_pool.h"
#include "orderclient/engine/data_module.h"
#include "orderclient/share/shared_utils.h"
#include "platform/clock.h"
#include "platform/http_get.h"
#include "platform/messages.h"
#include "platform/profile.h"

namespace corvord {

// --- secrets ---------------------------------------------------------------------------------

void WipeText(std::string& text) {
  // Written through a volatile pointer, so the compiler may not drop the stores as useless just
  // before the text is cleared.
  volatile char* p = text.data();
  for (std::size_t i = 0; i < text.size(); ++i) p[i] = '\0';
  text.clear();
}

void LoginInputs::Wipe() {
  WipeText(password);
  WipeText(newPassword);
  WipeText(depthPassword);
}

void LoginValues::Wipe() {
  WipeText(echoedPassword);
  WipeText(cfmmcPassword);
  WipeText(cfmmcAddress);
}

// Each object draws its own 16 random salt bytes, so equal passwords give different digests in
// different objects.
PasswordDigest::PasswordDigest() {
  std::random_device rd;
  for (int i = 0; i < 16; ++i) salt_.push_back(static_cast<char>(rd() & 0xFF));
}

// The salted copy holds the password in plain, so it is wiped as soon as the digest is made. The
// caller's own text is left alone.
void PasswordDigest::Set(std::string_view password) {
  std::string salted = salt_ + std::string(password);
  digest_ = plat::Sha256Hex(salted);
  WipeText(salted);
}

bool PasswordDigest::Matches(std::string_view password) const {
  // No digest means no password was set, or it was wiped. Nothing matches then, not even an empty
  // password.
  if (digest_.empty()) return false;
  std::string salted = salt_ + std::string(password);
  bool same = plat::Sha256Hex(salted) == digest_;
  WipeText(salted);
  return same;
}

// The salt stays, so a later Set works as before.
void PasswordDigest::Wipe() { WipeText(digest_); }

namespace {

// No window and no engine part listens yet: no main window, nothing to show or start; a
// disabled account still ends the program.
class NoEvents final : public LinkEvents {
 public:
  // Timer1Timer starts no reconnection while this answers false.
  bool MainWindowExists() override { return false; }
  void ShowStateInfo(const std::string&) override {}
  void RefreshData(bool) override {}
  void ContinueTradingData() override {}
  void SetPackageLog(bool) override {}
  void LogSentPackage(const TISO8583Package&) override {}
  void StartAutoEngines() override {}
  void RefreshAllWatchedQuotes() override {}
  bool ContractExchange(const std::string&, char&, char&) override { return false; }
  void EndProgram(const std::string&) override { plat::PostQuitMessage(0); }
};

}  // namespace

LinkEvents& NoLinkEvents() {
  static NoEvents none;
  return none;
}

namespace {

constexpr plat::UINT_PTR kTimer1 = 1;
constexpr plat::UINT_PTR kTimeoutTimer = 2;
constexpr plat::UINT_PTR kWatchTimer = 3;
constexpr std::uint32_t kWatchPeriodMs = 500;
constexpr std::uint32_t kTimeoutCheckMs = 100;
// 601 checks 100 ms apart.
constexpr std::uint32_t kLoginTimeoutMs = 601 * kTimeoutCheckMs;

bool IsLoginPackage(const TISO8583Package& pkg) { return pkg.group == 1 && pkg.protocol == 0x2001; }

bool IsOrderProtocol(std::uint16_t p) { return (p >= 0x2001 && p <= 0x2009) || p == 0x2010 || p == 0x2018 || p == 0x2019; }

// Text without a space comes back whole, because substr then gets npos as its length.
std::string DatePart(const std::string& text) { return text.substr(0, text.find(' ')); }

std::string DateText(int y, int m, int d) {
  char b[16];
  std::snprintf(b, sizeof b, "%04d-%02d-%02d", y, m, d);
  return b;
}

std::string TodayText() {
  plat::DateTime n = plat::LocalNow();
  return DateText(n.year, n.month, n.day);
}

// A "yyyy-MM-dd" date written back in that form; today when it is no date.
std::string NormalDate(const std::string& text) {
  // The scan must stop at exactly three values: a fourth means that something follows the day, and
  // the text then counts as no date.
  int y = 0, m = 0, d = 0;
  char tail = 0;
  if (std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &tail) == 3 && y > 1900 && m >= 1 && m <= 12 && d >= 1 &&
      d <= 31)
    return DateText(y, m, d);
  return TodayText();
}

// The site address with its %S / %D fields filled in turn.
std::string FillAddress(const std::string& pattern, const std::vector<std::string>& values) {
  // Both field kinds take the next value as text. Fields left over when the values run out stay as
  // they are, and an inserted value is not scanned for further fields.
  std::string out;
  std::size_t next = 0;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '%' && i + 1 < pattern.size() && (pattern[i + 1] == 'S' || pattern[i + 1] == 'D') &&
        next < values.size()) {
      out += values[next++];
      ++i;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

// Only the first occurrence is replaced, so nested calls fill several %S in order, the innermost
// call taking the first.
std::string Replace(std::string text, std::string_view what, const std::string& by) {
  std::size_t at = text.find(what);
  if (at != std::string::npos) text.replace(at, what.size(), by);
  return text;
}

}  // namespace

// The links' socket events, handed to the main thread; packages go on to the link's consumers as
// they would without it, the trade link's marking the login time-out's reply as seen.
class TDM::LinkRelay : public SerialCallTarget {
 public:
  explicit LinkRelay(TDM& dm) : dm_(dm) {}
  void Stop() { alive_ = false; }
  bool Alive() const { return alive_; }
  void SetTrade(const TCommCorvane* link) { trade_ = link; }

  void PostIntCall(int funId, std::int64_t, bool, TCommCorvane* link) override {
    // Only these two events need the main thread; other calls are dropped here.
    if (funId != TCommClientE::kCallConnected && funId != TCommClientE::kCallDisconnected) return;
    Hand([funId, link](TDM& dm) {
      if (funId == TCommClientE::kCallConnected)
        dm.OnLinkConnected(link);
      else
        dm.OnLinkDisconnected(link);
    });
  }
  void PostPackageCall(int, TISO8583Package* pkg, bool, TCommCorvane* link) override {
    // The package is processed on the calling thread, not queued. That is why the trade pointer is
    // atomic: the main code may set it while a link's thread compares it.
    if (link == trade_.load()) dm_.NoteTradeReply();
    link->_ProcessReceivedPackage(pkg);
  }
  // Runs f on the main thread while the data module lives.
  void Hand(std::function<void(TDM&)> f) {
    // The queued call holds a shared pointer, so the relay outlives the data module if a call is
    // still waiting. The data module itself is touched only after alive_ was checked on the main
    // thread. The member is weak because a shared pointer to itself would never let the relay go.
    std::shared_ptr<LinkRelay> self = self_.lock();
    if (!self) return;
    plat::RunOnGuiThread([self, f = std::move(f)] {
      if (self->alive_) f(self->dm_);
    }, false);
  }
  std::weak_ptr<LinkRelay> self_;

 private:
  TDM& dm_;
  std::atomic<bool> alive_{true};
  std::atomic<const TCommCorvane*> trade_{nullptr};
};

class TDM::LinkTimers : public plat::MessageWindow {
 public:
  explicit LinkTimers(TDM& dm) : dm_(dm) { Create("TDMLinkTimers"); }
  // One hidden window serves three timers, told apart by wParam: reconnection, login time-out, and
  // the watch over quotes and order answers.
  plat::LRESULT WndProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) override {
    if (msg == plat::WM_TIMER) {
      if (wParam == kTimer1) dm_.Timer1Timer();
      if (wParam == kTimeoutTimer) dm_.CheckLoginTimeout();
      if (wParam == kWatchTimer) {
        dm_.CheckOrderAnswers();
        dm_.CheckQuoteFlow();
      }
      return 0;
    }
    return MessageWindow::WndProc(hwnd, msg, wParam, lParam);
  }

 private:
  TDM& dm_;
};

// --- wiring and shut-down --------------------------------------------------------------------

void TDM::WireLinkEvents(TCommClientE& link) {
  // One relay serves the links wired here. Its self_ must be set right after it is made, or Hand
  // would silently drop each call.
  if (!relay_) {
    relay_ = std::make_shared<LinkRelay>(*this);
    relay_->self_ = relay_;
  }
  if (&link == trade_.get()) relay_->SetTrade(&link);
  link.SetSerialCall(relay_.get());
}

void TDM::ShutDownLinks() {
  // The flag goes first, so Connect turns back and OnLinkDisconnected no longer arms the timer.
  // Stop then makes calls that are already queued do nothing.
  closing_ = true;
  if (relay_) relay_->Stop();
  // A connect task still running uses the links and may wait for the main thread.
  for (int i = 0; i < 3000 && tasksRunning_ > 0; ++i) {
    // Messages are pumped while waiting because a connect task may sit in SynchronizeWithMain;
    // sleeping alone would leave both sides waiting. The wait gives up after 3000 rounds of 5 ms,
    // about 15 seconds.
    plat::ProcessMessages();
    plat::SleepMs(5);
  }
  // The links' threads call the relay: they end before it goes.
  trade_.reset();
  quote_.reset();
  depth_.reset();
  timers_.reset();
  // Wiped after the wait, since a running connect task still reads the account and passwords in
  // SendLogin.
  login_.Wipe();
  loginValues_.Wipe();
  passwordDigest_.Wipe();
}

bool TDM::ConnectRunning(int connectKind) const {
  return connectKind >= 0 && connectKind <= 2 && connecting_[connectKind];
}

// --- connect tasks ---------------------------------------------------------------------------

void TDM::StartConnect(int connectKind) {
  if (connectKind < 0 || connectKind > 2) return;
  // Until the initialisation ends, the account and user type come from the login input. Later they
  // are those of the server's login reply and must not be overwritten here.
  if (!initialised_) {
    account_ = login_.account;
    if (login_.userType) userType_ = login_.userType;
  }
  if (!timers_) timers_ = std::make_shared<LinkTimers>(*this);
  bool expected = false;
  // The exchange lets one task per link through; a second request while the first is queued or
  // running does nothing.
  if (!connecting_[connectKind].compare_exchange_strong(expected, true)) return;
  // Counted before it is queued, so ShutDownLinks also waits for a task that has not begun.
  ++tasksRunning_;
  bool queued = AddTask(
      [this, connectKind] {
        if (connectKind == kConnectTrade) ConnectTrade(true);
        if (connectKind == kConnectQuote) ConnectQuote(true);
        if (connectKind == kConnectDepth) ConnectDepth(true);
        --tasksRunning_;
      },
      3);
  // Without this undo a refused task would leave the flag set, and the link could never be
  // connected again.
  if (!queued) {
    --tasksRunning_;
    connecting_[connectKind] = false;
  }
}

void TDM::ConnectTrade(bool startedByWindow) { Connect(kLinkTrade, startedByWindow); }
void TDM::ConnectQuote(bool startedByWindow) { Connect(kLinkQuote, startedByWindow); }
void TDM::ConnectDepth(bool startedByWindow) { Connect(kLinkDepth, startedByWindow); }

bool TDM::Connect(int createKind, bool startedByWindow) {
  const int running = createKind == kLinkTrade ? kConnectTrade : createKind == kLinkQuote ? kConnectQuote : kConnectDepth;
  if (closing_) return false;   // the running flag stays set: nothing starts again while closing
  if (createKind == kLinkDepth && (loginValues_.depthThroughTrade || !depth_)) return false;
  TCommClientE* link = Link(createKind);
  bool opened = false;
  if (link) {
    // An exception counts as a failed opening, so the steps below still report it and clear the
    // running flag.
    try {
      if (link->IsConnected()) link->Close();
      opened = link->Open();
    } catch (const std::exception& e) {
      WriteDailyLog(e, "TDM.Connect");
    }
  }
  if (opened) {
    TCommClientE* trade = trade_.get();
    std::string local = trade && trade->Client() ? trade->Client()->AddressText() : std::string();
    std::string green = plat::IniGetString(configFile_, "TradeSocket", "IP", "");
    // The quote link may log in before the trade link is up: it then finds the address its own
    // socket reports (the same machine's), never a blank one.
    std::string own = link->Client() ? link->Client()->AddressText() : std::string();
    // The global addresses are written on the main thread. The lambda refers to this function's
    // locals, so they must live until it has run. The quote link fills LoginAddress only when it
    // is still empty, while the trade and depth links set it each time.
    SynchronizeWithMain([&] {
      if (createKind == kLinkTrade) {
        Global().TradeLocalAddress = local;
        Global().LoginAddress = Config().GreenVersion ? green : local;
      } else if (createKind == kLinkDepth) {
        Global().LoginAddress = local;
      } else if (Global().LoginAddress.empty()) {
        Global().LoginAddress = Config().GreenVersion && !green.empty() ? green : own;
      }
    });
    SendLogin(createKind == kLinkTrade ? kLoginTrade : createKind == kLinkQuote ? kLoginQuote : kLoginDepth);
  } else {
    TCommTCPClient* client = link ? link->Client() : nullptr;
    if (client && client->PinRefused() && relay_) {
      // The file name is copied here, so the main thread need not reach into the client later.
      std::string pinFile = client->IniFile();
      relay_->Hand([running, pinFile](TDM& dm) { dm.OnPinRefused(running, pinFile); });
    }
    // Only a task from StartConnect reports its failure. One started by the timer stays quiet: the
    // timer is still running and tries again at its next tick, without another link-down message
    // or sound.
    if (startedByWindow && relay_) relay_->Hand([link](TDM& dm) { dm.OnLinkDisconnected(link); });
  }
  // Cleared last, so the timer cannot start a second connect while this one is still sending the
  // login.
  connecting_[running] = false;
  return opened;
}

// --- login -----------------------------------------------------------------------------------

void TDM::SendLogin(int loginKind) {
  PackagePtr p = AllocatePackageHeld();
  SetUserHeader(*p);
  p->protocol = 0x2001;
  // The depth link logs in with its own account and password, so it never takes the certificate.
  const bool certificate = login_.mode == 1 && loginKind != kLoginDepth;
  p->PutField(1, login_.account);
  p->PutField(8, login_.account);
  // In certificate mode the typed text is the key's PIN: it opens the key and goes nowhere else.
  if (!certificate) p->PutField(13, login_.password);
  if (!login_.newPassword.empty()) {
    p->PutField(113, 1);
    p->PutField(14, login_.newPassword);
  }
  p->PutField(122, login_.mode);
  p->PutField(15, LocalAddressText());
  p->PutChar(11, login_.userType);
  p->PutField(9, kClientProtocolVersion);
  // Both are declared outside the block because the cell only points at the certificate's bytes,
  // which have to stay valid until the package is sent below.
  std::vector<std::uint8_t> cert;
  TISO8583Cell cell;
  if (certificate) {
    std::string failure;
    // The certificate is fetched on the main thread and its bytes are copied, so this worker does
    // not depend on the key object's memory afterwards.
    SynchronizeWithMain([&] {
      const TISO8583Cell* c = DogCA().GetCertCell(login_.password);
      if (c && c->data && c->length > 0)
        cert.assign(c->data, c->data + c->length);
      else
        failure = DogCA().ResultText();
    });
    if (!cert.empty()) {
      cell.length = static_cast<int>(cert.size());
      cell.data = cert.data();
      p->PutCell(121, &cell);
    } else {
      host_.AddReturnMsg(failure);
    }
  }
  switch (loginKind) {
    case kLoginTrade:
      // This path also applies the rights check and, before the initialisation ends, starts the
      // login time-out.
      SendTrade(*p);
      host_.AddReturnMsg("发送交易登录请求");
      break;
    case kLoginDepth:
      // The depth server has its own account, which takes the place of the trade account set
      // above.
      p->PutField(1, login_.depthAccount);
      p->PutField(8, login_.depthAccount);
      p->PutField(13, login_.depthPassword);
      SendDepth(*p);
      host_.AddReturnMsg("发送深度行情登录请求");
      break;
    case kLoginQuote:
      SendQuote(*p);
      host_.AddReturnMsg("发送行情登录请求");
      break;
    default:
      break;
  }
}

bool TDM::TakeLoginReply(const TISO8583Package& pkg) {
  // The return value says whether the package was a login reply, not whether the login succeeded.
  if (pkg.group != 1 || pkg.protocol != 0x3001) return false;
  // A result of 1 or more is a refusal. The login window gets 2 when field 113 asks for a new
  // password, otherwise 0, and the link is then treated as down.
  if (pkg.FInt64(2) >= 1) {
    loginValues_.mustChangePassword = static_cast<int>(pkg.FInt64(113));
    PostLoginResult(loginValues_.mustChangePassword == 1 ? 2 : 0);
    OnLinkDisconnected(trade_.get());
  } else {
    OnLoginReply(pkg);
  }
  return true;
}

void TDM::OnLoginReply(const TISO8583Package& pkg) {
  LoginValues& v = loginValues_;
  const std::int64_t e = pkg.FInt64(2);
  v.depositMode = static_cast<int>(pkg.FInt64(10));
  // The server's account replaces the typed one, also for the reconnect logins; an empty field
  // leaves the typed one in place.
  if (pkg.HasField(8) && !pkg.FStr(8).empty()) {
    account_ = pkg.FStr(8);
    login_.account = account_;
  }
  v.certIdentity = pkg.FStr(123);
  v.userName = pkg.FStr(16);
  // Wiped before the assignment, which might otherwise release the old buffer with the password
  // still in it.
  WipeText(v.echoedPassword);
  v.echoedPassword = pkg.FStr(13);
  v.settlementDate = DatePart(pkg.FStr(23));
  Global().ProtocolVersion = pkg.FStr(9);
  if (pkg.HasField(11)) userType_ = pkg.FChar(11);
  v.cfmmcKeyId = pkg.FInt64(124);
  WipeText(v.cfmmcPassword);
  v.cfmmcPassword = pkg.FStr(126);
  v.cfmmcCompany = pkg.FStr(127);

  WipeText(v.cfmmcAddress);
  const std::string& site = Config().Cfmmc;
  // With a company the address is filled in the order company, key number, account, password.
  // Without one it is cut just after the slash before loginByKey.do, so a/loginByKey.do becomes
  // a/.
  if (!v.cfmmcCompany.empty()) {
    v.cfmmcAddress = FillAddress(site, {v.cfmmcCompany, std::to_string(v.cfmmcKeyId), account_, v.cfmmcPassword});
  } else {
    std::size_t at = site.find("/loginByKey.do");
    v.cfmmcAddress = at == std::string::npos ? site : site.substr(0, at + 1);
  }

  v.showCustomerInfo = pkg.FStr(21).find("允许") != std::string::npos;
  v.depthThroughTrade = pkg.FChar(101) == '1';
  v.mustChangePassword = static_cast<int>(pkg.FInt64(113));
  const bool personal = userType_ == '8' || userType_ == '9';
  // User types 8 and 9 query their own account; the others query all with "*". The choice is made
  // before the initialisation ends and is kept on later logins.
  if (!initialised_) v.queryAccount = personal ? account_ : "*";
  accountState_ = pkg.FChar(18);
  // Without a package only the account state counts: state 2 ends the program here, the other
  // states pass.
  if (userType_) CheckRights(nullptr, userType_, accountState_);

  bool changed = false;
  const std::string replyDate = DatePart(pkg.FStr(7));
  // Compared before the new values are stored below. A first login has nothing to compare with and
  // never counts as changed.
  if (initialised_) changed = replyDate != v.exchangeDate || pkg.FStr(73) != v.fundDate;
  v.exchangeDate = replyDate;
  v.fundDate = pkg.FStr(73);

  if (e != 0) {
    host_.PlayEventSound(kSoundLoginFailed, false);
    OnLinkDisconnected(trade_.get());
  } else {
    linkID_ = static_cast<std::int32_t>(pkg.FInt64(0));
    if (!initialised_) {
      // Logging is on unless the setting is exactly 0, false or False; a missing entry counts as
      // 1.
      const std::string on = plat::IniGetString(configFile_, "下单设置", "记录日志", "1");
      events_->SetPackageLog(!(on == "0" || on == "false" || on == "False"));
    }
    if (Global().ProtocolVersion != kClientProtocolVersion)
      host_.AddReturnMsg(Replace(Replace("客户端[%S]和服务器[%S]协议版本不一致，但高版本的客戶端兼容低版本的服務器", "%S",
                                         std::string(kClientProtocolVersion)),
                                 "%S", Global().ProtocolVersion));
    const plat::DateTime now = plat::LocalNow();
    char time[16];
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", now.hour, now.minute, now.second);
    host_.AddReturnMsg(Replace(Replace("客户%S于%S登录系统", "%S", account_), "%S", time));
    if (initialised_) host_.PlayEventSound(kSoundLoggedIn, false);
    const std::uint32_t tick = plat::TickCount();
    // A quick re-login still catches up from the stream numbers (what came while the link was
    // down is lost otherwise); only the whole refresh of a new day waits for the pause.
    const bool paused = tick - lastLoginTick_ > static_cast<std::uint32_t>(Config().MinReConnectSleep) * 1000u;
    // The first login does neither; a reconnection refreshes everything only after a date change
    // and a long enough pause.
    if (changed && paused)
      events_->RefreshData(false);
    else if (initialised_)
      events_->ContinueTradingData();
    lastLoginTick_ = tick;
    // The lock and password checks compare with the typed password's digest, whatever the
    // server echoes.
    passwordDigest_.Set(login_.newPassword.empty() ? login_.password : login_.newPassword);
    // A new password is the password from now on, also for the reconnect timer's logins.
    if (!login_.newPassword.empty()) {
      WipeText(login_.password);
      login_.password = login_.newPassword;
      WipeText(login_.newPassword);
    }
    v.exchangeDate = NormalDate(v.exchangeDate);
    // The program keeps its own date once the user took the exchange's (never the machine clock).
    const std::string today = ProgramDateText();
    if (v.exchangeDate != today) {
      // The message window asks the user; the machine's clock is never set from here.
      PostOwnedText(WM_REQUESTFAILED, 1,
                    Replace(Replace("本地日期%S与交易所日期%S不一致，建议立即修改本地日期，如需修改请按【确定】按钮！", "%S",
                                    today),
                            "%S", v.exchangeDate));
    }
    // Runs after each accepted login, reconnections included, not only the first.
    events_->StartAutoEngines();
  }
  PostLoginResult(e != 0 && v.mustChangePassword == 1 ? 2 : e == 0 ? 1 : 0);
}

bool TDM::TakeQuoteLoginReply(TISO8583Package* pkg) {
  if (pkg->group != 1 || pkg->protocol != 0x3001) return false;
  // Read before Recycle, as the package must not be used after it. Only this flag travels to the
  // main thread.
  const bool accepted = pkg->FInt64(2) < 1;
  pkg->Recycle();
  if (relay_) relay_->Hand([accepted](TDM& dm) { dm.OnQuoteLoginReply(accepted); });
  return true;
}

void TDM::OnQuoteLoginReply(bool accepted) {
  if (!accepted) {
    host_.AddReturnMsg("行情登录失败");
    return;
  }
  host_.AddReturnMsg("行情登录成功");
  // The silence limit of CheckQuoteFlow counts from the login, not from the last quote before the
  // link went down.
  lastQuoteTick_ = plat::TickCount();
  StartWatchTimer();
  if (initialised_) events_->RefreshAllWatchedQuotes();
}

void TDM::OnDepthLoginReply(const TISO8583Package& pkg) {
  // A refused login counts too. Until a first reply has come, a lost depth link does not arm the
  // reconnect timer.
  ++depthLogins_;
  PostOwnedText(WM_REQUESTFAILED, pkg.ProtocolID(), std::to_string(pkg.FInt64(2)));
}

// --- link state ------------------------------------------------------------------------------

void TDM::OnLinkConnected(const TCommCorvane* link) {
  if (!link) return;
  int which = kLinkStateNone;
  const int connectKind = link == trade_.get() ? kConnectTrade : link == quote_.get() ? kConnectQuote : kConnectDepth;
  // A successful connection ends the refusal, so a later one is shown again.
  pinRefused_[connectKind] = false;
  if (link == trade_.get()) {
    tradeUp_ = true;
    SetTimer1(false);
    which = kLoginTrade;
  } else if (link == quote_.get()) {
    quoteUp_ = true;
    SetTimer1(false);
    // The subscriptions go again once the server has taken the login (OnQuoteLoginReply): before
    // it, it refuses them all.
    which = kLoginQuote;
  } else if (link == depth_.get()) {
    depthUp_ = true;
    // Kept running once initialised: the next tick switches it off if nothing is down, or else
    // retries what is.
    SetTimer1(initialised_);
    which = kLoginDepth;
  } else {
    return;
  }
  PostLinkState(1, which);
  if (initialised_) host_.PlayEventSound(which == kLoginTrade ? kSoundTradeUp : kSoundQuoteUp, false);
}

void TDM::OnPinRefused(int connectKind, const std::string& pinFile) {
  // Each reconnect attempt would meet the same refusal, so the text is shown once until a
  // connection succeeds.
  if (connectKind < 0 || connectKind > 2 || pinRefused_[connectKind]) return;
  pinRefused_[connectKind] = true;
  static const char* const kHost[3] = {"行情主机", "交易主机", "深度行情主机"};
  events_->ShowStateInfo(std::string(kHost[connectKind]) + "的证书与保存的证书不符，已拒绝连接（保存的证书指纹在" +
                         (pinFile.empty() ? std::string("Comm.ini") : pinFile) + "的[ClientSocket] ServerCertSHA256）");
}

void TDM::OnLinkDisconnected(const TCommCorvane* link) {
  if (closing_) return;
  SetTimer1(false);
  random_.seed(std::random_device{}());
  // Between 0 and 9 seconds are added at random, so a setting of 5 waits 5 to 14 seconds and
  // clients that lost the server together do not all return at once. It must be chosen before the
  // timer is armed below.
  timer1Interval_ = static_cast<std::uint32_t>(Config().MinReConnectSleep + std::uniform_int_distribution<int>(0, 9)(random_)) * 1000u;
  int which = kLinkStateNone;
  if (link && link == trade_.get()) {
    tradeUp_ = false;
    linkID_ = -1;
    SetTimer1(initialised_);
    which = kLoginTrade;
  } else if (link && link == quote_.get()) {
    // A lost quote link matters only when quotes are wanted and come over it. Otherwise the
    // windows get the state that does not count, and no sound is played.
    if (quotesWanted_ && !quotesByUdp_) {
      quoteUp_ = false;
      SetTimer1(initialised_);
      which = kLoginQuote;
    }
  } else if (link && link == depth_.get()) {
    depthUp_ = false;
    // No retry when depth comes through the trade link, or when the depth server has never
    // answered a login.
    SetTimer1(initialised_ && !loginValues_.depthThroughTrade && depthLogins_ > 0);
    which = kLoginDepth;
  }
  PostLinkState(0, which);
  if (which == kLoginTrade) host_.PlayEventSound(kSoundTradeDown, false);
  if (which == kLoginQuote) host_.PlayEventSound(kSoundQuoteDown, false);
}

void TDM::Timer1Timer() {
  const bool quoteFine = quoteUp_ || !quotesWanted_ || quotesByUdp_;
  const bool depthFine = !depth_ || depthUp_;
  if (closing_ || (tradeUp_ && quoteFine && depthFine)) SetTimer1(false);
  auto start = [this](int kind, const char* text, void (TDM::*task)(bool)) {
    // The flag is set before queuing, so the next tick does not start the same link twice. A
    // refused task takes back both flag and count.
    connecting_[kind] = true;
    // While the server shows a certificate other than the pinned one, the refusal stays on screen.
    if (!pinRefused_[kind]) events_->ShowStateInfo(text);
    ++tasksRunning_;
    if (!AddTask([this, task] { (this->*task)(false); --tasksRunning_; }, 3)) {
      --tasksRunning_;
      connecting_[kind] = false;
    }
  };
  // Without a main window nothing is started, but the timer goes on and asks again at its next
  // tick.
  const bool mainWindow = events_->MainWindowExists();
  if (mainWindow && !closing_ && !tradeUp_ && !connecting_[kConnectTrade])
    start(kConnectTrade, "正在连接交易主机", &TDM::ConnectTrade);
  if (!mainWindow || closing_) return;
  if (!quoteUp_ && quotesWanted_ && !quotesByUdp_ && !connecting_[kConnectQuote])
    start(kConnectQuote, "正在连接行情主机", &TDM::ConnectQuote);
  if (depth_ && !depthUp_ && !connecting_[kConnectDepth])
    start(kConnectDepth, "正在连接深度行情主机", &TDM::ConnectDepth);
}

// One timer serves the three links. Switching it on again restarts its period with the current
// interval.
void TDM::SetTimer1(bool on) {
  timer1On_ = on;
  if (!timers_) {
    if (!on) return;
    timers_ = std::make_shared<LinkTimers>(*this);
  }
  if (on)
    plat::SetTimer(timers_->Handle(), kTimer1, timer1Interval_);
  else
    plat::KillTimer(timers_->Handle(), kTimer1);
}

void TDM::PostLinkState(int wParam, int link) {
  if (windows_.Main) plat::PostMessage(windows_.Main, WM_LINKSTATE, wParam, link);
}

void TDM::PostLoginResult(int wParam) {
  if (windows_.Login) plat::PostMessage(windows_.Login, WM_LOGINRESULT, wParam, 1);
}

void TDM::EndProgram(const std::string& text) {
  ui_.Warn(text);
  events_->EndProgram(text);
}

void TDM::PostOwnedText(plat::UINT msg, plat::WPARAM wParam, const std::string& text) {
  // Each message carries its own copy; the receiver deletes it.
  auto* copy = new std::string(text);
  // Exactly one side frees the copy: the receiver once the post succeeded, this function when
  // there is no window or the post failed.
  if (!windows_.Message || !plat::PostMessage(windows_.Message, msg, wParam, reinterpret_cast<plat::LPARAM>(copy)))
    delete copy;
}

// --- login time-out --------------------------------------------------------------------------

void TDM::ArmLoginTimeout() {
  // Each request sent before the initialisation ends starts the wait afresh, but the exchange
  // below sets the timer only once. The timer is set through the relay because a login is sent
  // from a worker thread.
  replySeen_ = false;
  lastSendTick_ = plat::TickCount();
  if (timeoutArmed_.exchange(true) || !relay_) return;
  relay_->Hand([](TDM& dm) {
    if (!dm.timers_) dm.timers_ = std::make_shared<LinkTimers>(dm);
    plat::SetTimer(dm.timers_->Handle(), kTimeoutTimer, kTimeoutCheckMs);
  });
}

bool TDM::CheckLoginTimeout() {
  if (!timeoutArmed_) return false;
  bool fired = false;
  if (replySeen_) {
    // A reply ends the watch without a message; the limit is 601 x 100 = 60100 ms after the last
    // request.
    timeoutArmed_ = false;
  } else if (plat::TickCount() - lastSendTick_ >= kLoginTimeoutMs) {
    timeoutArmed_ = false;
    fired = true;
    PostLoginResult(0);
    // The initialisation window is told as well, since the silence may fall in the chain after an
    // accepted login.
    if (!initialised_ && windows_.Init) plat::PostMessage(windows_.Init, WM_INITSTEP, 0, 0);
  }
  if (!timeoutArmed_ && timers_) plat::KillTimer(timers_->Handle(), kTimeoutTimer);
  return fired;
}

// --- the quote flow and the order answers ----------------------------------------------------

void TDM::StartWatchTimer() {
  if (!timers_) timers_ = std::make_shared<LinkTimers>(*this);
  plat::SetTimer(timers_->Handle(), kWatchTimer, kWatchPeriodMs);
}

bool TDM::MarketOpen() const {
  // One exchange with status 4 is enough.
  for (const TTrade& t : Global().Trades)
    if (t.MarketStatusId == '4') return true;
  return false;
}

bool TDM::CheckQuoteFlow() {
  const bool watching = initialised_ && quoteUp_ && quotesWanted_ && !quotesByUdp_ &&
                        quoteFeed_->HasWatchedQuotes() && MarketOpen();
  if (!watching) {
    quotesStale_ = false;   // the link's own state line says the rest
    return false;
  }
  const int limit = plat::IniGetInt(configFile_, "系统设置", "行情超时秒数", 30);
  // Zero or a negative limit switches the check off. A limit of 30 means stale from 30000 ms
  // without a quote.
  const bool stale = limit > 0 && plat::TickCount() - lastQuoteTick_ >= static_cast<std::uint32_t>(limit) * 1000u;
  // Only a change is shown, so the check that runs every 500 ms does not repeat its text.
  if (stale != quotesStale_) {
    quotesStale_ = stale;
    events_->ShowStateInfo(stale ? "行情主机" + std::to_string(limit) + "秒没有行情，行情可能已中断" : "行情主机行情恢复");
  }
  return stale;
}

void TDM::NoteOrderSent(const TISO8583Package& pkg) {
  // Only group 2 order requests are watched; the login shares the number 0x2001 but has group 1.
  if (pkg.group != 2 || !IsOrderProtocol(pkg.protocol)) return;
  unanswered_.push_back({pkg.protocol, plat::TickCount()});
  StartWatchTimer();
}

void TDM::NoteOrderAnswer(const TISO8583Package& pkg) {
  if (pkg.group != 2 || (pkg.protocol >> 12) != 0x3) return;
  // An answer has the request's number with 3 as its top digit: 0x3005 gives 0x005, then 0x2005.
  // The list is in sending order, so the oldest open request of that kind is taken off.
  const std::uint16_t request = static_cast<std::uint16_t>((pkg.protocol & 0x0FFF) | 0x2000);
  auto it = std::find_if(unanswered_.begin(), unanswered_.end(), [&](const SentOrder& s) { return s.protocol == request; });
  if (it != unanswered_.end()) unanswered_.erase(it);
}

int TDM::CheckOrderAnswers() {
  if (unanswered_.empty()) return 0;
  const int limit = plat::IniGetInt(configFile_, "下单设置", "委托应答超时秒数", 10);
  if (limit <= 0) return 0;
  // Read once, so the count and the removal below judge the same moment and pick the same entries.
  const std::uint32_t now = plat::TickCount();
  const auto late = [&](const SentOrder& s) { return now - s.tick >= static_cast<std::uint32_t>(limit) * 1000u; };
  const int overdue = static_cast<int>(std::count_if(unanswered_.begin(), unanswered_.end(), late));
  if (overdue == 0) return 0;
  // Removed before reporting, so each late order is reported once.
  unanswered_.erase(std::remove_if(unanswered_.begin(), unanswered_.end(), late), unanswered_.end());
  const std::string text = "委托" + std::to_string(limit) + "秒没有应答，委托结果未知，正在查询委托";
  events_->ShowStateInfo(text);
  PostOwnedText(WM_REQUESTFAILED, 0x23001, text);
  receive_->AddReturnMsg(text);
  // The outcome is unknown, not failed, so the orders after the last stream number received are
  // queried: all accounts for a trader, otherwise the own one.
  QueryStream(IsTraderUser() ? std::string("*") : account_, 0x0011, streamNo_.GetLastNo(kStreamOrders));
  return overdue;
}

// --- send paths ------------------------------------------------------------------------------

bool TDM::CheckRights(const TISO8583Package* pkg, char userType, char accountState) {
  if (accountState == '1') {
    if (!pkg || !userType) return true;
    // In state 1 only order requests can be refused. Types 2, 3 and 4 may send none; types 8 and 9
    // are refused when field 28 is 1.
    const bool orderLike = pkg->group == 2 && IsOrderProtocol(pkg->protocol);
    if (!orderLike) return true;
    if (userType == '2' || userType == '3' || userType == '4') {
      events_->ShowStateInfo("对不起，您没有下单权限！");
      return false;
    }
    if ((userType == '8' || userType == '9') && pkg->FChar(28) == '1') {
      events_->ShowStateInfo("对不起，您只有平仓权限！");
      return false;
    }
    return true;
  }
  if (accountState == '2') {
    // A reconnection's login is sent from a worker: the box and the end belong to the main thread.
    if (plat::IsGuiThread())
      EndProgram("对不起，您的帐户已被停用，系统即将退出！");
    else if (relay_)
      relay_->Hand([](TDM& dm) { dm.EndProgram("对不起，您的帐户已被停用，系统即将退出！"); });
    return false;
  }
  return true;
}

bool TDM::SendTrade(const TISO8583Package& pkg) {
  // Only the login itself may go while the link is down; its number is also the group 2 limit order's.
  if (initialised_ && !tradeUp_ && !IsLoginPackage(pkg)) {
    events_->ShowStateInfo("交易主机链接己断");
    return false;
  }
  // While the user type is still 0 nothing is known to check, so the request passes.
  if (userType_ && !CheckRights(&pkg, userType_, accountState_)) return false;
  TCommClientE* link = trade_.get();
  if (!link) return false;
  // A request that could not be written (a field too long or too many) is not sent at all;
  // the trader is told rather than left waiting for an answer.
  if (!link->Send(pkg)) {
    events_->ShowStateInfo("交易请求发送失败");
    return false;
  }
  // Only after a successful send, as a request that never left must not start the wait for a
  // reply.
  if (!initialised_) ArmLoginTimeout();
  NoteOrderSent(pkg);
  events_->LogSentPackage(pkg);
  return true;
}

bool TDM::SendDepth(const TISO8583Package& pkg) {
  TCommClientE* link = depth_.get();
  // The login must pass although the link still counts as down, or a reconnection could never log
  // in.
  if (initialised_ && link && !depthUp_ && !IsLoginPackage(pkg)) {
    events_->ShowStateInfo("深度主机链接己断");
    return false;
  }
  return link && link->Send(pkg);
}

// Unlike the other two, this path checks no link state and shows nothing; the caller learns of a
// failure only from the result.
bool TDM::SendQuote(const TISO8583Package& pkg) {
  TCommClientE* link = quote_.get();
  return link && link->Send(pkg);
}

}  // namespace corvord
