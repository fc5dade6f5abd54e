/*
 * Checks the answers for stop, price-trigger, fill-trigger, arbitrage and batch orders and for the
 * stop defaults. The result of an accepted add or change is not shown at once: it waits until the
 * list of its own kind has arrived. List answers become display rows with codes replaced by texts,
 * and they replace the old rows unless the list's Tag asks for appending.
 */
#include "onlinetrade/protocol/answers_conditional.h"

#include "onlinetrade/protocol/tests/answers_system_fixture.h"

namespace deltrex {
namespace {

using testing::G;
using testing::U;

// Records queries by function number, so a test can tell which list was asked for, and counts the
// page displays.
struct FakeConditionalPages : ConditionalPages {
  void QueryStopOrders() override { queries.push_back(5439); }
  void QueryPriceTriggerOrders() override { queries.push_back(5445); }
  void QueryFillTriggerOrders() override { queries.push_back(5449); }
  void QueryArbitrageOrders() override { queries.push_back(5453); }
  void ShowStopDefaults() override { ++configShown; }
  void ShowStopOrderDetail() override { ++detailShown; }
  std::vector<int> queries;
  int configShown = 0, detailShown = 0;
};

class ConditionalAnswersTest : public testing::FamilyAnswersTest {
 protected:
  ConditionalAnswersTest() { answers.Register(reception); }
  // A kept-order row: date, serial, status, trigger status, then the order's own fields.
  static std::string Kept(std::string_view serial, std::string_view status, std::string_view trigger = "1") {
    std::string r = "0|20261218|" + std::string(serial) + "|" + std::string(status) + "|" + std::string(trigger) + "|";
    // Fields 6, 7, 23 and 24 hold digits; the others hold their own index, such as v5, so the
    // source of a listed column can be told.
    for (int f = 5; f <= 24; ++f) r += f == 6 ? "2|" : f == 7 ? "1|" : f == 23 ? "4|" : f == 24 ? "2|" : "v" + std::to_string(f) + "|";
    return r + "\r\n";
  }
  FakeConditionalPages pages;
  // Declared after pages, because members are built in this order and pages is passed in.
  ConditionalAnswers answers{Context(), pages};
};

TEST_F(ConditionalAnswersTest, AnOrderResultWaitsForItsOwnPagesList) {
  Answer(5438, "0|31|\r\n");
  EXPECT_EQ(pages.queries, (std::vector<int>{5439}));
  Answer(5439, Kept("31", "1"));
  EXPECT_EQ(model.statusHint.Text, "止损止盈委托成功，组合流水号：31");
  EXPECT_EQ(model.statusHint.Color, TextColor::Green);
  EXPECT_EQ(model.stopAddAwaited, 0);
  EXPECT_EQ(pages.detailShown, 1);

  // Order 32 belongs to the 5449 list, so the 5445 list arriving first shows its ordinary line and
  // leaves the result waiting.
  Answer(5447, "0||32|\r\n");
  Answer(5445, Kept("40", "1"));
  EXPECT_EQ(model.statusHint.Text, "『" + FunctionName(5445) + "』返回成功！");
  Answer(5449, Kept("32", "1"));
  EXPECT_EQ(model.statusHint.Text, "成交触发委托修改成功，组合流水号：32");
  // A failed add leaves no waiting result.
  Answer(5450, "", true, "组合流水号不存在");
  EXPECT_EQ(model.arbitrageAddAwaited, 0);
}

TEST_F(ConditionalAnswersTest, StatusTextsAndAnUnknownCodeShowsItself) {
  struct Case {
    const char *status, *trigger, *statusText, *triggerText;
  } cases[] = {{"1", "1", "运行中", "未触发"}, {"2", "2", "已成", "部分触发"}, {"3", "3", "部撤", "全部触发"},
               {"4", "4", "已撤", "未知"},     {"5", "1", "异常", "未触发"},   {"6", "9", "6", "9"}};
  for (const Case& c : cases) {
    // The row under test comes second, after a fixed one. Status 6 and trigger 9 have no text and
    // are listed as they are, while trigger 4 does have one, 未知.
    Answer(5439, Kept("1", "2") + Kept("2", c.status, c.trigger));
    ASSERT_EQ(model.stopOrderRows.Lines.size(), 2u);
    const std::string& line = model.stopOrderRows.Lines[1];
    EXPECT_EQ(U(GetField(line, 2)), c.statusText) << c.status;
    EXPECT_EQ(U(GetField(line, 3)), c.triggerText) << c.trigger;
  }
  // Column texts of the arbitrage list: its second leg's sell text has two blanks.
  Answer(5453, Kept("3", "1"));
  const std::string& a = model.arbitrageRows.Lines[0];
  EXPECT_EQ(U(GetField(a, 4)), " 平今仓");
  EXPECT_EQ(U(GetField(a, 5)), "  基差扩大套利");
  EXPECT_EQ(GetField(a, 6), "v5");
  EXPECT_EQ(U(GetField(a, 7)), " 卖出");
  EXPECT_EQ(U(GetField(a, 11)), "未知");
}

TEST_F(ConditionalAnswersTest, PagesReplaceOrAppendAndNoListRowsAreRepeated) {
  Answer(5445, Kept("1", "1"));
  // Tag 10 makes the next answer append and then returns to 0, so the third answer replaces both
  // rows.
  model.priceTriggerRows.Tag = 10;
  Answer(5445, Kept("2", "1"));
  EXPECT_EQ(model.priceTriggerRows.Lines.size(), 2u);
  EXPECT_TRUE(model.priceTriggerRows.ScrolledToEnd);
  EXPECT_EQ(model.priceTriggerRows.Tag, 0);
  Answer(5445, Kept("1", "1"));
  EXPECT_EQ(model.priceTriggerRows.Lines.size(), 1u);

  const std::string batch = "0|77||cu2701|1|2|1|72140.5|10|4|6|\r\n0|78||cu2701|1|1|1|72150|10|0|0|\r\n";
  model.batchSendAwaited = 1;
  model.SecondStatus = {'2', "批量委托发送成功"};
  // The repeated answer replaces the rows, so there are still two. The price 72140.5 is listed as
  // 72140, without its fraction.
  for (int i = 0; i < 2; ++i) Answer(5458, batch);
  ASSERT_EQ(model.batchOrderRows.Lines.size(), 2u);
  EXPECT_EQ(model.batchOrderRows.Lines[0], "77|cu2701|" + G(" 卖出|开仓|") + "72140|10|" + G("投机|部成|"));
  EXPECT_EQ(model.statusHint.Text, "『批量委托查询』返回成功！");
  model.batchCancellableOnly = true;
  Answer(5458, batch + "0|79||cu2701|1|1|1|72150|10|10|0|\r\n0|80||cu2701|1|1|1|72150|10|0|10|\r\n");
  EXPECT_EQ(model.batchOrderRows.Lines.size(), 2u);
}

// A price no integer can hold (sixty nines, past the 64-bit range) is shown as it came; one
// that fits shows its integer part, the sign kept.
TEST_F(ConditionalAnswersTest, TheBatchListShowsAPricePastEveryIntegerAsItCame) {
  const std::string nines(60, '9');
  struct Case {
    std::string price, shown;
  } cases[] = {{nines, nines}, {nines + ".5", nines + ".5"}, {"-" + nines, "-" + nines},
               {"1e300", "1e300"}, {"-72140.9", "-72140"}, {"9223372036854775807", "9223372036854775807"}};
  for (const Case& c : cases) {
    // The price is field 7 of the answer and column 4 of the list. The last case is the largest
    // signed 64-bit number, which a detour through double would change to 9223372036854775808.
    Answer(5458, "0|77||cu2701|1|2|1|" + c.price + "|10|4|6|\r\n");
    ASSERT_EQ(model.batchOrderRows.Lines.size(), 1u) << c.price;
    EXPECT_EQ(GetField(model.batchOrderRows.Lines[0], 4), c.shown);
  }
}

TEST_F(ConditionalAnswersTest, StopLossDefaults) {
  model.stopDefaults.codes.Items = {G("1 是"), G("0 否")};
  model.stopDefaults.codes.ItemIndex = 1;
  model.dialogs.stopDefaultsCode.Text = "cu2701";
  model.stopDefaults.amount = 3;
  // The answer names just the code, so the row is built from the model: item 1 gives flag 0, and
  // the amount is 3. The form then returns to its defaults, which is why the second answer writes
  // flag 1 and amount 1; it replaces the row of the same code.
  Answer(5435, "0|cu2701|\r\n");
  EXPECT_EQ(model.stopCodeRows.Lines, (StringList{"cu2701|0|3|1|1|"}));
  EXPECT_EQ(model.statusHint.Text, "维护止损止盈参数成功");
  EXPECT_TRUE(model.dialogs.stopDefaultsCode.Text.empty());
  EXPECT_EQ(model.stopDefaults.amount, 1);
  EXPECT_EQ(model.stopDefaults.codes.ItemIndex, 0);
  EXPECT_FALSE(model.stopDefaults.editable);
  model.dialogs.stopDefaultsCode.Text = "cu2701";
  model.stopDefaults.lossTicks = 4;
  Answer(5435, "0|cu2701|\r\n");
  EXPECT_EQ(model.stopCodeRows.Lines, (StringList{"cu2701|1|1|4|1|"}));
  timer.EntrustDetailRows = {"x"};
  // Fields 1, 2, 3, 5 and 9 make up the row. Though sent twice, the list holds each code once.
  for (int i = 0; i < 2; ++i) Answer(5437, "0|cu2701|1|2||3||||4|\r\n0|SR701|0|1||1||||1|\r\n");
  EXPECT_EQ(model.stopCodeRows.Lines, (StringList{"cu2701|1|2|3|4|", "SR701|0|1|1|1|"}));
  EXPECT_TRUE(timer.EntrustDetailRows.empty());
  Answer(5436, "0|cu2701|\r\n");
  EXPECT_EQ(model.stopCodeRows.Lines, (StringList{"SR701|0|1|1|1|"}));
  // Two answers to 5435, two to 5437 and one to 5436 each show the defaults again.
  EXPECT_EQ(pages.configShown, 5);
}

}  // namespace
}  // namespace deltrex
