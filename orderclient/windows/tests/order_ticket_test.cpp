// The ticket form over the fake engine: its fields in the user's order, a submission from the
// fields, the collected input warnings, and the check boxes that show fields.
#include "orderclient/windows/order_ticket.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "orderclient/share/own_edits.h"
#include "orderclient/share/shared_ui.h"
#include "orderclient/share/tests/msg_box_answers.h"
#include "orderclient/windows/field_order.h"
#include "orderclient/windows/tests/ticket_fakes.h"
#include "orderclient/windows/testing/quiet_ticket_host.h"
#include "platform/messages.h"
#include "platform/testing/test_support.h"
#include "platform/text.h"

namespace corvord::ticket_test {
namespace {

// Keeps the captions of the actions the ticket asks for in place of running them, so that the lock
// test can check when the request came.
class RecordingHost : public testing::QuietTicketHost {
 public:
  std::vector<std::string> actions;
  void RunAction(const std::string& caption) override { actions.push_back(caption); }
};

class OrderTicketTest : public ::testing::Test {
 protected:
  // The user type, the contract and the field order file are put in place before the form is made,
  // as its layout depends on them. The file is written in GBK, and without a text no file is made.
  void Make(char userType, const std::string& fieldOrder = {}) {
    engine.userType = userType;
    engine.AddContract("SR605", '1');
    if (!fieldOrder.empty()) dir.Write(kFieldOrderFile, plat::Utf8ToGbk(fieldOrder));
    ticket = std::make_unique<TDownOrder_Form>(engine, prompter, timer, options, groups, host, dir.path());
  }
  std::vector<QWidget*> Inputs(int n) {
    std::vector<QWidget*> out;
    // Inputs are counted from 1 and not from 0.
    for (int i = 1; i <= n; ++i) out.push_back(ticket->GetNthInput(i));
    return out;
  }

