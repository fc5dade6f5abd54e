// Order entry from the views: a tradable instrument becomes the order panels' contract with its
// default volume, an untradable one clears them, and a chart's depth price is written with the
// instrument's decimals before the pointer goes to the matching button.
#include "analysis/trading/trade_view_entry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/core/market_registry.h"
#include "analysis/trading/tests/order_fixture.h"

namespace zenterm {
namespace {

// Records what the entry functions do to their host. Values go into a main and a simple set chosen
// by the bool, while calls without a value to keep add one letter to calls, so a test can compare
// both which were made and in what order.
class FakeEntryHost : public ViewEntryHost {
 public:
  explicit FakeEntryHost(const ContractTable& table) : contracts(&table) {}
  const ContractTable& Contracts() const override { return *contracts; }
  bool SimplePanel() const override { return simple; }
  bool PanelCollapsed() const override { return collapsed; }
  bool QuickDealShown() const override { return quickDeal; }
  STKPTR CurrentContract() const override { return current; }
  void SetCurrentContract(const STKPTR& s) override { current = s; }
  void SetContractField(bool s, int i, std::string_view code) override {
    (s ? simpleItem : mainItem) = i;
    (s ? simpleCode : mainCode) = std::string(code);
  }
  void SetVolume(bool s, int v) override { (s ? simpleVolume : mainVolume) = v; }
  void SetPriceText(bool s, std::string_view t) override { (s ? simplePrice : mainPrice) = std::string(t); }
  void ClearOpenable() override { calls += "O"; }
  void SetConditionContract(std::string_view code) override { condition = std::string(code); }
  void ResetSimplePanel() override {
    calls += "R";
    simplePrice.clear();
  }
  void ClearSimpleHint() override { calls += "H"; }
  void ShowClosableVolume() override { calls += "C"; }
  void ShowPositionRow(const STKPTR&) override { calls += "P"; }
  void RefreshOrderPanel() override { calls += "U"; }
  void CopyPanelToQuickDeal() override { calls += "Q"; }
  void PointAt(EntryButton b) override { pointed.push_back(b); }

