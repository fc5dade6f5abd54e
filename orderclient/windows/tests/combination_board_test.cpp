// The combination board over the fake engine: prices shown only with a lot, local pairs kept with
// their trailing blank and hidden on older servers, the general ticket filled by column, and the
// choice window's checks of a typed local pair.
#include "orderclient/windows/combination_board.h"

#include <gtest/gtest.h>

#include "orderclient/windows/testing/board_fakes.h"

namespace corvord::board_test {
namespace {

// Checks TCmbMarketPrice_Form and its pair chooser TCmbCodeSetupModel against a fake engine and
// host. The fixture registers four contracts but only one exchange pair, SR801/SR805, so
// CU0805/CU0806 can exist only as a local pair. Tests fill host.cmbs and the options first and
// then call Make, which builds the board from them. Quotes reach the grid through UpdateQuoteRow
// or from the engine's own records, and double clicks end in host.general.
class CmbBoardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.AddContract("CU0805");
    engine.AddContract("CU0806");
    engine.AddContract("SR801", '1');
    engine.AddContract("SR805", '1');
    engine.cmbContracts[{"SR801", "SR805"}] = {"SR801", "SR805", '1', 7};
  }
  void Make() { board = std::make_unique<TCmbMarketPrice_Form>(engine, host, options); }
  int Col(const char* name) { return board->Grid().ColumnByName(name); }
  const std::string& Cell(int row, const char* name) { return board->Grid().Cell(row, Col(name)); }

  FakeBoardEngine engine;
  FakeBoardHost host;
  BoardOptions options;
  std::unique_ptr<TCmbMarketPrice_Form> board;
};

TEST_F(CmbBoardTest, PricesShowOnlyWithTheirLot) {
  host.cmbs = {"SR801/SR805", "CU0805/CU0806 "};
  Make();
  ASSERT_EQ(board->Grid().RowCount(), 2);
  EXPECT_EQ(Cell(0, "dxCmbType"), "7");
  // The pair with the trailing blank has no entry in cmbContracts and shows type 255, while the
  // exchange pair shows its registered 7. The blank itself is not shown in the code column.
  EXPECT_EQ(Cell(1, "dxCmbType"), "255");
  EXPECT_EQ(Cell(1, "dxCode"), "CU0805/CU0806");
  RecCmbQuote& q = engine.CmbQuote("SR801", "SR805");
  q.BidPrice = -12;
  // A spread price may be negative or zero, so the price cannot tell whether a side is quoted. The
  // lot decides: -12 with lot 0 gives an empty cell, -10 with lot 3 gives "-10.00".
  q.BidLot = 0;
  q.AskPrice = -10;
  q.AskLot = 3;
  q.DeriveAskPrice = -9;
  q.DeriveAskLot = 2;
  q.VolBidLot = 40;
  board->UpdateQuoteRow(q);
  EXPECT_EQ(Cell(0, "dxBidPrice"), "");
  EXPECT_EQ(Cell(0, "dxAskPrice"), "-10.00");
  EXPECT_EQ(Cell(0, "dxDeriveAskPrice"), "-9.00");
  EXPECT_EQ(Cell(0, "dxDeriveBidPrice"), "");
  EXPECT_EQ(Cell(0, "dxVolBidLot"), "40");
  EXPECT_EQ(Cell(0, "dxVolAskLot"), "");
  std::string leg1, leg2, bid, ask;
  board->Grid().SetFocusedRow(0);
  ASSERT_TRUE(board->SelectedQuote(leg1, leg2, bid, ask));
  // The bid is empty because neither bid has a lot. The ask handed over is the derived -9.00, not
  // the plain -10.00.
  EXPECT_EQ(leg1 + "/" + leg2 + "|" + bid + "|" + ask, "SR801/SR805||-9.00");
  // The change marks follow the futures board's rules.
  q.Marks[kCmbMarkAskPrice] = kMarkRisen;
  // The mark is set after the last UpdateQuoteRow, so the colour has to be looked up from the
  // quote record when the cell is drawn.
  EXPECT_EQ(board->Grid().DrawInfo(0, Col("dxAskPrice"), false).background, options.RiseColor);
}

// Quotes name their legs as the exchange does, in either case, and find their pair's row after
// the pairs are chosen again in another order; a pair the board does not show writes nothing.
TEST_F(CmbBoardTest, QuotesFindTheirPairsRowWhateverTheCaseAndOrder) {
  host.cmbs = {"SR801/SR805", "CU0805/CU0806"};
  Make();
  auto quote = [&](const char* l1, const char* l2, double ask) {
    RecCmbQuote q;
    q.Commodity = l1;
    q.Commodity2 = l2;
    q.AskPrice = ask;
    q.AskLot = 1;
    board->UpdateQuoteRow(q);
  };
  // Lower case and a blank after the second leg must still match the row chosen as CU0805/CU0806.
  quote("cu0805", "cu0806 ", -3);
  EXPECT_EQ(Cell(1, "dxAskPrice"), "-3.00");
  host.cmbs = {"CU0805/CU0806", "SR801/SR805"};
  // The pairs have swapped places, so a row number remembered from before would now send the
  // SR801/SR805 quote to row 0.
  board->FillRows();
  quote("SR801", "SR805", -7);
  quote("SR801", "CU0806", -8);
  EXPECT_EQ(Cell(1, "dxAskPrice"), "-7.00");
  // Row 0 is now CU0805/CU0806. Its empty ask shows that the earlier -3.00 did not outlive the
  // refill, and that SR801/CU0806, which shares only its second leg, did not land here.
  EXPECT_EQ(Cell(0, "dxAskPrice"), "");
}

