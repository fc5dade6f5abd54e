/*
 * Edits the batch groups in a modal dialog with three grids: the groups, the members of the shown
 * group and the accounts to pick from. The member grid is a working copy: its buttons change rows
 * and set modified_, and StoreMembers writes the rows back to groups_.current. That must happen
 * before another group is shown, since ShowGroup refills the grid and clears the mark. filling_ is
 * set while the group or member grid is rebuilt or restyled, so that the change signals are not
 * taken for user edits. Groups and the reference customer change in the list at once; done writes
 * the file.
 */
#include "orderclient/windows/batch_window.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "orderclient/share/trading_records.h"
#include "platform/profile.h"
#include "platform/text.h"
#include "platform/tree_list.h"

namespace corvord {

namespace {

enum { kColUser, kColSingle, kColSingleVol, kColGroup, kColGroupVol };
constexpr int kMaxRatio = 100000;
constexpr char kHelpText[] =
    "批量下单时，每个客户的下单数量与参照客户的下单数量之比，等于该客户的比例与参照客户的比例之比。"
    "例如：参照客户的普通比例为5，另一客户的普通比例为7，批量下单数量为10，则该客户的下单数量为10×7/5=14；"
    "计算结果不是整数时取整。组合（通用）下单的批量同样按通用比例计算。";

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Cuts to what a text slot of the group file holds, so memory and the file agree after a reload.
// The limit counts GBK bytes: six two-byte characters fill it.
std::string Cut12(const std::string& utf8) { return plat::GbkToUtf8(plat::GbkTruncate(plat::Utf8ToGbk(utf8), 12)); }

// Cells are free text, so anything that is not a whole number counts as 0 and the rest is held in
// range: "abc" and "-3" give 0, "200000" gives 100000.
int Ratio(const QTreeWidgetItem* item, int col) {
  bool ok = false;
  const int v = item->text(col).trimmed().toInt(&ok);
  return ok ? std::clamp(v, 0, kMaxRatio) : 0;
}

}  // namespace

TfrmBrtchDown::TfrmBrtchDown(BrtchGroupList& groups, std::vector<std::pair<std::string, std::string>> accounts,
                             std::string groupFile, std::string configFile, QWidget* parent,
                             const plat::TreeList* styleSource)
    : QDialog(parent),
      groups_(groups),
      accounts_(std::move(accounts)),
      groupFile_(std::move(groupFile)),
      configFile_(std::move(configFile)) {
  setWindowTitle("批量下单设置");
  dxUserList = new QTreeWidget;
  dxUserList->setHeaderLabels({"资金帐号", "客户姓名"});
  dxUserList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  dxUserList->setRootIsDecorated(false);
  dxGroupList = new QTreeWidget;
  dxGroupList->setHeaderLabels({"组号", "组名"});
  dxGroupList->setRootIsDecorated(false);
  dxTreeList = new QTreeWidget;
  dxTreeList->setHeaderLabels({"资金帐号", "普通下单", "普通比例", "通用下单", "通用比例"});
  dxTreeList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  dxTreeList->setRootIsDecorated(false);
  ckSingle = new QCheckBox("普通下单");
  ckSingle->setChecked(true);
  ckGroup = new QCheckBox("通用下单");
  ckGroup->setChecked(true);
  sedSingleVol = new QSpinBox;
  sedGroupVol = new QSpinBox;
  for (QSpinBox* s : {sedSingleVol, sedGroupVol}) {
    s->setRange(1, 65535);
    s->setValue(1);
  }
  btnAdd = new QPushButton("<");
  btnAllAdd = new QPushButton("<<");
  btnDel = new QPushButton(">");
  btnAllDel = new QPushButton(">>");
  btnAllDef = new QPushButton("全部默认");
  btnReverse = new QPushButton("全部反向");
  btnUp = new QPushButton("上移↑");
  btnDown = new QPushButton("下移↓");
  btnBase = new QPushButton("参照客户");
  btnAddGroup = new QPushButton("提交");
  btnDelGroup = new QPushButton("删除");
  btnHelp = new QPushButton("提示");
  btnOk = new QPushButton("确定");
  edGroupNO = new QLineEdit;
  edGroupNO->setMaxLength(6);
  edGroupName = new QLineEdit;
  stHelp = new QLabel(kHelpText);
  stHelp->setWordWrap(true);
  stHelp->hide();
  StatusBar = new QLabel;

  auto* defaults = new QGroupBox("默认值");
  auto* dl = new QGridLayout(defaults);
  dl->addWidget(ckSingle, 0, 0);
  dl->addWidget(sedSingleVol, 0, 1);
  dl->addWidget(ckGroup, 1, 0);
  dl->addWidget(sedGroupVol, 1, 1);
  auto* addGroup = new QGroupBox("添加分组");
  auto* gl = new QGridLayout(addGroup);
  gl->addWidget(new QLabel("组号"), 0, 0);
  gl->addWidget(edGroupNO, 0, 1);
  gl->addWidget(new QLabel("组名"), 1, 0);
  gl->addWidget(edGroupName, 1, 1);
  gl->addWidget(btnAddGroup, 2, 0);
  gl->addWidget(btnDelGroup, 2, 1);
  auto* left = new QVBoxLayout;
  left->addWidget(dxGroupList);
  left->addWidget(addGroup);
  auto* middle = new QVBoxLayout;
  for (QPushButton* b : {btnAdd, btnAllAdd, btnDel, btnAllDel, btnAllDef, btnReverse, btnUp, btnDown, btnBase})
    middle->addWidget(b);
  middle->addWidget(defaults);
  auto* row = new QHBoxLayout;
  row->addLayout(left);
  row->addWidget(dxTreeList, 2);
  row->addLayout(middle);
  row->addWidget(dxUserList, 1);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(StatusBar, 1);
  bottom->addWidget(btnHelp);
  bottom->addWidget(btnOk);
  // The widgets were made without a parent; adding the nested layouts to this one makes the dialog
  // their parent, and it deletes them.
  auto* outer = new QVBoxLayout(this);
  outer->addLayout(row);
  outer->addWidget(stHelp);
  outer->addLayout(bottom);

  connect(btnAdd, &QPushButton::clicked, this, [this] { AddCandidates(false); });
  connect(dxUserList, &QTreeWidget::itemDoubleClicked, this, [this] { AddCandidates(false); });
  connect(btnAllAdd, &QPushButton::clicked, this, [this] { AddCandidates(true); });
  connect(btnDel, &QPushButton::clicked, this, [this] { DeleteMembers(false); });
  connect(dxTreeList, &QTreeWidget::itemDoubleClicked, this, [this] { DeleteMembers(false); });
  connect(btnAllDel, &QPushButton::clicked, this, [this] { DeleteMembers(true); });
  connect(btnAllDef, &QPushButton::clicked, this, [this] { AllDefault(); });
  connect(btnReverse, &QPushButton::clicked, this, [this] { Reverse(); });
  connect(btnUp, &QPushButton::clicked, this, [this] { MoveMember(true); });
  connect(btnDown, &QPushButton::clicked, this, [this] { MoveMember(false); });
  connect(btnBase, &QPushButton::clicked, this, [this] { SetReference(); });
  connect(btnAddGroup, &QPushButton::clicked, this, [this] { AddGroup(); });
  connect(btnDelGroup, &QPushButton::clicked, this, [this] { DeleteGroup(); });
  connect(btnOk, &QPushButton::clicked, this, [this] { accept(); });
  connect(btnHelp, &QPushButton::clicked, this, [this] {
    const bool show = stHelp->isHidden();
    stHelp->setVisible(show);
    btnHelp->setText(show ? "隐藏" : "提示");
  });
  // itemChanged also fires for texts, checks and colours set by code, hence the test of filling_.
  connect(dxTreeList, &QTreeWidget::itemChanged, this, [this] {
    if (!filling_) modified_ = true;
  });
  connect(dxGroupList, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    if (filling_) return;
    // groups_.current is still the group being left, so its edits are stored there before
    // ShowGroup moves the pointer on.
    StoreMembers();
    const int i = item ? dxGroupList->indexOfTopLevelItem(item) : -1;
    ShowGroup(i >= 0 ? groups_.groups[i].get() : nullptr);
  });
  connect(dxGroupList, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
    edGroupNO->setText(item->text(0));
    edGroupName->setText(item->text(1));
  });

  // The list outlives the dialog and may still name a group from an earlier opening; each opening
  // starts with none shown and an empty member grid.
  groups_.current = nullptr;
  FillGroups(-1);
  std::sort(accounts_.begin(), accounts_.end(),
            [](const auto& a, const auto& b) { return plat::Utf8CompareNoCase(a.first, b.first) < 0; });
  for (const auto& [account, name] : accounts_) new QTreeWidgetItem(dxUserList, {Q(account), Q(name)});
  if (styleSource)
    for (QTreeWidget* grid : {dxUserList, dxGroupList, dxTreeList}) styleSource->ApplyLookTo(*grid);
}

