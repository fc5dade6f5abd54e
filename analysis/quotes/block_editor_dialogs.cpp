/*
 * Runs two modal dialogs over the shell's block table. TEdtBlk lists blocks by name and either
 * returns the chosen id or creates, changes and deletes user blocks; for the first two it opens
 * TModiBk, which edits a private copy of one block's name and members. Only after TModiBk was
 * accepted does TEdtBlk write that copy to the table, then save it and rebuild the menu.
 * RunBlockDialog wraps TEdtBlk for callers, and BlockDialogRegistration offers it to the shell for
 * as long as it lives.
 */
#include "analysis/quotes/block_editor_dialogs.h"

#include <QLabel>

#include "analysis/controls/xp_combo.h"
#include "analysis/core/market_registry.h"
#include "analysis/core/zen_messages.h"
#include "analysis/quotes/dialog_parts.h"
#include "analysis/quotes/instrument_picker.h"
#include "analysis/shell/block_steps.h"
#include "analysis/shell/command_views.h"
#include "analysis/shell/frame_services.h"
#include "analysis/shell/main_frame.h"
#include "analysis/shell/shell_context.h"
#include "platform/messages.h"
#include "platform/modal_form.h"
#include "platform/msgbox.h"
#include "platform/msgwindow.h"
#include "platform/text.h"
#include "platform/vkeys.h"

