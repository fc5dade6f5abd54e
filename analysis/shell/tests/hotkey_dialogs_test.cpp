/*
 * Runs the hotkey dialog, its help window and the period order dialog against the real settings of
 * the command fixture. A responder takes the place of the user: it works the dialog's controls
 * while the dialog is modal. The tests then check three places that can differ, namely the
 * dialog's cells, the table in memory and the saved file. Message boxes are recorded and answered
 * from a queue, so answers must be queued before the click that needs them.
 */
#include <gtest/gtest.h>

#include <QListWidget>

#include "analysis/controls/draw_grid.h"
#include "analysis/controls/xp_button.h"
#include "analysis/controls/xp_edits.h"
#include "analysis/controls/xp_tabs.h"
#include "analysis/shell/cycle_order_dialog.h"
#include "analysis/shell/hotkey_dialog.h"
#include "analysis/shell/tests/command_fixture.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/modal_form.h"
#include "platform/msgbox.h"
#include "platform/profile.h"
#include "platform/testing/gui_support.h"
#include "platform/testing/msgbox_recorder.h"
#include "platform/testing/test_support.h"

namespace zenterm::commandtest {
namespace {

// Helpers to run a dialog modally and to compare the table in memory with the file.
class HotkeyDialogTest : public CommandFixture {
 protected:
  // Runs the dialog; the responder works it and returns what an open dialog ends with.
  template <typename Dialog>
  int RunModal(Dialog& dialog, std::function<void()> work) {
    // The responder is installed for this scope only. Its 99 comes back only if the work did not
    // close the dialog; otherwise the dialog's own result does.
    plat::testing::Scoped<plat::ModalFormResponder> answer(plat::SetModalFormResponder, [&](QDialog&) {
      work();
      return 99;   // still open
    });
    return plat::ShowModalForm(dialog);
  }
  // The default "(none)" tells a key that was not written from one saved as empty, as happens to
  // command 59 below.
  std::string Saved(int command) {
    return plat::IniGetString(UserFile(Context().Settings(), "HotKey.ini"), "HotKey", "h" + std::to_string(command), "(none)");
  }
  // Commands count from 1 and the table from 0, so command 60 is hotkeys[59].
  int RowOf(int command) { return Context().Settings().hotkeys[command - 1].row; }
};

// OK parses the rows in order and stops at the first text that the user declines to have
// corrected. Commands 2 and 60 are valid in lower case; 14, 58 and 59 are each corrected after a
// question: 17 digits are cut to 15, "ABC" becomes "A" and "CTRL+" becomes empty.
TEST_F(HotkeyDialogTest, KeysAreCheckedAsTheyAreParsedAndSavedOnlyWhenAllAreRight) {
  TSetHotkeyDlg dialog(nullptr, frame->Context().App().Settings());
  TStringGrid& grid = *dialog.HotkeyGrid;
  EXPECT_EQ(grid.Cells(0, RowOf(60)), "关闭窗口");
  EXPECT_EQ(grid.Cells(1, RowOf(60)), "CTRL+F4");
  grid.SetCells(1, RowOf(2), "f11");                     // lower case: taken silently
  grid.SetCells(1, RowOf(14), "12345678901234567+ENTER");  // 15 typed keys at most
  grid.SetCells(1, RowOf(58), "ABC");
  grid.SetCells(1, RowOf(59), "CTRL+");
  grid.SetCells(1, RowOf(60), "ctrl+f4");

  // No: the dialog stays for the user to mend it; what was parsed so far is in memory only.
  plat::testing::MessageBoxRecorder boxes;
  boxes.Answer(plat::IDNO);
  EXPECT_EQ(RunModal(dialog, [&] { dialog.OkButtonClick(); }), 99);
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_EQ(boxes.shown()[0].text,
            "“任意分钟”的快捷键“12345678901234567+ENTER”格式不正确。点击“是”将其设置为“123456789012345+ENTER”，"
            "点击“否”手工修改。");
  EXPECT_EQ(boxes.shown()[0].caption, "错误");
  EXPECT_EQ(boxes.shown()[0].flags, plat::MB_YESNO | plat::MB_ICONQUESTION | plat::MB_TOPMOST);
  // Command 2 was parsed before the refusal at command 14, so its new key is already in memory
  // while no file exists.
  EXPECT_EQ(Context().Settings().hotkeys[1].keyFlags, HotkeyF(11));
  EXPECT_FALSE(plat::FileExists(UserFile(Context().Settings(), "HotKey.ini")));

  // Yes takes the proposed text into the cell and goes on; the table is then saved.
  for (int i = 0; i < 3; ++i) boxes.Answer(plat::IDYES);
  EXPECT_EQ(RunModal(dialog, [&] { dialog.OkButtonClick(); }), plat::mrOk);
  // One question from the first run and three from the second: command 14 is asked about again,
  // because No left its cell unchanged.
  ASSERT_EQ(boxes.count(), 4u);
  EXPECT_NE(boxes.shown()[2].text.find("设置为“A”"), std::string::npos);
  EXPECT_NE(boxes.shown()[3].text.find("设置为“”"), std::string::npos);
  EXPECT_EQ(grid.Cells(1, RowOf(58)), "A");
  EXPECT_EQ(Saved(2), "F11");
  EXPECT_EQ(Saved(14), "123456789012345+ENTER");
  EXPECT_EQ(Saved(58), "A");
  EXPECT_EQ(Saved(59), "");
  EXPECT_EQ(Saved(60), "CTRL+F4");
  // Command 48 was not edited; its key is in the file because the whole table is written.
  EXPECT_EQ(Saved(48), "F12");
}

// Cancel is pressed with real mouse messages, so the button's own wiring is tested as well. The
// edited cell must reach neither the table nor the file.
TEST_F(HotkeyDialogTest, CancelParsesNothing) {
  TSetHotkeyDlg dialog(nullptr, frame->Context().App().Settings());
  dialog.HotkeyGrid->SetCells(1, RowOf(60), "F11");
  EXPECT_EQ(RunModal(dialog,
                     [&] {
                       plat::SendMouseInput(dialog.CancelButton->Handle(), plat::WM_LBUTTONDOWN, 5, 5, plat::MK_LBUTTON);
                       plat::SendMouseInput(dialog.CancelButton->Handle(), plat::WM_LBUTTONUP, 5, 5);
                     }),
            plat::mrCancel);
  EXPECT_EQ(FormatHotkeyText(Context().Settings().hotkeys[59]), "CTRL+F4");
  EXPECT_FALSE(plat::FileExists(UserFile(Context().Settings(), "HotKey.ini")));
}

TEST_F(HotkeyDialogTest, TheHelpTabShowsTheAllowedWords) {
  TSetHotkeyDlg dialog(nullptr, frame->Context().App().Settings());
  dialog.TabControl1->SetTabIndex(1);
  // The test calls the change handler itself after setting the index.
  dialog.TabControl1Change();
  // The dialog is not shown here, so isVisible would be false for both controls; isVisibleTo tells
  // what would be seen if it were.
  EXPECT_FALSE(dialog.HotkeyGrid->isVisibleTo(&dialog));
  EXPECT_TRUE(dialog.HelpMemo->isVisibleTo(&dialog));
  const std::string text = dialog.HelpMemo->Text();
  for (const char* word : {"CTRL", "BACKSPACE", "PAGEDOWN", "F1 至 F12", "81+ENTER", "“+”"}) {
    EXPECT_NE(text.find(word), std::string::npos) << word;
  }
}

// Started from the menu, the dialog raises the modal count while it is open and lowers it at the
// end. After OK the new key appears in the caption of its menu item.
TEST_F(HotkeyDialogTest, OkFromTheMenuRewritesTheCaptions) {
  int modal = -1;
  plat::testing::Scoped<plat::ModalFormResponder> answer(plat::SetModalFormResponder, [&](QDialog& form) {
    // Read inside the responder, the only moment when the dialog is open; the initial -1 would
    // remain if it had not run.
    modal = frame->Context().input.modal;
    auto& dialog = dynamic_cast<TSetHotkeyDlg&>(form);
    dialog.HotkeyGrid->SetCells(1, RowOf(59), "CTRL+Q");
    dialog.OkButtonClick();
    return 99;
  });
  EXPECT_EQ(RunHotkeyDialog(nullptr, frame->Context().App().Settings(), frame->Context().input, frame.get()), plat::mrOk);
  EXPECT_EQ(modal, 1);
  EXPECT_EQ(frame->Context().input.modal, 0);
  EXPECT_EQ(shell.captions["MenuItem95"], "全屏显示      CTRL+Q");
}

TEST_F(HotkeyDialogTest, HelpWindowListsTheDefaultKeys) {
  const std::vector<std::string> lines = HotkeyHelpLines();
  ASSERT_EQ(lines.size(), 38u);
  EXPECT_EQ(lines[0], "系统默认快捷键");
  EXPECT_EQ(lines[1], "");
  // The keys are padded to column 18: "ESC" takes 15 spaces and "Ctrl+P" takes 12.
  EXPECT_EQ(lines[2], "ESC" + std::string(15, ' ') + "后退");
  EXPECT_EQ(lines[20], "Shift + ← 和 →  闪电图、技术分析图向左、右移动半屏");
  EXPECT_EQ(lines[37], "Ctrl+P" + std::string(12, ' ') + "全屏显示");

  // The same call opens and closes the window: with none open it returns the new one, the next
  // time it returns null. The QPointer becomes null by itself when the window is deleted.
  QPointer<Thotkeydlg> window;
  Thotkeydlg* shown = ToggleHotkeyHelp(window, nullptr, frame->Context().App().Settings(), frame->Context().input, frame.get());
  ASSERT_NE(shown, nullptr);
  EXPECT_TRUE(shown->isVisible());
  EXPECT_TRUE(shown->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_EQ(shown->KeysMemo->Lines().front(), "系统默认快捷键");
  EXPECT_EQ(ToggleHotkeyHelp(window, nullptr, frame->Context().App().Settings(), frame->Context().input, frame.get()), nullptr);
}

// Gives each test a known order of 15 slots, of which one holds no valid period, so the dialog
// lists 14.
class CycleOrderTest : public CommandFixture {
 protected:
  void SetUp() override {
    CommandFixture::SetUp();
    CycleSlot* order = Context().Settings().cycleOrder;
    // Slot i gets period code i, so a moved entry can be recognised by its code. Only the first is
    // checked.
    for (int i = 0; i < 15; ++i) order[i] = CycleSlot{static_cast<std::uint8_t>(i), 0};
    order[0].shown = 1;
    order[4] = CycleSlot{99, 1};   // no period: left out
  }
  QListWidget& List(TCycleOrder& dialog) { return *dialog.CycleList->List(); }
  std::vector<std::string> Names(TCycleOrder& dialog) {
    std::vector<std::string> names;
    for (int i = 0; i < List(dialog).count(); ++i) names.push_back(List(dialog).item(i)->text().toStdString());
    return names;
  }
  std::string SavedOrder() {
    return plat::IniGetString(UserFile(Context().Settings(), "SETTING.INI"), "Parameter", "CycleOrder", "(none)");
  }
};

// Up moves the selected items as a group: items 2 and 3 go to 1 and 2, and "1分钟", which stood
// above them, drops to 3. An item already at the top stays there.
TEST_F(CycleOrderTest, SelectedItemsMoveTogetherAndTheTopOneStays) {
  TCycleOrder dialog(nullptr, frame->Context().App().Settings());
  ASSERT_EQ(List(dialog).count(), 14);
  EXPECT_EQ(Names(dialog)[0], "闪电图");
  EXPECT_TRUE(dialog.CycleList->Checked(0));
  EXPECT_EQ(Names(dialog)[4], "15分钟");   // "5分钟" had the slot of the missing period
  List(dialog).item(2)->setSelected(true);
  List(dialog).item(3)->setSelected(true);
  dialog.UpButtonClick();
  std::vector<std::string> names = Names(dialog);
  names.resize(4);
  EXPECT_EQ(names, (std::vector<std::string>{"闪电图", "3分钟", "任意分", "1分钟"}));
  EXPECT_TRUE(List(dialog).item(1)->isSelected());
  EXPECT_TRUE(List(dialog).item(2)->isSelected());
  EXPECT_FALSE(List(dialog).item(3)->isSelected());

  List(dialog).clearSelection();
  List(dialog).item(0)->setSelected(true);
  dialog.UpButtonClick();
  EXPECT_EQ(Names(dialog)[0], "闪电图");
  dialog.DownButtonClick();
  EXPECT_EQ(Names(dialog)[1], "闪电图");
  EXPECT_TRUE(dialog.CycleList->Checked(1));   // the check mark moves with its item
}

// The first OK finds one checked period and is refused with the dialog left open; after a second
// is checked, OK closes it. The mark of the invalid slot does not count, as that slot never
// reached the list.
TEST_F(CycleOrderTest, AtLeastTwoPeriodsMustBeChecked) {
  TCycleOrder dialog(nullptr, frame->Context().App().Settings());
  plat::testing::MessageBoxRecorder boxes;
  plat::testing::Scoped<plat::ModalFormResponder> answer(plat::SetModalFormResponder, [&](QDialog&) {
    dialog.OkButtonClick();
    EXPECT_EQ(boxes.count(), 1u);
    dialog.CycleList->SetChecked(13, true);
    dialog.OkButtonClick();
    return 99;
  });
  EXPECT_EQ(plat::ShowModalForm(dialog), plat::mrOk);
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "请至少勾选 2 种周期，以实现周期的循环。  ");
  EXPECT_EQ(boxes.shown()[0].caption, "错误");
  EXPECT_EQ(boxes.shown()[0].flags, plat::MB_ICONWARNING | plat::MB_TOPMOST);
  // The list in its order, without the slot that held no period.
  EXPECT_EQ(SavedOrder(), "1T,01,03,0Y,015,030,060,0D,0W,0M,0S,0X,0120,1240");
  // Code 14 was in slot 14 and moved up by one when the invalid slot 4 fell out.
  EXPECT_EQ(Context().Settings().cycleOrder[13].code, 14);
  EXPECT_EQ(Context().Settings().cycleOrder[13].shown, 1);
}

// After the refusal the dialog is cancelled, so the file must still have no order at all.
TEST_F(CycleOrderTest, OnePeriodIsRefusedAndNothingIsSaved) {
  TCycleOrder dialog(nullptr, frame->Context().App().Settings());
  plat::testing::MessageBoxRecorder boxes;
  plat::testing::Scoped<plat::ModalFormResponder> answer(plat::SetModalFormResponder, [&](QDialog&) {
    dialog.OkButtonClick();
    return plat::mrCancel;
  });
  EXPECT_EQ(plat::ShowModalForm(dialog), plat::mrCancel);
  EXPECT_EQ(boxes.count(), 1u);
  EXPECT_EQ(SavedOrder(), "(none)");
}

}  // namespace
}  // namespace zenterm::commandtest