TEST_F(CmbBoardTest, LocalPairsDisappearOnOlderServers) {
  engine.v22 = false;
  host.cmbs = {"CU0805/CU0806 ", "SR801/SR805"};
  Make();
  EXPECT_EQ(board->Grid().RowCount(), 1);
  // Building the board removes the local pair from the host's own list, not just from the grid, so
  // the chooser made next starts from the shortened list.
  EXPECT_EQ(host.cmbs, std::vector<std::string>{"SR801/SR805"});
  TCmbCodeSetupModel m(engine, host.cmbs);
  EXPECT_FALSE(m.LocalPageShown());
}

TEST_F(CmbBoardTest, DoubleClickFillsTheGeneralTicket) {
  struct Case {
    const char* column;
    bool takeVolume;
    const char* price;
    char direct;
    const char* volume;
    int orderType;
  };
  // An ask column buys ('1') and a bid column sells ('3'), each at the derived price, as no plain
  // one is set. The volume is the quoted lot (2 or 4) when it is to be taken, else the pair's
  // default 6. A column without a side gives no price or direction and the first leg's default 5.
  const Case cases[] = {
      {"dxDeriveAskPrice", true, "-9.00", '1', "2", 7},
      {"dxDeriveAskPrice", false, "-9.00", '1', "6", 7},
      {"dxBidLot", true, "-11.00", '3', "4", 7},
      {"dxCommodity", true, "", '\0', "5", 7},
  };
  host.cmbs = {"SR801/SR805", "CU0805/CU0806 "};
  engine.defaultVol[{"SR801", '1'}] = 5;
  engine.defaultVol[{"SR801/SR805", '1'}] = 6;
  RecCmbQuote& q = engine.CmbQuote("SR801", "SR805");
  q.DeriveAskPrice = -9;
  q.DeriveAskLot = 2;
  q.DeriveBidPrice = -11;
  q.DeriveBidLot = 4;
  options.FillPriceType = 2;
  for (const Case& k : cases) {
    options.TakeQuoteVolume = k.takeVolume;
    Make();
    // A fresh ticket for each case, so that a field the double click leaves alone cannot pass with
    // the value of the case before.
    host.general = FakeGeneralTicket{};
    board->Grid().SetFocusedRow(0);
    board->DblClickColumn(Col(k.column));
    EXPECT_EQ(host.general.price, k.price) << k.column;
    EXPECT_EQ(host.general.direct, k.direct) << k.column;
    EXPECT_EQ(host.general.volume, k.volume) << k.column;
    EXPECT_EQ(host.general.leg1, "SR801");
    EXPECT_EQ(host.general.leg2, "SR805");
    EXPECT_EQ(host.general.offset, '1');
    EXPECT_EQ(host.general.orderType, k.orderType);
    EXPECT_EQ(host.general.focus, k.direct ? 1 : 0);
  }
  // A local pair goes in as order type "A" while the spread engine exists, else as "4".
  engine.CmbQuote("CU0805", "CU0806");
  Make();
  board->Grid().SetFocusedRow(1);
  board->DblClickColumn(Col("dxAskPrice"));
  EXPECT_EQ(host.general.orderType, 251);
  // No new board is made here: the spread engine is looked for at each double click, and the same
  // row now gives 7 instead of 251.
  engine.spreadEngine = false;
  board->DblClickColumn(Col("dxAskPrice"));
  EXPECT_EQ(host.general.orderType, 7);
}

TEST_F(CmbBoardTest, LocalPairsAreCheckedAndStoredWithATrailingBlank) {
  TCmbCodeSetupModel m(engine, {});
  ASSERT_TRUE(m.LocalPageShown());
  EXPECT_EQ(m.WaitSel(), std::vector<std::string>{"SR801/SR805"});
  std::string message, focus;
  EXPECT_FALSE(m.AddLocalCombination("SR801", "SR805", &message, &focus));
  EXPECT_EQ(message, "合约：SR801/SR805为交易所组合合约；");
  EXPECT_FALSE(m.AddLocalCombination("CU0805", "CU9999", &message, &focus));
  EXPECT_EQ(message, "合约：CU9999不存在；");
  EXPECT_EQ(focus, "edCode2");
  EXPECT_TRUE(m.AddLocalCombination(" CU0805", "CU0806 ", &message, &focus));
  // Legs are compared without their outer blanks, so this is the pair just added: the call
  // succeeds, but the list keeps one entry and selects it.
  EXPECT_TRUE(m.AddLocalCombination("CU0805", "CU0806", &message, &focus));   // held: selected
  EXPECT_EQ(m.Sel(), std::vector<std::string>{"CU0805/CU0806 "});
  EXPECT_EQ(m.Selected(), 0);
  EXPECT_TRUE(TCmbCodeSetupModel::IsLocalEntry(m.Sel()[0]));
  std::string leg1, leg2;
  // Editing takes the entry out of the list and hands back its legs without the blank, so the pair
  // is gone unless it is added again.
  EXPECT_TRUE(m.EditEntry(0, &leg1, &leg2));
  EXPECT_EQ(leg1 + "|" + leg2, "CU0805|CU0806");
  EXPECT_TRUE(m.Sel().empty());
}

}  // namespace
}  // namespace corvord::board_test
