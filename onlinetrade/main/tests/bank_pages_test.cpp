// The transfer page, the scheduled withdrawal and the password changes: golden bodies, the
// checks before anything is sent, the page lock around the fund-password proof, the certificate
// re-check on a fake check, the throttle on a fake clock; then one transfer against the
// simulated back end.
#include <gtest/gtest.h>

#include <algorithm>

#include "onlinetrade/main/bank_transfer.h"
#include "onlinetrade/main/password_pages.h"
#include "onlinetrade/main/withdrawal.h"
#include "onlinetrade/protocol/tests/answers_fixture.h"
#include "onlinetrade/protocol/tests/sim_serving.h"
#include "platform/vkeys.h"
#include "sim/deltrex/deltrex_sim.h"
#include "sim/deltrex/functions.h"

namespace deltrex {
namespace {

using testing::G;

// Two 5401 rows: bank 1 needs no bank password, bank 2 does.
const std::string kBanks = "1|6222000000000001|110101198001010011|" + G("工商银行") +
                           "|1|0|0|083000|153000|000000|000000|0|0|\r\n"
                           "2|6217000000000002|110101198001010022|" +
                           G("建设银行") + "|1|1|0|083000|153000|000000|000000|0|0|\r\n";

// The page logic runs on the in-memory model: a test sets the fields, calls the handler a click or
// key would reach, then reads the packet left in the link and the boxes kept by the host. Answers
// are injected by hand with Answer, so a request stays unanswered until the test says otherwise.
class BankPagesTest : public testing::AnswersTest {
 protected:
  // The version 20050101 selects the older page layout; the newer-layout test overrides it. The
  // direction items carry their two-digit code in front, and the transfer body sends that code:
  // index 0 goes out as 01, index 2 as 04.
  BankPagesTest() {
    op.PasswordKind = 1;
    op.ServerVersion = "20050101";
    op.PasswordChangeTail = "0";
    model.bank.transfer.direction.Items = {G("01 银转期"), G("02 期转银"), G("04 查银行余额")};
    model.bank.transfer.direction.ItemIndex = 0;
    bank.State().CurrentsStart = bank.State().CurrentsEnd = 20261218;
    // Every test starts from the locked page. Those that are not about the lock call Unlock first.
    bank.Lock();
    // The outcome of a 5102 answer comes back through the host, so without this hook a passed
    // proof would neither unlock the page nor release a waiting transfer.
    host.onFundChecked = [this](bool ok) { bank.FundPasswordChecked(ok); };
  }
  std::string Last() const { return link.sent.empty() ? std::string() : Sent().back().second; }
  // 0 stands for nothing sent yet, so a test can compare function numbers without first checking
  // that the link holds a packet.
  int LastFn() const { return link.sent.empty() ? 0 : Sent().back().first; }
  // Banks listed and the fund password proven.
  void Unlock() {
    // The bank rows have to come before the proof, because ProveFundPassword refuses to send while
    // no bank is listed.
    Answer(5401, kBanks);
    model.bank.transfer.fundPassword.Text = "888888";
    ASSERT_TRUE(bank.ProveFundPassword());
    Answer(5102, "");
  }
  void Direction(int index) { model.bank.transfer.direction.ItemIndex = index; }

