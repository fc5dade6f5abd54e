/*
 * Checks the status bar in layers. Plain functions that step the ticker, find a headline, format
 * the clock, place the hint and lay out the index summary are tested on numbers alone. The panel
 * painters draw into an off-screen canvas, and the tests read colours and positions back from its
 * pixels. Clicks, context menus and hints go through a bar built on a frame, whose index slots,
 * ticker queue and lamp are set beforehand because the bar takes its data from there.
 */
#include "analysis/shell/status_bar.h"

#include <gtest/gtest.h>

#include "analysis/controls/owner_draw_panel.h"
#include "analysis/core/market_registry.h"
#include "analysis/core/news_index.h"
#include "analysis/core/user_settings.h"
#include "analysis/shell/frame_menus.h"
#include "analysis/shell/frame_panes.h"
#include "analysis/shell/tests/frame_fixture.h"
#include "analysis/shell/tooltip.h"
#include "platform/menu.h"
#include "platform/testing/gui_support.h"
#include "platform/testing/test_support.h"
#include "platform/text.h"

namespace zenterm::frametest {
namespace {

using plat::testing::Canvas;

constexpr plat::COLORREF kWhite = plat::RGB(255, 255, 255);
constexpr plat::COLORREF kBorder = 12566463;   // the skin's default border
constexpr plat::COLORREF kBlue = plat::RGB(0, 0, 255);
constexpr plat::COLORREF kRed = plat::RGB(255, 0, 0);
constexpr plat::COLORREF kGreen = plat::RGB(0, 127, 0);

// QRect's bottom and right are inclusive, hence the <= in both loops; each comparison adds 0 or 1.
int CountOf(const QImage& image, const QRect& r, plat::COLORREF color) {
  int n = 0;
  for (int y = r.top(); y <= r.bottom(); ++y) {
    for (int x = r.left(); x <= r.right(); ++x) n += plat::testing::PixelOf(image, x, y) == color;
  }
  return n;
}

// Pixels of the rectangle that are not the background, as a picture of the text's shape.
std::vector<bool> Ink(const QImage& image, const QRect& r) {
  // Filled row by row, so rectangles of equal size can be compared by shape even when their text
  // colours differ.
  std::vector<bool> ink;
  for (int y = r.top(); y <= r.bottom(); ++y) {
    for (int x = r.left(); x <= r.right(); ++x) ink.push_back(plat::testing::PixelOf(image, x, y) != kWhite);
  }
  return ink;
}

// Headlines are numbered by their place in the queue, item0 first; the widths are given and not
// measured from the text.
std::deque<NewsTickerItem> Items(std::initializer_list<std::uint32_t> widths) {
  std::deque<NewsTickerItem> items;
  for (std::uint32_t w : widths) items.push_back(NewsTickerItem{w, "item" + std::to_string(items.size())});
  return items;
}

TEST(TickerTest, TheHeadScrollsOutAndTheNextKeepsItsPlace) {
  std::deque<NewsTickerItem> items = Items({100});
  int position = 0;
  // position counts the pixels the head has moved in from the right edge, so its left side is at
  // 200 - position. After 299 steps that is -99 and one column is still inside; the next step
  // takes it out.
  for (int i = 0; i < 299; ++i) StepTicker(items, position, 200);
  EXPECT_EQ(position, 299);
  StepTicker(items, position, 200);
  EXPECT_EQ(position, 0) << "the last headline starts again at the right edge";
  ASSERT_EQ(items.size(), 1u);

  items.push_back(NewsTickerItem{50, "second"});
  for (int i = 0; i < 299; ++i) StepTicker(items, position, 200);
  // The second headline stands 200 - 299 + 100 + 30 = 31 pixels from the left edge.
  StepTicker(items, position, 200);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items.front().headline, "second");
  // The head takes its 100 pixels and the gap of 30 out of the position: 300 - 130 = 170, and 200
  // - 170 = 30, one pixel on from 31.
  EXPECT_EQ(200 - position, 30) << "it goes on from where it was";
}

TEST(TickerTest, ADoubleClickHitsAHeadlineWithinFifteenPixels) {
  // Panel 200 wide, position 50: the first headline (100 wide) begins at x 150, the second (60)
  // at 280.
  const std::deque<NewsTickerItem> items = Items({100, 60});
  struct Case {
    int x;
    int hit;
  };
  // The first headline covers 150 to 249 and answers from 135 to 264, the second covers 280 to 339
  // and answers from 265 to 354. Two margins of 15 fill the gap of 30, so no x between the
  // headlines misses.
  for (const Case& c : {Case{134, -1}, Case{135, 0}, Case{264, 0}, Case{265, 1}, Case{354, 1}, Case{355, -1}}) {
    EXPECT_EQ(TickerItemAt(items, 50, 200, c.x), c.hit) << c.x;
  }
  EXPECT_EQ(TickerItemAt({}, 50, 200, 180), -1);
}

TEST(StatusBarTextTest, ClockShowsChinasTime) {
  // The argument is the minute of the UTC day: 990 + 480 = 1470, less 1440 leaves 30 minutes past
  // midnight.
  EXPECT_EQ(ClockText(990), "00:30");
  EXPECT_EQ(ClockText(959), "23:59");
  EXPECT_EQ(ClockText(0), "08:00");
}

TEST(StatusBarTextTest, TheHintStaysInsideTheFrame) {
  const plat::RECT frame{100, 100, 900, 700};
  struct Case {
    plat::POINT cursor;
    plat::POINT at;
  };
  const Case cases[] = {
      {{300, 300}, {300, 321}},   // below the cursor
      {{300, 660}, {300, 609}},   // above it near the bottom: 681 + 40 > 700 -> 681 - 40 - 32
      {{850, 300}, {780, 321}},   // moved left: the frame's right edge - 120
      {{10, 5}, {10, 26}},
  };
  for (const Case& c : cases) {
    // The hint starts 21 below the cursor. 850 + 120 would pass the right edge at 900, so x
    // becomes 780. The last cursor lies outside the frame at the upper left, and its hint is not
    // pulled inside.
    const plat::POINT at = HintPosition(c.cursor, plat::SIZE{120, 40}, frame);
    EXPECT_EQ(at.x, c.at.x) << c.cursor.x << "," << c.cursor.y;
    EXPECT_EQ(at.y, c.at.y) << c.cursor.x << "," << c.cursor.y;
  }
  EXPECT_EQ(HintPosition({5, 20}, {120, 40}, plat::RECT{0, 0, 100, 50}).y, 0) << "never above the screen";
  EXPECT_EQ(HintPosition({5, 0}, {120, 10}, plat::RECT{0, 0, 100, 50}).x, 0) << "never left of it";
}

class StatusBarTest : public FrameFixture {
 protected:
  void SetUp() override {
    FrameFixture::SetUp();
    // The bar is built on the fixture's frame, so the base set-up has to run first; the tear-down
    // goes in the reverse order.
    bar = std::make_unique<TStatusBar>(*frame, nullptr);
  }
  void TearDown() override {
    bar.reset();
    FrameFixture::TearDown();
  }
  // Calls one panel's painter directly on a canvas as high as the bar and returns the pixels. The
  // width comes from the caller and not from the live panel.
  QImage Paint(void (TStatusBar::*draw)(plat::HDC, const plat::RECT&), int width) {
    Canvas canvas(width, kStatusBarHeight);
    (bar.get()->*draw)(canvas.dc, plat::RECT{0, 0, width, kStatusBarHeight});
    return canvas.Image();
  }
  std::unique_ptr<TStatusBar> bar;
};

TEST_F(StatusBarTest, IndexSummaryReadsAZeroDivisorAsThousandWithoutStoringIt) {
  TMarketData& sh = *Markets().GetMarket(0);
  sh.nameTable[0].priceDivisor = 0;
  // The slot holds index, previous close, last and amount. At a divisor of 1000 the last price
  // 3012345 stands for 3012.345.
  frame->indexSlots[0] = IndexSlot{0, 3000000, 3012345, 1.5e10f};
  const QImage zero = Paint(&TStatusBar::Panel2Draw, 369);
  // Copied here because the next assignment overwrites the divisor.
  const std::uint32_t stored = sh.nameTable[0].priceDivisor;
  EXPECT_EQ(stored, 0u) << "the painter leaves the name table alone";
  sh.nameTable[0].priceDivisor = 1000;
  EXPECT_EQ(plat::testing::DifferingPixels(zero, Paint(&TStatusBar::Panel2Draw, 369)), 0);
  // A control: a divisor of 100 has to change the picture, or the equality above would prove
  // nothing.
  sh.nameTable[0].priceDivisor = 100;
  EXPECT_GT(plat::testing::DifferingPixels(zero, Paint(&TStatusBar::Panel2Draw, 369)), 0);
}

TEST_F(StatusBarTest, IndexFiguresTakeTheirColourFromTheChange) {
  const QRect figures(20, 1, 102, 13);   // market 0's last price and change
  struct Case {
    std::uint32_t previousClose, last;
    plat::COLORREF color;
  };
  // The colour follows from comparing last with previous close as stored, so a missing close of 0
  // counts as a rise: 5000 > 0 gives red. Equal values give black.
  for (const Case& c : {Case{1000, 1200, kRed}, Case{1200, 1000, kGreen}, Case{1000, 1000, 0}, Case{0, 5000, kRed}}) {
    frame->indexSlots[0] = IndexSlot{0, c.previousClose, c.last, 0};
    const QImage image = Paint(&TStatusBar::Panel2Draw, 369);
    EXPECT_GT(CountOf(image, figures, c.color), 0) << c.last;
    for (plat::COLORREF other : {kRed, kGreen}) {
      if (other != c.color) {
        EXPECT_EQ(CountOf(image, figures, other), 0) << c.last;
      }
    }
  }
  // Without a previous close the change reads 0.00, as it does for an unchanged index.
  const QRect change(75, 1, 47, 13);
  frame->indexSlots[0] = IndexSlot{0, 0, 5000, 0};
  const QImage noClose = Paint(&TStatusBar::Panel2Draw, 369);
  frame->indexSlots[0] = IndexSlot{0, 5000, 5000, 0};
  // Shapes are compared and not pixels, since the first picture is drawn in red and the second in
  // black.
  EXPECT_EQ(Ink(noClose, change), Ink(Paint(&TStatusBar::Panel2Draw, 369), change));
}

TEST_F(StatusBarTest, AnAmountOfAThousandYiLeavesTheChangeAlone) {
  const plat::COLORREF amountColor = frame->SkinColors()[3];
  // The figures are told apart by colour alone, so the amount must not share the red of a rising
  // index.
  ASSERT_NE(amountColor, kRed);
  // Columns of market 0's figures in a colour, from the label to where market 1 begins.
  auto columns = [](const QImage& image, plat::COLORREF color) {
    // Filled with x ascending, so front() is the leftmost column of the colour and back() the
    // rightmost. One matching pixel is enough for a column.
    std::vector<int> xs;
    for (int x = 20; x < 189; ++x) {
      for (int y = 0; y < kStatusBarHeight; ++y) {
        if (plat::testing::PixelOf(image, x, y) == color) {
          xs.push_back(x);
          break;
        }
      }
    }
    return xs;
  };
  frame->indexSlots[0] = IndexSlot{0, 3000000, 3012345, 1.5e10f};
  const QImage usual = Paint(&TStatusBar::Panel2Draw, 369);
  // One yi is 1e8: the usual amount is 150 yi, these are 1200 and 99000 and need more room.
  for (float amount : {1.2e11f, 9.9e12f}) {
    frame->indexSlots[0].amount = amount;
    const QImage large = Paint(&TStatusBar::Panel2Draw, 369);
    EXPECT_EQ(columns(large, kRed), columns(usual, kRed)) << amount;   // last and change as they were
    const std::vector<int> figures = columns(large, amountColor);
    ASSERT_FALSE(figures.empty()) << amount;
    EXPECT_GT(figures.front(), columns(large, kRed).back()) << amount;
  }
}

TEST(SummaryLayoutTest, TextsKeepTheirColumnsUnlessTheOneBeforeNeedsTheRoom) {
  struct Case {
    // The first number is a text's left end, or its right end where the flag is true: {70, 50,
    // true} wants to start at 20.
    std::vector<SummaryText> texts;
    std::vector<int> lefts;
  } cases[] = {
      // Label, last, change, amount and unit where they fit.
      {{{2, 15, false}, {70, 50, true}, {122, 40, true}, {162, 30, true}, {163, 15, false}}, {2, 20, 82, 132, 163}},
      // An amount wider than its room moves right, and its unit with it.
      {{{2, 15, false}, {70, 50, true}, {122, 40, true}, {162, 60, true}, {163, 15, false}}, {2, 20, 82, 123, 184}},
      // A label running into the last price pushes it on, and the change after it.
      {{{2, 30, false}, {70, 50, true}, {122, 40, true}}, {2, 33, 84}},
      // The next market's label follows the moved unit.
      {{{170, 15, false}, {189, 15, false}}, {170, 189}},
      {{{180, 15, false}, {189, 15, false}}, {180, 196}},
  };
  // The second argument is the least gap. In the second case the amount would start at 162 - 60 =
  // 102, under the change that ends at 122, so it goes to 123; the unit follows at 123 + 60 + 1 =
  // 184.
  for (const Case& c : cases) EXPECT_EQ(LayOutSummaryTexts(c.texts, 1), c.lefts) << c.lefts.back();
  // With a wider gap a pushed figure keeps it, its joined unit stays one pixel behind.
  const std::vector<SummaryText> wide = {{122, 40, true}, {162, 60, true}, {163, 15, false, true}};
  // 126 is 122 + 4. The unit's fourth field joins it to the amount, so it stands at 126 + 60 + 1 =
  // 187 and not at 190.
  EXPECT_EQ(LayOutSummaryTexts(wide, 4), (std::vector<int>{82, 126, 187}));
}

TEST_F(StatusBarTest, AFallingIndexAndALargeAmountStayApart) {
  const plat::COLORREF amountColor = frame->SkinColors()[3];
  // Shanghai 1903.45 down 51.76 on 1985.9亿: the change in green, the amount in the border colour.
  frame->indexSlots[0] = IndexSlot{0, 1955210, 1903450, 1.9859e11f};
  const QImage image = Paint(&TStatusBar::Panel2Draw, 369);
  int changeEnd = -1, amountStart = -1;
  for (int x = 20; x < 189; ++x) {
    for (int y = 0; y < kStatusBarHeight; ++y) {
      const plat::COLORREF c = plat::testing::PixelOf(image, x, y);
      if (c == kGreen) changeEnd = x;
      // Counts once green has been seen, so nothing left of the green figures can set amountStart,
      // while changeEnd goes on to the last green column.
      if (c == amountColor && amountStart < 0 && changeEnd >= 0) amountStart = x;
    }
  }
  ASSERT_GE(changeEnd, 0);
  ASSERT_GT(amountStart, changeEnd);
  // A distance of 4 leaves at least three columns between the two figures.
  EXPECT_GE(amountStart - changeEnd, 4) << "a blank between the change and the amount";
}

TEST_F(StatusBarTest, LampShowsTheStateMarkAndThePhaseLetter) {
  frame->lampLabel = {'V', 0, 'X', 0, 'L', 0, 'O', 0};
  // x + 4 is the first column after the letters drawn in the border colour from top to bottom.
  auto lineX = [](const QImage& image) {
    // The outermost columns are skipped. Without a full line the result is -1, which the ASSERT_GT
    // on x below stops at.
    for (int x = 1; x < image.width() - 1; ++x) {
      bool full = true;
      for (int y = 0; y < kStatusBarHeight && full; ++y) full = plat::testing::PixelOf(image, x, y) == kBorder;
      if (full) return x - 4;
    }
    return -1;
  };
  struct Case {
    int tag;
    plat::COLORREF mast;
    bool cross, bars, shortBars, redLetter;
  };
  const Case cases[] = {{0, kBlue, true, false, false, false},
                        {2, kBlue, false, true, false, true},
                        {-3, kRed, false, false, true, true}};
  for (const Case& c : cases) {
    frame->lamp.tag = c.tag;
    const QImage image = Paint(&TStatusBar::Panel5Draw, 73);
    const int x = lineX(image);
    ASSERT_GT(x, 4) << c.tag;
    // The mark's pixels are addressed from the measured line, so the checks do not depend on how
    // wide the label's letters come out.
    auto at = [&](int dx, int dy) { return plat::testing::PixelOf(image, x + dx, dy); };
    EXPECT_EQ(at(10, 1), c.mast) << c.tag;
    EXPECT_EQ(at(14, 11), c.mast) << c.tag;
    EXPECT_EQ(at(22, 6) == c.mast, c.cross) << c.tag;
    EXPECT_EQ(at(29, 2) == c.mast, c.bars) << c.tag;
    // Long and short bars both cover this point; the pixel at (29, 2) belongs to the long ones
    // alone and tells the two apart.
    EXPECT_EQ(at(24, 12) == c.mast, c.shortBars || c.bars) << c.tag;
    // Counted left of the line, because with tag -3 the mast itself is red.
    EXPECT_EQ(CountOf(image, QRect(1, 0, x - 1, 14), kRed) > 0, c.redLetter) << c.tag;
  }
}

TEST_F(StatusBarTest, TickerDrawsFromTheRightEdgeAndScrollsOnItsTimer) {
  Context().Settings().colors[52] = kRed;   // COLOR53
  frame->newsTicker.push_back(NewsTickerItem{200, "上海铜价走高"});
  bar->tickerPosition = 40;
  // Position 40 on a width of 200 puts the headline's left side at 160, so columns 1 to 158 must
  // be blank and 160 to 198 must show text.
  const QImage image = Paint(&TStatusBar::Panel1Draw, 200);
  EXPECT_EQ(plat::testing::PixelsNotOf(image, QRect(1, 1, 158, 13), kWhite), 0);
  EXPECT_GT(plat::testing::PixelsNotOf(image, QRect(160, 1, 39, 13), kWhite), 0);

  // Timer2 moves it on by itself.
  EXPECT_TRUE(plat::testing::PumpUntil([&] { return bar->tickerPosition >= 45; }, 3000));
  frame->newsTicker.clear();
  const int stopped = bar->tickerPosition;
  plat::testing::PumpFor(100);
  EXPECT_EQ(bar->tickerPosition, stopped) << "nothing moves without headlines";
}

// A news view that tells which item it was asked to open.
class OpeningNews : public FakeNews {
 public:
  using FakeNews::FakeNews;
  plat::LRESULT WndProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) override {
    // Logged before the base class handles the message, with wParam first and lParam second.
    if (msg == plat::WM_USER + 1) Log("open " + std::to_string(wParam) + " " + std::to_string(lParam));
    return FakeNews::WndProc(hwnd, msg, wParam, lParam);
  }
};

