#include "analysis/quotes/instrument_picker.h"

#include <QLabel>

#include "analysis/controls/xp_button.h"
#include "analysis/controls/xp_edits.h"
#include "analysis/core/blocks.h"
#include "analysis/core/market_registry.h"
#include "analysis/shell/shell_globals.h"
#include "platform/modal_form.h"
#include "platform/text.h"

namespace zenterm {
namespace {

TSelStockDlg* g_openPicker = nullptr;

}  // namespace

TSelStockDlg* OpenInstrumentPicker() { return g_openPicker; }

TSelStockDlg::TSelStockDlg(QWidget* owner, int /*layout*/, int initialRow) : QDialog(owner) {
  setObjectName("SelStockDlg");
  setWindowTitle(QStringLiteral("选择商品"));
  setFixedSize(380, 330);
  ListBox2 = new TXPListBox(this);
  ListBox2->SetBounds(8, 8, 150, 260);
  ListBox1 = new TXPListBox(this);
  ListBox1->SetBounds(166, 8, 206, 260);
  ListBox1->SetItemHeight(18);
  auto* hint = new QLabel(QStringLiteral("提示: 可以使用智能键盘"), this);
  hint->move(8, 280);
  Button1 = new TXPButton(this);
  Button1->SetBounds(214, 296, 75, 25);
  Button1->SetCaption("确定");
  Button1->SetDefault(true);
  Button2 = new TXPButton(this);
  Button2->SetBounds(297, 296, 75, 25);
  Button2->SetCaption("取消");
  Button2->SetCancel(true);
  Button1->OnClick = [this](TObject*) { done(plat::mrOk); };
  Button2->OnClick = [this](TObject*) { done(plat::mrCancel); };
  ListBox2->OnClick = [this](TObject*) { ListBox2Click(); };
  ListBox1->OnClick = [this](TObject*) { ListBox1Click(); };
  ListBox1->OnDblClick = [this](TObject*) { done(plat::mrOk); };
  FillMarketList(initialRow);
}

TSelStockDlg::~TSelStockDlg() {
  if (g_openPicker == this) g_openPicker = nullptr;
}

void TSelStockDlg::FillMarketList(int initialRow) {
  blocks_.clear();
  ListBox2->Clear();
  TBlockGroup* table = BlockTable();
  if (table) {
    auto addKind = [&](int kind, int positions) {
      for (int p = 0; p < positions; ++p) {
        if (const BlockGroupEntry* b = table->FindGroupByKind(kind, p)) {
          blocks_.push_back(b->id);
          ListBox2->AddItem(b->NameUtf8());
        }
      }
    };
    addKind(kBlockMarket, MarketCount());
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
  TBlockGroup* table = BlockTable();
  const BlockGroupEntry* block =
      table && row >= 0 && row < static_cast<int>(blocks_.size()) ? table->FindGroup(blocks_[row]) : nullptr;
  if (!block || !block->items) return;
  for (int i = 0; i < block->itemCount; ++i) {
    const BlockItem& item = block->items[i];
    const STKPTR stock(item.market, item.group, item.index);
    const NameTableEntry* e = GetNameEntry(stock.Packed());
    items_.push_back(stock);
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
  TSelStockDlg dialog(owner, 0, 0);
  // Registered while shown, so the keyboard wizard's choice lands here.
  TSelStockDlg* previous = g_openPicker;
  g_openPicker = &dialog;
  const int result = plat::ShowModalForm(dialog);
  g_openPicker = previous;
  if (result != plat::mrOk || dialog.Picked().IsEmpty()) return std::nullopt;
  return dialog.Picked();
}

}  // namespace zenterm
