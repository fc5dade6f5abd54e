/*
 * Drives the order panel's logic without widgets: the tests set fields of the main, simple and
 * quick panels, call the handler a user action would reach, and read back the fields and the fake
 * host's counters. The host stands in for the frame, recording focus moves, message boxes, queries
 * and saved settings, and it supplies the answer to a question and the quote. Contracts come from
 * the fixture's library, whose rows some tests edit in place. The last tests check the pure layout
 * functions of the message, review and list pages.
 */
#include "analysis/trading/trade_order_panel.h"

#include <gtest/gtest.h>

#include "analysis/trading/contract_table.h"
#include "analysis/trading/tests/list_host_fake.h"
#include "analysis/trading/tests/order_fixture.h"
#include "analysis/trading/tests/order_panel_host_fake.h"

namespace zenterm {
namespace {

using FakePanelHost = testing::FakeOrderPanelHost;

class OrderPanelTest : public testing::OrderFixture {
 protected:
  // Casts away const so that a test can change the library's own row. The panel looks contracts up
  // in the same table and so meets the change.
  CContractInfo& Contract(const char* code) { return const_cast<CContractInfo&>(*tradeLibrary.FindContract(code)); }
  FakePanelHost host{tradeLibrary};
  OrderPanel panel{host};
};

TEST_F(OrderPanelTest, ShortCodeExpandsWithCaretAtEndAndMovesToVolume) {
  // One shortcut, CF to CF1601. The box gets "cf" in lower case, so the match must ignore case.
  EArray<ShortContractName> cuts{4};
  ShortContractName e{};
  std::strcpy(e.ShortCode, "CF");
  std::strcpy(e.ContractCode, "CF1601");
  cuts.Add(e);
  panel.simpleUI = false;
  panel.main.contract = "cf";
  panel.ContractEdited(cuts, true);
  EXPECT_EQ(panel.main.contract, "CF1601");
  // Six characters, so the caret stands behind the last one and further typing would append.
  EXPECT_EQ(panel.main.caret, 6);
  EXPECT_EQ(panel.main.contractIndex, ContractRow(tradeLibrary.Contracts(), "CF1601"));
  EXPECT_EQ(panel.quick.contract, "CF1601");
  EXPECT_EQ(host.volumeFocus, 1);

  panel.keyboardOp = true;
  panel.main.contract = "ta1601";
  panel.ContractEdited(cuts, true);
  EXPECT_EQ(host.volumeFocus, 1) << "keyboard ordering keeps the focus in the box";

  // An unknown code drops the contract, with market 255 standing for none, and puts the volume of
  // both panels back to 1.
  panel.main.contract = "XX9";
  panel.main.volume = "7";
  panel.ContractEdited(cuts, true);
  EXPECT_EQ(panel.main.volume, "1");
  EXPECT_EQ(panel.quick.volume, "1");
  EXPECT_EQ(panel.contract.market, 255);
}

TEST_F(OrderPanelTest, DefaultVolumesAreLimitedToTheUpDown) {
  // The result stays within 1 to 32767: 40000 is cut to the top, while 0 and -3 are raised to 1. A
  // null contract gives 1 as well.
  const struct {
    int stored, shown;
  } cases[] = {{0, 1}, {40000, 32767}, {-3, 1}, {5, 5}};
  for (const auto& c : cases) {
    Contract("SR1601").DefaultVolume = c.stored;
    EXPECT_EQ(DefaultOrderVolume(tradeLibrary.FindContract("SR1601")), c.shown) << c.stored;
  }
  EXPECT_EQ(DefaultOrderVolume(nullptr), 1);
}

TEST_F(OrderPanelTest, ExitAppliesTheContractOnce) {
  // Above the limit on purpose, so the applied volume must show as 32767.
  Contract("CF1601").DefaultVolume = 40000;
  panel.simpleUI = false;
  panel.main.contract = "cf1601";
  panel.ContractLeft(true, true);
  EXPECT_EQ(panel.contract.market, 255) << "leaving for a list applies nothing";

  panel.ContractLeft(true);
  EXPECT_EQ(panel.contract, tradeLibrary.FindContract("CF1601")->stock);
  EXPECT_EQ(host.frameCopy, panel.contract) << "the frame's copy follows";
  EXPECT_EQ(panel.main.volume, "32767");
  EXPECT_EQ(panel.main.price, "当前价");
  EXPECT_EQ(host.openableQueries, 1);
  EXPECT_EQ(host.syncs, 1);

  // A volume typed after the contract was applied must survive leaving the box again. The second
  // exit sends no new query but still scrolls the positions.
  panel.main.volume = "4";
  panel.ContractLeft(true);
  EXPECT_EQ(panel.main.volume, "4") << "re-applying keeps the volume";
  EXPECT_EQ(host.openableQueries, 1);
  EXPECT_EQ(host.positionScrolls, 2);

  panel.main.contract = "ZZ1";
  panel.ContractLeft(true);
  EXPECT_EQ(panel.contract.market, 255);
  EXPECT_EQ(host.frameCopy.market, 255);
  ASSERT_EQ(host.boxes.size(), 1u);
  // The fake host keeps a box as its text, a bar and its caption.
  EXPECT_EQ(host.boxes[0], "指定的合约不存在或不可交易。  |提示");
  panel.ContractLeft(false);
  EXPECT_EQ(host.boxes.size(), 1u) << "the program's own apply asks nothing";
}

// The simple panel tells of an unknown contract on its message line, in red, and asks nothing.
TEST_F(OrderPanelTest, SimplePanelNamesAnUnknownContractOnItsMessageLine) {
  panel.simpleUI = true;
  panel.simple.contract = "ZZ1";
  panel.ContractLeft(true);
  EXPECT_EQ(panel.contract.market, 255);
  EXPECT_TRUE(host.boxes.empty());
  EXPECT_EQ(panel.simpleInfo, "指定的合约不存在或不可交易。");
  EXPECT_TRUE(panel.simpleInfoRed);
  panel.simpleInfo.clear();
  panel.simple.contract.clear();
  panel.ContractLeft(true);
  EXPECT_EQ(panel.simpleInfo, "") << "an empty box says nothing";
}

TEST_F(OrderPanelTest, OneClickOrderingAsksFirst) {
  host.answer = plat::IDNO;
  panel.MainExpressClicked(true);
  EXPECT_FALSE(panel.express);
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_NE(host.boxes[0].find("，不再需要确认。  \r\n\r\n警告: 如果发生误操作"), std::string::npos);
  // The bar is one byte and the two characters after it three bytes each in UTF-8, hence 7.
  EXPECT_EQ(host.boxes[0].substr(host.boxes[0].size() - 7), "|警告");
  host.answer = plat::IDYES;
  panel.MainExpressClicked(true);
  EXPECT_TRUE(panel.express);
  panel.MainExpressClicked(false);
  EXPECT_EQ(host.boxes.size(), 2u) << "unchecking asks nothing";
  // A refused question is saved too, as false, so the stored setting agrees with the flag after
  // each click.
  EXPECT_EQ(host.saved, (std::vector<bool>{false, true, false}));
}

TEST_F(OrderPanelTest, SimplePanelOneClickAsksItsOwnQuestionAndWarnsWhileOn) {
  host.answer = plat::IDNO;
  panel.SimpleExpressClicked(true);
  EXPECT_FALSE(panel.express);
  EXPECT_EQ(panel.simpleInfo, "");
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0],
            "启用“一键下单”后，按下“买入”按钮或“卖出”按钮时，委托将直接发出，不再需要确认。  \r\n是否启用“一键下单”？|警告");
  host.answer = plat::IDYES;
  panel.SimpleExpressClicked(true);
  EXPECT_TRUE(panel.express);
  EXPECT_EQ(panel.simpleInfo, "警告: 按下买入或卖出将直接下单");
  EXPECT_TRUE(panel.simpleInfoRed);
  panel.SimpleExpressClicked(false);
  EXPECT_EQ(panel.simpleInfo, "");
  EXPECT_EQ(host.saved, (std::vector<bool>{false, true, false}));
}

