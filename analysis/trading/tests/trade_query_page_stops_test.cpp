// The stop dialog's opener: which rows open it, the refusal for an untradable contract, and the
// stop marks of every row of the edited position afterwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/trading/contract_table.h"
#include "analysis/trading/stop_store.h"
#include "analysis/trading/tests/stop_fixture.h"
#include "analysis/trading/trade_query_page.h"

namespace zenterm {
namespace {

// Stands in for the page and the user: it records boxes, focus returns, ticks and marks. With
// addItem set, the dialog really stores a stop in the shared position array, which gives the
// opener something to mark once the dialog returns.
class FakeOpener : public StopOpenerHost {
 public:
  FakeOpener(EArray<InvestorPosition_Lite>& positions, const MarketRegistry& markets)
      : positions_(positions), markets_(markets) {}
  int ShowBox(std::string_view text, std::string_view, unsigned) override {
    boxes.emplace_back(text);
    return 1;
  }
  void ReturnFocus() override { ++focus; }
  // What the user does in the dialog: one item added to the position.
  void RunStopDialog(InvestorPosition_Lite& position, double tick) override {
    ticks.push_back(tick);
    if (addItem) AddStopItem(markets_, positions_, position, 1, 3400, 0, 0, 0, 0);
  }
  void SetStopMark(int row, bool marked) override { marks.push_back(std::to_string(row) + (marked ? "√" : "-")); }

  bool addItem = true;
  int focus = 0;
  std::vector<std::string> boxes, marks;
  std::vector<double> ticks;

 private:
  EArray<InvestorPosition_Lite>& positions_;
  const MarketRegistry& markets_;
};

// The contracts must be listed before a position can be tied to them, and the list is released
// before the base fixture is torn down.
class StopOpenerTest : public testing::StopFixture {
 protected:
  void SetUp() override {
    StopFixture::SetUp();
    for (const char* code : {"CF1601", "TA1601"}) tradeLibrary.Contracts().AddContract(account, Contract(code, 5));
    ASSERT_EQ(tradeLibrary.Contracts().FinishList(account), "");
  }
  void TearDown() override {
    tradeLibrary.Contracts().Release();
    StopFixture::TearDown();
  }
  // The code must be in the contract list, because the lookup result is dereferenced unchecked.
  // "cf1601" works too, so the lookup ignores case; an unlisted code such as XX9999 has to come
  // from testing::Position directly.
  InvestorPosition_Lite Traded(const char* code, char direction, int volume, std::uint8_t kind) {
    InvestorPosition_Lite p = testing::Position(code, direction, volume, kind);
    p.stock = tradeLibrary.Contracts().FindCode(code)->stock;
    return p;
  }
  // Keeps references to the base fixture's positions and markets, which are built before it and
  // destroyed after it.
  FakeOpener host{positions, Markets()};
};

TEST_F(StopOpenerTest, ButtonNeedsASelectedRowOnlyWhenThereAreRows) {
  StopButtonClick(positions, {}, tradeLibrary.Contracts(), host);
  EXPECT_TRUE(host.boxes.empty());
  // With no rows the click does nothing at all, not even returning the focus.
  EXPECT_EQ(host.focus, 0);
  Add(Traded("CF1601", '2', 2, 0));
  StopButtonClick(positions, {}, tradeLibrary.Contracts(), host);
  EXPECT_EQ(host.boxes, std::vector<std::string>{"请先选中需要修改止损止盈价的合约。  "});
  EXPECT_EQ(host.focus, 1);
  EXPECT_TRUE(host.ticks.empty());
}

TEST_F(StopOpenerTest, DialogMarksEveryRowOfThePosition) {
  Add(Traded("CF1601", '2', 2, 1));
  Add(Traded("TA1601", '2', 1, 0));
  Add(Traded("cf1601", '2', 3, 2));   // today's part of the same position
  Add(Traded("CF1601", '3', 1, 0));   // the other side
  StopButtonClick(positions, {2, 0}, tradeLibrary.Contracts(), host);
  // Two rows are selected but one dialog opens, with the contract's tick of 5. Marks come out in
  // row order, not selection order. Row 2 counts as the same position as row 0 although its code
  // is in lower case and its kind differs; row 1 has another contract and row 3 another direction.
  EXPECT_EQ(host.ticks, std::vector<double>{5});
  EXPECT_EQ(host.marks, (std::vector<std::string>{"0√", "2√"}));
  EXPECT_EQ(host.focus, 1);
}

TEST_F(StopOpenerTest, RowsThatCannotHaveStopsOpenNothing) {
  Add(Traded("CF1601", '2', 0, 0));                  // no lots
  Add(Traded("CF1601", '1', 2, 0));                  // net position
  Add(testing::Position("XX9999", '2', 2, 0));       // not tradable
  // Rows 7 and -1 lie outside the three-row array and must be turned away before any element is
  // read.
  for (int row : {0, 1, 7, -1}) OpenStopOrderDialog(positions, row, tradeLibrary.Contracts(), host);
  EXPECT_TRUE(host.boxes.empty());
  OpenStopOrderDialog(positions, 2, tradeLibrary.Contracts(), host);
  EXPECT_EQ(host.boxes, std::vector<std::string>{"该合约不存在或不可交易。  "});
  EXPECT_TRUE(host.ticks.empty());
  // Opening by row leaves the focus alone; returning it is part of the button click.
  EXPECT_EQ(host.focus, 0);
}

}  // namespace
}  // namespace zenterm
