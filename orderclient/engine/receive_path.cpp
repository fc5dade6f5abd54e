/*
 * Sorts the reply packages of the trade and depth links by chain mark, error number, group and
 * protocol, and passes them to the handlers that fill the tables. A trade package runs through
 * OnTradePackage, the refresh thread's queue or a direct batch, DispatchPackage, Dispatch and
 * CallHandler; a depth package goes to the main thread and HandleDepthPackage. Both ways end in
 * Recycle, which this side owes once it has taken the package. Views and services fall back to
 * do-nothing objects, so calls through them need no null test. Work handed to the main thread
 * checks alive_ before it touches the path.
 */
#include "orderclient/engine/receive_path.h"

#include <cstdio>

#include "orderclient/comm/daily_log.h"
#include "orderclient/comm/refresh_threads.h"
#include "orderclient/comm/thread_pool.h"
#include "orderclient/engine/msg_deal.h"
#include "platform/clock.h"
#include "platform/messages.h"

namespace corvord {

namespace {

// Field 4 marks a package's place in its reply: '2' is an answer without records, '0' the last
// package, and with other values the handler runs but no end-of-reply step follows. A number of 1
// or more in field 2 marks a failed request.
enum : int { kFidErrorCode = 2, kFidErrorText = 3, kFidChain = 4, kFidNewPassword = 113 };

bool In(std::uint16_t v, std::initializer_list<std::uint16_t> set) {
  for (std::uint16_t x : set)
    if (x == v) return true;
  return false;
}

// No window exists yet, or any more: nothing to show, no bank window to take its package.
class NoViews final : public TradeViews {
 public:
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
  bool ReceiveBankPackage(TISO8583Package&) override { return false; }
};

// A receive path not handed to a data module yet: the tables fill, and nothing outside them
// hears of it (no link, log, sound, engine or quote container is there to).
class NoServices final : public ReceiveServices {
 public:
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
  bool WantsContractQuotes() override { return false; }
  void ApplyQuotePackage(TISO8583Package&) override {}
  bool QueryDepth(const std::string&) override { return false; }
  CancelCounts CancelCountsOf(const TOrderRec&) override { return {}; }
  void CancelCountsChanged(const TOrderRec&) override {}
  double GetPriceTick(const std::string&) override { return 0; }
};

ReceiveServices& NoReceiveServices() {
  static NoServices none;
  return none;
}

}  // namespace

TradeViews& NoTradeViews() {
  static NoViews none;
  return none;
}

void TReceivePath::SetServices(ReceiveServices* services) { services_ = services ? services : &NoReceiveServices(); }

bool IsOrderReplyProtocol(std::uint16_t p) {
  return In(p, {0x1011, 0x1016, 0x3001, 0x3002, 0x3003, 0x3004, 0x3005, 0x3006, 0x3008, 0x3009, 0x3010, 0x3019,
                0x3029, 0x9001, 0x9002, 0x9003, 0x9004, 0x9005, 0x9006, 0x9008, 0x9009, 0x9010, 0x9011, 0x9019, 0x9029});
}

// The depth callbacks read services_ when they run, so a later SetServices reaches them without
// rebuilding depth_. alive_ is a shared cell holding this object's address; tasks for the main
// thread keep weak pointers to it.
TReceivePath::TReceivePath(EngineWindows& windows, TStreamNo& streams)
    : windows_(windows),
      streams_(streams),
      services_(&NoReceiveServices()),
      depth_([this](const std::string& code) { return services_->QueryDepth(code); },
             [this](const std::string& code) { return services_->GetPriceTick(code); }),
      alive_(std::make_shared<TReceivePath*>(this)) {}

// A task that has already locked its weak pointer keeps the cell alive past this object, so the
// cell must hold null as well.
TReceivePath::~TReceivePath() { *alive_ = nullptr; }

// When the file cannot be opened, exceptLog_ is null and LogException turns to the daily log, so
// exceptions are still reported.
void TReceivePath::OpenExceptLog(const std::string& folder, const std::string& versionText, std::uint32_t runId) {
  exceptLog_ = OpenLogFile(folder + "AppExcept.log");
  if (!exceptLog_) {
    WriteDailyLog("cannot open " + folder + "AppExcept.log");
    return;
  }
  ExceptLogSettings s;
  s.folder = folder;
  s.versionText = versionText;
  s.appHandle = runId;
  exceptLog_->prefix = ExceptLogPrefix(s);
}

void TReceivePath::LogException(const std::exception& e) {
  const std::string line = ExceptLogLine(e);
  if (!exceptLog_ || !exceptLog_->WriteLine(line)) WriteDailyLog(e, "TDM.DispatchPackage");
}

// ---- trade link

bool TReceivePath::OnTradePackage(TISO8583Package* pkg) {
  if (!pkg) return true;
  replySeen_ = true;
  try {
    // Logged before queueing, because a queued package may be dispatched and recycled at once and
    // must not be read here afterwards.
    services_->LogPackage(*pkg);
  } catch (const std::exception& e) {
    // The package still waits for the dispatch: the link must not recycle it.
    WriteDailyLog(e, "TCommCorvane._ProcessReceivedPackage -->NotifyList");
  }
  if (refresh_) {
    refresh_->AddPackage(pkg);
  } else {
    // Without a refresh thread the dispatch runs on the calling thread and is finished before this
    // method returns.
    std::vector<TISO8583Package*> one{pkg};
    OnTradeBatch(one);
  }
  return true;
}

// Each slot is nulled before its package is dispatched, so the list never keeps a pointer to a
// recycled package, even if the loop is left midway.
void TReceivePath::OnTradeBatch(std::vector<TISO8583Package*>& list) {
  for (TISO8583Package*& pkg : list) {
    TISO8583Package* p = pkg;
    pkg = nullptr;
    DispatchPackage(p);
  }
  list.clear();
}

// A std::exception from a handler costs this one package: it is logged, the package is still
// recycled, and the batch goes on with the next.
void TReceivePath::DispatchPackage(TISO8583Package* pkg) {
  if (!pkg) return;
  try {
    Dispatch(*pkg);
  } catch (const std::exception& e) {
    LogException(e);
  }
  pkg->Recycle();
}

void TReceivePath::PostInitStep(const TISO8583Package& pkg) {
  if (!session_.Initialised) plat::PostMessage(windows_.Init, WM_INITSTEP, pkg.group, pkg.protocol);
}

void TReceivePath::PostFailed(std::uint32_t code, const std::string& text) {
  PostRequestFailed(windows_.Message, code, &text);
}

// The order of the tests matters: empty answers, then errors, then records. An error returns
// before PostInitStep, so it sends no WM_INITSTEP; the message window is told through PostFailed
// instead.
void TReceivePath::Dispatch(TISO8583Package& pkg) {
  const char chain = pkg.FChar(kFidChain);
  if (chain == '2') {
    PostInitStep(pkg);
    EndOfReply(pkg);
    return;
  }
  // Group and protocol in one number: 0x13001 is group 1, protocol 0x3001, the login reply in
  // CallHandler; 0x31020 is group 3, protocol 0x1020, the depth reply.
  const std::uint32_t code = pkg.ProtocolID();
  if (pkg.FInt64(kFidErrorCode) >= 1) {
    const std::string text = pkg.FStr(kFidErrorText);
    char head[32];
    // For code 0x13001 the head is "$13001 ", and the server's text follows it in the returned
    // message.
    std::snprintf(head, sizeof head, "$%5X ", code);
    AddReturnMsg(head + text);
    if (code == 0x13001) {
      plat::PostMessage(windows_.Login, WM_LOGINRESULT, pkg.FInt64(kFidNewPassword) == 1 ? 2 : 0, 1);
      services_->OnTradeLinkLost();
    } else if (code == 0x31020) {
      depth_.Show();
    }
    PostFailed(code, text);
    return;
  }
  CallHandler(pkg);
  // The handler has run by now, so the tables hold the last package's records before the
  // initialisation window is told and the end-of-reply work reads them.
  if (chain == '0') {
    PostInitStep(pkg);
    EndOfReply(pkg);
  }
}

// 0x21020 is the reply to a fills query. The self-match scan runs once when that reply is
// complete, not for each of its packages; pushed fills (0x9020) do not start it here.
void TReceivePath::EndOfReply(const TISO8583Package& pkg) {
  if (pkg.ProtocolID() == 0x21020) ScanSelfMatches();
}

// A protocol number has a meaning only within its group: 0x1020 is fills in group 2 and depth in
// group 3. A pair that is not listed falls through without a word, and DispatchPackage still
// recycles the package.
void TReceivePath::CallHandler(TISO8583Package& pkg) {
  const std::uint16_t p = pkg.protocol;
  switch (pkg.group) {
    case 1:
      if (In(p, {0x1004, 0x3003, 0x9003})) OnCustomerReply(pkg);
      else if (In(p, {0x1021, 0x9021})) OnFundsReply(pkg);
      else if (In(p, {0x1029, 0x9028})) OnContractParamsReply(pkg);
      else if (In(p, {0x1034, 0x9034})) OnSeatFundsReply(pkg);
      else if (In(p, {0x1068, 0x1071, 0x9068, 0x9071})) OnDepositRentReply(pkg);
      else if (p == 0x3001) services_->OnLoginReply(pkg);
      else if (In(p, {0x3002, 0x9002})) OnPasswordChanged(pkg);
      else if (In(p, {0x3005, 0x9005})) OnCustomerDeleted(pkg);
      else if (In(p, {0x3080, 0x9080})) views_->ReceiveBankPackage(pkg);
      break;
    case 2:
      if (IsOrderReplyProtocol(p))
        OnOrderReply(pkg);
      else if (In(p, {0x1020, 0x9020})) OnFillReply(pkg);
      else if (In(p, {0x1023, 0x9023})) OnPositionReply(pkg);
      else if (In(p, {0x1024, 0x9024})) OnCmbPositionReply(pkg);
      else if (In(p, {0x1025, 0x9025})) OnCloseReply(pkg);
      break;
    case 3:
      if (In(p, {0x1001, 0x9001})) OnExchangeStateReply(pkg);
      else if (In(p, {0x1004, 0x9004})) OnCommoditiesReply(pkg);
      else if (p == 0x1005) OnContractsReply(pkg);
      else if (p == 0x1008) OnCmbContractsReply(pkg);
      else if (In(p, {0x1015, 0x1016, 0x3016, 0x9014, 0x9015, 0x9016})) OnMessageReply(pkg);
      else if (p == 0x1017) OnSettlementReply(pkg);
      else if (p == 0x1020) OnDepthReply(pkg);
      else if (In(p, {0x1030, 0x3031, 0x9031})) OnPointValueReply(pkg);
      else if (p == 0x3018) OnSettlementConfirmReply(pkg);
      else if (In(p, {0x3032, 0x9032})) OnPointValueCleared(pkg);
      break;
    default:
      break;
  }
}

// ---- depth link

bool TReceivePath::OnDepthPackage(TISO8583Package* pkg) {
  if (!pkg) return true;
  // The depth cache and its window belong to the main thread.
  std::weak_ptr<TReceivePath*> alive = alive_;
  plat::RunOnGuiThread(
      [alive, pkg] {
        // Two tests are needed: the lock fails once the cell is gone, and the cell holds null once
        // the destructor has begun.
        auto self = alive.lock();
        if (self && *self) {
          (*self)->HandleDepthPackage(pkg);
        } else {
          // With the path gone HandleDepthPackage will not run, so the task has to give the
          // package back itself.
          pkg->Recycle();
        }
      },
      false);
  return true;
}

// Owns the package from here: the empty, failed, handled and unknown cases, and a caught
// exception, all reach the Recycle at the end. Errors here are posted but, unlike trade errors,
// not added to the returned messages.
void TReceivePath::HandleDepthPackage(TISO8583Package* pkg) {
  if (!pkg) return;
  try {
    const std::uint32_t code = pkg->ProtocolID();
    if (pkg->FChar(kFidChain) == '2') {
      // An empty answer: nothing to show or tell.
    } else if (const std::int64_t error = pkg->FInt64(kFidErrorCode); error > 0) {
      if (code == 0x31020) depth_.Show();
      // The depth login window reads the number from the text.
      PostFailed(code, std::to_string(error));
    } else if (code == 0x31020) {
      OnDepthReply(*pkg);
    } else if (code == 0x13001) {
      services_->OnDepthLoginReply(*pkg);
    }
  } catch (const std::exception& e) {
    LogException(e);
  }
  pkg->Recycle();
}

// ---- returned messages

void TReceivePath::AddReturnMsg(const std::string& text) {
  {
    // One lock covers the numbering, the table and the log line, so messages from several threads
    // stand in the log in number order.
    std::lock_guard hold(dataLock_);
    ++returnMsgNo_;
    char number[16];
    // Padding to eight digits makes text order equal number order: "00000009" sorts before
    // "00000010".
    std::snprintf(number, sizeof number, "%08d", returnMsgNo_);
    const plat::DateTime now = plat::LocalNow();
    char time[16];
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", now.hour, now.minute, now.second);
    TReturnMsgHint msg{number, time, text};
    tables_.ReturnMsgs.Store(msg.Key, msg);
    char line[64];
    // Both columns are 10 wide, so "00000007" and "09:05:03" each get two blanks and the text
    // starts after 20 characters.
    std::snprintf(line, sizeof line, "%-10s%-10s", number, time);
    services_->LogReturnMsg(line + text);
  }
  // The lock taken above is released by now, so no window reloads while this call holds it.
  if (plat::IsGuiThread()) {
    views_->ReloadReturnMsgs();
    return;
  }
  // A worker never touches a window: the reload runs on the main thread.
  std::weak_ptr<TReceivePath*> alive = alive_;
  AddTaskSync([alive] {
    auto self = alive.lock();
    if (self && *self) (*self)->views_->ReloadReturnMsgs();
  });
}

}  // namespace corvord
