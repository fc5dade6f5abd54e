// zenterm on the demo market, offscreen: typing a demo contract's code into the main window opens
// the keyboard wizard, which lists the contract first, and Enter shows it in a pane of the page.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <QtTest/qtestkeyboard.h>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "analysis/controls/draw_grid.h"
#include "analysis/controls/xp_edits.h"
#include "analysis/core/blocks.h"
#include "analysis/core/market_registry.h"
#include "analysis/charts/trend_form.h"
#include "analysis/formula/dialogs/index_manager_dialog.h"
#include "analysis/quotes/block_editor_dialogs.h"
#include "analysis/quotes/instrument_picker.h"
#include "analysis/quotes/message_dialog.h"
#include "analysis/quotes/smart_kb.h"
#include "analysis/controls/xp_combo.h"
#include "analysis/shell/alarm_engine.h"
#include "analysis/shell/alarm_list_form.h"
#include "analysis/shell/alarm_modify_dialog.h"
#include "analysis/shell/frame_menus.h"
#include "analysis/shell/main_frame.h"
#include "analysis/shell/menu_bar.h"
#include "analysis/shell/menu_item.h"
#include "analysis/shell/multi_view_child.h"
#include "analysis/shell/multi_view_main.h"
#include "demo/tests/end_to_end_fixture.h"
#include "platform/input.h"
#include "platform/menu.h"
#include "platform/messages.h"
#include "platform/modal_form.h"
#include "platform/testing/test_support.h"
#include "platform/text.h"
#include "platform/vkeys.h"

namespace zenterm {
namespace {

// The first copper contract of the demo's markets, or nothing while the blocks are not loaded.
std::optional<STKPTR> CopperContract(const MarketRegistry& markets, TBlockGroup* table, std::string& code) {
  if (!table) return std::nullopt;
  for (int m = 0; m < markets.MarketCount(); ++m) {
    const BlockGroupEntry* block = table->FindGroupByKind(kBlockMarket, m);
    if (!block || !block->items) continue;
    for (int i = 0; i < block->itemCount; ++i) {
      const BlockItem& item = block->items[i];
      const NameTableEntry* e = markets.GetNameEntry(STKPTR(item.market, item.group, item.index).Packed());
      if (!e) continue;
      const std::string c = plat::FieldToString(e->code, sizeof e->code);
      if (c.size() > 2 && plat::AsciiLower(c.substr(0, 2)) == "cu" && c[2] >= '0' && c[2] <= '9') {
        code = c;
        return STKPTR(e->market, e->group, e->ownIndex);
      }
    }
  }
  return std::nullopt;
}

class EndToEndWizard : public EndToEnd {
 protected:
  // Runs the program until the quotes are live and the copper contract is known, acts once in the
  // frame and closes it; failure tells when that moment never came.
  void RunOnceLive(const std::function<void(TMFrame&)>& act) {
    bool done = false;
    const auto deadline = std::chrono::steady_clock::now() + kDeadline;
    QTimer driver;
    driver.setInterval(20);
    QObject::connect(&driver, &QTimer::timeout, [&] {
      TMFrame* frame = RunningShell().frame;
      if (!frame || done) return;
      if (std::chrono::steady_clock::now() > deadline) {
        failure = "the quotes never came";
      } else {
        if (QuoteLinkState() != 3 || !frame->Page() || !frame->Menus() || !frame->Context().alarms) return;
        if (!contract) contract = CopperContract(RunningShell().App().Markets(), RunningShell().blockTable, code);
        if (!contract) return;
        act(*frame);
      }
      done = true;
      plat::PostMessage(frame->Handle(), plat::WM_CLOSE, 0, 0);
    });
    RunZentermDriven(driver);
  }