  // Fake time in seconds. The callbacks given to the transfer page read clock and recheck when
  // they are called, so a test changes either one between two clicks and the next click sees the
  // new value.
  double clock = 100;
  CertificateRecheck recheck;
  int rechecks = 0;
  // The last argument is the certificate text that a re-check has to report again before a
  // transfer may go out; the certificate test sets it against CD02.
  BankTransfer bank{ctx, [this] { return clock; },
                    [this] {
                      ++rechecks;
                      return recheck;
                    },
                    "AB01"};
};

// Amounts are whole numbers of 1/10000, so 100 is held as 1000000 and comparisons need no floating
// point.
TEST(BankAmounts, ParseCompareAndSend) {
  struct Case {
    const char* text;
    bool readable;
    long long value;
  };
  // Blanks around the number and thousands commas are accepted, and so is a missing leading zero.
  // A fifth decimal is too fine to hold, so 0.00005 reads as 0. An empty text, a lone point, a
  // second point, a letter or fifteen digits give no value at all, which is different from zero.
  for (const Case& c : {Case{"100", true, 1000000}, Case{" 1,000.5 ", true, 10005000}, Case{"0.00005", true, 0},
                        Case{"-2.5", true, -25000}, Case{".5", true, 5000}, Case{"", false, 0}, Case{".", false, 0},
                        Case{"1.2.3", false, 0}, Case{"12a", false, 0}, Case{"123456789012345", false, 0}}) {
    std::optional<std::int64_t> v = ParseAmount(c.text);
    EXPECT_EQ(v.has_value(), c.readable) << c.text;
    if (v && c.readable) {
      EXPECT_EQ(*v, c.value) << c.text;
    }
  }
  // Two entries may differ by a little less than a thousandth: 100.0005 is 5 units away from 100
  // and agrees, while 100.001 is 10 units away and does not.
  EXPECT_TRUE(AmountsAgree(*ParseAmount("100"), *ParseAmount("100.0005")));
  EXPECT_FALSE(AmountsAgree(*ParseAmount("100"), *ParseAmount("100.01")));
  EXPECT_FALSE(AmountsAgree(*ParseAmount("100"), *ParseAmount("100.001")));
  // Text is rounded to two decimals with the half going up: 1000050 units become 100.01 and
  // 1000049 become 100.00.
  EXPECT_EQ(AmountText(*ParseAmount("100.005")), "100.01");
  EXPECT_EQ(AmountText(*ParseAmount("100.0049")), "100.00");
  EXPECT_EQ(AmountText(0), "0.00");
}

TEST_F(BankPagesTest, LockedUntilTheFundPasswordIsProven) {
  // Without bank rows nothing is sent.
  model.bank.transfer.fundPassword.Text = "888888";
  // False means that no request went out. True further down only means that the proof was sent;
  // the page opens with the answer, not with the call.
  EXPECT_FALSE(bank.ProveFundPassword());
  EXPECT_EQ(model.statusHint.Text, "没有开通转帐！");
  EXPECT_TRUE(link.sent.empty());
  EXPECT_FALSE(model.bank.transfer.bank.Enabled);

  Answer(5401, kBanks);
  model.bank.transfer.fundPassword.Text.clear();
  EXPECT_FALSE(bank.ProveFundPassword());
  EXPECT_EQ(model.statusHint.Text, "输入非法不能为空！");

  // A refused proof keeps the page locked.
  model.bank.transfer.fundPassword.Text = "111111";
  ASSERT_TRUE(bank.ProveFundPassword());
  EXPECT_EQ(LastFn(), 5102);
  EXPECT_EQ(Last(), "0||10001|123456|111111");
  // The third argument is the error flag of the answer and the fourth its message. With the flag
  // set the typed password must not be stored as proven, which the empty FundPassword below
  // confirms.
  Answer(5102, "", '1', "bad");
  BankModel& b = model.bank;
  // Pointers into the model, so the same list reads the current state after the refused proof and
  // again after the passed one.
  const std::vector<ControlState*> opened = {&b.transfer.bank, &b.transfer.direction, &b.transfer.amount, &b.transfer.send,
                                             &b.transfer.queryJournal};
  for (std::size_t i = 0; i < opened.size(); ++i) EXPECT_FALSE(opened[i]->Enabled) << i;
  EXPECT_TRUE(op.FundPassword.empty());

  model.bank.transfer.fundPassword.Text = "888888";
  ASSERT_TRUE(bank.ProveFundPassword());
  Answer(5102, "");
  EXPECT_EQ(op.FundPassword, "888888");
  for (std::size_t i = 0; i < opened.size(); ++i) EXPECT_TRUE(opened[i]->Enabled) << i;
  EXPECT_FALSE(model.bank.transfer.bank.ButtonFace);

  // 取消 with empty amounts locks the page again and forgets the typed password.
  model.bank.transfer.amount.Text = "5";
  // Cancel works in two steps. With something in the amounts it only clears them and the page
  // stays open; pressed again with nothing left to clear, it locks the page.
  bank.btnBankCancelClick();
  EXPECT_TRUE(model.bank.transfer.amount.Text.empty());
  EXPECT_TRUE(model.bank.transfer.send.Enabled);
  bank.btnBankCancelClick();
  EXPECT_FALSE(model.bank.transfer.send.Enabled);
  EXPECT_TRUE(model.bank.transfer.bank.ButtonFace);
  EXPECT_TRUE(model.bank.transfer.fundPassword.Text.empty());
  EXPECT_TRUE(model.bank.transfer.changeFundPassword.Enabled);
}

TEST_F(BankPagesTest, TransferBodyAndAmountChecks) {
  Unlock();
  // Picking the bank by index is not enough: the exit handler looks up its 5401 row and fills the
  // personal number and the state of the bank password from it.
  model.bank.transfer.bank.ItemIndex = 1;
  ASSERT_TRUE(bank.ComboBoxBankIdExit());
  // Bank 2 asks for its bank password on 银转期.
  EXPECT_TRUE(model.bank.transfer.bankPassword.Enabled);
  EXPECT_EQ(model.bank.transfer.personalId.Text, "110101198001010022");
  model.bank.transfer.bankPassword.Text = "4321";
  model.bank.transfer.amount.Text = "100";
  ASSERT_TRUE(bank.AmountExit());
  EXPECT_EQ(model.bank.transfer.amountInWords.Text, MoneyToChineseText(100));

  struct Case {
    const char* confirmation;
    bool accepted;
  };
  // The first amount is 100. 100.0005 is within the tolerance, 100.01 is not, and abc is reported
  // as unreadable rather than as different. A refusal also marks the second field as changed.
  for (const Case& c : {Case{"100.0005", true}, Case{"100.01", false}, Case{"abc", false}}) {
    host.boxes.clear();
    model.bank.transfer.amountAgain.Text = c.confirmation;
    EXPECT_EQ(bank.ConfirmationExit(), c.accepted) << c.confirmation;
    if (!c.accepted) {
      ASSERT_EQ(host.boxes.size(), 1u);
      EXPECT_EQ(host.boxes[0], std::string(c.confirmation) == "abc" ? "金额输入非法！" : "两次输入金额不一致！");
      EXPECT_EQ(model.ChangedMarks.back().second, ModelField(model.bank.transfer.amountAgain));
    }
  }
  // The table above ends on abc, so a valid confirmation is put back before the transfer.
  model.bank.transfer.amountAgain.Text = "100.0005";
  std::size_t before = link.sent.size();
  bank.btnBankReqClick();
  ASSERT_EQ(link.sent.size(), before + 1);
  EXPECT_EQ(LastFn(), 5402);
  // Counted from 0, field 4 is the fund password, 5 the bank password, 6 the direction, 7 the
  // amount with two decimals, 8 to 10 the bank number, account and personal number of the chosen
  // row, and 11 whether a certificate is required.
  EXPECT_EQ(Last(), "0||10001|123456|888888|4321|01|100.00|2|6217000000000002|110101198001010022|False|");
  EXPECT_EQ(rechecks, 0);

  // Nothing at or below zero goes out, except for the balance enquiry.
  for (const char* amount : {"0", "-5", "0.001"}) {
    host.boxes.clear();
    // 0.001 is above zero as typed but would be 0.00 with the two decimals a transfer carries, so
    // it is refused like 0 and -5.
    model.bank.transfer.amountAgain.Text = amount;
    bank.btnBankReqClick();
    EXPECT_EQ(link.sent.size(), before + 1) << amount;
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0], "转账金额不能小于等于0");
  }
  // A balance enquiry moves no money: its amount is disabled, both amount fields may be empty, and
  // the body carries a plain 0 in their place.
  Direction(2);
  bank.ComboBoxZzTypeChange();
  EXPECT_FALSE(model.bank.transfer.amount.Enabled);
  model.bank.transfer.amount.Text.clear();
  model.bank.transfer.amountAgain.Text.clear();
  bank.btnBankReqClick();
  EXPECT_EQ(GetField(Last(), 6), "04");
  EXPECT_EQ(GetField(Last(), 7), "0");
}

