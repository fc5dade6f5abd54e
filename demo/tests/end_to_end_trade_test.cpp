// zenterm with the trading library beside it and the simulated trade back end: the 交易 panel
// shows at the start, the demo trade account logs in through the login page, the customer text,
// the notice and the statement are walked through (the back end asks for the statement to be
// confirmed), the contracts, orders, trades and positions load, the panel reaches its first
// trading tab with the demo book's position and resting order in its lists and the position's
// contract in the real-time subscription; a double click on the position fills the order panel,
// 全部撤单 cancels the resting order, the panel's buy price follows the live ask, and the close
// keeps the panel's layout for the account.
#include <gtest/gtest.h>

#include <QTimer>

#include <chrono>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "analysis/controls/xp_combo.h"
#include "analysis/controls/xp_edits.h"
#include "analysis/controls/xp_list_view.h"
#include "analysis/core/user_settings.h"
#include "analysis/shell/main_frame.h"
#include "analysis/shell/quote_links.h"
#include "analysis/trading/condition_editor.h"
#include "analysis/trading/condition_list.h"
#include "analysis/trading/contract_table.h"
#include "analysis/trading/login_review.h"
#include "analysis/trading/order_script.h"
#include "analysis/trading/stop_store.h"
#include "analysis/trading/trade_bank_page.h"
#include "analysis/trading/trade_bank_tab_widgets.h"
#include "analysis/trading/trade_condition_stops.h"
#include "analysis/trading/trade_library.h"
#include "analysis/trading/trade_order_entry.h"
#include "analysis/trading/trade_order_panel.h"
#include "analysis/trading/trade_panel.h"
#include "analysis/trading/trade_parameters.h"
#include "analysis/trading/trade_session_flow.h"
#include "demo/demo_trade_settings.h"
#include "demo/tests/end_to_end_fixture.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "platform/msgbox.h"
#include "platform/text.h"
#include "sim/trade_codec.h"
#include "sim/trade_server.h"

