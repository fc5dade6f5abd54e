// The general ticket's window: order-type changes, the submission through the checks, the batch
// check box, the keys of the direction and order-type fields, and its place in [组合窗口].
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

#include "orderclient/share/global.h"
#include "orderclient/share/own_edits.h"
#include "orderclient/share/tests/msg_box_answers.h"
#include "orderclient/windows/general_ticket.h"
#include "orderclient/windows/tests/general_fakes.h"
#include "orderclient/windows/ticket_board_port.h"
#include "platform/profile.h"
#include "platform/testing/test_support.h"

namespace corvord {
namespace {

using general_test::FakeGeneralEngine;
using general_test::ManualScheduler;
using general_test::ScriptedPrompter;

// Opens the real window on a fake engine, a temporary Config.ini and scripted prompts. The tests
// call the window's handlers directly and read the result from its fields, the recorded message
// boxes and the packages sent.
class GeneralTicket : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = Global().Config;
    // The code fields are upper case.
    engine_.contracts = {"CU2601", "CU2603"};
    engine_.pairs = {"CU2601/CU2603"};
  }
  void TearDown() override {
    // The pointer clears itself when the window is freed by its own close, so this deletes just a
    // window that is still there. It happens here because the window uses the fakes, which are
    // destroyed after TearDown.
    if (form_) delete form_.data();
    Global().Config = saved_;
  }
  // The window reads its saved keys while it is built, so a test that needs a certain Config.ini
  // has to write it before calling this.
  TCmbDownOrder_Form& Open() {
    form_ = new TCmbDownOrder_Form(engine_, dir_ / "Config.ini", host_, nullptr, &prompter_, &scheduler_);
    return *form_;
  }
  // Delivers the key straight to the widget and returns when it is handled, so neither a visible
  // window nor the focus is needed.
  static void Key(QWidget* w, int key, const char* text) {
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, QString::fromUtf8(text));
    QApplication::sendEvent(w, &e);
  }
  // The type comes first, and its change handler is called by hand, because that handler enables
  // fields and may overwrite the price; a price filled in earlier could be lost.
  void FillLimitOrder(TCmbDownOrder_Form& f) {
    f.EOrderType->setEditText("1");
    f.EOrderTypeChange();
    f.ECode1->setText("cu2601");
    f.SetDirect("1");
    f.SetOffset("1");
    f.EPrice->setText("70000");
    f.EVol->setText("2");
  }

  // Every box of a test is answered and recorded.
  testing::MsgBoxAnswers boxes_;
  TConfig saved_;
  plat::testing::TempDir dir_;
  FakeGeneralEngine engine_;
  ScriptedPrompter prompter_;
  ManualScheduler scheduler_;
  GeneralTicketHost host_;
  QPointer<TCmbDownOrder_Form> form_;
};

