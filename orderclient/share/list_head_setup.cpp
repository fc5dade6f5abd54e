#include "orderclient/share/list_head_setup.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>

#include "platform/gdi.h"
#include "platform/modal_form.h"

namespace corvord {

namespace {

const char* const kAlignTexts[] = {"居左", "居中", "居右"};
constexpr const char* kTrue = "True";
constexpr const char* kFalse = "False";

}  // namespace

std::string AlignText(plat::CellAlign align) {
  switch (align) {
    case plat::CellAlign::Left: return kAlignTexts[0];
    case plat::CellAlign::Center: return kAlignTexts[1];
    case plat::CellAlign::Right: return kAlignTexts[2];
  }
  return kAlignTexts[0];
}

plat::CellAlign AlignFromText(std::string_view text) {
  if (text == kAlignTexts[0]) return plat::CellAlign::Left;
  if (text == kAlignTexts[1]) return plat::CellAlign::Center;
  return plat::CellAlign::Right;
}

void CopyGridStyle(const plat::TreeList& from, plat::TreeList& to) {
  to.SetColor(from.Color());
  to.SetHeaderColor(from.HeaderColor());
  to.SetListFont(from.ListFont());
  to.SetHeaderFont(from.HeaderFont(), from.HeaderFontColor());
  to.SetLook(from.Look());
  to.SetGridLines(from.GridLines());
}

void ShowListHeadSetup(plat::TreeList& grid, const plat::TreeList* styleSource) {
  TListHeadSetup_Form dialog(grid, styleSource);
  plat::ShowModalForm(dialog);
}

TListHeadSetup_Form::TListHeadSetup_Form(plat::TreeList& grid, const plat::TreeList* styleSource)
    : TXpFatherForm(&grid), grid_(grid) {
  setWindowTitle(QStringLiteral("设置列头显示"));
  dxHeadList = new plat::TreeList(this);
  dxName = dxHeadList->AddColumn("dxName", "列名", 0, 140);
  dxCheck = dxHeadList->AddColumn("dxCheck", "显示", 0, 50);
  dxAlign = dxHeadList->AddColumn("dxAlign", "对齐方式", 0, 80);
  Label1 = new QLabel(QStringLiteral("全部对齐："), this);
  ComboBox1 = new QComboBox(this);
  for (const char* t : kAlignTexts) ComboBox1->addItem(QString::fromUtf8(t));
  ComboBox1->setCurrentIndex(0);
  Button1 = new QPushButton(QStringLiteral("显示全部"), this);
  Button2 = new QPushButton(QStringLiteral("隐藏全部"), this);
  Button3 = new QPushButton(QStringLiteral("确定"), this);
  Button4 = new QPushButton(QStringLiteral("关闭"), this);
  Button3->setDefault(true);

  auto* top = new QVBoxLayout(this);
  top->addWidget(dxHeadList);
  auto* alignRow = new QHBoxLayout;
  alignRow->addWidget(Label1);
  alignRow->addWidget(ComboBox1);
  alignRow->addStretch();
  top->addLayout(alignRow);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(Button1);
  buttons->addWidget(Button2);
  buttons->addStretch();
  buttons->addWidget(Button3);
  buttons->addWidget(Button4);
  top->addLayout(buttons);

  PrepareAlignList();
  for (int c = 0; c < grid_.ColumnCount(); ++c) {
    const plat::TreeListColumn& col = grid_.Column(c);
    if (col.tag == kFixedColumnTag) continue;
    dxHeadList->Model().AddRow({col.caption, col.visible ? kTrue : kFalse, AlignText(col.align)});
  }
  if (styleSource) CopyGridStyle(*styleSource, *dxHeadList);
  dxHeadList->onCustomDrawCell = [this](plat::TreeListCellDraw& d) {
    if (!d.selected) return;
    d.background = plat::GetSysColor(plat::COLOR_HIGHLIGHT);
    if (d.column != dxCheck) d.text = plat::GetSysColor(plat::COLOR_HIGHLIGHTTEXT);
  };

  QObject::connect(dxHeadList, &QAbstractItemView::clicked, this, [this](const QModelIndex& i) {
    if (i.column() == dxCheck) {
      const bool shown = dxHeadList->Cell(i.row(), dxCheck) == kTrue;
      dxHeadList->Model().SetCell(i.row(), dxCheck, shown ? kFalse : kTrue);
    } else if (i.column() == dxAlign) {
      dxAlignEditButtonClick();
    }
  });
  QObject::connect(ComboBox1, &QComboBox::activated, this, [this] { ComboBox1Change(); });
  QObject::connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  QObject::connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
  QObject::connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
  QObject::connect(Button4, &QPushButton::clicked, this, [this] { reject(); });
}

void TListHeadSetup_Form::PrepareAlignList() {
  if (alignList_) return;
  alignList_ = new QListWidget(dxHeadList->viewport());
  for (const char* t : kAlignTexts) alignList_->addItem(QString::fromUtf8(t));
  alignList_->setFrameShape(QFrame::Box);
  alignList_->setMouseTracking(true);
  alignList_->hide();
  QObject::connect(alignList_, &QListWidget::itemClicked, this, [this] { AlignListClick(); });
  QObject::connect(alignList_, &QListWidget::itemEntered, this,
                   [this](QListWidgetItem* item) { alignList_->setCurrentItem(item); });
}

void TListHeadSetup_Form::dxAlignEditButtonClick() {
  const int row = dxHeadList->FocusedRow();
  if (row < 0) return;
  PrepareAlignList();
  const QRect cell = dxHeadList->visualRect(dxHeadList->Model().index(row, dxAlign));
  alignList_->setGeometry(cell.left(), cell.bottom() + 1, cell.width(), cell.height() * 3 + 2);
  const QString current = QString::fromStdString(dxHeadList->Cell(row, dxAlign));
  const auto found = alignList_->findItems(current, Qt::MatchExactly);
  alignList_->setCurrentItem(found.isEmpty() ? nullptr : found.front());
  alignList_->show();
  alignList_->raise();
}

void TListHeadSetup_Form::AlignListClick() {
  const int row = dxHeadList->FocusedRow();
  if (row >= 0 && alignList_->currentItem())
    dxHeadList->Model().SetCell(row, dxAlign, alignList_->currentItem()->text().toStdString());
  alignList_->hide();
}

void TListHeadSetup_Form::ComboBox1Change() {
  const std::string text = ComboBox1->currentText().toStdString();
  for (int r = 0; r < dxHeadList->RowCount(); ++r) dxHeadList->Model().SetCell(r, dxAlign, text);
}

void TListHeadSetup_Form::SetAllShown(bool shown) {
  for (int r = 0; r < dxHeadList->RowCount(); ++r) dxHeadList->Model().SetCell(r, dxCheck, shown ? kTrue : kFalse);
}

void TListHeadSetup_Form::Button1Click() { SetAllShown(true); }
void TListHeadSetup_Form::Button2Click() { SetAllShown(false); }

void TListHeadSetup_Form::Button3Click() {
  int row = 0;
  for (int c = 0; c < grid_.ColumnCount() && row < dxHeadList->RowCount(); ++c) {
    if (grid_.Column(c).tag == kFixedColumnTag) continue;
    grid_.SetColumnVisible(c, dxHeadList->Cell(row, dxCheck) == kTrue);
    grid_.SetColumnAlign(c, AlignFromText(dxHeadList->Cell(row, dxAlign)));
    ++row;
  }
  accept();
}

}  // namespace corvord