TEST_F(StatusBarTest, DoubleClicksOpenTheIndexTrendsAndTheNews) {
  // A slot's index names the stock its part of the panel opens: slot 0 leads to stock 2 of market
  // 0, slot 1 to stock 1 of market 1.
  frame->indexSlots[0].index = 2;
  frame->indexSlots[1].index = 1;
  AddPane("list", kViewReport).Activate();
  // The two markets meet at x 183. Clicking 183 first and 182 next makes each click change what
  // the pane shows.
  bar->Panel2DblClick(183);
  EXPECT_EQ(page->ActivePane()->ViewKind(), kViewTrend);
  EXPECT_EQ(PaneStock(*page->ActivePane()), STKPTR(1, 0, 1));
  bar->Panel2DblClick(182);
  EXPECT_EQ(PaneStock(*page->ActivePane()), STKPTR(0, 0, 2));

  // Registers the logging view as this frame's news view, so a double click on a headline ends in
  // a pane whose messages the test can read.
  frame->Context().views.Register(kViewNews, [](TMultiViewMain* p, VIEW_ATTR_12* a, MVCDATA_12* d, EArray<VIEW_ATTR_12>* h,
                                                SplitNode* n) -> TMultiViewChild* { return new OpeningNews(p, a, d, h, n, kViewNews); });
  Context().News().Load();
  NewsEntry entry{};
  // The number sits one bit up in flags: 3 goes in shifted and comes back as the 3 in the logged
  // open request.
  entry.flags = 3u << 1;
  entry.id = 77;
  plat::Utf8ToField(entry.headline, sizeof entry.headline, "铜价大涨");
  ASSERT_TRUE(Context().News().Put(entry, false));
  // Names the view made next, which is how its log lines come to begin with news.
  NextViewName() = "news";
  // The panel is 240 wide; at position 50 the head begins at x 190.
  frame->newsTicker = {NewsTickerItem{100, "铜价大涨"}, NewsTickerItem{80, "不在索引里"}};
  bar->tickerPosition = 50;
  ASSERT_EQ(bar->Panel1()->Width(), 240);
  struct Case {
    int x;
    std::vector<std::string> seen;
  };
  // The head covers 190 to 289, and the second headline starts at 190 + 100 + 30 = 320. So 200
  // opens the indexed entry, 330 hits a headline the index does not hold, and 100 hits none; the
  // last two still bring up the news view.
  const Case cases[] = {{200, {"news open 3 77"}}, {330, {}}, {100, {}}};
  for (const Case& c : cases) {
    // Cleared for each click, and events are pumped before the log is read, so a request that
    // comes through the queue is counted for the right case.
    log.clear();
    bar->Panel1DblClick(c.x);
    ASSERT_EQ(page->ActivePane()->ViewKind(), kViewNews) << c.x;
    plat::testing::PumpFor(20);
    EXPECT_EQ(Logged("news open"), c.seen) << c.x;
  }
  Context().News().Load();
}