// 确认 proves a typed fund password and the transfer follows a passed proof; a proof asked with
// Enter, even after an unanswered 确认, never sends money.
TEST_F(BankPagesTest, OnlyConfirmLetsATransferFollowTheProof) {
  // The page is deliberately not unlocked here, since the link between the typed password and the
  // transfer is what is tested.
  Answer(5401, kBanks);
  model.bank.transfer.amount.Text = model.bank.transfer.amountAgain.Text = "50";
  model.bank.transfer.fundPassword.Text = "888888";
  bank.btnBankReqClick();
  EXPECT_EQ(LastFn(), 5102);
  model.bank.transfer.fundPassword.Text = "888888";
  // The click above left a transfer waiting for its proof. Asking for a proof this way drops that
  // wait, so the passed answer below is followed by no 5402.
  ASSERT_TRUE(bank.ProveFundPassword());
  Answer(5102, "");
  EXPECT_EQ(LastFn(), 5102);

  // A password is proven again when one is typed, even though 888888 has already passed. The
  // refused answer also ends the wait, and only a new click starts another.
  model.bank.transfer.fundPassword.Text = "777777";
  bank.btnBankReqClick();
  EXPECT_EQ(LastFn(), 5102);
  Answer(5102, "", '1', "bad");
  EXPECT_EQ(LastFn(), 5102);
  model.bank.transfer.fundPassword.Text = "888888";
  bank.btnBankReqClick();
  Answer(5102, "");
  EXPECT_EQ(LastFn(), 5402);
  EXPECT_EQ(GetField(Last(), 4), "888888");
  EXPECT_TRUE(model.bank.transfer.fundPassword.Text.empty());
}