// Rebuilds the group grid and shows the row asked for. While filling_ is set the selection handler
// does nothing; the setCurrentItem after it runs that handler, which stores pending edits and
// calls ShowGroup. A row out of range, such as -1, shows no group.
void TfrmBrtchDown::FillGroups(int select) {
  filling_ = true;
  dxGroupList->clear();
  for (const auto& g : groups_.groups) new QTreeWidgetItem(dxGroupList, {Q(g->GroupNo), Q(g->GroupName)});
  filling_ = false;
  if (select >= 0 && select < dxGroupList->topLevelItemCount()) {
    dxGroupList->setCurrentItem(dxGroupList->topLevelItem(select));
  } else {
    ShowGroup(nullptr);
  }
}

// The set calls raise itemChanged, so a caller that only displays stored members must set filling_
// first, as ShowGroup does; AddCandidates leaves it off because a new row is a change.
void TfrmBrtchDown::AddMemberRow(const BrtchMemberRecord& m) {
  auto* item = new QTreeWidgetItem(dxTreeList);
  item->setFlags(item->flags() | Qt::ItemIsEditable | Qt::ItemIsUserCheckable);
  item->setText(kColUser, Q(m.UserNo));
  item->setCheckState(kColSingle, m.Plain ? Qt::Checked : Qt::Unchecked);
  item->setText(kColSingleVol, QString::number(m.PlainRatio));
  item->setCheckState(kColGroup, m.General ? Qt::Checked : Qt::Unchecked);
  item->setText(kColGroupVol, QString::number(m.GeneralRatio));
}