namespace zenterm {
namespace {

constexpr char kInvestor[] = "10001";
constexpr char kPassword[] = "246810";   // typed on the soft keypad

class EndToEndTrade : public EndToEndWithTrade {
 protected:
  // One step of the demo account's login through the panel's pages: kGoing while it goes on,
  // kTrading on the first trading tab, kEnded when the sequence ended on the login page.
  enum Walk { kGoing, kTrading, kEnded };
  Walk StepLogin(TTradePanel& panel) {
    if (!loginPressed_) {
      // The 交易 button is down from the start: the panel is on screen with its login page.
      if (!panel.Widget()->isVisible() || panel.LoginPage().ServerCount() == 0) return kGoing;
      panel.OrderEntry().SetText(TradeCtl::XPEdit4, kInvestor);
      for (const char* p = kPassword; *p; ++p) {
        panel.LoginPage().PasswordEntered();
        panel.LoginPage().PressKeypadButton(int(panel.LoginPage().KeypadDigits().find(*p)));
      }
      loginPressed_ = true;
      panel.LoginPage().PressLogin();
      return kGoing;
    }
    switch (panel.State()) {
      case kStateStatement:
      case kStateCustomerText:
      case kStateBrokerNote:
      case kStateNotice:
        panel.LoginPage().PressNextStep();
        return kGoing;
      case kStateTrading:
        return kTrading;
      case kStateLoggedOut:
        // Still waiting (the fields stay disabled), or the sequence ended with its text on the page.
        return panel.LoginPage().FieldsEnabled() ? kEnded : kGoing;
      default:
        return kGoing;
    }
  }
  bool loginPressed_ = false;
};

// The demo account typed in: the customer number, the password on the soft keypad.
void TypeLogin(TTradePanel& panel) {
  panel.OrderEntry().SetText(TradeCtl::XPEdit4, kInvestor);
  for (const char* p = kPassword; *p; ++p) {
    panel.LoginPage().PasswordEntered();
    panel.LoginPage().PressKeypadButton(int(panel.LoginPage().KeypadDigits().find(*p)));
  }
}

TEST_F(EndToEndTrade, DemoAccountLogsInThroughTheStatementToTheTradingTab) {
  std::set<int> statesSeen;
  int lastState = -1;
  std::string lastLabel;
  std::string userFolder, statementText;
  bool loginPressed = false, panelShown = false;
  int contracts = 0;
  std::vector<std::string> positionRow;
  std::string orderContract, fillContract;
  bool positionSubscribed = false;
  bool closeLoaded = false, cancelSent = false;
  int ordersListed = 0;
  std::string loadedContract, loadedVolume, buyHint, liveAsk;
  STKPTR tradeInstrument(255, 255, STKPTR::kNone);
  const std::string failure = RunLoggedIn([&](TMFrame& frame, TMultiViewMain&) {
    auto* panel = dynamic_cast<TTradePanel*>(frame.Trading());
    if (!panel) return false;
    userFolder = Context().Settings().userFolder;
    if (!loginPressed) {
      // The 交易 button is down from the start: the panel is on screen with its login page.
      panelShown = panel->Widget()->isVisible();
      if (!panelShown || panel->LoginPage().ServerCount() == 0) return false;
      TypeLogin(*panel);
      loginPressed = true;
      panel->LoginPage().PressLogin();
      return false;
    }
    statesSeen.insert(panel->State());
    lastState = panel->State();
    lastLabel = panel->LoginPage().StatusText();
    switch (panel->State()) {
      case kStateStatement:
        statementText = panel->LoginPage().MessageText();
        [[fallthrough]];
      case kStateCustomerText:
      case kStateBrokerNote:
      case kStateNotice:
        panel->LoginPage().PressNextStep();
        return false;
      case kStateTrading: {
        contracts = panel->Library().Contracts().Count();
        // The demo book's position, its resting closing order and the subscription of its contract;
        // F1 lists the cancellable orders only (the account's default filter), so not the filled one.
        // A double click on the position loads its close into the order panel; 全部撤单 then
        // cancels the resting order, which leaves the list.
        if (!closeLoaded) {
          TXPListView& positions = panel->ListsPart().Views().XPListView3();
          TXPListView& orders = panel->ListsPart().Views().XPListView1();
          TXPListView& fills = panel->ListsPart().Views().XPListView2();
          if (positions.ItemCount() == 0 || orders.ItemCount() == 0 || panel->SessionTables().orders.GetCount() < 2 ||
              fills.ItemCount() == 0 || panel->PositionCount() == 0)
            return false;
          ordersListed = orders.ItemCount();
          fillContract = fills.Item(0)->SubItem(0);
          positionRow = {positions.Item(0)->Caption()};
          for (int c = 0; c < 5; ++c) positionRow.push_back(positions.Item(0)->SubItem(c));
          orderContract = orders.Item(0)->SubItem(0);
          const STKPTR stock = panel->PositionStock(0);
          const EArray<STKMS>* subscribed = frame.Connection().RealtimeClient() ? frame.Connection().RealtimeClient()->Subscription() : nullptr;
          for (int i = 0; subscribed && i < subscribed->GetCount(); ++i)
            positionSubscribed = positionSubscribed || (subscribed->GetAt(i).market == stock.market &&
                                                        subscribed->GetAt(i).index == stock.index);
          if (!positionSubscribed) return false;
          positions.SetItemIndex(0);
          positions.OnLButtonDblClk(1, 1);
          const OrderEntryValues& entry = panel->OrderEntry().Panels().Active();
          loadedContract = entry.contract;
          loadedVolume = entry.volume;
          tradeInstrument = frame.tradeInstrument;
          closeLoaded = true;
          panel->OrderEntry().OnOrderCancelAllClick();
        }
        for (const std::string& r : trade_->Requests()) cancelSent = cancelSent || r.rfind("6022", 0) == 0;
        const CContractInfo* contract = panel->Library().FindContract(loadedContract);
        if (!cancelSent || !contract) return false;
        // The panel's buy price follows the contract's live ask.
        buyHint = panel->OrderEntry().Panels().simple.buyHint;
        const ContractQuote quote = LiveContractQuote(Context().Markets(), *contract);
        liveAsk = PanelHintText(quote.ask, quote.decimals);
        return buyHint == liveAsk;
      }
      case kStateLoggedOut:
        // Still waiting (the fields stay disabled), or the sequence ended with its text on the page.
        return panel->LoginPage().FieldsEnabled();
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
  // The demo account's long of 3 lots held from before today and 1 bought today, one lot offered
  // for closing.
  ASSERT_EQ(positionRow.size(), 6u);
  EXPECT_FALSE(positionRow[0].empty());
  EXPECT_EQ(positionRow[1], "买");
  EXPECT_EQ(positionRow[3], "4");
  EXPECT_EQ(positionRow[4], "3");
  EXPECT_EQ(ordersListed, 1) << "F1 lists the resting order alone";
  EXPECT_EQ(orderContract, positionRow[0]);
  EXPECT_EQ(fillContract, positionRow[0]);
  EXPECT_TRUE(positionSubscribed);
  EXPECT_EQ(loadedContract, positionRow[0]) << "the double click fills the order panel";
  EXPECT_EQ(loadedVolume, positionRow[4]);
  EXPECT_NE(tradeInstrument.market, 255) << "the frame follows the panel's contract";
  EXPECT_TRUE(cancelSent) << "全部撤单 cancels the resting order";
  EXPECT_EQ(buyHint, liveAsk);
  bool confirmed = false;
  for (const std::string& r : trade_->Requests()) confirmed = confirmed || r.find("6071") != std::string::npos;
  EXPECT_TRUE(confirmed);
  // The close kept the docked panel's height for the account and the user.
  ASSERT_FALSE(userFolder.empty());
  EXPECT_GE(plat::IniGetInt(userFolder + kInvestor + "/Consign.ini", "UI", "WndHeight", 0), 214);
}

// A condition order on a demo contract that holds on any price fires on the live feed and shows
// in the triggered history; one that never holds is left, and the next login lists it on the
// review page before the automatic orders are switched on again.
TEST_F(EndToEndTrade, ConditionOrderFiresOnTheFeedAndTheNextLoginReviewsTheRest) {
  enum class Step { Login, Place, WaitFire, Relogin, Review, Done } step = Step::Login;
  std::string code, history, failureAt;
  int reviewRows = 0, logins = 0;
  bool enabledAfterReview = false, reopened = false;
  const std::string failure = RunLoggedIn([&](TMFrame& frame, TMultiViewMain&) {
    auto* panel = dynamic_cast<TTradePanel*>(frame.Trading());
    if (!panel) return false;
    if (!panel->Widget()->isVisible() && step == Step::Relogin && !reopened) {
      reopened = true;
      frame.Commands()->TradingItem();
    }
    if (!panel->Widget()->isVisible() || panel->LoginPage().ServerCount() == 0) return false;
    auto login = [&] {
      TypeLogin(*panel);
      ++logins;
      panel->LoginPage().PressLogin();
    };
    switch (panel->State()) {
      case kStateStatement:
      case kStateCustomerText:
      case kStateBrokerNote:
      case kStateNotice:
        panel->LoginPage().PressNextStep();
        return false;
      case kStateLoggedOut:
        if ((step == Step::Login || step == Step::Relogin) && panel->LoginPage().FieldsEnabled()) {
          login();
          step = step == Step::Login ? Step::Place : Step::Review;
        }
        return false;
      case kStateReview:
        if (step != Step::Review) return false;
        reviewRows = panel->Stops().ReviewPage()->RowCount();
        panel->ConfirmLoginReview();
        enabledAfterReview = panel->Session().AutoOrders();
        step = Step::Done;
        return true;
      default:
        break;
    }
    if (panel->State() != kStateTrading) return false;
    TConditionEditor* editor = panel->Stops().ConditionPages()->Panel18;
    if (step == Step::Place) {
      if (panel->Library().Contracts().Count() == 0) return false;
      code = plat::FieldToUtf8(panel->Library().Contracts().Data()[0].ContractCode, 8);
      for (int compare : {0, 1}) {   // ">= 0.01" always holds, "<= 0.01" never
        editor->ResetEditor();
        editor->XPComboBox6->SetText(code);
        editor->XPEdit15->SetText("1");
        editor->XPComboBox4->SetItemIndex(compare);
        editor->XPPriceEdit1->SetText("0.01");
        editor->PlaceOrder();
      }
      if (panel->ConditionOrderCount() != 2) failureAt = "placing";
      step = Step::WaitFire;
      return !failureAt.empty();
    }
    if (step == Step::WaitFire) {
      if (panel->ConditionOrderCount() != 1) return false;
      panel->Stops().ConditionPages()->ShowTab(2);
      for (const auto& row : panel->Stops().ConditionPages()->ListRows()) history += row[2] + "\n";
      // Closed with its question answered, then logged in again.
      plat::MessageBoxResponder previous =
          plat::SetMessageBoxResponder([](const plat::MessageBoxRequest&) { return int(plat::IDYES); });
      panel->OnTradeCloseClick(true);
      plat::SetMessageBoxResponder(std::move(previous));
      step = Step::Relogin;
    }
    return false;
  });
  EXPECT_EQ(failure, "");
  EXPECT_EQ(failureAt, "");
  ASSERT_FALSE(code.empty());
  EXPECT_NE(history.find(code + "(最新价) >= 0.01"), std::string::npos) << history;
  EXPECT_EQ(history.find("<="), std::string::npos) << history;
  EXPECT_EQ(logins, 2);
  EXPECT_EQ(reviewRows, 1);
  EXPECT_TRUE(enabledAfterReview);
}

// The panel floats and docks again; a stop-loss set just below the live price of a demo position
// fires on the feed's quotes and its closing order reaches the back end.
TEST_F(EndToEndTrade, PanelFloatsAndDocksAndAStopLossSendsItsClosingOrder) {
  std::string code, orderRequest;
  double stopPrice = 0;
  int itemsLeft = -1, positionIndex = -1;
  bool floated = false, dockedAgain = false, autoOrders = false;
  std::chrono::steady_clock::time_point lastArmed;
  const std::string failure = RunLoggedIn([&](TMFrame& frame, TMultiViewMain&) {
    auto* panel = dynamic_cast<TTradePanel*>(frame.Trading());
    if (!panel) return false;
    if (code.empty()) {
      const Walk walk = StepLogin(*panel);
      if (walk == kEnded) return true;
      autoOrders = panel->Session().AutoOrders();
      if (walk != kTrading || !autoOrders) return false;
      // The float button floats the panel over the frame and docks it again.
      panel->OnTradeFloatClick(true);
      floated = !panel->OrderEntry().Docked() && panel->Widget()->isVisible();
      panel->OnTradeFloatClick(true);
      dockedAgain = panel->OrderEntry().Docked();
      // The demo book's long position.
      for (int i = 0; i < panel->SessionTables().positions.GetCount() && code.empty(); ++i) {
        const InvestorPosition_Lite& p = panel->SessionTables().positions.GetAt(i);
        if (p.PosiDirection == '2' && !p.stock.IsEmpty() && p.Volume > p.FrozenVolume) {
          code.assign(p.ContractCode, strnlen(p.ContractCode, sizeof p.ContractCode));
          positionIndex = i;
        }
      }
      if (code.empty()) return false;
      const std::string consign = panel->Library().AccountFile("Consign.ini");
      plat::IniWriteInt(consign, "Script", "StopTrigger", 1);
      panel->Stops().LoadStopWiring(consign);
    }
    for (const std::string& r : trade_->Requests())
      if (r.rfind("6021|", 0) == 0 && r.find("|" + code + "|") != std::string::npos) orderRequest = r;
    InvestorPosition_Lite& position = panel->SessionTables().positions.GetData()[positionIndex];
    if (!orderRequest.empty()) {
      itemsLeft = CountStopItems(position);
      return true;
    }
    // One tick below the live price; the user moves it up again while the walk climbs away.
    const auto now = std::chrono::steady_clock::now();
    const bool waiting = CountStopItems(position) > 0 && now - lastArmed > std::chrono::seconds(5);
    if ((stopPrice == 0 || waiting) && PositionLastPrice(Context().Markets(), position) > 0) {
      const CContractInfo* info = panel->Library().FindContract(code);
      const double live = PositionLastPrice(Context().Markets(), position);
      if (!info || live <= 0) return false;
      if (position.stops) position.stops->items.RemoveAll();
      stopPrice = live - info->PriceTick;
      AddStopItem(Context().Markets(), panel->SessionTables().positions, position, 1, stopPrice, 0, 0, 0, 0);
      lastArmed = now;
    }
    return false;
  });
  EXPECT_EQ(failure, "") << code << " stop " << stopPrice << ", auto orders " << autoOrders;
  EXPECT_TRUE(floated);
  EXPECT_TRUE(dockedAgain);
  ASSERT_FALSE(code.empty());
  EXPECT_NE(orderRequest, "");
  EXPECT_EQ(itemsLeft, 0) << "the fired item is gone";
}

// A transfer from the bank to the futures account, asked for on the bank page's widgets, shows
// the back end's success in the page's notice.
TEST_F(EndToEndTrade, BankToFuturesTransferFromTheBankPageShowsItsResult) {
  enum class Step { Login, Open, Transfer, Wait } step = Step::Login;
  std::string notice, bankItem;
  const std::string failure = RunLoggedIn([&](TMFrame& frame, TMultiViewMain&) {
    auto* panel = dynamic_cast<TTradePanel*>(frame.Trading());
    if (!panel || !panel->Widget()->isVisible() || panel->LoginPage().ServerCount() == 0) return false;
    switch (panel->State()) {
      case kStateStatement:
      case kStateCustomerText:
      case kStateBrokerNote:
      case kStateNotice:
        panel->LoginPage().PressNextStep();
        return false;
      case kStateLoggedOut:
        if (step == Step::Login && panel->LoginPage().FieldsEnabled()) {
          TypeLogin(*panel);
          panel->LoginPage().PressLogin();
          step = Step::Open;
        }
        return false;
      default:
        break;
    }
    if (step == Step::Open) {
      if (panel->State() != kStateTrading || panel->SessionTables().banks.GetCount() == 0) return false;
      panel->OrderEntry().TreeNodeChanged(9);   // ￥ 银期转帐
      step = Step::Transfer;
      return false;
    }
    if (panel->State() != kStateBankTab) return false;
    BankTabWidgets& w = panel->BankPage().Widgets();
    if (step == Step::Transfer) {
      if (!w.PanelBank->isVisible() || w.XPComboBoxBank->count() == 0) return false;
      bankItem = w.XPComboBoxBank->itemText(0).toStdString();
      w.XPComboBoxBank->setCurrentIndex(0);
      w.XPEditBank1->setText("fund");
      emit w.XPEditBank1->textEdited("fund");
      w.XPEditBank2->setText("bank");
      emit w.XPEditBank2->textEdited("bank");
      w.XPPriceEditBank2->setText("500");
      emit w.XPPriceEditBank2->textEdited("500");
      w.XPButtonBank1->click();
      step = Step::Wait;
      return false;
    }
    notice = w.LabelBankNotice->text().toStdString();
    return notice.find("成功") != std::string::npos || notice.find("失败") != std::string::npos;
  });
  EXPECT_EQ(failure, "") << notice;
  EXPECT_NE(bankItem.find("模拟银行"), std::string::npos) << bankItem;
  EXPECT_NE(notice.find("成功"), std::string::npos) << notice;
  bool sent = false;
  for (const std::string& r : trade_->Requests()) sent = sent || r.rfind("4004", 0) == 0;
  EXPECT_TRUE(sent);
}

// An order typed into the order panel and sent with 买开仓 is checked, reaches the back end, and
// its lines are in the demo account's trade log of the day.
TEST_F(EndToEndTrade, AnOrderTypedIntoTheOrderPanelReachesTheBackEndAndTheTradeLog) {
  std::string code, request, log;
  bool sent = false;
  const std::string failure = RunLoggedIn([&](TMFrame& frame, TMultiViewMain&) {
    auto* panel = dynamic_cast<TTradePanel*>(frame.Trading());
    if (!panel) return false;
    if (!sent) {
      const Walk walk = StepLogin(*panel);
      if (walk == kEnded) return true;
      if (walk != kTrading) return false;
      // A tradable contract with a live ask; the standard panel's fields as the user types them.
      const ContractTable& table = panel->Library().Contracts();
      double ask = 0;
      int decimals = 2;
      for (int i = 0; i < table.Count() && ask <= 0; ++i) {
        const ContractQuote q = LiveContractQuote(Context().Markets(), table.Data()[i]);
        if (q.ask <= 0) continue;
        ask = q.ask;
        decimals = q.decimals;
        code.assign(table.Data()[i].ContractCode, strnlen(table.Data()[i].ContractCode, 8));
      }
      if (ask <= 0) return false;
      panel->Parameters().Options().SimpleUI = 0;
      panel->OrderEntry().Panels().simpleUI = false;
      ITradingKeys& keys = panel->OrderEntry();
      keys.SetText(TradeCtl::ComboBox1, code);
      panel->OrderEntry().MainContractChanged();
      panel->OrderEntry().MainContractLeft(true);
      keys.SetText(TradeCtl::XPEdit1, "1");
      keys.SetText(TradeCtl::XPEdit2, PanelPriceText(ask, decimals));
      // The order's confirmation is answered yes; every other box keeps the run's answers.
      plat::SetMessageBoxResponder([](const plat::MessageBoxRequest& r) -> int {
        if (r.text.rfind("退出金融投资分析系统", 0) == 0) return plat::IDYES;
        return (r.flags & plat::MB_YESNO) == plat::MB_YESNO && r.text.find("买") != std::string::npos ? plat::IDYES
                                                                                                    : plat::IDNO;
      });
      keys.PressOrderButton(TradeCtl::XPButton32);
      sent = true;
      return false;
    }
    for (const std::string& r : trade_->Requests())
      if (r.rfind("6021|", 0) == 0 && r.find("|" + code + "|") != std::string::npos) request = r;
    if (request.empty()) return false;
    const std::string path = panel->Library().AccountDir() + "tradelog/" + panel->Library().TradeDate() + "traderec.txt";
    const auto bytes = plat::ReadFileBytes(path, 1 << 20);
    log = bytes ? plat::GbkToUtf8(std::string(bytes->begin(), bytes->end())) : std::string();
    return log.find(code) != std::string::npos;
  });
  EXPECT_EQ(failure, "") << code << "\n" << log;
  EXPECT_NE(request, "") << "the order reached the back end";
  EXPECT_NE(log.find(code), std::string::npos) << log;
}

// A position opened from the order panel with 买开仓 at the live ask and closed again with 卖平今 or
// 卖平仓 for the same lots: both orders reach the back end and the position list follows.
TEST_F(EndToEndTrade, APositionOpenedFromTheOrderPanelIsClosedAgain) {
  std::string code;
  int phase = 0, held = -1, before = 0, opened = -1, closed = -1;
  std::vector<std::string> orders;
  int decimals = 2;
  const auto longLots = [&](TTradePanel& panel) {
    int lots = 0;
    for (int i = 0; i < panel.SessionTables().positions.GetCount(); ++i) {
      const InvestorPosition_Lite& p = panel.SessionTables().positions.GetAt(i);
      if (p.PosiDirection == '2' && std::string(p.ContractCode, strnlen(p.ContractCode, sizeof p.ContractCode)) == code)
        lots += p.Volume;
    }
    return lots;
  };
  const auto send = [&](TTradePanel& panel, TradeCtl button, double price) {
    ITradingKeys& keys = panel.OrderEntry();
    keys.SetText(TradeCtl::ComboBox1, code);
    panel.OrderEntry().MainContractChanged();
    panel.OrderEntry().MainContractLeft(true);
    keys.SetText(TradeCtl::XPEdit1, "1");
    keys.SetText(TradeCtl::XPEdit2, PanelPriceText(price, decimals));
    keys.PressOrderButton(button);
  };
  const auto sentOrders = [&] {
    std::vector<std::string> found;
    for (const std::string& r : trade_->Requests())
      if (r.rfind("6021|", 0) == 0 && r.find("|" + code + "|") != std::string::npos) found.push_back(r);
    return found;
  };
  const std::string failure = RunLoggedIn([&](TMFrame& frame, TMultiViewMain&) {
    auto* panel = dynamic_cast<TTradePanel*>(frame.Trading());
    if (!panel) return false;
    if (phase == 0) {
      const Walk walk = StepLogin(*panel);
      if (walk == kEnded) return true;
      if (walk != kTrading) return false;
      const ContractTable& table = panel->Library().Contracts();
      double ask = 0;
      for (int i = 0; i < table.Count() && ask <= 0; ++i) {
        const ContractQuote q = LiveContractQuote(Context().Markets(), table.Data()[i]);
        if (q.ask <= 0 || q.bid <= 0) continue;
        ask = q.ask;
        decimals = q.decimals;
        code.assign(table.Data()[i].ContractCode, strnlen(table.Data()[i].ContractCode, 8));
      }
      if (ask <= 0) return false;
      before = longLots(*panel);
      panel->Parameters().Options().SimpleUI = 0;
      panel->OrderEntry().Panels().simpleUI = false;
      // Every order's confirmation is answered yes, as is the exit.
      plat::SetMessageBoxResponder([](const plat::MessageBoxRequest& r) -> int {
        if (r.text.rfind("退出金融投资分析系统", 0) == 0) return plat::IDYES;
        const bool order = r.text.find("买") != std::string::npos || r.text.find("卖") != std::string::npos;
        return (r.flags & plat::MB_YESNO) == plat::MB_YESNO && order ? plat::IDYES : plat::IDNO;
      });
      send(*panel, TradeCtl::XPButton32, ask);
      phase = 1;
      return false;
    }
    if (phase == 1) {
      if (longLots(*panel) != before + 1) return false;
      opened = longLots(*panel);
      const CContractInfo* info = panel->Library().FindContract(code);
      if (!info) return true;
      const ContractQuote q = LiveContractQuote(Context().Markets(), *info);
      if (q.bid <= 0) return false;
      const std::string exchange(info->ExchangeCode, strnlen(info->ExchangeCode, 8));
      const bool today = NeedCloseToday(panel->Library().Table(), exchange.c_str());
      send(*panel, today ? TradeCtl::XPButton2 : TradeCtl::XPButton35, q.bid);
      phase = 2;
      return false;
    }
    held = longLots(*panel);
    if (held != before) return false;
    closed = held;
    orders = sentOrders();
    return true;
  });
  EXPECT_EQ(failure, "") << code << " phase " << phase << " held " << held << " before " << before;
  EXPECT_EQ(opened, before + 1) << "the position list shows the opened lot";
  EXPECT_EQ(closed, before) << "and drops it after the close";
  ASSERT_EQ(orders.size(), 2u) << code;
}

// A stop item set on the demo position is written to the position's .sto file, and after a
// restart the login reads it back: the review page lists it before automatic orders resume.
TEST_F(EndToEndTrade, AStopItemOnTheDemoPositionSurvivesARestart) {
  std::string code, file;
  double stopPrice = 0;
  bool saved = false;
  const auto demoLong = [&](TTradePanel& panel) -> InvestorPosition_Lite* {
    for (int i = 0; i < panel.SessionTables().positions.GetCount(); ++i) {
      InvestorPosition_Lite& p = panel.SessionTables().positions.GetData()[i];
      const std::string c(p.ContractCode, strnlen(p.ContractCode, sizeof p.ContractCode));
      if (p.PosiDirection == '2' && !p.stock.IsEmpty() && (code.empty() || c == code)) return &p;
    }
    return nullptr;
  };
  std::string failure = RunLoggedIn([&](TMFrame& frame, TMultiViewMain&) {
    auto* panel = dynamic_cast<TTradePanel*>(frame.Trading());
    if (!panel) return false;
    const Walk walk = StepLogin(*panel);
    if (walk == kEnded) return true;
    if (walk != kTrading) return false;
    InvestorPosition_Lite* position = demoLong(*panel);
    if (!position || PositionLastPrice(Context().Markets(), *position) <= 0) return false;
    code.assign(position->ContractCode, strnlen(position->ContractCode, sizeof position->ContractCode));
    const CContractInfo* info = panel->Library().FindContract(code);
    if (!info) return true;
    // Far below the market, so the feed cannot reach it while the test runs.
    stopPrice = PositionLastPrice(Context().Markets(), *position) - 50 * info->PriceTick;
    const std::string account = panel->Library().AccountDir();
    saved = AddStopItem(Context().Markets(), panel->SessionTables().positions, *position, 1, stopPrice, 0, 0, 0, 0) &&
            SaveStopStore(panel->SessionTables().positions, position, account, nullptr) == 0;
    file = StopStoreFile(account, *position);
    return true;
  });
  ASSERT_EQ(failure, "");
  ASSERT_TRUE(saved) << code;
  const auto bytes = plat::ReadFileBytes(file);
  ASSERT_TRUE(bytes.has_value()) << file;
  EXPECT_EQ(bytes->substr(0, 7), "zkstop2");
  EXPECT_EQ(bytes->size(), 8u + 56u) << "the magic and one item";

  loginPressed_ = false;
  int reviewRows = -1;
  double reloaded = 0;
  failure = RunLoggedIn([&](TMFrame& frame, TMultiViewMain&) {
    auto* panel = dynamic_cast<TTradePanel*>(frame.Trading());
    if (!panel) return false;
    if (panel->State() == kStateReview) {
      reviewRows = panel->Stops().ReviewPage()->RowCount();
      if (InvestorPosition_Lite* position = demoLong(*panel); position && position->stops &&
                                                              position->stops->items.GetCount() > 0)
        reloaded = position->stops->items.GetAt(0).stopLoss;
      panel->ConfirmLoginReview();
      return true;
    }
    return StepLogin(*panel) != kGoing;
  });
  EXPECT_EQ(failure, "");
  EXPECT_GE(reviewRows, 1) << "the login stops to review the stop item";
  EXPECT_NEAR(reloaded, stopPrice, 1e-6);
}

}  // namespace
}  // namespace zenterm