TEST_F(BankPagesTest, UnknownBankIsRefused) {
  Answer(5401, kBanks);
  // An entry with no 5401 row behind it. Leaving the box and clicking the button each refuse it,
  // hence two equal boxes below.
  model.bank.transfer.bank.Items.push_back("9 X");
  model.bank.transfer.bank.ItemIndex = 2;
  EXPECT_FALSE(bank.ComboBoxBankIdExit());
  bank.btnBankReqClick();
  EXPECT_TRUE(link.sent.empty() || LastFn() != 5402);
  EXPECT_EQ(host.boxes, (std::vector<std::string>{"没有开通转帐！", "没有开通转帐！"}));
  EXPECT_EQ(model.Focused, ModelField(model.bank.transfer.fundPassword));
  EXPECT_EQ(host.sounds.back(), 6);
}

TEST_F(BankPagesTest, CertificateIsCheckedAgainBeforeATransfer) {
  op.CertificateRequired = true;
  Unlock();
  model.bank.transfer.amount.Text = model.bank.transfer.amountAgain.Text = "50";
  struct Case {
    bool passed;
    const char* text;
    bool sent;
    const char* box;
  };
  // A failed check stops the transfer without a box of this page, and a check that passes with
  // another certificate shows one. Only the same text lets the transfer out; that case stands last
  // because the body is read after the loop.
  for (const Case& c : {Case{false, "", false, nullptr}, Case{true, "CD02", false, "证书错误,请退出重新登录！"},
                        Case{true, "AB01", true, nullptr}}) {
    host.boxes.clear();
    recheck = {c.passed, c.text};
    std::size_t before = link.sent.size();
    bank.btnBankReqClick();
    EXPECT_EQ(link.sent.size(), before + (c.sent ? 1 : 0)) << c.text;
    if (c.box) {
      EXPECT_EQ(host.boxes, std::vector<std::string>{c.box});
    } else {
      EXPECT_TRUE(host.boxes.empty());
    }
  }
  EXPECT_EQ(GetField(Last(), 11), "True");
  // One re-check for each click: an earlier result is not reused.
  EXPECT_EQ(rechecks, 3);
}

TEST_F(BankPagesTest, TransferWhileHiddenReReadsRecordsAndFunds) {
  Unlock();
  // With another page in front the answer still causes the records and the funds to be read again,
  // but the focus must stay out of the hidden page.
  model.ActivePage = TradeView::FundsAndHoldings;
  model.Focused = {};
  Answer(5402, "B0001|\r\n");
  EXPECT_TRUE(host.Called("queryBankCurrents"));
  EXPECT_TRUE(host.Called("queryFund"));
  EXPECT_NE(model.Focused, ModelField(model.bank.transfer.bank));
}

TEST_F(BankPagesTest, RecordPagesAndThrottle) {
  Unlock();
  bank.btnQueryBankCurrentsClick();
  EXPECT_EQ(LastFn(), 5403);
  EXPECT_EQ(Last(), "0||10001|123456|888888|1|20261218|20261218|999999999|2|");
  // Inside the second the list keys and 查询 are refused.
  std::size_t before = link.sent.size();
  bank.btnQueryBankCurrentsClick();
  EXPECT_FALSE(bank.dxTreeListBankCurrentsKeyDown(plat::VK_DOWN));
  EXPECT_EQ(link.sent.size(), before);
  EXPECT_EQ(host.boxes.back(), "你查询的频率太快了，请减慢按键速度！");

  clock += 1.5;
  // The fake clock has moved 1.5 seconds, past the one-second limit, so the key may query again.
  ASSERT_TRUE(bank.dxTreeListBankCurrentsKeyDown(plat::VK_NEXT));
  EXPECT_EQ(GetField(Last(), 8), "99999999");
  EXPECT_EQ(model.bank.transfer.journal.Tag, 10);

  SessionModel::List& list = model.bank.transfer.journal;
  // Paging state is set by hand: an unpaged list of two rows. Only Down on the last row asks for
  // more, and the query then continues from that row, with its date 20261216 in field 7 and its
  // serial S5 in field 8.
  list.Tag = 0;
  list.Rows = {"20261217|09:00:00|S7|x|", "20261216|09:00:00|S5|x|"};
  list.Selected = 0;
  clock += 1.5;
  EXPECT_FALSE(bank.dxTreeListBankCurrentsKeyDown(plat::VK_DOWN));   // not on the last row
  list.Selected = 1;
  // The clock was not moved after the refused Down, so a key that sends nothing does not use up
  // the interval.
  ASSERT_TRUE(bank.dxTreeListBankCurrentsKeyDown(plat::VK_DOWN));
  EXPECT_EQ(Last(), "0||10001|123456|888888|1|20261218|20261216|S5|2|");

  // History dates are checked before the throttle.
  clock += 1.5;
  // From 1 November to 18 December is 47 days, over the limit of 30.
  bank.State().CurrentsStart = 20261101;
  bank.btnQueryBankCurrentsClick();
  EXPECT_EQ(host.boxes.back(), "查询时间不能超过30天");
}

