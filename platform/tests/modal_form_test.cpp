#include "platform/modal_form.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>

#include "platform/testing/gui_support.h"

namespace {

using plat::testing::Scoped;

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
