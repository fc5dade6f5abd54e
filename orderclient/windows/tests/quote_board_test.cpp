// The futures quote board over the fake engine: cell texts of a quote, the change marks painted
// as the engine fades them, a ticket filled from a double-clicked cell, the contract choice, and
// the request for quote naming the account it is for.
#include "orderclient/windows/quote_board_window.h"

#include <gtest/gtest.h>

#include <QImage>

#include "orderclient/engine/board_feed.h"
#include "orderclient/windows/depth_window.h"
#include "orderclient/windows/testing/board_fakes.h"
#include "platform/profile.h"
#include "platform/testing/test_support.h"

namespace corvord::board_test {
namespace {

// A COLORREF keeps red in its lowest byte, then green, then blue. So 255 is pure red, 0xFFFF00 is
// green plus blue, and 0xFFFF is red plus green.
constexpr plat::COLORREF kRed = 255, kCyan = 0xFFFF00, kYellow = 0xFFFF;

class QuoteBoardTest : public ::testing::Test {
 protected:
  // The contracts and the displayed list must be in place before the board is built, since its
  // rows come from them: by default CU0805 is row 0 and AL0806 row 1. A second call builds the new
  // board before the old one is destroyed, so tests that rebuild reset the board first.
  void Make(std::vector<std::string> codes = {"CU0805", "AL0806"}) {
    for (const auto& c : codes) engine.AddContract(c);
    host.displayed = codes;
    board = std::make_unique<TMarketPrice_Form>(engine, host, options);
  }
  int Col(const char* name) { return board->Grid().ColumnByName(name); }
  const std::string& Cell(int row, const char* name) { return board->Grid().Cell(row, Col(name)); }
  // The row is focused first because the double-click passes just the column; the board takes the
  // contract from the focused row.
  void Click(int row, const char* column) {
    board->Grid().SetFocusedRow(row);
    board->DblClickColumn(Col(column));
  }