TEST(OrderPanelPrices, TextsRoundHalfUp) {
  // 2.005 is held in binary as slightly less than 2.005, so plain formatting would give 2.00.
  // 0.125 is an exact tie, which rounding to even would turn into 0.12.
  const struct {
    double price;
    int decimals;
    const char* text;
  } cases[] = {{3005.5, 1, "3005.5"}, {2.005, 2, "2.01"}, {12000, 0, "12000"}, {0.125, 2, "0.13"}};
  for (const auto& c : cases) EXPECT_EQ(PanelPriceText(c.price, c.decimals), c.text);
  EXPECT_EQ(PanelHintText(3005.5, 1), "^3005.5");
  // The placeholder for the current price is no number and reads as 0.
  EXPECT_EQ(PanelPriceNumber("当前价"), 0);
  EXPECT_EQ(PanelPriceNumber("3005.5"), 3005.5);
}

TEST_F(OrderPanelTest, QuoteDisplayOfBothPanels) {
  panel.simple.contract = "CF1601";
  panel.ContractLeft(false);
  // The fields are bid, ask and decimals: the buy hint below comes from the second value, 3002.04
  // shown as 3002.0, and the sell hint from the first.
  host.quote = {3001, 3002.04, 1};
  panel.simple.price = "3005.5";
  panel.UpdateOrderPanelQuote();
  EXPECT_EQ(panel.simple.buyHint, "^3005.5");
  EXPECT_EQ(panel.simple.sellHint, "^3005.5");
  // A typed price was the hint of both buttons. With the box empty, the buy button falls back to
  // the ask and the sell button to the bid.
  panel.simple.price.clear();
  panel.UpdateOrderPanelQuote();
  EXPECT_EQ(panel.simple.price, "当前价");
  EXPECT_EQ(panel.simple.buyHint, "^3002.0");
  EXPECT_EQ(panel.simple.sellHint, "^3001.0");
  EXPECT_EQ(panel.quick.price, "当前价");
  // Type 1 is a market order: the price box shows the word for it, the hints go, and the quick
  // strip's price is disabled.
  panel.OrderTypeChanged(1);
  EXPECT_EQ(panel.simple.price, "市价");
  EXPECT_TRUE(panel.simple.buyHint.empty());
  EXPECT_FALSE(panel.quick.priceEnabled);

  panel.simpleUI = false;
  panel.main.orderType = 1;
  panel.UpdateOrderPanelQuote();
  EXPECT_EQ(panel.main.price, "市价");
  EXPECT_EQ(panel.main.askLabel, "3002.0") << "market orders keep the labels updating";
  EXPECT_EQ(panel.main.bidLabel, "3001.0");
}