// One row per order type, with the fields it leaves enabled and the price text it forces. All
// types run on the same window, so a field disabled by one row must come back in a later one.
TEST_F(GeneralTicket, OrderTypesEnableTheirFields) {
  TCmbDownOrder_Form& f = Open();
  struct {
    const char* type;
    bool price, stop, code2, offset;
    const char* priceText;   // nullptr: left as typed
  } cases[] = {
      {"1", true, false, false, true, nullptr}, {"2", false, false, false, true, "0"},
      {"3", true, true, false, true, nullptr},  {"4", true, false, true, true, nullptr},
      {"5", false, false, true, false, ""},     {"6", false, false, false, false, ""},
      {"7", true, true, false, true, nullptr},  {"8", true, false, true, true, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    // A fresh price for every row shows whether the type touches it: type 2 turns 123 into 0,
    // types 5 and 6 empty it, and the others keep it.
    f.EPrice->setText("123");
    f.EOrderType->setEditText(c.type);
    f.EOrderTypeChange();
    EXPECT_EQ(f.EPrice->isEnabled(), c.price);
    EXPECT_EQ(f.EStopLosePrice->isEnabled(), c.stop);
    EXPECT_EQ(f.ECode2->isEnabled(), c.code2);
    EXPECT_EQ(f.EOl->isEnabled(), c.offset);
    // A field's caption goes grey with it, so no enabled caption names a field that takes nothing.
    for (QLabel* caption : f.findChildren<QLabel*>())
      if (caption->buddy() == f.ECode2 || caption->buddy() == f.EOl) {
        EXPECT_EQ(caption->isEnabled(), caption->buddy()->isEnabled()) << caption->text().toStdString();
      }
    if (c.priceText) {
      EXPECT_EQ(f.EPrice->text().toStdString(), c.priceText);
    }
  }
  // Types 3 and 7 share the stop price field, and its caption tells them apart.
  f.EOrderType->setEditText("7");
  f.EOrderTypeChange();
  EXPECT_EQ(f.lbStopLose->text().toStdString(), "止赢价格");
  EXPECT_FALSE(f.EMatchCondition->isEnabled());   // locked by types 5 and 6
}

// The code typed in lower case goes out as CU2601. After the send the direction is empty, which
// the checks refuse, so a second submission needs a newly chosen direction.
TEST_F(GeneralTicket, SubmitSendsTheTicketsOrderAndClearsTheDirection) {
  TCmbDownOrder_Form& f = Open();
  f.SetCustomer("A2");
  FillLimitOrder(f);
  f.btnEnterClick(kSubmitNormal);
  EXPECT_EQ(boxes_.count(), 0u) << (boxes_.count() ? boxes_.last().text : "");
  ASSERT_EQ(engine_.packages.size(), 1u);
  const auto& p = engine_.packages[0];
  EXPECT_EQ(p.At(8), "A2");
  EXPECT_EQ(p.At(18), "CU2601");
  EXPECT_EQ(p.At(30), "70000");
  EXPECT_EQ(p.At(37), "2");
  EXPECT_EQ(f.GetDirect(), '\0');
}

TEST_F(GeneralTicket, FailedChecksShowOneWarningAndSendNothing) {
  // Type B cannot be typed into the field, so the saved file is the way it gets into the ticket.
  plat::IniWriteString(dir_ / "Config.ini", "组合窗口", "OrderType", "B");
  TCmbDownOrder_Form& f = Open();
  EXPECT_EQ(f.OrderTypeCode(), 'B');
  f.SetCustomer("A1");
  f.ECode1->setText("cu2601");
  f.SetDirect("1");
  f.SetOffset("1");
  f.EVol->setText("1");
  f.btnEnterClick(kSubmitNormal);
  ASSERT_EQ(boxes_.count(), 1u);
  EXPECT_NE(boxes_.last().text.find("定单类型错误"), std::string::npos);
  EXPECT_TRUE(engine_.packages.empty());
}

// The reference account has ratio 5, so a total of 0 would give every member 0. The ticket must
// stop at the check with one box and then accept 10 on the same window, giving A2 its 10 x 7 / 5 =
// 14.
TEST_F(GeneralTicket, BatchTotalOfZeroIsRefusedBeforeTheSplit) {
  engine_.groups["G1"] = {"G1", "A1", {{"A1", true, 5}, {"A2", true, 7}}};
  TCmbDownOrder_Form& f = Open();
  // Shown and activated because the test later asks which field has the focus.
  f.show();
  QApplication::setActiveWindow(&f);
  FillLimitOrder(f);
  f.ckBrtch->setChecked(true);
  f.ckBrtchClick();
  EXPECT_EQ(f.lbUserNo->text().toStdString(), "批量组号");
  EXPECT_EQ(f.ledUserNo->text().toStdString(), "G1");   // the one group
  // Choosing the group also makes its reference account the current one.
  EXPECT_EQ(engine_.current, "A1");
  f.EVol->setText("0");
  f.btnEnterClick(kSubmitNormal);
  ASSERT_EQ(boxes_.count(), 1u);
  EXPECT_NE(boxes_.last().text.find("委托数量不能为零或空"), std::string::npos);
  // The faulty field named by the check gets the focus, ready for a new value.
  EXPECT_EQ(f.focusWidget(), f.EVol);
  EXPECT_TRUE(engine_.packages.empty());
  f.EVol->setText("10");
  f.btnEnterClick(kSubmitNormal);
  ASSERT_EQ(engine_.packages.size(), 2u);
  EXPECT_EQ(engine_.packages[1].At(37), "14");
}

TEST_F(GeneralTicket, DirectionAndOrderTypeKeys) {
  TCmbDownOrder_Form& f = Open();
  Key(f.EBs, Qt::Key_S, "s");
  EXPECT_EQ(f.GetDirect(), '3');
  // A key without a meaning leaves both the direction and the shown text as they were; it neither
  // clears them nor appears in the field.
  Key(f.EBs, Qt::Key_X, "x");
  EXPECT_EQ(f.GetDirect(), '3');
  EXPECT_TRUE(f.EBs->text() == QString::fromUtf8("卖出"));
  Key(f.EOl, Qt::Key_2, "2");
  EXPECT_EQ(f.GetOffset(), '2');
  QLineEdit* typeEdit = f.EOrderType->lineEdit();
  Key(typeEdit, Qt::Key_2, "2");
  EXPECT_EQ(f.OrderTypeCode(), '2');
  Key(typeEdit, Qt::Key_B, "b");   // B and C are never typed
  EXPECT_EQ(f.OrderTypeCode(), '2');
  // Type 9 needs a spread engine, and the fake has none here, so the key is ignored and type 2
  // stays.
  Key(typeEdit, Qt::Key_9, "9");   // no spread engine
  EXPECT_EQ(f.OrderTypeCode(), '2');
}

// Saved options reach an open ticket: its own keys, the close-today adaptation among them.
TEST_F(GeneralTicket, ReloadOptionsReadsTheTicketsKeysAgain) {
  TCmbDownOrder_Form& f = Open();
  EXPECT_FALSE(f.Sender().Options().CloseTodayAdaptive);
  // Writing the file alone does not change the open ticket; ReloadOptions has to be called for the
  // sender to see the new values.
  plat::IniWriteInt(dir_ / "Config.ini", "下单设置", "平今平昨自适应", 1);
  plat::IniWriteString(dir_ / "Config.ini", "下单设置", "开平今", "T");
  f.ReloadOptions();
  EXPECT_TRUE(f.Sender().Options().CloseTodayAdaptive);
  EXPECT_EQ(f.Sender().Options().CloseTodayKey, "T");
}

// The two position keys are stored crosswise and must stay so in both directions, or saved
// positions would be read back mirrored. Left 120 becomes y and Top 40 becomes x; after the move
// to x 60, y 90 the file holds Left 90 and Top 60.
TEST_F(GeneralTicket, GeometryKeepsTheSwappedLeftAndTopKeys) {
  const std::string ini = dir_ / "Config.ini";
  plat::IniWriteInt(ini, "组合窗口", "Left", 120);   // the top
  plat::IniWriteInt(ini, "组合窗口", "Top", 40);     // the left
  plat::IniWriteInt(ini, "组合窗口", "高度", 400);
  plat::IniWriteInt(ini, "组合窗口", "Width", 220);
  TCmbDownOrder_Form& f = Open();
  EXPECT_EQ(f.y(), 120);
  EXPECT_EQ(f.x(), 40);
  EXPECT_EQ(f.height(), 400);
  f.show();
  f.move(60, 90);
  f.EOrderType->setEditText("8");
  f.close();   // frees the window
  // The close only schedules the deletion, and no event loop runs in a test, so the deferred
  // deletes are delivered by hand.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(form_.isNull());
  EXPECT_EQ(plat::IniGetInt(ini, "组合窗口", "Left", 0), 90);
  EXPECT_EQ(plat::IniGetInt(ini, "组合窗口", "Top", 0), 60);
  EXPECT_EQ(plat::IniGetString(ini, "组合窗口", "OrderType", ""), "8");
}

// IsHotKeyChar tells whether a character is kept from the field as a hot key. A minus is let
// through for a spread price, which may be negative, when it would become the first character of
// the text.
TEST_F(GeneralTicket, MinusReachesThePriceOnlyForSpreadTypesAtItsStart) {
  TCmbDownOrder_Form& f = Open();
  f.show();
  QApplication::setActiveWindow(&f);
  f.EOrderType->setEditText("4");
  f.EOrderTypeChange();
  f.EPrice->setFocus();
  f.EPrice->clear();
  EXPECT_FALSE(f.IsHotKeyChar('-'));
  EXPECT_TRUE(f.IsHotKeyChar('+'));
  f.EPrice->setText("-5");
  f.EPrice->setCursorPosition(0);
  // The cursor is at the start, but the text already begins with a minus, so a second one is not
  // let through.
  EXPECT_TRUE(f.IsHotKeyChar('-'));
  f.EPrice->selectAll();
  f.EPrice->setCursorPosition(0);
  // Selects backwards from position 2 to 0, which covers all of -5 with the cursor at the start.
  // Typing would replace the old minus, so a new one is allowed.
  f.EPrice->setSelection(2, -2);
  EXPECT_FALSE(f.IsHotKeyChar('-'));
  f.EOrderType->setEditText("1");
  f.EOrderTypeChange();
  f.EPrice->setFocus();
  f.EPrice->clear();
  // A plain limit price takes no minus, even in an empty field.
  EXPECT_TRUE(f.IsHotKeyChar('-'));
}

// Leaving the account field does one of two things. Outside a batch, 12 is padded at the front
// with 0 to six characters; in a batch the text is a group number, and G2 makes its reference A2
// current.
TEST_F(GeneralTicket, LeavingTheAccountPadsItOrTakesTheGroupsReference) {
  const std::string ini = dir_ / "Config.ini";
  plat::IniWriteInt(ini, "下单设置", "帐号补齐", 1);
  plat::IniWriteInt(ini, "下单设置", "帐号长度", 6);
  plat::IniWriteString(ini, "下单设置", "补充字符", "0");
  engine_.groups["G1"] = {"G1", "A3", {{"A3", true, 1}}};
  engine_.groups["G2"] = {"G2", "A2", {{"A2", true, 1}}};
  TCmbDownOrder_Form& f = Open();
  f.ledUserNo->setText("12");
  f.ledUserNoExit();
  EXPECT_EQ(f.ledUserNo->text().toStdString(), "000012");
  EXPECT_EQ(engine_.current, "000012");
  f.ckBrtch->setChecked(true);
  f.ckBrtchClick();
  EXPECT_TRUE(f.ledUserNo->text().isEmpty());   // two groups: the user types one
  f.ledUserNo->setText("G2");
  f.ledUserNoExit();
  EXPECT_EQ(engine_.current, "A2");
  f.ckBrtch->setChecked(false);
  f.ckBrtchClick();
  EXPECT_EQ(f.lbUserNo->text().toStdString(), "客户帐号");
  // Leaving batch mode shows the current account, here the reference taken from G2, and not the
  // group number typed before.
  EXPECT_EQ(f.ledUserNo->text().toStdString(), "A2");
}

// Kind 3 serves two types and the stop price decides: 5 gives stop-loss 3, and 0 gives take-profit
// 7. A kind without a row of its own, such as 42, falls back to the combination type 4.
TEST_F(GeneralTicket, SetOrderTypeMapsOrderKinds) {
  TCmbDownOrder_Form& f = Open();
  struct {
    int kind;
    double stop;
    char code;
  } cases[] = {{0, 0, '1'}, {1, 0, '2'}, {2, 0, '8'}, {3, 5, '3'}, {3, 0, '7'}, {7, 0, '4'},
               {101, 0, '5'}, {102, 0, '6'}, {250, 0, '9'}, {251, 0, 'A'}, {42, 0, '4'}};
  for (const auto& c : cases) {
    f.SetOrderType(c.kind, c.stop);
    EXPECT_EQ(f.OrderTypeCode(), c.code) << c.kind;
  }
}

// The boards and quick orders fill the ticket through its board adapter.
TEST_F(GeneralTicket, BoardAdapterFillsAndPlacesTheOrder) {
  TCmbDownOrder_Form& f = Open();
  f.SetCustomer("A2");
  GeneralTicketOnBoard board(f);
  board.SetOffset('1');
  board.SetVolume("3");
  board.SetDirect('3');
  board.SetLeg1("CU2601");
  board.SetLeg2("CU2603");
  board.SetPrice("-20");
  // Set last on purpose: the change handler runs here, enables leg 2 and must leave the values
  // already filled in, the negative price among them, untouched.
  board.SetOrderType(7);
  EXPECT_EQ(f.OrderTypeCode(), '4');
  EXPECT_FALSE(board.IsPlainOrderType());
  EXPECT_TRUE(board.Leg2Enabled()) << "the change event of the order type ran";
  EXPECT_EQ(board.Offset(), '1');
  EXPECT_EQ(f.GetDirect(), '3');
  EXPECT_EQ(board.DirectText(), f.EBs->text().toStdString());
  EXPECT_EQ(board.PriceText(), "-20");
  EXPECT_FALSE(board.QuickChecked());
  f.cbkQuick->setChecked(true);
  EXPECT_TRUE(board.QuickChecked());
  EXPECT_FALSE(board.IsActive()) << "a hidden ticket is not the active form";

  board.PlaceOrder("A2", "3");
  EXPECT_EQ(boxes_.count(), 0u) << (boxes_.count() ? boxes_.last().text : "");
  ASSERT_EQ(engine_.packages.size(), 1u);
  const auto& p = engine_.packages[0];
  EXPECT_EQ(p.At(18), "CU2601");
  EXPECT_EQ(p.At(20), "CU2603");
  EXPECT_EQ(p.At(21), "1") << "a normal submission";
  EXPECT_EQ(p.At(37), "3");

  // Kind 0 turns the ticket back into a plain limit order, and the same handler disables leg 2
  // again.
  board.SetOrderType(0);
  EXPECT_EQ(f.OrderTypeCode(), '1');
  EXPECT_TRUE(board.IsPlainOrderType());
  EXPECT_FALSE(board.Leg2Enabled());
  // A zero character empties the field instead of choosing a value.
  board.SetDirect('\0');
  board.SetOffset('\0');
  EXPECT_EQ(f.GetDirect(), '\0');
  EXPECT_EQ(board.Offset(), '\0');
}

TEST_F(GeneralTicket, LeavingDirectionOrOffsetEmptiesTheHint) {
  TCmbDownOrder_Form& f = Open();
  for (QLineEdit* field : {f.EBs, f.EOl}) {
    f.SetHintText("1-买进");
    // The focus event is sent directly to the field, so the hidden window's handler runs without a
    // real change of focus.
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(field, &out);
    EXPECT_EQ(f.EHint->toPlainText().toStdString(), "") << field->objectName().toStdString();
  }
  // The hint for the volume has to survive, because it describes the position and not the keys of
  // the field being left.
  f.SetHintText("总持仓:1 挂单:0 可平:1");
  QFocusEvent out(QEvent::FocusOut);
  QApplication::sendEvent(f.EVol, &out);
  EXPECT_NE(f.EHint->toPlainText().toStdString(), "") << "other fields leave the hint";
}

}  // namespace
}  // namespace corvord