TEST_F(StatusBarTest, PageNameOpensThePageMenuAndTheRestTheBarsMenu) {
  frame->Menus()->Pages().RebuildPageMenus(0);
  std::vector<plat::PopupMenuRequest> shown;
  plat::testing::Scoped<plat::PopupMenuResponder> answer(plat::SetPopupMenuResponder,
                                                         [&](const plat::PopupMenuRequest& r) -> plat::UINT {
                                                           // Records the menu and answers 0, as for a menu
                                                           // closed without a choice.
                                                           shown.push_back(r);
                                                           return 0;
                                                         });
  bar->Panel3Click();
  ASSERT_EQ(shown.size(), 1u);
  // One pixel right of the panel, level with its top. ClientToScreen converts the point in place
  // to screen coordinates, which the request uses.
  plat::POINT corner{bar->Panel3()->Width() + 1, 0};
  plat::ClientToScreen(bar->Panel3()->Handle(), corner);
  EXPECT_EQ(shown[0].at.x, corner.x);
  EXPECT_EQ(shown[0].at.y, corner.y);
  EXPECT_NE(shown[0].IdOf("默认页面"), 0u);

  // A right click on the page name leads to the same menu as the click above; panel 6 gets the
  // bar's menu.
  plat::SendMessage(bar->Panel3()->Handle(), plat::WM_CONTEXTMENU, reinterpret_cast<plat::WPARAM>(bar->Panel3()->Handle()),
                    plat::MAKELPARAM(5, 5));
  plat::SendMessage(bar->Panel6()->Handle(), plat::WM_CONTEXTMENU, reinterpret_cast<plat::WPARAM>(bar->Panel6()->Handle()),
                    plat::MAKELPARAM(5, 5));
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_NE(shown[1].IdOf("默认页面"), 0u);
  ASSERT_FALSE(shown[2].items.empty());
  // rfind from position 0 tests for a prefix, so text after these words in the entry does not
  // matter.
  EXPECT_EQ(shown[2].items[0].text.rfind("全屏显示", 0), 0u) << "the bar's own menu";
}

