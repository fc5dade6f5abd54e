// The transfer window over a fake engine link: the two requests of the opening, the transfer
// checks and what each transfer sends, the records from replies and pushes, the code texts, the
// amount edit, the funds that can be moved, the failed-request handler and the package logs.
#include <gtest/gtest.h>

#include "orderclient/engine/data_module.h"
#include "orderclient/engine/msg_deal.h"
#include "orderclient/engine/package_logs.h"
#include "orderclient/engine/testing/quiet_hosts.h"
#include "orderclient/engine/tests/recording_ui.h"
#include "orderclient/share/tests/msg_box_answers.h"
#include "orderclient/windows/bank_transfer_window.h"
#include "orderclient/windows/list_window_kinds.h"
#include "orderclient/windows/tests/bank_fakes.h"
#include "orderclient/windows/tests/list_fakes.h"
#include "platform/files.h"
#include "platform/profile.h"

namespace corvord::list_test {
namespace {

// Fixture with one window over a recording link. The window sends its two opening requests when it
// is built, so link.sent holds two packages when a test starts. Replies are fed straight into
// ReceivePackage, user actions are the handlers called by hand, and the results are read from the
// link, the grid and the public control values.
class BankTest : public ListTest {
 protected:
  void SetUp() override {
    ListTest::SetUp();
    engine.userType = '8';
    link.errorFile = engine.style / "ErrorCode.dat";
    form = std::make_unique<TfrmBank>(engine, host, link);
    // Incoming records are shown only in the current window. A test that wants them kept back sets
    // this to null.
    host.current = form.get();
  }
  // The accounts of the code-67 replies, then the window shown.
  void OpenWithAccounts() {
    form->ReceivePackage(*AccountPackage("1", "6222020200112233"));
    form->ReceivePackage(*AccountPackage("4", "6227000011223344"));
    // This account is marked as not usable, so its bank must not appear in the list.
    form->ReceivePackage(*AccountPackage("5", "6222600000000000", "N"));
    form->DoShow();
    // Drops the opening requests, so that later checks see just what the test itself causes.
    link.sent.clear();
  }
  // Selects as a user would: the list is filled, the bank picked by name and its accounts loaded.
  // A name that is not listed leaves the previous choice. The direction is set without its change
  // handler, so no funds query goes out.
  void Choose(const std::string& bank, int direction) {
    form->cbBankNameDropDown();
    for (std::size_t i = 0; i < form->cbBankName.Items.size(); ++i)
      if (form->cbBankName.Items[i] == bank) form->cbBankName.ItemIndex = static_cast<int>(i);
    form->cbBankNameChange();
    form->cbTrType.ItemIndex = direction;
  }
  int RowOfKey(const std::string& key) { return RowOf(form->dxTreeList(), "dxKey", key); }
  std::string CellOf(int row, const char* column) {
    return form->dxTreeList().Cell(row, form->dxTreeList().ColumnByName(column));
  }