TEST_F(BankPagesTest, WithdrawableNeverBelowZero) {
  // The 500 from this answer is kept and taken off field 3 of each funds answer: 300 - 500 would
  // be -200 and shows as 0, 800.5 - 500 shows as 300.5.
  Answer(5405, "500.00|");
  Answer(5300, "1000|2000|0|300|0|\r\n");
  EXPECT_EQ(model.bank.funds.drawable.Text, "0");
  Answer(5300, "1000|2000|0|800.5|0|\r\n");
  EXPECT_EQ(model.bank.funds.drawable.Text, FormatMoney(300.5, false));
}

TEST_F(BankPagesTest, NewerLayoutSwapsThePasswordFields) {
  // Version 2006 together with bank-password mode 0 selects the newer layout. There the amount is
  // open without a proof, and the bank and fund passwords share tab position 2, only the one the
  // direction needs being visible.
  op.ServerVersion = "2006";
  op.BillParam4 = "0";
  bank.ResetTabsBankInput();
  EXPECT_TRUE(model.bank.transfer.amount.Enabled);
  EXPECT_EQ(model.bank.transfer.bankPassword.TabOrder, 2);
  Answer(5401, kBanks);
  Direction(1);
  bank.ComboBoxZzTypeChange();
  EXPECT_FALSE(model.bank.transfer.bankPassword.Visible);
  EXPECT_TRUE(model.bank.transfer.fundPassword.Visible);
  EXPECT_EQ(model.bank.transfer.fundPassword.TabOrder, 2);
  Direction(2);
  // A bank password typed before the change of direction must not survive it.
  model.bank.transfer.bankPassword.Text = "9999";
  bank.ComboBoxZzTypeChange();
  EXPECT_TRUE(model.bank.transfer.bankPassword.Text.empty());
  EXPECT_FALSE(model.bank.transfer.fundPassword.Visible);
  EXPECT_FALSE(model.bank.transfer.amount.Enabled);
  // Up and Down leave the fund password for the direction and the amount.
  Direction(1);
  bank.ComboBoxZzTypeChange();
  EXPECT_TRUE(bank.FundPasswordKey(plat::VK_UP));
  EXPECT_EQ(model.Focused, ModelField(model.bank.transfer.direction));
  EXPECT_TRUE(bank.FundPasswordKey(plat::VK_DOWN));
  EXPECT_EQ(model.Focused, ModelField(model.bank.transfer.amount));
  // Bank-password mode "1" keeps the older layout.
  op.BillParam4 = "1";
  EXPECT_FALSE(UsesNewerBankLayout(op));
  EXPECT_FALSE(bank.FundPasswordKey(plat::VK_UP));
}

// A reservation list row as the answer leaves it.
std::string Reservation(std::string status, std::string valid, std::string bankNo = "7") {
  // Counted from 0, field 2 is the reserved amount, 7 the serial, 8 the bank number, 9 the status
  // and 10 the last valid day; the withdrawal code reads the row by these positions.
  return "20261201|x|500|20261218|0|s|r|SN1|" + bankNo + "|" + status + "|" + valid + "|3|";
}

// The password dialog is replaced by a callback that hands back typed and confirmed, so a test
// decides both what is entered and how the dialog is closed.
class WithdrawalTest : public BankPagesTest {
 protected:
  WithdrawalTest() {
    model.bank.withdrawal.kind.Items = {G("手工转帐"), G("银期转帐"), G("电子入金")};
    model.bank.withdrawal.kind.ItemIndex = 0;
    // Bank 8 has no account on purpose, to reach the missing-account refusal.
    model.BespeakBanks = {{"7", G("招商银行"), "6225000000000007"}, {"8", G("农业银行"), ""}, {}};
    withdrawal.State().QueryStart = withdrawal.State().QueryEnd = 20261218;
  }
  void Select(std::string row) {
    SessionModel::List& list = model.bank.withdrawal.list;
    list.Rows = {std::move(row)};
    list.Selected = 0;
  }
  FundPassEntry typed{"654321", "200"};
  bool confirmed = true;
  ScheduledWithdrawal withdrawal{ctx, [this] { return clock; }, [this](FundPassEntry& e) {
                                   // The dialog has to open with the full reserved amount already
                                   // filled in.
                                   EXPECT_EQ(e.Amount, "500");
                                   e = typed;
                                   return confirmed;
                                 }};
};

