/*
 * Checks the texts and colours a K-line chart writes above its panes, beside its cross-hair and in
 * its bar-info box. Small indicators, quotes and bars are built in memory and passed to formatting
 * functions, and the returned strings are compared byte for byte, trailing spaces included. Prices
 * are stored as integers, so the expected texts depend on the divisor and the number of decimals
 * passed along with them. No window is opened, and each test builds its own data.
 */
#include "analysis/charts/kline_header.h"

#include <gtest/gtest.h>

#include <cstring>

#include "analysis/core/user_settings.h"
#include "analysis/formula/tests/index_builders.h"
#include "platform/text.h"

namespace zenterm {
namespace {

using testing::AddSeries;

// ASSERT_TRUE returns from this helper alone when it fails, so the calling test goes on with the
// parameter missing. The range 0 to 1000 holds the values used here, 5 to 26.
void AddParam(CZkIndex& index, const char* name, double value) {
  CZkIndexParam p;
  std::strncpy(p.Name, name, sizeof p.Name - 1);
  p.MinValue = 0;
  p.MaxValue = 1000;
  p.DefaultValue = value;
  p.Value = value;
  ASSERT_TRUE(index.AddParam(p));
}

// An MA-like indicator: parameter N = 5, outputs MA_N_ (line) and a second named line.
struct MaIndex {
  CZkIndex index;
  MaIndex() {
    std::strcpy(index.Name, "MA");
    AddParam(index, "N", 5);
    AddParam(index, "M", 10);
    CZkIndexVariable& ma = AddSeries(index, IndexStyleLine, std::vector<double>{10.5, 11.25, 12});
    ma.SetName("MA_N_", 5);
    ma.Precision = 2;
    // Three values were added, so bars 0 to 2 count as evaluated; a header value for a bar outside
    // them prints as zero.
    index.BarsEvaluated = 3;
  }
};

TEST(KLineHeader, PlaceholderOutputIsLabelledWithItsParameter) {
  MaIndex f;
  std::string prefix;
  EXPECT_EQ(ParamPlaceholder(f.index, "MA_N_", prefix), 0);
  EXPECT_EQ(prefix, "MA");
  EXPECT_EQ(ParamPlaceholder(f.index, "ma_m_", prefix), 1);   // parameter names without case
  // Each name breaks the prefix_parameter_ form in one way: unknown parameter, no closing
  // underscore, no underscore at all, empty prefix, empty parameter. The answer is then -1 instead
  // of a parameter's position.
  for (const char* name : {"MA_X_", "MA_N", "MA", "_N_", "MA__"}) {
    EXPECT_EQ(ParamPlaceholder(f.index, name, prefix), -1) << name;
  }
  EXPECT_TRUE(TitleHiddenByPlaceholder(f.index));
  // Bar 1 holds 11.25 and N is 5, so MA_N_ becomes the prefix MA, the parameter's value and two
  // decimals: "MA5:11.25 ".
  const auto values = IndexHeaderValues(UtilSettings{}, f.index, 1, 0);
  ASSERT_EQ(values.size(), 1u);
  EXPECT_EQ(values[0].text, "MA5:11.25 ");
  EXPECT_TRUE(values[0].ownColor);
}

TEST(KLineHeader, BarWithoutDataPrintsZeros) {
  MaIndex f;
  EXPECT_EQ(IndexHeaderValues(UtilSettings{}, f.index, -1, 0)[0].text, "MA5:0.00 ");
  EXPECT_EQ(IndexHeaderValues(UtilSettings{}, f.index, 3, 0)[0].text, "MA5:0.00 ");   // not evaluated
}

TEST(KLineHeader, TitleListsParametersAndValuesFollowTheirStyles) {
  CZkIndex index;
  std::strcpy(index.Name, "MACD");
  AddParam(index, "SHORT", 12);
  AddParam(index, "LONG", 26);
  AddParam(index, "MID", 9);
  auto& dif = AddSeries(index, IndexStyleLine, std::vector<double>{1.5});
  dif.SetName("DIF", 3);
  dif.Precision = 3;
  auto& stick = AddSeries(index, IndexStyleColorStick, std::vector<double>{-0.5});
  stick.SetName("MACD", 4);
  stick.Precision = 1;
  AddSeries(index, IndexStyleLine, std::vector<double>{7}).Precision = 0;                  // unnamed
  AddSeries(index, IndexStyleLine, std::vector<double>{8}).Color = 0x123456;                 // background
  AddSeries(index, IndexStyleKStick, std::vector<BarRecord>{BarRecord{}});                   // not line-like
  AddSeries(index, IndexStyleLine, std::vector<double>{9}, 0);                                // not shown
  index.BarsEvaluated = 1;
  EXPECT_FALSE(TitleHiddenByPlaceholder(index));
  EXPECT_EQ(IndexTitleText(index), "MACD(12,26,9)");
  // The last argument is the background colour; the series with the value 8 has that same colour
  // and is dropped. Of the six series, DIF, MACD and the unnamed 7 remain, in the order they were
  // added.
  const auto values = IndexHeaderValues(UtilSettings{}, index, 0, 0x123456);
  ASSERT_EQ(values.size(), 3u);
  EXPECT_EQ(values[0].text, "DIF:1.500 ");
  EXPECT_EQ(values[1].text, "MACD:-0.5 ");
  EXPECT_FALSE(values[1].ownColor);   // COLORSTICK values are written in the title colour
  EXPECT_EQ(values[2].text, "7 ");

  CZkIndex plain;
  std::strcpy(plain.Name, "VOL");
  EXPECT_EQ(IndexTitleText(plain), "VOL");
}

TEST(KLineHeader, QuoteLineShowsDashesForMissingPrices) {
  RealQuote q{};
  q.previousClose = 10000;
  q.open = 10100;
  q.high = 10300;
  q.low = 0;
  q.last = 10250;
  // The time packs hour, minute and second as hour<<12, minute<<6 and second, which unpacks here
  // to 14:05:09.
  q.timeOfDay = (14 << 12) | (5 << 6) | 9;
  const auto items = QuoteLineItems(q, 14, 100, 1);
  ASSERT_EQ(items.size(), 5u);
  EXPECT_EQ(items[0].caption, "[14:05:09] 最新:");
  // 10250 / 100 gives 102.5 with one decimal, and (10250 - 10000) / 10000 gives +2.50%.
  EXPECT_EQ(items[0].value, "102.5 +2.50%");
  EXPECT_EQ(items[0].valueColor, 18);
  EXPECT_EQ(items[3].caption, "最低:");
  EXPECT_EQ(items[3].value, "---");
  EXPECT_EQ(items[4].value, "100.0");
  // Without a previous close there is nothing to compare with, so even a present last price of
  // 10250 shows as dashes.
  q.previousClose = 0;
  EXPECT_EQ(QuoteLineItems(q, 14, 100, 1)[0].value, "---");
}

TEST(KLineHeader, CrossHairLabels) {
  EXPECT_EQ(CrossHairTimeText(MakePackedTime(2010, 1, 8), 9), "2010-01-08(五)");   // a weekly slot on a Friday
  EXPECT_EQ(CrossHairTimeText(MakePackedTime(2010, 1, 8, 9, 5), 4), "01-08 09:05");
  const plat::RECT pane{0, 100, 500, 217};   // 100 rows below the header
  EXPECT_DOUBLE_EQ(CrossHairValue(pane, 10, 20, 217, false), 10);
  EXPECT_DOUBLE_EQ(CrossHairValue(pane, 10, 20, 167, false), 15);
  // The flag turns the scale over: row 127 lies 10 of 100 rows below the top, which reads 19 on an
  // upright scale and 11 here.
  EXPECT_DOUBLE_EQ(CrossHairValue(pane, 10, 20, 127, true), 11);
  EXPECT_EQ(CrossHairValueText(3.14159, 2), "3.14");
  const LabelColors dark = CrossHairLabelColors(0x000000);
  EXPECT_EQ(dark.fill, 0xFF6100u);
  EXPECT_EQ(dark.ink, 0xFFFFFFu);
  const LabelColors light = CrossHairLabelColors(0xFFFFFF);
  EXPECT_EQ(light.fill, 0xFFFFFFu);
  EXPECT_EQ(light.ink, 0xFF6100u);
}

TEST(KLineHeader, TitleAndBarInfoTexts) {
  EXPECT_EQ(KLineTitleText("铜1005", "CU1005", "日线", 0), "铜1005(CU1005)<日线>");
  EXPECT_EQ(KLineTitleText("铜1005", "CU1005", "日线", 1), "铜1005(CU1005)<日线 前复权>");

  // After the time come close, open, high and low, so the close is 10250 and the open 10100.
  const BarRecord bar{MakePackedTime(2010, 1, 8), 10250, 10100, 10300, 10050, 1234, 5678, 0};
  const BarInfoTexts t = BarInfoTextsOf(bar, 10000, 100, 2, bar.time, 8, true);
  EXPECT_EQ(t.date, "20100108");
  EXPECT_EQ(t.change, "+2.50");
  EXPECT_EQ(t.changePercent, "+2.50%");
  EXPECT_EQ(t.close, "102.50");
  EXPECT_EQ(t.low, "100.50");
  EXPECT_EQ(t.amount, "5678");
  EXPECT_EQ(t.closeColor, 18);
  // A previous close of 0 gives a zero change and percentage instead of a division by zero. The
  // date comes from the time argument, not from bar.time, which has no 09:30.
  const BarInfoTexts first = BarInfoTextsOf(bar, 0, 100, 2, MakePackedTime(2010, 1, 8, 9, 30), 4, false);
  EXPECT_EQ(first.date, "01080930");
  EXPECT_EQ(first.change, "+0.00");
  EXPECT_EQ(first.changePercent, "+0.00%");

  // The unit follows the size: 1e12 for 万亿, 1e8 for 亿, 1e4 for 万. A smaller amount is padded to
  // eight characters.
  EXPECT_EQ(BarAmountText(2.5e12f, false), "2.50万亿");
  EXPECT_EQ(BarAmountText(3e8f, false), "3.00亿");
  EXPECT_EQ(BarAmountText(25000, false), "2.50万");
  EXPECT_EQ(BarAmountText(12.5f, false), "   12.50");
}

}  // namespace
}  // namespace zenterm
