/*
 * Edits default order volumes on a working copy and writes them out only on OK. The dialog takes
 * the table once at opening, and its buttons and cell edits change a DefaultVolumes model from
 * which the grid is refilled. OK merges the model into that first table, hands the result to the
 * host and saves DownParam.dat. Cancel drops the edits, though the column widths are kept either
 * way.
 */
#include "orderclient/shell/default_volumes.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

#include "orderclient/shell/key_code_lists.h"
#include "platform/files.h"
#include "platform/modal_form.h"
#include "platform/profile.h"
#include "platform/text.h"

namespace corvord {

namespace {

constexpr std::size_t kCodeMax = 18;

// For example " cu 2405" becomes "CU2405". The casts to unsigned char are needed because isspace
// and toupper are undefined for negative values, which UTF-8 bytes can be as plain char.
std::string CodeKey(std::string s) {
  s.erase(std::remove_if(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c); }), s.end());
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

// Submit's binary search for an insertion place relies on this order by code; rows with equal
// codes keep their given order.
DefaultVolumes::DefaultVolumes(std::vector<DownParamRecord> table, bool closeShown)
    : closeShown_(closeShown), rows_(std::move(table)) {
  std::stable_sort(rows_.begin(), rows_.end(), [](const auto& a, const auto& b) { return a.code < b.code; });
}

// The search for an existing row is linear and ignores case, because a stored code may be in lower
// case and sorted elsewhere. A row found this way keeps its stored spelling. With rows AG and CU,
// submitting "au" finds none, inserts AU between them and returns 1.
int DefaultVolumes::Submit(const std::string& code, int openVol, int closeVol) {
  const std::string c = CodeKey(code);
  auto it = std::find_if(rows_.begin(), rows_.end(), [&](const auto& r) { return plat::Utf8EqualNoCase(r.code, c); });
  if (it == rows_.end())
    it = rows_.insert(std::lower_bound(rows_.begin(), rows_.end(), c, [](const auto& r, const std::string& k) { return r.code < k; }),
                      DownParamRecord{c, 0, 0});
  it->openVol = openVol;
  if (closeShown_) it->closeVol = closeVol;
  return static_cast<int>(it - rows_.begin());
}

void DefaultVolumes::SetVolumes(int row, int openVol, int closeVol) {
  if (row < 0 || row >= static_cast<int>(rows_.size())) return;
  rows_[row].openVol = openVol;
  if (closeShown_) rows_[row].closeVol = closeVol;
}

// Rows go from the highest index down, since erasing one shifts those behind it. For {1, 3, 3} the
// order is 3, then 1; starting with 1 would move old row 3 to index 2. Repeats are dropped first,
// or the second 3 would take the row that moved into its place.
void DefaultVolumes::Delete(std::vector<int> rows) {
  std::sort(rows.begin(), rows.end(), std::greater<>());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  for (int r : rows) {
    if (r < 0 || r >= static_cast<int>(rows_.size())) continue;
    removed_.push_back(rows_[r].code);
    rows_.erase(rows_.begin() + r);
  }
}

// Removed codes are erased before the rows are written, so a code deleted and then submitted again
// survives with its new volumes. Entries of the table that are neither removed nor among the rows
// stay. The map returns the result sorted by code.
std::vector<DownParamRecord> DefaultVolumes::Commit(const std::vector<DownParamRecord>& table) const {
  std::map<std::string, DownParamRecord> out;
  for (const auto& r : table) out[r.code] = r;
  for (const auto& c : removed_) out.erase(c);
  for (const auto& r : rows_) {
    DownParamRecord rec = r;
    // The cut is made on the GBK form. The lookup below uses the cut code, the same key the row is
    // stored under; if two codes become equal by the cut, the later row wins.
    rec.code = plat::GbkToUtf8(plat::GbkTruncate(plat::Utf8ToGbk(r.code), kCodeMax));
    if (!closeShown_) {
      // Without closing volumes on screen the stored one is kept, a new code has none.
      auto old = out.find(rec.code);
      rec.closeVol = old == out.end() ? 0 : old->second.closeVol;
    }
    out[rec.code] = rec;
  }
  std::vector<DownParamRecord> v;
  for (auto& [code, rec] : out) v.push_back(rec);
  return v;
}

void RunDefaultVolumesDialog(const DefaultVolumesHost& host, QWidget* parent) {
  const std::vector<DownParamRecord> table = host.table ? host.table() : LoadDownParam(host.dataFolder);
  DefaultVolumes model(table, host.closeShown);
  QDialog dlg(parent);
  dlg.setWindowTitle("下单默认数量设置");
  auto* grid = new QTableWidget(&dlg);
  grid->setObjectName("cxGrid");
  grid->setColumnCount(3);
  grid->setHorizontalHeaderLabels({"品种/合约", host.closeShown ? "开仓量" : "默认数量", "平仓量"});
  grid->setColumnHidden(2, !host.closeShown);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
  auto* edCode = new QLineEdit(&dlg);
  edCode->setObjectName("edCode");
  auto* sedOpen = new QSpinBox(&dlg);
  sedOpen->setObjectName("sedOpenVol");
  auto* sedCover = new QSpinBox(&dlg);
  sedCover->setObjectName("sedCoverVol");
  for (QSpinBox* s : {sedOpen, sedCover}) s->setRange(1, 1000);
  auto* coverLabel = new QLabel("平仓数量:", &dlg);
  coverLabel->setVisible(host.closeShown);
  sedCover->setVisible(host.closeShown);
  auto* lay = new QVBoxLayout(&dlg);
  lay->addWidget(grid);
  auto* fields = new QHBoxLayout;
  fields->addWidget(new QLabel("品种/合约:", &dlg));
  fields->addWidget(edCode);
  fields->addWidget(new QLabel("开仓数量:", &dlg));
  fields->addWidget(sedOpen);
  fields->addWidget(coverLabel);
  fields->addWidget(sedCover);
  lay->addLayout(fields);
  const auto b = AddButtonRow(&dlg, lay, {{"提交", "btnSubmit"}, {"删 除", "btnDel"}, {"确定", "btnOK"}, {"取消", "btnCancel"}});
  QPushButton *submit = b[0], *del = b[1], *ok = b[2], *cancel = b[3];

  // Setting items raises itemChanged, whose handler reads the other cells of the row; the flag
  // keeps it out while these may still be missing.
  bool filling = false;
  auto fill = [&] {
    filling = true;
    grid->setRowCount(static_cast<int>(model.Rows().size()));
    for (int i = 0; i < grid->rowCount(); ++i) {
      const DownParamRecord& r = model.Rows()[i];
      auto* code = new QTableWidgetItem(QString::fromStdString(r.code));
      code->setFlags(code->flags() & ~Qt::ItemIsEditable);
      grid->setItem(i, 0, code);
      grid->setItem(i, 1, new QTableWidgetItem(QString::number(r.openVol)));
      grid->setItem(i, 2, new QTableWidgetItem(QString::number(r.closeVol)));
    }
    filling = false;
  };
  fill();
  QObject::connect(edCode, &QLineEdit::textEdited, [&](const QString& t) { edCode->setText(t.toUpper()); });
  // Both volumes must read as whole numbers before the model takes them. Typing "5x" fails, and
  // fill puts the model's value back. The closing volume's cell is filled even when its column is
  // hidden, so this check works there too.
  QObject::connect(grid, &QTableWidget::itemChanged, [&](QTableWidgetItem* item) {
    if (filling || item->column() == 0) return;
    const int row = item->row();
    bool okOpen = false, okClose = false;
    const int open = grid->item(row, 1)->text().toInt(&okOpen);
    const int close = grid->item(row, 2)->text().toInt(&okClose);
    if (okOpen && okClose) model.SetVolumes(row, open, close);
    else fill();
  });
  QObject::connect(grid, &QTableWidget::cellDoubleClicked, [&](int row, int) {
    const DownParamRecord& r = model.Rows()[row];
    edCode->setText(QString::fromStdString(r.code));
    // The spin boxes hold 1 to 1000, so a stored volume of 0 shows as 1.
    sedOpen->setValue(r.openVol);
    sedCover->setValue(r.closeVol);
  });
  QObject::connect(submit, &QPushButton::clicked, [&] {
    if (!edCode->text().trimmed().isEmpty()) {
      model.Submit(edCode->text().toStdString(), sedOpen->value(), sedCover->value());
      fill();
    }
    edCode->setFocus();
  });
  QObject::connect(del, &QPushButton::clicked, [&] {
    std::set<int> rows;
    for (const QModelIndex& i : grid->selectionModel()->selectedRows()) rows.insert(i.row());
    model.Delete({rows.begin(), rows.end()});
    fill();
  });
  QObject::connect(ok, &QPushButton::clicked, [&] {
    const std::vector<DownParamRecord> next = model.Commit(table);
    if (host.setTable) host.setTable(next);
    SaveDownParams(host.dataFolder + "DownParam.dat", next);
    dlg.accept();
  });
  QObject::connect(cancel, &QPushButton::clicked, &dlg, &QDialog::reject);
  const std::string layout = host.styleFolder.empty() ? std::string() : host.styleFolder + "CodeVolSetupGrid.Ini";
  if (!layout.empty() && plat::FileExists(plat::MapPath(layout)))
    for (int c = 0; c < grid->columnCount(); ++c)
      if (int w = plat::IniGetInt(layout, "cxGrid", "Width" + std::to_string(c), 0); w > 0) grid->setColumnWidth(c, w);
  if (host.copyLook) host.copyLook(*grid);
  // The handlers above refer to locals of this function, so the dialog has to finish before it
  // returns.
  plat::ShowModalForm(dlg);
  if (!layout.empty())
    for (int c = 0; c < grid->columnCount(); ++c)
      plat::IniWriteInt(layout, "cxGrid", "Width" + std::to_string(c), grid->columnWidth(c));
}

}  // namespace corvord
