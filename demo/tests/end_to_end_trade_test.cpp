// zenterm with the trading library beside it and the simulated trade back end: the 交易 panel
// shows at the start, the demo trade account logs in through the login page, the customer text,
// the notice and the statement are walked through (the back end asks for the statement to be
// confirmed), the contracts, orders, trades and positions load, the panel reaches its first
// trading tab, and the close keeps the panel's layout for the account.
#include <gtest/gtest.h>

#include <QTimer>

#include <chrono>
#include <memory>
#include <set>
#include <string>

#include "analysis/core/user_settings.h"
#include "analysis/shell/main_frame.h"
#include "analysis/trading/contract_table.h"
#include "analysis/trading/trade_panel.h"
#include "demo/demo_trade_settings.h"
#include "demo/tests/end_to_end_fixture.h"
#include "platform/profile.h"
#include "sim/trade_codec.h"
#include "sim/trade_server.h"

namespace zenterm {
namespace {

constexpr char kInvestor[] = "10001";
constexpr char kPassword[] = "246810";   // typed on the soft keypad

class EndToEndTrade : public EndToEndLoggedIn {
 protected:
  void SetUp() override {
    EndToEndLoggedIn::SetUp();
    if (HasFatalFailure()) return;
    sim::TradeServerOptions opt;
    sim::TradeAccount account{kInvestor, kPassword};
    account.settlementToConfirm = true;
    opt.accounts.push_back(account);
    trade_ = std::make_unique<sim::TradeServer>(server_->Model(), server_->Log(), opt);
    ASSERT_TRUE(trade_->Start(0));
    DemoTradeServer settings;
    settings.port = trade_->Port();
    settings.publicKeyHex = sim::ToHex(trade_->PublicKeyDer());
    const auto tag = trade_->Tag();
    settings.tagHex = sim::ToHex(tag);
    std::string error;
    ASSERT_TRUE(WriteTradeSettings(root_, settings, &error)) << error;
  }
  void TearDown() override {
    if (trade_) trade_->Stop();
    EndToEndLoggedIn::TearDown();
  }
  std::unique_ptr<sim::TradeServer> trade_;
};

TEST_F(EndToEndTrade, DemoAccountLogsInThroughTheStatementToTheTradingTab) {
  std::set<int> statesSeen;
  int lastState = -1;
  std::string lastLabel;
  std::string userFolder, statementText;
  bool loginPressed = false, panelShown = false;
  int contracts = 0;
  const std::string failure = RunLoggedIn([&](TMFrame& frame, TMultiViewMain&) {
    auto* panel = dynamic_cast<TTradePanel*>(frame.Trading());
    if (!panel) return false;
    userFolder = Settings().userFolder;
    if (!loginPressed) {
      // The 交易 button is down from the start: the panel is on screen with its login page.
      panelShown = panel->Widget()->isVisible();
      if (!panelShown || panel->ServerCount() == 0) return false;
      panel->SetText(TradeCtl::XPEdit4, kInvestor);
      for (const char* p = kPassword; *p; ++p) {
        panel->XPEdit5Enter();
        panel->XPButton7Click(int(panel->KeypadDigits().find(*p)));
      }
      loginPressed = true;
      panel->XPButton5Click();
      return false;
    }
    statesSeen.insert(panel->State());
    lastState = panel->State();
    lastLabel = panel->Label10();
    switch (panel->State()) {
      case kStateStatement:
        statementText = panel->MessageText();
        [[fallthrough]];
      case kStateCustomerText:
      case kStateBrokerNote:
      case kStateNotice:
        panel->XPButton19Click();
        return false;
      case kStateTrading:
        contracts = TradableContracts().Count();
        return true;
      case kStateLoggedOut:
        // Still waiting (the fields stay disabled), or the sequence ended with its text on the page.
        return panel->LoginFieldsEnabled();
      default:
        return false;
    }
  });
  EXPECT_EQ(failure, "") << "state " << lastState << ", " << lastLabel;
  EXPECT_TRUE(panelShown);
  EXPECT_TRUE(statesSeen.count(kStateCustomerText));
  EXPECT_TRUE(statesSeen.count(kStateStatement)) << "the demo account's statement was not shown";
  EXPECT_NE(statementText.find("模拟结算单"), std::string::npos) << statementText;
  EXPECT_TRUE(statesSeen.count(kStateTrading));
  EXPECT_GT(contracts, 0);
  bool confirmed = false;
  for (const std::string& r : trade_->Requests()) confirmed = confirmed || r.find("6071") != std::string::npos;
  EXPECT_TRUE(confirmed);
  // The close kept the docked panel's height for the account and the user.
  ASSERT_FALSE(userFolder.empty());
  EXPECT_GE(plat::IniGetInt(userFolder + kInvestor + "/Consign.ini", "UI", "WndHeight", 0), 214);
}

}  // namespace
}  // namespace zenterm
