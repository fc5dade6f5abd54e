/*
 * Tests the program's own input widgets: a price edit with point rules, an edit that can block
 * pasting, a password edit, an edit with a drop-down panel, a combo box and a spin box. Input is
 * sent as synthetic Qt events, so keys, wheel and clipboard take the same path through the widgets
 * as a user's. In the price edit a maximum length and a number of integer digits together decide
 * where the point goes and which keys are refused. The panel tests cover placement both as a plain
 * calculation and on the real work area.
 */
#include "orderclient/share/own_edits.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QWheelEvent>

#include "platform/screen.h"
#include "platform/testing/test_support.h"

namespace corvord {
namespace {

void Key(QWidget& w, int qtKey, const QString& text = {}, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QKeyEvent e(QEvent::KeyPress, qtKey, mods, text);
  QCoreApplication::sendEvent(&w, &e);
}

// Qt's digit key codes run on from Key_0, so the digit's value is added to it. Other characters
// would give wrong codes.
void TypeDigits(QWidget& w, const QString& digits) {
  for (QChar c : digits) Key(w, Qt::Key_0 + (c.unicode() - '0'), QString(c));
}

TEST(TsEditTyping, IntegerPartFillsThenThePointOpensTheDecimals) {
  TsEdit e;
  e.setMaxLength(6);
  e.SetIntLength(3);
  // After "123" the 4 brings its own point and gives "123.4", the 5 makes "123.45", and the 6 is
  // refused because six characters are reached.
  TypeDigits(e, "123456");
  EXPECT_EQ(e.text(), "123.45");
}

TEST(TsEditTyping, DigitInsideTheIntegerPartPushesThePoint) {
  TsEdit e;
  e.setMaxLength(6);
  e.SetIntLength(3);
  e.setText("123.4");
  e.setCursorPosition(1);
  // The digit makes four integer digits, 1923.4, so the point moves one place left to keep three.
  TypeDigits(e, "9");
  EXPECT_EQ(e.text(), "192.34");
}

struct EditKeyCase {
  // Becomes part of the test's name, so it must be unique and hold nothing but letters, digits and
  // underscores.
  const char* name;
  QString text;
  int caret;
  int selLen;
  int qtKey;
  QString typed;
  QString expected;
};

class TsEditKeys : public ::testing::TestWithParam<EditKeyCase> {};

TEST_P(TsEditKeys, GiveTheText) {
  const EditKeyCase& c = GetParam();
  TsEdit e;
  e.setMaxLength(6);
  e.SetIntLength(3);
  e.setText(c.text);
  // A length of 0 means a bare caret; otherwise caret is where the selection starts.
  if (c.selLen > 0) {
    e.setSelection(c.caret, c.selLen);
  } else {
    e.setCursorPosition(c.caret);
  }
  Key(e, c.qtKey, c.typed);
  EXPECT_EQ(e.text(), c.expected);
}

// With a maximum of 6 and three integer digits, the point leaves two decimals, which is why "1.23"
// takes no further digit. Deleting never removes a point that still has decimals behind it:
// Backspace and Delete step over it to the digit beyond. In "123.45" the selection covers ".4",
// but just the 4 gives way to the 9.
INSTANTIATE_TEST_SUITE_P(
    Rules, TsEditKeys,
    ::testing::Values(
        EditKeyCase{"BackspaceBehindThePointTakesTheIntegerDigit", "12.5", 3, 0, Qt::Key_Backspace, "\b", "1.5"},
        EditKeyCase{"DeleteOfTheLastDecimalTakesThePoint", "12.5", 3, 0, Qt::Key_Delete, {}, "12"},
        EditKeyCase{"DeleteBeforeThePointTakesTheFirstDecimal", "12.34", 2, 0, Qt::Key_Delete, {}, "12.4"},
        EditKeyCase{"BackspaceAtTheStartWithoutPointIsHarmless", "12", 0, 0, Qt::Key_Backspace, "\b", "12"},
        // Dropped, the point would make "1.2.5" the price 1.25: it goes in and the send refuses it.
        EditKeyCase{"SecondPointGoesInAsTyped", "1.2", 3, 0, Qt::Key_Period, ".", "1.2."},
        EditKeyCase{"DecimalsFullRefuseADigit", "1.23", 4, 0, Qt::Key_7, "7", "1.23"},
        EditKeyCase{"FullFieldRefusesADigit", "123.45", 2, 0, Qt::Key_7, "7", "123.45"},
        EditKeyCase{"SelectionStartingAtThePointKeepsIt", "123.45", 3, 2, Qt::Key_9, "9", "123.95"},
        EditKeyCase{"DigitAfterAFullIntegerPartOpensTheDecimals", "123", 3, 0, Qt::Key_4, "4", "123.4"}),
    [](const auto& info) { return std::string(info.param.name); });

// A new format changes how typing goes on, never the number already in the field: Qt's own
// maximum would cut it, the point rules would move its point.
TEST(TsEditFormat, LeavesTheTextAlone) {
  for (const char* text : {"12.5", "1234.5", "12.3456", "125"}) {
    TsEdit e;
    e.setText(text);
    e.SetFormat(5, 2);
    EXPECT_EQ(e.text(), text);
    e.SetIntLength(0);
    EXPECT_EQ(e.text(), text);
    // The maximum may end above 5, since "12.3456" needs seven characters to stay whole.
    EXPECT_GE(e.maxLength(), 5);
  }
}

// A key or a paste that does not fit is refused whole and said so; a paste that fits goes in whole.
TEST(TsEditRefusals, AFullFieldOrAnOverLongPasteIsRefusedAndReported) {
  TsEdit e;
  int refused = 0;
  e.OnRefused = [&] { ++refused; };
  e.setMaxLength(6);
  e.SetIntLength(3);
  e.setText("123.45");
  e.setCursorPosition(6);
  Key(e, Qt::Key_7, "7");
  EXPECT_EQ(e.text(), "123.45");
  EXPECT_EQ(refused, 1);
  // Turns the point rules off; the text still has six characters, so the length alone must refuse
  // the letter.
  e.SetIntLength(0);
  Key(e, Qt::Key_A, "a");   // full without the point rules too
  EXPECT_EQ(refused, 2);

  e.clear();
  // Eight characters against a maximum of six: nothing goes in, and the refusal is counted once.
  QGuiApplication::clipboard()->setText("3012.457");
  Key(e, Qt::Key_V, {}, Qt::ControlModifier);
  EXPECT_EQ(e.text(), "") << "Qt would have pasted 3012.4";
  EXPECT_EQ(refused, 3);
  QGuiApplication::clipboard()->setText("3012.4");
  Key(e, Qt::Key_V, {}, Qt::ControlModifier);
  EXPECT_EQ(e.text(), "3012.4");
  // Over a selection the selected part makes room.
  e.setSelection(0, 6);
  QGuiApplication::clipboard()->setText("2999.8");
  Key(e, Qt::Key_V, {}, Qt::ControlModifier);
  EXPECT_EQ(e.text(), "2999.8");
  EXPECT_EQ(refused, 3);
}

TEST(TsCustomEditCommands, PasteOnlyWhenAllowed) {
  for (bool blocked : {false, true}) {
    QGuiApplication::clipboard()->setText("77");
    TsCustomEdit e;
    e.NoPasteCut = blocked;
    Key(e, Qt::Key_V, {}, Qt::ControlModifier);
    EXPECT_EQ(e.text(), blocked ? "" : "77") << blocked;
  }
}

TEST(TpswEditSecrecy, TextStaysWithTheProgram) {
  TpswEdit e;
  e.setText("s3cret");
  EXPECT_EQ(e.text(), "s3cret");
  EXPECT_EQ(e.displayText(), QString(6, QChar(0x25CF)));

  // A known clipboard text, so that a copy or cut that wrote anything at all would show.
  QGuiApplication::clipboard()->setText("before");
  e.selectAll();
  Key(e, Qt::Key_C, {}, Qt::ControlModifier);
  Key(e, Qt::Key_X, {}, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
  EXPECT_EQ(e.text(), "s3cret");

  // Input methods and accessibility tools can ask a widget for its text without the clipboard, so
  // these ways must not give it out either.
  EXPECT_TRUE(e.inputMethodQuery(Qt::ImSurroundingText).toString().isEmpty());
  EXPECT_TRUE(e.inputMethodQuery(Qt::ImCurrentSelection).toString().isEmpty());

  QAccessibleInterface* acc = QAccessible::queryAccessibleInterface(&e);
  ASSERT_NE(acc, nullptr);
  EXPECT_FALSE(acc->text(QAccessible::Value).contains("s3cret"));
  EXPECT_FALSE(acc->text(QAccessible::Name).contains("s3cret"));
  // The interface may lack a text part; then there is nothing to ask.
  if (QAccessibleTextInterface* t = acc->textInterface()) {
    EXPECT_FALSE(t->text(0, 6).contains("s3cret"));
  }
}

// Counts the keys that reach the form.
class KeyCounter : public QObject {
 public:
  int keys = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::KeyPress) ++keys;
    // false lets the event go on, so the dialog still acts on the keys counted here.
    return false;
  }
};

TEST(TEditBoxKeys, EnterAndEscReachTheFormUpAndDownDoNot) {
  QDialog form;
  auto* box = new TEditBox(&form);
  auto* ok = new QPushButton("OK", &form);
  ok->move(0, 40);
  // Enter has to pass through the edit to the dialog, which then clicks its default button.
  ok->setDefault(true);
  int clicked = 0;
  QObject::connect(ok, &QPushButton::clicked, [&] { ++clicked; });
  form.show();
  KeyCounter counter;
  form.installEventFilter(&counter);

  Key(*box, Qt::Key_Up);
  Key(*box, Qt::Key_Down);
  EXPECT_EQ(counter.keys, 0);
  Key(*box, Qt::Key_Return, "\r");
  EXPECT_EQ(clicked, 1);
  Key(*box, Qt::Key_Escape, "\x1b");
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(form.result(), QDialog::Rejected);
}

TEST(TEditBoxPanel, ButtonDropsTheDownBoxAndTheBoxForgetsAFreedOne) {
  TEditBox box;
  box.resize(120, 22);
  box.show();
  auto* down = new QWidget;
  box.SetDownBox(down);
  const QPoint button = box.ButtonRect().center();
  EXPECT_GT(button.x(), 100);  // the button sits at the right end
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(button), QPointF(box.mapToGlobal(button)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&box, &press);
  EXPECT_EQ(box.BtnState(), TEditBox::bsDown);
  EXPECT_TRUE(box.Panel().isVisible());
  EXPECT_TRUE(down->isVisible());
  box.Panel().CloseUp();
  // The button's state returns to up through the event loop, some time after CloseUp.
  EXPECT_TRUE(plat::testing::PumpUntil([&] { return box.BtnState() == TEditBox::bsUp; }));
  // The caller may free the down box while it is set, so the edit must drop its pointer and not
  // use it later.
  delete down;
  EXPECT_EQ(box.DownBox(), nullptr);
  box.Panel().DropDown();  // nothing to show, nothing breaks
  box.Panel().CloseUp();
}

struct PlaceCase {
  const char* name;
  QRect box;
  QSize panel;
  QSize downBox;
  TBoxAlign align;
  TSizeType sizeType;
  QRect expected;
};

TEST(DownPanelPlace, Table) {
  const QRect wa(0, 0, 1000, 800);
  // The box at 500 is 80 wide, so a panel of 200 starts at 580 - 200 = 380 when right aligned and
  // at 540 - 100 = 440 when centred. At the right edge it moves to 1000 - 200 = 800. Below the
  // last box it would reach 720 + 150 = 870, past 800, so it opens at 700 - 150 = 550.
  const PlaceCase cases[] = {
      {"under, own size", {500, 100, 80, 20}, {200, 150}, {}, TBoxAlign::Left, TSizeType::stNone, {500, 120, 200, 150}},
      {"right aligned", {500, 100, 80, 20}, {200, 150}, {}, TBoxAlign::Right, TSizeType::stNone, {380, 120, 200, 150}},
      {"centred", {500, 100, 80, 20}, {200, 150}, {}, TBoxAlign::Center, TSizeType::stNone, {440, 120, 200, 150}},
      {"as wide as the box", {500, 100, 80, 20}, {200, 150}, {}, TBoxAlign::Right, TSizeType::stDefalt, {500, 120, 80, 150}},
      {"as large as the down box", {500, 100, 80, 20}, {10, 10}, {300, 90}, TBoxAlign::Left, TSizeType::stAuto, {500, 120, 300, 90}},
      {"narrow panel widened", {500, 100, 80, 20}, {50, 40}, {}, TBoxAlign::Left, TSizeType::stNone, {500, 120, 80, 40}},
      {"kept left of the right edge", {950, 100, 30, 20}, {200, 150}, {}, TBoxAlign::Left, TSizeType::stNone, {800, 120, 200, 150}},
      {"opens above near the bottom", {100, 700, 80, 20}, {200, 150}, {}, TBoxAlign::Left, TSizeType::stNone, {100, 550, 200, 150}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PlaceDownPanel(c.box, c.panel, c.downBox, c.align, c.sizeType, wa), c.expected) << c.name;
  }
}

TEST(TEditBoxPanel, OpensAboveTheBoxNearTheBottomOfTheWorkArea) {
  const plat::RECT wa = plat::GetWorkArea();
  TEditBox box;
  box.resize(120, 22);
  // The box is 22 high and starts 30 above the bottom, which leaves 8 pixels below it, too few for
  // a panel of 100.
  box.move(wa.left + 20, wa.bottom - 30);
  box.show();
  auto* down = new QWidget;
  down->resize(200, 100);
  box.SetDownBox(down);
  // Takes the panel's size from the down box, hence the 200 by 100 checked below.
  box.Panel().BoxSizeType = TSizeType::stAuto;
  box.SetDownBox(new TEditBox);  // an edit box is never a down box
  ASSERT_EQ(box.DownBox(), down);
  int dropped = 0, closed = 0;
  box.Panel().OnDropDown = [&](TDownPan&) { ++dropped; };
  box.Panel().OnCloseUp = [&](TDownPan&) { ++closed; };

  box.Panel().DropDown();
  EXPECT_EQ(dropped, 1);
  EXPECT_TRUE(box.Panel().isVisible());
  const QRect g = box.Panel().geometry();
  EXPECT_EQ(g.size(), QSize(200, 100));
  EXPECT_LE(g.bottom(), box.mapToGlobal(QPoint(0, 0)).y());
  box.Panel().CloseUp();
  EXPECT_FALSE(box.Panel().isVisible());
  EXPECT_EQ(closed, 1);
}

TEST(TsComboBoxList, WidensToTheLongestItemAndLinesUpRight) {
  TsComboBox combo;
  combo.resize(60, 22);
  combo.addItems({"a", "a much longer item than the box", "b"});
  combo.ListAutoSize = true;
  combo.ListAlign = TListAlign::alRight;
  combo.move(300, 200);
  combo.show();
  combo.showPopup();
  // The view's window is the popup itself, whose place and width are wanted here.
  QWidget* list = combo.view()->window();
  EXPECT_GT(combo.ListWidth, 60);
  EXPECT_EQ(list->width(), combo.ListWidth);
  // The right edges must meet, so a list wider than the box sticks out to the left.
  EXPECT_EQ(list->geometry().left() + list->width(), combo.mapToGlobal(QPoint(0, 0)).x() + combo.width());
  combo.hidePopup();
}

TEST(TsSpinEditWheel, OneStepPerNotch) {
  TsSpinEdit spin;
  spin.setRange(0, 100);
  spin.setSingleStep(5);
  spin.setValue(50);
  // Qt reports one wheel notch as 120. Two up and one down give 50 + 5 + 5 - 5 = 55.
  for (int delta : {120, 120, -120}) {
    QWheelEvent e(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&spin, &e);
  }
  EXPECT_EQ(spin.value(), 55);
}

}  // namespace
}  // namespace corvord
