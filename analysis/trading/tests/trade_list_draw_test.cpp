/*
 * Checks how the trading lists are coloured and painted, and how the average prices of held
 * positions are brought up to date. The colour tests call the choosing functions directly, while
 * the painting tests render a real list or a bitmap and look at its pixels. The average tests put
 * rows and today's fills into two arrays, pass them with one answer to UpdatePositionAverages, and
 * read the result back from the same rows. Rows start with RefreshWanted set, so a cleared flag
 * shows that the answer was used up.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTreeWidget>

#include <cstring>

#include "analysis/controls/xp_list_view.h"
#include "analysis/trading/contract_table.h"
#include "analysis/trading/trade_list_draw.h"
#include "analysis/trading/tests/position_fixture.h"
#include "platform/gdi_handles.h"

namespace zenterm {
namespace {

using plat::RGB;

// kPlain equals none of the other colours, so getting it back proves that the caller's default
// passed through untouched.
constexpr plat::COLORREF kRed = RGB(255, 0, 0), kGreen = RGB(0, 127, 0), kBlue = RGB(0, 0, 255),
                         kPurple = RGB(210, 0, 210), kBlack = RGB(0, 0, 0), kPlain = RGB(1, 2, 3);

// ---- Colours

TEST(TradeListColours, CellsColourByTheirListColumnAndText) {
  struct Case {
    TradeListKind kind;
    int column;
    const char* text;
    plat::COLORREF colour;
  };
  // The same text is coloured only in the right column of the right list. The side is column 2 for
  // orders and fills but column 1 for positions, so "买入" in order column 1 stays plain. A minus
  // sign turns columns 7 and 8 of the positions green, yet "-5" in column 3 stays plain.
  const Case cases[] = {
      {TradeListKind::Orders, 2, "买入", kRed},     {TradeListKind::Orders, 2, "卖出", kGreen},
      {TradeListKind::Trades, 2, "", kGreen},       {TradeListKind::Orders, 3, "开仓", kBlack},
      {TradeListKind::Orders, 3, "平仓", kPurple},  {TradeListKind::Trades, 3, "平今", kBlue},
      {TradeListKind::Orders, 3, "强平", kRed},     {TradeListKind::Trades, 3, "平昨", kRed},
      {TradeListKind::Orders, 1, "买入", kPlain},   {TradeListKind::Positions, 1, "买", kRed},
      {TradeListKind::Positions, 1, "卖", kGreen},  {TradeListKind::Positions, 2, "昨仓", kPurple},
      {TradeListKind::Positions, 2, "今仓", kBlue}, {TradeListKind::Positions, 2, "-", kBlack},
      {TradeListKind::Positions, 7, "-12.00", kGreen}, {TradeListKind::Positions, 7, "12.00", kRed},
      {TradeListKind::Positions, 8, "-0.50", kGreen},  {TradeListKind::Positions, 8, "", kRed},
      {TradeListKind::Positions, 3, "-5", kPlain},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CellColour(c.kind, c.column, c.text, false, false, kPlain), c.colour) << c.column << " " << c.text;
    // A selected row of an unfocused list keeps its colours; of the focused one it does not.
    EXPECT_EQ(CellColour(c.kind, c.column, c.text, true, false, kPlain), c.colour) << c.column << " " << c.text;
    EXPECT_EQ(CellColour(c.kind, c.column, c.text, true, true, kPlain), kPlain) << c.column << " " << c.text;
  }
}

// Odd rows are grey and even rows white, but selection overrides the shade: row 3 is odd and takes
// the system colours. The passed text colour survives only on a row that is not selected.
TEST(TradeListColours, RowsAlternateAndTheSelectionFollowsTheFocus) {
  EXPECT_EQ(RowColours(0, false, true, kPlain).background, RGB(255, 255, 255));
  EXPECT_EQ(RowColours(1, false, true, kPlain).background, RGB(245, 245, 245));
  EXPECT_EQ(RowColours(1, false, false, kPlain).text, kPlain);
  const RowPaint focused = RowColours(3, true, true, kPlain);
  EXPECT_EQ(focused.background, plat::GetSysColor(plat::COLOR_HIGHLIGHT));
  EXPECT_EQ(focused.text, plat::GetSysColor(plat::COLOR_HIGHLIGHTTEXT));
  const RowPaint unfocused = RowColours(3, true, false, kPlain);
  EXPECT_EQ(unfocused.background, plat::GetSysColor(plat::COLOR_BTNFACE));
  EXPECT_EQ(unfocused.text, plat::GetSysColor(plat::COLOR_WINDOWTEXT));
}

// ---- Painting

bool HasColour(const QImage& image, QRgb colour) {
  // Alpha is masked off and the rest must match exactly, so blended glyph edges do not count: at
  // least one pixel has to carry the pure colour.
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) return true;
  return false;
}

TEST(TradeListPainting, RowsShowTheirShadesAndTheOffsetColour) {
  TXPListView list;
  list.resize(400, 120);
  // Four columns of 80 need 320 of the 400 pixels, so the offset column lies inside the grabbed
  // area.
  for (const char* c : {"时间", "合约", "买卖", "开平"}) list.AddColumn(c, 80);
  InstallTradeListPainter(list, TradeListKind::Trades);
  for (const char* offset : {"平今", "开仓"}) {
    TListItem* item = list.AddItem("09:00:01");
    item->SetSubItem(0, "CF1601");
    item->SetSubItem(1, "卖出");
    // Sub-item 2 is list column 3, since column 0 is the caption. That is the column whose text
    // picks the offset colour.
    item->SetSubItem(2, offset);
  }
  // The list must be shown and its events processed first, otherwise the row rectangles used below
  // may not be laid out yet.
  list.show();
  QApplication::processEvents();
  // Only the rectangle of one row is grabbed, so a colour found in the image cannot come from the
  // other row.
  const QImage first = list.Tree()->viewport()->grab(list.Tree()->visualItemRect(list.Item(0)->QtItem())).toImage();
  const QImage second = list.Tree()->viewport()->grab(list.Tree()->visualItemRect(list.Item(1)->QtItem())).toImage();
  EXPECT_TRUE(HasColour(first, qRgb(0, 0, 255)));        // 平今
  EXPECT_TRUE(HasColour(first, qRgb(0, 127, 0)));        // 卖出
  EXPECT_FALSE(HasColour(first, qRgb(245, 245, 245)));   // the first row is white
  EXPECT_TRUE(HasColour(second, qRgb(245, 245, 245)));
  // The second row is "开仓", which is drawn in black, so the blue of "平今" must be missing here.
  EXPECT_FALSE(HasColour(second, qRgb(0, 0, 255)));
}

TEST(TradeListPainting, TheOrderSideTabShadesTheFilterNotChosen) {
  for (bool cancellable : {false, true}) {
    // The bitmap is declared before the device context so that it is destroyed after it; GDI does
    // not delete a bitmap that is still selected into a context.
    plat::GdiHandle bmp(plat::CreateCompatibleBitmap(nullptr, kSideTabWidth, 120));
    plat::GdiHandle dc(plat::CreateCompatibleDC(nullptr));
    plat::SelectObject(dc.get(), bmp.get());
    DrawOrderSideTab(dc.get(), 120, cancellable);
    const QImage image = plat::BitmapImage(bmp.get());
    const QRgb shade = qRgb(236, 233, 216);
    // One probe sits near the top and one near the bottom of the 120 pixel strip. With the
    // cancellable filter chosen the top is shaded, otherwise the bottom, so exactly one of the two
    // probes matches on each pass.
    EXPECT_EQ((image.pixel(2, 3) & 0xFFFFFF) == (shade & 0xFFFFFF), cancellable) << cancellable;
    EXPECT_EQ((image.pixel(2, 116) & 0xFFFFFF) == (shade & 0xFFFFFF), !cancellable) << cancellable;
    EXPECT_EQ(image.pixel(15, 60) & 0xFFFFFF, qRgb(127, 157, 185) & 0xFFFFFF);   // the dividing line
  }
}

// ---- Averages after a single-position answer

InvestorPosition_Lite Row(char direction, std::uint8_t kind, int volume) {
  InvestorPosition_Lite p = Position("CF1601", direction, kind, volume);
  p.RefreshWanted = 1;
  return p;
}

// The answer names the contract in lower case, while the rows and fills are created with upper
// case.
CZentrikPositionField Answer(char direction, int volume, std::uint8_t mode, double first, double second,
                             double reference = 0) {
  // The qualification is needed: this function hides the fixture's Answer, and an unqualified call
  // would find only this one.
  return zenterm::Answer("cf1601", direction, volume, mode, first, second, reference);
}

// Fills and positions code their sides differently: a buy fill '0' belongs to a long position '2'.
// OffsetFlag '0' marks the fill as opening.
Trade_Lite OpenFill(char direction, int volume, double price) {
  Trade_Lite t{};
  std::strcpy(t.ContractCode, "CF1601");
  t.Direction = direction;
  t.OffsetFlag = '0';
  t.HedgeFlag = '1';
  t.TradePrice = price;
  t.TradeVolume = volume;
  return t;
}

struct AveragesTest : ::testing::Test {
  AveragesTest() {
    std::strcpy(contract.ContractCode, "CF1601");
    contract.VolumeMultiple = 5;
  }
  CContractInfo contract{};
  EArray<InvestorPosition_Lite> positions;
  EArray<Trade_Lite> trades;
};

// In mode 1 the answer carries money, so each total is divided by lots times multiple: 60000 / (4
// x 5) = 3000 and 61000 / 20 = 3050. The part from before today is (12000 - 3100) / 3, about
// 2966.67.
TEST_F(AveragesTest, WholePositionTakesTheAnswerAndItsPartBeforeToday) {
  positions.Add(Row('2', 0, 4));
  trades.Add(OpenFill('0', 1, 3100));
  // Money totals: 4 lots of 5 units opened for 60000 (3000 each), held at 61000.
  ASSERT_EQ(UpdatePositionAverages(positions, trades, Answer('2', 4, 1, 60000, 61000), &contract, false), 0);
  const InvestorPosition_Lite& p = positions.GetData()[0];
  EXPECT_DOUBLE_EQ(p.OpenAvgPrice, 3000);
  EXPECT_DOUBLE_EQ(p.PositionAvgPrice, 3050);
  EXPECT_DOUBLE_EQ(p.OpenAvgPrice2, (4 * 3000.0 - 3100) / 3);   // today's lot taken out
  EXPECT_EQ(p.RefreshWanted, 0);
}

// In mode 2 the first value is already a price and is stored as it is, while the second is money
// spread over lots times multiple and added to the reference price for this short. Without fills
// today, the average of the earlier part equals that of the whole.
TEST_F(AveragesTest, ShortPositionHoldingAverageFromTheReferencePrice) {
  positions.Add(Row('3', 0, 2));
  ASSERT_EQ(UpdatePositionAverages(positions, trades, Answer('3', 2, 2, 3010, 200, 3000), &contract, false), 0);
  EXPECT_DOUBLE_EQ(positions.GetData()[0].OpenAvgPrice, 3010);
  EXPECT_DOUBLE_EQ(positions.GetData()[0].PositionAvgPrice, 3020);   // 3000 + 200 / (2 x 5)
  EXPECT_DOUBLE_EQ(positions.GetData()[0].PositionAvgPrice2, 3020);
}

// With the last argument true the position is split into a row of 3 earlier lots and a row of 1
// lot from today, and the answer's 4 lots cover both. Today's row keeps its own price, but its
// refresh flag is cleared as well.
TEST_F(AveragesTest, CloseTodayExchangesUpdateYesterdaysRowOnly) {
  positions.Add(Row('2', 1, 3));
  positions.Add(Row('2', 2, 1));
  positions.GetData()[1].OpenAvgPrice = 3100;
  trades.Add(OpenFill('0', 1, 3100));
  ASSERT_EQ(UpdatePositionAverages(positions, trades, Answer('2', 4, 2, 3025, 0, 3025), &contract, true), 0);
  EXPECT_DOUBLE_EQ(positions.GetData()[0].OpenAvgPrice, 3000);   // (4 x 3025 - 3100) / 3
  EXPECT_DOUBLE_EQ(positions.GetData()[0].OpenAvgPrice2, 3000);
  EXPECT_DOUBLE_EQ(positions.GetData()[1].OpenAvgPrice, 3100);
  EXPECT_EQ(positions.GetData()[1].RefreshWanted, 0);
}

TEST_F(AveragesTest, AnswersOutOfStepOrWithoutAContractChangeNothing) {
  positions.Add(Row('2', 0, 4));
  positions.GetData()[0].OpenAvgPrice = 1;
  // The answer speaks of 5 lots while the row holds 4, so the two are out of step and the averages
  // must not be mixed.
  EXPECT_EQ(UpdatePositionAverages(positions, trades, Answer('2', 5, 2, 3000, 0), &contract, false), -1);
  EXPECT_EQ(UpdatePositionAverages(positions, trades, Answer('2', 4, 2, 3000, 0), nullptr, false), -1);
  // Mode 1 divides by the multiple, so a multiple of 0 has to be refused before the division.
  contract.VolumeMultiple = 0;
  EXPECT_EQ(UpdatePositionAverages(positions, trades, Answer('2', 4, 1, 3000, 0), &contract, false), -1);
  EXPECT_EQ(positions.GetData()[0].OpenAvgPrice, 1);
  // The flag stays set after a refusal, so the row still counts as waiting for an answer.
  EXPECT_EQ(positions.GetData()[0].RefreshWanted, 1);
}

// Both lots were opened today, which leaves 2 - 2 = 0 earlier lots to average over. The result is
// -1 although the flag is cleared, so -1 alone does not mean that the row was left untouched.
TEST_F(AveragesTest, AllOfTodayLeavesTheAveragesButEndsTheQueries) {
  positions.Add(Row('2', 2, 2));
  trades.Add(OpenFill('0', 2, 3100));
  EXPECT_EQ(UpdatePositionAverages(positions, trades, Answer('2', 2, 2, 3100, 0, 3100), &contract, true), -1);
  EXPECT_EQ(positions.GetData()[0].RefreshWanted, 0);
}

}  // namespace
}  // namespace zenterm