  std::string code;
  std::optional<STKPTR> contract;
  std::string failure;
};

TEST_F(EndToEndWizard, TypedCodeOpensTheWizardAndEnterShowsTheContract) {
  std::optional<ConnectAndQuit> answers(std::in_place);
  std::string firstRow;
  bool typed = false, closing = false, chosen = false, shown = false;
  STKPTR choice;

  plat::ModalFormResponder previous;
  previous = plat::SetModalFormResponder([&](QDialog& form) -> int {
    auto* wizard = dynamic_cast<TSmartKB*>(&form);
    if (!wizard) return previous ? previous(form) : plat::mrCancel;
    // The first character reaches the edit from the frame; the rest is typed into the edit.
    if (!plat::testing::PumpUntil([&] { return wizard->Edit1->Text() == code.substr(0, 1); })) return plat::mrCancel;
    for (std::size_t i = 1; i < code.size(); ++i) {
      plat::PostMessage(wizard->EditBox(), plat::WM_CHAR, static_cast<plat::WPARAM>(code[i]), 0);
    }
    if (!plat::testing::PumpUntil([&] { return wizard->Edit1->Text() == code; })) return plat::mrCancel;
    firstRow = wizard->CellText(0, 0);
    plat::PostMessage(wizard->EditBox(), plat::WM_KEYDOWN, plat::VK_RETURN, 0);
    plat::testing::PumpUntil([&] { return !form.isVisible(); });
    chosen = wizard->Chosen();
    choice = wizard->Instrument();
    return plat::mrCancel;
  });

  const auto deadline = std::chrono::steady_clock::now() + kDeadline;
  QTimer driver;
  driver.setInterval(20);
  QObject::connect(&driver, &QTimer::timeout, [&] {
    TMFrame* frame = RunningShell().frame;
    if (!frame || closing) return;
    const auto close = [&] {
      closing = true;
      plat::PostMessage(frame->Handle(), plat::WM_CLOSE, 0, 0);
    };
    if (std::chrono::steady_clock::now() > deadline) {
      failure = !contract ? "no copper contract was loaded" : !chosen ? "the wizard chose nothing" : "no pane shows the contract";
      close();
      return;
    }
    TMultiViewMain* page = frame->Page();
    if (QuoteLinkState() != 3 || !page) return;
    if (!contract) contract = CopperContract(RunningShell().App().Markets(), RunningShell().blockTable, code);
    if (!contract) return;
    if (!typed) {
      typed = true;
      // Lower case, as typed without shift.
      code = plat::AsciiLower(code);
      plat::PostMessage(frame->Handle(), plat::WM_CHAR, static_cast<plat::WPARAM>(code[0]), 0);
      return;
    }
    if (!chosen) return;
    for (int i = 0; i < page->panes.GetCount() && !shown; ++i) shown = page->panes.GetAt(i)->attributes.stock.Get() == *contract;
    if (shown) close();
  });
  RunZentermDriven(driver);
  plat::SetModalFormResponder(std::move(previous));
  answers.reset();

  ASSERT_EQ(failure, "");
  EXPECT_EQ(plat::AsciiLower(firstRow), code) << "the exact code comes first";
  EXPECT_TRUE(chosen);
  EXPECT_TRUE(choice == *contract);
  EXPECT_TRUE(shown);
}

// 系统 opened from the frame's own menu bar takes its keys itself: Esc closes it, a letter that is
// no item's neither opens the keyboard wizard nor closes the menu, Enter runs the highlighted item.
TEST_F(EndToEndWizard, TheSystemMenuTakesEscLettersAndEnterItself) {
  std::optional<ConnectAndQuit> answers(std::in_place);
  int wizards = 0;
  plat::ModalFormResponder previous;
  previous = plat::SetModalFormResponder([&](QDialog& form) -> int {
    if (dynamic_cast<TSmartKB*>(&form)) {
      ++wizards;
      return plat::mrCancel;
    }
    return previous ? previous(form) : plat::mrCancel;
  });
  plat::PopupMenuResponder previousPopup = plat::SetPopupMenuResponder(nullptr);   // the real menu
  auto type = [](std::initializer_list<int> keys) {
    for (int vk : keys) {
      plat::SendKeyInput(0, vk, true);
      plat::SendKeyInput(0, vk, false);
    }
  };
  auto openMenu = [] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); };
  bool busy = false, escClosed = false, letterKeptIt = false, enterClosed = false;
  int panesBefore = 0, panesAfter = 0;
  RunOnceLive([&](TMFrame& frame) {
    if (busy) return;   // the menu's own loop runs the driver again
    busy = true;
    // The welcome notice after the login is a window of its own that would close the menu.
    plat::testing::PumpUntil([] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (dynamic_cast<TSysMsgDlg*>(w) && w->isVisible()) return true;
      return false;
    }, 10000);
    EMenuBar* bar = frame.Menus()->MenuBar();
    const plat::RECT first = bar->ItemRects().GetAt(0);
    // Opens 系统 with a click and gives it the keys; true when they closed it.
    auto withMenu = [&](const std::function<void(QMenu&)>& keys) {
      bool rescued = false;
      QTimer rescue;
      rescue.setSingleShot(true);
      QObject::connect(&rescue, &QTimer::timeout, [&] {
        rescued = true;
        while (QWidget* p = QApplication::activePopupWidget()) p->close();
      });
      rescue.start(5000);
      QTimer::singleShot(0, [&] {
        if (plat::testing::PumpUntil([&] { return openMenu() != nullptr; }, 3000)) keys(*openMenu());
      });
      const int y = (first.top + first.bottom) / 2;
      plat::SendMouseInput(bar->Handle(), plat::WM_LBUTTONDOWN, first.left + 4, y, plat::MK_LBUTTON);
      plat::SendMouseInput(bar->Handle(), plat::WM_LBUTTONUP, first.left + 4, y);
      return !rescued;
    };
    escClosed = withMenu([&](QMenu&) { type({plat::VK_ESCAPE}); });
    withMenu([&](QMenu& menu) {
      type({'K'});
      plat::testing::PumpFor(100);
      letterKeptIt = menu.isVisible() && openMenu() == &menu;
      type({plat::VK_ESCAPE});
    });
    panesBefore = frame.Page()->panes.GetCount();
    // 连接主站, 窗口放大, 横切.
    enterClosed = withMenu([&](QMenu&) { type({plat::VK_DOWN, plat::VK_DOWN, plat::VK_DOWN, plat::VK_RETURN}); });
    plat::testing::PumpUntil([&] { return frame.Page()->panes.GetCount() > panesBefore; }, 3000);
    panesAfter = frame.Page()->panes.GetCount();
  });
  plat::SetPopupMenuResponder(std::move(previousPopup));
  plat::SetModalFormResponder(std::move(previous));
  answers.reset();

  ASSERT_EQ(failure, "");
  EXPECT_TRUE(escClosed) << "Esc closes the menu";
  EXPECT_TRUE(letterKeptIt) << "a letter that is no item's leaves the menu open";
  EXPECT_EQ(wizards, 0) << "a letter typed in the menu is the menu's";
  EXPECT_TRUE(enterClosed);
  EXPECT_EQ(panesAfter, panesBefore + 1) << "Enter on 横切 splits the pane";
}

