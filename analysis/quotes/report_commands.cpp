// The quote list's popup menu and its commands: other views in the pane, the block tabs, the
// user's blocks, hidden codes, linking and printing.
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
#include "analysis/shell/shell_globals.h"
#include "platform/messages.h"
#include "platform/modal_form.h"
#include "platform/msgbox.h"
#include "platform/profile.h"

namespace zenterm {

namespace {

std::string HotkeyItem(const char* caption, int command) {
  return std::string(caption) + "      " + HotkeyCaptionOf(command);
}

}  // namespace

void TReport::BuildPopupMenu() {
  PopupMenu1 = std::make_unique<QMenu>(this);
  QMenu* m = PopupMenu1.get();
  const auto add = [](QMenu* menu, const char* caption, auto handler) {
    QAction* a = menu->addAction(Q(caption));
    QObject::connect(a, &QAction::triggered, menu, handler);
    return a;
  };
  QMenu* P1 = m->addMenu(Q("变换画面(&P)"));
  add(P1, "闪电图(&T)", [this] { T1Click(); });
  add(P1, "分时图(&M)", [this] { M1Click(); });
  add(P1, "K线图(&K)", [this] { KK1Click(); });
  P1->addSeparator();
  N6 = add(P1, "新闻资讯", [this] { N6Click(); });
  m->addSeparator();
  N1 = add(m, "添加板块", [this] { N1Click(); });
  N3 = add(m, "关闭板块", [this] { N3Click(); });
  add(m, "板块设置(&B)", [this] { ManageBlocks(); });
  m->addSeparator();
  A1 = m->addMenu(Q("加入自选"));
  N8 = add(m, "加入预警(&A)", [this] { N8Click(); });
  N9 = add(m, "删除(&D)", [this] { N9Click(); });
  H1 = add(m, "隐藏(&H)", [this] { H1Click(); });
  W1 = add(m, "取消隐藏(&W)", [this] { W1Click(); });
  m->addSeparator();
  add(m, "编辑栏目(&E)", [this] { EditColumns(); });
  NSync = add(m, "联动(&S)", [this] { NSyncClick(); });
  NSync->setCheckable(true);
  NSync->setVisible(false);
  add(m, "打印(&P)", [this] { N11Click(); });
  m->addSeparator();
  add(m, "属性(&O)", [this] { O1Click(); });
  QObject::connect(m, &QMenu::aboutToShow, m, [this] { PopupMenu1Popup(); });
}

void TReport::UpdateHotkeyCaptions() {
  if (N6) N6->setText(Q(HotkeyItem("新闻资讯", 44)));
  if (N1) N1->setText(Q(HotkeyItem("添加板块", 63)));
  if (N3) N3->setText(Q(HotkeyItem("关闭板块", 64)));
  if (A1) A1->setTitle(Q(HotkeyItem("加入自选", 65)));
  if (N8) {
    const std::string key = HotkeyCaptionOf(81);
    N8->setText(Q(key.empty() ? std::string("加入预警(&A)") : HotkeyItem("加入预警", 81)));
  }
  TChildView::UpdateHotkeyCaptions();
}

void TReport::PopupMenu1Popup() {
  A1->clear();
  if (TBlockGroup* blocks = BlockTable()) {
    for (int id = 0; id < blocks->SlotCount(); ++id) {
      BlockGroupEntry* b = blocks->Slot(id);
      if (!b || !b->inUse || b->kind != kBlockUser) continue;
      QAction* item = A1->addAction(Q(b->NameUtf8()));
      QObject::connect(item, &QAction::triggered, A1, [this, id] { AddCurrentToBlock(id); });
    }
  }
  N3->setEnabled(tabCount > 1);
  const bool user = currentBlock && currentBlock->kind > kBlockPreset;
  N9->setVisible(currentBlock && user);
  H1->setVisible(currentBlock && !user);
  W1->setVisible(currentBlock && !user);
  NSync->setChecked(linked != 0);
}

void TReport::PostShow(int offset) {
  if (ownerPage) {
    plat::PostMessage(ownerPage->Handle(), WM_PANE_SHOW + static_cast<plat::UINT>(offset), 0,
                      reinterpret_cast<plat::LPARAM>(static_cast<TMultiViewChild*>(this)));
  }
}

void TReport::N1Click() {
  if (tabCount >= kMaxReportTabs) {
    plat::MessageBox(Handle(), kTooManyBlocksText, "提示", plat::MB_OK | plat::MB_ICONINFORMATION);
    return;
  }
  const std::optional<int> block = RunBlockDialog(Handle(), kBlockUser, kBlockMarket, 0);
  if (!block) return;
  AddTabFor(*block);
  Tabs->SetTabIndex(tabCount - 1);
}

void TReport::A1Click() {
  // The 加入自选 submenu lists the user blocks and adds directly.
}

void TReport::ManageBlocks() { RunBlockDialog(Handle(), kBlockUser, kBlockUser, 1); }

void TReport::EditColumns() {
  if (!RunColumnChooser(this, tables_, ChooseColumnTable(currentBlock))) return;
  // The list shows its tab again with the edited columns.
  TabsChange(nullptr);
}

void TReport::N3Click() {
  if (tabCount > 1) CloseCurrentTab();
}

void TReport::CloseCurrentTab() {
  if (tabCount < 2 || loadedTab < 0 || loadedTab >= tabCount) return;
  const int tab = loadedTab;
  RemoveTab(tab);
  const TNotifyEvent change = Tabs->OnChange;
  Tabs->OnChange = nullptr;
  Tabs->SetTabIndex(-1);
  Tabs->OnChange = change;
  // The tab that followed the first one, or the one on the closed tab's left, is loaded.
  Tabs->SetTabIndex(tab == 0 ? 0 : tab - 1);
}

void TReport::AddCurrentToBlock(int block) {
  const int row = DrawGrid1->Row();
  if (row < 1 || row > RowCount()) return;
  TBlockGroup* blocks = BlockTable();
  BlockGroupEntry* b = blocks ? blocks->FindGroup(block) : nullptr;
  if (!b || !b->items) return;
  const StkField s = model_.rows[static_cast<std::size_t>(row - 1)].stock;
  bool member = false;
  for (int i = 0; i < b->itemCount && !member; ++i) member = b->items[i].market == s.market && b->items[i].index == s.index;
  if (!member && b->AddItem(s.market, s.group, s.index)) blocks->SaveUserBlocks();
  if (PageFrame* frame = GetPageFrame()) {
    frame->BroadcastViewCommand(kCmdBlockChanged, STKPTR(), block, 0);
  } else {
    ViewCommand(kCmdBlockChanged, STKPTR(), block, 0);
  }
}

void TReport::N9Click() {
  if (!currentBlock || currentBlock->kind != kBlockUser || !currentBlock->items) return;
  BlockGroupEntry& b = *currentBlock;
  const int p = DrawGrid1->Row() - 1;
  if (p < 0 || p >= b.itemCount) return;
  std::copy(b.items + p + 1, b.items + b.itemCount, b.items + p);
  --b.itemCount;
  for (int i = 0; i < b.itemCount; ++i) b.items[i].position = static_cast<std::uint16_t>(i);
  if (TBlockGroup* blocks = BlockTable()) blocks->SaveUserBlocks();
  TabsChange(Tabs.get());
  SelectGridRow(std::max(1, std::min<int>(b.itemCount, p)), true);
}

void TReport::H1Click() {
  if (!currentBlock || currentBlock->kind > kBlockPreset) return;
  const int row = DrawGrid1->Row();
  if (row < 1 || row > RowCount()) return;
  const StkField s = model_.rows[static_cast<std::size_t>(row - 1)].stock;
  const TMarketData* store = GetMarket(s.market);
  if (store && store->nameTable && s.index < store->instrumentCount) {
    const NameTableEntry& e = store->nameTable[s.index];
    const std::string file = UserFile("HideCode.ini");
    const std::string key = currentBlock->NameUtf8();
    const std::string value = plat::IniGetString(file, "Hide", key, "");
    const std::string next = WithCodeListed(value, std::string(e.code, strnlen(e.code, sizeof e.code)));
    if (next != value) plat::IniWriteString(file, "Hide", key, next);
  }
  // The row leaves the display even when the stored list is full.
  model_.rows.erase(model_.rows.begin() + (row - 1));
  DrawGrid1->SetRowCount(std::max(RowCount() + 1, 2));
  SelectGridRow(std::min(row, std::max(1, RowCount())), true);
  UpdateVertScrollBar();
  DrawGrid1->Invalidate();
}

void TReport::W1Click() {
  if (!currentBlock || currentBlock->kind > kBlockPreset) return;
  plat::IniWriteString(UserFile("HideCode.ini"), "Hide", currentBlock->NameUtf8(), "");
  TabsChange(Tabs.get());
}

void TReport::N8Click() {
  // The alarm's instrument joins the real-time subscription.
  if (AddAlarmFromDialog(this, attributes.stock.Get())) Subscribe();
}

void TReport::O1Click() {
  constexpr std::uint32_t kScrollPage = 0x80, kScrollProduct = 0x100;
  TQuoteOptionDlg dialog(this, nullptr);
  dialog.SetStock(attributes.stock.Get());
  // Only the quote window's page: the scroll choice of this list.
  dialog.ShowOnePage(dialog.Panel2);
  dialog.GroupBox1->hide();
  dialog.GroupBox2->hide();
  const std::uint32_t p = attributes.property;
  dialog.XPComboBox2->SetItemIndex((p & kScrollProduct) ? 2 : (p & kScrollPage) ? 1 : 0);
  if (plat::ShowModalForm(dialog) != plat::mrOk) return;
  const int choice = dialog.XPComboBox2->ItemIndex();
  attributes.property &= ~(kScrollPage | kScrollProduct);
  if (choice == 1) attributes.property |= kScrollPage;
  if (choice == 2) attributes.property |= kScrollProduct;
}

void TReport::NSyncClick() { linked = linked ? 0 : 1; }

}  // namespace zenterm
