// The transfer, scheduled-withdrawal and password pages inside the main window: their widgets
// on the pages, the lock lifted by the fund-password proof, the certificate re-check through the
// window's check, and the withdrawal dialog's cancel.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "onlinetrade/main/main_window.h"
#include "onlinetrade/main/tests/offline_window.h"
#include "onlinetrade/protocol/tests/session_fakes.h"
#include "onlinetrade/widgets/new_list.h"
#include "platform/testing/msgbox_recorder.h"
#include "platform/testing/test_support.h"
#include "platform/text.h"

namespace deltrex {
namespace {

// Drives a whole main window against a fake link. The fixture fills in the login results and opens
// the window; a test then acts on widgets or on the model, and reads back the packets the link
// collected and the message boxes recorded. Answers go straight into the window's packet handler,
// and SyncFromModel is called before the widgets are checked for what an answer changed. Literals
// here are UTF-8, so Chinese text meant for the model or an answer body passes through G first.
std::string G(std::string_view utf8) { return plat::Utf8ToGbk(utf8); }

class BankPagesWindow : public testing::OfflineWindowTest {
 protected:
  BankPagesWindow() : OfflineWindowTest("") {
    op.ClientName = G("张三");
    op.ServerVersion = "20050101";
    op.LoginFlag5 = true;
    Open();
  }
  // Gives 0 while nothing has been sent, since back() on an empty container is undefined; a test
  // expecting a real function number then fails instead of crashing.
  int LastFn() const { return link.sent.empty() ? 0 : testing::FakeLink::FunctionOf(link.sent.back()); }
  // The error character also picks the message: '0', the default, travels with an empty one, any
  // other character with "x".
  void Answer(int fn, std::string_view body, char error = '0') {
    window->HandleAnswerData(testing::AnswerPacket(fn, body, '2', ' ', '0', error, error == '0' ? "" : "x"), 0);
  }
  template <class W>
  W* Widget(const char* name) {
    return window->findChild<W*>(QString::fromUtf8(name));
  }
};

TEST_F(BankPagesWindow, PagesSitInTheMainWindow) {
  for (auto [widget, page] : {std::pair{"EdtClientMovePass", FramePage::BankTransfer}, std::pair{"btnBankReq", FramePage::BankTransfer},
                              std::pair{"EdtBaspeakFundBalance", FramePage::Services}, std::pair{"EdtOldPass", FramePage::Passwords}}) {
    ASSERT_NE(window->findChild<QWidget*>(QString::fromUtf8(widget)), nullptr) << widget;
    // isAncestorOf holds at any depth, so panels between the page and the field do not matter.
    EXPECT_TRUE(window->Page(page)->isAncestorOf(window->findChild<QWidget*>(QString::fromUtf8(widget)))) << widget;
  }
  for (auto [list, page] : {std::pair{FrameList::BankTransfers, FramePage::BankTransfer}, std::pair{FrameList::Appointments, FramePage::Services}}) {
    ASSERT_NE(window->List(list), nullptr) << ListObjectName(list);
    EXPECT_TRUE(window->Page(page)->isAncestorOf(window->List(list))) << ListObjectName(list);
  }
  for (const char* secret : {"EdtClientMovePass", "edtClientBankPass", "EdtOldPass", "EdtNewPass", "EdtNewPass2"})
    EXPECT_EQ(Widget<QLineEdit>(secret)->echoMode(), QLineEdit::Password) << secret;
}

TEST_F(BankPagesWindow, ProofUnlocksThePageAndTheCertificateIsCheckedAgain) {
  plat::testing::MessageBoxRecorder boxes;
  EXPECT_FALSE(Widget<QComboBox>("ComboBoxBankId")->isEnabled());
  Answer(5401, "1|6222000000000001|110101198001010011|" + G("工商银行") + "|1|0|0|0|0|0|0|0|0|\r\n");
  window->SyncFromModel();
  EXPECT_EQ(Widget<QComboBox>("ComboBoxBankId")->count(), 1);
  QLineEdit* fund = Widget<QLineEdit>("EdtClientMovePass");
  fund->setText("888888");
  // setText does not emit textEdited, so typing is imitated by emitting it by hand before Enter.
  Q_EMIT fund->textEdited(fund->text());
  Q_EMIT fund->returnPressed();
  EXPECT_EQ(LastFn(), 5102);
  // An empty body with the default error '0' is the accepted proof; the bank box, disabled at the
  // start, is enabled after the next sync.
  Answer(5102, "");
  window->SyncFromModel();
  EXPECT_TRUE(Widget<QComboBox>("ComboBoxBankId")->isEnabled());
  EXPECT_TRUE(Widget<QPushButton>("btnBankReq")->isEnabled());
  EXPECT_EQ(op.FundPassword, "888888");

  // A key that names another owner stops the transfer.
  op.CertificateRequired = true;
  window->Bank().LoginCertificateText = "AB01";
  window->Bank().CertificateCheck = [] { return CertificateRecheck{true, "CD02"}; };
  window->Model().bank.transfer.amount.Text = window->Model().bank.transfer.amountAgain.Text = "10";
  // Counted just before the click, so the packets of the proof above do not blur the check that
  // AB01 against CD02 sends nothing.
  std::size_t sent = link.sent.size();
  Widget<QPushButton>("btnBankReq")->click();
  EXPECT_EQ(link.sent.size(), sent);
  ASSERT_GE(boxes.count(), 1u);
  EXPECT_EQ(boxes.last().text, "证书错误,请退出重新登录！");
  // With the key now naming AB01, equal to the login text, the same click goes through. The last
  // function was 5102 until here, so 5402 can only come from a new packet.
  window->Bank().CertificateCheck = [] { return CertificateRecheck{true, "AB01"}; };
  Widget<QPushButton>("btnBankReq")->click();
  EXPECT_EQ(LastFn(), 5402);
}

TEST_F(BankPagesWindow, CancelledFundPasswordDialogSendsNothing) {
  plat::testing::MessageBoxRecorder boxes;
  window->Model().BespeakBanks = {{"7", G("招商银行"), "6225000000000007"}, {}};
  SessionModel::List& list = window->Model().bank.withdrawal.list;
  list.Rows = {"20261201|x|500|20261218|0|s|r|SN1|7|1|20261218|3|"};
  list.Selected = 0;
  // Fills in a password and still returns false, so the test shows that the return value decides
  // and not the text left in the entry.
  window->Bank().EnterFundPass = [](FundPassEntry& e) {
    e.Password = "654321";
    return false;
  };
  std::size_t sent = link.sent.size();
  window->Bank().Withdrawal().BtnBaspeakFundClick();
  EXPECT_EQ(link.sent.size(), sent);
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_EQ(boxes.last().text, "请输入资金密码！");
}

// Enter walks the reservation form from the bank list on, the lists and the date included; a
// double click on a reservation draws against it.
TEST_F(BankPagesWindow, TheReservationFormTakesEnterAndTheListADoubleClick) {
  // Each pair is a separate hop that starts with its own setFocus, so the pairs need not join into
  // one chain.
  for (auto [from, to] : {std::pair{"cbbFundPreBankList", "cbbFundPretype"}, std::pair{"cbbFundPretype", "EdtBaspeakFundBalance"},
                          std::pair{"DtpBaspeakFundPreDate", "EdtBaspeakFundRemark"}}) {
    QWidget* field = window->findChild<QWidget*>(QString::fromUtf8(from));
    ASSERT_NE(field, nullptr) << from;
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Return);
    // The window's focusWidget() is the child last given focus, which does not depend on the
    // window being active on the desktop.
    ASSERT_NE(window->focusWidget(), nullptr) << from;
    EXPECT_EQ(window->focusWidget()->objectName().toStdString(), to) << from;
  }

  plat::testing::MessageBoxRecorder boxes;
  window->Model().BespeakBanks = {{"7", G("招商银行"), "6225000000000007"}, {}};
  const std::string row = "20261201|x|500|20261218|0|s|r|SN1|7|1|20261218|3|";
  // The same row goes into the model and the list widget, so index 0 means the same reservation in
  // both.
  window->Model().bank.withdrawal.list.Rows = {row};
  TCustomNewList* list = window->List(FrameList::Appointments);
  list->ClearLines();
  list->AddLines({row});
  list->SelectRow(0);
  int asked = 0;
  // Holds the counter by reference, so it may run only while this test body is alive.
  window->Bank().EnterFundPass = [&](FundPassEntry&) {
    ++asked;
    return false;
  };
  emit list->doubleClicked(list->model()->index(0, 0));
  // Exactly one: a double click wired twice would ask twice.
  EXPECT_EQ(asked, 1);
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_EQ(boxes.last().text, "请输入资金密码！");
}

}  // namespace
}  // namespace deltrex