  FakeBankLink link;
  std::unique_ptr<TfrmBank> form;
};

TEST_F(BankTest, OpeningSendsAccountsThenRecordsWithEveryFieldInOrder) {
  ASSERT_EQ(link.sent.size(), 2u);
  // The expected order of the body fields. Record sorts by slot, so this compares the order in
  // which they were put into the package, not their numbers.
  const std::vector<int> body = {110, 15, 17, 20, 33, 21, 9, 28, 13, 29, 34, 8, 35, 14, 16, 37, 42, 44, 62, 63, 66, 102, 103, 104};
  const char* codes[] = {"67", "66"};
  for (int i = 0; i < 2; ++i) {
    const SentPackage& s = link.sent[i];
    EXPECT_EQ(s.group, 1);
    EXPECT_EQ(s.protocol, 0x2080);
    EXPECT_EQ(s[37], codes[i]);
    EXPECT_EQ(s[63], "0");
    EXPECT_EQ(s[9], "");
    EXPECT_EQ(s[13], "");
    EXPECT_EQ(s[20], "0");
    EXPECT_EQ(s[14], "888888") << "the session's trading password";
    EXPECT_EQ(s[8], "80001");
    EXPECT_EQ(s[16], "80001") << "no bank account yet: the login account stands for the name";
    EXPECT_EQ(s[66], "20261218");
    EXPECT_EQ(s[102], "093015");
    // The user header puts its own fields first, so the comparison takes the last 24 entries.
    const std::vector<int> tail(s.order.end() - static_cast<long>(body.size()), s.order.end());
    EXPECT_EQ(tail, body);
  }
  EXPECT_TRUE(link.sink) << "failed transfers reach the state line";
}

TEST_F(BankTest, ShowListsUsableBanksAndSelectsTheOnlyAccount) {
  OpenWithAccounts();
  EXPECT_EQ(form->cbBankName.Items, (std::vector<std::string>{"工商银行", "建设银行"}));
  Choose("工商银行", 0);
  EXPECT_EQ(form->cbBankAcc.Items, std::vector<std::string>{"6222020200112233"});
  EXPECT_EQ(form->cbBankAcc.ItemIndex, 0);
  EXPECT_TRUE(form->edBankPswEnabled);
  // This bank takes no password from the user, so the edit is disabled. Transfers from it carry
  // the placeholder instead.
  Choose("建设银行", 0);
  EXPECT_FALSE(form->edBankPswEnabled);
}

TEST_F(BankTest, TransferChecksAndWhatGoesOut) {
  // A null code marks a case that must be refused. Passwords are trimmed before the check and the
  // bank's one goes out trimmed. The last case shows that several faults are reported together,
  // joined by carriage returns, with the focus on the control of the first one.
  struct Case {
    const char* bank;
    int direction;
    const char* bankPsw;
    const char* fundPsw;
    const char* amount;
    // Sent: code, FID 63, FID 13. Refused: the box text and the focused control.
    const char* code;
    const char* sentAmount;
    const char* sentBankPsw;
    const char* box;
    const char* focus;
  } cases[] = {
      {"工商银行", 0, "135246", "888888", "100", "01", "100.00", "135246", nullptr, nullptr},
      {"工商银行", 0, " 135246 ", " 888888 ", "0.00", "01", "0.00", "135246", nullptr, nullptr},
      {"工商银行", 1, "", "888888", "12.5", "02", "12.50", "", nullptr, nullptr},
      {"建设银行", 0, "", "888888", "100", "01", "100.00", "BNKPSW7", nullptr, nullptr},
      {"工商银行", 0, "", "888888", "100", nullptr, nullptr, nullptr, "银行密码不能为空；", "edBankPsw"},
      {"工商银行", 0, "1", "888888", "0", nullptr, nullptr, nullptr, "转帐金额不能为零；", "edTrMoney"},
      {"工商银行", 0, "1", "888888", ".", nullptr, nullptr, nullptr, "请输入正确的转帐金额；", "edTrMoney"},
      {"工商银行", 0, "1", "88888", "100", nullptr, nullptr, nullptr, "资金密码错误；", "edMoneyPsw"},
      {"工商银行", -1, "", "x", "0", nullptr, nullptr, nullptr, "请选择正确的转帐方向；\r资金密码错误；\r转帐金额不能为零；",
       "cbTrType"},
  };
  // The window is opened once for the whole table. That works because the loop sets every input
  // again for each case.
  OpenWithAccounts();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.bank) + " " + c.amount + " " + c.fundPsw);
    // A new recorder for each case, so the counts below start from zero.
    testing::MsgBoxAnswers boxes;
    Choose(c.bank, c.direction);
    form->edBankPsw = c.bankPsw;
    form->edMoneyPsw = c.fundPsw;
    form->edTrMoney = c.amount;
    link.sent.clear();
    form->btnSendClick();
    if (c.code) {
      EXPECT_EQ(boxes.count(), 0u);
      ASSERT_EQ(link.sent.size(), 1u);
      EXPECT_EQ(link.sent[0][37], c.code);
      EXPECT_EQ(link.sent[0][63], c.sentAmount);
      EXPECT_EQ(link.sent[0][13], c.sentBankPsw);
      EXPECT_EQ(link.sent[0][9], form->cbBankAcc.Text());
      // This number was not typed in: it comes from field 19 of the account reply and goes out as
      // field 110, just as the name comes from its field 16.
      EXPECT_EQ(link.sent[0][110], "110101199001011234") << "the bank account's entry fills the request";
      EXPECT_EQ(link.sent[0][16], "张三");
      EXPECT_TRUE(form->edBankPsw.empty() && form->edMoneyPsw.empty()) << "no password outlives its transfer";
    } else {
      EXPECT_TRUE(link.sent.empty());
      ASSERT_EQ(boxes.count(), 1u);
      EXPECT_EQ(boxes.last().text, c.box);
      EXPECT_EQ(form->FocusedControl, c.focus);
    }
  }
}

