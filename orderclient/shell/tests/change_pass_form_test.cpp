// The password-change window: its checks, the request it sends, the server's answers and the
// key's PIN change in a certificate session.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>

#include "orderclient/shell/change_pass_form.h"
#include "orderclient/shell/tests/fake_engine.h"
#include "orderclient/shell/tests/shell_test_support.h"

namespace corvord {
namespace {

// Each test starts with its own fake engine, logged in as 80001 with the password 888888 that the
// old-password box is checked against.
class ChangePass : public testing::OwnUser {
 protected:
  void SetUp() override {
    OwnUser::SetUp();
    engine.input.account = "80001";
    engine.input.password = "888888";
  }
  static void Type(TChangePass_Form& form, const char* old, const char* fresh, const char* again) {
    form.Epassword1->setText(old);
    form.Epassword2->setText(fresh);
    form.Epassword3->setText(again);
  }
  // Takes its folder from the base class, which is constructed before this member.
  testing::FakeEngine engine{dir.path()};
};

TEST_F(ChangePass, FaultyInputsAreToldAndNothingIsSent) {
  struct Case {
    const char* old;
    const char* fresh;
    const char* again;
    const char* message;
  } cases[] = {
      {"888889", "abcdef", "abcdef", "旧密码输入错误!"},
      {"888888", "abcde", "abcde", "新密码长度不足6位!"},
      {"888888", "      ", "      ", "新密码长度不足6位!"},   // it would go out empty
      {"888888", " abc  ", " abc  ", "新密码长度不足6位!"},
      {"888888", "abcdef", "abcdeg", "新密码两次输入不一致!"},
  };
  // Each row passes the checks before the one it aims at: only the first has a wrong old password,
  // and the last is long enough but differs in its final letter. Lengths count after trimming, so
  // the six characters of \" abc  \" are only three.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fresh);
    TChangePass_Form form(engine, false);
    Type(form, c.old, c.fresh, c.again);
    form.Button1Click();
    EXPECT_EQ(boxes.last().text, c.message);
    // The engine is shared by all rows, so this also covers the rows before.
    EXPECT_TRUE(engine.sent.empty());
  }
}

TEST_F(ChangePass, ServerChangeSendsTheRequestAndTakesTheAnswers) {
  TChangePass_Form form(engine, false);
  EXPECT_EQ(form.windowTitle(), "更改交易密码");
  EXPECT_EQ(engine.passwordWindow, &form);
  // The blanks around the old and new passwords must not matter: the new one still equals its
  // repetition, and the request carries both trimmed.
  Type(form, "888888 ", " Ab3$xy ", "Ab3$xy");
  EXPECT_FALSE(form.StrengthPicture().isNull());
  EXPECT_EQ(form.StrengthPicture().height(), 18);
  form.Button1Click();
  ASSERT_EQ(engine.sent, std::vector<std::uint32_t>{0x12002});
  EXPECT_EQ(engine.fields, (std::vector<std::string>{"80001", "888888", "Ab3$xy", "0"}));

  // The test now plays the server. A refusal shows its text and leaves the session password alone;
  // only the acceptance after it stores the new one and closes the window.
  form.SetErrorText("原密码错误");
  EXPECT_EQ(form.ErrorText(), "原密码错误");
  EXPECT_EQ(engine.input.password, "888888");
  form.PasswordChanged();
  EXPECT_EQ(boxes.last().text, "密码更改成功,确认返回!");
  EXPECT_EQ(engine.input.password, "Ab3$xy");
  EXPECT_EQ(engine.notedPassword, "Ab3$xy");
  EXPECT_EQ(form.result(), QDialog::Accepted);

  // The strength picture follows the new-password box, so emptying the box removes it.
  form.Epassword2->clear();
  EXPECT_TRUE(form.StrengthPicture().isNull());
}

TEST_F(ChangePass, CertificateSessionChangesThePinOnly) {
  engine.input.password = "1234";
  {
    TChangePass_Form form(engine, true);
    EXPECT_EQ(form.windowTitle(), "更改EKey私钥密码");
    // Makes the fake key refuse the change with this text.
    engine.pinError = "设备未找到";
    Type(form, "1234", "567890", "567890");
    form.Button1Click();
    EXPECT_EQ(boxes.last().text, "EKey私钥密码修改失败,设备未找到");
    EXPECT_NE(form.result(), QDialog::Accepted);
    engine.pinError.clear();
    // The second press reuses the entries still in the boxes, which is why the same change is
    // recorded twice below.
    form.Button1Click();
    EXPECT_EQ(boxes.last().text, "EKey私钥密码修改成功");
    EXPECT_EQ(form.result(), QDialog::Accepted);
  }
  // The form was destroyed at the end of the block and must have withdrawn its pointer from the
  // engine by then.
  EXPECT_EQ(engine.passwordWindow, nullptr);
  EXPECT_EQ(engine.pinChanges, (std::vector<std::string>{"1234>567890", "1234>567890"}));
  // The new PIN is not taken over into the engine's login inputs.
  EXPECT_EQ(engine.input.password, "1234");
  EXPECT_TRUE(engine.sent.empty());
}

// The three boxes share one on-screen keyboard, made on the first press of a box's button and
// typing into the box pressed last.
TEST_F(ChangePass, BoxesShareOneKeyboard) {
  TChangePass_Form form(engine, false);
  form.resize(400, 300);
  form.show();
  // Delivers a left press at the centre of the box's keyboard button directly, without waiting for
  // the event loop.
  auto press = [](KeyboardPasswordBox* box) {
    const QPointF at = box->ButtonRect().center();
    QMouseEvent e(QEvent::MouseButtonPress, at, box->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(box, &e);
  };
  EXPECT_EQ(form.Epassword1->Keyboard(), nullptr);
  press(form.Epassword2);
  TLayout* kb = form.Epassword2->Keyboard();
  ASSERT_NE(kb, nullptr);
  EXPECT_EQ(kb->EditBox(), form.Epassword2);
  press(form.Epassword3);
  // The same pointer proves that the second press moved the existing keyboard to the other box
  // instead of making a new one.
  EXPECT_EQ(form.Epassword3->Keyboard(), kb);
  EXPECT_EQ(kb->EditBox(), form.Epassword3);
}

}  // namespace
}  // namespace corvord
