// The soft keyboard: random distinct places, typing limits, Shift, and its two hosts.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <set>

#include "onlinetrade/main/login_window.h"
#include "onlinetrade/main/soft_keyboard.h"
#include "platform/testing/test_support.h"

namespace deltrex {
namespace {

// Collecting into a set means that two places which coincide would leave fewer than kSoftKeyCount
// entries.
std::set<std::pair<int, int>> GridPlaces() {
  std::set<std::pair<int, int>> all;
  for (int p = 0; p < kSoftKeyCount; ++p) all.insert({KeyPlacePosition(p).x(), KeyPlacePosition(p).y()});
  return all;
}

// A generator that always draws the last free place: the grid fills backwards.
struct LastDraw {
  using result_type = unsigned;
  // With result_type and the call operator, min and max let the struct stand in for a standard
  // random generator. Each draw is the top value of the range.
  static constexpr unsigned min() { return 0; }
  static constexpr unsigned max() { return 0xFFFFFFFFu; }
  unsigned operator()() { return 0xFFFFFFFFu; }
};

// A limit of -1 lets the tests below type their four characters without being stopped.
struct OneField : SoftKeyboardHost {
  QLineEdit edit;
  QLineEdit* KeyboardTarget() override { return &edit; }
  int KeyboardLimit(QLineEdit*) override { return -1; }
  void KeyboardClosed(QLineEdit*) override {}
};

TEST(SoftKeyboard, EveryKeyTakesItsOwnGridPlaceAndEachCreationDiffers) {
  const auto grid = GridPlaces();
  ASSERT_EQ(grid.size(), 36u);
  EXPECT_TRUE(grid.count({8, 13}) && grid.count({8 + 47 * 8, 113}));
  OneField host;
  Tfrmmousekey first(host), second(host);
  std::set<std::pair<int, int>> used;
  for (int k = 0; k < kSoftKeyCount; ++k) {
    // Each position must be a grid place, and 36 different ones must be collected, so together the
    // keys fill the grid with no two on one place.
    const QPoint at = first.Key(k)->pos();
    EXPECT_TRUE(grid.count({at.x(), at.y()})) << k;
    used.insert({at.x(), at.y()});
  }
  EXPECT_EQ(used.size(), 36u);
  EXPECT_NE(first.Places(), second.Places());   // equal only once in 36! draws
  EXPECT_EQ(first.windowTitle(), "软键盘");
  EXPECT_EQ(first.size(), QSize(432, 179));
}

TEST(SoftKeyboard, ArrangementDrawsFromTheFreePlacesOnly) {
  LastDraw last;
  const KeyPlaces places = ArrangeKeys(last);
  // Key 0 lands on place 35, key 1 on place 34, and so on down to key 35 on place 0.
  for (int k = 0; k < kSoftKeyCount; ++k) EXPECT_EQ(places[k], kSoftKeyCount - 1 - k);
}

TEST(SoftKeyboard, KeysBackspaceClearAndShift) {
  OneField host;
  Tfrmmousekey k(host);
  k.Button11Click();
  EXPECT_EQ(host.edit.text(), "");   // backspace on an empty field
  k.KeyClick(10);                     // "a"
  // Shift is a toggle: between its two clicks key 10 gives "A" while key 1 still gives "1", and
  // after the second click key 35 gives a small "z".
  k.btnShiftClick();
  k.KeyClick(10);
  k.KeyClick(1);
  k.btnShiftClick();
  k.KeyClick(35);
  EXPECT_EQ(host.edit.text(), "aA1z");
  k.Button11Click();
  EXPECT_EQ(host.edit.text(), "aA1");
  k.Button12Click();
  EXPECT_EQ(host.edit.text(), "");
}

TEST(SoftKeyboard, TheLoginPasswordTakesEightCharactersAndClosingRefocuses) {
  plat::testing::TempDir dir;
  TROperator op;
  TradeSocket socket;
  LoginOutcome outcome;
  LoginEnv env;
  env.settingsFile = dir / "Deltrex.ini";
  TfrmLogin login(op, socket, outcome, env);
  login.SpeedButton2->click();
  Tfrmmousekey* k = SoftKeyboard();
  ASSERT_NE(k, nullptr);
  EXPECT_FALSE(k->isModal());
  // Nine keys are clicked, 0 to 8; the last one is dropped because the field already holds eight
  // characters.
  for (int i = 0; i < 9; ++i) k->KeyClick(i);
  EXPECT_EQ(login.EdtClientPass->text(), "01234567");
  login.FocusedField = 1;          // the client number was entered last
  login.SpeedButton1->click();
  EXPECT_EQ(SoftKeyboard(), k);   // reopening keeps the one keyboard
  k->KeyClick(9);
  EXPECT_EQ(login.EdtClientId->text(), "9");
  k->close();
  // The keyboard may outlast the call to close(), so events are pumped until SoftKeyboard()
  // returns null.
  EXPECT_TRUE(plat::testing::PumpUntil([] { return SoftKeyboard() == nullptr; }));
}

TEST(SoftKeyboard, TheBankPageFieldFollowsTheButtonThatOpenedIt) {
  QWidget main;
  QLineEdit fund, bank;
  BankKeyboardTargets targets(main, fund, bank);
  targets.spbtnZzZjpassClick();
  Tfrmmousekey* k = SoftKeyboard();
  ASSERT_NE(k, nullptr);
  k->KeyClick(1);
  k->close();
  // The old keyboard must be gone before the next button is clicked, or k could point at one that
  // is about to go.
  ASSERT_TRUE(plat::testing::PumpUntil([] { return SoftKeyboard() == nullptr; }));
  EXPECT_EQ(targets.KeyboardTargetCode, "");   // closing forgets the target
  targets.spbtnZzBankpassClick();
  k = SoftKeyboard();
  ASSERT_NE(k, nullptr);
  k->KeyClick(2);
  k->KeyClick(3);
  EXPECT_EQ(fund.text(), "1");
  EXPECT_EQ(bank.text(), "23");   // no limit on the bank page
  // A code that belongs to neither field leaves the key without a target, so both texts stay as
  // they were.
  targets.KeyboardTargetCode = "x";
  k->KeyClick(4);
  EXPECT_EQ(bank.text(), "23");
  // This keyboard is still open, and it must go before the local fields and targets it types into
  // are destroyed.
  FreeSoftKeyboard();
}

}  // namespace
}  // namespace deltrex