  FakeBoardEngine engine;
  FakeBoardHost host;
  BoardOptions options;
  // Declared last, so the board is destroyed before the engine, host and options it was built on.
  std::unique_ptr<TMarketPrice_Form> board;
};

TEST_F(QuoteBoardTest, RowsFollowTheListAndZeroValuesStayEmpty) {
  Make();
  ASSERT_EQ(board->Grid().RowCount(), 2);
  EXPECT_EQ(Cell(0, "dxCName"), "CU0805名");
  EXPECT_EQ(Cell(0, "dxFormatStr"), "0.00");
  EXPECT_EQ(board->Grid().ColumnCount(), 28);
  RecSingleQuote& q = engine.Quote("CU0805");
  q.LastPrice = 110;
  q.PreSettle = 100;
  q.Levels[0].BidLot = 5;
  board->UpdateQuoteRow(q);
  EXPECT_EQ(Cell(0, "dxLastPrice"), "110.00");
  // The rise is measured against the previous settlement: (110 - 100) / 100 gives 10.00. With a
  // last price of 100 the result is exactly 0 and the cell is emptied.
  EXPECT_EQ(Cell(0, "dxUpPercent"), "10.00");
  EXPECT_EQ(Cell(0, "dxBidLot"), "5");
  EXPECT_EQ(Cell(0, "dxAskPrice"), "");   // no ask yet
  EXPECT_EQ(Cell(0, "dxAskLot"), "");
  // Without a last price the rise keeps its text; the price itself goes empty.
  q.LastPrice = 0;
  board->UpdateQuoteRow(q);
  EXPECT_EQ(Cell(0, "dxLastPrice"), "");
  EXPECT_EQ(Cell(0, "dxUpPercent"), "10.00");
  q.LastPrice = 100;
  board->UpdateQuoteRow(q);
  EXPECT_EQ(Cell(0, "dxUpPercent"), "");   // exactly 0
  // A lower-case code finds its row; a code without a row is not written.
  RecSingleQuote lower = q;
  lower.Commodity = "al0806";
  lower.LastPrice = 7;
  board->UpdateQuoteRow(lower);
  EXPECT_EQ(Cell(1, "dxLastPrice"), "7.00");
}

TEST_F(QuoteBoardTest, RiseFlashesFourStepsThenStaysAsRedText) {
  Make();
  RecSingleQuote& q = engine.Quote("CU0805");
  q.Marks[kMarkLastPrice] = kMarkRisen;
  auto& grid = board->Grid();
  const int c = Col("dxLastPrice");
  // Row 1 has no mark set, so its cell shows the colours without any highlight and serves as the
  // measure for the end of the flash.
  const plat::TreeListCellDraw plain = grid.DrawInfo(1, c, false);
  for (int step = 0; step < 4; ++step) {
    const plat::TreeListCellDraw d = grid.DrawInfo(0, c, false);
    EXPECT_EQ(d.background, kRed) << step;
    EXPECT_EQ(d.text, kCyan) << step;
    // The test fades the mark itself, one step per turn. Four turns bring it to 16, the resting
    // value of a rise, where the background returns to normal and the text stays red.
    TQuoteFeed::FadeMark(q.Marks[kMarkLastPrice]);
  }
  EXPECT_EQ(q.Marks[kMarkLastPrice], 16);
  const plat::TreeListCellDraw final = grid.DrawInfo(0, c, false);
  EXPECT_EQ(final.text, kRed);
  EXPECT_EQ(final.background, plain.background);
  // The grid paints what the hook chose.
  grid.resize(600, 200);
  grid.show();
  // The mark has faded by now and would give a normal background, so it is raised again before the
  // grid is painted.
  q.Marks[kMarkLastPrice] = kMarkRisen;
  const QImage img = grid.viewport()->grab().toImage();
  // Two pixels inside the corner of the cell lies background, clear of the grid line and the text.
  EXPECT_EQ(img.pixelColor(grid.columnViewportPosition(c) + 2, grid.rowViewportPosition(0) + 2), QColor(255, 0, 0));
  // A row's record is looked up once, not per cell.
  const int before = engine.quoteLookups;
  for (int i = 0; i < 20; ++i) grid.DrawInfo(0, c, false);
  EXPECT_EQ(engine.quoteLookups, before);
}

// One combination of the three options with a column and its mark, and the colours that must come
// out of it.
struct HighlightCase {
  bool background, price, volume;
  const char* column;
  std::uint8_t mark;
  plat::COLORREF text, backgroundColor;   // 0xFFFFFFFF: the cell's own
};

TEST_F(QuoteBoardTest, HighlightOptionsChooseTheColours) {
  const plat::COLORREF own = 0xFFFFFFFF;
  // Price highlight without background gives yellow text whatever the direction, and with both off
  // the text takes the mark's own colour, 65280 being green. The volume switch covers the lot
  // columns alone, so dxBidLot stays plain although the other two are on.
  const HighlightCase cases[] = {
      {false, true, true, "dxLastPrice", kMarkRisen, kYellow, own},   // price highlight: 行情变动色
      {false, false, true, "dxBidPrice", kMarkFallen, 65280, own},    // neither: the mark's colour
      {true, true, false, "dxBidLot", kMarkRisen, own, own},          // volumes never flash
      {true, true, true, "dxAskLot", kMarkRisen, kCyan, kRed},
      {true, true, true, "dxChange", 14, 65280, own},                 // final fall: green text
      {true, true, true, "dxOpenPrice", kMarkRisen, own, own},        // no mark column
  };
  for (const HighlightCase& k : cases) {
    options.BackgroundHighlight = k.background;
    options.PriceHighlight = k.price;
    options.VolumeHighlight = k.volume;
    // The old board goes before the quotes are cleared, because a board looks up a row's record
    // once and relies on it afterwards.
    board.reset();
    engine.quotes.clear();
    Make();
    RecSingleQuote& q = engine.Quote("CU0805");
    // The last branch serves dxChange, but dxOpenPrice falls into it too. That row marks a slot
    // which is not the column's own and so shows that an unrelated mark does not colour the cell.
    const int slot = std::string(k.column) == "dxLastPrice" ? kMarkLastPrice
                     : std::string(k.column) == "dxBidPrice" ? MarkBidPriceSlot(1)
                     : std::string(k.column) == "dxBidLot"   ? MarkBidLotSlot(1)
                     : std::string(k.column) == "dxAskLot"   ? MarkAskLotSlot(1)
                                                             : kMarkPriceChange;
    q.Marks[slot] = k.mark;
    const auto plain = board->Grid().DrawInfo(1, Col(k.column), false);
    const auto d = board->Grid().DrawInfo(0, Col(k.column), false);
    EXPECT_EQ(d.text, k.text == own ? plain.text : k.text) << k.column;
    EXPECT_EQ(d.background, k.backgroundColor == own ? plain.background : k.backgroundColor) << k.column;
  }
}

TEST_F(QuoteBoardTest, DoubleClickFillsTheTicketByColumnAndPriceType) {
  struct Case {
    const char* column;
    int priceType;
    char side;          // '\0': left as it was ('9')
    const char* price;
  };
  // The column chooses the side and the price type chooses which quote is filled. A click on the
  // bid side sells, at the bid 100 with type 2 and at the ask 101 with type 4. The dxCommodity row
  // follows one that filled 100.50, so its empty price shows that the old text is cleared and not
  // kept.
  const Case cases[] = {
      {"dxAskPrice", 2, '1', "101.00"},   // buy at the ask
      {"dxBidLot", 4, '3', "101.00"},     // sell on the own side's queue: the ask
      {"dxBidPrice", 2, '3', "100.00"},
      {"dxLastPrice", 2, '\0', "100.50"},
      {"dxLastPrice", 4, '\0', "100.50"},
      {"dxCommodity", 2, '\0', ""},
      {"dxAskPrice", 3, '1', ""},
  };
  Make();
  RecSingleQuote& q = engine.Quote("CU0805");
  q.LastPrice = 100.5;
  // The order is ask price, bid price, ask lots, bid lots.
  q.Levels[0] = {101, 100, 7, 9};
  engine.defaultVol[{"CU0805", '1'}] = 2;
  for (const Case& k : cases) {
    options.FillPriceType = k.priceType;
    board->SetOptions(options);
    // A value that is neither side, so a column that leaves the side alone can be told from one
    // that sets it.
    host.ticket.direct = '9';
    Click(0, k.column);
    EXPECT_EQ(host.ticket.direct, k.side ? k.side : '9') << k.column << k.priceType;
    EXPECT_EQ(host.ticket.price, k.price) << k.column << k.priceType;
    EXPECT_EQ(host.ticket.code, "CU0805");
    EXPECT_EQ(host.ticket.lastFilled, "CU0805") << "the board filled the price for it";
    EXPECT_EQ(host.ticket.offset, '1');
    EXPECT_EQ(host.ticket.volume, "2");
    EXPECT_EQ(host.ticket.triggerMode, '1');
    EXPECT_EQ(host.ticket.triggerPrice, "100.50");
  }
}

TEST_F(QuoteBoardTest, QuickOrdersTakeTheFocusedRowsBidAndAsk) {
  Make();
  std::string code, bid, ask;
  // No row has been focused yet, so there is no contract to give and the call reports false.
  EXPECT_FALSE(board->SelectedQuote(code, bid, ask));
  RecSingleQuote& q = engine.Quote("AL0806");
  q.Levels[0] = {101, 0, 7, 0};   // no bid yet
  board->UpdateQuoteRow(q);
  board->Grid().SetFocusedRow(1);
  ASSERT_TRUE(board->SelectedQuote(code, bid, ask));
  // A bid of 0 comes out as an empty text and not as "0.00". The quick keys depend on that
  // difference: they answer an empty bid with the message for a missing quote.
  EXPECT_EQ(code + "|" + bid + "|" + ask, "AL0806||101.00");
}

TEST_F(QuoteBoardTest, QuoteVolumesAndTheCurrentTicket) {
  Make();
  RecSingleQuote& q = engine.Quote("CU0805");
  q.Levels[0] = {101, 100, 7, 0};
  options.TakeQuoteVolume = true;
  board->SetOptions(options);
  host.ticket.volume = "";
  Click(0, "dxBidPrice");   // the bid volume is 0: the ticket keeps its number, 1 when empty
  EXPECT_EQ(host.ticket.volume, "1");
  Click(0, "dxAskPrice");
  EXPECT_EQ(host.ticket.volume, "7");
  // The general ticket exists: filled while CurrentTicket is nil, not when it is the order ticket.
  host.hasGeneral = true;
  // Emptied so that the check after the next click cannot pass on the code left by an earlier one.
  host.ticket.code.clear();
  host.current = CurrentTicketKind::Order;
  Click(0, "dxAskPrice");
  EXPECT_EQ(host.ticket.code, "CU0805");
  EXPECT_EQ(host.general.leg1, "");
  host.current = CurrentTicketKind::None;
  Click(0, "dxAskPrice");
  EXPECT_EQ(host.general.leg1, "CU0805");
  EXPECT_EQ(host.general.orderType, 0);
  EXPECT_EQ(host.general.focus, 1);
}

TEST_F(QuoteBoardTest, ContractChoiceListsOneExchangeAndKeepsTheOrder) {
  engine.AddContract("IF0801", '5');
  engine.AddContract("IO0801", '5', 1, '2');   // an option is not offered
  engine.AddContract("SR801", '1');
  Make({"CU0805", "AL0806"});
  // The model edits a list of its own. The host's displayed list changes at Confirm, which also
  // hands the former list to host.previous.
  TCodeSetupModel m(engine, host.displayed);
  m.cbTradeChange(3);   // 中金所
  EXPECT_EQ(m.Codes(), std::vector<std::string>{"IF0801"});
  std::string message;
  EXPECT_FALSE(m.Add({}, &message));
  EXPECT_EQ(message, "没有选择品种!");
  m.Add({0}, nullptr);
  // Adding the same contract again changes nothing, so it is listed once.
  m.Add({0}, nullptr);
  EXPECT_EQ(m.Selects(), (std::vector<std::string>{"CU0805", "AL0806", "IF0801"}));
  EXPECT_EQ(m.Move(0, true), 0);   // the top item does not move up
  // Move returns the item's new index. The list is now AL0806, CU0805, IF0801.
  EXPECT_EQ(m.Move(0, false), 1);
  // The dragged item is inserted and the others shift down; a swap of the two would have left
  // CU0805 in the middle.
  m.DropMove(2, 0);
  EXPECT_EQ(m.Selects(), (std::vector<std::string>{"IF0801", "AL0806", "CU0805"}));
  // Both indexes refer to the list as it stood before the call, which leaves the middle one,
  // AL0806. Removing index 0 first and then using 2 as it is would miss CU0805.
  m.Delete({0, 2});
  m.Confirm(host.displayed, host.previous);
  EXPECT_EQ(host.displayed, std::vector<std::string>{"AL0806"});
  EXPECT_EQ(host.previous, (std::vector<std::string>{"CU0805", "AL0806"}));
  // The focused contract went away: a quick ticket loses its contract.
  board->Grid().SetFocusedRow(0);
  host.ticket.quick = true;
  host.ticket.code = "CU0805";
  board->ContractsChosen(true, "CU0805");
  EXPECT_EQ(board->Grid().RowCount(), 1);
  EXPECT_EQ(host.ticket.code, "");
}

// Contracts chosen again, as many as before: every quote finds its contract's new row.
TEST_F(QuoteBoardTest, QuotesFindTheirRowsAfterTheContractsAreChosenAgain) {
  engine.AddContract("ZN0807");
  Make({"CU0805", "AL0806"});
  // Writing each quote once lets the board find the rows of the old list first. The new list has
  // two entries as well, so the row count alone would not show that the codes have moved.
  for (const char* code : {"CU0805", "AL0806"}) board->UpdateQuoteRow(engine.Quote(code));
  host.displayed = {"ZN0807", "CU0805"};
  board->ContractsChosen(true, "");
  struct Case {
    const char* code;
    double last;
  };
  // AL0806 has lost its row. Its 45 must land nowhere, although it used to own row 1, where CU0805
  // stands now.
  for (const Case& k : {Case{"ZN0807", 21}, Case{"CU0805", 33}, Case{"AL0806", 45}}) {
    engine.Quote(k.code).LastPrice = k.last;
    board->UpdateQuoteRow(engine.Quote(k.code));
  }
  EXPECT_EQ(Cell(0, "dxLastPrice"), "21.00");
  EXPECT_EQ(Cell(1, "dxLastPrice"), "33.00");
  EXPECT_EQ(board->Grid().RowCount(), 2);
}

TEST_F(QuoteBoardTest, LocateAppendsAKnownUnwatchedContract) {
  engine.AddContract("ZN0807");
  Make();
  // This write comes before the contract is located so that the lookup of codes already exists
  // when the new row is appended.
  board->UpdateQuoteRow(engine.Quote("CU0805"));
  board->LocateContract("ZN0807");
  ASSERT_EQ(board->Grid().RowCount(), 3);
  EXPECT_EQ(board->RowCode(2), "ZN0807");
  EXPECT_EQ(board->Grid().FocusedRow(), 2);
  // The row's quotes find it, though the codes were indexed before it came.
  engine.Quote("ZN0807").LastPrice = 21;
  board->UpdateQuoteRow(engine.Quote("ZN0807"));
  EXPECT_EQ(Cell(2, "dxLastPrice"), "21.00");
  // A code the engine does not know adds no row, and the count stays at 3.
  board->LocateContract("XX9999");
  EXPECT_EQ(board->Grid().RowCount(), 3);
}

TEST_F(QuoteBoardTest, PendingQuotesAndTheDepthWindowFollowTheFocus) {
  Make();
  RecSingleQuote waiting;
  waiting.Commodity = "AL0806";
  waiting.LastPrice = 12;
  engine.pendingSingle.push_back(waiting);
  board->Grid().SetFocusedRow(1);
  // The quote waiting in the engine is written to its row when the board is shown, without a
  // further update from the test.
  board->FormShow();
  EXPECT_EQ(Cell(1, "dxLastPrice"), "12.00");
  EXPECT_EQ(board->Grid().FocusedRow(), 1);   // the user's row survives the grouped write
  engine.Quote("AL0806").Levels[0].AskLot = 4;
  board->Grid().SetFocusedRow(1);
  EXPECT_EQ(board->DeepMarket()->CodeLabel(), " AL0806");
  board->FormClose();
  EXPECT_EQ(engine.log.back(), "drop 1");
}

TEST_F(QuoteBoardTest, LayoutAndDepthWindowVisibilityOutliveTheBoard) {
  plat::testing::TempDir dir;
  host.styleFolder = dir.path();
  // The folder and the file must be known before the board is built, because the first board saves
  // its layout there and the second reads it back.
  host.configFile = dir / "Config.ini";
  Make();
  board->Grid().SetColumnWidth(Col("dxCName"), 133);
  board->ShowDeepMarket(false);
  // The board is closed before it is destroyed, so the saved width of 133 and the hidden depth
  // window are there for the next one to find.
  board->FormClose();
  board.reset();
  Make();
  EXPECT_EQ(board->Grid().columnWidth(Col("dxCName")), 133);
  EXPECT_FALSE(board->DeepMarketVisible());
  EXPECT_NE(plat::IniGetInt(host.configFile, "DeepMarket", "Width", 0), 0);
}

TEST_F(QuoteBoardTest, RequestForQuoteNamesTheAccountItIsFor) {
  Make();
  board->Grid().SetFocusedRow(0);
  // The wildcard, no account and one the engine does not have are each refused with a text.
  // N5Click returns an empty text when the request went out, so empty means success.
  for (const char* account : {"*", "", "9999"}) {
    host.account = account;
    EXPECT_FALSE(board->N5Click().empty()) << account;
  }
  EXPECT_TRUE(engine.sent.empty());
  host.account = "8001";
  EXPECT_EQ(board->N5Click(), "");
  ASSERT_EQ(engine.sent.size(), 1u);
  // Index -1 holds the message number as decimal text, so 0x2007 is compared as "8199".
  EXPECT_EQ(engine.sent[0][-1], std::to_string(0x2007));
  EXPECT_EQ(engine.sent[0][8], "8001");
  EXPECT_EQ(engine.sent[0][18], "CU0805");
  EXPECT_EQ(engine.sent[0][24], "103");
}

}  // namespace
}  // namespace corvord::board_test
