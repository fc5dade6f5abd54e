#include "analysis/trading/tests/trade_panel_fixture.h"

namespace zenterm {
namespace {

// ---- The centre site, the options dialog, the order panels and the pages made late

// A suite of its own: the fixture of each file is its own type.
class TradePanelOptionsTest : public TradePanelTest {
 protected:
  // 参数设置 from the tree, the options dialog answered by `answer`, whose result closes it.
  void RunOptionsDialog(const std::function<int(TOptionDlg&)>& answer) {
    const auto previous =
        plat::SetModalFormResponder([&](QDialog& form) { return answer(static_cast<TOptionDlg&>(form)); });
    bool allow = true;
    panel->OrderEntry().TreeNodeChanging(7, allow);   // 参数设置
    plat::SetModalFormResponder(previous);
  }
};

TEST_F(TradePanelOptionsTest, CentreSiteOpensOncePerTradeDateWithAnEncodedAddress) {
  std::vector<std::string> opened;
  plat::testhooks::SetDesktopOpener([&](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  tradeLibrary.Table().QueryCFMMC = [] {
    CZentrikCfmmcField account{};
    std::strcpy(account.CompanyId, "0001");
    std::strcpy(account.UserId, "8001");
    account.KeyId = 3;
    std::strcpy(account.Password, "a b&c");
    g->Post(35, plat::LPARAM(g->Block(&account, sizeof account)));
    return 0;
  };
  ASSERT_TRUE(plat::IniWriteString(Root() + "CFG/Consign.ini", "UI", "CFMMCSite", "https://centre.test"));
  lib.loginFlags = "00";
  for (int login = 0; login < 2; ++login) {
    WalkToTrading();
    boxes.Answer(plat::IDYES);
    panel->OnTradeCloseClick(true);
  }
  plat::testhooks::SetDesktopOpener(nullptr);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], "https://centre.test/loginByKey.do?companyID=0001&userid=8001&keyid=3&passwd=a%20b%26c");
}

TEST_F(TradePanelOptionsTest, OptionsDialogSavesIntoTheAccountAndThePanelsSettings) {
  lib.loginFlags = "00";
  WalkToTrading();
  int tab = -1;
  bool pendingShown = true;
  const auto previous = plat::SetModalFormResponder([&](QDialog& form) {
    auto& dialog = static_cast<TOptionDlg&>(form);
    tab = dialog.XPTabControl1->TabIndex();
    pendingShown = !dialog.XPCheckBoxAutopending3->isHidden();
    dialog.XPCheckBox14->SetChecked(false);   // the main order panel instead of the simple one
    dialog.Accept();
    return plat::mrOk;
  });
  EXPECT_EQ(panel->Parameters().Show(1), plat::mrOk);
  plat::SetModalFormResponder(previous);
  EXPECT_EQ(tab, 1);
  EXPECT_FALSE(pendingShown);   // a library of the second kind has no automatic pending orders
  EXPECT_EQ(panel->SessionOptions().SimpleUI, 0);
  EXPECT_EQ(plat::IniGetString(Context().Settings().userFolder + "8001/Consign.ini", "Script", "SimpleUI", ""), "0");
}

// A library of the first kind turns stopped orders outside trading hours into pending ones;
// clearing that choice in the dialog holds for the automatic orders of the session at once.
TEST_F(TradePanelOptionsTest, ThePendingChoiceOfTheDialogHoldsForTheAutomaticOrdersAtOnce) {
  tradeLibrary.Table().GetShortNameOfTradeSystem = [](std::uint32_t* cell) {
    if (cell) std::memcpy(cell, "QX\0\0", 4);
    return 1;
  };
  lib.loginFlags = "00";
  WalkToTrading();
  ASSERT_TRUE(panel->Scripts().ScriptSettings().autopending3);
  RunOptionsDialog([](TOptionDlg& dialog) {
    dialog.XPCheckBoxAutopending3->SetChecked(false);
    dialog.Accept();
    return int{plat::mrOk};
  });
  EXPECT_FALSE(panel->Scripts().ScriptSettings().autopending3);
}

// 启用下单工具栏 cleared in the dialog while the panel floats on the query tab: the bar goes at once.
TEST_F(TradePanelOptionsTest, TheQuickOrderBarFollowsTheDialogAtOnce) {
  lib.loginFlags = "00";
  WalkToTrading();
  panel->Parameters().Options().QuickDeal = 1;
  panel->OnTradeFloatClick(true);
  panel->Navigation().SwitchTo(5);   // F6 查询
  panel->OrderEntry().Panels();       // as the next quote does
  auto* bar = panel->Widget()->findChild<QWidget*>("PanelQuickDeal");
  ASSERT_NE(bar, nullptr);
  ASSERT_FALSE(bar->isHidden());
  RunOptionsDialog([](TOptionDlg& dialog) {
    dialog.XPCheckBox17->SetChecked(false);
    dialog.Accept();
    return int{plat::mrOk};
  });
  EXPECT_TRUE(bar->isHidden());
}

// Closing the parameters dialog with 键盘下单 newly on for the main panel while 一键下单 is ticked
// warns that one key now sends an order; otherwise nothing is said.
TEST_F(TradePanelOptionsTest, KeyboardOrderingTurnedOnBesideOneClickOrderingWarns) {
  struct Case {
    int simpleBefore, keysBefore;
    bool oneClick;
    int simpleAfter, keysAfter;
    bool warned;
  };
  const Case cases[] = {
      {0, 0, true, 0, 1, true},  {1, 1, true, 0, 1, true},   {0, 0, false, 0, 1, false},
      {0, 1, true, 0, 1, false}, {0, 0, true, 1, 1, false},  {0, 0, true, 0, 0, false},
  };
  lib.loginFlags = "00";
  WalkToTrading();
  ASSERT_EQ(panel->State(), kStateTrading);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(&c - cases));
    panel->Parameters().Options().SimpleUI = c.simpleBefore;
    panel->Parameters().Options().KeyboardOp = c.keysBefore;
    panel->Parameters().Options().ExpressOrder = c.oneClick ? 1 : 0;
    panel->OrderEntry().Panels().express = c.oneClick;
    const std::size_t before = boxes.count();
    RunOptionsDialog([&](TOptionDlg& dialog) {
      dialog.XPCheckBox14->SetChecked(c.simpleAfter != 0);
      dialog.XPCheckBox9->SetChecked(c.keysAfter != 0);
      dialog.Accept();
      return int{plat::mrOk};
    });
    ASSERT_EQ(panel->SessionOptions().KeyboardOp, c.keysAfter);
    std::vector<std::string> said;
    for (std::size_t i = before; i < boxes.count(); ++i) said.push_back(boxes.shown()[i].text);
    if (c.warned)
      EXPECT_EQ(said, std::vector<std::string>{"您已同时启用“键盘下单”和“一键下单”。当下单区域激活时，按下“1”至“6”中任一按键委托将立即发出。  "});
    else
      EXPECT_TRUE(said.empty()) << said.front();
  }
}

