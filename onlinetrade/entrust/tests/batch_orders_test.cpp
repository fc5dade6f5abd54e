// The batch ticket: the split and stepped prices, the checks before a batch starts, the pacing
// driven by hand (each order waits for the answer to the one before), refused sends, failed
// answers, leaving the page, and one batch against the simulated back end.
#include "onlinetrade/entrust/batch_orders.h"

#include "onlinetrade/entrust/tests/back_end_fixture.h"

namespace deltrex {
namespace {

using testing::G;

// The rows fix how hands are shared: hands / count, rounded down to a multiple of the minimum,
// goes to each order, and the last order takes the rest. With 10 hands, 3 orders and minimum 2, 3
// becomes 2 and the last order gets 10 - 4 = 6. With 11 hands the last would get 7, not a multiple
// of 2, so the split is refused; with 5 hands the share of 1 is already below the minimum.
TEST(BatchSplit, HandsPerOrderAndComplaints) {
  struct Case {
    long long hands;
    int count, minimum;
    std::vector<long long> split;
    const char* complaint;
  } cases[] = {
      {10, 3, 1, {3, 3, 4}, ""},
      {10, 3, 2, {2, 2, 6}, ""},
      {11, 3, 2, {}, "委托手数分配后不符合最小下单手数『2』要求！"},
      {5, 3, 2, {}, "委托手数不够分配,最小下单手数『2』！"},
      {7, 1, 1, {7}, ""},
      {6, 2, 0, {3, 3}, ""},   // no minimum known yet
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hands);
    EXPECT_EQ(BatchSplitComplaint(c.hands, c.count, c.minimum), c.complaint);
    // An empty split marks a refused row, so SplitBatchHands is called just for inputs that passed
    // the complaint check.
    if (!c.split.empty()) {
      EXPECT_EQ(SplitBatchHands(c.hands, c.count, c.minimum), c.split);
    }
  }
}

// A negative step is valid because prices may fall from order to order, and zero fits a known
// tick. A tick of 0 refuses even a zero step. The 0.6 / 0.2 row guards the rounding: in doubles
// the quotient falls just under 3, so a plain truncation would wrongly refuse it.
TEST(BatchSplit, StepMustBeWholeTicks) {
  struct Case {
    const char* step;
    double tick;
    bool fits;
  } cases[] = {{"0.3", 0.2, false}, {"0.4", 0.2, true}, {"-2", 1, true},  {"0", 0.2, true},
               {"0", 0, false},     {"1", 0, false},    {"abc", 1, false}, {"0.6", 0.2, true}};
  for (const Case& c : cases) EXPECT_EQ(StepFitsTick(c.step, c.tick), c.fits) << c.step << " / " << c.tick;
}

// PlanBatch takes first price, step, hands, count and minimum, and writes each order as
// hands|price. Order i is priced at first + i * step, so the fourth of 3000 with step -2 is 3000 -
// 6 = 2994. The 10.1 + 0.2 case must give the text 10.3 with no binary rounding tail.
TEST(BatchSplit, SteppedPricesAndConfirmation) {
  BatchPlan plan = PlanBatch(3000, -2, 8, 4, 1);
  EXPECT_EQ(plan.Orders, (std::vector<std::string>{"2|3000", "2|2998", "2|2996", "2|2994"}));
  EXPECT_EQ(plan.LastPrice, "2994");
  // The order number is padded to two places, so 1 appears with a leading space while 12 below
  // does not. Confirmation lines are separated by CR LF.
  EXPECT_EQ(plan.Confirmation.substr(0, plan.Confirmation.find("\r\n")), "第『 1』笔委托手数：2，委托价格：3000");
  EXPECT_EQ(PlanBatch(10.1, 0.2, 2, 2, 1).Orders, (std::vector<std::string>{"1|10.1", "1|10.3"}));
  std::string twelve = PlanBatch(1, 1, 24, 12, 1).Confirmation;
  EXPECT_NE(twelve.find("第『12』笔委托手数：2，委托价格：12"), std::string::npos);
}

class BatchTest : public testing::TicketTest {
 protected:
  // The ticket starts as if the contract check had already filled the tick, minimum and limits.
  // The default batch is 10 hands in 3 orders at 3000, which splits into 3, 3 and 4; tests change
  // just the fields they are about.
  BatchTest() {
    // Each order answer passes through HandleOrderAnswer before the batch is told of it, and the
    // batch test against the back end wires the same order. Without OrderAnswered the batch would
    // go on waiting after its first order.
    reception.SetHandler(AnswerFamily::OrderConfirm, [this](TFunctionNumber fn) {
      HandleOrderAnswer(ctx, fn);
      batch.OrderAnswered(fn);
    });
    Pages(TradeView::Tickets, TradeView::BatchOrders);
    op.CurrentExchType = "1";
    model.ticket.batch.lots.tick.Text = "1";
    model.ticket.batch.lots.minAmount.Text = "1";
    model.ticket.batch.downLimit.Text = "2900";
    model.ticket.batch.upLimit.Text = "3100";
    model.ticket.batch.code.Text = "SR701";
    model.ticket.batch.price.Text = "3000";
    model.ticket.batch.amount.Text = "10";
    model.ticket.batch.count.Text = "3";
    host.answer = kAnswerYes;
  }
  // Reduces each 5457 request to hands@price#batch number, so 3@3000#0 is three hands at 3000 sent
  // before a batch number is known. Other requests are skipped.
  std::vector<std::string> Orders() const {
    std::vector<std::string> out;
    for (const auto& [fn, body] : Sent())
      if (fn == 5457) out.push_back(GetField(body, 10) + '@' + GetField(body, 9) + '#' + GetField(body, 14));
    return out;
  }
  static std::string Label(const ControlState& c) { return plat::GbkToUtf8(c.Text); }