// Ctrl+F opens the indicator manager over the trend; Ctrl and F are let go before the manager
// has the keyboard, so the window system gives them to the frame it blocks, where they are lost.
// Cancelled, the chart takes the letters as letters again (the wizard gets "al27", Ctrl+A and
// Ctrl+L run nothing) and F10 as F10.
TEST_F(EndToEndWizard, LettersStayLettersAfterAModalDialogTookTheKeysRelease) {
  std::optional<ConnectAndQuit> answers(std::in_place);
  bool managerShown = false;
  std::string typed;
  const int keys[] = {'A', 'L', '2', '7'};
  std::size_t next = 0;
  auto press = [](plat::HWND target, int vk) {
    plat::SendKeyInput(target, vk, true);
    plat::SendKeyInput(target, vk, false);
  };

  plat::ModalFormResponder previous;
  previous = plat::SetModalFormResponder([&](QDialog& form) -> int {
    if (auto* manager = dynamic_cast<TIndexManagerDlg*>(&form)) {
      managerShown = true;
      QWindow* frameWindow = RunningShell().frame->Widget()->window()->windowHandle();
      QTest::keyRelease(frameWindow, Qt::Key_F);
      QTest::keyRelease(frameWindow, Qt::Key_Control);
      manager->Button9->Perform(plat::BM_CLICK, 0, 0);   // 取消
      return plat::mrCancel;
    }
    auto* wizard = dynamic_cast<TSmartKB*>(&form);
    if (!wizard) return previous ? previous(form) : plat::mrCancel;
    if (!plat::testing::PumpUntil([&] { return !wizard->Edit1->Text().empty(); }, 3000)) return plat::mrCancel;
    while (next < std::size(keys)) press(wizard->EditBox(), keys[next++]);
    plat::testing::PumpUntil([&] { return wizard->Edit1->Text().size() >= 4; }, 2000);
    typed = wizard->Edit1->Text();
    return plat::mrCancel;
  });

  bool infoBefore = false, infoAfter = false, f10Shown = false;
  RunOnceLive([&](TMFrame& frame) {
    TMultiViewMain& page = *frame.Page();
    plat::PostMessage(page.Handle(), WM_PANE_SHOW + 2, 0, reinterpret_cast<plat::LPARAM>(page.panes.GetAt(0)));
    TRendForm* trend = nullptr;
    plat::testing::PumpUntil([&] {
      for (int i = 0; i < page.panes.GetCount() && !trend; ++i) trend = dynamic_cast<TRendForm*>(page.panes.GetAt(i));
      return trend && trend->initialised;
    }, 10000);
    if (!trend) {
      failure = "no trend pane";
      return;
    }
    trend->ViewCommand(kCmdShowStock, *contract, 0, 0);
    infoBefore = trend->QuotePart().InfoChecked();
    const plat::HWND chart = trend->Handle();
    plat::SendKeyInput(chart, plat::VK_CONTROL, true);
    plat::SendKeyInput(chart, 'F', true);
    // The user clicks the chart and types.
    plat::SendMouseInput(chart, plat::WM_LBUTTONDOWN, 60, 60, plat::MK_LBUTTON);
    plat::SendMouseInput(chart, plat::WM_LBUTTONUP, 60, 60);
    while (next < std::size(keys)) press(chart, keys[next++]);
    infoAfter = trend->QuotePart().InfoChecked();
    press(chart, plat::VK_F10);
    f10Shown = plat::testing::PumpUntil([&] {
      return page.ActivePane() && page.ActivePane()->ViewKind() == kViewF10;
    }, 5000);
  });
  plat::SetModalFormResponder(std::move(previous));
  answers.reset();

  ASSERT_EQ(failure, "");
  EXPECT_TRUE(managerShown);
  EXPECT_EQ(plat::AsciiLower(typed), "al27");
  EXPECT_EQ(infoAfter, infoBefore) << "l is no Ctrl+L";
  EXPECT_TRUE(f10Shown) << "F10 shows the contract's F10 text";
}