// Switching order panels in the parameters dialog carries the contract: the simple panel takes
// the main panel's and is reset as 复位 does; the main panel takes the panels' contract with its
// default volume, no price of its own and a limit order. The parameters reach the trade log
// whichever button closed the dialog.
TEST_F(TradePanelOptionsTest, SwitchingOrderPanelsCarriesTheContractAndTheParametersAreLogged) {
  lib.loginFlags = "00";
  WalkToTrading();
  ASSERT_EQ(panel->State(), kStateTrading);
  auto logged = [&] {
    const std::string text = plat::GbkToUtf8(plat::ReadFileBytes(Context().Settings().userFolder + "8001/tradelog/" +
                                                                  tradeLibrary.TradeDate() + "traderes.txt").value_or(""));
    int n = 0;
    for (std::size_t at = text.find("当前参数设置:"); at != std::string::npos; at = text.find("当前参数设置:", at + 1)) ++n;
    return n;
  };
  auto runDialog = [&](int simpleAfter, int result) {
    RunOptionsDialog([&](TOptionDlg& dialog) {
      dialog.XPCheckBox14->SetChecked(simpleAfter != 0);
      if (result == plat::mrOk) dialog.Accept();
      return result;
    });
  };
  ITradingKeys& keys = panel->OrderEntry();
  panel->Parameters().Options().SimpleUI = 0;
  keys.SetText(TradeCtl::ComboBox1, "CF1601");
  panel->OrderEntry().MainContractLeft(true);
  keys.SetText(TradeCtl::XPEdit1, "7");
  // The simple panel as it was left before.
  OrderPanel& orders = panel->OrderEntry().Panels();
  orders.simple.offsetChoice = 1;
  orders.simple.orderType = 1;
  keys.SetText(TradeCtl::XPEdit1001, "9");
  keys.SetText(TradeCtl::XPEdit1002, "12000");
  const int first = logged();
  runDialog(0, plat::mrCancel);
  EXPECT_EQ(logged(), first + 1) << "取消 logs them as well";

  runDialog(1, plat::mrOk);
  ASSERT_EQ(panel->SessionOptions().SimpleUI, 1);
  EXPECT_EQ(logged(), first + 2);
  const std::string volume = std::to_string(DefaultOrderVolume(tradeLibrary.FindContract("CF1601")));
  auto* simpleBox = panel->Widget()->findChild<QComboBox*>("ComboBox1001");
  ASSERT_NE(simpleBox, nullptr);
  EXPECT_EQ(simpleBox->currentText().toStdString(), "CF1601");
  EXPECT_EQ(keys.Text(TradeCtl::XPEdit1001), volume);
  EXPECT_EQ(keys.Text(TradeCtl::XPEdit1002), "当前价") << "复位 leaves the price to the quote";
  EXPECT_EQ(orders.simple.offsetChoice, 0);
  EXPECT_EQ(orders.simple.orderType, 0);
  EXPECT_EQ(keys.Text(TradeCtl::XPComboBox8), "CF1601");
  EXPECT_EQ(keys.Text(TradeCtl::XPEdit12), volume) << "the strip follows the simple panel";

  keys.SetText(TradeCtl::ComboBox1, "TA1601");
  keys.SetText(TradeCtl::XPEdit1, "5");
  keys.SetText(TradeCtl::XPEdit2, "12345");
  orders.main.orderType = 1;
  orders.main.priceEnabled = false;
  runDialog(0, plat::mrOk);
  ASSERT_EQ(panel->SessionOptions().SimpleUI, 0);
  auto* mainBox = panel->Widget()->findChild<QComboBox*>("ComboBox1");
  ASSERT_NE(mainBox, nullptr);
  EXPECT_EQ(mainBox->currentText().toStdString(), "CF1601");
  EXPECT_EQ(keys.Text(TradeCtl::XPEdit1), volume);
  EXPECT_NE(keys.Text(TradeCtl::XPEdit2), "12345");
  EXPECT_EQ(orders.main.orderType, 0);
  EXPECT_TRUE(orders.main.priceEnabled);
  EXPECT_EQ(keys.Text(TradeCtl::XPComboBox8), "CF1601");
  EXPECT_EQ(keys.Text(TradeCtl::XPEdit12), volume);
  EXPECT_EQ(logged(), first + 3);
}

