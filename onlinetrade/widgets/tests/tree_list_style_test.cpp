/*
 * Exercises the appearance dialog from the user's side: a list with three columns is put behind
 * ShowTreeListSetup, and a scripted responder takes the place of the modal loop and works the
 * widgets. Checks made inside the script see the live dialog, while checks after Run look at what
 * stayed on the list. Colour and font dialogs are answered by a second responder, so a test
 * decides whether they are confirmed or cancelled. Both kinds of responder are held in Scoped
 * objects, limited to the test that needs them.
 */
#include "onlinetrade/widgets/tree_list_style.h"

#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QListWidget>
#include <QPushButton>

#include "onlinetrade/widgets/new_list.h"
#include "platform/dialogs.h"
#include "platform/modal_form.h"
#include "platform/testing/gui_support.h"

namespace deltrex {
namespace {

using plat::testing::Scoped;

class TreeListSetupTest : public ::testing::Test {
 protected:
  TreeListSetupTest() {
    for (const char* c : {"委托号", "代码", "数量"}) list.AddColumn(c, c);
    list.SetDefaultTags();
  }
  // Runs the dialog with `work` as the user; returns how often a dialog was shown.
  int Run(const std::function<void(TfrmTreeListSetUp&)>& work, QWidget* main = nullptr, bool onTop = false) {
    int shown = 0;
    // The responder is called with the dialog already built and placed, so the work sees it as the
    // user would. It answers mrCancel whatever was done; settings that survive Run must therefore
    // have been applied while the dialog was open.
    Scoped<plat::ModalFormResponder> answer(plat::SetModalFormResponder, [&](QDialog& form) {
      ++shown;
      auto* dlg = dynamic_cast<TfrmTreeListSetUp*>(&form);
      EXPECT_NE(dlg, nullptr);
      if (dlg) work(*dlg);
      return plat::mrCancel;
    });
    ShowTreeListSetup(list, main, onTop);
    return shown;
  }
  TNewList list;
};

TEST_F(TreeListSetupTest, HidesAndRestoresColumns) {
  // Column 2 now stands at visual place 0, so index and place differ. The dialog still lists by
  // index, which is why row 1 reads "2 代码".
  list.MoveColumn(2, 0);
  Run([&](TfrmTreeListSetUp& dlg) {
    ASSERT_EQ(dlg.CheckListBoxColumn->count(), 3);
    EXPECT_EQ(dlg.CheckListBoxColumn->item(1)->text(), "2 代码");
    // Each change of a check box emits itemChanged, so the list is already updated when the next
    // line reads it.
    for (int i = 0; i < 3; ++i) dlg.CheckListBoxColumn->item(i)->setCheckState(Qt::Unchecked);
    for (int c = 0; c < 3; ++c) EXPECT_FALSE(list.Column(c).visible) << c;
    dlg.CheckListBoxColumn->item(2)->setCheckState(Qt::Checked);
  });
  EXPECT_TRUE(list.Column(2).visible);
  EXPECT_FALSE(list.Column(0).visible);
  EXPECT_EQ(list.VisualIndex(2), 0);   // back at its old place
}

TEST_F(TreeListSetupTest, OtherSettingsAndLookTakeEffectAtOnce) {
  Run([&](TfrmTreeListSetUp& dlg) {
    EXPECT_EQ(dlg.CheckListBoxOther->item(1)->checkState(), Qt::Checked);
    dlg.CheckListBoxOther->item(1)->setCheckState(Qt::Unchecked);
    dlg.CheckListBoxOther->item(2)->setCheckState(Qt::Unchecked);
    // A real click is needed, because idClicked is not emitted when a button is merely set checked
    // by code.
    dlg.RadioGroupLookAndFeel->button(2)->click();
  });
  EXPECT_FALSE(list.HeaderShown());
  EXPECT_FALSE(list.IndicatorShown());
  EXPECT_TRUE(list.GridLines());
  EXPECT_EQ(list.Look(), plat::GridLook::UltraFlat);
}

TEST_F(TreeListSetupTest, CancelledColourOrFontDialogChangesNothing) {
  list.SetColor(plat::RGB(10, 20, 30));
  const plat::LOGFONT font = list.ListFont();
  int asked = 0;
  Scoped<plat::CommonDialogResponder> cancel(plat::SetCommonDialogResponder, [&](plat::CommonDialogRequest& r) {
    ++asked;
    // The answer is filled in although the dialog is cancelled, so code that ignored the false
    // result would show up as a changed colour or font.
    if (r.color) r.color->rgbResult = plat::RGB(1, 1, 1);
    if (r.font) r.font->lf.lfFaceName = "黑体";
    return false;
  });
  QString panelStyle;
  Run([&](TfrmTreeListSetUp& dlg) {
    panelStyle = dlg.pnlColor->styleSheet();
    dlg.pnlColor->click();
    dlg.pnlFont->click();
    dlg.PnlHeaderColor->click();
    dlg.PnlHeaderFont->click();
    EXPECT_EQ(dlg.pnlColor->styleSheet(), panelStyle);
  });
  EXPECT_EQ(asked, 4);
  EXPECT_EQ(list.Color(), plat::RGB(10, 20, 30));
  EXPECT_EQ(list.ListFont().lfFaceName, font.lfFaceName);
}

TEST_F(TreeListSetupTest, ConfirmedColourAndFontReachListAndPanels) {
  Scoped<plat::CommonDialogResponder> ok(plat::SetCommonDialogResponder, [&](plat::CommonDialogRequest& r) {
    if (r.color) r.color->rgbResult = plat::RGB(200, 0, 0);
    if (r.font) {
      r.font->lf.lfFaceName = "黑体";
      r.font->rgbColors = plat::RGB(0, 0, 255);
    }
    return true;
  });
  Run([&](TfrmTreeListSetUp& dlg) {
    dlg.PnlHeaderColor->click();
    dlg.PnlHeaderFont->click();
    dlg.pnlFont->click();
    // The style text is written without blanks after the commas, so the match depends on that
    // exact form.
    EXPECT_TRUE(dlg.PnlHeaderColor->styleSheet().contains("rgb(200,0,0)"));
    EXPECT_TRUE(dlg.pnlFont->text().startsWith("黑体"));
  });
  EXPECT_EQ(list.HeaderColor(), plat::RGB(200, 0, 0));
  EXPECT_EQ(list.HeaderFont().lfFaceName, "黑体");
  EXPECT_EQ(list.HeaderFontColor(), plat::RGB(0, 0, 255));
  EXPECT_EQ(list.ListFont().lfFaceName, "黑体");
}

TEST_F(TreeListSetupTest, CentredOnTheMainWindowAndOneAtATime) {
  QWidget main;
  main.setGeometry(100, 200, 800, 600);
  bool nestedShown = false;
  QPoint at;
  QSize size;
  Qt::WindowFlags flags;
  int shown = Run(
      [&](TfrmTreeListSetUp& dlg) {
        at = dlg.pos();
        size = dlg.size();
        flags = dlg.windowFlags();
        // The nested call runs while the outer dialog is still open. ShowTreeListSetup returns
        // before building a second dialog, so the inner responder is not reached and its count
        // stays 0.
        nestedShown = Run([](TfrmTreeListSetUp&) {}) > 0;
      },
      &main, true);
  EXPECT_EQ(shown, 1);
  EXPECT_FALSE(nestedShown);
  // The dialog's size depends on fonts and platform style, so the expected place is worked out
  // from the measured size.
  EXPECT_EQ(at.x(), 100 + (800 - size.width()) / 2 - 4);
  EXPECT_EQ(at.y(), 200 + (600 - size.height()) / 2 - 4);
  EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
}

}  // namespace
}  // namespace deltrex
