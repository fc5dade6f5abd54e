#include "platform/modal_form.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>
#include <QtTest/qtestkeyboard.h>

#include "platform/input.h"
#include "platform/keystate.h"
#include "platform/msgwindow.h"
#include "platform/testing/gui_support.h"
#include "platform/vkeys.h"

namespace {

using plat::testing::Scoped;

// Ctrl let go while a modal form is up, over the window the form blocks, is dropped by Qt before
// the program sees it (as when the window system still gives the keys to the old window): after
// the form Ctrl is up, as the window system has it.
TEST(ModalForm, AKeyLetGoOverTheWindowItBlocksIsUpAfterIt) {
  QWidget owner;
  owner.resize(120, 80);
  owner.show();
  const plat::HWND window = plat::HandleOf(&owner);
  plat::SendKeyInput(window, plat::VK_CONTROL, true);
  ASSERT_TRUE(plat::IsKeyDown(plat::VK_CONTROL));
  QDialog form(&owner);
  {
    Scoped<plat::ModalFormResponder> answer(plat::SetModalFormResponder, [&](QDialog&) {
      QTest::keyRelease(owner.windowHandle(), Qt::Key_Control);
      return plat::mrCancel;
    });
    EXPECT_EQ(plat::ShowModalForm(form), plat::mrCancel);
  }
  EXPECT_FALSE(plat::IsKeyDown(plat::VK_CONTROL));
}

TEST(ModalForm, TheResponderWorksTheShownFormAndGivesItsResult) {
  QDialog form;
  auto* edit = new QLineEdit(&form);
  bool sawVisible = false;
  {
    Scoped<plat::ModalFormResponder> answer(plat::SetModalFormResponder, [&](QDialog& f) {
      sawVisible = f.isVisible();
      edit->setText("typed");
      f.done(plat::mrOk);
      return plat::mrCancel;   // not used: the form is done already
    });
    EXPECT_EQ(plat::ShowModalForm(form), plat::mrOk);
  }
  EXPECT_TRUE(sawVisible);
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(edit->text(), "typed");

  Scoped<plat::ModalFormResponder> leaveOpen(plat::SetModalFormResponder, [](QDialog&) { return plat::mrNo; });
  EXPECT_EQ(plat::ShowModalForm(form), plat::mrNo);
  EXPECT_FALSE(form.isVisible());
}

}  // namespace
