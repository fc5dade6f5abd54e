// The transfer page of the main window over the simulated "2006" back end, typed into as the
// trader types: each direction shows the one password it needs, a typed fund password is proven
// before the transfer goes, the outcome stays readable through the re-reads, and no password or
// stale capital amount stays behind.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <string>
#include <vector>

#include "onlinetrade/main/main_window.h"
#include "onlinetrade/main/tests/window_back_end.h"
#include "onlinetrade/protocol/new_function.h"
#include "platform/testing/msgbox_recorder.h"
#include "platform/text.h"

namespace deltrex {
namespace {

class TransferPageWindow : public ::testing::Test, protected testing::WindowBackEnd {
 protected:
  template <class W>
  W* Widget(const char* name) {
    return window->findChild<W*>(QString::fromUtf8(name));
  }
  void Type(const char* name, const char* text, bool enter) {
    auto* e = Widget<QLineEdit>(name);
    ASSERT_NE(e, nullptr) << name;
    QTest::keyClicks(e, QString::fromUtf8(text));
    if (enter) QTest::keyClick(e, Qt::Key_Return);
  }
  void Choose(int direction) {
    auto* combo = Widget<QComboBox>("ComboBoxBusinFlag");
    combo->setCurrentIndex(direction);
    Q_EMIT combo->activated(direction);
    Pump();
    window->SyncFromModel();
  }
  void Confirm() {
    Widget<QPushButton>("btnBankReq")->click();
    Pump();
    window->SyncFromModel();
  }
  std::vector<int> SentSince(std::size_t from) const {
    std::vector<int> fns;
    for (std::size_t i = from; i < link.sent.size(); ++i) fns.push_back(testing::FakeLink::FunctionOf(link.sent[i]));
    return fns;
  }
  // The window with the transfer page in front, its first queries answered.
  TfrmMain& OpenTransferPage() {
    TfrmMain& w = OpenWithEveryPage();
    EXPECT_TRUE(testing::BringToFront(w.Page(FramePage::BankTransfer)));
    Pump();
    w.SyncFromModel();
    return w;
  }
  std::string Text(const char* name) { return Widget<QLineEdit>(name)->text().toStdString(); }
  double BankBalance() { return book.FindAccount(10001)->banks[0].balance; }

