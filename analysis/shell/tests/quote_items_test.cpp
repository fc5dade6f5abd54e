/*
 * Checks the numbered quote items of an instrument and the colour chosen for a price.
 * GetQuoteItemValue returns 1 and writes a double when an item applies, and 0 when it does not.
 * The fixture fills one futures instrument and its market's index with values that give distinct
 * results; the tests then clear or change single fields to see which items fall away, fall back or
 * become zero.
 */
#include "analysis/shell/quote_items.h"

#include <gtest/gtest.h>

#include <cstring>

#include "analysis/core/market_registry.h"
#include "analysis/core/tests/market_fixture.h"
#include "analysis/core/user_settings.h"

namespace zenterm {
namespace {

class QuoteItemsTest : public testing::DataRootFixture {
 protected:
  void SetUp() override {
    DataRootFixture::SetUp();
    StartWithMarkets();
    TMarketData& shfe = *Markets().GetMarket(1);
    // al0601 (index 1, group 1): the instrument of the full table.
    RealQuote& q = shfe.quotes[1];
    q = RealQuote{};
    // Prices are stored as integers, here with 100 to the unit: 10200 reads as 102.0.
    q.previousClose = 10000;
    q.open = 10100;
    q.high = 10500;
    q.low = 9800;
    q.last = 10200;
    q.volume = 5000;
    q.amount = 12345;
    q.lastVolume = 7;
    q.speed = 1.5f;
    q.timeOfDay = 0x3A5C7;
    const float bidVolumes[5] = {10, 20, 30, 40, 50};
    const float askVolumes[5] = {5, 15, 25, 35, 20};
    // Bids fall and asks rise by 10 from the best level. The volumes add up to 150 and 100, so
    // item 20 is (150 - 100) / 250 = 20 %.
    for (int i = 0; i < 5; ++i) {
      q.bids[i] = PriceLevel{10190u - 10u * i, bidVolumes[i]};
      q.asks[i] = PriceLevel{10210u + 10u * i, askVolumes[i]};
    }
    q.settlement = 10150;
    // Loaded, side 0, then the price levels and the previous open interest of 12000. Against the
    // amount of 12345 this gives item 30 = 345 and item 39 = 345 / 12000 = 2.875 %.
    shfe.staticInfo[1] = StaticInfo{1, 0, 10300, 9700, 10600, 10700, 9900, 12000.0f};
    shfe.history[1].lastPrices[0] = 10200;
    shfe.history[1].lastPrices[1] = 10190;
    // Instrument 0 of the market (the market's index) rose 5 %.
    shfe.quotes[0].previousClose = 20000;
    shfe.quotes[0].last = 21000;
  }
  STKPTR Al() const { return STKPTR(1, 0, 1); }
  // Result and value of an item; value starts as sentinel.
  std::pair<int, double> Item(STKPTR s, int item, double sentinel = -777) {
    // An item that does not apply normally leaves v alone, so the sentinel coming back shows that
    // nothing was written.
    double v = sentinel;
    int r = GetQuoteItemValue(Markets().GetMarket(s.market), s, item, &v);
    return {r, v};
  }
};

TEST_F(QuoteItemsTest, EveryItemOfAFuturesInstrument) {
  struct Case {
    int item;
    int result;
    double value;
  };
  const double untouched = -777;
  const Case cases[] = {
      {0, 0, untouched},  {1, 0, untouched},   {2, 1, 100.0},      {3, 1, 101.0},      {4, 1, 105.0},
      {5, 1, 98.0},       {6, 1, 102.0},       {7, 1, 5000},       {8, 1, 12345},      {9, 0, untouched},
      {10, 1, 2.0},       {11, 1, 2.0},        {12, 1, 7.0},       {13, 0, untouched}, {14, 1, 2.0 - 5.0},
      {15, 1, 103.0},     {16, 1, 106.0},      {17, 1, 97.0},      {18, 0, untouched}, {19, 0, untouched},
      {20, 1, 20.0},      {21, 1, 1.5},        {22, 0, untouched}, {23, 0, untouched}, {24, 1, 7},
      {25, 1, 101.9},     {26, 1, 102.1},      {27, 1, 101.5},     {28, 1, 10},        {29, 1, 5},
      {30, 1, 345},       {32, 0, untouched},  {33, 0, untouched}, {34, 1, 102.0},     {35, 1, 101.9},
      {36, 0, untouched}, {37, 0, untouched},  {38, 0, untouched}, {39, 1, 2.875},     {40, 0, untouched},
      {-1, 0, untouched},
  };
  // Some values are derived: item 10 is 102 - 100, item 11 the same in percent, item 12 the range
  // (105 - 98) / 100 = 7 %, and item 14 the instrument's 2 % less the index's 5 %.
  for (const Case& c : cases) {
    auto [result, value] = Item(Al(), c.item);
    EXPECT_EQ(result, c.result) << "item " << c.item;
    EXPECT_NEAR(value, c.value, 1e-9) << "item " << c.item;
  }
  // Item 31 writes the time word into the first 4 bytes only.
  double v;
  std::uint32_t words[2] = {0, 0xCAFEF00D};
  // This item is no number in the double sense: a caller has to copy the word out of the bytes.
  // The second word holds a mark to show that it is not overwritten.
  std::memcpy(&v, words, sizeof v);
  EXPECT_EQ(GetQuoteItemValue(Markets().GetMarket(Al().market), Al(), 31, &v), 1);
  std::memcpy(words, &v, sizeof v);
  EXPECT_EQ(words[0], 0x3A5C7u);
  EXPECT_EQ(words[1], 0xCAFEF00Du);
}

TEST_F(QuoteItemsTest, ZeroPricesAndMarketTypesDecideWhetherAnItemApplies) {
  TMarketData& shfe = *Markets().GetMarket(1);
  RealQuote& q = shfe.quotes[1];

  q.last = 0;   // no trade today
  // Without a last price, the previous close takes its place, but the change items no longer
  // apply. Item 12 needs only high, low and previous close, so it stays.
  EXPECT_EQ(Item(Al(), 6), (std::pair<int, double>{1, 100.0}));
  EXPECT_EQ(Item(Al(), 10).first, 0);
  EXPECT_EQ(Item(Al(), 11).first, 0);
  EXPECT_EQ(Item(Al(), 12).first, 1);

  q.last = 10200;
  q.previousClose = 0;
  // Here the result is 0 but the value is set to 0.0, unlike items that leave the caller's value
  // untouched.
  for (int item : {11, 12, 14}) EXPECT_EQ(Item(Al(), item), (std::pair<int, double>{0, 0.0})) << item;
  q.previousClose = 10000;

  shfe.quotes[0].previousClose = 0;   // the market's index has no close: no relative strength
  EXPECT_EQ(Item(Al(), 14), (std::pair<int, double>{1, 0.0}));

  shfe.staticInfo[1].loaded = 0;   // futures without static data: open interest change 0
  EXPECT_EQ(Item(Al(), 30), (std::pair<int, double>{1, 0.0}));
  EXPECT_EQ(Item(Al(), 39), (std::pair<int, double>{1, 0.0}));

  shfe.staticInfo[1].side = 1;   // the short side's levels
  EXPECT_EQ(Item(Al(), 16).first, 0);
  // The side decides which levels apply: 16 goes, 18 and 19 come. They are given although loaded
  // is still 0 from the step above.
  EXPECT_EQ(Item(Al(), 18), (std::pair<int, double>{1, 99.0}));
  EXPECT_EQ(Item(Al(), 19), (std::pair<int, double>{1, 107.0}));

  q.bids[0].price = 0;
  EXPECT_EQ(Item(Al(), 25).first, 0);
  q.settlement = 0;
  EXPECT_EQ(Item(Al(), 27).first, 0);
  for (auto& level : q.bids) level.volume = 0;
  for (auto& level : q.asks) level.volume = 0;
  // With both sides of the book empty, the ratio would divide by zero, so the item does not apply.
  EXPECT_EQ(Item(Al(), 20).first, 0);

  EXPECT_EQ(Item(STKPTR(40, 0, 0), 2).first, 0);     // no such market
  EXPECT_EQ(Item(STKPTR(1, 0, 999), 2).first, 0);    // outside the tables
}

TEST_F(QuoteItemsTest, VolumeRatioAndOrderBookFlags) {
  TMarketData& sh = *Markets().GetMarket(0);
  sh.info.groups[0].dayMinutes = 225;
  sh.info.groups[0].currentOffset = 44;
  sh.quotes[1].volume = 5000;
  struct Case {
    float reference;
    double value;
  };
  // Offset 44 means 45 minutes have passed: 225 * 5000 / 1000 / 45 = 25. A zero reference, or one
  // that makes the ratio extremely large or small, gives 1.0. The reference is kept in
  // previousOpenInterest, which futures use for open interest.
  for (const Case& c : {Case{1000, 225.0 * 5000 / 1000 / 45}, Case{0.01f, 1.0}, Case{0, 1.0}, Case{100000000, 1.0}}) {
    sh.staticInfo[1].previousOpenInterest = c.reference;
    auto [result, value] = Item(STKPTR(0, 0, 1), 13);
    EXPECT_EQ(result, 1);
    EXPECT_NEAR(value, c.value, 1e-9) << c.reference;
  }
  EXPECT_EQ(Item(STKPTR(0, 0, 1), 30).first, 0);   // stock markets have no open interest
  EXPECT_EQ(Item(STKPTR(0, 0, 1), 39).first, 0);

  // Markets 0 and 1 hide the book prices of a group without order book; others only its volumes.
  Markets().GetMarket(1)->info.groups[1].noBook = 1;
  for (int item : {20, 25, 26, 28, 29}) EXPECT_EQ(Item(Al(), item).first, 0) << item;
  TMarketData& hk = *Markets().GetMarket(2);
  hk.info.groups[0].noBook = 1;
  hk.nameTable[0].priceDivisor = 1000;
  hk.quotes[0].bids[0] = PriceLevel{12500, 3};
  // The divisor comes from the name table: 12500 / 1000 = 12.5. The price shows while its volume,
  // item 28, does not.
  EXPECT_EQ(Item(STKPTR(2, 0, 0), 25), (std::pair<int, double>{1, 12.5}));
  EXPECT_EQ(Item(STKPTR(2, 0, 0), 28).first, 0);
}

TEST(PriceColorTest, RiseFallAndUnchangedColours) {
  UtilSettings settings;
  settings.colors[18] = 1;
  settings.colors[19] = 2;
  settings.colors[20] = 3;
  // The second argument is the reference and the third the price. A zero reference means there is
  // nothing to compare with, so even a price of 5 gets the unchanged colour; a negative reference
  // compares as usual.
  EXPECT_EQ(GetPriceColor(settings, 0, 5), 2u);
  EXPECT_EQ(GetPriceColor(settings, 5, 5), 2u);
  EXPECT_EQ(GetPriceColor(settings, 5, 4), 3u);
  EXPECT_EQ(GetPriceColor(settings, 5, 6), 1u);
  EXPECT_EQ(GetPriceColor(settings, -5, -7), 3u);
}

}  // namespace
}  // namespace zenterm
