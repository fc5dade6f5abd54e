/*
 * Builds the real trade panel with its widgets and checks that values, clicks, keys and focus
 * travel between the controls, the order entry logic and the library. Tests write through
 * ITradingKeys or send Qt events and signals, then read the controls, the message boxes collected
 * by the fixture, and the orders and cancels its back end received. PanelWiringTest needs no shown
 * window. ButtonAreaTest shows and activates one, because focus and painted pixels depend on it,
 * and its host is a message window that passes focus checks on to the panel. In both, a contract
 * has to be applied with MainContractLeft before its volume and price are typed.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>

#include "analysis/controls/owner_draw_panel.h"
#include "analysis/controls/xp_button.h"
#include "analysis/controls/xp_edits.h"
#include "analysis/controls/xp_list_view.h"
#include "analysis/controls/tests/control_fixture.h"
#include "analysis/core/zen_messages.h"
#include "analysis/trading/trade_panel_captions.h"
#include "analysis/trading/contract_table.h"
#include "analysis/trading/trade_list_views.h"
#include "analysis/trading/tests/list_host_fake.h"
#include "analysis/trading/tests/order_fixture.h"
#include "analysis/trading/trade_order_entry.h"
#include "analysis/trading/trade_panel.h"
#include "analysis/trading/trade_parameters.h"

namespace zenterm {
namespace {

// A frame that does nothing but record: the last instrument set, and how often one was shown. A
// fresh one starts at market 0, so a 255 seen later was set by the panel.
class InstrumentHost : public TradePanelHost {
 public:
  plat::HWND FrameWindow() const override { return 0; }
  QWidget* FrameWidget() const override { return nullptr; }
  void DockPanel(QWidget*, bool) override {}
  void RelayoutFrame() override {}
  bool TradeButtonDown() const override { return false; }
  void PressTradeButton() override {}
  void ReleaseTradeButton() override {}
  void SetApplicationTitle(std::string_view) override {}
  int DockedHeight() const override { return 214; }
  void SetTradeInstrument(const STKPTR& s) override { instrument = s; }
  void ShowInstrument(const STKPTR&) override { ++shown; }
  void ShowMessageOfKind(char, std::string_view) override {}
  InputState& Input() override { return input; }
  InputState input;
  STKPTR instrument{0, 0, 0};
  int shown = 0;
};

// Returns 0, the library's answer for a request it took.
int QueryOrdersAccepted(int) { return 0; }

// A press and release, delivered as the window system delivers them (an unhandled press goes on
// to the parent).
void ClickOn(QWidget* w, QPoint at = {3, 3}) {
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    // Qt reports the buttons still held after the event, so the release carries none.
    QMouseEvent e(type, at, w->mapToGlobal(at), Qt::LeftButton,
                  type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
  }
}

class PanelWiringTest : public testing::OrderFixture {
 protected:
  // The library's QueryOrder entry and the SimpleUI option are set before SetState, so that the
  // trading state is entered with both in place. SimpleUI 0 chooses the main panel.
  void SetUp() override {
    OrderFixture::SetUp();
    tradeLibrary.Table().QueryOrder = QueryOrdersAccepted;
    panel = std::make_unique<TTradePanel>(host, tradeLibrary);
    panel->Parameters().Options().SimpleUI = 0;
    panel->SetState(kStateTrading);
  }
  // The panel was given references to the host and the fixture's library, so it goes before the
  // fixture is torn down.
  void TearDown() override {
    panel.reset();
    OrderFixture::TearDown();
  }
  // Returns the row in the session's order table. The cancel and modify calls take that row, not
  // the order number.
  int AddOrder(const char* no, char status, int traded = 0) {
    CZentrikOrderField o = Order(no, status);
    o.Direction = '0';
    o.OffsetFlag = '0';
    o.HedgeFlag = '1';
    o.VolumeTraded = traded;
    return panel->SessionTables().orders.Add(o);
  }
  InstrumentHost host;
  std::unique_ptr<TTradePanel> panel;
};

TEST_F(PanelWiringTest, KeyboardEntryFollowsTheContractAndTheFrameCopy) {
  ITradingKeys& keys = panel->OrderEntry();
  keys.SetText(TradeCtl::ComboBox1, "cf1601");
  panel->OrderEntry().MainContractChanged();
  panel->OrderEntry().MainContractLeft(true);
  EXPECT_EQ(host.instrument, tradeLibrary.FindContract("CF1601")->stock);
  EXPECT_EQ(host.shown, 1) << "SyncContract shows it in the active pane";
  EXPECT_EQ(keys.Text(TradeCtl::XPEdit2), "当前价");
  // The strip keeps the code as typed, while the contract behind it is the library's CF1601.
  EXPECT_EQ(keys.Text(TradeCtl::XPComboBox8), "cf1601");
  // Setting the text does not count as a choice; ComboChange runs what a pick from the list would.
  keys.SetText(TradeCtl::ComboBox5, "3.市价");
  keys.ComboChange(TradeCtl::ComboBox5);
  EXPECT_EQ(keys.Text(TradeCtl::XPEdit2), "市价");
  // Looks at the widget itself, because keys.Text could agree while the control still showed the
  // old value.
  auto* price = panel->Widget()->findChild<TXPEdit*>("XPEdit2");
  ASSERT_NE(price, nullptr);
  EXPECT_EQ(price->Text(), "市价") << "the control shows the value";
  EXPECT_FALSE(price->Enabled());
  EXPECT_NE(keys.Control(TradeCtl::XPButton38), plat::HWND(0));
  EXPECT_EQ(keys.UpDownRange(TradeCtl::UpDown1).maximum, 32767);
  // 40000 lies above the range and is held at 32767, and the new position is written into the
  // volume box.
  keys.SetUpDownPosition(TradeCtl::UpDown1, 40000);
  EXPECT_EQ(keys.Text(TradeCtl::XPEdit1), "32767");

  keys.SetText(TradeCtl::ComboBox1, "nothing");
  panel->OrderEntry().MainContractLeft(true);
  EXPECT_EQ(host.instrument.market, 255);
  EXPECT_EQ(boxes.back().text, "指定的合约不存在或不可交易。  ");
}

TEST_F(PanelWiringTest, CancelAllAndModifyWaitForTheCancel) {
  // Order "1" is finished and "2" still works, so cancelling everything must send a cancel for "2"
  // alone.
  AddOrder("1", '0', 3);
  const int working = AddOrder("2", '3');
  panel->Widget()->findChild<TXPButton*>("XPButton38")->Perform(plat::BM_CLICK, 0, 0);   // 全部撤单
  EXPECT_EQ(backEnd.cancels, (std::vector<std::string>{"2"}));

  // Modifying cancels the order and loads its contract and its 3 open lots into the panel. The
  // replacement has to wait: sent while the first order works, both could be filled.
  panel->ListsPart().ModifyOrders({working});
  EXPECT_EQ(backEnd.cancels.size(), 2u);
  ITradingKeys& keys = panel->OrderEntry();
  EXPECT_EQ(keys.Text(TradeCtl::ComboBox1), "CF1601");
  EXPECT_EQ(keys.Text(TradeCtl::XPEdit1), "3");
  keys.SetText(TradeCtl::XPEdit2, "12000");
  keys.PressOrderButton(TradeCtl::XPButton32);
  EXPECT_TRUE(backEnd.sent.empty()) << "the replaced order still works";
  EXPECT_EQ(boxes.back().text, "需要修改的委托尚未撤销，请等撤单成功后再下单。  ");

  // Edits the session's row in place, as if the cancel had been reported. Of 3 lots 2 were filled,
  // so 3 - 2 = 1 goes out again.
  CZentrikOrderField& o = panel->SessionTables().orders.GetData()[working];
  o.OrderStatus = '5';
  o.VolumeTraded = 2;   // a fill came first
  panel->SetState(kStateTrading);
  keys.PressOrderButton(TradeCtl::XPButton32);
  ASSERT_EQ(backEnd.sent.size(), 1u);
  EXPECT_EQ(backEnd.sent[0].volume, 1) << "only what was cancelled goes again";
}

TEST_F(PanelWiringTest, AFailedCancelShowsAboveTheOrdersUntilTheNextCancel) {
  const int working = AddOrder("2", '3');
  panel->SetState(kStateOrderTab);   // no box for the error here: the label is all the trader sees
  const QLabel* hint = panel->ListsPart().Views().Label13;
  backEnd.cancelResult = 42;
  panel->ListsPart().OnOrderCancelClick({working});
  EXPECT_EQ(hint->text().toStdString(), "撤单出错 (42) ");
  EXPECT_TRUE(hint->styleSheet().contains("#ff0000", Qt::CaseInsensitive)) << hint->styleSheet().toStdString();
  // The label must carry the error by itself, so no box may repeat it.
  for (const auto& b : boxes) {
    EXPECT_NE(b.text, "撤单出错 (42) ");
  }

  // A cancel that succeeds puts the usual hint back in place of the error.
  backEnd.cancelResult = 0;
  panel->ListsPart().OnOrderCancelClick({working});
  EXPECT_EQ(hint->text().toStdString(), "提示: 双击未完成的委托即可撤单");
}

TEST_F(PanelWiringTest, PositionRowDoubleClickLoadsTheClose) {
  panel->SessionTables().positions.Add(testing::MakePosition("TA1601", '2', 2, 3, 1));
  // The list has to be filled first, since the double click works on the selected row.
  panel->ListsPart().Views().ShowPositions(panel->SessionTables().positions, panel->TradeSystemNumber());
  TXPListView& list = panel->ListsPart().Views().XPListView3();
  list.SetItemIndex(0);
  // The handler is a callable member. Calling it unset would end the whole test run instead of
  // failing this test.
  ASSERT_TRUE(list.OnLButtonDblClk);
  list.OnLButtonDblClk(5, 5);
  ITradingKeys& keys = panel->OrderEntry();
  EXPECT_EQ(keys.Text(TradeCtl::ComboBox1), "TA1601");
  // One of the 3 lots is frozen, which leaves 2 to close.
  EXPECT_EQ(keys.Text(TradeCtl::XPEdit1), "2");
  EXPECT_EQ(panel->ListsPart().Views().SelectedPositions(), (std::vector<int>{0}));
}

TEST_F(PanelWiringTest, RefreshKeepsTheInterval) {
  panel->SetQueryInterval(10000);
  // The first refresh goes through and starts the interval. The next comes 3000 ms later, short of
  // the 10000, and is refused with a box.
  panel->ListsPart().RefreshLists(true);
  EXPECT_TRUE(boxes.empty());
  tick += 3000;
  panel->ListsPart().RefreshLists(true);
  ASSERT_EQ(boxes.size(), 1u);
  // Compares the first line of the box alone, up to its CR LF.
  EXPECT_EQ(boxes[0].text.substr(0, boxes[0].text.find("\r\n")), "为减轻对交易服务器的压力，两次查询之间应间隔 10 秒。");
}

TEST_F(PanelWiringTest, AContractChosenInAViewFillsTheOrderPanelItTradesFrom) {
  ITradingKeys& keys = panel->OrderEntry();
  const STKPTR cf = tradeLibrary.FindContract("CF1601")->stock;
  EXPECT_TRUE(panel->SetTradeContract(cf));
  EXPECT_TRUE(panel->TradeContract() == cf);
  EXPECT_EQ(keys.Text(TradeCtl::ComboBox1), "CF1601") << "the order panel the buttons send from";
  EXPECT_TRUE(panel->SetOrderPriceFromChart(cf, 3501, true));
  // rfind with position 0 tests for a prefix, so decimals after 3501 do not matter.
  EXPECT_EQ(keys.Text(TradeCtl::XPEdit2).rfind("3501", 0), 0u) << keys.Text(TradeCtl::XPEdit2);

  // A contract that does not exist is refused with false and also empties the box, so the buttons
  // cannot go on sending the previous one.
  EXPECT_FALSE(panel->SetTradeContract(STKPTR(255, 255, STKPTR::kNone)));
  EXPECT_EQ(panel->TradeContract().market, 255);
  EXPECT_EQ(keys.Text(TradeCtl::ComboBox1), "");
}

TEST_F(PanelWiringTest, AcceptedOrdersResetThePanelAsSet) {
  ITradingKeys& keys = panel->OrderEntry();
  // Differs from the typed 9, so the volume shows whether it was reset or kept.
  const_cast<CContractInfo*>(tradeLibrary.FindContract("SR1601"))->DefaultVolume = 4;
  struct Case {
    int simpleUI, toOpen, toNow, resetUI, state;
    const char* offset;   // the simple panel's choice
    TradeCtl button;
    const char *volume, *price, *offsetAfter;
    int stateAfter;
  };
  // The first row closes with ResetToOpen and ResetUI on: offset, volume and tab go back, the
  // price stays. In the second ResetToNow alone is on, so just the price changes. The third opens
  // from the order tab, and neither volume nor tab moves. The fourth sends from the main panel,
  // which leaves the simple panel's offset alone.
  for (const Case& c : {
           Case{1, 1, 0, 1, kStatePositionTab, "3.平仓", TradeCtl::XPButton1033, "4", "3501", "1.开仓", kStateTrading},
           Case{1, 0, 1, 0, kStatePositionTab, "2.平今", TradeCtl::XPButton1033, "9", "当前价", "2.平今",
                kStatePositionTab},
           Case{1, 1, 0, 1, kStateOrderTab, "1.开仓", TradeCtl::XPButton1032, "9", "3501", "1.开仓", kStateOrderTab},
           Case{0, 1, 1, 1, kStateTradeTab, "3.平仓", TradeCtl::XPButton37, "9", "当前价", "3.平仓", kStateTrading},
       }) {
    panel->Parameters().Options().SimpleUI = c.simpleUI;
    panel->Parameters().Options().ResetToOpen = c.toOpen;
    panel->Parameters().Options().ResetToNow = c.toNow;
    panel->Parameters().Options().ResetUI = c.resetUI;
    panel->SetState(c.state);
    const bool simple = c.simpleUI != 0;
    keys.SetText(simple ? TradeCtl::ComboBox1001 : TradeCtl::ComboBox1, "SR1601");
    // Applying a contract fills in the default volume and the current price, so it has to come
    // before the 9 and 3501 are typed.
    panel->OrderEntry().MainContractLeft(true);
    keys.SetText(TradeCtl::ComboBox1002, c.offset);
    keys.ComboChange(TradeCtl::ComboBox1002);
    keys.SetText(simple ? TradeCtl::XPEdit1001 : TradeCtl::XPEdit1, "9");
    keys.SetText(simple ? TradeCtl::XPEdit1002 : TradeCtl::XPEdit2, "3501");
    // Drops the orders of earlier rows, so a size of 1 means this row's press sent one.
    backEnd.sent.clear();
    keys.PressOrderButton(c.button);
    ASSERT_EQ(backEnd.sent.size(), 1u) << c.offset;
    // The back end gets 0 for an open and another value for a close. Both sides of the comparison
    // are true for a close.
    EXPECT_EQ(backEnd.sent[0].offset != 0, std::string_view(c.offset) != "1.开仓") << c.offset << ": open or close";
    EXPECT_EQ(keys.Text(simple ? TradeCtl::XPEdit1001 : TradeCtl::XPEdit1), c.volume) << c.offset;
    EXPECT_EQ(keys.Text(simple ? TradeCtl::XPEdit1002 : TradeCtl::XPEdit2), c.price) << c.offset;
    EXPECT_EQ(keys.Text(TradeCtl::XPPriceEdit2), c.price) << "the strip follows";
    EXPECT_EQ(keys.Text(TradeCtl::ComboBox1002), c.offsetAfter);
    EXPECT_EQ(panel->State(), c.stateAfter) << c.offset;
  }
}

TEST_F(PanelWiringTest, SimplePanelEditsReachTheStripTheHintsAndTheOtherHedgeBox) {
  panel->Parameters().Options().SimpleUI = 1;
  ITradingKeys& keys = panel->OrderEntry();
  keys.SetText(TradeCtl::ComboBox1001, "SR1601");
  panel->OrderEntry().MainContractLeft(true);
  auto type = [&](const char* name, const char* text) {
    // Qt raises textEdited for typing but not for setText, so the signal is sent by hand to reach
    // the handlers that follow the user's edits.
    emit panel->Widget()->findChild<TXPEdit*>(name)->Editor()->textEdited(QString::fromUtf8(text));
  };
  auto* buy = panel->Widget()->findChild<TXPButton*>("XPButton1032");
  type("XPEdit1001", "7");
  EXPECT_EQ(keys.Text(TradeCtl::XPEdit12), "7");
  type("XPEdit1002", "3502");
  EXPECT_EQ(keys.Text(TradeCtl::XPPriceEdit2), "3502");
  // A reference into the live panel, so later edits show through it without fetching it again.
  const std::string& hint = panel->OrderEntry().Panels().simple.buyHint;
  EXPECT_EQ(hint.rfind("^3502", 0), 0u) << hint;
  EXPECT_EQ(buy->toolTip().toStdString(), "") << "a \"^\" hint is the caption's, never a tooltip";
  // Text that is no number leaves nothing to show on the button, and the hint is emptied instead
  // of keeping 3502.
  type("XPEdit1002", "abc");
  EXPECT_EQ(hint, "");

  // Clicks the simple panel's box and looks at the main panel's, since both show the same hedge
  // choice.
  panel->Widget()->findChild<TCheckBox*>("CheckBox1004")->Perform(plat::BM_CLICK, 0, 0);
  EXPECT_TRUE(panel->Widget()->findChild<TCheckBox*>("CheckBox4")->Checked()) << "the hedge boxes show one choice";
}

TEST_F(PanelWiringTest, SimplePanelQueriesOpenableLotsAndResets) {
  // Answers 0, so a query that gets past the interval check counts as sent and the line reports it
  // as running.
  tradeLibrary.Table().QueryMaxOrderVolume = [](const char*, const char*, double, int, int, int) { return 0; };
  const_cast<CContractInfo*>(tradeLibrary.FindContract("SR1601"))->DefaultVolume = 4;
  panel->Parameters().Options().SimpleUI = 1;
  panel->SetQueryInterval(10000);
  ITradingKeys& keys = panel->OrderEntry();
  auto* query = panel->Widget()->findChild<TXPButton*>("XPButton1026");
  auto* info = panel->Widget()->findChild<QLabel*>("Label1005");
  keys.SetText(TradeCtl::ComboBox1001, "SR1601");
  panel->OrderEntry().MainContractLeft(true);
  // The line's text in pure red or pure blue, as painted.
  auto inked = [&](QColor colour) {
    // Takes the label as painted, because the colour is what the trader sees. Pixels must match
    // exactly, so blended edges of the glyphs are not counted, and tests ask whether the count is
    // zero.
    const QImage img = info->grab().toImage();
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) n += img.pixelColor(x, y) == colour;
    return n;
  };
  const QColor red(255, 0, 0), blue(0, 0, 255);
  EXPECT_EQ(info->text().toStdString(), "正在查询可开数量...") << "leaving the box asks at once";
  EXPECT_GT(inked(blue), 0);
  // The tick has not moved since the query sent on leaving the box, so this one comes too early.
  query->Perform(plat::BM_CLICK, 0, 0);
  EXPECT_EQ(info->text().toStdString(), "两次查询之间应间隔 10 秒。");
  EXPECT_GT(inked(red), 0) << "a refused query shows in red";
  EXPECT_EQ(inked(blue), 0);
  // One millisecond past the interval of 10000, and the query is let through again.
  tick += 10001;
  query->Perform(plat::BM_CLICK, 0, 0);
  EXPECT_EQ(info->text().toStdString(), "正在查询可开数量...");
  EXPECT_EQ(inked(red), 0);

  keys.SetText(TradeCtl::ComboBox1002, "3.平仓");
  keys.ComboChange(TradeCtl::ComboBox1002);
  EXPECT_TRUE(query->isHidden()) << "only an open is queried";
  // Values that differ from the defaults, so the reset has a volume, a price and an offset to put
  // back.
  keys.SetText(TradeCtl::XPEdit1001, "9");
  keys.SetText(TradeCtl::XPEdit1002, "3501");
  panel->Widget()->findChild<TXPButton*>("XPButton1002")->Perform(plat::BM_CLICK, 0, 0);   // 复位
  EXPECT_EQ(keys.Text(TradeCtl::ComboBox1002), "1.开仓");
  EXPECT_EQ(keys.Text(TradeCtl::XPEdit1001), "4");
  EXPECT_EQ(keys.Text(TradeCtl::XPEdit1002), "当前价");
  EXPECT_EQ(keys.Text(TradeCtl::XPEdit12), "4") << "the strip follows";
  EXPECT_FALSE(query->isHidden());
}

TEST_F(PanelWiringTest, PriceFieldLeftAndBestPriceClicked) {
  ITradingKeys& keys = panel->OrderEntry();
  auto* price = panel->Widget()->findChild<TXPEdit*>("XPEdit2");
  keys.SetText(TradeCtl::XPEdit2, "x");
  // Qt raises editingFinished when the field is left or Enter is pressed. Here it is sent by hand,
  // and the panel then checks the text.
  emit price->Editor()->editingFinished();
  EXPECT_EQ(keys.Text(TradeCtl::XPEdit2), "") << "no contract: empty";
  keys.SetText(TradeCtl::ComboBox1, "CF1601");
  panel->OrderEntry().MainContractLeft(true);
  // With a contract applied, 0 is taken as no price and becomes the current-price placeholder, not
  // an empty box.
  keys.SetText(TradeCtl::XPEdit2, "0");
  emit price->Editor()->editingFinished();
  EXPECT_EQ(keys.Text(TradeCtl::XPEdit2), "当前价");

  auto* bid = panel->Widget()->findChild<QLabel*>("Label20");
  // The order of the cases matters. The first puts 12005 in the box, without the label's leading
  // blanks; \"0\" and an empty label offer no price, so the click must leave that 12005 standing.
  for (auto [label, want] : {std::pair{"  12005", "12005"}, std::pair{"0", "12005"}, std::pair{"", "12005"}}) {
    bid->setText(QString::fromUtf8(label));
    ClickOn(bid);
    EXPECT_EQ(keys.Text(TradeCtl::XPEdit2), want) << label;
    EXPECT_EQ(keys.Text(TradeCtl::XPPriceEdit2), want) << label;
  }
}

// The frame: a message window that hands the focus checks to the panel.
class FocusFrameHost : public InstrumentHost, public plat::MessageWindow {
 public:
  // Creates the window at once, so that FrameWindow() has a handle by the time the panel is built.
  FocusFrameHost() { Create(); }
  plat::LRESULT WndProc(plat::HWND h, plat::UINT msg, plat::WPARAM w, plat::LPARAM l) override {
    // While no panel is set, before it is built and after it is released, focus checks get the
    // default handling like other messages.
    if (msg != WM_FOCUS_CHECK || !panel) return plat::DefWindowProc(h, msg, w, l);
    panel->FocusCheck(l);
    return 0;
  }
  plat::HWND FrameWindow() const override { return Handle(); }
  // Borrowed from the fixture, which sets it once the panel exists and clears it before the panel
  // is destroyed.
  TTradePanel* panel = nullptr;
};

class ButtonAreaTest : public testing::OrderFixture {
 protected:
  void SetUp() override {
    OrderFixture::SetUp();
    panel = std::make_unique<TTradePanel>(host, tradeLibrary);
    host.panel = panel.get();
    panel->Parameters().Options().SimpleUI = 0;
    panel->SetState(kStateTrading);
    panel->Widget()->resize(800, 240);
    panel->Widget()->show();
    panel->Widget()->activateWindow();
    // Showing and activating take effect through the event loop. Focus set before the window is
    // active would not be reported by hasFocus.
    plat::testing::PumpUntil([this] { return panel->Widget()->isVisible() && panel->Widget()->isActiveWindow(); });
    area = panel->Widget()->findChild<TOwnerDrawPanel*>("OwnerDrawPanel1");
    ASSERT_NE(area, nullptr);
  }
  // The host forgets the panel first, so a focus check arriving during teardown cannot reach a
  // destroyed object.
  void TearDown() override {
    host.panel = nullptr;
    panel.reset();
    OrderFixture::TearDown();
  }
  TXPButton* Button(const char* name) { return panel->Widget()->findChild<TXPButton*>(name); }
  // A spot of the area no control covers.
  plat::COLORREF AreaColour() {
    // Gives the focus check and the repaint time to run. A picture taken right after SetFocus
    // could still show the old colour.
    plat::testing::PumpFor(20);
    return plat::testing::PixelOf(testing::Picture(*area), area->Width() - 2, 3);
  }
  FocusFrameHost host;
  std::unique_ptr<TTradePanel> panel;
  TOwnerDrawPanel* area = nullptr;
};

TEST_F(ButtonAreaTest, TakesTheFocusColourWhileTheFocusIsInside) {
  EXPECT_EQ(AreaColour(), clWhite);
  Button("XPButton32")->SetFocus();
  EXPECT_EQ(AreaColour(), kButtonAreaFocused);
  // The focus leaves one button and enters another inside the area, and the colour must not fall
  // back to white.
  Button("XPButton35")->SetFocus();
  EXPECT_EQ(AreaColour(), kButtonAreaFocused) << "moving within the area keeps it";
  panel->Widget()->findChild<TXPEdit*>("XPEdit2")->SetFocus();
  EXPECT_EQ(AreaColour(), clWhite);
}

TEST_F(ButtonAreaTest, AButtonClickPlacesTheOrder) {
  ITradingKeys& keys = panel->OrderEntry();
  struct Case {
    const char* button;
    int direction;   // as the library takes it: 1 buy, 0 sell
  };
  // The sell button comes first. Offset 0 is an open for both, so the direction alone tells the
  // buttons apart.
  for (const Case& c : {Case{"XPButton33", 0}, Case{"XPButton32", 1}}) {   // 卖开仓, 买开仓
    keys.SetText(TradeCtl::ComboBox1, "CF1601");
    panel->OrderEntry().MainContractLeft(true);
    keys.SetText(TradeCtl::XPEdit2, "12000");
    backEnd.sent.clear();
    Button(c.button)->Perform(plat::BM_CLICK, 0, 0);
    ASSERT_EQ(backEnd.sent.size(), 1u) << c.button;
    EXPECT_EQ(backEnd.sent[0].contract, "CF1601");
    EXPECT_EQ(backEnd.sent[0].direction, c.direction) << c.button;
    EXPECT_EQ(backEnd.sent[0].offset, 0) << c.button;
  }
}

// The columns of the chevron's black and dark-grey pixels on the button's middle row: black
// lies nearer the tip, so it stands left of the grey while the chevron points left.
bool ChevronPointsLeft(TXPButton& button) {
  const QImage img = testing::Picture(button);
  int black = -1, grey = -1;
  // Keeps the first black and the first grey column, scanning from the left and skipping two
  // columns at either side. Black at 5 and grey at 7, say, means pointing left. A colour that is
  // not found stays -1 and fails the checks below.
  for (int x = 2; x < img.width() - 2; ++x) {
    const plat::COLORREF c = plat::testing::PixelOf(img, x, img.height() / 2);
    if (c == plat::RGB(0, 0, 0) && black < 0) black = x;
    if (c == plat::RGB(128, 128, 128) && grey < 0) grey = x;
  }
  EXPECT_GE(black, 0);
  EXPECT_GE(grey, 0);
  return black < grey;
}

TEST_F(ButtonAreaTest, CollapseButtonFoldsThePanelAwayAndBack) {
  TXPButton* collapse = Button("XPButton48");
  auto* order = panel->Widget()->findChild<TOwnerDrawPanel*>("Panel12");
  struct Case {
    int state;
    TXPListView* list;   // takes the keyboard after the fold
  };
  TradeListViews& lists = panel->ListsPart().Views();
  // The trading state and the position tab share the position list, so XPListView3 takes the focus
  // in both.
  for (const Case& c : {Case{kStateTrading, &lists.XPListView3()}, Case{kStateOrderTab, &lists.XPListView1()},
                        Case{kStateTradeTab, &lists.XPListView2()}, Case{kStatePositionTab, &lists.XPListView3()}}) {
    panel->SetState(c.state);
    panel->LayOutForState(false);
    ASSERT_TRUE(order->isVisible()) << c.state;
    EXPECT_TRUE(ChevronPointsLeft(*collapse)) << c.state;
    // Noted while the panel is open. Folding may change the button's place in the layout but not
    // its right edge.
    const int shownRight = collapse->geometry().right();
    collapse->Perform(plat::BM_CLICK, 0, 0);
    EXPECT_EQ(panel->OrderEntry().CollapseTag(), 1);
    EXPECT_FALSE(order->isVisible()) << c.state;
    EXPECT_TRUE(c.list->hasFocus()) << c.state;
    EXPECT_EQ(collapse->geometry().right(), shownRight) << "the button stays at the right edge";
    EXPECT_FALSE(ChevronPointsLeft(*collapse)) << c.state;
    // The second click must undo the first: tag, panel and chevron return to what they were before
    // the next state is tried.
    collapse->Perform(plat::BM_CLICK, 0, 0);
    EXPECT_EQ(panel->OrderEntry().CollapseTag(), 0);
    EXPECT_TRUE(order->isVisible()) << c.state;
    EXPECT_TRUE(ChevronPointsLeft(*collapse)) << c.state;
  }
}

TEST_F(ButtonAreaTest, PanelClickFocusesTheRememberedControlOnceThenTheContractBox) {
  struct Case {
    int simpleUI;
    const char *panelName, *buy, *price, *contract;
  };
  for (const Case& c : {Case{0, "Panel12", "XPButton32", "XPEdit2", "ComboBox1"},
                        Case{1, "Panel1012", "XPButton1032", "XPEdit1002", "ComboBox1001"}}) {
    panel->Parameters().Options().SimpleUI = c.simpleUI;
    panel->SetState(kStateTrading);
    panel->LayOutForState(false);
    auto* order = panel->Widget()->findChild<TOwnerDrawPanel*>(c.panelName);
    auto* price = panel->Widget()->findChild<TXPEdit*>(c.price);
    auto* contract = panel->Widget()->findChild<QComboBox*>(c.contract);
    ASSERT_TRUE(order && price && contract && order->isVisible()) << c.panelName;
    ITradingKeys& keys = panel->OrderEntry();
    keys.SetText(c.simpleUI ? TradeCtl::ComboBox1001 : TradeCtl::ComboBox1, "CF1601");
    panel->OrderEntry().MainContractLeft(true);
    // A price that is no number: the buy click has to stop with a box, and the price field becomes
    // the control to return to.
    keys.SetText(c.simpleUI ? TradeCtl::XPEdit1002 : TradeCtl::XPEdit2, "abc");
    boxes.clear();
    Button(c.buy)->Perform(plat::BM_CLICK, 0, 0);
    ASSERT_EQ(boxes.size(), 1u) << c.panelName;
    EXPECT_EQ(boxes[0].text, "请填入正确的下单价格。  ");
    EXPECT_TRUE(price->hasFocus()) << c.panelName << ": the refused price is to be typed again";

    // Moves the focus away from the price first. If the panel still remembered that field, the
    // click on its bare corner would go there instead of to the contract box.
    Button(c.buy)->SetFocus();
    ClickOn(order, QPoint(order->width() - 3, 3));
    EXPECT_TRUE(contract->hasFocus()) << c.panelName << ": the remembered control is used once";

    Button(c.buy)->SetFocus();
    QLabel* caption = nullptr;
    // Looks at the panel's own labels, not at those nested deeper, because the click must pass
    // from the caption straight to this panel.
    for (QLabel* l : order->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
      if (l->text() == QString::fromUtf8("价格")) caption = l;
    ASSERT_NE(caption, nullptr);
    ClickOn(caption);
    EXPECT_TRUE(contract->hasFocus()) << c.panelName << ": a caption's click is the panel's";
  }
}

TEST_F(ButtonAreaTest, StripCaptionsFocusTheMainPanel) {
  auto* contract = panel->Widget()->findChild<QComboBox*>("ComboBox1");
  panel->LayOutForState(false);
  QWidget* strip = panel->Widget()->findChild<QWidget*>("PanelQuickDeal");
  ASSERT_NE(strip, nullptr);
  int captions = 0;
  for (QLabel* l : strip->findChildren<QLabel*>()) {
    // Takes the focus out of the contract box before each click, so one caption's success cannot
    // pass for the next one's.
    Button("XPButton32")->SetFocus();
    ClickOn(l);
    EXPECT_TRUE(contract->hasFocus()) << l->text().toStdString();
    ++captions;
  }
  // Guards the loop, which would pass without checking anything if no label were found.
  EXPECT_EQ(captions, 2);
}

}  // namespace
}  // namespace zenterm

namespace zenterm {
namespace {

// A code typed key by key into the shown panel's contract box reads as typed, the caret behind
// it while the box keeps the keyboard (keyboard ordering); without keyboard ordering the whole
// code moves the keyboard on to the volume, never a code the box only completed, so no key of the
// code lands in the volume.
TEST_F(ButtonAreaTest, ContractTypedKeyByKeyReadsAsTyped) {
  auto* box = panel->Widget()->findChild<QComboBox*>("ComboBox1");
  auto* volume = panel->Widget()->findChild<TXPEdit*>("XPEdit1");
  ASSERT_TRUE(box && box->lineEdit() && volume);
  // The applied code's 查可开 goes out; a refused one would answer with a box and take the focus.
  tradeLibrary.Table().QueryMaxOrderVolume = [](const char*, const char*, double, int, int, int) { return 0; };
  // Keyboard ordering comes first and keeps the focus in the box; without it the completed code
  // moves on to the volume. The option and the panel's live flag are both set, so the two agree.
  for (int keyboardOp : {1, 0}) {
    panel->Parameters().Options().KeyboardOp = keyboardOp;
    panel->OrderEntry().Panels().keyboardOp = keyboardOp != 0;
    panel->LayOutForState(false);
    // Removes the code left by the previous round, which the new keys would otherwise be added to.
    box->lineEdit()->clear();
    box->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(plat::testing::PumpUntil([&] { return box->lineEdit()->hasFocus(); }, 10000));
    std::vector<std::string> focus;
    for (QChar ch : QString("cf1601")) {
      // The key goes to whatever holds the focus now, as a real one would. If the focus left the
      // box too early, the remaining digits would land in the volume and the checks below would
      // show it.
      QTest::keyClick(QApplication::focusWidget(), ch.toLatin1());
      QApplication::processEvents();
      // Noted after the events of each key have run. The sixth entry is the one allowed to differ,
      // since the code is whole only then.
      focus.push_back(box->lineEdit()->hasFocus() ? "box" : volume->Editor()->hasFocus() ? "volume" : "other");
    }
    plat::testing::PumpFor(20);
    EXPECT_EQ(box->currentText().toUpper().toStdString(), "CF1601") << "keyboardOp " << keyboardOp;
    // 1 is the volume set with the contract; a digit that strayed into the field would change it.
    EXPECT_EQ(volume->Text(), "1") << "keyboardOp " << keyboardOp;
    const std::string last = keyboardOp ? "box" : "volume";
    EXPECT_EQ(focus, (std::vector<std::string>{"box", "box", "box", "box", "box", last})) << "keyboardOp " << keyboardOp;
    if (keyboardOp) EXPECT_EQ(box->lineEdit()->cursorPosition(), 6);
  }
}

}  // namespace
// A code the main panel cannot trade: once its box is answered, the keyboard is back in the
// order panel's contract box, not in the control the user went on to.
TEST_F(ButtonAreaTest, ARefusedCodeTakesTheFocusBackToTheContractBox) {
  auto* box = panel->Widget()->findChild<QComboBox*>("ComboBox1");
  auto* volume = panel->Widget()->findChild<TXPEdit*>("XPEdit1");
  ASSERT_TRUE(box && box->lineEdit() && volume);
  box->setFocus(Qt::MouseFocusReason);
  ASSERT_TRUE(plat::testing::PumpUntil([&] { return box->lineEdit()->hasFocus(); }, 10000));
  QTest::keyClicks(box->lineEdit(), "zz9999");
  // Forgets boxes raised up to here, so the wait below ends on the one that leaving the field
  // brings up.
  boxes.clear();
  // Leaves by Tab for the volume, the control the focus must then be taken back from.
  volume->Editor()->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(plat::testing::PumpUntil([&] { return !boxes.empty(); }, 10000));
  EXPECT_EQ(boxes.back().text, "指定的合约不存在或不可交易。  ");
  // The focus may return after the box has been answered, so pending events run before it is
  // checked.
  plat::testing::PumpFor(20);
  EXPECT_TRUE(box->lineEdit()->hasFocus());
  EXPECT_FALSE(volume->Editor()->hasFocus());
}

}  // namespace zenterm