  BatchTicket batch{ctx};
};

// The first price of 3000 is within the limits; it is the fourth, 3000 - 3 * 2 = 2994, that falls
// below 2995. The whole batch is refused before its first order goes, and the focus moves to the
// step because that is the input to correct.
TEST_F(BatchTest, LastPriceIsCheckedAgainstTheLimits) {
  model.ticket.batch.amount.Text = "4";
  model.ticket.batch.count.Text = "4";
  model.ticket.batch.priceStep.Text = "-2";
  model.ticket.batch.downLimit.Text = "2995";
  batch.BtnBatchOkClick();
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0], "最后一笔委托价『2994』小于跌停价:2995");
  EXPECT_EQ(host.sounds, std::vector<int>{6});
  EXPECT_EQ(model.Focused, ModelField(model.ticket.batch.priceStep));
  EXPECT_FALSE(batch.Sending());
  EXPECT_TRUE(Orders().empty());
}

// An empty limit means the contract check has not been answered yet. The click then returns
// without a box or a request, unlike the refusals for bad input.
TEST_F(BatchTest, NothingHappensBeforeTheCodeCheckFilledTheLimits) {
  model.ticket.batch.downLimit.Text.clear();
  batch.BtnBatchOkClick();
  EXPECT_TRUE(host.boxes.empty());
  EXPECT_FALSE(batch.Sending());
  EXPECT_TRUE(link.sent.empty());
}

TEST_F(BatchTest, RefusedStepsAndSplits) {
  model.ticket.batch.lots.tick.Text = "0.2";
  model.ticket.batch.priceStep.Text = "0.3";
  batch.BtnBatchOkClick();
  model.ticket.batch.priceStep.Text = "x";
  batch.BtnBatchOkClick();
  // A step of 0.4 is two ticks of 0.2, so the step check passes now and the refusal comes from the
  // split.
  model.ticket.batch.priceStep.Text = "0.4";
  model.ticket.batch.lots.minAmount.Text = "2";
  model.ticket.batch.amount.Text = "11";
  batch.BtnBatchOkClick();
  EXPECT_EQ(host.boxes, (std::vector<std::string>{"每笔价差输入不合法！", "每笔价差输入不合法！",
                                                  "委托手数分配后不符合最小下单手数『2』要求！"}));
  // The first refusal is silent; the others sound.
  EXPECT_EQ(host.sounds, (std::vector<int>{6, 6}));
  EXPECT_TRUE(Orders().empty());
}