TEST_F(BankTest, NoBankChosenIsRefused) {
  OpenWithAccounts();
  // The other inputs are valid, so the box must contain the bank message alone.
  form->cbBankName.ItemIndex = -1;
  form->cbTrType.ItemIndex = 1;
  form->edMoneyPsw = "888888";
  form->edTrMoney = "5";
  testing::MsgBoxAnswers boxes;
  form->btnSendClick();
  EXPECT_TRUE(link.sent.empty());
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_EQ(boxes.last().text, "请选择正确的转帐银行；");
}

TEST_F(BankTest, PushStartedAtTheBankIsKeyedByItsBankSerial) {
  OpenWithAccounts();
  form->ReceivePackage(*CashPackage("11", "B1", "B00000042", "", "02", "0000", 0x9080));
  // Organiser B1, code 11, bank 1 and the whole bank serial joined together. The futures serial is
  // empty for such a push, so it cannot identify the record.
  const std::string key = "B1111B00000042";
  const int row = RowOfKey(key);
  ASSERT_EQ(row, 0);
  EXPECT_EQ(CellOf(row, "dxOrganiger"), "银行");
  EXPECT_EQ(CellOf(row, "dxDirect"), "银行→期货");
  EXPECT_EQ(CellOf(row, "dxState"), "转帐成功");
  EXPECT_EQ(CellOf(row, "dxBankId"), "工商银行");
  EXPECT_EQ(CellOf(row, "dxDeviceId"), "网银转帐");
  EXPECT_EQ(CellOf(row, "dxDate"), "2026-12-18");
  EXPECT_EQ(CellOf(row, "dxTime"), "93015") << "a morning time without its leading zero stays";
  plat::TreeListCellDraw d;
  d.row = row;
  d.column = form->dxTreeList().ColumnByName("dxOrganiger");
  form->dxTreeList().onCustomDrawCell(d);
  // Colours have red in the lowest byte, so 0x0000FF is red and 0xFF0000 is blue.
  EXPECT_EQ(d.text, 0x0000FFu) << "red";
}

TEST_F(BankTest, TwoRepliesForOneTransferLeaveOneRowWithTheLaterState) {
  OpenWithAccounts();
  form->ReceivePackage(*CashPackage("01", "S0", "", "F00000007", "01"));
  // The second reply brings a bank serial that the first one lacked. The key is built from the
  // futures serial, so it stays the same and the row is updated.
  form->ReceivePackage(*CashPackage("01", "S0", "B9", "F00000007", "02"));
  ASSERT_EQ(form->dxTreeList().RowCount(), 1);
  EXPECT_EQ(CellOf(0, "dxKey"), "S0011010100007") << "organiser, code, bank, branch, last 5 of the serial";
  EXPECT_EQ(CellOf(0, "dxState"), "转帐成功");
  EXPECT_EQ(CellOf(0, "dxOrganiger"), "期货");
  plat::TreeListCellDraw d;
  d.column = form->dxTreeList().ColumnByName("dxOrganiger");
  form->dxTreeList().onCustomDrawCell(d);
  EXPECT_EQ(d.text, 0xFF0000u) << "blue";
  EXPECT_EQ(form->BankTrans()->RecordCount(), 1);
}

TEST_F(BankTest, RecordsReachTheGridOnlyWhileCurrentAndReloadOnShow) {
  OpenWithAccounts();
  // With no current window the records are kept but not drawn. DoShow then rebuilds the grid from
  // them, with the later record on top.
  host.current = nullptr;
  form->ReceivePackage(*CashPackage("02", "S0", "", "F00000001", "02"));
  form->ReceivePackage(*CashPackage("02", "S0", "", "F00000003", "02"));
  EXPECT_EQ(form->dxTreeList().RowCount(), 0);
  host.current = form.get();
  form->DoShow();
  EXPECT_EQ(ColumnTexts(form->dxTreeList(), "dxSecuser"), (std::vector<std::string>{"F00000003", "F00000001"}));
}