// The lists take the account's column widths at login; 设置 of the parameters dialog edits them
// in place: 确定 shows and saves them, 取消 leaves lists and file alone, 恢复默认值 brings back the
// program-wide defaults.
TEST_F(TradePanelOptionsTest, ColumnWidthsComeFromTheAccountAndTheDialogEditsThem) {
  const std::string file = Context().Settings().userFolder + "8001/Tradecol.ini";
  ASSERT_TRUE(plat::WriteFileAtomic(file, "[position]\r\np2=50\r\n"));
  lib.loginFlags = "00";
  WalkToTrading();
  ASSERT_EQ(panel->State(), kStateTrading);
  TXPListView& positions = panel->ListsPart().Views().XPListView3();
  EXPECT_EQ(positions.Column(6)->Width(), 50) << "持仓均价 from the account's file";
  EXPECT_EQ(positions.Column(9)->Width(), 72);
  EXPECT_EQ(panel->ListsPart().Views().XPListView1().Column(5)->Width(), 42);

  // One run of the parameters dialog whose 设置 runs the column dialog through act.
  auto run = [&](const std::function<int(TSetPositionColDlg&)>& act) {
    const auto previous = plat::SetModalFormResponder([&](QDialog& form) {
      if (auto* columns = dynamic_cast<TSetPositionColDlg*>(&form)) return act(*columns);
      auto* set = form.findChild<TXPButton*>("XPButtonSetcol");
      EXPECT_TRUE(set && set->isEnabled());
      if (set) set->Perform(plat::BM_CLICK, 0, 0);
      return int{plat::mrCancel};
    });
    bool allow = true;
    panel->OrderEntry().TreeNodeChanging(7, allow);   // 参数设置
    plat::SetModalFormResponder(previous);
  };
  // Types a width into the 宽度 cell of a row of the 持仓 tab, pressed with the mouse.
  auto type = [](TSetPositionColDlg& d, int row, const char* width) {
    d.XPTabControl1->setCurrentIndex(2);
    QTreeWidget* tree = d.XPListView1->Tree();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                      tree->visualRect(tree->model()->index(row, 0)).center());
    EXPECT_FALSE(d.Editing()) << "the caption column opens no editor";
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                      tree->visualRect(tree->model()->index(row, 1)).center());
    EXPECT_TRUE(d.Editing());
    QTest::keyClicks(d.XPEdit1->Editor(), width);
  };
  run([&](TSetPositionColDlg& d) {
    EXPECT_EQ(d.XPListView1->Item(0)->SubItem(0), "78") << "the orders tab first";
    type(d, 6, "76");
    d.XPButton1->Perform(plat::BM_CLICK, 0, 0);   // 确定
    return int{plat::mrOk};
  });
  EXPECT_EQ(positions.Column(6)->Width(), 76);
  EXPECT_EQ(plat::IniGetString(file, "position", "p2", ""), "76");
  EXPECT_EQ(plat::IniGetString(file, "order", "ov", ""), "42");

  run([&](TSetPositionColDlg& d) {
    type(d, 7, "10");
    d.XPButton2->Perform(plat::BM_CLICK, 0, 0);   // 取消
    return int{plat::mrCancel};
  });
  EXPECT_EQ(positions.Column(7)->Width(), 116);
  EXPECT_EQ(plat::IniGetString(file, "position", "p3", ""), "116");

  ASSERT_TRUE(plat::WriteFileAtomic(Root() + "CFG/Tradecol.ini", "[position]\r\np2=33\r\n"));
  run([&](TSetPositionColDlg& d) {
    d.XPButton3->Perform(plat::BM_CLICK, 0, 0);   // 恢复默认值
    EXPECT_EQ(d.XPListView1->Item(5)->SubItem(0), "46") << "the orders' 委手 as restored";
    d.XPButton1->Perform(plat::BM_CLICK, 0, 0);
    return int{plat::mrOk};
  });
  EXPECT_EQ(positions.Column(6)->Width(), 33);
  EXPECT_EQ(panel->ListsPart().Views().XPListView1().Column(5)->Width(), 46);
  EXPECT_EQ(plat::IniGetString(file, "position", "p2", ""), "33");
}

