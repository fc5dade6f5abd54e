/*
 * Checks a grid of price cells for the instruments of one block, which shares the frame with the
 * chart page. The fixture puts fonts and colours into the settings, creates the row and measures a
 * cell, and the tests then reckon in cell sizes rather than fixed pixels. Layout goes from the
 * column count and the grid height to rows and cells, and those cells decide which quotes are
 * subscribed, which updates redraw and which chart a double-click opens. Drawing is checked by
 * counting pixels of exact colours on a canvas.
 */
#include "analysis/shell/quote_row.h"

#include <gtest/gtest.h>

#include <cstring>

#include "analysis/core/blocks.h"
#include "analysis/core/market_registry.h"
#include "analysis/core/user_settings.h"
#include "analysis/shell/command_views.h"
#include "analysis/shell/frame_menus.h"
#include "analysis/shell/row_list.h"
#include "analysis/shell/frame_panes.h"
#include "analysis/shell/tests/frame_fixture.h"
#include "platform/testing/gui_support.h"

namespace zenterm::frametest {
namespace {

using plat::testing::Canvas;
using plat::testing::PixelOf;

// White fills the settings that the fixture does not name, so a pixel in one of the colours below
// points to a single setting. The COLOR numbers count from 1 and the array from 0: COLOR48 is
// colors[47].
constexpr plat::COLORREF kWhite = plat::RGB(255, 255, 255);
constexpr plat::COLORREF kHeadColour = plat::RGB(0, 0, 255);   // COLOR48
constexpr plat::COLORREF kRise = plat::RGB(255, 0, 0);         // COLOR19
constexpr plat::COLORREF kFall = plat::RGB(0, 160, 0);         // COLOR21
constexpr plat::COLORREF kBorder = plat::RGB(200, 100, 0);     // COLOR32

TEST(QuoteRowRulesTest, PriceSplitsIntoHeadAndEmphasisedTail) {
  struct Case {
    const char* text;
    int decimals;
    const char* head;
    const char* tail;
  };
  // The tail takes the last two digits, and the point with them if it falls between: two decimals
  // give "78", one gives "6.7", none gives "56". A price with no more than two digits is all tail
  // and leaves the head empty.
  const Case cases[] = {{"3456.78", 2, "3456.", "78"}, {"3456.7", 1, "345", "6.7"}, {"3456", 0, "34", "56"},
                        {"12", 0, "", "12"},           {"7", 0, "", "7"},            {"1.5", 1, "", "1.5"}};
  for (const Case& c : cases) {
    const PriceSplit split = SplitPrice(c.text, c.decimals);
    EXPECT_EQ(split.head, c.head) << c.text;
    EXPECT_EQ(split.tail, c.tail) << c.text;
  }
}

TEST(QuoteRowRulesTest, LinesAreOnePointFourTimesTheTextRounded) {
  // 10 * 1.4 is exactly 14. The next two cases go opposite ways, 15.4 down and 16.8 up, so neither
  // truncating nor rounding up would pass both.
  EXPECT_EQ(QuoteLineHeight(10), 14);
  EXPECT_EQ(QuoteLineHeight(11), 15);   // 15.4
  EXPECT_EQ(QuoteLineHeight(12), 17);   // 16.8
}

class QuoteRowTest : public FrameFixture {
 protected:
  void SetUp() override {
    FrameFixture::SetUp();
    SetFont(1, 16, true);
    SetFont(8, 12, false);
    SetFont(9, 14, false);
    SetFont(11, 24, true);
    SetFont(15, 11, false);
    UtilSettings& s = Context().Settings();
    // Runs before the named colours below, which it would otherwise wipe out.
    for (int i = 0; i < 64; ++i) s.colors[i] = kWhite;
    s.colors[17] = plat::RGB(60, 60, 60);   // COLOR18
    s.colors[18] = kRise;
    s.colors[19] = plat::RGB(0, 0, 0);      // COLOR20
    s.colors[20] = kFall;
    s.colors[23] = plat::RGB(90, 0, 90);    // COLOR24
    s.colors[31] = kBorder;
    s.colors[47] = kHeadColour;
    // The fonts and colours are in the settings by now, so the measuring below finds them. The
    // frame is also given the row, since several tests reach it through the frame and not
    // directly.
    row = std::make_unique<TQuoteRow>(*frame, nullptr);
    frame->Env().quoteRow = row.get();
    // Wide enough that the limit on columns does not interfere; tests of that limit set a width of
    // their own.
    row->SetFrameWidth(2000);
    row->MeasureQuoteRow();
    cell = row->CellSize();
  }
  void TearDown() override {
    // The frame's plain pointer is cleared before the row it points to is destroyed, and the row
    // goes before the base class takes down the frame it was built on.
    frame->Env().quoteRow = nullptr;
    row.reset();
    // The chooser set by a test captures that test's local variables by reference, so it must not
    // outlive the test.
    SetUserBlockChooser(frame->Context(), nullptr);
    FrameFixture::TearDown();
  }
  void SetFont(int number, int height, bool bold) {
    // Font numbers count from 1, the array from 0.
    FontSetting& f = Context().Settings().fonts[number - 1];
    f = FontSetting{};
    f.bold = bold ? 1 : 0;
    // Copies the six letters without a terminator; what follows them in the face comes from the
    // fresh FontSetting above.
    std::memcpy(f.face, "Tahoma", 6);
    f.height = height;
  }
  // A block of n instruments of market 0 in index order, shown in the row.
  void UseBlock(int n) {
    // n may be at most 8, the size of items. The block only points into that array, so a second
    // call changes the instruments of the first block too.
    block = BlockGroupEntry{};
    block.id = 300;
    block.items = items;
    block.itemCount = static_cast<std::uint16_t>(n);
    for (int i = 0; i < n; ++i) items[i] = BlockItem{0, 0, static_cast<std::uint16_t>(i), static_cast<std::uint16_t>(i), {}};
    // The frame holds the block both as a pointer and as an id, and the two are set together so
    // that they agree.
    frame->quoteRowBlock = &block;
    frame->quoteRowBlockId = block.id;
  }
  // Paints one cell at its grid position on a canvas of 3 by 3 cells, so c and r must be 0 to 2.
  // The room around the cell shows whatever is drawn outside its rectangle.
  QImage DrawCell(int c, int r) {
    Canvas canvas(3 * cell.width, 3 * cell.height);
    row->DrawGrid1DrawCell(canvas.dc, c, r,
                           plat::RECT{c * cell.width, r * cell.height, (c + 1) * cell.width, (r + 1) * cell.height});
    return canvas.Image();
  }
  // Counts exact matches only; a pixel blended at the edge of a letter is left out. minX and maxX
  // get the leftmost and rightmost match and stay as they were when there is none, so callers
  // assert the count first.
  int Count(const QImage& image, plat::COLORREF colour, int* minX = nullptr, int* maxX = nullptr) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        if (PixelOf(image, x, y) != colour) continue;
        ++n;
        // The first match overwrites whatever the caller had stored, so the starting value does
        // not matter.
        if (minX && (n == 1 || x < *minX)) *minX = x;
        if (maxX && (n == 1 || x > *maxX)) *maxX = x;
      }
    }
    return n;
  }

  std::unique_ptr<TQuoteRow> row;
  QuoteCellSize cell;
  BlockGroupEntry block{};
  BlockItem items[8]{};
};

