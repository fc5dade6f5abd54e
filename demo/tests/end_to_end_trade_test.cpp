// zenterm with the trading library beside it and the simulated trade back end: the 交易 panel
// shows at the start, the demo trade account logs in through the login page, the customer text,
// the notice and the statement are walked through (the back end asks for the statement to be
// confirmed), the contracts, orders, trades and positions load, the panel reaches its first
// trading tab, and the close keeps the panel's layout for the account.
#include <gtest/gtest.h>

#include <QTimer>

#include <chrono>
#include <cstring>
#include <memory>
#include <set>
#include <string>

#include "analysis/core/user_settings.h"
#include "analysis/shell/main_frame.h"
#include "analysis/trading/contract_table.h"
#include "analysis/trading/stop_store.h"
#include "analysis/trading/trade_account.h"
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
  // One step of the demo account's login through the panel's pages: kGoing while it goes on,
  // kTrading on the first trading tab, kEnded when the sequence ended on the login page.
  enum Walk { kGoing, kTrading, kEnded };
  Walk StepLogin(TTradePanel& panel) {
    if (!loginPressed_) {
      // The 交易 button is down from the start: the panel is on screen with its login page.
      if (!panel.Widget()->isVisible() || panel.ServerCount() == 0) return kGoing;
      panel.SetText(TradeCtl::XPEdit4, kInvestor);
      for (const char* p = kPassword; *p; ++p) {
        panel.XPEdit5Enter();
        panel.XPButton7Click(int(panel.KeypadDigits().find(*p)));
      }
      loginPressed_ = true;
      panel.XPButton5Click();
      return kGoing;
    }
    switch (panel.State()) {
      case kStateStatement:
      case kStateCustomerText:
      case kStateBrokerNote:
      case kStateNotice:
        panel.XPButton19Click();
        return kGoing;
      case kStateTrading:
        return kTrading;
      case kStateLoggedOut:
        // Still waiting (the fields stay disabled), or the sequence ended with its text on the page.
        return panel.LoginFieldsEnabled() ? kEnded : kGoing;
      default:
        return kGoing;
    }
  }
  std::unique_ptr<sim::TradeServer> trade_;
  bool loginPressed_ = false;
};

TEST_F(EndToEndTrade, DemoAccountLogsInThroughTheStatementToTheTradingTab) {
  std::set<int> statesSeen;
  int lastState = -1;
  std::string lastLabel;
  std::string userFolder, statementText;
  bool panelShown = false;
  int contracts = 0;
  const std::string failure = RunLoggedIn([&](TMFrame& frame, TMultiViewMain&) {
    auto* panel = dynamic_cast<TTradePanel*>(frame.Trading());
    if (!panel) return false;
    userFolder = Settings().userFolder;
    panelShown = panelShown || panel->Widget()->isVisible();
    if (loginPressed_) {
      statesSeen.insert(panel->State());
      lastState = panel->State();
      lastLabel = panel->Label10();
      if (panel->State() == kStateStatement) statementText = panel->MessageText();
    }
    const Walk walk = StepLogin(*panel);
    if (walk == kTrading) contracts = TradableContracts().Count();
    return walk != kGoing;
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

// The panel floats and docks again; a stop-loss set just below the live price of a demo position
// fires on the feed's quotes and its closing order reaches the back end.
TEST_F(EndToEndTrade, PanelFloatsAndDocksAndAStopLossSendsItsClosingOrder) {
  std::string code, orderRequest;
  double stopPrice = 0;
  int armedState = -1;
  bool floated = false, dockedAgain = false, autoOrders = false;
  std::chrono::steady_clock::time_point lastArmed;
  const std::string failure = RunLoggedIn([&](TMFrame& frame, TMultiViewMain&) {
    auto* panel = dynamic_cast<TTradePanel*>(frame.Trading());
    if (!panel) return false;
    if (code.empty()) {
      const Walk walk = StepLogin(*panel);
      if (walk == kEnded) return true;
      autoOrders = panel->AutoOrdersEnabled();
      if (walk != kTrading || !autoOrders) return false;
      // The float button floats the panel over the frame and docks it again.
      panel->OnTradeFloatClick(true);
      floated = !panel->Docked() && panel->Widget()->isVisible();
      panel->OnTradeFloatClick(true);
      dockedAgain = panel->Docked();
      // The back end keeps no positions: the demo account holds one lot of a quoted contract.
      const ContractTable& table = TradableContracts();
      for (int i = 0; i < table.Count() && code.empty(); ++i) {
        CZentrikPositionField field{};
        std::memcpy(field.ContractCode, table.Data()[i].ContractCode, sizeof field.ContractCode);
        field.PosiDirection = '2';
        field.HedgeFlag = '1';
        field.Volume = 1;
        InvestorPosition_Lite position(field);
        if (position.stock.IsEmpty()) continue;
        panel->tables.positions.Add(position);
        code = position.ContractCode;
      }
      if (code.empty()) return false;
      const std::string consign = TradeAccountFile("Consign.ini");
      plat::IniWriteInt(consign, "Script", "StopTrigger", 1);
      panel->LoadStopWiring(consign);
      panel->ConditionInstrumentsChanged();   // the position's quotes are subscribed
    }
    for (const std::string& r : trade_->Requests())
      if (r.rfind("6021|", 0) == 0 && r.find("|" + code + "|") != std::string::npos) orderRequest = r;
    if (!orderRequest.empty()) {
      armedState = panel->State();
      return true;
    }
    // One tick below the live price; the user moves it up again while the walk climbs away.
    InvestorPosition_Lite& position = panel->tables.positions.GetData()[panel->tables.positions.GetCount() - 1];
    const auto now = std::chrono::steady_clock::now();
    const bool waiting = CountStopItems(position) > 0 && now - lastArmed > std::chrono::seconds(5);
    if ((stopPrice == 0 || waiting) && PositionLastPrice(position) > 0) {
      const CContractInfo* info = FindContractInfo(code);
      const double live = PositionLastPrice(position);
      if (!info || live <= 0) return false;
      if (position.stops) position.stops->items.RemoveAll();
      stopPrice = live - info->PriceTick;
      AddStopItem(panel->tables.positions, position, 1, stopPrice, 0, 0, 0, 0);
      lastArmed = now;
    }
    return false;
  });
  EXPECT_EQ(failure, "") << code << " stop " << stopPrice << ", auto orders " << autoOrders;
  EXPECT_TRUE(floated);
  EXPECT_TRUE(dockedAgain);
  ASSERT_FALSE(code.empty());
  EXPECT_NE(orderRequest, "");
  EXPECT_EQ(armedState, kStateScripts) << "the script page shows the closing order";
}

}  // namespace
}  // namespace zenterm
