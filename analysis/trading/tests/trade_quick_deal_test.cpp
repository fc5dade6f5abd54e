/*
 * Tests the quick deal strip at three levels. First the strip's widgets alone, then the functions
 * that work on an OrderPanel, and last a whole trade panel with the strip inside it. The strip has
 * its own fields, panel.quick, which have to agree with panel.main: leaving the contract or
 * stepping the price updates the main fields, and the strip then shows the panel's values. The
 * order of calls matters, since a price can only be stepped sensibly once a contract with its tick
 * has been applied.
 */
#include "analysis/core/market_registry.h"
#include "analysis/trading/trade_quick_deal.h"

#include <gtest/gtest.h>

#include "analysis/core/user_settings.h"
#include "analysis/trading/contract_table.h"
#include "analysis/trading/tests/order_fixture.h"
#include "analysis/trading/tests/order_panel_host_fake.h"
#include "analysis/trading/tests/panel_host_fake.h"
#include "analysis/trading/trade_library.h"
#include "analysis/trading/trade_order_entry.h"
#include "analysis/trading/trade_panel.h"
#include "analysis/trading/trade_parameters.h"

namespace zenterm {
namespace {

TEST(QuickDealStripWidgets, ButtonsStandInOrderAndShowingRunsNoHandler) {
  QWidget parent;
  UtilSettings settings;  // no user folder
  MarketRegistry markets;   // no markets loaded
  TradeLibrary library{settings, markets};
  QuickDealStrip strip(&parent, library.Contracts());
  const char* captions[] = {"买开仓", "卖平今", "卖平仓", "卖开仓", "买平今", "买平仓"};
  std::vector<TradeCtl> clicked;
  strip.onButton = [&](TradeCtl c) { clicked.push_back(c); };
  // ButtonOrder, the buttons array and the captions must share one order. The control numbers do
  // not rise along it (42, 45, 47, 43, 44, 46), so a button cannot be derived from its position by
  // counting up.
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(strip.buttons[i]->Caption(), captions[i]);
    EXPECT_EQ(strip.Widget(QuickDealStrip::ButtonOrder()[i]), strip.buttons[i]);
    strip.buttons[i]->Perform(plat::BM_CLICK, 0, 0);
  }
  EXPECT_EQ(clicked, (std::vector<TradeCtl>{TradeCtl::XPButton42, TradeCtl::XPButton45, TradeCtl::XPButton47,
                                            TradeCtl::XPButton43, TradeCtl::XPButton44, TradeCtl::XPButton46}));