TEST_F(QuoteRowTest, CellsAreNeverNarrowerThanHighAndLayoutFollowsColumnsAndTheSplitter) {
  EXPECT_GE(cell.width, cell.height);
  TDrawGrid& grid = *row->DrawGrid1();
  frame->menu.quoteColumns = 2;
  row->LayoutQuoteRow(true);
  EXPECT_EQ(grid.Width(), 2 * cell.width);
  EXPECT_EQ(grid.ColCount(), 2);

  struct Case {
    int dragged;   // the width the splitter leaves
    int columns;
    int width;
  };
  // The grid keeps the dragged width and its columns share it. 4.5 cells would hold four columns,
  // but the count stops at 3; 2.5 cells give 2; half a cell is raised to one full cell with one
  // column.
  const Case cases[] = {{cell.width * 9 / 2, 3, cell.width * 9 / 2},
                        {cell.width * 5 / 2, 2, cell.width * 5 / 2},
                        {cell.width / 2, 1, cell.width}};
  for (const Case& c : cases) {
    row->Splitter1Moved(c.dragged);
    EXPECT_EQ(frame->menu.quoteColumns, c.columns) << c.dragged;
    EXPECT_EQ(grid.ColCount(), c.columns) << c.dragged;
    EXPECT_EQ(grid.Width(), c.width) << c.dragged;
  }
}

