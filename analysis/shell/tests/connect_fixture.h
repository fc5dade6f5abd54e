// The connect dialog against the simulated servers: a host that logs a real information client
// in the way the main frame does and records every attempt, and helpers for the server list.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analysis/core/normal_client.h"
#include "analysis/core/stored_password.h"
#include "analysis/core/tests/quote_link_fixture.h"
#include "analysis/core/user_settings.h"
#include "analysis/core/zen_messages.h"
#include "analysis/shell/connect_dialog.h"
#include "analysis/shell/tests/account_fixture.h"
#include "platform/msgbox.h"
#include "platform/profile.h"
#include "platform/socket.h"

namespace zenterm::testing {

// The frame's side of a connect: ConnectInfoServer logs a TNormalClnt in, StartRealtimeClient
// ends the first login as the loaded market data would (2727).
class SimHost : public IConnectHost {
 public:
  explicit SimHost(AppContext& context) : context_(context) {}
  struct Call {
    std::string address;
    int port = 0;
    int network = 0;
    bool useSaved = false;
    bool reconnecting = false;
    bool updateFiles = false;
    int result = -1;
  };

  int ConnectInfoServer(plat::HWND dialog, bool reconnecting, bool updateFiles, bool useSaved) override {
    const std::string ini = ProgramFile(".\\SERVER.INI");
    Call call{plat::IniGetString(ini, "Server", "Address", ""), plat::IniGetInt(ini, "Server", "Port", 0),
              plat::IniGetInt(ini, "Server", "Network", 0), useSaved, reconnecting, updateFiles};
    if (beforeLogin) beforeLogin(static_cast<int>(calls.size()));
    client = std::make_unique<TNormalClnt>(context_);
    call.result = client->Login(dialog, useSaved);
    calls.push_back(call);
    if (call.result != 0) {
      plat::SendMessage(dialog, LOGIN_PROGRESS_ERROR, 0, call.result);
      if (call.result != 1 && call.result != 2 && !client->NoticeText.empty()) {
        plat::MessageBox(dialog, client->NoticeText, "错误", plat::MB_TOPMOST | plat::MB_ICONERROR);
      }
      client.reset();
      return call.result;
    }
    plat::SendMessage(dialog, LOGIN_PROGRESS_CONNECTED, 0, 0);
    return 0;
  }

  void StartRealtimeClient(plat::HWND dialog, bool reconnecting) override {
    realtimeReconnecting = reconnecting;
    if (!reconnecting) plat::SendMessage(dialog, LOGIN_PROGRESS_DONE, 0, 0);
    ++realtimeStarts;
  }

  void CancelLogin() override {
    ++cancels;
    if (client) client->Abort();
  }
  SocketRegistry& Sockets() override { return context_.Sockets(); }

  std::vector<Call> calls;
  int cancels = 0;
  std::function<void(int call)> beforeLogin;
  std::unique_ptr<TNormalClnt> client;
  std::atomic<int> realtimeStarts{0};
  std::atomic<bool> realtimeReconnecting{false};

 private:
  AppContext& context_;
};

class ConnectFixture : public QuoteLinkFixture {
 protected:
  void SetUp() override {
    QuoteLinkFixture::SetUp();
    StartServer();
    SetQuoteAccount("demo", "secret1");
  }
  void TearDown() override {
    host.client.reset();
    Context().UnsavedAccount().SetUnsavedPassword("");
    QuoteLinkFixture::TearDown();
  }

  std::string ProgramIni() const { return ProgramFile(".\\SERVER.INI"); }
  void Right(const std::string& key, const std::string& value) const {
    plat::IniWriteString(ProgramIni(), "RIGHT", key, value);
  }
  // Entry i of the list: a name, the loopback address and a port.
  void AddServer(int i, const std::string& name, int port, int network = 1) const {
    const std::string n = std::to_string(i);
    Right("company" + n, name);
    Right("svraddr" + n, "127.0.0.1");
    Right("svrport" + n, std::to_string(port));
    Right("Network" + n, std::to_string(network));
  }
  SimHost host{Context()};
};

}  // namespace zenterm::testing