TEST_F(WithdrawalTest, DrawingChecksAndBody) {
  struct Case {
    const char* status;
    const char* valid;
    const char* bank;
    const char* password;
    const char* amount;
    bool dialogOk;
    const char* box;
  };
  // Each row passes the checks before its own: status, last valid day, bank account, dialog,
  // password, amount. The valid day itself still counts, so 20261218 passes and 20261217 does not.
  // An empty amount is treated as zero and not as unreadable, while 500.01 exceeds the reserved
  // 500.
  for (const Case& c : {
           Case{"0", "20261218", "7", "654321", "200", true, "此条记录不能进行预约取款操作！"},
           Case{"1", "20261217", "7", "654321", "200", true, "此条预约记录已不在有效期内！"},
           Case{"1", "20261218", "8", "654321", "200", true, "银行帐号不存在！"},
           Case{"1", "20261218", "7", "654321", "200", false, "请输入资金密码！"},
           Case{"1", "20261218", "7", "", "200", true, "请输入资金密码！"},
           Case{"1", "20261218", "7", "654321", "2x", true, "请正确输入取款金额！"},
           Case{"1", "20261218", "7", "654321", "500.01", true, "取款金额不能大于预约金额！"},
           Case{"1", "20261218", "7", "654321", "", true, "取款金额必须大于零！"},
           Case{"1", "20261218", "7", "654321", "200", true, nullptr},
       }) {
    host.boxes.clear();
    link.sent.clear();
    Select(Reservation(c.status, c.valid, c.bank));
    typed = {c.password, c.amount};
    confirmed = c.dialogOk;
    withdrawal.BtnBaspeakFundClick();
    if (c.box) {
      EXPECT_EQ(host.boxes, std::vector<std::string>{c.box}) << c.status << c.valid << c.amount;
      EXPECT_TRUE(link.sent.empty());
    } else {
      EXPECT_TRUE(host.boxes.empty());
      EXPECT_EQ(LastFn(), 5503);
      // The amount goes out negative, -200.00, unlike the registration 5501, which sends it
      // positive.
      EXPECT_EQ(Last(), "0||10001|123456|654321|0|7|-200.00|" + G("周边预约取款：招商银行") +
                            ",6225000000000007|20261218|SN1|3|||2|0|");
    }
  }
}

TEST_F(WithdrawalTest, RegisteringSendsAPositiveAmount) {
  // The bank number is the part before the blanks; with it the change handler finds the account in
  // BespeakBanks.
  model.bank.withdrawal.bank.Items = {"7  " + G("招商银行")};
  model.bank.withdrawal.bank.ItemIndex = 0;
  withdrawal.cbbFundPreBankListChange();
  EXPECT_EQ(model.bank.withdrawal.fundAccount.Text, "6225000000000007");
  withdrawal.State().PreDate = 20261220;
  model.bank.withdrawal.amount.Text = "0";
  withdrawal.BtnBaspeakFundOkClick();
  EXPECT_EQ(host.boxes.back(), "预约金额不能为空并且要大于零！");
  EXPECT_TRUE(link.sent.empty());
  model.bank.withdrawal.amount.Text = "1,500";
  model.bank.withdrawal.remark.Text = "r";
  withdrawal.BtnBaspeakFundOkClick();
  EXPECT_EQ(LastFn(), 5501);
  EXPECT_EQ(Last(), "0||10001|123456||0|7|0|20261220|1500.00|29991231|r|0|");
  // The form is reset as soon as the request is sent: no answer has been given here.
  EXPECT_TRUE(model.bank.withdrawal.amount.Text.empty());
  EXPECT_EQ(withdrawal.State().PreDate, 20261218);

  // The kind 银期转帐 takes its banks from the transfer banks.
  model.bank.withdrawal.kind.ItemIndex = 1;
  withdrawal.cbbFundPretypeChange();
  EXPECT_EQ(LastFn(), 5401);
  Answer(5401, kBanks);
  // The result joins bank name and account with a comma, the form the drawing request uses for
  // reservation banks.
  EXPECT_EQ(FindTransferBank(model, "2"), G("建设银行") + ",6217000000000002");
  EXPECT_EQ(model.bank.withdrawal.fundAccount.Text, "6222000000000001");
}

