// The quote list's popup commands: other views in the pane, the block tabs, the user's blocks,
// hidden codes, linking and the scroll options.
#include <QGroupBox>
#include <QMenu>
#include <algorithm>
#include <cstring>

#include "analysis/controls/xp_button.h"
#include "analysis/controls/xp_combo.h"
#include "analysis/controls/xp_edits.h"
#include "analysis/core/blocks.h"
#include "analysis/core/market_data.h"
#include "analysis/core/market_registry.h"
#include "analysis/core/quote_account.h"
#include "analysis/core/user_settings.h"
#include "analysis/core/zen_messages.h"
#include "analysis/quotes/block_editor_dialogs.h"
#include "analysis/quotes/column_chooser_dialog.h"
#include "analysis/quotes/report.h"
#include "analysis/shell/alarm_modify_dialog.h"
#include "analysis/shell/display_options.h"
#include "analysis/shell/form_helpers.h"
#include "analysis/shell/hotkey_captions.h"
#include "analysis/shell/multi_view_main.h"
#include "analysis/shell/page_frame.h"
#include "analysis/shell/shell_context.h"
#include "platform/messages.h"
#include "platform/modal_form.h"
#include "platform/msgbox.h"
#include "platform/profile.h"

namespace zenterm {

// The menu is skipped while it does not exist yet; the base class refreshes its own captions
// either way.
void TReport::UpdateHotkeyCaptions() {
  if (menu_) menu_->UpdateCaptions(Shell().App().Settings());
  TChildView::UpdateHotkeyCaptions();
}

ReportMenuState TReport::PopupCommands::MenuState() const { return {list_.tabCount, list_.currentBlock, list_.linked != 0}; }

// Posts rather than sends, so the menu command returns before the page handles the request. The
// pointer is cast to TMultiViewChild first because TReport has several bases and its address can
// differ from that of the base; the receiver must read it back as the same type.
void TReport::PopupCommands::PostShow(int offset) {
  if (list_.ownerPage) {
    plat::PostMessage(list_.ownerPage->Handle(), WM_PANE_SHOW + static_cast<plat::UINT>(offset), 0,
                      reinterpret_cast<plat::LPARAM>(static_cast<TMultiViewChild*>(&list_)));
  }
}

void TReport::AddBlockTab() {
  // Tested before the dialog opens, so the user is not asked for a block that has no room.
  if (tabCount >= kMaxReportTabs) {
    plat::MessageBox(Handle(), kTooManyBlocksText, "提示", plat::MB_OK | plat::MB_ICONINFORMATION);
    return;
  }
  const std::optional<int> block = RunBlockDialog(Handle(), Shell(), kBlockUser, kBlockMarket, 0);
  if (!block) return;
  tabs_->Add(*block);
  // tabCount is read after Add, so the index is that of the last tab in the strip.
  Tabs->SetTabIndex(tabCount - 1);
}

void TReport::PopupCommands::ManageBlocks() { RunBlockDialog(list_.Handle(), list_.Shell(), kBlockUser, kBlockUser, 1); }

TBlockGroup* TReport::PopupCommands::MenuBlocks() const { return list_.Shell().blockTable; }

// Works on the column table chosen for the loaded block; a cancelled chooser leaves the list as it
// is.
void TReport::EditColumns() {
  if (!RunColumnChooser(this, Shell().input, tables_, ChooseColumnTable(Shell().App().Markets(), currentBlock))) return;
  // The list shows its tab again with the edited columns.
  TabsChange(nullptr);
}

void TReport::CloseBlockTab() {
  tabs_->CloseLoaded();
}

void TReport::AddCurrentToBlock(int block) {
  const int row = Grid->Row();
  // Row 0 is the header, so grid row 1 is rows[0]; an empty list fails here too.
  if (row < 1 || row > RowCount()) return;
  TBlockGroup* blocks = Shell().blockTable;
  BlockGroupEntry* b = blocks ? blocks->FindGroup(block) : nullptr;
  if (!b || !b->items) return;
  const StkField s = model_.rows[static_cast<std::size_t>(row - 1)].stock;
  bool member = false;
  // Market and index together identify a member; the group is not compared. The scan keeps a block
  // free of duplicates.
  for (int i = 0; i < b->itemCount && !member; ++i) member = b->items[i].market == s.market && b->items[i].index == s.index;
  // The file is written only when an item really went in, but the change is announced in every
  // case.
  if (!member && b->AddItem(s.market, s.group, s.index)) blocks->SaveUserBlocks();
  TellBlockChanged(block);
}

// With a frame the command goes out by broadcast; without one this list handles it alone.
void TReport::TellBlockChanged(int block) {
  if (PageFrame* frame = Shell().pageFrame) {
    frame->BroadcastViewCommand(kCmdBlockChanged, STKPTR(), block, 0);
  } else {
    ViewCommand(kCmdBlockChanged, STKPTR(), block, 0);
  }
}

void TReport::PopupCommands::RemoveFromBlock() {
  if (!list_.currentBlock || list_.currentBlock->kind != kBlockUser || !list_.currentBlock->items) return;
  BlockGroupEntry& b = *list_.currentBlock;
  const int p = list_.Grid->Row() - 1;
  if (p < 0 || p >= b.itemCount) return;
  // Closes the gap by moving the later items down one place; the overlap is allowed because the
  // target lies before the source.
  std::copy(b.items + p + 1, b.items + b.itemCount, b.items + p);
  --b.itemCount;
  // Positions must stay equal to the array index, so they are renumbered before the block is
  // saved.
  for (int i = 0; i < b.itemCount; ++i) b.items[i].position = static_cast<std::uint16_t>(i);
  if (TBlockGroup* blocks = list_.Shell().blockTable) blocks->SaveUserBlocks();
  list_.TabsChange(list_.Tabs.get());
  // p is the removed row's 0-based index, which as a grid row means the row above: removing row 3
  // selects row 2, removing row 1 selects row 1 again.
  list_.SelectGridRow(std::max(1, std::min<int>(b.itemCount, p)), true);
}

void TReport::PopupCommands::HideRow() {
  // Relies on the order of the kind values: blocks of a kind above kBlockPreset keep no hidden
  // codes.
  if (!list_.currentBlock || list_.currentBlock->kind > kBlockPreset) return;
  const int row = list_.Grid->Row();
  if (row < 1 || row > list_.RowCount()) return;
  const StkField s = list_.model_.rows[static_cast<std::size_t>(row - 1)].stock;
  const TMarketData* store = list_.Shell().App().Markets().GetMarket(s.market);
  if (store && store->nameTable && s.index < store->instrumentCount) {
    const NameTableEntry& e = store->nameTable[s.index];
    const std::string file = UserFile(list_.Shell().App().Settings(), "HideCode.ini");
    const std::string key = list_.currentBlock->NameUtf8();
    const std::string value = plat::IniGetString(file, "Hide", key, "");
    // strnlen bounds the read, since a code may fill its array without a terminator.
    const std::string next = WithCodeListed(value, std::string(e.code, strnlen(e.code, sizeof e.code)));
    if (next != value) plat::IniWriteString(file, "Hide", key, next);
  }
  // The row leaves the display even when the stored list is full.
  list_.model_.rows.erase(list_.model_.rows.begin() + (row - 1));
  // One row for the header and at least one below it: 5 remaining instruments give 6 rows, none
  // gives 2.
  list_.Grid->SetRowCount(std::max(list_.RowCount() + 1, 2));
  // The same row number now holds the next instrument; hiding the last of 5 rows selects row 4.
  list_.SelectGridRow(std::min(row, std::max(1, list_.RowCount())), true);
  list_.bars_->UpdateRows();
  list_.Grid->Invalidate();
}

void TReport::PopupCommands::UnhideRows() {
  if (!list_.currentBlock || list_.currentBlock->kind > kBlockPreset) return;
  // An empty value clears the whole list of this block, so single codes cannot be brought back
  // here.
  plat::IniWriteString(UserFile(list_.Shell().App().Settings(), "HideCode.ini"), "Hide", list_.currentBlock->NameUtf8(), "");
  list_.TabsChange(list_.Tabs.get());
}

void TReport::PopupCommands::AddAlarm() {
  // The alarm's instrument joins the real-time subscription.
  if (AddAlarmFromDialog(&list_, list_.Shell(), list_.attributes.stock.Get())) list_.Subscribe();
}

void TReport::PopupCommands::EditScrolling() {
  constexpr std::uint32_t kScrollPage = 0x80, kScrollProduct = 0x100;
  TQuoteOptionDlg dialog(&list_, nullptr, list_.Shell().App().Account().mainFrame, list_.Shell().App().Settings(),
                         list_.Shell().App().Markets());
  dialog.SetStock(list_.attributes.stock.Get());
  // Only the quote window's page: the scroll choice of this list.
  dialog.ShowOnePage(dialog.Panel2);
  dialog.GroupBox1->hide();
  dialog.GroupBox2->hide();
  const std::uint32_t p = list_.attributes.property;
  // The product bit wins if both are set: 0x180 shows choice 2.
  dialog.XPComboBox2->SetItemIndex((p & kScrollProduct) ? 2 : (p & kScrollPage) ? 1 : 0);
  if (plat::ShowModalForm(dialog) != plat::mrOk) return;
  const int choice = dialog.XPComboBox2->ItemIndex();
  // Both bits are cleared first so that at most one is set afterwards; choice 0 leaves neither,
  // and the other property bits are kept.
  list_.attributes.property &= ~(kScrollPage | kScrollProduct);
  if (choice == 1) list_.attributes.property |= kScrollPage;
  if (choice == 2) list_.attributes.property |= kScrollProduct;
}

void TReport::PopupCommands::ToggleLinked() { list_.linked = list_.linked ? 0 : 1; }

}  // namespace zenterm