TEST_F(BankTest, ReturnCodeTextFromTheErrorFileOfTheRecordsBank) {
  // The file has a section for each bank name with the return codes as keys. A code that is not
  // found in the section of the record's bank is shown as it came, as with E777.
  ASSERT_TRUE(plat::IniWriteString(link.errorFile, "工商银行", "E001", "银行密码错"));
  OpenWithAccounts();
  form->ReceivePackage(*CashPackage("01", "S0", "", "F00000001", "03", "E001"));
  form->ReceivePackage(*CashPackage("01", "S0", "", "F00000002", "03", "E777"));
  form->ReceivePackage(*CashPackage("01", "S0", "", "F00000003", "03", "E001", 0x3080, "4"));
  EXPECT_EQ(CellOf(RowOf(form->dxTreeList(), "dxSecuser", "F00000001"), "dxMsg"), "银行密码错");
  EXPECT_EQ(CellOf(RowOf(form->dxTreeList(), "dxSecuser", "F00000002"), "dxMsg"), "E777");
  EXPECT_EQ(CellOf(RowOf(form->dxTreeList(), "dxSecuser", "F00000003"), "dxMsg"), "E001") << "another bank's section";
}

// Codes are trimmed and compared without regard to case, and a leading zero of a bank id is
// ignored. A code that is not in the table is returned unchanged, so the user still sees
// something.
TEST(BankTexts, CodeTables) {
  struct Case {
    BankTextKind kind;
    const char* code;
    const char* text;
  } cases[] = {
      {BankTextKind::Organiger, " b0 ", "银行"}, {BankTextKind::Organiger, "S1", "期货"},
      {BankTextKind::Organiger, "X9", "X9"},     {BankTextKind::Direct, "12", "期货→银行"},
      {BankTextKind::DeviceId, "B3", "自助柜转帐"}, {BankTextKind::State, "09", "不在服务时段"},
      {BankTextKind::State, "12", "12"},         {BankTextKind::BankId, "3", "农行总行"},
      {BankTextKind::BankId, "05", "交通银行"},  {BankTextKind::BankId, "6", "6"},
  };
  for (const Case& c : cases) EXPECT_EQ(TBankTrans::TableText(c.kind, c.code), c.text) << c.code;
  EXPECT_EQ(TBankTrans::BankIdOf("建设银行"), "4");
  // An unknown bank name maps to 0, the same bank id that the opening requests send when no bank
  // is chosen.
  EXPECT_EQ(TBankTrans::BankIdOf("招商银行"), "0");
}

// Eight digits are split 4-2-2 and six digits 2-2-2. Other lengths stay as they are, so 93015 is
// not misread as another time. Amounts must parse as a whole: 1.005e2 is 100.5 and becomes 100.50,
// while 1.2.3 gives an empty text.
TEST(BankTexts, FormatDateTextAndAmount) {
  EXPECT_EQ(TfrmBank::FormatDateText("20261218", '-'), "2026-12-18");
  EXPECT_EQ(TfrmBank::FormatDateText("093015", ':'), "09:30:15");
  EXPECT_EQ(TfrmBank::FormatDateText("93015", ':'), "93015");
  EXPECT_EQ(TfrmBank::FormatDateText("", ':'), "");
  EXPECT_EQ(TfrmBank::FormatAmount(" 100 "), "100.00");
  EXPECT_EQ(TfrmBank::FormatAmount("1.005e2"), "100.50");
  EXPECT_EQ(TfrmBank::FormatAmount("."), "");
  EXPECT_EQ(TfrmBank::FormatAmount("1.2.3"), "");
}

TEST_F(BankTest, AmountEditKeys) {
  struct Case {
    const char* text;
    char key;
    bool accepted;
  } cases[] = {{"0", '5', true},     {"12", '.', true},   {"12.", '.', false}, {"12.3", '4', true},
               {"12.34", '5', false}, {"12.34", '.', false}, {"12.34", '\b', true}, {"12", 'a', false},
               {"12", '-', false}};
  for (const Case& c : cases) {
    form->edTrMoney = c.text;
    // The key is judged against the text before it is added: one point at most and two digits
    // after it. Backspace passes even when the text is full.
    EXPECT_EQ(form->edTrMoneyKeyPress(c.key), c.accepted) << c.text << " + " << c.key;
  }
  form->edTrMoney = "  ";
  form->edTrMoneyChange();
  EXPECT_EQ(form->edTrMoney, "0");
}