// 工具 → 板块设置 → 新建: a block of the copper contract, which the 板块 menu then lists.
TEST_F(EndToEndWizard, BlockSettingsMakeAUserBlockListedUnderBlocks) {
  std::optional<ConnectAndQuit> answers(std::in_place);
  std::vector<std::string> userBlocks;
  int members = 0;

  plat::ModalFormResponder previous;
  previous = plat::SetModalFormResponder([&](QDialog& form) -> int {
    if (auto* manager = dynamic_cast<TEdtBlk*>(&form)) {
      manager->Button3Click();
      return plat::mrCancel;
    }
    auto* editor = dynamic_cast<TModiBk*>(&form);
    if (!editor) return previous ? previous(form) : plat::mrCancel;
    editor->ComboBox1->SetItemIndex(contract->market);
    editor->ComboBox1Change();
    editor->Edit2->SetText(code);
    editor->Edit2Change();
    plat::WORD enter = plat::VK_RETURN;
    editor->Edit2KeyDown(enter);
    members = editor->Members().Count();
    editor->Edit1->SetText("铜合约");
    editor->Button5Click();
    return plat::mrCancel;
  });

  RunOnceLive([&](TMFrame& frame) {
    TFrameMenus& menus = *frame.Menus();
    menus.Item("MenuItem143")->Click();
    if (!menus.Item("MenuItem144")->Enabled) failure = "板块设置 is greyed";
    menus.Item("MenuItem144")->Click();
    if (TMenuItem* user = menus.Item("N8")->Last(); user && user->Caption == "自选板块") {
      for (int i = 0; i < user->Count(); ++i) userBlocks.push_back(user->Items(i)->Caption);
    }
  });
  plat::SetModalFormResponder(std::move(previous));
  answers.reset();

  ASSERT_EQ(failure, "");
  EXPECT_EQ(members, 1) << "the typed code added its contract";
  ASSERT_FALSE(userBlocks.empty());
  EXPECT_EQ(userBlocks.back(), "铜合约") << "the new block comes after the demo's own";
}

