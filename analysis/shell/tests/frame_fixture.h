// A main frame on a message-only window over the test data root of the market store (four
// markets), with every neighbour faked and logging into one call log.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <cstring>
#include <memory>
#include <optional>

#include "analysis/core/data_agent.h"
#include "analysis/core/quote_account.h"
#include "analysis/core/tests/market_fixture.h"
#include "analysis/shell/shell_context.h"
#include "analysis/shell/tests/frame_fakes.h"

namespace zenterm::frametest {

using testing::DataRootFixture;
using testing::MessageLog;

class FrameFixture : public DataRootFixture {
 protected:
  void SetUp() override {
    DataRootFixture::SetUp();
    if (PreloadMarkets()) {
      StartWithMarkets();
    } else {
      BuildMarkets();
    }
    shell.emplace(Context());
    env.context = &shell->Get();
    indexLibrary.pages = &shell->Get().pages;
    env.links = &links;
    env.connectDialog = &dialog;
    env.alarms = &alarms;
    env.trading = &trading;
    env.quoteRow = &row;
    env.statusBar = &status;
    env.infoDialogs = &dialogs;
    env.commands = &commands;
    env.indexLibrary = &indexLibrary;
    frame = std::make_unique<TMFrame>(env);
    ASSERT_TRUE(frame->CreateFrameWindow(false));
    dialog.frame = frame.get();
    GrantAllRights();
    ViewLog() = &log;
    RegisterFrameFakeViews(shell->Get());
  }
  void TearDown() override {
    if (frame) frame->SetPage(nullptr);
    page.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    UnregisterFrameFakeViews(shell->Get());
    ViewLog() = nullptr;
    frame.reset();
    shell.reset();
    Context().Agents().FreeAll();
    Context().Account().user = QuoteUserInfo{};
    DataRootFixture::TearDown();
  }

  // False: only the market files exist; the frame makes the registry itself.
  virtual bool PreloadMarkets() const { return true; }

  void GrantAllRights() {
    std::memset(Context().Account().user.marketRights, 0xFF, sizeof Context().Account().user.marketRights);
    std::memset(Context().Account().user.infoRights, 0xFF, sizeof Context().Account().user.infoRights);
  }
  // Both clients in place, as after a successful start; the log starts empty.
  void ConnectLinks() {
    frame->Connection().SetInfoClient(links.NewInfoClient());
    frame->Connection().SetRealtimeClient(links.NewRealtimeClient());
    log.clear();
  }
  // A page window whose first pane is empty; the views come with AddPane.
  void ShowPage() {
    if (!page) page = std::make_unique<TMultiViewMain>(frame->Context(), nullptr, kPageNew, "");
    frame->SetPage(page.get());
  }
  // A new initialised pane under the last one, showing a fake view of the kind.
  template <typename View = FakeView>
  View& AddPane(const std::string& name, int kind, STKPTR stock = STKPTR(0, 0, 0)) {
    ShowPage();
    return AddPaneTo<View>(*page, name, kind, stock);
  }
  FakeInfoLink& Info() { return static_cast<FakeInfoLink&>(*frame->Connection().InfoClient()); }
  FakeRealtimeLink& Realtime() { return static_cast<FakeRealtimeLink&>(*frame->Connection().RealtimeClient()); }
  plat::LRESULT Send(plat::UINT msg, plat::WPARAM w = 0, plat::LPARAM l = 0) {
    return plat::SendMessage(frame->Handle(), msg, w, l);
  }
  // Entries of the log that start with the prefix, in order.
  std::vector<std::string> Logged(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& line : log) {
      if (line.rfind(prefix, 0) == 0) out.push_back(line);
    }
    return out;
  }
  bool Has(const std::string& line) const { return std::find(log.begin(), log.end(), line) != log.end(); }

  CallLog log;
  FakeLinks links{log};
  FakeConnectDialog dialog{log};
  FakeAlarms alarms{log};
  FakeTrading trading{log};
  FakeQuoteRow row{log};
  FakeStatusBar status{log};
  FakeInfoDialogs dialogs{log};
  FakeCommands commands{log};
  FakeIndexLibrary indexLibrary{log};
  std::unique_ptr<TMultiViewMain> page;
  std::optional<ScopedContext<ShellContext>> shell;   // the frame's own, over the fixture's
  FrameEnv env;
  std::unique_ptr<TMFrame> frame;
};

}  // namespace zenterm::frametest
