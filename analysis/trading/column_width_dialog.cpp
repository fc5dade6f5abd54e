/*
 * Lists one trade list's columns as rows of name and width, and edits a width in place with a
 * single edit box and up-down laid over the pressed cell. The widths table holds the numbers of
 * all three lists, and an edit reaches it only when EditorLeft closes the editor. Changing tab,
 * restoring defaults and accepting therefore call EditorLeft before anything else. Only Accept
 * writes the account file; cancelling closes the dialog without undoing what is already in widths.
 */
#include "analysis/trading/column_width_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QTreeWidget>

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "analysis/controls/xp_button.h"
#include "analysis/controls/xp_combo.h"
#include "analysis/controls/xp_edits.h"
#include "analysis/controls/xp_list_view.h"
#include "analysis/shell/form_helpers.h"
#include "platform/checked_number.h"
#include "platform/modal_form.h"

namespace zenterm {

namespace {

// Three digits can still be typed above this limit, so EditorLeft clamps as well: 999 is stored as
// 500.
constexpr int kMaxWidth = 500;
constexpr int kUpDownWidth = 16;

// The numbers follow the order in which the constructor adds the tabs; any number but 1 and 2
// means the orders list.
TradeList ListOfTab(int tab) { return tab == 1 ? TradeList::Trades : tab == 2 ? TradeList::Positions : TradeList::Orders; }

}  // namespace

TSetPositionColDlg::TSetPositionColDlg(QWidget* owner, const TradeColumnWidths& current, std::string accountFile,
                                       std::string defaultsFile)
    : QDialog(owner), widths(current), accountFile_(std::move(accountFile)), defaultsFile_(std::move(defaultsFile)) {
  setObjectName("SetPositionColDlg");
  setWindowTitle(QStringLiteral("设置列宽"));
  setFixedSize(360, 420);
  QLabel* note = MakeLabel(this,
                           "在此可以设置当日委托、当日成交、持仓列表中每一列的宽度。将列宽设为 0 即可隐藏该列。 "
                           "点击“恢复默认值”可将列宽设置恢复为初始状态。",
                           12, 8, 336, 48);
  note->setWordWrap(true);
  XPTabControl1 = new QTabBar(this);
  XPTabControl1->setObjectName("XPTabControl1");
  XPTabControl1->setGeometry(12, 60, 336, 24);
  for (const char* t : {"当日委托", "当日成交", "持仓"}) XPTabControl1->addTab(QString::fromUtf8(t));
  XPListView1 = new TXPListView(this);
  XPListView1->setObjectName("XPListView1");
  XPListView1->SetBounds(12, 86, 336, 280);
  XPListView1->SetRowSelect(true);
  XPListView1->AddColumn("列名", 80);
  XPListView1->AddColumn("宽度", 120);
  // The editor and its up-down live on the list, over the cell they edit.
  XPEdit1 = new TXPEdit(XPListView1->Tree()->viewport());
  XPEdit1->setObjectName("XPEdit1");
  XPEdit1->SetMaxLength(3);
  // The pattern also accepts an empty box. QLineEdit emits editingFinished only for acceptable
  // input, so a cleared box still closes the editor.
  XPEdit1->Editor()->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), XPEdit1->Editor()));
  XPUpDown1 = new TXPUpDown(XPListView1->Tree()->viewport());
  XPUpDown1->setObjectName("XPUpDown1");
  XPUpDown1->SetMin(0);
  XPUpDown1->SetMax(kMaxWidth);
  XPUpDown1->SetThousands(false);
  XPUpDown1->SetAssociate(XPEdit1);
  XPEdit1->hide();
  XPUpDown1->hide();
  XPButton1 = MakeButton(this, "确定", 108, 380, 72, 26, [this] { Accept(); });
  XPButton2 = MakeButton(this, "取消", 188, 380, 72, 26, [this] { done(plat::mrCancel); });
  XPButton3 = MakeButton(this, "恢复默认值", 12, 380, 88, 26, [this] { RestoreDefaults(); });

  // Connected only now because QTabBar reports a change of tab when its first tab is added, and
  // TabChanged needs the editor and the list to exist.
  QObject::connect(XPTabControl1, &QTabBar::currentChanged, this, [this](int tab) { TabChanged(tab); });
  QTreeWidget* tree = XPListView1->Tree();
  QObject::connect(tree, &QTreeWidget::itemPressed, this, [this, tree](QTreeWidgetItem* item, int column) {
    CellPressed(item ? tree->indexOfTopLevelItem(item) : -1, column);
  });
  QObject::connect(XPEdit1->Editor(), &QLineEdit::editingFinished, this, [this] { EditorLeft(); });
  Fill();
}