TEST_F(QuoteRowTest, RowsAreThoseTheBlockFillsAndTheHeightHolds) {
  TDrawGrid& grid = *row->DrawGrid1();
  frame->menu.quoteColumns = 2;
  // Room for three and a half rows, of which only the three whole ones count.
  grid.resize(grid.width(), cell.height * 3 + cell.height / 2);
  row->LayoutQuoteRow(true);
  EXPECT_EQ(grid.RowCount(), 1) << "without a block";
  UseBlock(7);
  row->LayoutQuoteRow(true);
  // Seven instruments in two columns need four rows, but the height holds three, which makes 3 * 2
  // = 6 cells. Three instruments need only two rows, fewer than would fit.
  EXPECT_EQ(grid.RowCount(), 3);
  EXPECT_EQ(row->CellCount(), 6);
  UseBlock(3);
  row->LayoutQuoteRow(true);
  EXPECT_EQ(grid.RowCount(), 2);

  // Only the visible cells are subscribed: the seventh instrument has no cell.
  UseBlock(7);
  row->LayoutQuoteRow(true);
  frame->menu.quoteBoard = true;
  ShowPage();
  ConnectLinks();
  frame->UpdateQuoteSubscription(false);
  ASSERT_EQ(Realtime().sent.size(), 1u);
  const std::vector<STKMS> keys = Realtime().sent.back().keys;
  for (int i = 0; i < 7; ++i) {
    const bool held = std::find(keys.begin(), keys.end(), STKMS{0, static_cast<std::uint16_t>(i)}) != keys.end();
    EXPECT_EQ(held, i < 6) << i;
  }
}

TEST_F(QuoteRowTest, ColumnChoicesNeedRoomInTheFrame) {
  frame->menu.quoteColumns = 1;
  row->PopupMenu3Popup();
  // The item is kept across two popups, so the popup handler may change ticks but must not rebuild
  // the items.
  TMenuItem* three = row->PopupMenu3.Find("N109")->Items(2);
  EXPECT_TRUE(row->PopupMenu3.Find("N109")->Items(0)->Checked);
  row->SetFrameWidth(3 * cell.width + 30);
  row->N110Click(*three);
  EXPECT_EQ(frame->menu.quoteColumns, 1) << "3 columns need more than 30 pixels to spare";
  row->SetFrameWidth(3 * cell.width + 31);
  row->N110Click(*three);
  EXPECT_EQ(frame->menu.quoteColumns, 3);
  row->PopupMenu3Popup();
  EXPECT_TRUE(three->Checked);

  // A narrower frame lowers the count so that the columns fit beside 150 pixels.
  frame->menu.quoteBoard = true;
  // After the 150 pixels are taken off, two cells and 5 pixels remain, which is room for two
  // columns. At a width of 100 nothing remains, yet one column is kept.
  row->FrameResize(150 + 2 * cell.width + 5);
  EXPECT_EQ(frame->menu.quoteColumns, 2);
  row->FrameResize(100);
  EXPECT_EQ(frame->menu.quoteColumns, 1);
}

TEST_F(QuoteRowTest, MenuAndCloseShowAndHideTheRow) {
  EXPECT_FALSE(row->Visible());
  row->Q1Click();
  EXPECT_TRUE(row->Visible());
  // The tick in the frame's main menu has to follow the row whichever command shows or hides it.
  EXPECT_TRUE(frame->Menus()->Item("N68")->Checked);
  row->N41Click();
  EXPECT_FALSE(frame->menu.quoteBoard);
  EXPECT_FALSE(frame->Menus()->Item("N68")->Checked);
}