TEST_F(OrderPanelTest, SimpleCloseVolumes) {
  EArray<InvestorPosition_Lite> positions{4};
  auto add = [&](const char* code, char dir, std::uint8_t kind, int vol, int frozen) {
    positions.Add(testing::MakePosition(code, dir, kind, vol, frozen));
  };
  // Long rows have direction '2', short ones '3'. Kind 2 is today's position and kind 1 an earlier
  // one. The lower-case code belongs to the same contract and must be counted.
  add("CF1601", '2', 2, 3, 1);
  add("cf1601", '2', 1, 4, 0);
  add("CF1601", '3', 1, 5, 0);
  panel.simple.contract = "CF1601";
  panel.simple.offsetChoice = 1;
  panel.UpdateSimpleCloseVolumes(positions);
  // Selling closes longs: (3 - 1) + 4 = 6, with the frozen lot left out. Buying closes the 5 short
  // lots.
  EXPECT_EQ(panel.simpleInfo, "可买平: 5  可卖平: 6") << "CZCE takes no close-today orders";
  panel.simple.offsetChoice = 2;
  panel.UpdateSimpleCloseVolumes(positions);
  // Choice 2 leaves today's lots out, so the long side falls from 6 to 4.
  EXPECT_EQ(panel.simpleInfo, "可买平: 5  可卖平: 4");
  // With the exchange changed, choice 1 counts today's lots alone: 3 - 1 = 2 long and no short.
  std::strcpy(const_cast<CContractInfo*>(tradeLibrary.FindContract("CF1601"))->ExchangeCode, "SHFE");
  panel.simple.offsetChoice = 1;
  panel.UpdateSimpleCloseVolumes(positions);
  EXPECT_EQ(panel.simpleInfo, "可买平今: 0  可卖平今: 2");
  panel.simple.contract = "nothing";
  panel.UpdateSimpleCloseVolumes(positions);
  EXPECT_EQ(panel.simpleInfo, "");
}

}  // namespace
}  // namespace zenterm

namespace zenterm {
namespace {

// States 19 and 21 flank 20 to show that the buttons belong to exact states. Without buttons the
// text takes the full 400; with them it ends at 369 and the buttons start 4 lower, at 373.
TEST(OrderPanelPages, MessagePageByState) {
  const struct {
    int state;
    bool confirm, exit;
    int confirmLeft, textHeight;
  } cases[] = {{20, true, false, 362, 369}, {19, false, false, 0, 400}, {21, false, false, 0, 400}, {12, true, true, 329, 369}};
  for (const auto& c : cases) {
    const MessagePageLayout l = MessagePageResize(c.state, 800, 400, 76, 70);
    EXPECT_EQ(l.confirm.shown, c.confirm) << c.state;
    EXPECT_EQ(l.exit.shown, c.exit) << c.state;
    if (c.confirm) {
      EXPECT_EQ(l.confirm.x, c.confirmLeft) << c.state;
      EXPECT_EQ(l.confirm.y, 373);
    }
    if (c.exit) {
      EXPECT_EQ(l.exit.x, c.confirmLeft + 71);
    }
    EXPECT_EQ(l.text.h, c.textHeight) << c.state;
  }
}

TEST(OrderPanelPages, ReviewPageWideAndNarrow) {
  const ReviewPageLayout wide = ReviewPageResize(900, 300, 70, 70, 80);
  EXPECT_EQ(wide.label47.h, 12);
  EXPECT_EQ(wide.list.y, 26);
  EXPECT_EQ(wide.list.h, 240);
  EXPECT_EQ(wide.column3, 360);
  EXPECT_EQ(wide.confirm.x, 378);
  EXPECT_EQ(wide.exit.x, 451);
  EXPECT_EQ(wide.confirm.y, 270);
  const ReviewPageLayout narrow = ReviewPageResize(500, 300, 70, 70, 80);
  // The label doubles from 12 to 24 on the narrow page. The list starts 12 lower and is 12
  // shorter, so its bottom edge stays at 266 (26 + 240 and 38 + 228).
  EXPECT_EQ(narrow.label47.h, 24);
  EXPECT_EQ(narrow.list.y, 38);
  EXPECT_EQ(narrow.list.h, 228);
  EXPECT_EQ(narrow.column3, 268);
  // The list reaches the page's bottom, 46 + 154 = 200. Without the flag it starts higher, at 27.
  EXPECT_EQ(TradePageList(600, 200, true), (PageRect{0, 46, 600, 154, true}));
  EXPECT_EQ(TradePageList(600, 200, false).y, 27);
}

}  // namespace
}  // namespace zenterm