// 预警设置 → 添加行: the block picker picks the copper contract and the alarm list holds it.
TEST_F(EndToEndWizard, AlarmListAddsAnInstrumentThroughThePicker) {
  std::optional<ConnectAndQuit> answers(std::in_place);
  bool picked = false;
  int before = -1, after = -1;
  STKPTR added;

  plat::ModalFormResponder previous;
  previous = plat::SetModalFormResponder([&](QDialog& form) -> int {
    if (auto* picker = dynamic_cast<TSelStockDlg*>(&form)) {
      // The market's block, then the contract's row.
      for (std::size_t row = 0; row < picker->ListedBlocks().size(); ++row) {
        const BlockGroupEntry* b = RunningShell().blockTable->Slot(picker->ListedBlocks()[row]);
        if (b->kind != kBlockMarket || b->market != contract->market) continue;
        picker->ListBox2->SetItemIndex(static_cast<int>(row));
        picker->ListBox2Click();
        for (int i = 0; i < b->itemCount; ++i) {
          if (b->items[i].index != contract->index) continue;
          picker->ListBox1->SetItemIndex(i);
          picker->ListBox1Click();
          picked = true;
        }
      }
      return picked ? plat::mrOk : plat::mrCancel;
    }
    if (dynamic_cast<TModifyAlert*>(&form)) return plat::mrOk;
    return previous ? previous(form) : plat::mrCancel;
  });

  RunOnceLive([&](TMFrame& frame) {
    frame.Menus()->AlarmSettings();
    // The windows have no meta-object of their own, so the search goes by C++ type.
    TAlartfm* list = nullptr;
    for (QWidget* w : frame.Widget()->findChildren<QWidget*>()) {
      if (!list) list = dynamic_cast<TAlartfm*>(w);
    }
    if (!list) {
      failure = "no alarm list";
    } else {
      TAlarm& engine = *frame.Context().alarms;
      before = engine.alarms.GetCount();
      list->AddClick();
      after = engine.alarms.GetCount();
      if (after > 0) added = engine.alarms.GetAt(after - 1).stock;
    }
  });
  plat::SetModalFormResponder(std::move(previous));
  answers.reset();

  ASSERT_EQ(failure, "");
  EXPECT_TRUE(picked);
  EXPECT_EQ(after, before + 1);
  EXPECT_TRUE(added == *contract);
}

}  // namespace
}  // namespace zenterm