TEST_F(BankTest, FundsThatCanBeMoved) {
  OpenWithAccounts();
  form->cbTrType.ItemIndex = -1;
  // Without a direction there is nothing to ask for, so the fields are reset and no package is
  // sent.
  form->cbTrTypeChange();
  EXPECT_EQ(form->edUseMoney, "0");
  EXPECT_EQ(form->lbState, "可转资金查询：");
  EXPECT_TRUE(link.sent.empty());

  Choose("建设银行", 0);
  form->edMoneyPsw = "888888";
  form->cbTrTypeChange();
  ASSERT_EQ(link.sent.size(), 1u);
  // The query code follows the direction: 31 for bank to futures and 32 for futures to bank. The
  // amount field stays empty because the amount is what is being asked for.
  EXPECT_EQ(link.sent[0][37], "31");
  EXPECT_EQ(link.sent[0][63], "");
  EXPECT_EQ(link.sent[0][13], "BNKPSW7");
  EXPECT_FALSE(form->edBankPswEnabled);

  PackagePtr reply = AllocatePackageHeld();
  reply->group = 1;
  reply->protocol = 0x3080;
  reply->PutField(37, "31");
  // The amount is trimmed before it is shown, and the return code from field 104 is added to the
  // state line.
  reply->PutField(63, " 5000.00 ");
  reply->PutField(104, "0000");
  reply->PutField(20, "4");
  form->ReceivePackage(*reply);
  EXPECT_EQ(form->edUseMoney, "5000.00");
  EXPECT_EQ(form->lbState, "可转资金查询：0000");

  Choose("工商银行", 1);
  // A typed bank password must not go out in this direction: the query carries the placeholder
  // although this bank does use a password.
  form->edBankPsw = "135246";
  form->cbTrTypeChange();
  EXPECT_FALSE(form->edBankPswEnabled) << "futures to bank asks no bank password";
  EXPECT_EQ(link.sent.back()[37], "32");
  EXPECT_EQ(link.sent.back()[13], "BNKPSW7");

  testing::MsgBoxAnswers boxes;
  form->edMoneyPsw = "1";
  form->cbTrTypeChange();
  // The count stays at the two queries sent before, so the wrong funds password stopped the third
  // one.
  EXPECT_EQ(link.sent.size(), 2u);
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_EQ(boxes.last().text, "资金密码错误；");
}

TEST_F(BankTest, FailedTransfersGoToTheStateLineUntilClosed) {
  int panels = 0;
  struct Host : FakeMainWindow {
    int* panels;
    // Adding the bool counts just the calls that show the panel, so hiding it leaves the count
    // alone.
    void SetDownPanelVisible(bool v) override { *panels += v; }
  } main;
  main.panels = &panels;
  // A second window on the same link takes over the failure handler from the fixture's window, so
  // the text below reaches this one.
  TfrmBank own(engine, main, link);
  ASSERT_TRUE(link.sink);
  link.sink("  银行帐号不存在 ");
  EXPECT_EQ(own.lbState, "银行帐号不存在");
  bool closed = false;
  own.OnClosed = [&] { closed = true; };
  // Closing takes back the handler, frees the transfer object, shows the panel once, saves the
  // grid layout and reports the close. The window object itself lives on, so it must cope with the
  // package that follows.
  own.FormClose();
  EXPECT_FALSE(link.sink);
  EXPECT_TRUE(closed);
  EXPECT_EQ(panels, 1);
  EXPECT_EQ(own.BankTrans(), nullptr);
  own.ReceivePackage(*CashPackage("01", "S0", "", "F1", "02"));   // dropped
  EXPECT_TRUE(plat::FileExists(engine.style / "BankcxGrid.Ini"));
}

TEST_F(BankTest, NotifierHandsPackagesOnlyWhileTheWindowExists) {
  ListNotifier n;
  // False tells the caller that nobody took the package.
  EXPECT_FALSE(n.ReceiveBankPackage(*CashPackage("01", "S0", "", "F1", "02")));
  n.bank = form.get();
  EXPECT_TRUE(n.ReceiveBankPackage(*CashPackage("01", "S0", "", "F1", "02")));
  EXPECT_EQ(form->BankTrans()->RecordCount(), 1);
}