// Asks isHidden, not isVisible, so the answer doesn't depend on the dialog itself being on screen.
bool TSetPositionColDlg::Editing() const { return !XPEdit1->isHidden(); }

void TSetPositionColDlg::Fill() {
  XPListView1->Clear();
  const TradeList list = ListOfTab(tab_);
  const auto columns = TradeColumns(list);
  for (int k = 0; k < int(columns.size()); ++k) {
    // Row k must stay column k of the list, because EditorLeft turns the row number back into a
    // table index.
    TListItem* item = XPListView1->AddItem(columns[std::size_t(k)].caption);
    item->SetSubItem(0, std::to_string(widths[std::size_t(TradeColumnIndex(list, k))]));
  }
}

void TSetPositionColDlg::TabChanged(int tab) {
  // Must run before tab_ changes, or the open edit would be stored under a column of the newly
  // chosen list.
  EditorLeft();
  tab_ = std::clamp(tab, 0, 2);
  Fill();
}

void TSetPositionColDlg::CellPressed(int row, int column) {
  if (row < 0 || row >= XPListView1->ItemCount() || column != 1) {
    EditorLeft();
    return;
  }
  // Stores the cell edited before, whose number would otherwise be overwritten below.
  EditorLeft();
  QTreeWidget* tree = XPListView1->Tree();
  const QRect cell = tree->visualRect(tree->model()->index(row, 1));
  const int left = std::max(0, cell.left()) + 5;
  // QRect::right() is the last pixel inside, hence the + 1. A cell from 80 to 199 gives a box at
  // 85, 99 wide, and the up-down at 184.
  XPEdit1->SetBounds(left, cell.top(), std::max(8, cell.right() + 1 - kUpDownWidth - left), cell.height());
  XPUpDown1->SetBounds(cell.right() + 1 - kUpDownWidth, cell.top(), kUpDownWidth, cell.height());
  XPEdit1->SetText(XPListView1->Item(row)->SubItem(0));
  XPUpDown1->SetPosition(plat::LeadingInteger<int>(XPEdit1->Text()));
  editedRow_ = row;
  XPEdit1->show();
  XPUpDown1->show();
  XPEdit1->raise();
  XPUpDown1->raise();
  XPEdit1->Editor()->setFocus();
  XPEdit1->Editor()->selectAll();
}

void TSetPositionColDlg::EditorLeft() {
  if (!Editing()) return;
  // Hidden first, so that a second call caused by the box losing focus stops at the Editing check.
  XPEdit1->hide();
  XPUpDown1->hide();
  const int row = std::exchange(editedRow_, -1);
  if (row < 0 || row >= XPListView1->ItemCount()) return;
  const int width = std::clamp(plat::LeadingInteger<int>(XPEdit1->Text()), 0, kMaxWidth);
  XPListView1->Item(row)->SetSubItem(0, std::to_string(width));
  widths[std::size_t(TradeColumnIndex(ListOfTab(tab_), row))] = width;
}

void TSetPositionColDlg::RestoreDefaults() {
  EditorLeft();
  widths = LoadDefaultTradeColumnWidths(defaultsFile_);
  Fill();
}

void TSetPositionColDlg::Accept() {
  EditorLeft();
  SaveTradeColumnWidths(accountFile_, widths);
  done(plat::mrOk);
}

}  // namespace zenterm
