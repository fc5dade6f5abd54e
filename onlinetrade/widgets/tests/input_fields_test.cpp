/*
 * Exercises the registry that guards entry fields on a small two-panel form. A field carries a
 * mark while its value awaits its check; a change sets the mark on it and on later fields of its
 * panel, and moving the focus on runs the checks of marked fields until one refuses. Registering
 * also marks a field, so tests about changes call ClearMarks first. The static tab search and key
 * handling are tried both directly and through the registry's event filter.
 */
#include "onlinetrade/widgets/input_fields.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/testing/test_support.h"
#include "platform/vkeys.h"

namespace deltrex {
namespace {

// A ticket: one panel with three edits and a combo box, a second panel with one edit, a button.
class InputFieldsTest : public ::testing::Test {
 protected:
  InputFieldsTest() {
    auto* layout = new QVBoxLayout(&form);
    auto* panelLayout = new QVBoxLayout(panel);
    // Creation order is the tab order that the focus and key tests count on: three edits, the
    // combo box, the other panel's edit, then the button.
    for (QLineEdit*& e : edits) panelLayout->addWidget(e = new QLineEdit);
    panelLayout->addWidget(combo = new QComboBox);
    combo->addItems({"买入", "卖出"});
    auto* otherLayout = new QVBoxLayout(other);
    otherLayout->addWidget(otherEdit = new QLineEdit);
    layout->addWidget(panel);
    layout->addWidget(other);
    layout->addWidget(button = new QPushButton("下单"));
  }
  void Show() {
    form.show();
    form.activateWindow();
    // QApplication::focusWidget() names a field only while its window is active, and activation
    // may arrive later through the event loop, so tests that read the focus wait here.
    plat::testing::PumpUntil([&] { return form.isActiveWindow(); }, 2000);
  }
  // A check that refuses while `refuse` names the field and records every call.
  InputCheck Check(const char* name) {
    return [this, name](QWidget*, bool& accept) {
      checks.push_back(name);
      // `accept` is touched only to refuse. With `refuse` empty no name matches, and the value
      // passed in stands.
      if (refuse == name) accept = false;
    };
  }
  void RegisterAll() {
    reg.RegisterInputField(kKey, edits[0], Check("e0"));
    reg.RegisterInputField(kKey, edits[1], Check("e1"));
    reg.RegisterInputField(kKey, edits[2], Check("e2"));
    reg.RegisterInputField(kKey, combo, Check("combo"));
    reg.RegisterInputField(kKey, otherEdit, Check("other"));
  }
  // False also for a widget that has no entry under the key, so EXPECT_FALSE(Marked(w)) alone does
  // not prove that it is registered.
  bool Marked(QWidget* w) const { return reg.Find(kKey, w) && reg.Find(kKey, w)->NeedCheck; }
  void ClearMarks() {
    // The casts give the braced list one element type; mixed QLineEdit* and QComboBox* would not
    // compile.
    for (QWidget* w : {static_cast<QWidget*>(edits[0]), static_cast<QWidget*>(edits[1]),
                       static_cast<QWidget*>(edits[2]), static_cast<QWidget*>(combo), static_cast<QWidget*>(otherEdit)})
      reg.InputFieldChecked(kKey, w);
  }