  testing::UnhurriedClock clock;
};

TEST_F(TransferPageWindow, FuturesToBankProvesTheFundPasswordFirstAndLeavesNoSecretBehind) {
  plat::testing::MessageBoxRecorder boxes;
  TfrmMain& w = OpenTransferPage();
  // 银转期, the first direction, asks for the bank's password only.
  EXPECT_TRUE(Widget<QLineEdit>("EdtClientMovePass")->isHidden());
  EXPECT_FALSE(Widget<QLineEdit>("edtClientBankPass")->isHidden());

  Choose(1);   // 02 期转银
  ASSERT_FALSE(Widget<QLineEdit>("EdtClientMovePass")->isHidden());
  EXPECT_TRUE(Widget<QLineEdit>("edtClientBankPass")->isHidden());
  Type("EdtZzBalance", "10", true);
  EXPECT_EQ(Text("EdtTotalLimitedChN"), plat::GbkToUtf8(MoneyToChineseText(10)));
  Type("EdtZzBalance", "0", false);   // 100 now: the capital form of 10 is gone
  EXPECT_EQ(Text("EdtTotalLimitedChN"), "");
  QTest::keyClick(Widget<QLineEdit>("EdtZzBalance"), Qt::Key_Return);
  EXPECT_EQ(Text("EdtTotalLimitedChN"), plat::GbkToUtf8(MoneyToChineseText(100)));
  Type("EdtZzBalance2", "100", true);
  Type("EdtClientMovePass", "654321", false);

  const double before = BankBalance();
  std::size_t from = link.sent.size();
  Confirm();
  std::vector<int> sent = SentSince(from);
  ASSERT_GE(sent.size(), 2u);
  EXPECT_EQ(sent[0], 5102);
  EXPECT_EQ(sent[1], 5402);
  EXPECT_DOUBLE_EQ(BankBalance(), before + 100);
  EXPECT_EQ(GetField(testing::FakeLink::BodyOf(link.sent[from + 1]), 4), "654321");
  // The re-reads the transfer caused leave its outcome on the line.
  EXPECT_TRUE(std::count(sent.begin(), sent.end(), 5403) && std::count(sent.begin(), sent.end(), 5300));
  EXPECT_EQ(w.StatusText(), "转帐请求发送成功！");
  for (const char* emptied : {"EdtClientMovePass", "edtClientBankPass", "EdtZzBalance", "EdtZzBalance2", "EdtTotalLimitedChN"})
    EXPECT_EQ(Text(emptied), "") << emptied;
  EXPECT_EQ(boxes.count(), 0u);

  // The proven password serves the next transfer; a wrong one typed is proven and refused.
  Type("EdtZzBalance", "50", true);
  Type("EdtZzBalance2", "50", true);
  from = link.sent.size();
  Confirm();
  EXPECT_EQ(SentSince(from).front(), 5402);
  EXPECT_DOUBLE_EQ(BankBalance(), before + 150);
  Type("EdtZzBalance", "50", true);
  Type("EdtZzBalance2", "50", true);
  Type("EdtClientMovePass", "111111", false);
  from = link.sent.size();
  Confirm();
  sent = SentSince(from);
  EXPECT_EQ(sent, std::vector<int>{5102});
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_EQ(boxes.last().text, "客户资金密码校验失败：资金密码错误");
  EXPECT_EQ(Text("EdtClientMovePass"), "");
  EXPECT_DOUBLE_EQ(BankBalance(), before + 150);
}

TEST_F(TransferPageWindow, BankToFuturesTakesTheBankPasswordAndForgetsIt) {
  plat::testing::MessageBoxRecorder boxes;
  TfrmMain& w = OpenTransferPage();
  const double before = BankBalance();
  Type("edtClientBankPass", "9999", false);
  Type("EdtZzBalance", "200", true);
  Type("EdtZzBalance2", "200", true);
  const std::size_t from = link.sent.size();
  Confirm();
  ASSERT_FALSE(SentSince(from).empty());
  EXPECT_EQ(SentSince(from).front(), 5402);
  const std::string body = testing::FakeLink::BodyOf(link.sent[from]);
  EXPECT_EQ(GetField(body, 4), "");   // no fund password where the bank's decides
  EXPECT_EQ(GetField(body, 5), "9999");
  EXPECT_DOUBLE_EQ(BankBalance(), before - 200);
  EXPECT_EQ(w.StatusText(), "转帐请求发送成功！");
  EXPECT_EQ(Text("edtClientBankPass"), "");
  EXPECT_EQ(boxes.count(), 0u);
}

// A refused amount is marked for a new check: moving on to the confirmation judges it again and
// keeps the focus on it; each move judges it once, and a mended amount lets the trader on.
TEST_F(TransferPageWindow, ARefusedAmountIsJudgedAgainWhenTheTraderMovesPastIt) {
  plat::testing::MessageBoxRecorder boxes;
  TfrmMain& w = OpenWithEveryPage();
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  ASSERT_TRUE(testing::BringToFront(w.Page(FramePage::BankTransfer)));
  Pump();
  w.SyncFromModel();
  ASSERT_TRUE(w.Page(FramePage::BankTransfer)->isVisible());
  auto* amount = Widget<QLineEdit>("EdtZzBalance");
  auto* again = Widget<QLineEdit>("EdtZzBalance2");
  amount->setFocus();
  Type("EdtZzBalance", "1x", true);
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_EQ(boxes.last().text, "金额输入非法！");
  EXPECT_EQ(QApplication::focusWidget(), amount);

  again->setFocus();
  ASSERT_EQ(boxes.count(), 2u);
  EXPECT_EQ(boxes.last().text, "金额输入非法！");
  EXPECT_EQ(QApplication::focusWidget(), amount);

  amount->clear();
  Type("EdtZzBalance", "100", true);
  EXPECT_EQ(boxes.count(), 2u);
  EXPECT_EQ(QApplication::focusWidget(), again);
  EXPECT_EQ(Text("EdtTotalLimitedChN"), plat::GbkToUtf8(MoneyToChineseText(100)));
  w.SyncFromModel();
  EXPECT_EQ(boxes.count(), 2u);
}

}  // namespace
}  // namespace deltrex
