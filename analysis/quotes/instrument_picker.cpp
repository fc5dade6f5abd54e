/*
 * Builds a modal dialog that picks one instrument in two steps, a block on the left and then one
 * of its instruments on the right, and wraps it for callers that want an optional result. Filling
 * the block list selects a row, which refills the instrument list, which in turn sets the pick, so
 * the dialog normally opens with something already picked. Row numbers are the only link between
 * lists and data: each vector entry must stay at the index of its list line. A confirmation can
 * come from a button, a double click or the keyboard wizard, and all of them end the dialog with
 * mrOk.
 */
#include "analysis/quotes/instrument_picker.h"

#include <QLabel>

#include "analysis/controls/xp_button.h"
#include "analysis/controls/xp_check.h"
#include "analysis/controls/xp_edits.h"
#include "analysis/core/blocks.h"
#include "analysis/core/market_registry.h"
#include "analysis/shell/form_helpers.h"
#include "analysis/shell/shell_context.h"
#include "platform/modal_form.h"
#include "platform/text.h"

namespace zenterm {

TSelStockDlg::TSelStockDlg(QWidget* owner, const ShellContext& shell, int layout, int initialRow)
    : QDialog(owner), shell_(shell) {
  setObjectName("SelStockDlg");
  setWindowTitle(QStringLiteral("选择商品"));
  ListBox2 = new TXPListBox(this);
  ListBox2->SetBounds(8, 8, 110, 260);
  // The block's instruments by name, in four columns.
  ListBox1 = new TXPListBox(this);
  ListBox1->SetBounds(126, 8, 360, 260);
  UseOwnerDrawnRows(*ListBox1, 18);
  ListBox1->SetColumns(4);

  // The option panels: a caption and a row of radio buttons each.
  const auto panel = [this](const char* caption, int height) {
    auto* p = new QWidget(this);
    p->resize(364, height);
    auto* label = new QLabel(QString::fromUtf8(caption), p);
    label->move(0, 4);
    return p;
  };
  // All three panels are built whatever the layout, so Options() can read the radio buttons even
  // when their panel is hidden. The preset choices then apply: relative coordinates, closing
  // price, difference.
  Panel3 = panel("坐标:", 24);
  RadioButton1 = MakeRadioButton(Panel3, "绝对坐标", 60, 2, 90, 20);
  RadioButton2 = MakeRadioButton(Panel3, "相对坐标", 160, 2, 90, 20);
  RadioButton2->SetChecked(true);
  Panel2 = panel("数据项:", 24);
  RadioButton8 = MakeRadioButton(Panel2, "开盘价", 60, 2, 70, 20);
  RadioButton9 = MakeRadioButton(Panel2, "最高价", 135, 2, 70, 20);
  RadioButton10 = MakeRadioButton(Panel2, "最低价", 210, 2, 70, 20);
  RadioButton7 = MakeRadioButton(Panel2, "收盘价", 285, 2, 70, 20);
  RadioButton7->SetChecked(true);
  Panel1 = panel("类型:", 24);
  RadioButton3 = MakeRadioButton(Panel1, "差价（D1 - D2）", 60, 2, 120, 20);
  RadioButton4 = MakeRadioButton(Panel1, "比价（D1 / D2）", 180, 2, 110, 20);
  XPRadioButton1 = MakeRadioButton(Panel1, "差价及比价", 290, 2, 74, 20);
  RadioButton3->SetChecked(true);

  // Layout 1 shows 坐标 alone; 2 puts 数据项 in its place and 类型 5 pixels below.
  int bottom = 268;
  int gap = 14;
  Panel3->setVisible(layout == 1);
  Panel2->setVisible(layout == 2);
  Panel1->setVisible(layout == 2);
  if (layout == 1) {
    Panel3->move(8, 276);
    bottom = 276 + Panel3->height();
  } else if (layout == 2) {
    Panel2->move(8, 276);
    Panel1->move(8, 276 + Panel2->height() + 5);
    bottom = Panel1->y() + Panel1->height();
    gap = 16;
  }
  // Everything below the panels hangs on this position. Without options the hint is at 268 + 14 =
  // 282; in layout 2 the lower panel ends at 305 + 24 = 329, and the hint is at 345.
  auto* hint = new QLabel(QStringLiteral("提示: 可以使用智能键盘"), this);
  hint->move(8, bottom + gap);
  Button1 = new TXPButton(this);
  Button1->SetBounds(328, hint->y() - 4, 75, 25);
  Button1->SetCaption("确定");
  Button1->SetDefault(true);
  Button2 = new TXPButton(this);
  Button2->SetBounds(411, hint->y() - 4, 75, 25);
  Button2->SetCaption("取消");
  Button2->SetCancel(true);
  setFixedSize(494, Button1->Top() + Button1->Height() + 40);
  Button1->OnClick = [this](TObject*) { done(plat::mrOk); };
  Button2->OnClick = [this](TObject*) { done(plat::mrCancel); };
  ListBox2->OnClick = [this](TObject*) { ListBox2Click(); };
  ListBox1->OnClick = [this](TObject*) { ListBox1Click(); };
  ListBox1->OnDblClick = [this](TObject*) { done(plat::mrOk); };
  // Must come last: it runs the click handlers, which use both lists.
  FillMarketList(initialRow);
}

PickOptions TSelStockDlg::Options() const {
  PickOptions o;
  o.relative = RadioButton2->Checked();
  // The last branch stands for the button that is not asked: 3 is the closing price here, and 1 in
  // the next line is the difference. The numbers do not follow the order of the buttons on screen.
  o.dataItem = RadioButton8->Checked() ? 0 : RadioButton9->Checked() ? 1 : RadioButton10->Checked() ? 2 : 3;
  o.spreadType = RadioButton4->Checked() ? 0 : XPRadioButton1->Checked() ? 2 : 1;
  return o;
}

TSelStockDlg::~TSelStockDlg() = default;

void TSelStockDlg::FillMarketList(int initialRow) {
  blocks_.clear();
  ListBox2->Clear();
  TBlockGroup* table = shell_.blockTable;
  if (table) {
    // Positions without a block are skipped rather than listed empty, so a row number is not a
    // position number. The id is stored with each line to find the block again.
    auto addKind = [&](int kind, int positions) {
      for (int p = 0; p < positions; ++p) {
        if (const BlockGroupEntry* b = table->FindGroupByKind(kind, p)) {
          blocks_.push_back(b->id);
          ListBox2->AddItem(b->NameUtf8());
        }
      }
    };
    addKind(kBlockMarket, shell_.App().Markets().MarketCount());
    addKind(kBlockPreset, table->SlotCount());
    addKind(kBlockUser, table->SlotCount());
  }
  if (blocks_.empty()) return;
  if (initialRow < 0 || initialRow >= static_cast<int>(blocks_.size())) initialRow = 0;
  ListBox2->SetItemIndex(initialRow);
  ListBox2Click();
}

void TSelStockDlg::ListBox2Click() {
  items_.clear();
  ListBox1->Clear();
  const int row = ListBox2->ItemIndex();
  TBlockGroup* table = shell_.blockTable;
  const BlockGroupEntry* block =
      table && row >= 0 && row < static_cast<int>(blocks_.size()) ? table->FindGroup(blocks_[row]) : nullptr;
  if (!block || !block->items) return;
  for (int i = 0; i < block->itemCount; ++i) {
    const BlockItem& item = block->items[i];
    const STKPTR stock(item.market, item.group, item.index);
    const NameTableEntry* e = shell_.App().Markets().GetNameEntry(stock.Packed());
    items_.push_back(stock);
    // An instrument without a name entry still gets an empty line, otherwise the rows below it
    // would point at the wrong items_ entry.
    ListBox1->AddItem(e ? plat::FieldToUtf8(e->name, sizeof e->name) : std::string());
  }
  if (!items_.empty()) {
    ListBox1->SetItemIndex(0);
    ListBox1Click();
  }
}

void TSelStockDlg::ListBox1Click() {
  const int row = ListBox1->ItemIndex();
  if (row >= 0 && row < static_cast<int>(items_.size())) picked_ = items_[row];
}

void TSelStockDlg::Choose(const STKPTR& stock) {
  picked_ = stock;
  done(plat::mrOk);
}

std::optional<STKPTR> BlockInstrumentPicker::PickInstrument(QWidget* owner) {
  PickOptions unused;
  // Layout 0 shows no option panels and leaves the options unwritten, so the local is only there
  // to fill the parameter.
  return PickWithOptions(owner, 0, unused);
}

std::optional<STKPTR> BlockInstrumentPicker::PickWithOptions(QWidget* owner, int layout, PickOptions& options) {
  // The markets' blocks head the list, one row for each market that has one.
  int row = 0;
  const int marketCount = shell_.App().Markets().MarketCount();
  // Counts the market blocks listed before the wanted market. If market 0 has no block and market
  // 1 has one, market 2 starts at row 1, not 2.
  if (TBlockGroup* table = shell_.blockTable)
    for (int p = 0; p < options.market && p < marketCount; ++p) row += table->FindGroupByKind(kBlockMarket, p) != nullptr;
  TSelStockDlg dialog(owner, shell_, layout, row);
  // Registered while shown, so the keyboard wizard's choice lands here.
  TSelStockDlg* previous = open_;
  open_ = &dialog;
  const int result = plat::ShowModalForm(dialog);
  // Puts back the earlier dialog, not null, so a picker opened from within another one leaves the
  // outer one registered.
  open_ = previous;
  if (result != plat::mrOk || dialog.Picked().IsEmpty()) return std::nullopt;
  // A cancelled or empty pick leaves the caller's options as they were. On success the whole
  // struct is replaced, not just the fields of the visible panels.
  if (layout == 1 || layout == 2) options = dialog.Options();
  return dialog.Picked();
}

}  // namespace zenterm