TEST(BankPackageLogs, PasswordsNeverReachTheLogs) {
  plat::testing::TempDir dir;
  TPackageLogs logs(dir.path(), "7.0", 0x1234);
  logs.SetPackageLog(true, "80001");
  FakeBankLink link;
  {
    TBankTrans trans(link);   // the two requests of an opening
  }
  PackagePtr p = AllocatePackageHeld();
  p->group = 1;
  p->protocol = 0x2080;
  // Fields 13 and 14 carry the bank and the funds password in a transfer, so these are the two
  // values that must not be readable afterwards.
  p->PutField(13, "135246");
  p->PutField(14, "888888");
  p->PutField(37, "01");
  logs.LogPackage(*p, true);
  // The text form of the package is checked as well as the files, since it could end up in a log
  // by another way.
  const std::string text = p->ToString();
  EXPECT_EQ(text.find("135246"), std::string::npos);
  EXPECT_EQ(text.find("888888"), std::string::npos);
  // Logging is switched off before the files are read.
  logs.SetPackageLog(false, "80001");
  for (const auto& e : plat::ListDir(dir.path())) {
    // The files are searched as raw bytes, so a password would be found in a binary log as well as
    // in a text one.
    const auto bytes = plat::ReadFileBytes(dir / e.name);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->find("135246"), std::string::npos) << e.name;
    EXPECT_EQ(bytes->find("888888"), std::string::npos) << e.name;
  }
}

// One object plays both host roles that the data module asks for, which is why it is passed twice
// below. Every question of an upgrade is answered with no.
struct QuietHost : corvord::testing::QuietDataModuleHost, UpgradeHost {
  bool AskBeginUpgrade(const std::string&, const std::string&) override { return false; }
  bool CloseOtherInstances(const std::string&) override { return false; }
  void Message(const std::string&, int) override {}
  void InstallUpdate(const std::string&) override {}
};

TEST(DataModuleBankLinkTest, ReadsTheSessionSettingsAndRoutesFailures) {
  plat::testing::TempDir dir;
  ASSERT_TRUE(plat::IniWriteString(dir / "Config.ini", "系统设置", "ErrorFile", "BankErr.dat"));
  QuietHost host;
  testing::RecordingUi ui;
  TDM dm(host, host, ui, TDMOptions{dir.path(), false, false});
  dm.SetLogin("80001", '8');
  testing::QuietMsgDealTargets targets;
  TfrmMsgDeal deal(dm.Windows(), targets, ui);
  // Keeps the failure message below from making a sound.
  deal.SetBeep(nullptr);
  DataModuleBankLink link(dm, deal);
  EXPECT_EQ(link.LoginAccount(), "80001");
  EXPECT_EQ(link.ErrorCodeFile(), dm.DataFolder() + "BankErr.dat");
  EXPECT_EQ(link.BankPasswordPlaceholder(), kBankPasswordPlaceholderDefault);
  // The setting is changed after the link was built and the new value is returned at once, so it
  // is read from the file on each call and not cached.
  ASSERT_TRUE(plat::IniWriteString(dir / "Config.ini", "系统设置", kBankPasswordPlaceholderKey, "ABCDEFG"));
  EXPECT_EQ(link.BankPasswordPlaceholder(), "ABCDEFG");
  TCustomer c;
  c.Key = c.UserNO = "80001";
  c.UserName = "张三";
  dm.Tables().Customers.Store("80001", c);
  EXPECT_EQ(link.CustomerName("80001"), "张三");
  EXPECT_EQ(link.CustomerName("80002"), "");
  // The password is taken from the live session at the time of the call, so a change made after
  // the login is followed.
  dm.Receive().Session().LoginPassword = "654321";
  EXPECT_EQ(link.SessionPassword(), "654321") << "the password changed in this session";
  std::string got;
  link.SetFailedSink([&](const std::string& t) { got = t; });
  // The result says whether a handler took the failure text. With the handler removed, the same
  // path returns false and the text in got is left alone.
  EXPECT_TRUE(deal.OnRequestFailed(0x19080, "银行帐号不存在"));
  EXPECT_EQ(got, "银行帐号不存在");
  link.SetFailedSink(nullptr);
  EXPECT_FALSE(deal.OnRequestFailed(0x13080, "later")) << "nobody takes it once the window closed";
}

}  // namespace
}  // namespace corvord::list_test
