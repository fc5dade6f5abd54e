// Pre-entered orders: the file's lines and the list's rows, storing, the filters, choosing,
// revoking, the send runs and the answers matched by sequence number.
#include "onlinetrade/entrust/pre_entered.h"

#include "onlinetrade/entrust/tests/ticket_fixture.h"

namespace deltrex {
namespace {

using testing::G;

// Exercises pre-entered orders through their file, which holds codes, and the list, which holds
// texts. Most tests write lines, load them, press a button and then read the file, the list and
// the sent requests back. In the status field 1 is waiting, 2 is sent and 3 is revoked; a send
// also writes 3 until its answer turns it into 2, or back into 1 on a refusal. An answer travels
// through the reception handler to HandleOrderAnswer and then to OrderAnswered. Line keeps the
// star and the last field in step, since both say whether the row is chosen.
std::string Line(std::string_view no, std::string_view bs, std::string_view hd, std::string_view status,
                 std::string_view amount = "1,200", std::string_view chosen = "0") {
  return G(chosen == "1" ? "★" : "☆") + '|' + std::string(no) + "|SR701|" + std::string(bs) + '|' + std::string(hd) +
         "|3000|" + std::string(amount) + '|' + std::string(status) + "|1|09:30:00|1|A1|" + std::string(chosen) + '|';
}

TEST(PreEnteredLines, RowsShowTextsAndConvertBack) {
  struct Case {
    std::string line;
    const char *bs, *hd, *status, *hedge;
  } cases[] = {
      {Line("1", "1", "4", "1"), "买入", "平今仓", "未发送", "投机"},
      {Line("2", "2", "2", "2"), "卖出", "平仓", "已发送", "投机"},
      {G("☆") + "|3|IF2701|1|1||5|3|0|10:00:00|4|A4|0|", "买入", "开仓", "作废", "套保"},
  };
  for (const Case& c : cases) {
    std::string row = PreEntrustRowOf(c.line);
    EXPECT_EQ(plat::GbkToUtf8(GetField(row, pre_field::Bs)), c.bs);
    EXPECT_EQ(plat::GbkToUtf8(GetField(row, pre_field::Hd)), c.hd);
    EXPECT_EQ(plat::GbkToUtf8(GetField(row, pre_field::Status)), c.status);
    EXPECT_EQ(plat::GbkToUtf8(GetField(row, pre_field::Hedge)), c.hedge);
    // The way back must be lossless, down to the grouping comma and the empty price, because
    // edited rows are written to the file again.
    EXPECT_EQ(PreEntrustLineOf(row), c.line);
  }
}

TEST(PreEnteredLines, OrderBodyDropsGroupingAndRefusesUnknownCodes) {
  TROperator op;
  op.ClientNo = 10001;
  op.TradePassword = "123456";
  std::string body = PreEntrustOrderBody(op, PreEntrustRowOf(Line("7", "2", "4", "1")));
  std::vector<std::string_view> f = SplitFields(body);
  ASSERT_GE(f.size(), 16u);
  // The body puts open/close before side, so "4", "2" here are the line's fields in reverse order.
  // The amount 1,200 loses its comma, and the order's own number 7 comes last, at index 15, where
  // SentNumbers reads it.
  EXPECT_EQ(std::vector<std::string_view>(f.begin() + 4, f.begin() + 16),
            (std::vector<std::string_view>{"1", "A1", "SR701", "4", "2", "3000", "1200", "0", "1", "2", "1", "7"}));
  std::string why;
  // An unknown code yields an empty body plus a reason, so a caller must test for empty before
  // sending. Side 9 is refused here and open/close 5 below.
  EXPECT_TRUE(PreEntrustOrderBody(op, PreEntrustRowOf(Line("7", "9", "4", "1")), &why).empty());
  EXPECT_EQ(why, "预委托买卖方向错误");
  EXPECT_TRUE(PreEntrustOrderBody(op, PreEntrustRowOf(Line("7", "1", "5", "1")), &why).empty());
  EXPECT_EQ(why, "预委托开平仓方向错误");
}

TEST(PreEnteredLines, CellColours) {
  const std::string sent = PreEntrustRowOf(Line("1", "1", "1", "2")), revoked = PreEntrustRowOf(Line("1", "1", "1", "3"));
  const std::string waiting = PreEntrustRowOf(Line("1", "1", "1", "1"));
  // The row's status colours an ordinary cell such as the code, but a side or open/close text
  // keeps its own colour even in a sent row. A leading space does not stop the match, and a
  // focused cell gets no colour at all.
  struct Case {
    const std::string& line;
    std::string cell;
    bool focused;
    std::optional<unsigned> color;
  } cases[] = {
      {sent, "SR701", false, 0x800080u}, {revoked, "SR701", false, 0x0000FFu}, {waiting, "SR701", false, std::nullopt},
      {sent, G("买入"), false, 0x008000u}, {waiting, G("卖出"), false, 0xFF0000u}, {waiting, G("开仓"), false, 0x008080u},
      {waiting, G(" 平今仓"), false, 0x800000u}, {sent, G("买入"), true, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(PreEntrustCellColor(c.line, c.cell, c.focused), c.color) << c.cell;
}

// Wires the order list to a fake link and host, with the order file in the test's own folder. The
// constructor body runs after the members are built, so the callbacks may use pre.
class PreEnteredTest : public testing::TicketTest {
 protected:
  PreEnteredTest() {
    // Both steps run for each order answer, HandleOrderAnswer first and the list's own matching
    // after it.
    reception.SetHandler(AnswerFamily::OrderConfirm, [this](TFunctionNumber fn) {
      HandleOrderAnswer(ctx, fn);
      pre.OrderAnswered(fn);
    });
    Pages(TradeView::PreEntered, TradeView::None);
    op.CurrentExchType = "1";
    // A time is a fraction of a day, so 0.5 is noon and stored lines carry 12:00:00.
    host.now = 0.5;
    // The main window hands the number it read from an answer to the model.
    host.onCall = [this](const std::string& call) {
      // The last character is the status and what stands between the ten-character prefix and it
      // is the number. From "preStatus 100 2" the cut is "100 ", which stoi reads as 100, and
      // back() gives '2'.
      if (call.rfind("preStatus ", 0) == 0)
        pre.StatusNamedByAnswer(std::stoi(call.substr(10, call.size() - 11)), call.back());
    };
  }
  // Loads the list straight after writing, so that file and rows agree before a test acts. A
  // failed write ends only this helper, not the calling test.
  void WriteFile(const std::vector<std::string>& lines) {
    ASSERT_TRUE(WritePreEntrustLines(path, lines));
    pre.LoadPreEntrustList();
  }
  std::vector<std::string> File() const { return ReadPreEntrustLines(path); }
  // Reads the file and not the list, so hidden rows can be checked too. It takes order n from line
  // n, which holds only while a test numbers its lines from 1 without gaps; a number past the end
  // throws.
  std::string StatusOf(int no) const { return GetField(File().at(no - 1), pre_field::Status); }
  // Collects the order numbers of all 5202 requests sent since the test began, in sending order;
  // other requests are skipped.
  std::vector<std::string> SentNumbers() const {
    std::vector<std::string> out;
    for (const auto& [fn, body] : Sent())
      if (fn == 5202) out.push_back(GetField(body, 15));
    return out;
  }
  RowList& Shown() { return model.ticket.pre.rows.Rows; }

  // Must stay declared before pre: members are initialised in declaration order, and pre is built
  // from this path.
  std::string path = dir.path() + "10001/" + kPreEntrustFileName;
  PreEnteredOrders pre{ctx, path};
};

TEST_F(PreEnteredTest, StoringChecksTheAmountAndNumbersByLine) {
  model.ticket.pre.code.Text = "SR701";
  model.ticket.pre.price.Text = "3000";
  model.ticket.pre.account.Text = "A1";
  for (const char* amount : {"", "0", "1.5", "abc"}) {
    model.ticket.pre.amount.Text = amount;
    pre.BtnPreEntrustClick();
  }
  EXPECT_EQ(host.boxes, (std::vector<std::string>{"请输入委托手数！", "委托手数必须大于0！", "请正确输入委托手数！",
                                                  "请正确输入委托手数！"}));
  EXPECT_TRUE(File().empty());
  // Index 2 is 平今仓, which is stored as code 4 and not as the index or the index plus one.
  model.ticket.pre.openClose.ItemIndex = 2;
  model.ticket.pre.amount.Text = "1200";
  pre.BtnPreEntrustClick();
  // The first stored line gets number 1 and status 1, and the amount 1200 is written grouped as
  // 1,200.
  ASSERT_EQ(File(), std::vector<std::string>{G("☆") + "|1|SR701|1|4|3000|1,200|1|1|12:00:00|1|A1|0|"});
  EXPECT_TRUE(model.ticket.pre.code.Text.empty());
  ASSERT_EQ(Shown().size(), 1u);

  // With this flag at 1 an opening order (index 0) is refused before anything is stored, so the
  // file keeps its single line.
  op.BillConfirmFlag = "1";
  model.ticket.pre.openClose.ItemIndex = 0;
  model.ticket.pre.amount.Text = "1";
  pre.BtnPreEntrustClick();
  EXPECT_EQ(host.boxes.back(), "您的最后一次帐单没有确认，只能平仓，不能开仓！");
  EXPECT_EQ(File().size(), 1u);
}

TEST_F(PreEnteredTest, FiltersHideSentAndRevokedRowsFromTheRunsAndChoosing) {
  WriteFile({Line("1", "1", "4", "1"), Line("2", "1", "1", "2"), Line("3", "2", "1", "3")});
  // Both filters are off, so only the waiting order is listed, while the file still holds all
  // three.
  ASSERT_EQ(Shown().size(), 1u);
  pre.btnSelectAllClick();
  EXPECT_EQ(plat::GbkToUtf8(model.ticket.pre.selectAll.Text), "全部清除");
  std::vector<std::string> lines = File();
  EXPECT_EQ(lines[0], Line("1", "1", "4", "1", "1,200", "1"));   // 平今仓 keeps "4"
  // Choosing all works on the listed rows, so the hidden sent and revoked lines stay unchosen in
  // the file.
  EXPECT_EQ(lines[1], Line("2", "1", "1", "2"));
  EXPECT_EQ(lines[2], Line("3", "2", "1", "3"));

  pre.mnuPreEntrustAllSendClick();
  EXPECT_EQ(SentNumbers(), std::vector<std::string>{"1"});
  EXPECT_EQ(StatusOf(1), "3");   // handed to the socket, not yet answered

  // Order 1 now has status 3 as well, so all three rows appear only with both filters ticked.
  model.ticket.pre.showSent.Checked = model.ticket.pre.showCancelled.Checked = true;
  pre.LoadPreEntrustList();
  EXPECT_EQ(Shown().size(), 3u);
}

TEST_F(PreEnteredTest, SentOrderGoesAgainOnlyWhenAllowed) {
  WriteFile({Line("1", "1", "1", "2", "5", "1")});
  model.ticket.pre.showSent.Checked = true;
  pre.LoadPreEntrustList();
  pre.mnuPreEntrustSingelSendClick();
  EXPECT_TRUE(SentNumbers().empty());
  // One box names the state of the row, and a second says that nothing was left to send.
  ASSERT_EQ(host.boxes.size(), 2u);
  EXPECT_EQ(host.boxes[0], "选中笔预委托状态已经为『已发送』！");
  EXPECT_EQ(host.boxes[1], "请选中可以发送的预埋单,勾选\"允许再次发送\"可以发送已经发送过的预埋单");
  model.ticket.pre.allowResend.Checked = true;
  pre.mnuPreEntrustSingelSendClick();
  EXPECT_EQ(SentNumbers(), std::vector<std::string>{"1"});
  // Only the second attempt counts: the refused one neither raised the total nor wrote a log line.
  EXPECT_EQ(model.PreEntrustSendTotal, 1);
  std::vector<std::string> log = LogLines();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(plat::GbkToUtf8(log[0]).find("|发送预委托|A1|郑州|SR701|开仓|买|投机|3000|5|"), std::string::npos);
}

TEST_F(PreEnteredTest, ClickOutsideTheChooseColumnChangesNothing) {
  WriteFile({Line("1", "1", "1", "1")});
  const std::vector<std::string> before = File();
  // The argument says whether the click hit the choose column. With true, the star and the last
  // field change together, in the file and in the shown row.
  pre.dxTreeListPreEntrustClick(false);
  EXPECT_EQ(File(), before);
  pre.dxTreeListPreEntrustClick(true);
  EXPECT_EQ(File()[0], Line("1", "1", "1", "1", "1,200", "1"));
  EXPECT_EQ(GetField(Shown()[0], pre_field::Chosen), "1");
}

TEST_F(PreEnteredTest, Revoking) {
  WriteFile({Line("1", "1", "1", "2"), Line("2", "1", "1", "3")});
  model.ticket.pre.showSent.Checked = model.ticket.pre.showCancelled.Checked = true;
  pre.LoadPreEntrustList();
  const std::vector<std::string> before = File();
  // No row is waiting, so the run over the whole list refuses and leaves the file as it was.
  pre.mnuPreEntrustAllRevokeClick();
  EXPECT_EQ(host.boxes.back(), "已发送和作废的预埋单不能作废！");
  EXPECT_EQ(File(), before);
  model.ticket.pre.rows.Selected = 1;
  pre.mnuPreEntrustSingelRevokeClick();
  EXPECT_EQ(host.boxes.back(), "预委托状态已经为『作废』！");
  // Unlike the run above, the single command does turn a sent order into a revoked one.
  model.ticket.pre.rows.Selected = 0;
  pre.mnuPreEntrustSingelRevokeClick();
  EXPECT_EQ(StatusOf(1), "3");
}

TEST_F(PreEnteredTest, AnswersAreMatchedBySequenceNumber) {
  std::vector<std::string> lines;
  // Revoking all but the last line leaves order 1000 as the only one listed and sendable.
  for (int i = 1; i <= 1000; ++i) lines.push_back(Line(std::to_string(i), "1", "1", i < 1000 ? "3" : "1"));
  WriteFile(lines);
  ASSERT_EQ(Shown().size(), 1u);
  pre.mnuPreEntrustAllSendClick();
  ASSERT_EQ(SentNumbers(), std::vector<std::string>{"1000"});
  // The body's three characters after the first row name order 100.
  Reply("55|\r\n1000|\r\n");
  // The answer's second line starts with 1000, whose first three characters read 100. Matching by
  // sequence number marks order 1000 and leaves order 100 at 3.
  EXPECT_EQ(StatusOf(1000), "2");
  EXPECT_EQ(StatusOf(100), "3");
  // A number from an answer to no order sent from here is still applied.
  pre.StatusNamedByAnswer(100, '2');
  EXPECT_EQ(StatusOf(100), "2");

  // A refused order was not placed: it may be sent again.
  WriteFile({Line("1", "1", "1", "1")});
  pre.mnuPreEntrustAllSendClick();
  // While the answer is outstanding the order reads as revoked, which keeps it out of a second
  // run.
  EXPECT_EQ(StatusOf(1), "3");
  // The '1' marks the answer as a failure, and the order goes back from 3 to 1 and into the list.
  Reply("", '1', "资金不足");
  EXPECT_EQ(StatusOf(1), "1");
  ASSERT_EQ(Shown().size(), 1u);
}

TEST_F(PreEnteredTest, FailedSendEndsTheRun) {
  WriteFile({Line("1", "1", "1", "1"), Line("2", "1", "1", "1")});
  link.connected = false;
  pre.mnuPreEntrustAllSendClick();
  // The first order returns to waiting, and the single log line below shows that the second was
  // never tried.
  EXPECT_EQ(StatusOf(1), "1");
  EXPECT_EQ(StatusOf(2), "1");
  EXPECT_EQ(LogLines().size(), 1u);   // written before the send
}

TEST_F(PreEnteredTest, ModifyDialogChecksBeforeItCloses) {
  struct Case {
    const char *code, *amount, *price, *tick, *up, *down, *complaint;
  } cases[] = {
      {"", "1", "3000", "1", "", "", "代码不能位空！"},
      {"SR701", "1.5", "3000", "1", "", "", "手数输入非法！"},
      {"SR701", "0", "3000", "1", "", "", "手数不能为零！"},
      {"SR701", "1", "abc", "1", "", "", "价格输入非法！"},
      {"SR701", "1", "0.1", "0.2", "", "", "委托价格小于该合约最小价差！\r\n合约SR701最小价差：0.2"},
      {"SR701", "1", "3000.3", "0.2", "", "", "委托价格应为该合约最小价差:0.2的整倍数！"},
      {"SR701", "1", "3000.2", "0.2", "", "", ""},
      {"SR701", "1", "3000.5", "", "", "", ""},   // no tick known: 0.0001
      {"SR701", "1", "3200", "1", "3100", "2900", "价格超过涨停价:3100"},
      {"SR701", "1", "2800", "1", "3100", "2900", "价格低于跌停价:2900"},
      {"SR701", "1", "", "1", "3100", "2900", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.price);
    // A fresh dialog for each case keeps one complaint from leaking into the next. The tick
    // decides by whole steps: with 0.2, 3000.2 is 15001 steps and passes, while 3000.3 is 15001.5
    // and is refused. An empty price passes even when limits are set.
    PreEntrustModifyDialog d(ctx, PreEntrustRowOf(Line("1", "1", "1", "1")));
    d.Code = c.code, d.Amount = c.amount, d.Price = c.price;
    model.ticket.pre.modifyDialog.tick.Text = c.tick;
    model.ticket.pre.modifyDialog.upLimit.Text = c.up;
    model.ticket.pre.modifyDialog.downLimit.Text = c.down;
    host.boxes.clear();
    EXPECT_EQ(d.Confirm(), std::string(c.complaint).empty());
    EXPECT_EQ(host.boxes.empty() ? "" : host.boxes[0], c.complaint);
  }
  // Each dialog has left the open list by the end of its scope, whether Confirm accepted or
  // refused.
  EXPECT_TRUE(model.OpenDialogs.empty());
}

TEST_F(PreEnteredTest, ModifyDialogButtons) {
  PreEntrustModifyDialog d(ctx, PreEntrustRowOf(Line("1", "1", "1", "1", "5")));
  EXPECT_EQ(d.Amount, "5");
  // One press down and two up take 5 through 4 and 5 to 6.
  d.AmountButton(false);
  d.AmountButton(true);
  d.AmountButton(true);
  EXPECT_EQ(d.Amount, "6");
  d.Amount = "0";
  d.AmountButton(false);
  EXPECT_EQ(host.boxes.back(), "委托手数非法！");
  EXPECT_EQ(d.Amount, "0");
  // The first price button asks for the tick; the answer fills the open dialog.
  d.PriceButton(true);
  ASSERT_EQ(Sent().back().first, 5200);
  Reply(ContractRow("1000", "0.2", "1", "3000", "3100", "2900", "1"));
  EXPECT_EQ(model.ticket.pre.modifyDialog.tick.Text, "0.2");
  // With the tick now known, this press moves the price by one step, from 3000 to 3000.2; the
  // first press only asked.
  d.PriceButton(true);
  EXPECT_EQ(d.Price, "3000.2");
}

TEST_F(PreEnteredTest, ModifyingRewritesTheRowAndItsLine) {
  WriteFile({Line("1", "1", "1", "1"), Line("2", "1", "1", "3")});
  model.ticket.pre.showCancelled.Checked = true;
  pre.LoadPreEntrustList();
  model.ticket.pre.rows.Selected = 1;
  int shown = 0;
  // Plays the user: it fills the dialog and confirms. The counter shows whether the dialog was
  // opened at all.
  auto ok = [&](PreEntrustModifyDialog& d) {
    ++shown;
    d.OpenCloseIndex = 2;
    d.SideIndex = 1;
    d.Amount = " 7 ";
    d.Hedge = true;
    return d.Confirm();
  };
  pre.dxTreeListPreEntrustDblClick(ok);
  EXPECT_EQ(host.boxes.back(), "作废的单子不能修改！");
  EXPECT_EQ(shown, 0);
  model.ticket.pre.rows.Selected = 0;
  pre.dxTreeListPreEntrustDblClick(ok);
  EXPECT_EQ(shown, 1);
  // The number, code, price and status survive the edit. The amount is trimmed to 7, hedging is
  // stored as 0, and the time becomes the current 12:00:00 in place of 09:30:00.
  EXPECT_EQ(File()[0], G("☆") + "|1|SR701|2|4|3000|7|1|0|12:00:00|1|A1|0|");
  EXPECT_EQ(plat::GbkToUtf8(GetField(Shown()[0], pre_field::Hd)), "平今仓");
}

}  // namespace
}  // namespace deltrex