TEST_F(WithdrawalTest, QueryDropAndHideBoxes) {
  withdrawal.State().QueryStart = 20261219;
  EXPECT_FALSE(withdrawal.BtnQueryBaspeakFundClick());
  EXPECT_EQ(host.boxes.back(), "查询起始日期不能大于当前日期！");
  withdrawal.State().QueryStart = 20261210;
  // The clock has not moved since the refused query, so a date refusal does not start the
  // one-second interval; this accepted query does.
  ASSERT_TRUE(withdrawal.BtnQueryBaspeakFundClick());
  EXPECT_EQ(Last(), "0||10001|123456|0||20261210|20261218||||");
  EXPECT_FALSE(withdrawal.BtnQueryBaspeakFundClick());   // inside the second

  model.bank.withdrawal.hideDone.Checked = model.bank.withdrawal.hideCancelled.Checked = true;
  std::string rows;
  // One row for each status 0 to 3. With both boxes ticked, 2 and 3 are left out, and the footer
  // counts the two rows that remain.
  for (const char* s : {"0", "1", "2", "3"})
    rows += std::string("SN") + s + "|||20261201||3|" + s + "|7|20261218||20261218|500|" + s + "|n|r|\r\n";
  Answer(5502, rows);
  SessionModel::List& list = model.bank.withdrawal.list;
  ASSERT_EQ(list.Rows.size(), 2u);
  EXPECT_EQ(GetField(list.Rows[0], bespeak::TreatStatus), "0");
  EXPECT_EQ(GetField(list.Rows[1], bespeak::TreatStatus), "1");
  EXPECT_EQ(withdrawal.Footer(), G("累计[2]"));

  list.Selected = 1;
  // The host answers every question box with this value, so No must leave the reservation alone
  // and send no 5505.
  host.answer = kAnswerNo;
  withdrawal.btnBaspeakfundDropClick();
  EXPECT_EQ(host.boxes.back(), "确实要废除本条预约记录吗，是否继续?");
  EXPECT_NE(LastFn(), 5505);
  host.answer = kAnswerYes;
  withdrawal.btnBaspeakfundDropClick();
  EXPECT_EQ(Last(), "0||10001|123456|0|20261201|SN1|500|");
  // Status 2 is refused before the question is asked, although the host would still answer Yes.
  Select(Reservation("2", "20261218"));
  withdrawal.btnBaspeakfundDropClick();
  EXPECT_EQ(host.boxes.back(), "此条记录不能进行预约取消操作！");

  EXPECT_EQ(ScheduledWithdrawal::NextOnEnter(model.bank, &model.bank.withdrawal.remark),
            &model.bank.withdrawal.send);
  EXPECT_EQ(ScheduledWithdrawal::NextOnEnter(model.bank, &model.bank.withdrawal.send), nullptr);
  EXPECT_TRUE(WithdrawAmountKeyAccepted('7'));
  EXPECT_FALSE(WithdrawAmountKeyAccepted('-'));
}

class PasswordPagesTest : public BankPagesTest {
 protected:
  void Type(const char* oldPass, const char* newPass, const char* newPass2) {
    model.bank.password.oldPassword.Text = oldPass;
    model.bank.password.newPassword.Text = newPass;
    model.bank.password.newPasswordAgain.Text = newPass2;
  }
  PasswordPages passwords{ctx};
};

TEST_F(PasswordPagesTest, PageRefusals) {
  struct Case {
    bool fund;
    const char *oldPass, *newPass, *newPass2, *box;
    // A reference into the model, because the focus check identifies a field by the control
    // itself.
    const ControlState& focus;
  };
  // Each row passes the checks before its own. A blank old password counts as empty. The fund row
  // has an old password that is not compared, so it gets as far as the digits-only rule, which the
  // trading password does not have.
  for (const Case& c : {Case{false, " ", "1", "1", "请输入旧密码！", model.bank.password.oldPassword},
                        Case{false, "123456", "", "1", "请输入新密码！", model.bank.password.newPassword},
                        Case{false, "123456", "1", "", "请输入确认密码！", model.bank.password.newPasswordAgain},
                        Case{false, "999999", "1", "1", "旧密码输入错误！", model.bank.password.oldPassword},
                        Case{true, "999999", "12a", "12a", "资金密码只能使用数字", model.bank.password.newPassword},
                        Case{false, "123456", "1", "2", "新密码两次输入不一致！", model.bank.password.newPassword},
                        Case{false, "123456", "123456", "123456", "新密码和旧密码相同！", model.bank.password.newPassword}}) {
    host.boxes.clear();
    model.bank.password.fundPassword.Checked = c.fund;
    Type(c.oldPass, c.newPass, c.newPass2);
    EXPECT_FALSE(passwords.btnOkClick()) << c.box;
    EXPECT_EQ(host.boxes, std::vector<std::string>{c.box});
    EXPECT_EQ(model.Focused, ModelField(c.focus)) << c.box;
  }
  EXPECT_TRUE(link.sent.empty());
}

TEST_F(PasswordPagesTest, TradingPasswordChangeReachesTheAgentList) {
  op.PasswordChangeTail = "7";
  // The own client 10001 stands second, so the new password has to be placed by client number and
  // not by position; the row of 10002 must stay as it was.
  model.AgentClients = {"10002|B|p2|", "10001|A|123456|"};
  Type("123456", "654321", "654321");
  ASSERT_TRUE(passwords.btnOkClick());
  EXPECT_EQ(LastFn(), 5101);
  EXPECT_EQ(Last(), "0||10001|0|123456|654321|7|");
  Answer(5101, "");
  EXPECT_EQ(op.TradePassword, "654321");
  EXPECT_EQ(model.AgentClients[1], "10001|A|654321|");
  EXPECT_EQ(model.AgentClients[0], "10002|B|p2|");
  EXPECT_TRUE(model.bank.password.newPassword.Text.empty());
}

