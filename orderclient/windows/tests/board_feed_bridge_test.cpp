// The boards on the engine's quote feed: quote packages reach the shown board's rows (lower-case
// codes included), the 160 ms fade steps change what a cell paints, a hidden board takes its
// waiting copies when shown again, and the combination board gets its pair's quotes.
#include "orderclient/windows/board_feed_bridge.h"

#include <gtest/gtest.h>

#include "orderclient/engine/tests/quote_fakes.h"
#include "orderclient/windows/combination_board.h"
#include "orderclient/windows/quote_board_window.h"
#include "orderclient/windows/testing/board_fakes.h"

namespace corvord::board_test {
namespace {

using corvord::testing::CmbPackage;
using corvord::testing::FakeLookups;
using corvord::testing::PutBook;
using corvord::testing::RecordingLink;
using corvord::testing::SinglePackage;

// Joins a real quote feed to the boards with as little else as possible. Quote handling comes from
// FeedBoardEngine, contract questions go to the same FakeLookups the feed uses, and the order side
// is stubbed to send nothing. The tests push packages into the quote module, which pass through
// the feed and the bridge to the board's grid, and then read the cells. FormatPrice fixes one
// decimal, which is why the expected prices read like 5010.0.
class FeedEngine : public FeedBoardEngine {
 public:
  FeedEngine(TQuoteFeed& feed, FakeLookups& lookups) : FeedBoardEngine(feed), lookups_(lookups) {}
  bool ContractExists(std::string_view code) override { return lookups_.ContractExists(code); }
  std::string ContractName(std::string_view code) override { return std::string(code); }
  std::string GetContractAttrText(std::string_view) override { return "0"; }
  std::string FormatPrice(std::string_view, double value) override {
    char b[64];
    std::snprintf(b, sizeof b, "%.1f", value);
    return b;
  }
  double GetPriceTick(std::string_view code) override { return lookups_.GetPriceTick(code); }
  char GetExchangeOf(std::string_view code) override { return lookups_.GetExchangeOf(code); }
  std::int32_t GetDefaultOrderVol(std::string_view, char) override { return 1; }
  std::vector<BoardContract> Contracts() override { return {}; }
  std::vector<BoardCmbContract> CmbContracts() override { return {}; }
  bool FindCmbContract(std::string_view, std::string_view, int*) override { return false; }
  bool ProtocolAtLeast22() override { return true; }
  bool HasSpreadEngine() override { return false; }
  char GetContractType(std::string_view code) override { return lookups_.GetContractType(code); }
  bool IsUserAccount(std::string_view) override { return false; }
  void SetTradeHeader(TISO8583Package&, std::uint16_t) override {}
  bool SendTrade(const TISO8583Package&) override { return false; }

 private:
  FakeLookups& lookups_;
};

class BoardOnFeed : public ::testing::Test {
 protected:
  // Order matters: the contracts are known and both code lists filled before the watched list is
  // rebuilt from them, and the bridge has its board before the first quote is dispatched.
  void SetUp() override {
    lookups.Add("SR701", '1');
    lookups.Add("SR705", '1');
    lookups.Add("cu2606", '3');
    quotes.InitQuoteModule(&link);
    host.displayed = {"SR701", "cu2606"};
    host.cmbs = {"SR701/SR705"};
    feed.SingleList() = host.displayed;
    feed.CmbList() = host.cmbs;
    feed.RebuildWatchedList();
    board = std::make_unique<TMarketPrice_Form>(engine, host, options);
    bridge.SetFuturesBoard(board.get());
    board->show();
  }
  // The bridge holds plain pointers to the boards and the quote module one to the link, so they
  // are cleared before the members are destroyed.
  void TearDown() override {
    bridge.SetFuturesBoard(nullptr);
    bridge.SetCmbBoard(nullptr);
    quotes.RebindQuoteLink(nullptr);
  }
  // Dispatch runs straight through to the board, so a test can read the cell on the next line.
  // Field 44 carries the last price; 58 is the base the rise is measured from.
  void Last(const char* code, char trade, double last) {
    auto p = SinglePackage(trade, code, 0x9011);
    p->PutField(61, 4990.0);
    p->PutField(58, 5000.0);
    p->PutField(44, last);
    quotes.DispatchQuotePackage(*p);
  }
  const std::string& Cell(int row, const char* column) {
    return board->Grid().Cell(row, board->Grid().ColumnByName(column));
  }

