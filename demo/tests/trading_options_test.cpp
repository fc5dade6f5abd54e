// zenterm's trading panel takes what its parameters dialog and the account's settings say while
// the session runs: 确定 hands the options to the stop engine and the order scripts at once, each
// order page keeps its own filter, and new orders start with the account's 保值 choice.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QRadioButton>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "analysis/controls/button_control.h"
#include "analysis/controls/xp_button.h"
#include "analysis/controls/xp_check.h"
#include "analysis/controls/xp_combo.h"
#include "analysis/controls/xp_edits.h"
#include "analysis/controls/xp_list_view.h"
#include "analysis/core/market_registry.h"
#include "analysis/core/user_settings.h"
#include "analysis/trading/contract_table.h"
#include "analysis/trading/stop_store.h"
#include "analysis/trading/trade_condition_stops.h"
#include "analysis/trading/trade_library.h"
#include "analysis/trading/trade_list_draw.h"
#include "analysis/trading/trade_list_layout.h"
#include "analysis/trading/trade_list_views.h"
#include "analysis/trading/trade_order_panel.h"
#include "analysis/trading/trade_params_dialog.h"
#include "analysis/trading/trade_session_flow.h"
#include "demo/tests/trading_session_fixture.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "platform/modal_form.h"
#include "platform/profile.h"

