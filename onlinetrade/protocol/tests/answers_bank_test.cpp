/*
 * Feeds answers of the bank functions 5401 to 5405 and 5501 to 5505 to the client and checks what
 * they leave behind. An answer enters through Answer; its effects are read back from the transfer
 * and withdrawal parts of model.bank, from the pending list and Sent, and from the calls, boxes
 * and sounds the host recorded. Steps within a test build on one another, so their order matters.
 */
#include "onlinetrade/protocol/tests/answers_fixture.h"
#include "onlinetrade/protocol/session.h"

namespace deltrex {
namespace {

using testing::G;

class BankAnswers : public testing::AnswersTest {};

// A 5403 journal row: serial, business code, amount, time and state.
std::string JournalRow(std::string serial, std::string code, std::string state) {
  // The serial stands in fields 1 and 2, the business code in field 3 and the state in field 10.
  return "10001|" + serial + "|" + serial + "|" + code + "|100|B1|093005|20261218|" + G("成功") + "||" + state + "|\r\n";
}

TEST_F(BankAnswers, BalanceRequestWaitsForItsJournalRow) {
  Pages(TradeView::BankTransfer, TradeView::None);
  model.bank.transfer.direction.Text = "04 " + G("查询银行余额");
  op.FundPassword = "654321";
  model.bank.transfer.amount.Text = "100";
  model.bank.transfer.amountInWords.Text = "x";
  Answer(5402, "B0000007|\r\n");
  // The direction text begins with 04, so accepting the transfer at once sends a 5404 request with
  // the fund password as its last field.
  ASSERT_EQ(Sent().size(), 1u);
  EXPECT_EQ(Sent()[0], (std::pair<int, std::string>{5404, "0||10001|123456|654321"}));
  ASSERT_EQ(state.PendingList.size(), 1u);
  EXPECT_EQ(GetField(state.PendingList[0], 0), "4");
  EXPECT_EQ(GetField(state.PendingList[0], 2), "1");
  EXPECT_EQ(GetField(state.PendingList[0], 3), "B0000007");
  EXPECT_EQ(model.ChangedMarks.back(), (std::pair<TradeForm, ModelField>{TradeView::BankTransfer, model.bank.transfer.bank}));
  EXPECT_TRUE(model.bank.transfer.amount.Text.empty());
  EXPECT_TRUE(model.bank.transfer.amountInWords.Text.empty());
  EXPECT_EQ(host.sounds.back(), 5);
  EXPECT_EQ(host.calls, (std::vector<std::string>{"bankChanged", "queryBankCurrents", "queryFund"}));
  EXPECT_TRUE(model.RecvRequeryFlag);

  // A journal row still waiting keeps the request; one of state 2 or 3 ends it.
  model.statusHint = {};
  // B0000007 is pending but only in state 1, while B0000008 is in state 2 but not pending, so
  // neither row removes the entry. Code 07 is listed as it came.
  Answer(5403, JournalRow("B0000007", "04", "1") + JournalRow("B0000008", "07", "2"));
  EXPECT_EQ(state.PendingList.size(), 1u);
  EXPECT_EQ(model.statusHint.Text, "转帐请求发送成功！");
  EXPECT_EQ(model.statusHint.Color, TextColor::Green);
  EXPECT_TRUE(model.BankResultText.empty());
  const auto& rows = model.bank.transfer.journal.Rows;
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], "20261218|09:30:05|B0000007|" + G("查询银行余额") + "|" + G("成功") + "|100.00||B1|10001|B0000007|");
  EXPECT_EQ(GetField(rows[1], 3), "07");
  // Once the outcome has been readable for a while, the line is the re-reads' again.
  host.now += (kOrderOutcomeSeconds + 1) / 86400.0;
  Answer(5403, JournalRow("B0000007", "04", "3"));
  EXPECT_TRUE(state.PendingList.empty());
  EXPECT_EQ(model.statusHint.Text, "『查询转帐请求』返回成功！");
}

TEST_F(BankAnswers, RefusedTransferShowsItsTextInABox) {
  model.BankResultText = "old";
  // An error also drops the old BankResultText, and no further request goes out.
  Answer(5402, "", '1', "银行余额不足");
  EXPECT_TRUE(model.BankResultText.empty());
  EXPECT_EQ(host.boxes, std::vector<std::string>{"期银转帐请求失败：银行余额不足"});
  EXPECT_TRUE(Sent().empty());
}