  // Declaration order is also lifetime order: feed refers to the members above it, engine to feed,
  // and board to engine, host and options. Being last, board is destroyed first. The bridge reads
  // tab through the lambda at each call, so a test switches market tabs by assigning it.
  int tab = 0;
  RecordingLink link;
  FakeLookups lookups;
  BoardsOnFeed bridge{[this] { return tab; }};
  plat::CriticalSection dataLock;
  TQuoteModule quotes;
  TQuoteFeed feed{quotes, lookups, bridge, dataLock};
  FeedEngine engine{feed, lookups};
  FakeBoardHost host;
  BoardOptions options;
  std::unique_ptr<TMarketPrice_Form> board;
};

TEST_F(BoardOnFeed, QuotesReachTheRowsAndTheFadeChangesThePaint) {
  Last("SR701", '1', 5000);
  // The second, higher price is what gives the cell its rise colour.
  Last("SR701", '1', 5010);
  Last("cu2606", '3', 71000);
  EXPECT_EQ(Cell(0, "dxLastPrice"), "5010.0");
  // (5010 - 5000) / 5000 is 0.20 percent; measured from the 4990 in field 61 it would be 0.40.
  EXPECT_EQ(Cell(0, "dxUpPercent"), "0.20");
  EXPECT_EQ(Cell(1, "dxLastPrice"), "71000.0");
  const int c = board->Grid().ColumnByName("dxLastPrice");
  EXPECT_EQ(board->Grid().DrawInfo(0, c, false).background, options.RiseColor);
  // The timer's handler is called directly, so the fade advances four steps without waiting. By
  // then the rise colour has moved from the background to the text.
  for (int step = 0; step < 4; ++step) feed.timRefMarketTimer();
  const plat::TreeListCellDraw d = board->Grid().DrawInfo(0, c, false);
  EXPECT_EQ(d.text, options.RiseColor);
  EXPECT_NE(d.background, options.RiseColor);
  // The engine's full rewrite of the board keeps the user's row.
  board->Grid().SetFocusedRow(1);
  feed.RepaintQuoteBoard();
  EXPECT_EQ(board->Grid().FocusedRow(), 1);
  EXPECT_EQ(Cell(1, "dxLastPrice"), "71000.0");
}

TEST_F(BoardOnFeed, HiddenBoardTakesItsWaitingQuotesOnShow) {
  Last("SR701", '1', 5000);
  board->hide();
  Last("SR701", '1', 5020);
  EXPECT_EQ(Cell(0, "dxLastPrice"), "5000.0");
  // Being visible is not enough: the bridge also asks for the current tab, and 0 is the one on
  // which this board takes quotes.
  tab = 1;
  board->show();
  Last("SR701", '1', 5030);   // another market tab: kept waiting too
  EXPECT_EQ(Cell(0, "dxLastPrice"), "5000.0");
  tab = 0;
  // The board is visible already, so its show handler is called by hand to fetch what waits. Only
  // the newest price, 5030, appears, and nothing stays pending.
  board->FormShow();
  EXPECT_EQ(Cell(0, "dxLastPrice"), "5030.0");
  EXPECT_EQ(feed.PendingSingleCount(), 0);
}

TEST_F(BoardOnFeed, CombinationBoardShowsItsPair) {
  auto cmb = std::make_unique<TCmbMarketPrice_Form>(engine, host, options);
  bridge.SetCmbBoard(cmb.get());
  cmb->show();
  tab = 2;
  auto p = CmbPackage('1', "SR701", "SR705", 0x9013);
  // Prices of a pair can be negative, so the sign cannot mean "no price". The bid has 3 lots and
  // is shown as -12.0; the ask has 0 lots and its cell stays empty despite the -10.0 sent.
  p->PutField(39, -12.0);
  p->PutField(41, 3);
  p->PutField(38, -10.0);
  p->PutField(40, 0);
  quotes.DispatchQuotePackage(*p);
  const auto& g = cmb->Grid();
  EXPECT_EQ(g.Cell(0, g.ColumnByName("dxBidPrice")), "-12.0");
  EXPECT_EQ(g.Cell(0, g.ColumnByName("dxAskPrice")), "");   // no ask lot
  // cmb is destroyed when this body ends, before TearDown runs, so the bridge has to let go of it
  // here.
  bridge.SetCmbBoard(nullptr);
}

}  // namespace
}  // namespace corvord::board_test