// Makes group, or none when null, the current one and refills the grid from its record. Call
// StoreMembers first: edits still in the grid are dropped here.
void TfrmBrtchDown::ShowGroup(BrtchGroupRecord* group) {
  groups_.current = group;
  filling_ = true;
  dxTreeList->clear();
  if (group) {
    // Accounts the user may no longer trade leave the group.
    std::erase_if(group->Members, [this](const BrtchMemberRecord& m) {
      return std::none_of(accounts_.begin(), accounts_.end(), [&](const auto& a) { return a.first == m.UserNo; });
    });
    for (const BrtchMemberRecord& m : group->Members) AddMemberRow(m);
  }
  filling_ = false;
  // The grid now matches the record. Members removed above went from the record itself, so done
  // saves their removal even when nothing is edited.
  modified_ = false;
  ShowReferenceText();
  MarkReference();
}

void TfrmBrtchDown::MarkReference() {
  const QString ref = groups_.current ? Q(groups_.current->RefCustomer) : QString();
  const bool was = filling_;
  filling_ = true;   // the look is no change of the members
  for (int r = 0; r < dxTreeList->topLevelItemCount(); ++r) {
    QTreeWidgetItem* item = dxTreeList->topLevelItem(r);
    const bool on = !ref.isEmpty() && item->text(kColUser) == ref;
    for (int col : {kColUser, kColSingleVol, kColGroupVol}) {
      QFont f = item->font(col);
      f.setBold(on);
      item->setFont(col, f);
    }
    for (int col = 0; col < dxTreeList->columnCount(); ++col)
      item->setBackground(col, on ? QBrush(Qt::yellow) : QBrush());
  }
  filling_ = was;
}