TEST_F(QuoteRowTest, WithoutInstrumentsOnlyTheFirstCellTellsWhatToDo) {
  const QImage noBlock = DrawCell(0, 0);
  EXPECT_GT(Count(noBlock, Context().Settings().colors[23]), 0);
  // The whole canvas must stay white, so the other cells draw no border either, as the border
  // colour is not white.
  EXPECT_EQ(plat::testing::PixelsNotOf(DrawCell(1, 0), QRect(0, 0, 3 * cell.width, 3 * cell.height), kWhite), 0);
  UseBlock(0);
  const QImage empty = DrawCell(0, 0);
  EXPECT_GT(Count(empty, Context().Settings().colors[23]), 0);
  EXPECT_GT(plat::testing::DifferingPixels(noBlock, empty), 0) << "another text";
}

TEST_F(QuoteRowTest, PriceTailTakesTheRiseOrFallColourRightOfTheHead) {
  UseBlock(3);
  // Instrument 1 lands in cell (1, 0). With divisor 100 and two decimals, 345678 reads 3456.78,
  // drawn as head "3456." and tail "78".
  TMarketData& sh = *Markets().GetMarket(0);
  sh.nameTable[1].decimals = 2;
  sh.nameTable[1].priceDivisor = 100;
  sh.quotes[1].previousClose = 345000;
  // The low lies below the previous close and the high above it. Drawing the low in the fall
  // colour would fail the first case below, drawing the high in the rise colour the second.
  sh.quotes[1].low = 340150;
  sh.quotes[1].high = 346000;
  struct Case {
    std::uint32_t last;
    plat::COLORREF tail, other;
  };
  // 345678 is above the close of 345000 and 344321 below it, so one case rises and the other
  // falls.
  for (const Case& c : {Case{345678, kRise, kFall}, Case{344321, kFall, kRise}}) {
    sh.quotes[1].last = c.last;
    const QImage image = DrawCell(1, 0);
    int headRight = 0, tailLeft = 0, ignore = 0;
    ASSERT_GT(Count(image, kHeadColour, &ignore, &headRight), 0) << c.last;
    ASSERT_GT(Count(image, c.tail, &tailLeft), 0) << c.last;
    EXPECT_EQ(Count(image, c.other), 0) << c.last;
    EXPECT_LT(headRight, tailLeft) << c.last;
    // The border is shared with the cell on the left.
    EXPECT_EQ(PixelOf(image, cell.width - 1, cell.height / 2), kBorder);
  }
}

TEST_F(QuoteRowTest, AQuoteRedrawsOnlyAVisibleCell) {
  UseBlock(7);
  TDrawGrid& grid = *row->DrawGrid1();
  frame->menu.quoteColumns = 2;
  grid.resize(grid.width(), cell.height * 3);
  row->LayoutQuoteRow(true);
  grid.CreateHandle();
  // A deep copy, because the grid goes on drawing into its backing image.
  const QImage before = grid.BackingImage().copy();
  row->UpdateQuoteRowCell(STKPTR(0, 0, 6));
  EXPECT_EQ(plat::testing::DifferingPixels(before, grid.BackingImage()), 0) << "the seventh has no cell";
  // Index 3 in two columns is column 1, row 1. The block holds group 0 and the quote says 5, so
  // the match has to rest on market and index.
  row->UpdateQuoteRowCell(STKPTR(0, 5, 3));
  const QImage after = grid.BackingImage().copy();
  // One pixel is left off at the right and the bottom, where the border lines run.
  EXPECT_GT(plat::testing::PixelsNotOf(after, QRect(cell.width, cell.height, cell.width - 1, cell.height - 1),
                                       PixelOf(before, cell.width + 5, cell.height + 5)),
            0)
      << "the group is not compared";
}

// A chart view that keeps the row list the page handed it, as the chart views do.
class ListChart : public FakeChart {
 public:
  // Looks the list up by the attribute's rowList. Without attributes the list is null, and the
  // destructor passes on that null.
  ListChart(TMultiViewMain* p, VIEW_ATTR_12* a, MVCDATA_12* d, EArray<VIEW_ATTR_12>* h, SplitNode* n, int kind)
      : FakeChart(p, a, d, h, n, kind), list(a ? Shell().rowLists.Of(a->rowList) : nullptr) {}
  ~ListChart() override { ReleaseRowList(list); }
  RowList* list;
 public:
  void ToggleInfoWindow() override {}
  void RequestData() override {}
};

