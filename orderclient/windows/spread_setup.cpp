#include "orderclient/windows/spread_setup.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <string>
#include <utility>

#include "orderclient/share/shared_ui.h"
#include "orderclient/share/trading_records.h"

namespace corvord {

namespace {

enum { kColCode1, kColRatio1, kColCode2, kColRatio2 };
constexpr int kMaxRatio = 100000;

QString Q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<int>(s.size())); }
std::string S(const QString& s) { return s.toStdString(); }

QSpinBox* Spin(int lo, int hi, int value) {
  auto* s = new QSpinBox;
  s->setRange(lo, hi);
  s->setValue(value);
  return s;
}

QTreeWidgetItem* AddRow(QTreeWidget* grid, const QString& code1, int ratio1, const QString& code2, int ratio2) {
  auto* item = new QTreeWidgetItem(grid);
  item->setFlags(item->flags() | Qt::ItemIsEditable);
  item->setText(kColCode1, code1);
  item->setText(kColRatio1, QString::number(ratio1));
  item->setText(kColCode2, code2);
  item->setText(kColRatio2, QString::number(ratio2));
  return item;
}

int RatioOf(const QTreeWidgetItem* item, int col) {
  bool ok = false;
  const int v = item->text(col).trimmed().toInt(&ok);
  return ok ? std::clamp(v, 0, kMaxRatio) : 1;
}

}  // namespace

TfrmAutoSpreadSet::TfrmAutoSpreadSet(TAutoSpread& engine, AutoHost& tables, QWidget* parent)
    : QDialog(parent), engine_(engine), tables_(tables) {
  setWindowTitle("本地套利设置");
  const SpreadSettings& st = engine.Settings();
  gbDot = new QGroupBox("点差设置");
  lbOutDot1 = new QLabel("合约1超价点数:");
  sedOutDot1 = Spin(-1000, 1000, st.OutDot1);
  lbOutDot2 = new QLabel("合约2超价点数:");
  sedOutDot2 = Spin(-1000, 1000, st.OutDot2);
  lbBackDot = new QLabel("回退点数:");
  sedBackDot = Spin(-1000, 1000, st.BackDot);
  lbSafeDot = new QLabel("停板失效点数:");
  sedSafeDot = Spin(0, 1000, st.SafeDot);
  ckWaitDelFirst = new QCheckBox("等待第一笔撤单成功后再下新单");
  ckWaitDelFirst->setToolTip("选中后下单较慢，但不会重复下单；不选中则下单速度较快，但有可能出现重复下单的现象。");
  ckWaitDelFirst->setChecked(st.WaitDelFirst);
  // The two offsets share one row; the kept settings stay hidden.
  auto* dots = new QHBoxLayout(gbDot);
  for (QWidget* w : {static_cast<QWidget*>(lbOutDot1), static_cast<QWidget*>(sedOutDot1),
                     static_cast<QWidget*>(lbOutDot2), static_cast<QWidget*>(sedOutDot2)})
    dots->addWidget(w);
  for (QWidget* w : {static_cast<QWidget*>(lbBackDot), static_cast<QWidget*>(sedBackDot),
                     static_cast<QWidget*>(lbSafeDot), static_cast<QWidget*>(sedSafeDot),
                     static_cast<QWidget*>(ckWaitDelFirst)}) {
    w->setParent(gbDot);
    w->hide();
  }

  gbRatio = new QGroupBox("下单比例");
  edCode1 = new QLineEdit;
  edCode2 = new QLineEdit;
  for (QLineEdit* e : {edCode1, edCode2})
    connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
      if (t != t.toUpper()) e->setText(t.toUpper());
    });
  btnAdd = new QPushButton("提交");
  btnDel = new QPushButton("删 除");
  dxTreeList = new QTreeWidget;
  dxTreeList->setHeaderLabels({"商品1", "商品1比例", "商品2", "商品2比例"});
  dxTreeList->setRootIsDecorated(false);
  dxTreeList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  dxTreeList->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
  for (const auto& [key, p] : engine.Params()) AddRow(dxTreeList, Q(p.Code1), p.Ratio1, Q(p.Code2), p.Ratio2);
  auto* ratio = new QGridLayout(gbRatio);
  ratio->addWidget(new QLabel("商品1:"), 0, 0);
  ratio->addWidget(edCode1, 0, 1);
  ratio->addWidget(new QLabel("商品2:"), 0, 2);
  ratio->addWidget(edCode2, 0, 3);
  ratio->addWidget(btnAdd, 0, 4);
  ratio->addWidget(btnDel, 0, 5);
  ratio->addWidget(dxTreeList, 1, 0, 1, 6);

  btnEnter = new QPushButton("确定");
  btnEnter->setDefault(true);
  btnCancel = new QPushButton("取消");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnEnter);
  buttons->addWidget(btnCancel);
  auto* root = new QVBoxLayout(this);
  root->addWidget(gbDot);
  root->addWidget(gbRatio);
  root->addLayout(buttons);

  connect(btnAdd, &QPushButton::clicked, this, [this] { btnAddClick(); });
  connect(btnDel, &QPushButton::clicked, this, [this] { btnDelClick(); });
  connect(btnEnter, &QPushButton::clicked, this, [this] { btnEnterClick(); });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool TfrmAutoSpreadSet::Known(const std::string& code) const {
  return !code.empty() && (tables_.CommodityExists(code) || tables_.ContractExists(code));
}

