/*
 * Edits the price offsets and the ratio table of the local spread engine in a dialog. The widgets
 * hold a working copy: the constructor loads it from the engine, and adding or deleting a pair
 * changes only the grid. Nothing reaches the engine before btnEnterClick, which checks the code
 * lengths, rebuilds the engine's pairs from the grid and saves, so cancelling discards every edit.
 * Input errors are gathered by CollectCheckMessage, and a last call with true ends the round and
 * tells whether there were any.
 */
#include "orderclient/windows/spread_setup.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "orderclient/share/shared_ui.h"
#include "orderclient/share/trading_records.h"
#include "platform/text.h"

namespace corvord {

namespace {

// Grid column indices; they must follow the order of the AddColumn calls in the constructor.
enum { kColCode1, kColRatio1, kColCode2, kColRatio2 };
// Bounds both the cell editor and RatioOf, so that what can be typed and what is saved agree.
constexpr int kMaxRatio = 100000;

// The length is passed along because a string_view need not end in a zero byte.
QString Q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<int>(s.size())); }
std::string S(const QString& s) { return s.toStdString(); }

QSpinBox* Spin(int lo, int hi, int value) {
  auto* s = new QSpinBox;
  // The range comes before the value: a new QSpinBox allows 0 to 99 and would clamp -5 to 0. A
  // stored setting outside the range is clamped to its nearest end.
  s->setRange(lo, hi);
  s->setValue(value);
  return s;
}

int AddRow(plat::TreeList* grid, const std::string& code1, int ratio1, const std::string& code2, int ratio2) {
  return grid->Model().AddRow({code1, std::to_string(ratio1), code2, std::to_string(ratio2)});
}

// Reads a ratio from cell text and always returns 1 to kMaxRatio: " 3 " gives 3, "0" gives 1,
// "250000" gives 100000. Text that is no whole number, or too large for an int, gives 1.
int RatioOf(const plat::TreeList* grid, int row, int col) {
  bool ok = false;
  const int v = Q(grid->Cell(row, col)).trimmed().toInt(&ok);
  return ok ? std::clamp(v, 1, kMaxRatio) : 1;
}

}  // namespace

TfrmAutoSpreadSet::TfrmAutoSpreadSet(TAutoSpread& engine, AutoHost& tables,
                                     std::function<void(plat::TreeList&)> gridStyle, QWidget* parent)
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
  // The second offset sits on the first row in the column of the hidden stop-limit setting,
  // its spin box 2 pixels right of its label; the row of the kept settings stays hidden.
  auto* dots = new QGridLayout(gbDot);
  dots->setHorizontalSpacing(2);
  dots->addWidget(lbOutDot1, 0, 0);
  dots->addWidget(sedOutDot1, 0, 1);
  // Column 2 holds no widget and serves as the gap between the two groups of fields.
  dots->setColumnMinimumWidth(2, 12);
  dots->addWidget(lbOutDot2, 0, 3);
  dots->addWidget(sedOutDot2, 0, 4);
  dots->addWidget(lbBackDot, 1, 0);
  dots->addWidget(sedBackDot, 1, 1);
  dots->addWidget(lbSafeDot, 1, 3);
  dots->addWidget(sedSafeDot, 1, 4);
  dots->addWidget(ckWaitDelFirst, 2, 0, 1, 5);
  dots->setColumnStretch(5, 1);
  // These fields are loaded but hidden, and btnEnterClick does not write them back, so the
  // engine's stored values for them survive a confirm.
  for (QWidget* w : {static_cast<QWidget*>(lbBackDot), static_cast<QWidget*>(sedBackDot),
                     static_cast<QWidget*>(lbSafeDot), static_cast<QWidget*>(sedSafeDot),
                     static_cast<QWidget*>(ckWaitDelFirst)})
    w->hide();

  gbRatio = new QGroupBox("下单比例");
  edCode1 = new QLineEdit;
  edCode2 = new QLineEdit;
  // textEdited is emitted only for the user's typing, not for setText, so the handler does not
  // call itself. Text already in upper case is left alone, since setText would move the cursor to
  // the end.
  for (QLineEdit* e : {edCode1, edCode2})
    connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
      if (t != t.toUpper()) e->setText(t.toUpper());
    });
  btnAdd = new QPushButton("提交");
  btnDel = new QPushButton("删 除");
  dxTreeList = new plat::TreeList;
  dxTreeList->setObjectName("dxTreeList");
  dxTreeList->AddColumn("dxCode1", "商品1");
  dxTreeList->AddColumn("dxRatio1", "商品1比例");
  dxTreeList->AddColumn("dxCode2", "商品2");
  dxTreeList->AddColumn("dxRatio2", "商品2比例");
  dxTreeList->SetColumnNumberEditing(kColRatio1, 1, kMaxRatio);
  dxTreeList->SetColumnNumberEditing(kColRatio2, 1, kMaxRatio);
  dxTreeList->SetMultiSelect(true);
  // The style function is optional, and calling an empty std::function would throw. It runs once
  // the columns are in place.
  if (gridStyle) gridStyle(*dxTreeList);
  for (const auto& [key, p] : engine.Params()) AddRow(dxTreeList, p.Code1, p.Ratio1, p.Code2, p.Ratio2);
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