TEST_F(BankAnswers, BankListKeepsEachAttributeInItsColumn) {
  op.ServerVersion = "2006";
  model.bank.withdrawal.kind.ItemIndex = 1;
  // The name arrives in field 3 but is listed in column 1, which moves 6222001 and 110101 one
  // column to the right; the remaining fields keep their places.
  std::string banks = "B1|6222001|110101|" + G("工商银行") + "|1|0|0|083000|153000|000000|000000|0|9|\r\n" +
                      "B2|6222002|110102|" + G("建设银行") + "|1|0|0|083000|153000|000000|000000|0|0|\r\n";
  Answer(5401, banks);
  const auto& rows = model.bank.transfer.accounts.Rows;
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], "B1|" + G("工商银行") + "|6222001|110101|1|0|0|083000|153000|000000|000000|0|9|");
  EXPECT_EQ(model.bank.transfer.bank.Items[1], "B2 " + G("建设银行"));
  EXPECT_EQ(model.bank.transfer.bank.ItemIndex, 0);
  EXPECT_EQ(model.bank.withdrawal.fundAccount.Text, "6222001");
  EXPECT_TRUE(host.Called("queryGuaranteeFund"));
  // An empty list is not an error, yet it disables the transfer panel.
  Answer(5401, "");
  EXPECT_FALSE(model.bank.transfer.panel.Enabled);

  Answer(5405, "2500.50|");
  EXPECT_EQ(model.GuaranteeFund, 2500.5);
  Answer(5404, "110101|50000.00|0|0|200000.00|\r\n");
  EXPECT_EQ(model.bank.transfer.totalLimit.Text, "200000.00");
}

TEST_F(BankAnswers, ReservationListHidesDoneAndCancelled) {
  auto row = [](std::string serial, std::string state) {
    return serial + "|||20261218||1|" + G("普通") + "|B1|20261219|||1234.567|" + state + "|" + G("状态") + "|r|\r\n";
  };
  // Rows 2 and 3 are each hidden by one of the two check boxes. Row 4 is almost empty and is left
  // out in any case: with both boxes off the list holds three rows, not four.
  std::string body = row("1", "1") + row("2", "2") + row("3", "3") + "4||||||||||||1|||\r\n";
  struct Case {
    bool hideCancel, hideDone;
    std::size_t rows;
  } cases[] = {{false, false, 3}, {true, false, 2}, {false, true, 2}, {true, true, 1}};
  for (const Case& k : cases) {
    model.bank.withdrawal.list.Rows.clear();
    model.bank.withdrawal.hideCancelled.Checked = k.hideCancel;
    model.bank.withdrawal.hideDone.Checked = k.hideDone;
    Answer(5502, body);
    EXPECT_EQ(model.bank.withdrawal.list.Rows.size(), k.rows) << k.hideCancel << k.hideDone;
  }
  // The amount is cut to two decimals, not rounded: 1234.567 is listed as 1234.56.
  EXPECT_EQ(model.bank.withdrawal.list.Rows[0],
            "20261218|" + G("普通") + "|1234.56|20261219||" + G("状态") + "|r|1|B1|1||1|");
}

TEST_F(BankAnswers, ReservationAnswersReQuery) {
  struct Case {
    int fn;
    char error;
    const char* box;   // empty: none
  } cases[] = {{5501, '0', "预约登记成功,请等待确认！"}, {5501, '1', "预约金额非法"}, {5503, '1', "预约金额非法"},
               {5503, '2', ""}, {5503, '0', ""}, {5505, '0', "预约登记取消成功！"}};
  // The same padded text goes with each answer; it is shown, trimmed, for error '1' only. Whatever
  // the outcome, the reservation list is asked for again.
  for (const Case& k : cases) {
    host.boxes.clear();
    host.calls.clear();
    Answer(k.fn, "", k.error, " 预约金额非法 ");
    EXPECT_EQ(host.boxes, *k.box ? std::vector<std::string>{k.box} : std::vector<std::string>{}) << k.fn << k.error;
    EXPECT_EQ(host.calls, std::vector<std::string>{"queryReservations"}) << k.fn << k.error;
  }
}

TEST_F(BankAnswers, ReservationBanks) {
  Answer(5504, "B1|" + G("工商银行") + "|6222001|\r\nB2|" + G("建设银行") + "|6222002|\r\n");
  EXPECT_EQ(model.bank.withdrawal.bank.Items[0], "B1  " + G("工商银行"));
  EXPECT_EQ(model.bank.withdrawal.fundAccount.Text, "6222001");
  model.bank.withdrawal.fundAccount.Text.clear();
  // The failed answer keeps the two banks and fills the emptied account again from the selected
  // one.
  Answer(5504, "", '1', "x");
  EXPECT_EQ(model.bank.withdrawal.bank.Items.size(), 2u);
  EXPECT_EQ(model.bank.withdrawal.fundAccount.Text, "6222001");
}

}  // namespace
}  // namespace deltrex