void TfrmBrtchDown::ShowReferenceText() {
  // Looks in the stored members, so a reference customer that ShowGroup has just dropped brings
  // the request to choose one, although RefCustomer still holds the account.
  const BrtchMemberRecord* ref = groups_.current ? FindReferenceMember(*groups_.current) : nullptr;
  if (!ref) {
    StatusBar->setText("请为该组指定参照客户，否则不能为改组进行批量下单");
    return;
  }
  StatusBar->setText(QString("参照客户：%1，单腿比例：%2，组合比例：%3")
                         .arg(Q(ref->UserNo))
                         .arg(ref->PlainRatio)
                         .arg(ref->GeneralRatio));
}

// Copies the grid into the current group when something was edited. The row order becomes the
// member order, and resize fits the records to the row count: with 3 members and 5 rows two blank
// ones are added and then filled.
void TfrmBrtchDown::StoreMembers() {
  BrtchGroupRecord* g = groups_.current;
  if (!g || !modified_) return;
  const int rows = dxTreeList->topLevelItemCount();
  g->Members.resize(static_cast<std::size_t>(rows));
  for (int i = 0; i < rows; ++i) {
    const QTreeWidgetItem* item = dxTreeList->topLevelItem(i);
    BrtchMemberRecord& m = g->Members[static_cast<std::size_t>(i)];
    m.UserNo = Cut12(item->text(kColUser).trimmed().toStdString());
    m.Plain = item->checkState(kColSingle) == Qt::Checked;
    m.PlainRatio = Ratio(item, kColSingleVol);
    m.General = item->checkState(kColGroup) == Qt::Checked;
    m.GeneralRatio = Ratio(item, kColGroupVol);
  }
  modified_ = false;
}

void TfrmBrtchDown::AddCandidates(bool all) {
  if (!groups_.current) return;
  for (int i = 0; i < dxUserList->topLevelItemCount(); ++i) {
    QTreeWidgetItem* c = dxUserList->topLevelItem(i);
    if (!all && !c->isSelected()) continue;
    const QString account = c->text(0);
    bool present = false;
    // Checked against the grid, as rows added or deleted since the last store are not reflected in
    // Members yet.
    for (int r = 0; r < dxTreeList->topLevelItemCount(); ++r)
      present = present || dxTreeList->topLevelItem(r)->text(kColUser) == account;
    if (present) continue;
    BrtchMemberRecord m;
    m.UserNo = account.toStdString();
    m.Plain = ckSingle->isChecked();
    m.PlainRatio = sedSingleVol->value();
    m.General = ckGroup->isChecked();
    m.GeneralRatio = sedGroupVol->value();
    AddMemberRow(m);
    modified_ = true;
  }
}

void TfrmBrtchDown::DeleteMembers(bool all) {
  // Runs downwards, so that taking a row does not shift the ones still to be looked at.
  // takeTopLevelItem gives up ownership, hence the delete.
  for (int r = dxTreeList->topLevelItemCount() - 1; r >= 0; --r)
    if (all || dxTreeList->topLevelItem(r)->isSelected()) delete dxTreeList->takeTopLevelItem(r);
  // Removing rows raises no itemChanged, so the mark is set by hand.
  modified_ = true;
}

void TfrmBrtchDown::AllDefault() {
  for (int r = 0; r < dxTreeList->topLevelItemCount(); ++r) {
    QTreeWidgetItem* item = dxTreeList->topLevelItem(r);
    item->setCheckState(kColSingle, ckSingle->isChecked() ? Qt::Checked : Qt::Unchecked);
    item->setText(kColSingleVol, QString::number(sedSingleVol->value()));
    item->setCheckState(kColGroup, ckGroup->isChecked() ? Qt::Checked : Qt::Unchecked);
    item->setText(kColGroupVol, QString::number(sedGroupVol->value()));
  }
  modified_ = true;
}