namespace zenterm {
namespace {

class TradingOptions : public TradingSession {
 protected:
  // The dialog opened from the function tree, as a click on 参数设置 opens it; edit sets its
  // controls before 确定 is pressed.
  static void ChangeOptions(TTradePanel& panel, const std::function<void(TOptionDlg&)>& edit) {
    plat::ModalFormResponder previous = plat::SetModalFormResponder([&](QDialog& form) -> int {
      auto* dialog = dynamic_cast<TOptionDlg*>(&form);
      if (!dialog) return previous ? previous(form) : plat::mrCancel;
      edit(*dialog);
      dialog->XPButton1->Perform(plat::BM_CLICK, 0, 0);
      return dialog->result();
    });
    panel.Widget()->findChild<QListWidget*>("XPTreeView1")->setCurrentRow(7);
    plat::SetModalFormResponder(std::move(previous));
  }
  static void Tick(TXPCheckBox* box, bool on) {
    if (box->Checked() != on) box->Perform(plat::BM_CLICK, 0, 0);
  }
  // The demo book's long position with lots to close, or -1.
  static int LongPosition(TTradePanel& panel) {
    for (int i = 0; i < panel.SessionTables().positions.GetCount(); ++i) {
      const InvestorPosition_Lite& p = panel.SessionTables().positions.GetAt(i);
      if (p.PosiDirection == '2' && !p.stock.IsEmpty() && p.Volume > p.FrozenVolume + 1) return i;
    }
    return -1;
  }
  // The prices of the orders for the contract the back end took since `from`.
  std::vector<double> OrderPricesSince(std::size_t from, const std::string& code) const {
    std::vector<double> prices;
    for (const std::string& r : RequestsSince(from)) {
      if (r.rfind("6021|", 0) != 0 || r.find("|" + code + "|") == std::string::npos) continue;
      std::vector<std::string> f;
      for (std::size_t at = 0, bar; (bar = r.find('|', at)) != std::string::npos; at = bar + 1) f.push_back(r.substr(at, bar - at));
      if (f.size() > 7) prices.push_back(std::atof(f[7].c_str()));
    }
    return prices;
  }
};

// Every option of the second tab reaches the stop engine and the scripts on 确定; a stop-loss then
// fires on one quote whose bid reaches it (one tick, bid and ask) and goes at its own price, and a
// quick close goes three ticks below the bid, all in the same session.
TEST_F(TradingOptions, TheDialogsOptionsActInTheOpenSession) {
  enum class Step { Ready, StopFired, Closed } step = Step::Ready;
  std::string code;
  double level = 0, tick = 0, bid = 0;
  std::vector<double> stopPrices, closePrices;
  std::size_t from = 0;
  int waited = 0, positionIndex = -1;
  StopEngineSettings stops;
  OrderScriptSettings scripts;
  const std::string failure = RunTrading([&](TMFrame&, TMultiViewMain&, TTradePanel& panel) {
    switch (step) {
      case Step::Ready: {
        positionIndex = LongPosition(panel);
        if (!panel.Session().AutoOrders() || positionIndex < 0) return false;
        const InvestorPosition_Lite& p = panel.SessionTables().positions.GetAt(positionIndex);
        code.assign(p.ContractCode, strnlen(p.ContractCode, sizeof p.ContractCode));
        const CContractInfo* contract = panel.Library().FindContract(code);
        if (!contract || LiveContractQuote(Context().Markets(), *contract).bid <= 0) return false;
        ChangeOptions(panel, [](TOptionDlg& d) {
          d.XPEdit12->SetText("1");      // 连续 1 笔 triggers a stop-loss
          d.XPComboBox2->SetItemIndex(1);   // on the bid and ask
          d.XPEdit4->SetText("3");
          d.XPComboBox3->SetItemIndex(0);
          Tick(d.XPCheckBox5, true);     // 止损时以止损价下单
          Tick(d.XPCheckBox8, true);
          Tick(d.XPCheckBox1, true);
          d.XPEdit6->SetText("3");       // quick operations: three ticks off the best price
          Tick(d.XPCheckBox4, true);
          d.XPEdit7->SetText("7");
          Tick(d.XPCheckBox20, false);
          Tick(d.XPCheckBox19, true);
          Tick(d.XPCheckBox21, true);
          d.XPEdit2->SetText("2");
          Tick(d.XPCheckBox22, true);
          d.XPEdit3->SetText("9");
          Tick(d.XPCheckBox23, false);
          Tick(d.XPCheckBox24, true);
        });
        stops = panel.Stops().StopSettings();
        scripts = panel.Scripts().ScriptSettings();
        // A stop-loss well below the market, and one quote whose bid alone reaches it.
        tick = contract->PriceTick;
        const ContractQuote live = LiveContractQuote(Context().Markets(), *contract);
        level = std::floor(live.bid / tick - 40) * tick;
        InvestorPosition_Lite& held = panel.SessionTables().positions.GetData()[positionIndex];
        if (!AddStopItem(Context().Markets(), panel.SessionTables().positions, held, 1, level, 0, 0, 0, 0)) return true;
        const TMarketData* market = Context().Markets().GetMarket(held.stock.market);
        const double divisor = market->nameTable[held.stock.index].priceDivisor;
        RealQuote quote = market->quotes[held.stock.index];
        quote.bids[0].price = std::uint32_t(std::lround((level - tick) * divisor));
        from = trade_->Requests().size();
        panel.StopOrderEngine(held.stock, quote);
        step = Step::StopFired;
        return false;
      }
      case Step::StopFired: {
        stopPrices = OrderPricesSince(from, code);
        if (stopPrices.empty() && ++waited < 100) return false;
        positionIndex = LongPosition(panel);
        const CContractInfo* contract = panel.Library().FindContract(code);
        if (positionIndex < 0 || !contract) return true;
        from = trade_->Requests().size();
        bid = LiveContractQuote(Context().Markets(), *contract).bid;
        panel.ListsPart().OnQuickOpClick(true, QuickOp::Close, {positionIndex});
        step = Step::Closed;
        waited = 0;
        return false;
      }
      case Step::Closed:
        closePrices = OrderPricesSince(from, code);
        return !closePrices.empty() || ++waited >= 100;
    }
    return true;
  });
  EXPECT_EQ(failure, "") << "at step " << int(step);
  EXPECT_EQ(stops.trigger, 1);
  EXPECT_EQ(stops.triggerMethodL, 1);
  EXPECT_EQ(stops.triggerP, 3);
  EXPECT_EQ(stops.triggerMethodP, 0);
  EXPECT_TRUE(stops.lossAtPrice);
  EXPECT_TRUE(stops.profitAtPrice);
  EXPECT_EQ(scripts.priceOffset[0], 3);
  EXPECT_EQ(scripts.priceOffset[1], 2);
  EXPECT_EQ(scripts.timeOut[0], 7);
  EXPECT_EQ(scripts.timeOut[1], 9);
  EXPECT_FALSE(scripts.reInputOrder[0]);
  EXPECT_FALSE(scripts.reInputOrder[1]);
  EXPECT_TRUE(scripts.actionOnLimit[0]);
  EXPECT_TRUE(scripts.actionOnLimit[1]);
  ASSERT_EQ(stopPrices.size(), 1u) << "the stop-loss fires on the one quote";
  EXPECT_NEAR(stopPrices[0], level, tick / 10) << "at the stop-loss price";
  ASSERT_FALSE(closePrices.empty()) << "the quick close sends";
  for (double price : closePrices) EXPECT_NEAR(price, bid - 3 * tick, tick / 10) << "bid " << bid;
}

// OrderTag 1: F1 lists every order and F2 the cancellable ones; the filter chosen on one page is
// that page's own, and 退出 keeps the last choice. Venture 0: both panels start with 保值 ticked.
TEST_F(TradingOptions, EachOrderPageKeepsItsFilterAndNewOrdersStartHedged) {
  // The account's own settings, there before its first login.
  std::string account;
  beforeLogin = [&] {
    account = Context().Settings().userFolder + kDemoInvestor + "/Consign.ini";
    EXPECT_TRUE(plat::MakeDirs(Context().Settings().userFolder + kDemoInvestor));
    EXPECT_TRUE(plat::IniWriteInt(account, "UI", "OrderTag", 1));
    EXPECT_TRUE(plat::IniWriteInt(account, "Config", "Venture", 0));
  };
  enum class Step { F1, F2, F2All, F1Again, F1Cancellable, F2Again } step = Step::F1;
  std::vector<int> rows;   // the order list's rows at each step
  std::vector<std::string> filters;
  bool hedgeMain = false, hedgeSimple = false;
  const std::string failure = RunTrading([&](TMFrame&, TMultiViewMain&, TTradePanel& panel) {
    TradeListViews& l = panel.ListsPart().Views();
    QListWidget* tree = panel.Widget()->findChild<QListWidget*>("XPTreeView1");
    auto record = [&] {
      rows.push_back(l.XPListView1().ItemCount());
      filters.push_back(l.XPRadioButton2->isChecked() ? "可撤单" : "全部");
    };
    switch (step) {
      case Step::F1: {
        if (panel.SessionTables().orders.GetCount() < 2 || l.XPListView1().ItemCount() == 0) return false;
        auto* main = panel.Widget()->findChild<TCheckBox*>("CheckBox4");
        auto* simple = panel.Widget()->findChild<TCheckBox*>("CheckBox1004");
        hedgeMain = main && main->Checked();
        hedgeSimple = simple && simple->Checked();
        record();
        tree->setCurrentRow(1);   // F2 当日委托
        step = Step::F2;
        return false;
      }
      case Step::F2:
        record();
        Click(*l.XPRadioButton1);   // 全部
        step = Step::F2All;
        return false;
      case Step::F2All:
        record();
        tree->setCurrentRow(0);
        step = Step::F1Again;
        return false;
      case Step::F1Again: {
        record();
        // The side tab's lower half is 可撤单.
        QWidget* side = l.Area().OwnerDrawPanel2;
        Click(*side, QPointF(kSideTabWidth / 2.0, side->height() * 3 / 4.0));
        step = Step::F1Cancellable;
        return false;
      }
      case Step::F1Cancellable:
        record();
        tree->setCurrentRow(1);
        step = Step::F2Again;
        return false;
      case Step::F2Again:
        record();
        return true;
    }
    return true;
  });
  EXPECT_EQ(failure, "") << "at step " << int(step);
  EXPECT_TRUE(hedgeMain);
  EXPECT_TRUE(hedgeSimple);
  // The demo book: one order filled, one resting.
  EXPECT_EQ(rows, (std::vector<int>{2, 1, 2, 2, 1, 2}));
  EXPECT_EQ(filters, (std::vector<std::string>{"全部", "可撤单", "全部", "全部", "可撤单", "全部"}));
  EXPECT_EQ(plat::IniGetInt(account, "UI", "OrderTag", -1), 10);
}

}  // namespace
}  // namespace zenterm