  static constexpr const char* kKey = "frmMainNormalEntrust";
  // Must precede the panels, whose initialisers take its address. `reg`, declared later, is
  // destroyed first, while the widgets it watches still exist.
  QWidget form;
  QWidget* panel = new QWidget(&form);
  QWidget* other = new QWidget(&form);
  QLineEdit* edits[3] = {};
  QComboBox* combo = nullptr;
  QLineEdit* otherEdit = nullptr;
  QPushButton* button = nullptr;
  InputFieldRegistry reg;
  std::vector<std::string> checks;
  std::string refuse;
};

TEST_F(InputFieldsTest, RefusingCheckKeepsTheFocusAndShowsOnlyItsMessage) {
  RegisterAll();
  Show();
  ClearMarks();
  edits[0]->setFocus();
  edits[0]->setText("abc");   // marks e0 and every later field of its panel
  refuse = "e0";
  // The check of e0 refuses, so the focus returns to it and e1's check is never reached, though e1
  // is marked too.
  edits[1]->setFocus();
  EXPECT_EQ(QApplication::focusWidget(), edits[0]);
  EXPECT_EQ(checks, std::vector<std::string>{"e0"});
  EXPECT_TRUE(Marked(edits[0]));

  refuse.clear();
  checks.clear();
  // Skipping over e1 still judges it: every marked field before the target is checked in order,
  // while the target keeps its mark until it is left in turn.
  edits[2]->setFocus();
  EXPECT_EQ(QApplication::focusWidget(), edits[2]);
  EXPECT_EQ(checks, (std::vector<std::string>{"e0", "e1"}));
  EXPECT_FALSE(Marked(edits[0]));
  EXPECT_FALSE(Marked(edits[1]));
  EXPECT_TRUE(Marked(edits[2]));
}

TEST_F(InputFieldsTest, ChangeMarksLaterFieldsOfTheSamePanelOnly) {
  RegisterAll();
  ClearMarks();
  // The mark runs from the changed field onward: e0 stands before it and stays clear, and
  // otherEdit is later but in another panel.
  reg.InputFieldChanged(kKey, edits[1]);
  EXPECT_FALSE(Marked(edits[0]));
  EXPECT_TRUE(Marked(edits[1]));
  EXPECT_TRUE(Marked(edits[2]));
  EXPECT_TRUE(Marked(combo));
  EXPECT_FALSE(Marked(otherEdit));
  // A change through the field's own signal does the same.
  ClearMarks();
  edits[0]->setText("1");
  EXPECT_TRUE(Marked(edits[0]));
  EXPECT_TRUE(Marked(edits[2]));
  EXPECT_FALSE(Marked(otherEdit));
  // A combo box's change is judged at once.
  ClearMarks();
  checks.clear();
  // An accepted check clears the mark at once, without waiting for the focus to leave.
  combo->setCurrentIndex(1);
  EXPECT_EQ(checks, std::vector<std::string>{"combo"});
  EXPECT_FALSE(Marked(combo));
}

TEST_F(InputFieldsTest, CheckInputFieldRules) {
  reg.RegisterInputField(kKey, edits[0], nullptr);
  EXPECT_TRUE(reg.CheckInputField(kKey, edits[0]));   // an empty field without a check passes
  EXPECT_FALSE(Marked(edits[0]));
  reg.RegisterInputField(kKey, edits[1], Check("e1"));
  refuse = "e1";
  // No change was made to this field; the check runs because registration left it marked. A
  // refusal keeps the mark.
  EXPECT_FALSE(reg.CheckInputField(kKey, edits[1]));
  EXPECT_TRUE(Marked(edits[1]));
  EXPECT_TRUE(reg.CheckInputField("otherKey", edits[1]));   // not registered there
  reg.InputFieldChecked(kKey, edits[1]);
  EXPECT_TRUE(reg.CheckInputField(kKey, edits[1]));   // not marked: no check runs
  // Only the refused call above reached the check, although `refuse` still names e1.
  EXPECT_EQ(checks.size(), 1u);
}

TEST_F(InputFieldsTest, RegistrationRules) {
  reg.RegisterInputField(kKey, edits[0], Check("a"));
  reg.RegisterInputField(kKey, edits[0], Check("b"));
  // Key and widget together identify an entry: the same pair again adds none, while the same
  // widget under another key counts separately.
  EXPECT_EQ(reg.Count(), 1u);
  reg.RegisterInputField("another", edits[0], Check("c"));
  EXPECT_EQ(reg.Count(), 2u);
  edits[1]->setFocusPolicy(Qt::ClickFocus);   // not a tab stop
  reg.RegisterInputField(kKey, edits[1], Check("d"));
  reg.RegisterInputField(kKey, nullptr, Check("e"));
  // Neither the field that Tab cannot reach nor the null widget was added.
  EXPECT_EQ(reg.Count(), 2u);
  // Keys are kept to 32 bytes and still name their entries.
  std::string longKey(40, 'k');
  reg.RegisterInputField(longKey, edits[2], Check("f"));
  // The 40-byte key is cut to 32 for storage, and lookup and removal given the full key must still
  // match it.
  EXPECT_EQ(reg.Find(longKey, edits[2])->FormKey.size(), 32u);
  reg.UnregisterInputFields(longKey);
  reg.UnregisterInputFields(kKey);
  // Three entries less the long key's and kKey's leave the one under "another", which shares its
  // widget with the removed kKey entry.
  EXPECT_EQ(reg.Count(), 1u);
  EXPECT_NE(reg.Find("another", edits[0]), nullptr);
  // A field that goes away leaves no dangling entry behind.
  delete edits[0];
  edits[0] = nullptr;
  // No entry uses this key, so the count can fall to 0 only because the deleted field's entry is
  // dropped.
  reg.UnregisterInputFields("x");
  EXPECT_EQ(reg.Count(), 0u);
}

TEST_F(InputFieldsTest, FindNextTabControlWraps) {
  // With ClickFocus the button is no tab stop: the search passes over it when `tabStop` is true
  // and returns it after otherEdit when false.
  button->setFocusPolicy(Qt::ClickFocus);
  struct Case {
    QWidget* current;
    bool forward;
    bool tabStop;
    QWidget* want;
  } cases[] = {
      {edits[0], true, true, edits[1]},   {nullptr, true, true, edits[0]},  {nullptr, false, true, otherEdit},
      {otherEdit, true, false, button},   {otherEdit, true, true, edits[0]}, {edits[0], false, true, otherEdit},
  };
  // A null current starts from the end that fits the direction: the first edit going forward,
  // otherEdit going back.
  for (const Case& c : cases) EXPECT_EQ(InputFieldRegistry::FindNextTabControl(&form, c.current, c.forward, c.tabStop), c.want);
  edits[1]->setEnabled(false);
  EXPECT_EQ(InputFieldRegistry::FindNextTabControl(&form, edits[0], true, true), edits[2]);
  QWidget empty;
  EXPECT_EQ(InputFieldRegistry::FindNextTabControl(&empty, nullptr, true, true), nullptr);
}

TEST_F(InputFieldsTest, KeysMoveBetweenFields) {
  auto* memo = new QPlainTextEdit(other);
  other->layout()->addWidget(memo);
  Show();
  struct Case {
    QWidget* from;
    int key;
    bool shift;
    QWidget* focus;
    bool consumed;
  } cases[] = {
      {edits[0], plat::VK_RETURN, false, edits[1], false}, {edits[1], plat::VK_UP, false, edits[0], false},
      {edits[0], plat::VK_DOWN, true, edits[0], false},    {combo, plat::VK_DOWN, false, otherEdit, true},
      {combo, plat::VK_UP, false, edits[2], true},         {combo, plat::VK_RETURN, false, otherEdit, false},
      {memo, plat::VK_RETURN, false, memo, false},         {memo, plat::VK_DOWN, false, edits[0], false},   // last in tab order: wraps
  };
  for (const Case& c : cases) {
    c.from->setFocus();
    // The handler takes the key by reference and sets it to 0 when it consumes it, hence a copy of
    // the const case.
    int key = c.key;
    InputFieldRegistry::InputFieldKeyDown(c.from, key, c.shift, false);
    EXPECT_EQ(QApplication::focusWidget(), c.focus) << c.key;
    // Up and Down are consumed only from the combo box, which would otherwise change its choice
    // with the same key.
    EXPECT_EQ(key == 0, c.consumed) << c.key;
  }
  // With its list open, a combo box keeps Up and Down for the list.
  combo->setFocus();
  combo->showPopup();
  // Up and Down are treated differently only while the list is showing, so the key must wait until
  // it is.
  ASSERT_TRUE(plat::testing::PumpUntil([&] { return combo->view()->isVisible(); }, 2000));
  int key = plat::VK_DOWN;
  InputFieldRegistry::InputFieldKeyDown(combo, key, false, false);
  EXPECT_EQ(key, plat::VK_DOWN);
  combo->hidePopup();
  // A registered field gets the keys through the registry's filter.
  reg.RegisterInputField(kKey, combo, nullptr);
  combo->setFocus();
  QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
  QApplication::sendEvent(combo, &down);
  EXPECT_EQ(QApplication::focusWidget(), otherEdit);
  EXPECT_EQ(combo->currentIndex(), 0);   // consumed: the choice did not move
}

}  // namespace
}  // namespace deltrex