TEST_F(PasswordPagesTest, FundPasswordFromThePageAndTheDialog) {
  // The page sends the old password as typed; it is not checked here.
  model.bank.password.fundPassword.Checked = true;
  Type("1", "2468", "2468");
  ASSERT_TRUE(passwords.btnOkClick());
  EXPECT_EQ(Last(), "0||10001|123456|1|2468|");
  // The message is shown trimmed, and a refused change leaves the stored fund password untouched.
  Answer(5103, "", '1', " wrong ");
  EXPECT_EQ(host.boxes.back(), "wrong");
  EXPECT_TRUE(op.FundPassword.empty());

  // The dialog checks the old one against the proven password and takes any new text.
  op.FundPassword = "888888";
  int focus = -1;
  // The focus result is the index of the field to return to: 0 for the old password, 2 for the
  // repeated one. Unlike the page, the dialog accepts letters, as abc shows.
  EXPECT_FALSE(passwords.MovePassConfirm({"111111", "abc", "abc"}, &focus));
  EXPECT_EQ(focus, 0);
  EXPECT_EQ(host.boxes.back(), "原调拨人密码错误！");
  EXPECT_FALSE(passwords.MovePassConfirm({"888888", "", ""}, &focus));
  EXPECT_EQ(host.boxes.back(), "新调拨人密码不能为空！");
  EXPECT_FALSE(passwords.MovePassConfirm({"888888", "abc", "abd"}, &focus));
  EXPECT_EQ(focus, 2);
  EXPECT_EQ(host.boxes.back(), "新调拨人密码两次输入不一致！");
  ASSERT_TRUE(passwords.MovePassConfirm({"888888", "abc", "abc"}));
  EXPECT_EQ(Last(), "0||10001|123456|888888|abc|");
  Answer(5103, "");
  // The accepted password replaces the proven one, so later requests carry abc.
  EXPECT_EQ(op.FundPassword, "abc");
  EXPECT_TRUE(model.bank.transfer.fundPassword.Text.empty());
  EXPECT_EQ(host.boxes.back(), "资金密码修改成功！");
}

// One transfer against the simulated back end: banks, proof, bank to futures, records.
class TransferAgainstTheBackEnd : public BankPagesTest, public testing::SimServing {
 protected:
  // The book gets the same server version as the page, so both sides work with the older layout.
  // The login is served directly, without the page, before any request of the test.
  TransferAgainstTheBackEnd() {
    sim::deltrex::BookSettings s;
    s.server_version = "20050101";
    book.Settings() = s;
    sim::deltrex::BuildDemoBook(book, "20261218", 1);
    sim::deltrex::Answer login = Serve(5100, "0||10001|||123456|6.1.3.0042|1|1|0|");
    EXPECT_EQ(login.error, '0') << login.message;
  }
  // Passes the packets the page has sent to the simulated back end and feeds each reply through
  // Answer, the same path the hand-written answers take.
  void Pump() {
    ServeSent(link.sent, [this](int fn, const std::string& body, char error, const std::string& message) {
      Answer(fn, body, error, message);
    });
  }
};

TEST_F(TransferAgainstTheBackEnd, BankToFutures) {
  sim::deltrex::Account* account = book.FindAccount(10001);
  ASSERT_NE(account, nullptr);
  double bankBefore = account->banks[0].balance;
  ASSERT_TRUE(bank.QueryBankAccounts());
  Pump();
  ASSERT_EQ(model.bank.transfer.accounts.Rows.size(), 2u);
  model.bank.transfer.fundPassword.Text = account->fund_password;
  ASSERT_TRUE(bank.ProveFundPassword());
  Pump();
  ASSERT_TRUE(model.bank.transfer.bank.Enabled);
  model.ActivePage = TradeView::BankTransfer;
  model.bank.transfer.amount.Text = "1000";
  // The confirmation differs by 5 units of 1/10000 and is accepted, yet exactly 1000 must leave
  // the bank balance.
  model.bank.transfer.amountAgain.Text = "1000.0005";
  ASSERT_TRUE(bank.ConfirmationExit());
  bank.btnBankReqClick();
  Pump();
  EXPECT_DOUBLE_EQ(account->banks[0].balance, bankBefore - 1000);
  EXPECT_NE(std::find(host.sounds.begin(), host.sounds.end(), 5), host.sounds.end());   // the bank sound
  ASSERT_TRUE(bank.QueryBankCurrents());
  Pump();
  SessionModel::List& records = model.bank.transfer.journal;
  ASSERT_EQ(records.Rows.size(), 1u);
  EXPECT_EQ(GetField(records.Rows[0], 3), G("银转期"));
}

}  // namespace
}  // namespace deltrex
