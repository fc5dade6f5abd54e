// The idle lock's rules and its lock window.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "onlinetrade/main/idle_lock.h"
#include "onlinetrade/protocol/stored_text.h"
#include "platform/modal_form.h"
#include "platform/testing/msgbox_recorder.h"

namespace deltrex {
namespace {

TEST(IdleLockRules, KeyUpsAndClicksAreActivityMovesAndWheelAreNot) {
  // Both lists sit at the edges of the ranges: 0x101 and 0x107 count while 0x100 and 0x108 do not,
  // and 0x201 and 0x209 count while 0x200 and 0x20A do not.
  for (plat::UINT m : {0x101u, 0x102u, 0x104u, 0x105u, 0x107u, 0x201u, 0x203u, 0x204u, 0x209u})
    EXPECT_TRUE(IsActivityMessage(m)) << m;
  for (plat::UINT m : {0x100u, 0x108u, 0x200u, 0x20Au, 0x113u}) EXPECT_FALSE(IsActivityMessage(m)) << m;
}

TEST(IdleLockRules, DueAtOrAfterTheLockTimeAndNeverWithoutOne) {
  // Five ticks make a second, so a 60 second limit falls due at tick 300 and not at 299. A limit
  // of zero or less turns the lock off, even at 0 ticks.
  struct Case {
    int ticks, seconds;
    bool due;
  } cases[] = {{299, 60, false}, {300, 60, true}, {301, 60, true}, {900, 60, true},
               {1000, 0, false}, {1000, -5, false}, {0, 0, false}};
  for (const Case& c : cases) EXPECT_EQ(IdleLockDue(c.ticks, c.seconds), c.due) << c.ticks << " " << c.seconds;
}

TEST(IdleLockRules, PromptFollowsThePasswordKind) {
  EXPECT_EQ(LockPrompt(1), "为了您的交易安全请重新输入交易密码：");
  EXPECT_EQ(LockPrompt(3), "为了您的交易安全请重新输入资金密码：");
  // A kind other than 1 and 3 gets the bare stem, with no password named and no colon.
  EXPECT_EQ(LockPrompt(2), "为了您的交易安全请重新输入");
}

TEST(IdleLockRules, UnlockTakesTheTrimmedPasswordExactly) {
  const std::string stored = ScrambleStoredText("Ab1234");
  struct Case {
    const char* typed;
    UnlockResult result;
  } cases[] = {{"Ab1234", UnlockResult::Match}, {"  Ab1234 ", UnlockResult::Match}, {"ab1234", UnlockResult::Wrong},
               {"Ab123", UnlockResult::Wrong},  {"", UnlockResult::Empty},          {"   ", UnlockResult::Empty}};
  for (const Case& c : cases) EXPECT_EQ(CheckUnlock(c.typed, stored), c.result) << c.typed;
  // A stored text that can't be unscrambled counts as a wrong password and does not throw.
  EXPECT_EQ(CheckUnlock("Ab1234", "not a stored text"), UnlockResult::Wrong);
  // Empty input is reported before any comparison, so an empty stored text can't be matched by
  // typing nothing.
  EXPECT_EQ(CheckUnlock("", ""), UnlockResult::Empty);
}

TEST(IdleLockRules, MinutesStepAndSave) {
  // Stepping down stops at 1, and zero or negative input gives 0 either way. 999 is not raised
  // further, and text that is no number gives no value.
  struct Step {
    const char* text;
    bool up;
    std::optional<int> result;
  } steps[] = {{"5", true, 6},  {"5", false, 4}, {"1", false, 1}, {"0", false, 0},  {"-3", false, 0},
               {"-3", true, 0}, {"999", true, 999}, {"x", true, std::nullopt}, {"", false, std::nullopt}};
  for (const Step& s : steps) EXPECT_EQ(StepLockMinutes(s.text, s.up), s.result) << s.text << s.up;
  // Minutes become seconds with a floor of one minute, so "0" gives 60.
  EXPECT_EQ(LockSecondsOf("0"), 60);
  EXPECT_EQ(LockSecondsOf(" 10 "), 600);
  EXPECT_EQ(LockSecondsOf("1a"), std::nullopt);
}

TEST(LockWindow, AsksUntilTheRightPasswordAndCancelLeavesOnlyAfterYes) {
  plat::testing::MessageBoxRecorder boxes;
  TfrmLockTime form(3, ScrambleStoredText("123456"));
  EXPECT_EQ(form.lbl1->text().toStdString(), "为了您的交易安全请重新输入资金密码：");
  EXPECT_EQ(form.edt1->echoMode(), QLineEdit::Password);
  std::vector<std::string> typed = {"", "654321", " 123456 "};
  // The responder plays the user while the form is shown. Its mrNone leaves the result to the
  // buttons clicked, hence mrOk here and mrCancel below.
  auto previous = plat::SetModalFormResponder([&](QDialog&) {
    for (const std::string& t : typed) {
      form.edt1->setText(QString::fromStdString(t));
      form.btnOK->click();
    }
    return plat::mrNone;
  });
  EXPECT_EQ(plat::ShowModalForm(form), plat::mrOk);
  // Three tries give two boxes, since the third matches once its blanks are trimmed.
  ASSERT_EQ(boxes.count(), 2u);
  EXPECT_EQ(boxes.shown()[0].text, "请输入密码！");
  EXPECT_EQ(boxes.shown()[1].text, "密码错误！");

  // The answers are used in order: No for the first cancel click, Yes for the second.
  boxes.Answer(plat::IDNO);
  boxes.Answer(plat::IDYES);
  plat::SetModalFormResponder([&](QDialog&) {
    form.btnCancel->click();
    EXPECT_TRUE(form.isVisible());   // No keeps the lock
    form.btnCancel->click();
    return plat::mrNone;
  });
  EXPECT_EQ(plat::ShowModalForm(form), plat::mrCancel);
  EXPECT_EQ(boxes.last().text, "即将退出本系统，是否继续?");
  plat::SetModalFormResponder(previous);
}

}  // namespace
}  // namespace deltrex