TEST_F(BatchTest, EachOrderWaitsForTheAnswerToTheOneBefore) {
  batch.BtnBatchOkClick();
  ASSERT_TRUE(batch.Sending());
  // The timer's Tag holds the wait in milliseconds: 100 here with the interval left alone, 3000
  // when a later test enters 3 seconds.
  EXPECT_EQ(model.ticket.batch.timer.Tag, 100);
  EXPECT_EQ(Label(model.ticket.batch.send), "委托中...");
  EXPECT_EQ(Label(model.ticket.batch.stop), "停止");
  EXPECT_FALSE(model.ticket.batch.amount.Enabled);
  // The click sends the first order itself; the timer is needed just for the orders after it.
  EXPECT_EQ(Orders(), std::vector<std::string>{"3@3000#0"});
  // BatchNo is -1 from the sending of the first order until its answer brings the real number. The
  // ticks that follow must send nothing, because the second order has to carry that number.
  EXPECT_EQ(model.BatchNo, -1);
  for (int i = 0; i < 5; ++i) batch.TmrBatchTimer();
  EXPECT_EQ(Orders().size(), 1u);

  Reply("0|77|1001|\r\n");
  EXPECT_EQ(model.BatchNo, 77);
  // Two ticks after one answer still send one order: the second tick finds the new order
  // unanswered.
  batch.TmrBatchTimer();
  batch.TmrBatchTimer();
  EXPECT_EQ(Orders(), (std::vector<std::string>{"3@3000#0", "3@3000#77"}));
  EXPECT_EQ(Label(model.ticket.batch.status), "发送状态：已经发送2");
  Reply("0|77|1002|\r\n");
  // Sending the last order ends the batch at once, without waiting for its answer. The end resets
  // the buttons, clears the ticket, puts the count back to 1 and queries the batch list.
  batch.TmrBatchTimer();
  EXPECT_EQ(Orders(), (std::vector<std::string>{"3@3000#0", "3@3000#77", "4@3000#77"}));
  EXPECT_EQ(Label(model.ticket.batch.status), "发送状态：发送完成");
  EXPECT_FALSE(batch.Sending());
  EXPECT_EQ(Label(model.ticket.batch.send), "确认");
  EXPECT_TRUE(model.ticket.batch.code.Text.empty());
  EXPECT_EQ(model.ticket.batch.count.Text, "1");
  EXPECT_TRUE(host.Called("queryBatch"));
  // The batch start is in the order log.
  std::vector<std::string> lines = LogLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(plat::GbkToUtf8(lines[0]).find("|批量委托|郑州|SR701|开仓|买入|投机|3000|10|拆分笔数：3|每笔价差：0"),
            std::string::npos);
}

// Each batch order's answer with its row hands the list answer that follows the pending status
// once; a later answer without a row hands it nothing, so the last batch's status does not come
// back with the next list answer.
TEST_F(BatchTest, AnAnswerWithoutARowHandsTheListNoStaleStatus) {
  batch.BtnBatchOkClick();
  Reply("0|77|1001|\r\n");
  // The flag is 1 while the success text waits to be shown with the next list answer. The test
  // clears it by hand below because no list answer is played here.
  EXPECT_EQ(model.batchSendAwaited, 1);
  EXPECT_NE(model.SecondStatus.Text.find("批量委托成功，批号：77"), std::string::npos);
  model.batchSendAwaited = 0;   // the list answer showed it
  model.SecondStatus.Text.clear();
  batch.TmrBatchTimer();
  Reply("");
  EXPECT_EQ(model.batchSendAwaited, 0);
  EXPECT_TRUE(model.SecondStatus.Text.empty());
}