  plat::testing::TempDir dir;
  FakeTicketEngine engine;
  ScriptedPrompter prompter;
  ManualTimer timer;
  TicketOptions options;
  BrtchGroupList groups;
  RecordingHost host;
  // Declared last and so destroyed first, while the engine, the timer, the host and the rest it
  // was built on still exist.
  std::unique_ptr<TDownOrder_Form> ticket;
};

TEST_F(OrderTicketTest, InputsFollowTheFieldOrderFile) {
  engine.protocol22 = false;
  Make('8', "合约代码\r\n买/卖\r\n委托数量\r\n委托价格\r\n开/平\r\n");
  auto& t = *ticket;
  EXPECT_EQ(Inputs(5), (std::vector<QWidget*>{t.ECode, t.EBs, t.EVol, t.EPrice, t.EOl}));
  EXPECT_EQ(t.GetNthInput(3), t.EVol);   // ActiveDownIndex 3
  EXPECT_EQ(t.GetLastInput(), t.EOl);
  // A number past the last input gives the form itself and not null.
  EXPECT_EQ(t.GetNthInput(6), &t);
  // The trigger fields take their place once the ticket is conditional.
  t.cbxIf->setChecked(true);
  t.cbxIfClick();
  // The two trigger fields are not in the file, so they are added behind the five that are, as
  // numbers 6 and 7.
  EXPECT_EQ(Inputs(7), (std::vector<QWidget*>{t.ECode, t.EBs, t.EVol, t.EPrice, t.EOl, t.ledTriggerCondition,
                                              t.ledTriggerMode}));
  EXPECT_FALSE(t.btnCover->isEnabled());
  // A non-trader without batch orders has no batch step fields in its list.
  EXPECT_EQ(t.FindFieldControl("数量增量"), t.panDxVol);
  EXPECT_EQ(std::count(t.FieldNames().begin(), t.FieldNames().end(), "数量增量"), 0);
}

// Binding the field list again puts the labelled edits back in the window colour; the other edits
// keep the quick-mode colour.
TEST_F(OrderTicketTest, RebindingTheFieldListWindowColoursTheLabelledEdits) {
  Make('8');
  auto& t = *ticket;
  const QColor window = t.palette().color(QPalette::Base);
  const QColor quick = t.palette().color(QPalette::Button);
  // With equal colours the checks below would prove nothing, so the test stops here in that case.
  ASSERT_NE(window, quick);
  t.cbkQuick->setChecked(true);
  t.cbkQuickClick();
  EXPECT_EQ(t.EBs->palette().color(QPalette::Base), quick);
  dir.Write(kDefaultFieldOrderFile, plat::Utf8ToGbk("合约代码\r\n买/卖\r\n"));
  ASSERT_TRUE(t.LoadDefaultFieldNames());
  // EBs had the quick colour just before, so its window colour comes from binding the list again.
  // EVol is the contrast that keeps the quick colour.
  for (QWidget* e : {t.EBs, t.EOl, t.ledTriggerCondition, t.ledCustomer, t.ECode})
    EXPECT_EQ(e->palette().color(QPalette::Base), window) << e->objectName().toStdString();
  EXPECT_EQ(t.EVol->palette().color(QPalette::Base), quick);
}

TEST_F(OrderTicketTest, SubmitsFromTheFieldsAndClearsTheDirection) {
  // User type 4 has the customer field and its own caption on the batch box; type 8 shows another
  // caption in a later test.
  Make('4');
  auto& t = *ticket;
  EXPECT_TRUE(t.ledCustomer->isVisibleTo(&t));
  EXPECT_TRUE(t.ckBrtch->isVisibleTo(&t));
  EXPECT_EQ(t.ckBrtch->text(), "批量&B");
  t.ECode->setText("SR605");
  t.SetDirect("1");
  t.SetOffset("1");
  t.EVol->setText("2");
  t.EPrice->setText("100");
  t.ledCustomer->setText("8001");
  t.btnEnterClick("btnEnter");
  ASSERT_EQ(engine.sent.size(), 1u);
  EXPECT_EQ(engine.sent[0].Str(29), "1");
  // After a sent order the direction is blank in the field and in GetDirect, so the next order
  // cannot go out until a side is chosen again.
  EXPECT_EQ(t.EBs->text(), "");
  EXPECT_EQ(t.GetDirect(), '\0');
}

// Shanghai and Dalian register lower-case codes, while the ticket upper-cases what is typed: the
// contract is found all the same and the order carries the code as the exchange registered it.
TEST_F(OrderTicketTest, ALowerCaseContractTypedInAnyCaseGoesOutAsRegistered) {
  Make('8');
  // Added when the ticket already exists: the contract has to be found at the time of typing and
  // sending and not from a list made at the start.
  engine.AddContract("cu2701", '3');
  auto& t = *ticket;
  // Typed key by key, because the upper-casing under test happens on key input.
  for (QChar c : QString("cu2701")) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(t.ECode, &press);
  }
  EXPECT_EQ(t.ECode->text(), "CU2701");
  t.SetDirect("1");
  t.SetOffset("1");
  t.EVol->setText("1");
  t.EPrice->setText("70000");
  t.btnEnterClick("btnEnter");
  ASSERT_EQ(engine.sent.size(), 1u) << prompter.told.size();
  // The field shows CU2701, yet the order carries the code and the exchange as AddContract
  // registered them, cu2701 and 3.
  EXPECT_EQ(engine.sent[0].Str(18), "cu2701");
  EXPECT_EQ(engine.sent[0].Str(10), "3");
}

TEST_F(OrderTicketTest, InputErrorsShowInOneWarning) {
  Make('8');
  testing::MsgBoxAnswers boxes;
  ticket->btnEnterClick("btnEnter");
  // One box for all the errors: the texts on direction and offset have to be in the same message,
  // and nothing may be sent.
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_EQ(boxes.last().kind, kMsgWarning);
  EXPECT_NE(boxes.last().text.find("买卖不能为空"), std::string::npos);
  EXPECT_NE(boxes.last().text.find("开平不能为空"), std::string::npos);
  EXPECT_TRUE(engine.sent.empty());
}

TEST_F(OrderTicketTest, FieldsBehaveAsTyped) {
  Make('8');
  auto& t = *ticket;
  EXPECT_EQ(t.ckBrtch->text(), "批次&B");
  // Sends a single key press straight to a field. The volume checks pass 0 as the key, so there
  // the text alone decides.
  auto type = [](QWidget* w, int key, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(w, &press);
  };
  type(t.EBs, Qt::Key_B, "b");
  EXPECT_EQ(t.EBs->text(), "买入");
  // Neither an unknown letter nor a backspace changes the direction: the field holds a whole
  // choice and is not edited by the character.
  type(t.EBs, Qt::Key_X, "x");
  type(t.EBs, Qt::Key_Backspace, "\b");
  EXPECT_EQ(t.EBs->text(), "买入");
  // What the volume has no use for never reaches it; the hint says why at once.
  for (const char* c : {"1", "a", "2", ".", "中", "-"}) type(t.EVol, 0, c);
  EXPECT_EQ(t.EVol->text(), "12");
  EXPECT_NE(t.EHint->text().indexOf("委托数量只能输入整数"), -1) << t.EHint->text().toStdString();
  type(t.EVol, Qt::Key_Backspace, "\b");
  EXPECT_EQ(t.EVol->text(), "1");
  t.EVol->setText("1");
  t.SetArrowKeys(true);
  type(t.EVol, Qt::Key_Up, {});
  EXPECT_EQ(t.EVol->text(), "2");
  // Setting the direction to sell also sets the trigger condition, here to <=.
  t.SetDirect("3");
  EXPECT_EQ(t.EBs->text(), "卖出");
  EXPECT_EQ(t.ledTriggerCondition->text(), "<=");
  t.SetOffset("2");
  t.SetOffset("9");   // not an offset: unchanged
  EXPECT_EQ(t.EOl->text(), "平今");
  // The modes are coded from 1 and the list items from 0, so mode 2 is item 1.
  t.SetTriggerMode('2');
  EXPECT_EQ(t.ledTriggerMode->currentIndex(), 1);

  t.sedVolMultiple->setText("1");
  t.Step(t.sedVolMultiple, true);
  EXPECT_EQ(t.sedVolMultiple->text(), "2");
  t.EVol->setText("1");
  t.Step(t.EVol, false);
  // The first step takes the volume from 1 to 0; the second has to stop there and not go to -1.
  t.Step(t.EVol, false);
  EXPECT_EQ(t.EVol->text(), "0");

  t.SetHintText("张三|甲‖", true);
  // The first text was set with true and is kept; this one, with false, is put behind it after a
  // space and does not replace it.
  t.SetHintText("可开:1", false);
  EXPECT_EQ(t.EHint->text(), "张三|甲‖ 可开:1");
  EXPECT_FALSE(t.Timer1->isActive());

  engine.closable[{'1', "8001", "SR605", true}] = 2;
  engine.closable[{'1', "8001", "SR605", false}] = 5;
  engine.openable = 7;
  // Clears the hint kept above. Otherwise the text expected below would still start with it.
  t.SetHintText(std::nullopt, false);
  // The ticket stands at sell with offset 2, so the closable volume is the one stored under true,
  // 2, and not the 5 under false.
  t.ShowAvailableVolume("SR605");
  EXPECT_EQ(t.EHint->text(), "可开:7  可平:2");
}

TEST_F(OrderTicketTest, IdleMinutesLockTheTerminalAndInputStartsThemAgain) {
  options.AutoLock = true;
  options.AutoLockSleep = 2;
  Make('8');
  auto& t = *ticket;
  plat::MSG other;
  other.message = plat::WM_TIMER;
  plat::MSG key;
  key.message = plat::WM_KEYDOWN;
  // A message that is no input starts the minute timer if it is not running. The test calls the
  // end of each minute itself, so nothing waits for real time.
  plat::RunPreDispatchHook(other);
  EXPECT_TRUE(t.timLockSleep->isActive());
  t.LockMinuteElapsed();
  EXPECT_FALSE(t.timLockSleep->isActive());
  plat::RunPreDispatchHook(other);
  // One of the two minutes has passed by now. The key press sets the count back to none, which is
  // why the next minute does not lock yet and only the one after it does.
  plat::RunPreDispatchHook(key);   // input in the last minute: the count starts again
  plat::RunPreDispatchHook(key);
  t.LockMinuteElapsed();
  plat::RunPreDispatchHook(other);
  EXPECT_TRUE(host.actions.empty());
  t.LockMinuteElapsed();
  EXPECT_EQ(host.actions, (std::vector<std::string>{"系统锁定"}));
}

}  // namespace
}  // namespace corvord::ticket_test