TEST_F(StatusBarTest, HintsShowInTheFramesTooltipUntilTheFrameCloses) {
  frame.reset();
  bar.reset();
  // The tooltip's visibility is checked below, so this test uses a frame with a shown window and
  // makes the bar a child of its widget.
  frame = std::make_unique<TMFrame>(env);
  ASSERT_TRUE(frame->CreateFrameWindow(true));
  frame->Widget()->setGeometry(0, 0, 800, 600);
  frame->Widget()->show();
  bar = std::make_unique<TStatusBar>(*frame, frame->Widget());

  // A hint that begins with ^ makes no tooltip; the window is created by the first hint to be
  // shown.
  bar->AppHint("^internal");
  EXPECT_EQ(bar->HintTip(), nullptr);
  const std::string longHint(100, 'h');
  bar->AppHint(longHint);
  ASSERT_NE(bar->HintTip(), nullptr);
  // 100 characters go in and 63 come out: longer hints are cut.
  EXPECT_EQ(bar->HintTip()->TextGbk(), std::string(63, 'h'));
  EXPECT_TRUE(plat::IsWindowVisible(bar->HintTip()->Handle()));
  // An empty hint hides the tooltip but keeps the object, so HintTip() can still be used in the
  // next line.
  bar->AppHint("");
  EXPECT_FALSE(plat::IsWindowVisible(bar->HintTip()->Handle()));

  // From here on hints are dropped: the tooltip is gone, and a new hint does not create another.
  bar->FrameClosing();
  EXPECT_EQ(bar->HintTip(), nullptr);
  bar->AppHint("after");
  EXPECT_EQ(bar->HintTip(), nullptr);
}

}  // namespace
}  // namespace zenterm::frametest