TEST_F(BatchTest, IntervalInSecondsAndKeptTicket) {
  model.ticket.batch.interval.Text = "3";
  model.ticket.batch.count.Text = "1";
  batch.KeepLastOrder = true;
  batch.BtnBatchOkClick();
  EXPECT_EQ(model.ticket.batch.timer.Tag, 3000);
  EXPECT_FALSE(batch.Sending());   // one order: done at once
  EXPECT_EQ(model.ticket.batch.code.Text, "SR701");
}

// An order leaves the queue only once its send is accepted. After the refusal all three are still
// queued and BatchNo is 0, not -1, so the batch does not wait for an answer that cannot come, and
// the next tick tries the same order again.
TEST_F(BatchTest, RefusedSendKeepsItsOrder) {
  link.connected = false;
  batch.BtnBatchOkClick();
  EXPECT_TRUE(Orders().empty());
  EXPECT_EQ(batch.BatchOrders().size(), 3u);
  EXPECT_EQ(model.BatchNo, 0);
  EXPECT_EQ(Label(model.ticket.batch.status), "发送状态：已经发送0");
  link.connected = true;
  batch.TmrBatchTimer();
  EXPECT_EQ(Orders(), std::vector<std::string>{"3@3000#0"});
  EXPECT_EQ(batch.BatchOrders().size(), 2u);
}

// A failed answer ends the batch but leaves the two unsent orders in the queue. It is the cleared
// sending state, not an empty queue, that keeps later ticks from sending them.
TEST_F(BatchTest, FailedAnswerStopsTheBatch) {
  batch.BtnBatchOkClick();
  Reply("", '1', "资金不足");
  EXPECT_FALSE(batch.Sending());
  EXPECT_EQ(Label(model.ticket.batch.send), "确认");
  EXPECT_TRUE(model.ticket.batch.amount.Enabled);
  EXPECT_EQ(batch.BatchOrders().size(), 2u);
  batch.TmrBatchTimer();
  EXPECT_EQ(Orders().size(), 1u);
}

TEST_F(BatchTest, StopAndLeavingThePage) {
  batch.BtnBatchOkClick();
  // Answering No to the stop question refuses the page change and lets the batch run on.
  host.answer = kAnswerNo;
  EXPECT_FALSE(batch.MayLeave(false));
  EXPECT_EQ(host.boxes.back(), "正在进行批量委托，是否要停止？");
  EXPECT_TRUE(batch.Sending());
  // The option lets the order pages change without asking; the batch stops and empties.
  batch.AllowPageChange = true;
  // KeepLastOrder is on here, yet leaving the page still clears the code. The option takes effect
  // when the batch is cancelled by its button, as the end of this test checks.
  batch.KeepLastOrder = true;
  std::size_t asked = host.boxes.size();
  EXPECT_TRUE(batch.MayLeave(true));
  EXPECT_EQ(host.boxes.size(), asked);
  EXPECT_FALSE(batch.Sending());
  EXPECT_TRUE(batch.BatchOrders().empty());
  EXPECT_TRUE(model.ticket.batch.code.Text.empty());
  EXPECT_TRUE(batch.MayLeave(false));   // idle

  // Leaving cleared the ticket, so it is filled in again before the second batch.
  host.answer = kAnswerYes;
  model.ticket.batch.code.Text = "SR701";
  model.ticket.batch.amount.Text = "10";
  model.ticket.batch.price.Text = "3000";
  model.ticket.batch.count.Text = "3";
  batch.BtnBatchOkClick();
  ASSERT_TRUE(batch.Sending());
  batch.BtnBatchCancelClick();
  EXPECT_FALSE(batch.Sending());
  EXPECT_EQ(model.BatchNo, 0);
  EXPECT_EQ(model.ticket.batch.code.Text, "SR701");   // kept by the option
  EXPECT_EQ(Label(model.ticket.batch.status), "发送状态：已经发送1");
}

