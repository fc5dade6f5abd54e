// The frame's two quote connections: the connect dialog path, the silent reconnection, the
// manual connect/disconnect command and the fresh-connection sequence.
#include "analysis/shell/frame_connection.h"

#include <functional>
#include <memory>
#include <string>

#include "analysis/core/data_agent.h"
#include "analysis/core/market_registry.h"
#include "analysis/core/news_index.h"
#include "analysis/core/packed_time.h"
#include "analysis/core/quote_account.h"
#include "analysis/core/quote_feed.h"
#include "analysis/core/stored_password.h"
#include "analysis/core/user_settings.h"
#include "analysis/core/zen_messages.h"
#include "analysis/shell/main_frame.h"
#include "analysis/shell/shell_context.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/profile.h"
#include "platform/sync.h"
#include "platform/text.h"

namespace zenterm {
namespace {

constexpr unsigned kErrorBox = plat::MB_TOPMOST | plat::MB_ICONERROR;
constexpr char kNetworkLost[] = "网络故障，与服务器的连接已断开。  ";

void SendProgress(plat::HWND dialog, plat::UINT msg, plat::LPARAM lParam) {
  if (dialog) plat::SendMessage(dialog, msg, 0, lParam);
}

}  // namespace

int FrameConnection::ShowLoginDialog(bool reconnecting) {
  if (!env_.connectDialog) return 0;
  loginCancelled_ = false;
  InputState& input = host_.Input();
  input.modal = 1;
  connecting_ = true;
  const int result = env_.connectDialog->Run(reconnecting);
  connecting_ = false;
  input.modal = 0;
  if (loginCancelled_) {
    // Left while connecting: what the login made goes, and the frame stays offline.
    newRealtime_.reset();
    newRealtimeLogin_ = 0;
    DestroyInfoClient();
    loginCancelled_ = false;
  }

  const std::string serverIni = UserFile(settings_, "SERVER.INI");
  QuoteUserInfo& user = account_.user;
  plat::Utf8ToField(user.userName, sizeof user.userName, plat::IniGetString(serverIni, "Server", "UserName", ""));
  plat::Utf8ToField(user.password, sizeof user.password, unsaved_.ReadPassword(settings_));

  if (result == 2) {
    if (reconnecting) return 0;
    host_.QuitFrame();
    return 0;
  }
  if (result == 3) {
    plat::MessageBox(host_.FrameWindow(), "脱机浏览时不会显示即时数据。  ", "警告", plat::MB_TOPMOST | plat::MB_ICONWARNING);
    if (!host_.OpenStore(0, false)) {
      plat::MessageBox(host_.FrameWindow(), "初始化数据失败。  ", "提示", kErrorBox);
      host_.QuitFrame();
      return 0;
    }
  }
  return 1;
}

int FrameConnection::ConnectInfoServer(plat::HWND owner, plat::HWND dialog, bool skipVersionCheck, bool updateMarketFiles,
                               bool useSavedAccount) {
  DestroyInfoClient();
  std::unique_ptr<IInfoLink> client = env_.links ? env_.links->NewInfoClient() : nullptr;
  if (!client) {
    plat::MessageBox(owner, "内存不足，无法连接服务器。  ", "错误", kErrorBox);
    return 3;
  }

  // The exchanges block until the server answers or times out: they run off the GUI thread, which
  // keeps the dialog painted and its progress moving meanwhile, and takes the dialog's Cancel.
  // The client becomes the frame's once it has logged in and is up to date, so nothing else
  // reaches it while it is busy.
  if (loginCancelled_) return kConnectCancelled;
  loggingIn_ = client.get();
  struct Clear {
    IInfoLink*& p;
    ~Clear() { p = nullptr; }
  } clear{loggingIn_};
  auto blocking = [&](const std::function<void()>& call) {
    if (dialog) {
      plat::CallTakingInput(call);
    } else {
      plat::CallPumpingMessages(call);
    }
    return !loginCancelled_;
  };
  int err = 0;
  if (!blocking([&] { err = client->Login(dialog, useSavedAccount); })) return kConnectCancelled;
  if (err != 0) {
    SendProgress(dialog, LOGIN_PROGRESS_ERROR, err);
    const std::string notice = client->NoticeText();
    if (err != 1 && err != 2 && !notice.empty()) plat::MessageBox(owner, notice, "错误", kErrorBox);
    return err;
  }
  if (!skipVersionCheck) {
    int v = 0;
    if (!blocking([&] { v = client->CheckVersion(dialog); })) return kConnectCancelled;
    if (v != 0) {
      if (v == 1) return kConnectUpdaterStarted;
      SendProgress(dialog, LOGIN_PROGRESS_ERROR, 0);
      plat::MessageBox(owner, kNetworkLost, "登录提示", kErrorBox);
      return 3;
    }
  }
  SendProgress(dialog, LOGIN_PROGRESS_CONNECTED, 0);
  if (updateMarketFiles) {
    int updated = 0;
    if (!blocking([&] { updated = client->UpdateMarketInfo(dialog); })) return kConnectCancelled;
    if (updated != 0) {
      SendProgress(dialog, LOGIN_PROGRESS_ERROR, 0);
      plat::MessageBox(owner, kNetworkLost, "登录提示", kErrorBox);
      return 3;
    }
  }
  SetInfoClient(std::move(client));
  return 0;
}

void FrameConnection::StartRealtimeClient(plat::HWND dialog, bool reconnecting) {
  // The connect dialog asks from its worker; objects and boxes are made on the GUI thread.
  if (!plat::IsGuiThread()) {
    std::string user;
    plat::RunOnGuiThread(
        [&] {
          StartRealtimeClient(dialog, reconnecting);
          user = QuoteUserName(account_.user);
        },
        true);
    // The login blocks until the server takes it or it times out: it runs on this worker while
    // the dialog stays up, and the dialog's Cancel ends it.
    if (newRealtime_ && !loginCancelled_) newRealtimeLogin_ = newRealtime_->Login(user) ? 1 : -1;
    return;
  }
  if (!reconnecting) {
    if (!host_.OpenStore(dialog, true) || !infoClient_) {
      plat::MessageBox(host_.FrameWindow(), "初始化数据失败。  ", "提示", kErrorBox);
      host_.QuitFrame();
      return;
    }
  }
  DestroyRealtimeClient();
  newRealtimeLogin_ = 0;
  newRealtime_ = env_.links ? env_.links->NewRealtimeClient() : nullptr;
  if (!newRealtime_) plat::MessageBox(host_.FrameWindow(), "内存不足，无法取得即时数据。  ", "提示", kErrorBox);
  if (infoClient_) infoClient_->StartAsync();
}

void FrameConnection::CancelLogin() {
  loginCancelled_ = true;
  if (loggingIn_) loggingIn_->Abort();
  if (newRealtime_) newRealtime_->Abort();
}

FrameConnection::RealtimeLogin FrameConnection::FinishRealtimeLogin() {
  std::unique_ptr<IRealtimeLink> client = std::move(newRealtime_);
  const int tried = newRealtimeLogin_.exchange(0);
  if (!client) return RealtimeLogin::None;
  bool loggedIn = tried > 0;
  if (tried == 0) {
    // No dialog's worker logged it in: the blocking login goes off this thread all the same.
    const std::string user = QuoteUserName(account_.user);
    connecting_ = true;
    plat::CallPumpingMessages([&] { loggedIn = client->Login(user); });
    connecting_ = false;
  }
  if (!loggedIn || !client->StartNotices()) return RealtimeLogin::Failed;
  SetRealtimeClient(std::move(client));
  return RealtimeLogin::LoggedIn;
}

void FrameConnection::ReconnectQuoteServer() {
  // The user connects meanwhile (the dialog, or its real-time login): those clients are the ones
  // to keep.
  if ((infoClient_ && realtimeClient_) || !env_.links || connecting_) return;
  if (env_.connector && env_.connector->Busy()) return;
  LinkAttempt attempt;
  if (!infoClient_) {
    attempt.info = env_.links->NewInfoClient();
    if (!attempt.info) return;
  }
  if (!realtimeClient_) {
    attempt.realtime = env_.links->NewRealtimeClient();
    if (!attempt.realtime && !attempt.info) return;
    attempt.userName = QuoteUserName(account_.user);
  }
  if (!env_.connector) {
    RunLinkAttempt(attempt);
    InstallAttempt(std::move(attempt));
    return;
  }
  env_.connector->Start(std::move(attempt), [this](LinkAttempt done) { InstallAttempt(std::move(done)); });
}

void FrameConnection::InstallAttempt(LinkAttempt attempt) {
  // A manual disconnect, a same-name push-out, a connect of the user's or the close came
  // meanwhile: the clients go.
  if (host_.ReconnectStopped() || connecting_) return;
  bool installed = false;
  if (attempt.info && attempt.infoResult == 0 && !infoClient_ && attempt.info->SocketOpen()) {
    SetInfoClient(std::move(attempt.info));
    infoClient_->StartAsync();
    installed = true;
  }
  // The real-time link counts once the information client works, as in the worker.
  if (attempt.realtime && attempt.realtimeLoggedIn && infoClient_ && !realtimeClient_) {
    // Every new real-time link starts from the machine's date, as 连接主站 does: the server's
    // first clock records count on from there, so a date held from the old link is never
    // counted on twice.
    env_.context->App().Feed().clock = ReadSystemClock();
    if (attempt.realtime->StartNotices()) {
      SetRealtimeClient(std::move(attempt.realtime));
      installed = true;
    }
  }
  if (installed && infoClient_ && realtimeClient_) FreshConnection(true);
}

void FrameConnection::FreshConnection(bool withNews) {
  host_.SetReconnectBudget(12);
  ClearQuotesAndStatics(env_.context->App().Markets(), env_.context->App().Markets().MarketCount());
  env_.context->App().Agents().RefreshAll(255, 255);
  const bool resorted = host_.ResortPanes();
  if (!resorted) host_.UpdateQuoteSubscription(true);
  if (withNews) FreshConnectionNews();
}

void FrameConnection::FreshConnectionNews() {
  if (!infoClient_) return;
  env_.context->App().News().refreshing = true;
  infoClient_->RequestNews(0, 0);
  host_.RefreshNewsPanes();
}

void FrameConnection::ConnectOrDisconnect() {
  if (infoClient_ && realtimeClient_) {
    if (plat::MessageBox(host_.FrameWindow(), "断开与服务器的连接？  ", "确认",
                         plat::MB_TOPMOST | plat::MB_ICONQUESTION | plat::MB_YESNO) != plat::IDYES) {
      return;
    }
    host_.SetReconnectBudget(-1);
    DestroyInfoClient();
    DestroyRealtimeClient();
    host_.LampOff();
    return;
  }
  DestroyInfoClient();
  DestroyRealtimeClient();
  env_.context->App().Feed().clock = ReadSystemClock();
  ShowLoginDialog(true);
  if (!infoClient_) return;
  switch (FinishRealtimeLogin()) {
    case RealtimeLogin::LoggedIn:
      FreshConnection(false);
      break;
    case RealtimeLogin::Failed:
      plat::MessageBox(host_.FrameWindow(), "连接服务器失败，无法取得即时数据。  ", "网络错误", kErrorBox);
      break;
    case RealtimeLogin::None:
      break;
  }
  if (infoClient_) {
    infoClient_->RequestSysMessages();
    FreshConnectionNews();
  }
  host_.GreetCompanion();
}


void FrameConnection::SetInfoClient(std::unique_ptr<IInfoLink> client) {
  infoClient_ = std::move(client);
  if (infoClient_) infoClient_->Install();
}
void FrameConnection::SetRealtimeClient(std::unique_ptr<IRealtimeLink> client) { realtimeClient_ = std::move(client); }
void FrameConnection::DestroyInfoClient() { infoClient_.reset(); }
void FrameConnection::DestroyRealtimeClient() { realtimeClient_.reset(); }

void FrameConnection::EndLinks() {
  newRealtime_.reset();
  realtimeClient_.reset();
  infoClient_.reset();
}

}  // namespace zenterm