bool TfrmAutoSpreadSet::btnAddClick() {
  const std::string code1 = TrimText(S(edCode1->text()));
  const std::string code2 = TrimText(S(edCode2->text()));
  if (!Known(code1)) CollectCheckMessage("商品1不存在", edCode1, false);
  if (!Known(code2)) CollectCheckMessage("商品2不存在", edCode2, false);
  if (CollectCheckMessage({}, nullptr, true)) return false;
  QTreeWidgetItem* row = nullptr;
  for (int i = 0; i < dxTreeList->topLevelItemCount() && !row; ++i) {
    QTreeWidgetItem* item = dxTreeList->topLevelItem(i);
    if (S(item->text(kColCode1)) == code1 && S(item->text(kColCode2)) == code2) row = item;
  }
  if (!row) row = AddRow(dxTreeList, Q(code1), 1, Q(code2), 1);
  row->setText(kColRatio1, "1");
  row->setText(kColRatio2, "1");
  return true;
}

void TfrmAutoSpreadSet::btnDelClick() { qDeleteAll(dxTreeList->selectedItems()); }

bool TfrmAutoSpreadSet::CodesFit() {
  QTreeWidgetItem* first = nullptr;
  for (int i = 0; i < dxTreeList->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = dxTreeList->topLevelItem(i);
    for (const auto& [col, name] : {std::pair{kColCode1, "商品1"}, std::pair{kColCode2, "商品2"}}) {
      const std::string code = S(item->text(col));
      if (code.size() <= kSpreadParamCodeSize) continue;
      CollectCheckMessage(std::string(name) + "代码\"" + code + "\"超过" + std::to_string(kSpreadParamCodeSize) +
                              "个字符，无法保存",
                          dxTreeList, false);
      if (!first) first = item;
    }
  }
  if (!first) return true;
  // Point at the offending row so the user can delete it.
  dxTreeList->clearSelection();
  dxTreeList->setCurrentItem(first);
  first->setSelected(true);
  CollectCheckMessage({}, nullptr, true);
  return false;
}

bool TfrmAutoSpreadSet::btnEnterClick() {
  // The ratio file holds each code in a fixed width: a cut code would be saved as another pair.
  if (!CodesFit()) return false;
  SpreadSettings& st = engine_.Settings();
  st.OutDot1 = sedOutDot1->value();
  st.OutDot2 = sedOutDot2->value();
  auto& params = engine_.Params();
  params.clear();
  for (int i = 0; i < dxTreeList->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = dxTreeList->topLevelItem(i);
    SpreadParam p;
    p.Code1 = S(item->text(kColCode1));
    p.Code2 = S(item->text(kColCode2));
    p.Ratio1 = RatioOf(item, kColRatio1);
    p.Ratio2 = RatioOf(item, kColRatio2);
    params[p.Code1 + p.Code2] = p;
  }
  engine_.SaveSettings();
  accept();
  return true;
}

}  // namespace corvord