// Adds a pair with the ratio 1 to 1, or resets the ratios of a pair already listed. Returns false,
// with the grid unchanged, if either code is unknown.
bool TfrmAutoSpreadSet::btnAddClick() {
  // The edits upper-case what is typed; the pair keeps the codes as the exchange registered them,
  // so that the engine finds it again under the legs' own codes.
  const std::string code1 = tables_.RegisteredCode(TrimText(S(edCode1->text())));
  const std::string code2 = tables_.RegisteredCode(TrimText(S(edCode2->text())));
  if (code1.empty()) CollectCheckMessage("商品1不存在", edCode1, false);
  if (code2.empty()) CollectCheckMessage("商品2不存在", edCode2, false);
  // Both codes have been checked by now, so the user learns of two wrong codes at once.
  if (CollectCheckMessage({}, nullptr, true)) return false;
  plat::TreeListModel& m = dxTreeList->Model();
  auto same = [](const std::string& a, const std::string& b) { return plat::AsciiUpper(a) == plat::AsciiUpper(b); };
  int row = -1;
  // A pair counts as listed only with its codes in the same order, whatever their letter case; the
  // reversed pair gets a row of its own.
  for (int r = 0; r < m.RowCount() && row < 0; ++r)
    if (same(m.Cell(r, kColCode1), code1) && same(m.Cell(r, kColCode2), code2)) row = r;
  if (row < 0) row = AddRow(dxTreeList, code1, 1, code2, 1);
  m.SetCell(row, kColCode1, code1);
  m.SetCell(row, kColCode2, code2);
  m.SetCell(row, kColRatio1, "1");
  m.SetCell(row, kColRatio2, "1");
  return true;
}

void TfrmAutoSpreadSet::btnDelClick() {
  std::vector<int> rows = dxTreeList->SelectedRows();
  // Rows are deleted from the bottom up, because each deletion moves the rows below it up by one.
  // With 1 and 3 selected, deleting 1 first would turn 3 into another pair.
  std::sort(rows.rbegin(), rows.rend());
  for (int r : rows) dxTreeList->Model().DeleteRow(r);
}

// Checks both codes of every row and collects a message for each one that is too long. size()
// counts bytes, and a code of exactly kSpreadParamCodeSize bytes still passes.
bool TfrmAutoSpreadSet::CodesFit() {
  int first = -1;
  for (int i = 0; i < dxTreeList->RowCount(); ++i) {
    for (const auto& [col, name] : {std::pair{kColCode1, "商品1"}, std::pair{kColCode2, "商品2"}}) {
      const std::string& code = dxTreeList->Cell(i, col);
      if (code.size() <= kSpreadParamCodeSize) continue;
      CollectCheckMessage(std::string(name) + "代码\"" + code + "\"超过" + std::to_string(kSpreadParamCodeSize) +
                              "个字符，无法保存",
                          dxTreeList, false);
      // The first bad row is remembered, even if later rows fail as well.
      if (first < 0) first = i;
    }
  }
  if (first < 0) return true;
  // Point at the offending row so the user can delete it.
  dxTreeList->clearSelection();
  dxTreeList->SetFocusedRow(first);
  dxTreeList->SelectRow(first);
  // Ends the round of messages only after the offending row has been focused and selected.
  CollectCheckMessage({}, nullptr, true);
  return false;
}

// Returns false and leaves the dialog open if a code does not fit; the engine has not been touched
// by then.
bool TfrmAutoSpreadSet::btnEnterClick() {
  // The ratio file holds each code in a fixed width: a cut code would be saved as another pair.
  if (!CodesFit()) return false;
  SpreadSettings& st = engine_.Settings();
  st.OutDot1 = sedOutDot1->value();
  st.OutDot2 = sedOutDot2->value();
  auto& params = engine_.Params();
  // The map is emptied first, so pairs deleted in the grid disappear from the engine too.
  params.clear();
  for (int i = 0; i < dxTreeList->RowCount(); ++i) {
    SpreadParam p;
    p.Code1 = dxTreeList->Cell(i, kColCode1);
    p.Code2 = dxTreeList->Cell(i, kColCode2);
    p.Ratio1 = RatioOf(dxTreeList, i, kColRatio1);
    p.Ratio2 = RatioOf(dxTreeList, i, kColRatio2);
    // The key is the two codes joined in order, so swapping the codes makes a different pair.
    params[p.Code1 + p.Code2] = p;
  }
  // Settings and pairs are both complete in the engine before they are saved, and the dialog
  // closes after that.
  engine_.SaveSettings();
  accept();
  return true;
}

}  // namespace corvord