namespace zenterm {
namespace {

// Null means the instrument has no name entry; LoadBlock and AddCandidate turn that into the flag
// for BlockMembers::Add.
const NameTableEntry* EntryOf(const MarketRegistry& markets, const BlockItem& item) {
  return markets.GetNameEntry(STKPTR(item.market, item.group, item.index).Packed());
}

std::string ItemName(const MarketRegistry& markets, const BlockItem& item) {
  const NameTableEntry* e = EntryOf(markets, item);
  // An empty name still gets its row, so list rows and members keep the same numbers.
  return e ? plat::FieldToUtf8(e->name, sizeof e->name) : std::string();
}

}  // namespace

TModiBk::TModiBk(QWidget* owner, ShellContext& shell) : QDialog(owner), shell_(shell) {
  setObjectName("ModiBk");
  setWindowTitle(QStringLiteral("编辑板块股"));
  setFixedSize(566, 380);
  // Each field with its caption before it.
  const auto caption = [this](const char* text, int left) {
    auto* label = new QLabel(QString::fromUtf8(text), this);
    label->setGeometry(left, 8, 64, 22);
  };
  caption("板块名称:", 8);
  caption("商品代码:", 236);
  Edit1 = new TXPEdit(this);
  Edit1->SetBounds(80, 8, 150, 22);
  Edit1->SetMaxLength(kBlockNameBytes);
  // Members in two columns, candidates in three, both drawn as the picker lists draw their rows.
  ListBox1 = new TXPListBox(this);
  ListBox1->SetBounds(8, 40, 200, 300);
  UseOwnerDrawnRows(*ListBox1, 16);
  ListBox1->SetColumns(2);
  ListBox1->List()->setSelectionMode(QAbstractItemView::ExtendedSelection);
  ListBox1->setToolTip(QStringLiteral("已选商品"));
  Edit2 = new TXPEdit(this);
  Edit2->SetBounds(302, 8, 256, 22);
  Edit2->SetMaxLength(6);
  Edit2->setToolTip(QStringLiteral("键入代码"));
  ComboBox1 = new TXPComboBox(this);
  ComboBox1->SetBounds(302, 40, 256, 22);
  // A choice of the markets only: a typed name would leave no market and no candidates.
  ComboBox1->SetStyle(csDropDownList);
  ComboBox1->SetDropDownCount(32);
  ListBox2 = new TXPListBox(this);
  ListBox2->SetBounds(302, 70, 256, 270);
  UseOwnerDrawnRows(*ListBox2, 16);
  ListBox2->SetColumns(3);
  ListBox2->List()->setSelectionMode(QAbstractItemView::ExtendedSelection);
  ListBox2->setToolTip(QStringLiteral("待选商品"));
  Button2 = MakeDialogButton(this, "添加 <-", 218, 40, [this] { Button2Click(); });
  Button3 = MakeDialogButton(this, "删除 ->", 218, 72, [this] { Button3Click(); });
  Button1 = MakeDialogButton(this, "全选 <-", 218, 104, [this] { Button1Click(); });
  Button4 = MakeDialogButton(this, "全清 ->", 218, 136, [this] { Button4Click(); });
  Button7 = MakeDialogButton(this, "上移", 218, 176, [this] { MoveClick(true); });
  Button8 = MakeDialogButton(this, "下移", 218, 208, [this] { MoveClick(false); });
  Button5 = MakeDialogButton(this, "确定", 402, 348, [this] { Button5Click(); });
  Button5->SetDefault(true);
  Button6 = MakeDialogButton(this, "取消", 486, 348, [this] { done(plat::mrCancel); });
  Button6->SetCancel(true);
  ListBox1->OnDblClick = [this](TObject*) { Button3Click(); };
  ListBox2->OnDblClick = [this](TObject*) { Button2Click(); };
  Edit2->OnChange = [this](TObject*) { Edit2Change(); };
  Edit2->OnKeyDown = [this](TObject*, plat::WORD& key, TShiftState) { Edit2KeyDown(key); };
  ComboBox1->OnChange = [this](TObject*) { ComboBox1Change(); };

  if (TBlockGroup* table = shell_.blockTable) {
    // Item m of the combo must stand for market m, because ComboBox1Change looks the market up by
    // item index. A market without a block therefore gets an empty entry instead of being skipped.
    for (int m = 0; m < shell_.App().Markets().MarketCount(); ++m) {
      const BlockGroupEntry* block = table->FindGroupByKind(kBlockMarket, m);
      ComboBox1->AddItem(block ? block->NameUtf8() : std::string());
    }
  }
  if (ComboBox1->Count() > 0) {
    ComboBox1->SetItemIndex(0);
    ComboBox1Change();
  }
  // Loading this after the first ComboBox1Change is fine: that call passes an empty filter, which
  // never reaches the pinyin match.
  level2_ = LoadPinyinLevel2();
  Edit2->SetFocus();
}

TModiBk::~TModiBk() = default;

// Fills the editor from block id; a negative id, an id without a block or a missing table starts a
// new block instead. Call it before showing the dialog, since it sets the id_ that the name check
// in Button5Click relies on.
void TModiBk::LoadBlock(int id) {
  members_.Clear();
  TBlockGroup* table = shell_.blockTable;
  const BlockGroupEntry* block = table && id >= 0 ? table->FindGroup(id) : nullptr;
  if (!block) {
    // One past the last slot, so the name check compares a new block with every block in use.
    id_ = table ? table->SlotCount() : 0;
    kind_ = kBlockUser;
    name_ = plat::Utf8ToGbk(kNewBlockName);
  } else {
    id_ = id;
    kind_ = block->kind;
    name_ = plat::FieldToString(block->name, sizeof block->name);
    const MarketRegistry& markets = shell_.App().Markets();
    // Members go through the same Add as typed ones: duplicates, instruments without a name entry
    // and items beyond kMaxBlockItems drop out here, and accepting the edit then stores the block
    // without them.
    for (int i = 0; i < block->itemCount && block->items; ++i) members_.Add(block->items[i], EntryOf(markets, block->items[i]));
  }
  Edit1->SetText(plat::GbkToUtf8(name_));
  RefreshMembers();
}

// Rebuilds the whole list from members_, which loses the selection; a caller that needs it must
// read it first and set it again.
void TModiBk::RefreshMembers() {
  ListBox1->Clear();
  for (const BlockItem& item : members_.Items()) ListBox1->AddItem(ItemName(shell_.App().Markets(), item));
}

void TModiBk::ComboBox1Change() {
  marketItems_.clear();
  TBlockGroup* table = shell_.blockTable;
  const BlockGroupEntry* block = table ? table->FindGroupByKind(kBlockMarket, ComboBox1->ItemIndex()) : nullptr;
  // A copy of the market's items, so that each change of the filter searches them again without
  // going back to the table.
  if (block && block->items) marketItems_.assign(block->items, block->items + block->itemCount);
  ShowCandidates({});
}

// Fills candidates_ and ListBox2 in step, so row i of the list is candidates_[i]; an item skipped
// in one must be skipped in the other. An empty filter shows the market's whole block, less the
// items without a name entry.
void TModiBk::ShowCandidates(const std::string& filterGbk) {
  candidates_.clear();
  ListBox2->Clear();
  const MarketRegistry& markets = shell_.App().Markets();
  for (const BlockItem& item : marketItems_) {
    const NameTableEntry* e = EntryOf(markets, item);
    if (!e) continue;
    if (!filterGbk.empty()) {
      const std::string name = plat::FieldToString(e->name, sizeof e->name);
      // One match of the three is enough: the start of the code, the start of the name, or the
      // pinyin initials, which are tried only when both prefixes fail.
      if (!PrefixMatch(filterGbk, plat::FieldToString(e->code, sizeof e->code)) && !PrefixMatch(filterGbk, name) &&
          !MatchPinyinInitials(name, filterGbk, level2_)) {
        continue;
      }
    }
    candidates_.push_back(item);
    ListBox2->AddItem(plat::FieldToUtf8(e->name, sizeof e->name));
  }
  if (ListBox2->Count() > 0) {
    ListBox2->SetItemIndex(0);
  } else if (!filterGbk.empty()) {
    Edit2->SetFocus();
  }
}

// The code and name fields are compared as GBK bytes, so the typed UTF-8 is converted first.
void TModiBk::Edit2Change() { ShowCandidates(plat::Utf8ToGbk(Edit2->Text())); }

void TModiBk::Edit2KeyDown(plat::WORD& key) {
  // Enter adds only when the filter has left exactly one candidate; with none or several the key
  // is left untouched for its usual handling.
  if (key != plat::VK_RETURN || candidates_.size() != 1) return;
  AddCandidate(0);
  RefreshMembers();
  Edit2->SetText("");
  key = 0;
}

// Add's result is dropped on purpose of the loops below: a duplicate or a full block changes
// nothing, and they can go on to the next row.
void TModiBk::AddCandidate(int row) { members_.Add(candidates_[row], EntryOf(shell_.App().Markets(), candidates_[row]) != nullptr); }

void TModiBk::Button2Click() {
  // The selection is read once before the loop, as the loop clears each row's mark once handled,
  // whether or not the instrument was added.
  const std::vector<bool> selected = ListSelection(*ListBox2);
  for (std::size_t i = 0; i < selected.size() && i < candidates_.size(); ++i) {
    if (!selected[i]) continue;
    AddCandidate(static_cast<int>(i));
    ListBox2->List()->item(static_cast<int>(i))->setSelected(false);
  }
  RefreshMembers();
}

void TModiBk::Button1Click() {
  // Takes the candidates now shown, so a filter in Edit2 limits what is added; once the block is
  // full the remaining calls add nothing.
  for (std::size_t i = 0; i < candidates_.size(); ++i) AddCandidate(static_cast<int>(i));
  RefreshMembers();
}

void TModiBk::Button3Click() {
  const std::vector<bool> selected = ListSelection(*ListBox1);
  // From the last row to the first, because a removal shifts the rows after it. With A B C D and
  // rows 1 and 2 selected, this removes C, then B; going upwards would remove B and then D.
  for (int row = static_cast<int>(selected.size()) - 1; row >= 0; --row) {
    if (selected[row]) members_.Remove(row);
  }
  RefreshMembers();
}

void TModiBk::Button4Click() {
  members_.Clear();
  RefreshMembers();
}

void TModiBk::MoveClick(bool up) {
  // MoveSelected changes the flags along with the rows, so after the list is rebuilt the same
  // instruments are selected again and can be moved further by repeated clicks.
  std::vector<bool> selected = ListSelection(*ListBox1);
  members_.MoveSelected(selected, up);
  RefreshMembers();
  for (int i = 0; i < ListBox1->Count(); ++i) ListBox1->List()->item(i)->setSelected(selected[i]);
}

// Closes the dialog only when the block has members and its name is free; either refusal leaves it
// open with the members as they are.
void TModiBk::Button5Click() {
  if (members_.Count() == 0) {
    plat::MessageBox(plat::HandleOf(this), kBlockEmptyText, "警告", plat::MB_ICONWARNING | plat::MB_TOPMOST);
    return;
  }
  // The limit counts GBK bytes, not characters: eight two-byte characters take 16 bytes, so seven
  // of them, 14 bytes, are kept. The check below must see this cut name, since it is the one that
  // gets stored.
  name_ = BlockNameFromEdit(plat::Utf8ToGbk(Edit1->Text()));
  members_.NumberPositions();
  if (TBlockGroup* table = shell_.blockTable) {
    const std::string refusal = BlockNameRefusal(*table, id_, name_);
    if (!refusal.empty()) {
      plat::MessageBox(plat::HandleOf(this), refusal, "警告", plat::MB_ICONWARNING | plat::MB_TOPMOST);
      return;
    }
  }
  accepted_ = true;
  done(plat::mrOk);
}

// Mode 0 only chooses a block, within the kinds given; any other mode also edits, and then lists
// user blocks whatever kinds were passed. The highest kind comes before the lowest here, while
// ListBlocks takes them the other way round.
TEdtBlk::TEdtBlk(QWidget* owner, ShellContext& shell, int highestKind, int lowestKind, int mode)
    : QDialog(owner), shell_(shell), mode_(mode) {
  setObjectName("EdtBlk");
  setWindowTitle(QStringLiteral("编辑板块"));
  setFixedSize(500, 300);
  // The blocks' names in four columns.
  ListBox1 = new TXPListBox(this);
  ListBox1->SetBounds(8, 8, 390, 284);
  UseOwnerDrawnRows(*ListBox1, 16);
  ListBox1->SetColumns(4);
  Button3 = MakeDialogButton(this, "新建", 412, 8, [this] { Button3Click(); });
  Button4 = MakeDialogButton(this, "修改", 412, 40, [this] { Button4Click(); });
  Button5 = MakeDialogButton(this, "删除", 412, 72, [this] { Button5Click(); });
  Button1 = MakeDialogButton(this, "确定", 412, 236, [this] { Button1Click(); });
  Button1->SetDefault(true);
  Button2 = MakeDialogButton(this, "取消", 412, 268, [this] { done(plat::mrCancel); });
  Button2->SetCancel(true);
  ListBox1->OnDblClick = [this](TObject*) { ListBox1DblClick(); };
  if (mode != 0) {
    highestKind = lowestKind = kBlockUser;
  } else {
    setWindowTitle(QStringLiteral("选择板块"));
    Button3->hide();
    Button4->hide();
    Button5->hide();
  }
  // ids_[row] is the block behind each list row, so creating and deleting must change both
  // together. Without a table ids_ stays empty and the loop below doesn't touch the null pointer.
  if (TBlockGroup* table = shell_.blockTable) ids_ = ListBlocks(*table, lowestKind, highestKind);
  for (int id : ids_) ListBox1->AddItem(shell_.blockTable->Slot(id)->NameUtf8());
  if (!ids_.empty()) ListBox1->SetItemIndex(0);
}

TEdtBlk::~TEdtBlk() = default;

void TEdtBlk::Button1Click() {
  const int row = ListBox1->ItemIndex();
  // Closing with no valid row still ends in mrOk; chosen_ is what tells the caller that there is
  // no id, as 0 may be a real one.
  chosen_ = row >= 0 && row < static_cast<int>(ids_.size());
  chosenId_ = chosen_ ? ids_[row] : 0;
  done(plat::mrOk);
}

void TEdtBlk::ListBox1DblClick() {
  if (mode_ == 1) {
    Button4Click();
  } else {
    Button1Click();
  }
}

// Call this after the table has its final state: it saves the user blocks first and then has the
// menu rebuilt. Without a table, frame or command object the matching step is skipped.
void TEdtBlk::UserBlocksChanged() {
  if (TBlockGroup* table = shell_.blockTable) table->SaveUserBlocks();
  if (TMFrame* frame = shell_.frame) {
    if (IShellCommands* commands = frame->Commands()) commands->BuildUserBlockMenu();
  }
}

// Room and the user list are checked before the editor opens, so nobody fills in a block that
// can't be kept. The slot is taken only after acceptance, so cancelling uses none.
void TEdtBlk::Button3Click() {
  TBlockGroup* table = shell_.blockTable;
  if (!table) return;
  if (!BlockTableHasRoom(*table)) {
    plat::MessageBox(plat::HandleOf(this), kBlockTableFullText, "错误",
                     plat::MB_ICONERROR | plat::MB_TOPMOST);
    return;
  }
  BlockList* list = table->FindUserList();
  if (!list) return;
  TModiBk editor(this, shell_);
  editor.LoadBlock(-1);
  if (plat::ShowModalForm(editor) != plat::mrOk || !editor.Accepted()) return;
  BlockGroupEntry* block = table->NewGroup();
  if (!block) return;
  plat::CopyToField(block->name, sizeof block->name, editor.NameGbk());
  block->kind = kBlockUser;
  block->itemCount = 0;
  // No bound is needed here: BlockMembers::Add has already held the count to kMaxBlockItems.
  for (const BlockItem& item : editor.Members().Items()) block->items[block->itemCount++] = item;
  block->listIndex = list->listIndex;
  // Taken before the count goes up: with two blocks in the list the new one gets position 2, its
  // id goes to blockIds[2] and the count becomes 3.
  block->position = list->blockCount;
  if (list->blockCount < kMaxBlockSlots) list->blockIds[list->blockCount++] = block->id;
  UserBlocksChanged();
  ids_.push_back(block->id);
  ListBox1->AddItem(block->NameUtf8());
  ListBox1->SetItemIndex(ListBox1->Count() - 1);
}

// The block behind the selected row, or null when there is no table, no valid row or the block
// isn't a user block, so changing and deleting can't touch other kinds.
BlockGroupEntry* TEdtBlk::SelectedUserBlock() {
  const int row = ListBox1->ItemIndex();
  TBlockGroup* table = shell_.blockTable;
  if (!table || row < 0 || row >= static_cast<int>(ids_.size())) return nullptr;
  BlockGroupEntry* block = table->FindGroup(ids_[row]);
  return block && block->kind == kBlockUser ? block : nullptr;
}

void TEdtBlk::Button4Click() {
  BlockGroupEntry* block = SelectedUserBlock();
  if (!block) return;
  TModiBk editor(this, shell_);
  editor.LoadBlock(block->id);
  if (plat::ShowModalForm(editor) != plat::mrOk || !editor.Accepted()) return;
  plat::CopyToField(block->name, sizeof block->name, editor.NameGbk());
  // The members are replaced as a whole, not merged; the editor loaded the old ones, so those kept
  // come back in their new order.
  block->itemCount = 0;
  for (const BlockItem& item : editor.Members().Items()) block->items[block->itemCount++] = item;
  // A renamed block is renamed in the 自选板块 menu too.
  UserBlocksChanged();
  ListBox1->List()->item(ListBox1->ItemIndex())->setText(QString::fromStdString(block->NameUtf8()));
  if (TMFrame* frame = shell_.frame) frame->BroadcastViewCommand(10, STKPTR(), block->id, 0);
}

void TEdtBlk::Button5Click() {
  BlockGroupEntry* block = SelectedUserBlock();
  if (!block) return;
  if (plat::MessageBox(plat::HandleOf(this), kBlockDeleteAskText, "确认",
                       plat::MB_YESNO | plat::MB_ICONWARNING | plat::MB_TOPMOST) != plat::IDYES) {
    return;
  }
  const int row = ListBox1->ItemIndex();
  // takeItem hands the item over to the caller, so it has to be deleted here. The row was read
  // beforehand because the removal can change the current row.
  delete ListBox1->List()->takeItem(row);
  ids_.erase(ids_.begin() + row);
  ListBox1->SetItemIndex(ids_.empty() ? -1 : 0);
  // The entry stays in its slot and is only marked free, so its id can still be read below.
  block->inUse = 0;
  const int id = block->id;
  if (BlockList* list = shell_.blockTable->FindUserList()) {
    // Closes the gap in place and keeps the order: deleting id 5 from 3, 5, 7 writes 3 and 7 to
    // the front and leaves a count of 2.
    int kept = 0;
    for (int i = 0; i < list->blockCount; ++i) {
      if (list->blockIds[i] != id) list->blockIds[kept++] = list->blockIds[i];
    }
    list->blockCount = static_cast<std::uint16_t>(kept);
  }
  UserBlocksChanged();
  // Sent last, when the table, the saved blocks and the menu no longer hold the block.
  if (TMFrame* frame = shell_.frame) plat::SendMessage(frame->Handle(), WM_BLOCK_DELETED, static_cast<plat::WPARAM>(id), 0);
}

std::optional<int> RunBlockDialog(plat::HWND owner, ShellContext& shell, int highestKind, int lowestKind, int mode,
                                  const char* captionUtf8) {
  TEdtBlk dialog(plat::WidgetOf(owner), shell, highestKind, lowestKind, mode);
  if (captionUtf8 && *captionUtf8) dialog.setWindowTitle(QString::fromUtf8(captionUtf8));
  // The earlier value is put back rather than 0, so a dialog opened while the flag was already set
  // doesn't clear it on closing.
  const std::uint8_t saved = shell.input.modal;
  shell.input.modal = 1;
  const int result = plat::ShowModalForm(dialog);
  shell.input.modal = saved;
  if (result != plat::mrOk || !dialog.Chosen()) return std::nullopt;
  return dialog.ChosenId();
}

// The callbacks hold a reference to shell, which must outlive this object. Both choosers run in
// mode 0 and return an id; the manager runs in mode 1 and drops the result.
BlockDialogRegistration::BlockDialogRegistration(ShellContext& shell) : shell_(shell) {
  SetBlockChooser(shell, [&shell](plat::HWND owner) { return RunBlockDialog(owner, shell, kBlockUser, kBlockUser, 0); });
  SetUserBlockChooser(shell, [&shell](plat::HWND owner, std::string_view caption) {
    // A string_view need not end in a null character, so it is copied; the temporary lives until
    // RunBlockDialog returns.
    return RunBlockDialog(owner, shell, kBlockUser, kBlockUser, 0, std::string(caption).c_str());
  });
  SetBlockManager(shell, [&shell](plat::HWND owner) { RunBlockDialog(owner, shell, kBlockUser, kBlockUser, 1); });
}

BlockDialogRegistration::~BlockDialogRegistration() {
  SetBlockChooser(shell_, nullptr);
  SetUserBlockChooser(shell_, nullptr);
  SetBlockManager(shell_, nullptr);
}

}  // namespace zenterm