TEST_F(QuoteRowTest, DoubleClickOpensAChartOfTheCellWithTheWholeBlock) {
  UseBlock(5);
  frame->menu.quoteColumns = 2;
  row->DrawGrid1()->resize(10, cell.height * 3);
  row->LayoutQuoteRow(true);
  for (int kind : {kViewTrend, kViewKLine}) {
    // The kind is captured by value, since the registered factory is called after the loop
    // variable is gone.
    frame->Context().views.Register(kind, [kind](TMultiViewMain* p, VIEW_ATTR_12* a, MVCDATA_12* d, EArray<VIEW_ATTR_12>* h,
                                                 SplitNode* n) -> TMultiViewChild* { return new ListChart(p, a, d, h, n, kind); });
  }
  const int lists = frame->Context().rowLists.Live();
  // Column 1 of row 1 in a two-column grid is instrument 1 * 2 + 1 = 3.
  row->DrawGrid1()->SetCol(1);
  row->DrawGrid1()->SetRow(1);
  row->DrawGrid1DblClick();
  EXPECT_EQ(frame->Context().rowLists.Live(), lists) << "without a page no view takes the list, which goes again";

  ShowPage();
  frame->menu.trendFirst = true;
  row->DrawGrid1()->SetCol(0);
  row->DrawGrid1DblClick();
  EXPECT_EQ(page->ActivePane()->ViewKind(), kViewTrend);
  EXPECT_EQ(PaneStock(*page->ActivePane()), STKPTR(0, 0, 2));

  frame->menu.trendFirst = false;
  row->DrawGrid1()->SetCol(1);
  row->DrawGrid1DblClick();
  auto* chart = dynamic_cast<ListChart*>(page->ActivePane());
  ASSERT_NE(chart, nullptr);
  EXPECT_EQ(chart->ViewKind(), kViewKLine) << "走势图优先 unchecked opens the K-line chart";
  EXPECT_EQ(PaneStock(*chart), STKPTR(0, 0, 3));
  EXPECT_EQ(chart->attributes.currentBlock, 300u);
  // The position is that of the cell in the block, and the list carries all five instruments, not
  // just the one clicked.
  EXPECT_EQ(chart->attributes.rowListPos, 3);
  ASSERT_NE(chart->list, nullptr);
  ASSERT_EQ(chart->list->count, 5u);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(chart->list->items[i], STKPTR(0, 0, static_cast<std::uint16_t>(i)));

  // A cell without an instrument opens nothing.
  row->DrawGrid1()->SetRow(2);
  row->DrawGrid1DblClick();
  EXPECT_EQ(page->ActivePane(), chart);
}

TEST_F(QuoteRowTest, ChoosingABlockTakesOnlyOneThatExists) {
  dialog.frame = frame.get();
  ASSERT_TRUE(frame->FormCreate());
  BlockGroupEntry* shfe = frame->Blocks()->FindGroupByName("上期所");
  ASSERT_NE(shfe, nullptr);
  std::string caption;
  int chosen = shfe->id;
  bool modal = false;
  // Stands in for the user. It reads chosen anew at each call, so the test can change the answer
  // without setting another chooser, and it notes whether input is marked modal while the choice
  // is open.
  SetUserBlockChooser(frame->Context(), [&](plat::HWND, std::string_view text) -> std::optional<int> {
    caption = std::string(text);
    modal = frame->Context().input.modal != 0;
    return chosen;
  });
  row->N34Click();
  EXPECT_EQ(caption, "选择报价排板块");
  EXPECT_TRUE(modal);
  EXPECT_EQ(frame->quoteRowBlock, shfe);
  EXPECT_EQ(frame->quoteRowBlockId, shfe->id);
  // An id beyond the block slots, which no block can have.
  chosen = kMaxBlockSlots + 5;
  row->N34Click();
  EXPECT_EQ(frame->quoteRowBlock, shfe) << "a block that is gone changes nothing";
}

}  // namespace
}  // namespace zenterm::frametest