// Turns each flag over on its own: a row with 普通 on and 通用 off ends with 普通 off and 通用 on. The
// ratios stay.
void TfrmBrtchDown::Reverse() {
  for (int r = 0; r < dxTreeList->topLevelItemCount(); ++r) {
    QTreeWidgetItem* item = dxTreeList->topLevelItem(r);
    for (int col : {kColSingle, kColGroup})
      item->setCheckState(col, item->checkState(col) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
  }
  modified_ = true;
}

void TfrmBrtchDown::MoveMember(bool up) {
  QTreeWidgetItem* item = dxTreeList->currentItem();
  if (!item) return;
  const int r = dxTreeList->indexOfTopLevelItem(item);
  const int to = up ? r - 1 : r + 1;
  if (to < 0 || to >= dxTreeList->topLevelItemCount()) return;
  dxTreeList->takeTopLevelItem(r);
  dxTreeList->insertTopLevelItem(to, item);
  // Taking the item out lost its place as the current row; choosing it again lets repeated clicks
  // carry the same member on.
  dxTreeList->setCurrentItem(item);
  modified_ = true;
}

void TfrmBrtchDown::SetReference() {
  QTreeWidgetItem* item = dxTreeList->currentItem();
  if (!item || !groups_.current) return;
  // Written to the group at once, without modified_: StoreMembers replaces only Members and would
  // not carry it.
  groups_.current->RefCustomer = Cut12(item->text(kColUser).trimmed().toStdString());
  // The texts come from the row, since its ratios may be edited but not yet stored.
  StatusBar->setText(QString("参照客户：%1，单腿比例：%2，组合比例：%3")
                         .arg(item->text(kColUser), item->text(kColSingleVol), item->text(kColGroupVol)));
  MarkReference();
}

// The number is trimmed and upper-cased first. A known number gives that group the new name; a new
// one appends a group without members.
void TfrmBrtchDown::AddGroup() {
  StoreMembers();
  const std::string no = TrimText(edGroupNO->text().toUpper().toStdString());
  BrtchGroupRecord* g = nullptr;
  for (auto& each : groups_.groups)
    if (each->GroupNo == no) g = each.get();
  if (!g) {
    // Groups are held by unique_ptr, so growing the vector leaves groups_.current valid.
    groups_.groups.push_back(std::make_unique<BrtchGroupRecord>());
    g = groups_.groups.back().get();
  }
  g->GroupNo = Cut12(no);
  g->GroupName = Cut12(edGroupName->text().toStdString());
  FillGroups(static_cast<int>(groups_.groups.size()) - 1);
}

void TfrmBrtchDown::DeleteGroup() {
  if (!groups_.current) return;
  const auto it = std::find_if(groups_.groups.begin(), groups_.groups.end(),
                               [this](const auto& g) { return g.get() == groups_.current; });
  if (it == groups_.groups.end()) return;
  const int at = static_cast<int>(it - groups_.groups.begin());
  // Cleared before the erase: FillGroups runs the selection handler, whose StoreMembers would
  // otherwise write the grid into the freed group.
  groups_.current = nullptr;
  modified_ = false;
  groups_.groups.erase(it);
  // Shows the group that moved into the freed place, or the new last one: deleting index 2 of
  // three gives min(2, 1) = 1. With none left it is -1 and the member grid is emptied.
  FillGroups(std::min(at, static_cast<int>(groups_.groups.size()) - 1));
}

// accept and reject both end here, so Esc and the close box save as well. Pending edits must reach
// the group before the file is written.
void TfrmBrtchDown::done(int result) {
  StoreMembers();
  SaveBrtchGroups(groups_, groupFile_);
  if (!configFile_.empty()) plat::IniWriteString(configFile_, "下单设置", "NewBrtch", "1");
  QDialog::done(result);
}

}  // namespace corvord
