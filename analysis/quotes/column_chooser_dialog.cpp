/*
 * Builds the scheme editor and passes each user action to chooser_, a copy of the column tables.
 * After a change to the columns, ShowScheme rebuilds both lists from that copy, so the controls
 * hold no state of their own beyond selection and typed text. While it fills the controls,
 * showing_ is set so that their change handlers do not write back. Only Button5Click writes to the
 * tables and the settings; cancelling drops the copy.
 */
#include "analysis/quotes/column_chooser_dialog.h"

#include <QLabel>

#include <cstdlib>

#include "analysis/controls/xp_combo.h"
#include "analysis/controls/xp_edits.h"
#include "analysis/controls/xp_tabs.h"
#include "analysis/quotes/dialog_parts.h"
#include "platform/modal_form.h"
#include "platform/sound.h"

namespace zenterm {
namespace {

void Label(QDialog* owner, const char* text, int left, int top) {
  auto* label = new QLabel(QString::fromUtf8(text), owner);
  label->move(left, top);
}

// The arrows at the box's right edge keep to low..high; a number typed in the box (which may lie
// outside) is where they go on from.
TXPUpDown* Arrows(QDialog* owner, TXPEdit* box, const char* name, int low, int high) {
  auto* arrows = new TXPUpDown(owner);
  arrows->setObjectName(name);
  const QRect r = box->geometry();
  // Reads the box's geometry, so the box needs its bounds before this call. QRect's right() is the
  // last pixel inside, hence the + 1: a box at 160 of width 40 puts the arrows at 200.
  arrows->SetBounds(r.right() + 1, r.top(), 16, r.height());
  arrows->SetMin(low);
  arrows->SetMax(high);
  arrows->SetThousands(false);
  arrows->SetAssociate(box);
  // Runs before a step: with 12 typed and the arrows still at 9, the position is first moved to
  // 12. Text that is empty or not wholly a number, such as "12a", leaves the position alone.
  arrows->OnChangingEx = [arrows, box](TObject*, bool&, short, TUpDownDirection) {
    const std::string text = box->Text();
    char* end = nullptr;
    const long typed = std::strtol(text.c_str(), &end, 10);
    if (!text.empty() && *end == '\0' && typed != arrows->Position()) arrows->SetPosition(int(typed));
  };
  return arrows;
}

}  // namespace

TAdjTitle::TAdjTitle(QWidget* owner, ColumnTableSet& tables) : QDialog(owner), tables_(tables) {
  setObjectName("AdjTitle");
  setWindowTitle(QStringLiteral("编辑栏目"));
  setFixedSize(440, 400);
  PageControl1 = new TXPTabControl(this);
  PageControl1->SetBounds(8, 8, 424, 24);
  Label(this, "方案名称:", 16, 42);
  Edit4 = new TXPEdit(this);
  Edit4->SetBounds(90, 40, 120, 22);
  Edit4->SetMaxLength(kSchemeNameChars);
  Label(this, "已选栏目:", 16, 70);
  ListBox1 = new TXPListBox(this);
  ListBox1->SetBounds(16, 88, 150, 220);
  // Several rows may be selected, so adding, deleting and moving work on a vector of flags and not
  // on one index.
  ListBox1->List()->setSelectionMode(QAbstractItemView::ExtendedSelection);
  UseOwnerDrawnRows(*ListBox1, 16);
  Label(this, "可选栏目:", 270, 70);
  ListBox2 = new TXPListBox(this);
  ListBox2->SetBounds(270, 88, 150, 220);
  ListBox2->List()->setSelectionMode(QAbstractItemView::ExtendedSelection);
  UseOwnerDrawnRows(*ListBox2, 16);
  Button3 = MakeDialogButton(this, "添加 <-", 180, 100, [this] { Button3Click(); });
  Button4 = MakeDialogButton(this, "删除 ->", 180, 132, [this] { Button4Click(); });
  Button7 = MakeDialogButton(this, "上移", 180, 180, [this] { MoveClick(true); });
  Button8 = MakeDialogButton(this, "下移", 180, 212, [this] { MoveClick(false); });
  Label(this, "所选栏宽度(数字位数):", 16, 318);
  Edit1 = new TXPEdit(this);
  Edit1->SetBounds(160, 316, 40, 22);
  Edit1->SetMaxLength(2);
  UpDown1 = Arrows(this, Edit1, "UpDown1", 1, 20);
  Label(this, "固定栏目的数量:", 220, 318);
  Edit2 = new TXPEdit(this);
  Edit2->SetBounds(330, 316, 40, 22);
  UpDown2 = Arrows(this, Edit2, "UpDown2", 0, 5);
  auto* note = new QLabel(QStringLiteral("注：修改栏目请同时修改对应栏目宽度。"), this);
  note->setStyleSheet(QStringLiteral("color: red"));
  note->move(16, 346);
  Button5 = MakeDialogButton(this, "确定", 270, 368, [this] { Button5Click(); });
  Button5->SetDefault(true);
  Button2 = MakeDialogButton(this, "取消", 354, 368, [this] { done(plat::mrCancel); });
  Button2->SetCancel(true);

  ListBox1->OnClick = [this](TObject*) { ListBox1Click(); };
  ListBox1->OnDblClick = [this](TObject*) { Button4Click(); };
  ListBox2->OnDblClick = [this](TObject*) { Button3Click(); };
  Edit1->OnChange = [this](TObject*) { Edit1Change(); };
  Edit2->OnChange = [this](TObject*) { Edit2Change(); };
  Edit4->OnChange = [this](TObject*) { Edit4Change(); };
  PageControl1->OnChange = [this](TObject*) { SelectScheme(PageControl1->TabIndex()); };

  // Both loads must come before RefreshCaptions and SelectScheme, which read the names and columns
  // from chooser_.
  chooser_.Load(tables_);
  chooser_.LoadNames(tables_.UserSettings());
  RefreshCaptions();
  SelectScheme(0);
}

TAdjTitle::~TAdjTitle() = default;

void TAdjTitle::RefreshCaptions() {
  std::vector<std::string> names;
  for (int i = 0; i < kColumnTables; ++i) names.push_back(chooser_.Scheme(i).name);
  // The index is taken before the tabs are replaced and put back after, so renaming a scheme
  // leaves its tab current.
  const int index = PageControl1->TabIndex();
  PageControl1->SetTabs(names);
  if (index >= 0) PageControl1->SetTabIndex(index);
}

// An index out of range, such as -1 for no tab, is ignored and the current scheme stays.
void TAdjTitle::SelectScheme(int scheme) {
  if (scheme < 0 || scheme >= kColumnTables) return;
  current_ = scheme;
  // The comparison keeps a call that came from the tab's own OnChange from setting the tab again.
  if (PageControl1->TabIndex() != scheme) PageControl1->SetTabIndex(scheme);
  ShowScheme();
}

void TAdjTitle::ShowScheme() {
  // Without the flag, filling Edit1 for a new scheme would run Edit1Change and store that text as
  // a width.
  showing_ = true;
  const ColumnScheme& s = chooser_.Scheme(current_);
  Edit4->SetText(s.name);
  UpDown2->SetPosition(s.fixed);
  Edit2->SetText(std::to_string(s.fixed));
  if (!s.widths.empty()) UpDown1->SetPosition(s.widths[0]);
  Edit1->SetText(s.widths.empty() ? std::string() : std::to_string(s.widths[0]));
  ListBox1->Clear();
  for (int id : s.ids) ListBox1->AddItem(QuoteColumnLongTitle(id));
  if (ListBox1->Count() > 0) ListBox1->SetItemIndex(0);
  ListBox2->Clear();
  // A row number here is not a column id, since held columns are left out, so the id travels in
  // the item's data pointer. The pointer is never followed, only turned back into a number in
  // Button3Click.
  for (int id : chooser_.Available(current_)) ListBox2->AddItem(QuoteColumnLongTitle(id), reinterpret_cast<void*>(static_cast<std::intptr_t>(id)));
  if (ListBox2->Count() > 0) ListBox2->SetItemIndex(0);
  showing_ = false;
}

// Also runs on a double click in ListBox2. Ids are added in list order, whatever order they were
// selected in: with ids 2, 5 and 7 listed, selecting the first and last adds 2, then 7.
void TAdjTitle::Button3Click() {
  const std::vector<bool> selected = ListSelection(*ListBox2);
  std::vector<int> ids;
  for (std::size_t i = 0; i < selected.size(); ++i) {
    if (selected[i]) ids.push_back(static_cast<int>(reinterpret_cast<std::intptr_t>(ListBox2->ItemData(static_cast<int>(i)))));
  }
  // The beep means the scheme filled up; the ids that fitted before that stay added.
  if (!chooser_.Add(current_, ids)) plat::MessageBeep();
  ShowScheme();
  if (ListBox1->Count() > 0) ListBox1->SetItemIndex(ListBox1->Count() - 1);
}

// Also runs on a double click in ListBox1. Rows are passed as they stand, because ListBox1 lists
// the scheme's ids in their own order.
void TAdjTitle::Button4Click() {
  chooser_.Remove(current_, ListSelection(*ListBox1));
  ShowScheme();
}

void TAdjTitle::MoveClick(bool up) {
  std::vector<bool> selected = ListSelection(*ListBox1);
  chooser_.MoveSelected(current_, selected, up);
  ShowScheme();
  // ShowScheme has rebuilt the list with row 0 current, so every row's flag is set again, the
  // false ones too. This lets the same columns be moved repeatedly.
  for (int i = 0; i < ListBox1->Count(); ++i) ListBox1->List()->item(i)->setSelected(selected[i]);
}

void TAdjTitle::ListBox1Click() {
  const int row = ListBox1->ItemIndex();
  const ColumnScheme& s = chooser_.Scheme(current_);
  if (row >= 0 && row < static_cast<int>(s.widths.size())) {
    // Only displays the width. Without the flag, a stored width of 25 would be cut to 20 by
    // clicking its row.
    showing_ = true;
    UpDown1->SetPosition(s.widths[row]);
    Edit1->SetText(std::to_string(s.widths[row]));
    showing_ = false;
  }
}

void TAdjTitle::Edit1Change() {
  // Runs while the user types, so an emptied box stores 9 until a digit follows. With no row
  // selected, SetWidth ignores the index of -1.
  if (!showing_) chooser_.SetWidth(current_, ListBox1->ItemIndex(), Edit1->Text());
}

void TAdjTitle::Edit2Change() {
  // The limited count goes to the scheme only; the box keeps the text as typed.
  if (!showing_) chooser_.SetFixed(current_, Edit2->Text());
}

void TAdjTitle::Edit4Change() {
  if (showing_) return;
  // The name goes in first, because RefreshCaptions takes the tab captions from chooser_.
  chooser_.SetName(current_, Edit4->Text());
  RefreshCaptions();
}

void TAdjTitle::Button5Click() {
  chooser_.SaveNames(tables_.UserSettings());
  chooser_.Store(tables_);
  done(plat::mrOk);
}

bool RunColumnChooser(QWidget* owner, InputState& input, ColumnTableSet& tables, int scheme) {
  TAdjTitle dialog(owner, tables);
  dialog.SelectScheme(scheme);
  // The old value is put back, not 0, so a chooser opened while another modal state is set leaves
  // that state in place.
  const std::uint8_t saved = input.modal;
  input.modal = 1;
  const int result = plat::ShowModalForm(dialog);
  input.modal = saved;
  return result == plat::mrOk;
}

}  // namespace zenterm
