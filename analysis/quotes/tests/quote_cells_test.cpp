/*
 * Checks the text and colour that QuoteCellOf gives for single cells, and how ScaledAmountText
 * shortens large amounts. SetUp plants raw integer prices in al0601 and leaves ru0601 with volumes
 * but no prices, so both filled and empty cells can be asked for.
 */
#include "analysis/quotes/quote_cells.h"

#include <gtest/gtest.h>

#include "analysis/core/tests/market_fixture.h"
#include "analysis/core/user_settings.h"

namespace zenterm {
namespace {

// Theme colour n is the value n here: 19 rise, 20 level, 21 fall, as in every view.
constexpr plat::COLORREF kRise = 19;
constexpr plat::COLORREF kFall = 21;

class QuoteCellsTest : public testing::DataRootFixture {
 protected:
  void SetUp() override {
    DataRootFixture::SetUp();
    StartWithMarkets();
    // Each theme slot holds its own number, so an expected colour names the slot it came from;
    // slots count from 0, numbers from 1.
    for (int n = 1; n <= 64; ++n) Context().Settings().colors[n - 1] = static_cast<plat::COLORREF>(n);
    // al0601 of SHFE (futures, 2 decimals shown, divisor 100); ru0601 trades in lots of 10.
    TMarketData& shfe = *Markets().GetMarket(1);
    shfe.nameTable[1].decimals = 2;
    RealQuote& q = shfe.quotes[1];
    q = RealQuote{};
    // Prices are raw: 10000 shows as 100.00. With last at 9900 the change is -1.00 and also -1.00
    // percent; the swing (10500 - 9800) / 10000 gives +7.00.
    q.previousClose = 10000;
    q.open = 10100;
    q.high = 10500;
    q.low = 9800;
    q.last = 9900;
    q.volume = 5000;
    q.amount = 12345;
    // Hours start at bit 12, minutes at bit 6, and seconds fill the low 6 bits: 14:05:09.
    q.timeOfDay = (14u << 12) | (5u << 6) | 9u;
    q.bids[0] = PriceLevel{9890, 7};
    q.speed = -1.5f;
    shfe.quotes[2] = RealQuote{};
    shfe.quotes[2].volume = 120;
    shfe.quotes[2].lastVolume = 30;
  }
};

TEST_F(QuoteCellsTest, TextsAndColoursOfTheCatalogue) {
  const STKPTR al(1, 1, 1), ru(1, 0, 2);
  const struct {
    STKPTR stock;
    int id;
    const char* text;
    plat::COLORREF color;
  } cases[] = {
      {al, 0, "7", 18},
      {al, 1, "名al0601", 47},
      {al, 9, "al0601", 47},
      {al, 2, "100.00", 20},
      {al, 3, "101.00", kRise},
      {al, 5, "98.00", kFall},
      {al, 6, "99.00", kFall},
      {al, 7, "5000", 48},
      {al, 8, "12345", 49},          // open interest of a futures market, unscaled
      {al, 10, "-1.00", kFall},
      {al, 11, "-1.00", kFall},
      {al, 12, "+7.00", kRise},
      {al, 21, "-1.50", kFall},
      {al, 22, "---", 20},
      {al, 25, "98.90", kFall},
      {al, 26, "---", 20},           // no ask: the level colour
      {al, 27, "---", 20},
      {al, 31, "14:05:09", 18},
      {al, 40, "---", 20},
      {ru, 7, "12", 48},             // volume in lots of 10
      {ru, 24, "3", 50},
      {ru, 6, "---", 20},
  };
  for (const auto& c : cases) {
    // The final 7 is the row number, which comes back as the text of column 0.
    const QuoteCell cell = QuoteCellOf(Context().Settings(), Markets(), c.stock, c.id, 7);
    EXPECT_EQ(cell.text, c.text) << c.stock.index << " " << c.id;
    EXPECT_EQ(cell.color, c.color) << c.stock.index << " " << c.id;
  }

  // Column 32 puts bid and ask in one cell. The missing ask reads as a single dash here, not as
  // the three dashes of column 26.
  const QuoteCell pair = QuoteCellOf(Context().Settings(), Markets(), al, 32, 1);
  EXPECT_TRUE(pair.pair);
  EXPECT_EQ(pair.text, "98.90");
  EXPECT_EQ(pair.rightText, "-");
  EXPECT_EQ(QuoteCellOf(Context().Settings(), Markets(), al, 33, 1).text, "7");
}

// The amount is divided by its unit before two decimals are kept: 123456789 / 1e8 = 1.2346 shows
// as 1.23. Below 10000 no unit is added.
TEST(ScaledAmountTest, LargeAmountsGetTheirUnit) {
  EXPECT_EQ(ScaledAmountText(123456789), "1.23亿");
  EXPECT_EQ(ScaledAmountText(2.5e12), "2.50万亿");
  EXPECT_EQ(ScaledAmountText(12345), "1.23万");
  EXPECT_EQ(ScaledAmountText(999.5), "999.50");
}

}  // namespace
}  // namespace zenterm