TEST_F(TradePanelOptionsTest, ConditionOrdersLeftFromBeforeHoldTheLoginOnTheReviewPage) {
  ASSERT_TRUE(KeepConditionOrder(Context().Settings().userFolder));
  WalkToTrading();
  ASSERT_EQ(panel->State(), kStateReview);
  EXPECT_FALSE(panel->Session().AutoOrders());
  ASSERT_EQ(panel->Stops().ReviewPage()->RowCount(), 1);
  EXPECT_EQ(panel->Stops().ReviewPage()->Rows()[0].caption, "价格触发");
  EXPECT_EQ(panel->ConditionOrderCount(), 1);

  panel->ConfirmLoginReview();
  EXPECT_EQ(panel->State(), kStateTrading);
  EXPECT_TRUE(panel->Session().AutoOrders());
  EXPECT_EQ(panel->ConditionOrderCount(), 1);

  // The new login the server asks for runs silently: no review page, even with the order there.
  std::set<int> states;
  lib.calls.clear();
  lib.Post(30, 0);
  for (int i = 0; i < 40; ++i) {
    plat::ProcessMessages();
    states.insert(panel->State());
  }
  EXPECT_EQ(panel->State(), kStateTrading);
  EXPECT_TRUE(Called("TradeInitialize"));
  EXPECT_FALSE(states.count(kStateReview));
  EXPECT_TRUE(panel->Session().AutoOrders());
  EXPECT_EQ(panel->ConditionOrderCount(), 1);
}

// The lists, the condition page and the event log are made on first use, after the panel was
// shown: each still shows its controls on the first visit of its tab.
TEST_F(TradePanelOptionsTest, PagesMadeLateShowTheirControlsOnTheFirstVisitOfTheirTab) {
  lib.loginFlags = "00";
  panel->ShowPanel(true);
  WalkToTrading();
  ASSERT_EQ(panel->State(), kStateTrading);
  struct Case {
    int node;
    const char* what;
    std::function<QWidget*()> control;
  };
  const Case cases[] = {
      {0, "positions on the first tab", [&]() -> QWidget* { return &panel->ListsPart().Views().XPListView3(); }},
      {1, "orders", [&]() -> QWidget* { return &panel->ListsPart().Views().XPListView1(); }},
      {2, "fills", [&]() -> QWidget* { return &panel->ListsPart().Views().XPListView2(); }},
      {4, "condition orders", [&]() -> QWidget* { return panel->Stops().ConditionPages()->XPTabControl4; }},
      {6, "event log", [&]() -> QWidget* { return panel->Stops().EventLogPage()->XPMemo2; }},
  };
  for (const Case& c : cases) {
    panel->Navigation().NodeChosen(c.node);
    Pump();
    EXPECT_TRUE(c.control()->isVisible()) << c.what;
  }
}

}  // namespace
}  // namespace zenterm