  bool simple = false, collapsed = false, quickDeal = false;
  // Starts empty, so the first instrument set counts as a change.
  STKPTR current{255, 255, STKPTR::kNone};
  // These starting values differ from what a filled or cleared panel shows, so a field that was
  // left alone can be told apart.
  int mainItem = 7, simpleItem = 7, mainVolume = 9, simpleVolume = 9;
  std::string mainCode = "old", simpleCode = "old", mainPrice = "1", simplePrice = "1", condition = "old", calls;
  std::vector<EntryButton> pointed;
  // A pointer and not a reference, as a reference member would rule out the assignments that reset
  // the host between steps.
  const ContractTable* contracts;
};

class ViewEntryTest : public testing::OrderFixture {
 protected:
  STKPTR Stock(int i) const { return tradeLibrary.Contracts().Data()[i].stock; }
  void SetDecimals(const STKPTR& s, int decimals) {
    Markets().GetNameEntry(s.Packed())->decimals = static_cast<std::uint8_t>(decimals);
  }
  FakeEntryHost host{tradeLibrary.Contracts()};
};

TEST_F(ViewEntryTest, TradableInstrumentFillsTheMainPanel) {
  // Above 32767, the largest signed 16-bit value, to which the panel's volume is capped.
  tradeLibrary.Contracts().Data()[1].DefaultVolume = 40000;
  ASSERT_TRUE(SetTradeContract(host, Stock(1)));
  EXPECT_EQ(host.current, Stock(1));
  EXPECT_EQ(host.mainItem, 1);
  EXPECT_EQ(host.mainCode, std::string(tradeLibrary.Contracts().Data()[1].ContractCode));
  EXPECT_EQ(host.mainVolume, 32767);
  EXPECT_EQ(host.mainPrice, "");
  EXPECT_EQ(host.condition, host.mainCode);
  // Openable cleared, panel refreshed, closable volume, position row, then the copy to the
  // quick-deal strip; that copy comes last, after the panel has its new values.
  EXPECT_EQ(host.calls, "OUCPQ");

  // The same instrument again changes neither price nor volume.
  host.mainPrice = "3500";
  host.mainVolume = 3;
  host.calls.clear();
  EXPECT_TRUE(SetTradeContract(host, Stock(1)));
  EXPECT_EQ(host.mainPrice, "3500");
  EXPECT_EQ(host.mainVolume, 3);
  // Only the position row is shown again, so what the user typed for this instrument is kept.
  EXPECT_EQ(host.calls, "P");
}

TEST_F(ViewEntryTest, SimplePanelIsResetAndAZeroDefaultVolumeShowsOne) {
  host.simple = true;
  tradeLibrary.Contracts().Data()[0].DefaultVolume = 0;
  ASSERT_TRUE(SetTradeContract(host, Stock(0)));
  EXPECT_EQ(host.simpleItem, 0);
  // The simple panel gets R and H, its reset and the clearing of its hint, where the main panel
  // gets U.
  EXPECT_EQ(host.calls, "ORHCPQ");
  host.simple = false;
  // Emptied because Stock(0) is already current and would otherwise leave the main panel's fields
  // untouched.
  host.current = STKPTR(255, 255, STKPTR::kNone);
  ASSERT_TRUE(SetTradeContract(host, Stock(0)));
  EXPECT_EQ(host.mainVolume, 1);
}

TEST_F(ViewEntryTest, UntradableInstrumentClearsTheActivePanel) {
  // A contract is current at first, so the test can see that it is taken away.
  host.current = Stock(0);
  const STKPTR other(1, 0, 0);   // a SHFE instrument the account does not trade
  EXPECT_FALSE(SetTradeContract(host, other));
  EXPECT_EQ(host.mainItem, -1);
  EXPECT_EQ(host.mainCode, "");
  EXPECT_EQ(host.mainVolume, 1);
  EXPECT_EQ(host.condition, "");
  EXPECT_TRUE(host.current.IsEmpty());

  // The chart's price then leaves price and pointer alone.
  host.mainPrice = "keep";
  // The price is written only after the contract was accepted, so a refusal ends the call before
  // price and pointer.
  EXPECT_FALSE(SetOrderPriceFromChart(host, other, 3501, true));
  EXPECT_EQ(host.mainPrice, "keep");
  EXPECT_TRUE(host.pointed.empty());
}

TEST_F(ViewEntryTest, WithoutAContractTableNothingChanges) {
  // With no table loaded the panel is left as it was, unlike with an untradable instrument, which
  // clears it.
  tradeLibrary.Contracts().Release();
  EXPECT_FALSE(SetTradeContract(host, STKPTR(3, 0, 0)));
  EXPECT_EQ(host.calls, "");
  EXPECT_EQ(host.mainCode, "old");
}

TEST_F(ViewEntryTest, ChartPriceTakesTheInstrumentsDecimals) {
  struct Case {
    int decimals;
    const char* text;
  } cases[] = {{0, "3501"}, {2, "3501.00"}, {1, "3501.0"}};
  for (const Case& c : cases) {
    SetDecimals(Stock(0), c.decimals);
    EXPECT_EQ(ChartPriceText(Markets(), Stock(0), 3501), c.text);
  }
  // The empty key has no instrument to take decimals from, so two are used.
  EXPECT_EQ(ChartPriceText(Markets(), STKPTR(255, 255, STKPTR::kNone), 3501), "3501.00");
}

TEST_F(ViewEntryTest, ChartPricePointsAtTheMatchingButton) {
  SetDecimals(Stock(0), 0);
  // The last argument picks the side, true for buy and false for sell; the host's state picks
  // which set of buttons.
  ASSERT_TRUE(SetOrderPriceFromChart(host, Stock(0), 3501, true));
  EXPECT_EQ(host.mainPrice, "3501");
  EXPECT_EQ(host.pointed, std::vector<EntryButton>{EntryButton::kMainBuy});

  // A fresh host empties the list of pointed buttons and the current contract, so each part sees
  // only its own effects.
  host = FakeEntryHost{tradeLibrary.Contracts()};
  host.simple = true;
  ASSERT_TRUE(SetOrderPriceFromChart(host, Stock(0), 3499, false));
  EXPECT_EQ(host.simplePrice, "3499");
  EXPECT_EQ(host.pointed, std::vector<EntryButton>{EntryButton::kSimpleSell});

  // Collapsed: only the quick-deal strip's button, and only while the strip shows.
  host = FakeEntryHost{tradeLibrary.Contracts()};
  host.collapsed = true;
  // The call succeeds although no button is pointed at; the result tells whether the contract was
  // accepted, not whether the pointer moved.
  ASSERT_TRUE(SetOrderPriceFromChart(host, Stock(0), 3501, false));
  EXPECT_TRUE(host.pointed.empty());
  host.quickDeal = true;
  // The contract is unchanged by now, yet the pointer is still sent to the strip's button.
  ASSERT_TRUE(SetOrderPriceFromChart(host, Stock(0), 3501, false));
  EXPECT_EQ(host.pointed, std::vector<EntryButton>{EntryButton::kQuickSell});
}

}  // namespace
}  // namespace zenterm