  int edits = 0;
  // Show sets texts from the program, and that must not look like typing; otherwise every refresh
  // would be sent back into the panel as an edit.
  strip.onEdited = [&](TradeCtl, const std::string&) { ++edits; };
  testing::FakeOrderPanelHost host(library);
  OrderPanel panel(host);
  panel.quick.contract = "cf1601";
  panel.quick.volume = "3";
  panel.quick.price = "市价";
  panel.quick.priceEnabled = false;
  strip.Show(panel);
  EXPECT_EQ(strip.XPComboBox8->Text(), "cf1601");
  EXPECT_EQ(strip.XPEdit12->Text(), "3");
  EXPECT_EQ(strip.XPPriceEdit2->Text(), "市价");
  EXPECT_FALSE(strip.XPPriceEdit2->isEnabled());
  EXPECT_EQ(edits, 0);
}

// Applies CF1601 before each test, so the price steps have a contract with a tick of 5 to work
// from.
class QuickDealTest : public testing::OrderFixture {
 protected:
  void SetUp() override {
    OrderFixture::SetUp();
    panel.simpleUI = false;
    panel.quick.contract = "CF1601";   // tick 5
    QuickDealContractLeft(panel);
  }
  testing::FakeOrderPanelHost host{tradeLibrary};
  OrderPanel panel{host};
};

TEST_F(QuickDealTest, ContractLeftAppliesTheStripsContract) {
  EXPECT_EQ(panel.contract, tradeLibrary.FindContract("CF1601")->stock);
  // The frame has to follow the contract chosen in the strip, not just the order panel.
  EXPECT_EQ(host.frameCopy, panel.contract);
  EXPECT_EQ(panel.main.contract, "CF1601");
  EXPECT_EQ(panel.quick.price, panel.main.price) << "the strip shows the panel's fields again";
}

// The results match moving one tick and then dropping to the grid: 12003 + 5 = 12008 gives 12005,
// 12003 - 5 = 11998 gives 11995, and 3501 + 5 = 3506 gives 3505. The quote's third value is the
// number of decimals, hence "3505.00". An empty price steps from the quote just as 当前价 does.
TEST_F(QuickDealTest, PriceStepsLandOnTheTickGrid) {
  struct Case {
    const char* price;
    int direction;
    ContractQuote quote;
    const char* want;
  } cases[] = {
      {"当前价", +1, {12000, 12005, 0}, "12005"},   // the best ask
      {"当前价", -1, {12000, 12005, 0}, "12000"},   // the best bid
      {"", +1, {12000, 0, 0}, "12000"},             // no ask: the bid
      {"当前价", +1, {0, 0, 0}, "当前价"},           // no quote: unchanged
      {"12003", +1, {12000, 12005, 0}, "12005"},
      {"12003", -1, {12000, 12005, 0}, "11995"},
      {"5", -1, {12000, 12005, 0}, "5"},            // never below one tick
      {"3501", +1, {0, 0, 2}, "3505.00"},
  };
  for (const Case& c : cases) {
    host.quote = c.quote;
    panel.quick.price = c.price;
    QuickDealStepPrice(panel, c.direction);
    EXPECT_EQ(panel.quick.price, c.want) << c.price << " " << c.direction;
    // The main price must follow each step, even one that changes nothing.
    EXPECT_EQ(panel.main.price, panel.quick.price);
  }
}

TEST_F(QuickDealTest, MarketOrdersAndEmptyPricesLeftAlone) {
  panel.quick.price = "0";
  QuickDealPriceLeft(panel);
  // A price of 0 counts as not filled in and becomes the current price, which needs a contract to
  // refer to.
  EXPECT_EQ(panel.quick.price, "当前价");
  panel.quick.price = "市价";
  panel.quick.priceEnabled = false;
  // With the price disabled, the step keeps the text 市价 but still carries the market order type
  // over to the main fields.
  QuickDealStepPrice(panel, +1);
  EXPECT_EQ(panel.quick.price, "市价");
  EXPECT_EQ(panel.main.orderType, 1) << "a disabled strip price is a market order";

  // A second panel on the same host that never had a contract applied.
  OrderPanel none(host);
  none.quick.price = "0";
  QuickDealPriceLeft(none);
  EXPECT_EQ(none.quick.price, "") << "no contract, no current price";
}

// The panel is held by pointer because it may only be built after the base SetUp and must be gone
// before the base TearDown, as it works on the fixture's library.
class QuickDealPanelTest : public testing::OrderFixture {
 protected:
  void SetUp() override {
    OrderFixture::SetUp();
    panel = std::make_unique<TTradePanel>(host, tradeLibrary);
    panel->Parameters().Options().SimpleUI = 0;
  }
  void TearDown() override {
    panel.reset();
    OrderFixture::TearDown();
  }
  testing::FakePanelHost host;
  std::unique_ptr<TTradePanel> panel;
};

TEST_F(QuickDealPanelTest, TheStripMirrorsThePanelAndShowsOnlyWhenAsked) {
  ITradingKeys& keys = panel->OrderEntry();
  keys.SetText(TradeCtl::ComboBox1, "cf1601");
  // The test calls the change and leave handlers itself, in the order a user would cause them.
  panel->OrderEntry().MainContractChanged();
  panel->OrderEntry().MainContractLeft(false);
  for (TradeCtl c : {TradeCtl::PanelQuickDeal, TradeCtl::XPComboBox8, TradeCtl::XPEdit12, TradeCtl::XPUpDown1,
                     TradeCtl::XPPriceEdit2, TradeCtl::XPButton42, TradeCtl::XPButton47})
    EXPECT_NE(keys.Control(c), plat::HWND(0)) << int(c);
  auto* strip = panel->Widget()->findChild<QWidget*>("PanelQuickDeal");
  auto* contract = panel->Widget()->findChild<TXPComboBox*>("XPComboBox8");
  ASSERT_NE(strip, nullptr);
  ASSERT_NE(contract, nullptr);
  EXPECT_EQ(contract->Text(), "cf1601");

  // Both options must be on; either one alone keeps the strip hidden. Changing an option has no
  // effect here by itself, so Panels is called to apply it.
  for (auto [floatUI, quick, shown] : {std::tuple{0, 1, false}, std::tuple{1, 0, false}, std::tuple{1, 1, true}}) {
    panel->Parameters().Options().FloatUI = floatUI;
    panel->Parameters().Options().QuickDeal = quick;
    panel->OrderEntry().Panels();
    // isHidden reports the widget's own state, so it works although the surrounding window is not
    // shown.
    EXPECT_EQ(!strip->isHidden(), shown) << floatUI << quick;
  }
}

}  // namespace
}  // namespace zenterm