// The three clicks meet an empty list, a list with no row chosen and a chosen row. Only the last
// one asks and sends: the 5427 request carries the row's first field, 12, as the serial, then 6,
// the code the detail request also uses for the batch page.
TEST_F(BatchTest, CancelFromTheList) {
  batch.btnBatchEntrustWitdrwClick();
  model.batchOrderRows.Lines = {"12|SR701|" + G("买入") + '|' + G("开仓") + "|3000|10|" + G("投机") + '|' +
                                         G("未报") + '|'};
  batch.btnBatchEntrustWitdrwClick();
  model.batchOrderRows.ItemIndex = 0;
  batch.btnBatchEntrustWitdrwClick();
  EXPECT_EQ(host.boxes, (std::vector<std::string>{"没有委托记录！", "没有选择记录！", "是否真的要撤消该委托？"}));
  ASSERT_EQ(Sent().size(), 1u);
  EXPECT_EQ(Sent()[0].first, 5427);
  EXPECT_EQ(GetField(Sent()[0].second, 4), "12");
  EXPECT_EQ(GetField(Sent()[0].second, 5), "6");
}

using BatchAgainstTheBackEnd = testing::TicketAgainstTheBackEnd;

TEST_F(BatchAgainstTheBackEnd, OneBatchCarriesTheFirstOrdersBatchNumber) {
  BatchTicket batch{ctx};
  reception.SetHandler(AnswerFamily::OrderConfirm, [&](TFunctionNumber fn) {
    HandleOrderAnswer(ctx, fn);
    batch.OrderAnswered(fn);
  });
  const sim::deltrex::Contract* dalian = nullptr;
  // The loop keeps the last matching contract. One without a last price is no use, since the order
  // price is taken from it.
  for (const sim::deltrex::Contract& c : book.Contracts())
    if (c.exchange == '2' && c.last > 0) dalian = &c;
  ASSERT_NE(dalian, nullptr);
  Pages(TradeView::Tickets, TradeView::BatchOrders);
  model.ticket.batch.code.Text = dalian->code;
  // The check sends a request, and its answer fills the limits when pumped. Without that the click
  // below would return silently.
  ASSERT_TRUE(batch.CheckBatchContract());
  Pump();
  ASSERT_FALSE(model.ticket.batch.downLimit.Text.empty()) << model.statusHint.Text;
  model.ticket.batch.price.Text = ShortFloatText(dalian->last);
  model.ticket.batch.amount.Text = "5";
  model.ticket.batch.count.Text = "2";
  host.answer = kAnswerYes;
  batch.BtnBatchOkClick();
  // Each round answers the order just sent and then lets the timer send the next. The bound of 5
  // keeps a batch that never finishes from hanging the test.
  for (int tick = 0; tick < 5 && batch.Sending(); ++tick) {
    Pump();
    batch.TmrBatchTimer();
  }
  // The last order goes out on a tick, so its answer is still owed after the loop.
  Pump();
  EXPECT_FALSE(batch.Sending()) << model.statusHint.Text;
  std::vector<std::string> batches;
  for (const auto& [fn, body] : Sent())
    if (fn == 5457) batches.push_back(GetField(body, 14));
  ASSERT_EQ(batches.size(), 2u);
  // The first order carries 0 because no number exists yet; the second carries the one the back
  // end gave in its answer.
  EXPECT_EQ(batches[0], "0");
  EXPECT_NE(batches[1], "0");
  EXPECT_EQ(std::to_string(model.BatchNo), batches[1]);
  // The list is read straight from the back end, past the page, to show that both orders were
  // stored as one batch of 5 hands.
  sim::deltrex::Answer list = Serve(5458, "0||10001|123456|0|");
  ASSERT_EQ(list.error, '0');
  EXPECT_EQ(GetField(list.body, 1), batches[1]);
  EXPECT_EQ(GetField(list.body, 8), "5");
}

}  // namespace
}  // namespace deltrex
