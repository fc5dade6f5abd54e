/*
 * Checks the quote panel from its single values up to its layout and its trade list. PanelSource
 * snapshots, built by small functions that each change one aspect of a stock or futures quote, go
 * through FormatPanelItem, which gives text and a colour number. LayoutQuoteSheet turns a list of
 * item ids into placed rows, with FullBook telling whether the five-level book belongs on the
 * sheet. The remaining tests cover trade natures, amounts, trade cells, text that is too wide, and
 * the conversion of cumulative records into trades.
 */
#include "analysis/charts/quote_panel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "analysis/core/user_settings.h"
#include "platform/msgwindow.h"

namespace zenterm {
namespace {

// A stock of a stock-like market: prices in cents, 100 shares a lot.
PanelSource StockSource() {
  PanelSource s;
  s.marketType = kMarketStock;
  s.priceDivisor = 100;
  // Volumes are divided by this for display, so 123400 shares read as 1234 and a last trade of 500
  // as 5.
  s.volumeUnit = 100;
  s.decimals = 2;
  RealQuote& q = s.quote;
  q.previousClose = 1000;
  q.open = 1010;
  q.high = 1050;
  q.low = 990;
  q.last = 1020;
  q.volume = 123400;
  // Shown in units of ten thousand, 1234.57. Divided by the volume it gives about 100.05, ten
  // times the price level, so the average item has to scale it down to 10.00.
  q.amount = 12345678;
  q.lastVolume = 500;
  // In lots the first level holds 10 bid and 30 asked. The order difference is therefore -20 and
  // the order ratio -20 / 40 = -50%.
  q.bids[0] = {1019, 1000};
  q.asks[0] = {1021, 3000};
  return s;
}

// A futures contract: whole prices, one contract a unit, open interest in the amount field.
PanelSource FuturesSource() {
  PanelSource s;
  s.marketType = kMarketFutures;
  s.priceDivisor = 1;
  s.volumeUnit = 1;
  s.decimals = 0;
  RealQuote& q = s.quote;
  q.previousClose = 3000;
  q.open = 3000;
  q.high = 3010;
  q.low = 2980;
  q.last = 2990;
  q.volume = 1000;
  q.amount = 5000;
  q.lastVolume = 4;
  // With 7 bid against 3 asked the order ratio is 4 / 10, shown with its sign as +40.00%.
  q.bids[0] = {2989, 7};
  q.asks[0] = {2991, 3};
  // Guards the outer, inner and average items: when it is false they show dashes, whatever the
  // sums below hold.
  s.hasDetailSeries = true;
  s.outerVolume = 600;
  s.innerVolume = 400;
  // The futures average comes from these two sums, 2990000 / 1000 = 2990, and not from the amount
  // field, which holds open interest.
  s.turnoverSum = 2990000;
  s.volumeSum = 1000;
  s.hasItem30 = true;
  s.item30 = -12;
  return s;
}

struct ItemCase {
  const char* name;
  // A function rather than a value, so every case builds its own fresh snapshot when it runs.
  PanelSource (*source)();
  int type;
  const char* text;
  int colour;   // 18 rise (COLOR19), 19 level, 20 fall, 32 volume
};

class FormatPanelItemTest : public ::testing::TestWithParam<ItemCase> {};

TEST_P(FormatPanelItemTest, GivesTextAndColour) {
  const ItemCase& c = GetParam();
  // The old content must be replaced even where the result is empty, as for an unknown item type.
  std::string text = "stale";
  const int colour = FormatPanelItem(c.source(), c.type, text);
  EXPECT_EQ(text, c.text);
  EXPECT_EQ(colour, c.colour);
}

PanelSource StockWithRatio() {
  PanelSource s = StockSource();
  s.hasItem13 = true;
  s.item13 = 1.5;
  return s;
}
PanelSource StockNoTrade() {
  PanelSource s = StockSource();
  // Without a last price the price and the average show dashes, but the percentage still reads
  // 0.00% in the level colour.
  s.quote.last = 0;
  return s;
}
PanelSource StockNoClose() {
  PanelSource s = StockSource();
  // With no previous close there is nothing to divide by, so the change percentage shows dashes.
  s.quote.previousClose = 0;
  return s;
}
PanelSource FuturesNoSeries() {
  PanelSource s = FuturesSource();
  s.hasDetailSeries = false;
  s.hasItem30 = false;
  return s;
}
PanelSource IndexOfStocks() {
  PanelSource s = StockSource();
  // An index has no order book: its bid price comes out empty and its order ratio as dashes.
  s.indexGroup = true;
  return s;
}
// The market's instrument 0 carries total, rising and falling counts in its first bid.
PanelSource MarketIndex() {
  PanelSource s = StockSource();
  s.marketIndex = true;
  // The flat count is not stored but derived as total minus rising minus falling: 10 - 6 - 3 = 1.
  const std::uint16_t total = 10, rising = 6, falling = 3;
  auto* bytes = reinterpret_cast<std::uint8_t*>(&s.quote);
  // Writes over the first bid that StockSource filled in, so this snapshot must not be used for
  // bid items.
  std::memcpy(bytes + 40, &total, 2);
  std::memcpy(bytes + 42, &rising, 2);
  std::memcpy(bytes + 44, &falling, 2);
  return s;
}
PanelSource WideValue() {
  PanelSource s = StockSource();
  // The formatter stops at nine decimals, so the close prints as 10.000000000.
  s.decimals = 40;   // bounded, not a buffer overrun
  return s;
}

// Items 16 to 20 are bid prices and 21 onward bid volumes; 26 and 31 start the same two runs for
// the asks. Price items take their colour from a comparison with the previous close, so the
// stock's low of 9.90 against 10.00 is a fall. The average prints as 10.00 and still counts as a
// rise, because the value before rounding lies slightly above the close. A missing value shows
// dashes, while an item that does not apply gives empty text.
INSTANTIATE_TEST_SUITE_P(
    Items, FormatPanelItemTest,
    ::testing::Values(
        ItemCase{"StockLast", StockSource, 0, "10.20", 18},
        ItemCase{"StockAverageScaledToPrice", StockSource, 1, "10.00", 18},
        ItemCase{"StockChange", StockSource, 2, "0.20", 18},
        ItemCase{"StockClose", StockSource, 3, "10.00", 19},
        ItemCase{"StockChangePercent", StockSource, 4, "2.00%", 18},
        ItemCase{"StockOpen", StockSource, 5, "10.10", 18},
        ItemCase{"StockVolumeInLots", StockSource, 6, "1234", 32},
        ItemCase{"StockHigh", StockSource, 7, "10.50", 18},
        ItemCase{"StockLastVolume", StockSource, 8, "5", 32},
        ItemCase{"StockLowFalls", StockSource, 9, "9.90", 20},
        ItemCase{"StockAmountInTenThousands", StockSource, 10, "1234.57", 32},
        ItemCase{"StockRatioMissing", StockSource, 11, "---", 19},
        ItemCase{"StockRatio", StockWithRatio, 11, "1.50", 19},
        ItemCase{"OuterWithoutSeries", StockSource, 12, "---", 18},
        ItemCase{"InnerWithoutSeries", StockSource, 13, "---", 20},
        ItemCase{"OrderRatio", StockSource, 14, "-50.00%", 20},
        ItemCase{"OrderDifference", StockSource, 15, "-20", 20},
        ItemCase{"Bid1Price", StockSource, 16, "10.19", 18},
        ItemCase{"Bid2PriceZero", StockSource, 17, "---", 19},
        ItemCase{"Bid1Volume", StockSource, 21, "10", 32},
        ItemCase{"Ask1Price", StockSource, 26, "10.21", 18},
        ItemCase{"Ask1Volume", StockSource, 31, "30", 32},
        ItemCase{"NoTradeLast", StockNoTrade, 0, "---", 19},
        ItemCase{"NoTradeAverage", StockNoTrade, 1, "---", 19},
        ItemCase{"NoTradePercent", StockNoTrade, 4, "0.00%", 19},
        ItemCase{"NoClosePercent", StockNoClose, 4, "---", 18},
        ItemCase{"FuturesLastFalls", FuturesSource, 0, "2990", 20},
        ItemCase{"FuturesAverageFromSeries", FuturesSource, 1, "2990", 20},
        ItemCase{"FuturesAverageWithoutSeries", FuturesNoSeries, 1, "---", 19},
        ItemCase{"FuturesOpenInterest", FuturesSource, 10, "5000", 32},
        ItemCase{"FuturesInterestChange", FuturesSource, 11, "-12", 19},
        ItemCase{"FuturesInterestChangeMissing", FuturesNoSeries, 11, "---", 19},
        ItemCase{"FuturesOuter", FuturesSource, 12, "600", 18},
        ItemCase{"FuturesInner", FuturesSource, 13, "400", 20},
        ItemCase{"FuturesOrderRatio", FuturesSource, 14, "+40.00%", 18},
        ItemCase{"IndexHasNoBook", IndexOfStocks, 16, "", 19},
        ItemCase{"IndexHasNoOrderRatio", IndexOfStocks, 14, "---", 19},
        ItemCase{"CountsOnlyForMarketIndex", StockSource, 36, "", 19},
        ItemCase{"RisingCount", MarketIndex, 36, "6", 18},
        ItemCase{"FlatCount", MarketIndex, 37, "1", 19},
        ItemCase{"FallingCount", MarketIndex, 38, "3", 20},
        ItemCase{"UnknownType", StockSource, 39, "", 19},
        ItemCase{"DecimalsBounded", WideValue, 3, "10.000000000", 19}),
    [](const ::testing::TestParamInfo<ItemCase>& info) { return std::string(info.param.name); });

// Indexes count from 0, and those outside 0 to 15, such as 16 and -1, give an empty caption. The
// two futures types share the open interest captions at 10 but differ at 3, where one names the
// previous settlement and the other the previous close.
TEST(PanelItemCaption, FuturesRenameInterestItems) {
  struct Case {
    int index;
    int marketType;
    const char* caption;
  } cases[] = {{0, kMarketStock, "最新"},   {10, kMarketStock, "金额"},  {10, kMarketFutures, "持仓"},
               {10, kMarketFutures2, "持仓"}, {3, kMarketFutures, "昨结"}, {3, kMarketFutures2, "昨收"},
               {11, kMarketFutures2, "仓差"}, {11, kMarketStockHk, "量比"}, {15, kMarketStock, "委差"},
               {16, kMarketStock, ""},       {-1, kMarketStock, ""}};
  for (const Case& c : cases) EXPECT_EQ(PanelItemCaption(c.index, c.marketType), c.caption) << c.index;
}

// The ids here run one above the item types of FormatPanelItem: bids are 17 to 21 where the bid
// price types are 16 to 20. That leaves 0 free to mean no item. Groups matter to the layout, which
// draws a separator where the group changes.
TEST(PanelItemGroup, SeparatesAsksBidsQuotesAndSides) {
  const std::vector<std::pair<int, int>> cases = {{27, 1}, {31, 1}, {17, 2}, {21, 2}, {1, 3}, {12, 3}, {15, 3},
                                                  {16, 3}, {13, 4}, {14, 4}, {0, 0},  {22, 0}, {26, 0}, {32, 0}};
  for (auto [id, group] : cases) EXPECT_EQ(PanelItemGroup(id), group) << id;
}

// Keeps only the order book rows, in sheet order, so the book can be compared without the
// separators and half rows around it.
std::vector<std::string> LevelCaptions(const std::vector<SheetRow>& rows) {
  std::vector<std::string> captions;
  for (const SheetRow& r : rows) {
    if (r.kind == SheetRow::kLevel) captions.push_back(r.caption);
  }
  return captions;
}

TEST(QuoteSheetLayout, FuturesWithoutDepthShowOnlyBuyAndSellRows) {
  PanelSource s = FuturesSource();
  // The layout call below is given false for the book as a literal, so this check ties that
  // argument to what FullBook really says for the quote.
  ASSERT_FALSE(FullBook(s.marketType, s.quote));
  int height = 0;
  const auto rows = LayoutQuoteSheet(kDefaultDetailItems, 24, s.marketType, false, false, 10, 20, height);
  EXPECT_EQ(LevelCaptions(rows), (std::vector<std::string>{"卖出", "买入"}));
}

TEST(QuoteSheetLayout, AnyDeeperLevelShowsTheFiveLevelBook) {
  const std::vector<std::string> five = {"卖五", "卖四", "卖三", "卖二", "卖一",
                                         "买一", "买二", "买三", "买四", "买五"};
  // Starts at 1 because the first level is filled in every futures quote here and says nothing
  // about depth.
  for (int level = 1; level < 5; ++level) {
    for (bool volume : {false, true}) {
      for (bool ask : {false, true}) {
        PanelSource s = FuturesSource();
        // A reference into the quote, so the write below changes s itself. Price or volume alone
        // must be enough to bring up the book.
        PriceLevel& l = ask ? s.quote.asks[level] : s.quote.bids[level];
        if (volume) {
          l.volume = 1;
        } else {
          l.price = 2988;
        }
        ASSERT_TRUE(FullBook(s.marketType, s.quote)) << level;
        int height = 0;
        const auto rows = LayoutQuoteSheet(kDefaultDetailItems, 24, s.marketType, false, true, 10, 20, height);
        EXPECT_EQ(LevelCaptions(rows), five);
      }
    }
  }
  // Stock markets always show the book; the second futures type never does.
  EXPECT_TRUE(FullBook(kMarketStockHk, RealQuote{}));
  // Even a filled third bid does not bring up the book for this market type.
  PanelSource other = FuturesSource();
  other.quote.bids[2].price = 1;
  EXPECT_FALSE(FullBook(kMarketFutures2, other.quote));
}

TEST(QuoteSheetLayout, LevelRowsFillTheDoubleClickSlots) {
  int height = 0;
  const auto rows = LayoutQuoteSheet(kDefaultDetailItems, 24, kMarketStock, false, true, 10, 20, height);
  std::vector<int> order;
  for (const SheetRow& r : rows) {
    if (r.kind == SheetRow::kLevel) order.push_back(r.levelSlot);
  }
  // Slots follow the rows from top to bottom, so a double click can be mapped to its level by slot
  // number.
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST(QuoteSheetLayout, GroupChangesDrawSeparatorsAndHalfRowsAdvance) {
  struct Expect {
    SheetRow::Kind kind;
    int y;
    bool right;
  };
  // Title 10 high, rows 20 high: rows start at 15.
  const std::uint8_t alternating[] = {27, 1, 17, 0, 2};
  int height = 0;
  auto rows = LayoutQuoteSheet(alternating, 5, kMarketStock, false, true, 10, 20, height);
  // The first row starts at 10 + 5 = 15. A row takes 20 pixels and a separator 1, which gives 35,
  // 36, 56, 57 and 77, and a total height of 78. The lone half row takes a full row's height
  // before the next group starts.
  const std::vector<Expect> want = {{SheetRow::kLevel, 15, false},    {SheetRow::kSeparator, 35, false},
                                    {SheetRow::kHalf, 36, false},     {SheetRow::kSeparator, 56, false},
                                    {SheetRow::kLevel, 57, false},    {SheetRow::kSeparator, 77, false}};
  ASSERT_EQ(rows.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(rows[i].kind, want[i].kind) << i;
    EXPECT_EQ(rows[i].y, want[i].y) << i;
  }
  EXPECT_EQ(height, 78);

  // Three items of one group: 1 and 2 share the row at 15 as left and right halves, and 3 stands
  // alone at 35. The fourth entry is the closing separator at 55.
  const std::uint8_t odd[] = {1, 2, 3};
  rows = LayoutQuoteSheet(odd, 3, kMarketStock, false, true, 10, 20, height);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_FALSE(rows[0].right);
  EXPECT_TRUE(rows[1].right);
  EXPECT_EQ(rows[1].y, 15);
  EXPECT_EQ(rows[2].y, 35);
  EXPECT_EQ(rows[3].y, 55);   // the last half row still takes its row
  EXPECT_EQ(height, 56);
}

TEST(QuoteSheetLayout, IndexOfAStockMarketGetsTheNineRowSheet) {
  int height = 0;
  auto rows = LayoutQuoteSheet(kDefaultDetailItems, 24, kMarketStock, true, true, 10, 20, height);
  // Nine value rows and the closing separator. The height adds up to 15 + 180 + 1 = 196.
  ASSERT_EQ(rows.size(), 10u);
  EXPECT_EQ(rows[0].caption, "最新指数");
  EXPECT_EQ(rows[8].caption, "总成交额");
  EXPECT_EQ(rows[8].valueType, 10);
  EXPECT_EQ(height, 15 + 9 * 20 + 1);
  // An index group of a futures market keeps the item sheet.
  rows = LayoutQuoteSheet(kDefaultDetailItems, 24, kMarketFutures, true, false, 10, 20, height);
  EXPECT_EQ(LevelCaptions(rows).size(), 2u);
}

// k is the change in open interest and v the volume. Equal sizes mean both sides opened or closed,
// whatever the direction; a smaller change names one side by direction, so -2 on 5 closes shorts
// for 0 and longs for 1. With both at zero the result is still a swap, so the zero change has to
// be tested before the equal sizes.
TEST(TradeNature, FromInterestChangeVolumeAndDirection) {
  struct Case {
    int k, v, direction;
    const char* nature;
  } cases[] = {{0, 5, 0, "多换"},  {0, 5, 1, "空换"},  {5, 5, 0, "双开"},  {5, 5, 2, "双开"},
               {-5, 5, 1, "双平"}, {-2, 5, 0, "空平"}, {-2, 5, 1, "多平"}, {3, 5, 0, "多开"},
               {3, 5, 1, "空开"},  {0, 0, 0, "多换"}};
  for (const Case& c : cases) EXPECT_EQ(TradeNature(c.k, c.v, c.direction), c.nature) << c.k << " " << c.direction;
}

TEST(FormatIndexAmount, StepsThroughUnits) {
  // The unit steps up at ten thousand, a hundred million and a million million. 9999.5 stays just
  // below the first step and prints in full, and 12345 becomes 1.23 of the first unit.
  const std::vector<std::pair<double, std::string>> cases = {
      {1.5e12, "1.50万亿"}, {2.5e8, "2.50亿"}, {12345, "1.23万"}, {9999.5, "9999.50"}, {0, "0.00"}};
  for (const auto& [value, text] : cases) EXPECT_EQ(FormatIndexAmount(value), text);
}

TEST(TradeCellText, FuturesRowsShowInterestChangeAndNature) {
  UtilSettings settings;
  // Gives every colour a distinct value, so a wrong palette entry cannot pass by accident.
  for (int i = 0; i < 64; ++i) settings.colors[i] = static_cast<plat::COLORREF>(i + 1);   // COLORn is n
  auto tick = [](int minute, std::uint32_t price, float volume, float interest, std::uint8_t direction) {
    TickRecord r{};
    // The hour sits above six bits of minutes, so 09:31 is 9 * 64 + 31 = 607.
    r.time = (9u << 6) | static_cast<std::uint32_t>(minute);
    r.price = price;
    r.volume = volume;
    r.amount = interest;
    r.direction = direction;
    return r;
  };
  // The interest levels 1005, 1009, 1003, 1003, 1001 give changes of +4, -6, 0 and -2 from the
  // second trade on. Against volumes of 4, 6, 3 and 5 these are both open, both close, a swap and
  // a one-sided close.
  const std::vector<TickRecord> ticks = {tick(31, 3000, 5, 1005, 0), tick(32, 3001, 4, 1009, 1),
                                         tick(33, 2999, 6, 1003, 0), tick(34, 2999, 3, 1003, 0),
                                         tick(35, 2998, 5, 1001, 1)};
  TradeListContext futures;
  futures.marketType = kMarketFutures;
  futures.decimals = 0;
  futures.previousClose = 3000;
  struct Case {
    int index, col;
    const char* text;
    // Prices are coloured against the previous close of 3000: 19 above, 20 level, 21 below. Volume
    // and nature follow the direction instead, 19 for 0 and 21 for 1. A row or column past the end
    // gives empty text and colour 0.
    plat::COLORREF colour;
  } cases[] = {
      {0, 0, "09:31", 31}, {0, 1, "3000", 20}, {1, 1, "3001", 19}, {4, 1, "2998", 21}, {0, 2, "5", 19},
      {1, 2, "4", 21},     {0, 3, "+0", 33},   {1, 3, "+4", 33},   {1, 4, "双开", 21}, {2, 3, "-6", 33},
      {2, 4, "双平", 19},  {3, 4, "多换", 19}, {4, 4, "多平", 21}, {5, 1, "", 0},      {0, 5, "", 0},
  };
  for (const Case& c : cases) {
    const TradeCell cell = TradeCellText(settings, futures, ticks.data(), 5, c.index, c.col);
    EXPECT_EQ(cell.text, c.text) << c.index << " " << c.col;
    EXPECT_EQ(cell.colour, c.colour) << c.index << " " << c.col;
    EXPECT_FALSE(cell.usedStatic);
  }
  // Once the static record is in, the first trade counts from the day's starting interest.
  futures.staticLoaded = true;
  // The first trade's level of 1005 now has a base, so its change is +5. That equals its volume of
  // 5 and turns the nature into both open.
  futures.previousOpenInterest = 1000;
  TradeCell first = TradeCellText(settings, futures, ticks.data(), 5, 0, 3);
  EXPECT_EQ(first.text, "+5");
  // Tells the caller that this cell depended on the static record; the cells read before it was
  // loaded reported false.
  EXPECT_TRUE(first.usedStatic);
  EXPECT_EQ(TradeCellText(settings, futures, ticks.data(), 5, 0, 4).text, "双开");

  TradeListContext stock;
  stock.marketType = kMarketStock;
  EXPECT_EQ(TradeCellText(settings, stock, ticks.data(), 5, 1, 3).text, "");
  TradeListContext index = stock;
  index.indexGroup = true;
  // An index row shows the growth of the running amount, the first row its whole value. A total
  // that drops, as from about 5e8 to 4e8, gives 0.00 and not a negative amount. The step of 20000
  // survives in a float because values of this size lie 32 apart and it is a multiple of that.
  const std::vector<TickRecord> amounts = {tick(31, 1, 1, 5e8f, 2), tick(32, 1, 1, 5e8f + 20000, 2),
                                           tick(33, 1, 1, 4e8f, 2)};
  EXPECT_EQ(TradeCellText(settings, index, amounts.data(), 3, 0, 2).text, "5.00亿");
  EXPECT_EQ(TradeCellText(settings, index, amounts.data(), 3, 1, 2).text, "2.00万");
  EXPECT_EQ(TradeCellText(settings, index, amounts.data(), 3, 2, 2).text, "0.00");
}

TEST(DrawGridCellText, TooWideTextShowsStars) {
  plat::MsgWindow window;
  window.resize(200, 40);
  // The window needs a real handle before a device context can be taken from it to measure and
  // draw text.
  ASSERT_TRUE(window.CreateHandle());
  plat::HDC dc = plat::GetDC(window.Handle());
  const std::string text = "1234567890";
  plat::SIZE size{};
  plat::GetTextExtentPoint32(dc, text, size);
  ASSERT_GT(size.cx, 10);
  struct Case {
    int alignment;
    int width;
    // Widths are derived from the measured text, so the limits hold for any font. Centred text
    // that is 2 pixels too wide would start 1 pixel left of the cell, which is enough for stars.
    bool fits;
  } cases[] = {
      {0, size.cx, true},      {0, size.cx - 2, false},   // centred: half the excess is the offset
      {2, size.cx + 1, true},  {2, size.cx, false},       // right: ends 1 pixel inside the edge
      {1, size.cx - 20, true},                            // left-aligned text is clipped, never starred
  };
  for (const Case& c : cases) {
    // The result is the text really drawn, so the choice can be checked without reading pixels.
    const std::string_view shown = DrawGridCellText(dc, plat::RECT{10, 0, 10 + c.width, 20}, text, c.alignment);
    EXPECT_EQ(shown, c.fits ? std::string_view(text) : std::string_view("***")) << c.alignment << " " << c.width;
  }
  plat::ReleaseDC(window.Handle(), dc);
}

TEST(MakeTradeIncrements, TurnsCumulativeRecordsIntoTrades) {
  struct Record {
    std::uint32_t time;
    float volume;
    float amount;
    std::uint32_t value;
    std::uint8_t rest[12];
  };
  // The records go in and out as plain memory, so this stand-alone struct has to keep the 28 byte
  // size: four fields of 4 bytes and 12 more.
  static_assert(sizeof(Record) == 28);
  std::vector<Record> source(3);
  const float volumes[] = {10, 15, 30};
  const float amounts[] = {100, 160, 300};
  for (int i = 0; i < 3; ++i) {
    source[i].time = 100 + i;
    source[i].volume = volumes[i];
    source[i].amount = amounts[i];
    source[i].value = 7;
    // Fills the tail with a pattern that must not reach the output; the output records start out
    // zeroed, so a 0 there shows it was not carried over.
    std::memset(source[i].rest, 0xAB, sizeof source[i].rest);
  }
  // Volumes 10, 15, 30 become 10, 5, 15 for both types. Amounts 100, 160, 300 are differenced only
  // for stocks, giving 60 and 140; for futures the field holds open interest, a level rather than
  // a sum, and stays 160 and 300.
  for (int type : {kMarketStock, kMarketFutures}) {
    std::vector<Record> out(3);
    ASSERT_EQ(MakeTradeIncrements(type, source.data(), 3, out.data()), 3);
    EXPECT_EQ(out[0].volume, 10);
    EXPECT_EQ(out[1].volume, 5);
    EXPECT_EQ(out[2].volume, 15);
    const bool stock = type == kMarketStock;
    EXPECT_EQ(out[1].amount, stock ? 60 : 160);
    EXPECT_EQ(out[2].amount, stock ? 140 : 300);
    EXPECT_EQ(out[2].time, 102u);
    EXPECT_EQ(out[2].value, 7u);
    EXPECT_EQ(out[2].rest[0], 0);
  }
  // With no records the output pointer may be null, because nothing is written.
  EXPECT_EQ(MakeTradeIncrements(kMarketStock, source.data(), 0, nullptr), 0);
}

}  // namespace
}  // namespace zenterm
