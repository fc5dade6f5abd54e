// The agent pages' widgets: the identity check, the order fields with their checks in the
// input-field registry, the agent order list, and the settings page's three lists.
#include "onlinetrade/main/pages/agent_pages_view.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>

#include "onlinetrade/main/list_layouts.h"
#include "onlinetrade/main/pages/page_layout.h"
#include "onlinetrade/main/pages/agent_controller.h"
#include "onlinetrade/main/pages/page_frame.h"
#include "onlinetrade/widgets/input_fields.h"
#include "onlinetrade/widgets/new_list.h"
#include "platform/text.h"

namespace deltrex {
namespace {

// Builds the widgets of the agent ticket and the agent settings page and keeps them in step with
// the session model. User actions write into the model or call the ticket and group objects;
// handlers whose effect may reach other widgets then have the frame synchronise, and `Sync` copies
// the model back to the widgets. While it runs, `syncing_` makes the index and selection handlers
// ignore the changes it causes itself. The order fields are also entered in the frame's
// input-field registry, which runs the ticket's checks as the user moves on.
QString Q(const std::string& gbk) { return QString::fromStdString(plat::GbkToUtf8(gbk)); }
// Trims as well. `Sync` compares the trimmed text with the model, so a space just typed at the end
// does not count as a difference and the edit is not rewritten under the user's cursor.
std::string Gbk(const QString& text) { return plat::Utf8ToGbk(text.trimmed().toStdString()); }

// Keys of a list handed to a handler; true from the handler ends the key there.
class ListKeys : public QObject {
 public:
  ListKeys(QObject* parent, std::function<bool(int)> handle) : QObject(parent), handle_(std::move(handle)) {}
  // The type is tested first, so the cast is made for key presses alone; other events go on to the
  // list.
  bool eventFilter(QObject*, QEvent* e) override {
    return e->type() == QEvent::KeyPress && handle_(static_cast<QKeyEvent*>(e)->key());
  }

 private:
  std::function<bool(int)> handle_;
};

}  // namespace

// The ticket page becomes the parent, so the view and the connections made with it as context end
// with that page. `a_` is the agent part of the same model as `m_`, not a copy.
AgentPagesView::AgentPagesView(PageFrame& frame, AgentHost& host, AgentTicket& ticket, AgentGroups& groups,
                               QWidget* ticketPage, QWidget* configPage)
    : QObject(ticketPage),
      frame_(frame),
      host_(host),
      t_(ticket),
      g_(groups),
      m_(frame.Model()),
      a_(frame.Model().agent) {
  BuildTicket(ticketPage);
  BuildConfig(configPage);
}

// True ends the double click here; everything else gets its normal handling.
bool AgentPagesView::eventFilter(QObject* watched, QEvent* e) {
  if (watched == type_ && e->type() == QEvent::MouseButtonDblClick) {
    t_.mnuSwitchClientOrGroupClick();
    frame_.SyncFromModel();
    return true;
  }
  return false;
}

// The controller loads and keeps each layout by its id, so a swapped pair would give one list the
// columns of another.
std::vector<std::pair<FrameList, TCustomNewList*>> AgentPagesView::SettingsLists() const {
  return {{FrameList::AgentGroups, groups_}, {FrameList::AgentGroupMembers, members_},
          {FrameList::AgentClients, clients_}};
}

void AgentPagesView::Sync() {
  // Must come before the first change to a widget and be cleared after the last. Otherwise the
  // handlers would write half-filled boxes back to the model and start another synchronisation
  // inside this one.
  syncing_ = true;
  checkBox_->setVisible(a_.clientCheck.panel.Visible);
  hint_->setVisible(a_.ticket.hint.Visible);
  listPanel_->setVisible(a_.orders.panel.Visible);
  Items(checkClient_, a_.clientCheck.client.Items, a_.clientCheck.client.ItemIndex);
  checkButton_->setEnabled(a_.clientCheck.check.Enabled);
  Rows(checked_, a_.clientCheck.checkedClients.Rows, 2);
  const bool group = t_.GroupMode();
  type_->setText(Q(a_.ticket.accountKind.Text));
  // The two boxes share one grid cell, so exactly one of them may be visible.
  groupBox_->setVisible(group);
  clientBox_->setVisible(!group);
  {
    // Filling the boxes is no choice of the user's: the registry does not judge it.
    const QSignalBlocker quietGroup(groupBox_), quietClient(clientBox_);
    Items(groupBox_, m_.groupIds.Items, m_.groupIds.ItemIndex);
    Items(clientBox_, m_.orderClientIds.Items, m_.orderClientIds.ItemIndex);
  }
  for (auto& [edit, state] : edits_) {
    // Only a differing text is set: `setText` drops the selection and moves the cursor to the end,
    // which would disturb someone typing.
    if (Gbk(edit->text()) != state->Text) edit->setText(Q(state->Text));
    // A selection asked for by a handler (a pick, a followed price) is made once; the later
    // refreshes leave the user's own.
    if (state->TextSelected) {
      state->TextSelected = false;
      edit->selectAll();
    }
  }
  for (auto& [label, state] : labels_) label->setText(Q(state->Text));
  unit_->setVisible(group);
  maxDetail_->setVisible(m_.maxAmountDetailVisible);
  // As many columns as the table made in `BuildOrderList` has headings.
  Rows(orders_, m_.agentOrderRows.Lines, 14);
  Rows(*groups_, m_.groupRows.Lines);
  // An index of -1 leaves the list's focus where it is.
  if (m_.groupRows.ItemIndex >= 0 && groups_->FocusedRow() != m_.groupRows.ItemIndex)
    groups_->SetFocusedRow(m_.groupRows.ItemIndex);
  // The refill empties the selection, so it is rebuilt from the group object, and only then.
  // `syncing_` matters here: the selection handler assigns `MemberSelection`, the very vector this
  // loop is reading.
  if (Rows(*members_, m_.groupClientRows)) {
    for (int r : g_.MemberSelection) members_->SelectRow(r);
    // The focus is set after the selection and with `NoUpdate`, so moving the current row does not
    // disturb the rows just selected. A focus beyond the new row count is skipped.
    if (g_.MemberFocus >= 0 && g_.MemberFocus < members_->RowCount())
      members_->selectionModel()->setCurrentIndex(members_->model()->index(g_.MemberFocus, 0),
                                                   QItemSelectionModel::NoUpdate);
  }
  // A new caption lays the header out again: only when it changed.
  if (members_->Column(1).caption != g_.RatioCaption) members_->SetColumnCaption(1, g_.RatioCaption);
  Rows(*clients_, m_.agentClientRows);
  saveOrder_->setEnabled(a_.settings.saveOrder.Enabled);
  modiGroup_->setVisible(a_.settings.changeGroup.Visible);
  // Comes after the fields have their new texts, so the registry is told of a change that the
  // widgets already show.
  PassMarks();
  syncing_ = false;
}

// The entries are rebuilt only when their texts differ, which leaves an unchanged box, perhaps
// open under the mouse, alone.
void AgentPagesView::Items(QComboBox* box, const StringList& items, int index) {
  QStringList texts;
  for (const std::string& i : items) texts << Q(i);
  QStringList now;
  for (int i = 0; i < box->count(); ++i) now << box->itemText(i);
  if (now != texts) {
    box->clear();
    box->addItems(texts);
  }
  // -1 passes and clears the choice. An index past the end is ignored: with 3 entries, 2 is set
  // and 3 is not.
  if (index < box->count()) box->setCurrentIndex(index);
}

// The table owns the items: `setItem` deletes the one it replaces, so new items on each refresh do
// not pile up. Columns from `columns` on, or beyond those the table has, are not written.
void AgentPagesView::Rows(QTableWidget* list, const StringList& rows, int columns) {
  list->setRowCount(static_cast<int>(rows.size()));
  for (int r = 0; r < static_cast<int>(rows.size()); ++r)
    for (int c = 0; c < columns && c < list->columnCount(); ++c)
      list->setItem(r, c, new QTableWidgetItem(Q(GetField(rows[r], c))));
}

// The rows again when they changed (a refill drops the selection); true when they did.
bool AgentPagesView::Rows(TCustomNewList& list, const StringList& rows) {
  if (list.Lines() == rows) return false;
  list.ClearLines();
  list.AddLines(rows);
  return true;
}

// A list of the settings page, under its band caption.
TCustomNewList* AgentPagesView::BandedList(QWidget* parent, FrameList id) {
  auto* list = new TNewList(parent);
  list->setObjectName(ListObjectName(id));
  // The lookup's result is dereferenced, so `id` must be a list that has a row layout.
  SetUpListColumns(*list, "frmMain", *FindListRowLayout(id));
  list->verticalHeader()->hide();
  return list;
}

QWidget* AgentPagesView::OrderTable() const { return orders_; }

QTableWidget* AgentPagesView::Table(QWidget* parent, const char* name, std::initializer_list<const char*> headers) {
  auto* t = new QTableWidget(0, static_cast<int>(headers.size()), parent);
  t->setObjectName(name);
  QStringList h;
  for (const char* x : headers) h << QString::fromUtf8(x);
  t->setHorizontalHeaderLabels(h);
  // `Selection` relies on whole-row selection, because Qt's `selectedRows` reports only rows
  // selected in all their columns.
  t->setSelectionBehavior(QAbstractItemView::SelectRows);
  t->setEditTriggers(QAbstractItemView::NoEditTriggers);
  t->verticalHeader()->hide();
  return t;
}

// `run` is copied into the connection, so callers may pass temporary lambdas. The synchronisation
// after it spares each caller from asking for one.
QPushButton* AgentPagesView::Button(QWidget* parent, QLayout* into, const char* name, const char* caption,
                                    std::function<void()> run) {
  auto* b = new QPushButton(QString::fromUtf8(caption), parent);
  b->setObjectName(name);
  into->addWidget(b);
  QObject::connect(b, &QPushButton::clicked, this, [this, run] {
    run();
    frame_.SyncFromModel();
  });
  return b;
}

QVBoxLayout* AgentPagesView::Column(QWidget* page) {
  // A widget takes a single layout; Qt would refuse the new one while the old is still installed.
  ClearPageLayout(page);
  return new QVBoxLayout(page);
}

// Qt gives no useful order, so the rows are sorted: picking row 5 and then row 2 yields {2, 5}.
std::vector<int> AgentPagesView::Selection(QTableWidget* list) {
  std::vector<int> rows;
  for (const QModelIndex& i : list->selectionModel()->selectedRows()) rows.push_back(i.row());
  std::sort(rows.begin(), rows.end());
  return rows;
}

// The page is as low as the other tickets (upright, a fixed height): the check, or the ticket
// once every client is checked, sits beside the order list, each laid out across in six rows.
void AgentPagesView::BuildTicket(QWidget* page) {
  ClearPageLayout(page);
  auto* row = new QHBoxLayout(page);
  row->setContentsMargins(2, 2, 2, 2);
  row->setSpacing(4);
  // Added to the row first, so it stands at the left. The check and the hint panel are shown or
  // hidden by `Sync` from the model.
  BuildCheckGroup(page, row);

  // Must exist before the build helpers below run, since they make their widgets as its children.
  hint_ = new QWidget(page);
  hint_->setObjectName("PnlCombineEntrustHint");
  auto* grid = new QGridLayout(hint_);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setVerticalSpacing(1);
  grid->setHorizontalSpacing(4);
  const HintFields fields = BuildHintFields(grid);
  // The five figures take rows 0 to 4 of columns 2 and 3, which leaves row 5 there for the two
  // check boxes.
  BuildHintLabels(grid, 0);
  hedge_ = new QCheckBox(QString::fromUtf8("套期保值"), hint_);
  hedge_->setObjectName("chkCombineEntrustHedge");
  detail_ = new QCheckBox(QString::fromUtf8("确认显示明细"), hint_);
  detail_->setObjectName("ChkbShowDetail");
  grid->addWidget(hedge_, 5, 2);
  grid->addWidget(detail_, 5, 3);
  BuildHintButtons(grid, 0);
  // The empty row 6 takes up spare height, so the six rows above stay close together.
  grid->setRowStretch(6, 1);
  row->addWidget(hint_, 0, Qt::AlignTop);
  // Connected last: the boxes have their first values by now, so filling them ran no handler, and
  // every field the registry needs exists.
  ConnectHintFields(page, fields);

  BuildOrderList(page, row);
}

// "代理客户身份验证": each agent client's password is checked before the ticket is shown.
// The fields on the left, the checked clients' list beside them over the group's height.
void AgentPagesView::BuildCheckGroup(QWidget* page, QBoxLayout* row) {
  checkBox_ = new QGroupBox(QString::fromUtf8("代理客户身份验证"), page);
  checkBox_->setObjectName("GroupBoxCombineEntrustCheck");
  auto* across = new QHBoxLayout(checkBox_);
  across->setContentsMargins(4, 2, 4, 2);
  auto* check = new QGridLayout;
  check->setVerticalSpacing(2);
  across->addLayout(check);
  checkClient_ = new QComboBox(checkBox_);
  checkClient_->setObjectName("CboCombineEntrustCheckClientId");
  auto* pass = new QLineEdit(checkBox_);
  pass->setObjectName("EdtCombineEntrustCheckPass");
  pass->setEchoMode(QLineEdit::Password);
  pass->setMaxLength(12);
  // Pairs the edit with its model state by address, so `Sync` can refresh it. The state must stay
  // in place as long as the view lives.
  edits_.emplace_back(pass, &a_.clientCheck.password);
  // `textEdited` reports typing only, not `setText`, so refreshes from the model do not come back
  // through here.
  QObject::connect(pass, &QLineEdit::textEdited, this,
                   [this](const QString& text) { a_.clientCheck.password.Text = Gbk(text); });
  check->addWidget(new QLabel(QString::fromUtf8("客户编码：")), 0, 0);
  check->addWidget(checkClient_, 0, 1);
  check->addWidget(new QLabel(QString::fromUtf8("交易密码：")), 1, 0);
  check->addWidget(pass, 1, 1);
  auto* checkButtons = new QHBoxLayout;
  checkButton_ = Button(checkBox_, checkButtons, "btnCombineClientCheck", "验证", [this] { t_.btnCombineClientCheckClick(); });
  Button(checkBox_, checkButtons, "btnCombineClientCheckSkip", "跳过未通过", [this] { t_.btnCombineClientCheckSkipClick(); });
  check->addLayout(checkButtons, 2, 1);
  check->setRowStretch(3, 1);
  auto* list = new QVBoxLayout;
  list->setSpacing(1);
  checked_ = Table(checkBox_, "dxTreeListCombineEntrustCheckedClients", {"客户编码", "客户简称"});
  list->addWidget(new QLabel(QString::fromUtf8("已验证通过客户")));
  list->addWidget(checked_, 1);
  across->addLayout(list, 1);
  row->addWidget(checkBox_, 1);
  QObject::connect(checkClient_, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (syncing_) return;
    // The index is stored before the ticket is told, so that it finds the new client in the model.
    a_.clientCheck.client.ItemIndex = i;
    t_.CboCombineEntrustCheckClientIdChange();
    frame_.SyncFromModel();
  });
}

QLineEdit* AgentPagesView::HintEdit(QGridLayout* grid, const char* name, ControlState& state, const char* caption,
                                    int row) {
  auto* e = new QLineEdit(hint_);
  e->setObjectName(name);
  grid->addWidget(new QLabel(QString::fromUtf8(caption)), row, 0);
  grid->addWidget(e, row, 1);
  edits_.emplace_back(e, &state);
  // `state` refers to the model's own object, not to a local, so it may be captured by reference.
  QObject::connect(e, &QLineEdit::textEdited, this, [this, &state](const QString& text) {
    state.Text = Gbk(text);
    // A price belongs to the contract it was entered for, so typing another code drops it. It is
    // cleared in the model here; the price edit follows at the next `Sync`.
    if (&state == &a_.ticket.code) a_.ticket.price.Text.clear();
  });
  return e;
}

QComboBox* AgentPagesView::HintCombo(QGridLayout* grid, const char* name, const ControlState& state,
                                     const char* caption, int row) {
  auto* c = new QComboBox(hint_);
  c->setObjectName(name);
  // The choices are taken from the model once, so `state.Items` must be filled before the view is
  // made.
  for (const std::string& i : state.Items) c->addItem(Q(i));
  c->setCurrentIndex(state.ItemIndex);
  grid->addWidget(new QLabel(QString::fromUtf8(caption)), row, 0);
  grid->addWidget(c, row, 1);
  return c;
}

// The group or client box over the order fields, rows 0 to 5.
AgentPagesView::HintFields AgentPagesView::BuildHintFields(QGridLayout* grid) {
  type_ = new QLabel(hint_);
  type_->setObjectName("lblCombineType");
  groupBox_ = new QComboBox(hint_);
  groupBox_->setObjectName("CboGroupId");
  clientBox_ = new QComboBox(hint_);
  clientBox_->setObjectName("CboCombineEntrustClientId");
  grid->addWidget(type_, 0, 0);
  grid->addWidget(groupBox_, 0, 1);
  grid->addWidget(clientBox_, 0, 1);
  HintFields f{};
  f.code = HintEdit(grid, "EdtCombineEntrustCode", a_.ticket.code, "合约代码", 1);
  f.bs = HintCombo(grid, "ComboBoxCombineEntrustBs", a_.ticket.side, "买卖方向", 2);
  f.hd = HintCombo(grid, "ComboBoxCombineEntrustHd", a_.ticket.openClose, "开 平 仓", 3);
  f.amount = HintEdit(grid, "EdtCombineEntrustAmount", a_.ticket.amount, "委托手数", 4);
  f.price = HintEdit(grid, "EdtCombineEntrustPrice", a_.ticket.price, "委托价格", 5);
  f.price->setToolTip(QString::fromUtf8("价格必须大于0"));
  price_ = f.price;
  return f;
}

// The limits, the money, the largest amount and the group's unit, beside the fields from the
// given row down; the next free row.
int AgentPagesView::BuildHintLabels(QGridLayout* grid, int row) {
  // Each figure gets a caption in column 2 and its value in column 3. `row` advances only with the
  // second widget, so both land in the same row: starting at 0, the five pairs use rows 0 to 4 and
  // the result is 5.
  for (auto [name, caption, state] : {std::tuple{"lblDownLimitedCombine", "跌停价:", &a_.ticket.downLimit},
                                      std::tuple{"lblUpLimitedCombine", "涨停价:", &a_.ticket.upLimit},
                                      std::tuple{"lblEnableBalaCombine", "可用金:", &a_.ticket.available},
                                      std::tuple{"lblMaxAmountCombine", "最大量:", &a_.ticket.maxHands},
                                      std::tuple{"lblCombineEntrustUnit", "组委托单位量:", &a_.ticket.unit}}) {
    auto* l = new QLabel(hint_);
    l->setObjectName(name);
    auto* c = new QLabel(QString::fromUtf8(caption), hint_);
    l->setMinimumWidth(60);
    grid->addWidget(c, row, 2);
    grid->addWidget(l, row++, 3);
    labels_.emplace_back(l, state);
    // Found by the address of its state. The caption is kept because `Sync` shows it in group mode
    // only.
    if (state == &a_.ticket.unit) unit_ = c;
  }
  return row;
}

// The buttons in a column at the right of the figures.
void AgentPagesView::BuildHintButtons(QGridLayout* grid, int row) {
  auto* buttons = new QVBoxLayout;
  buttons->setSpacing(1);
  // The checks form a chain: the first that sets `ok` to false skips the later ones and the order
  // itself. Which of the first two applies depends on the mode.
  Button(hint_, buttons, "BtnCombineEntrust", "确认", [this] {
    bool ok = true;
    if (t_.GroupMode()) t_.CheckAgentGroup(ok);
    else t_.CheckAgentClient(ok);
    if (ok) t_.CheckAgentAmount(ok);
    if (ok) t_.BtnCombineEntrustClick();
  });
  Button(hint_, buttons, "BrnCombineEntrustCancel", "取消", [this] { t_.BrnCombineEntrustCancelClick(); });
  maxDetail_ = Button(hint_, buttons, "btnCombineMaxAmountDetail", "组量查询", [this] { t_.btnCombineMaxAmountDetailClick(); });
  auto* lock = new QPushButton(QString::fromUtf8("锁"), hint_);
  lock->setObjectName("spdbtnLock");
  lock->setToolTip(QString::fromUtf8("锁定价格手数"));
  lock->setCheckable(true);
  // Set before the connection is made, so the initial state does not run the handler.
  lock->setChecked(a_.ticket.lock.Checked);
  buttons->addWidget(lock);
  QObject::connect(lock, &QPushButton::toggled, this, [this](bool down) { a_.ticket.lock.Checked = down; });
  buttons->addStretch(1);
  // Column 4, over 6 rows, as high as the fields beside it.
  grid->addLayout(buttons, row, 4, 6, 1);
}

void AgentPagesView::ConnectHintFields(QWidget* page, const HintFields& f) {
  // `state` is a reference into the model, so the handler writes there directly, long after this
  // helper has returned.
  auto checked = [this](QCheckBox* box, ControlState& state) {
    box->setChecked(state.Checked);
    QObject::connect(box, &QCheckBox::toggled, this, [&state](bool on) { state.Checked = on; });
  };
  checked(hedge_, a_.ticket.hedge);
  checked(detail_, a_.ticket.showDetail);
  // One handler serves both boxes. The address of the state tells them apart, because only a
  // change of open or close has a step of its own in the ticket.
  auto index = [this](QComboBox* box, ControlState& state) {
    QObject::connect(box, &QComboBox::currentIndexChanged, this, [this, &state](int i) {
      if (syncing_) return;
      state.ItemIndex = i;
      if (&state == &a_.ticket.openClose) t_.ComboBoxCombineEntrustHdChange();
      frame_.SyncFromModel();
    });
  };
  index(f.bs, a_.ticket.side);
  index(f.hd, a_.ticket.openClose);
  // A new group is checked as soon as it is chosen. The verdict in `ok` is not used here; the
  // confirm button checks again before an order goes out.
  QObject::connect(groupBox_, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (syncing_) return;
    m_.groupIds.ItemIndex = i;
    bool ok = true;
    t_.CheckAgentGroup(ok);
    frame_.SyncFromModel();
  });
  // A chosen client is merely stored; its check runs through the registry or the confirm button.
  QObject::connect(clientBox_, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (!syncing_) m_.orderClientIds.ItemIndex = i;
  });
  auto left = [this](QLineEdit* e, std::function<void()> run) {
    // Qt raises `editingFinished` on Enter as well as on loss of focus, so `run` may be called
    // while the cursor is still in the field.
    QObject::connect(e, &QLineEdit::editingFinished, this, [this, run] {
      run();
      frame_.SyncFromModel();
    });
  };
  // Leaving the code asks the back end about it; leaving the amount checks it at once; the
  // price is checked through the registry when a later field is entered.
  left(f.code, [this] { t_.EdtCombineEntrustCodeExit(); });
  // The widget pointer is copied into the lambda, because `f` refers to a local of `BuildTicket`
  // that is gone when the user leaves the field.
  left(f.amount, [this, amount = f.amount] { frame_.InputFields().CheckInputField(kAgentTicketKey, amount); });
  RegisterFields(f.code, f.bs, f.hd, f.amount, f.price);
  // A double click on the type label switches between client and group, as F11 does.
  type_->installEventFilter(this);
  auto* f11 = new QShortcut(QKeySequence(Qt::Key_F11), page);
  QObject::connect(f11, &QShortcut::activated, this, [this] {
    t_.mnuSwitchClientOrGroupClick();
    frame_.SyncFromModel();
  });
}

void AgentPagesView::BuildOrderList(QWidget* page, QBoxLayout* row) {
  listPanel_ = new QWidget(page);
  listPanel_->setObjectName("pnlCombineEntrust");
  auto* list = new QVBoxLayout(listPanel_);
  list->setContentsMargins(0, 0, 0, 0);
  list->setSpacing(1);
  orders_ = Table(listPanel_, ListObjectName(FrameList::AgentOrders),
                  {"序号", "组号", "资产帐号", "下单方式", "合约", "买卖", "开平", "价格", "委托手数", "成交手数",
                   "撤单手数", "投保", "批号", "状态"});
  list->addWidget(orders_, 1);
  // Down or Page Down on the last row pages, Delete cancels, Space shows the detail; a double
  // click cancels the row.
  orders_->installEventFilter(new ListKeys(this, [this](int key) {
    using K = AgentTicket::Key;
    const K k = key == Qt::Key_Down       ? K::Down
                : key == Qt::Key_PageDown ? K::PageDown
                : key == Qt::Key_Delete   ? K::Delete
                : key == Qt::Key_Space    ? K::Space
                                          : K::Other;
    if (k == K::Other) return false;
    // The ticket's detail and the popup items work from this index, so the table's current row is
    // noted before the key is handled.
    m_.agentOrderRows.ItemIndex = orders_->currentRow();
    // With 3 rows this is true on row 2 only; an empty table gives false.
    const bool last = orders_->rowCount() > 0 && orders_->currentRow() == orders_->rowCount() - 1;
    t_.dxTreeListCombineEntrustKeyDown(k, last, Selection(orders_));
    frame_.SyncFromModel();
    // Down goes on to the table as well, so the cursor still moves. Page Down, Delete and Space
    // end here.
    return k != K::Down;
  }));
  orders_->setContextMenuPolicy(Qt::CustomContextMenu);
  // The popup's handler reads its row from the model, so the row is noted before the menu opens.
  QObject::connect(orders_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    m_.agentOrderRows.ItemIndex = orders_->currentRow();
    host_.PopUpOrderListMenu(orders_, at);
  });
  QObject::connect(orders_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
    // Cancels the clicked row alone, whatever else is selected.
    t_.CancelSelected({row});
    frame_.SyncFromModel();
  });
  BuildOrderListButtons(list);
  row->addWidget(listPanel_, 1);
}

void AgentPagesView::BuildOrderListButtons(QVBoxLayout* list) {
  auto* listButtons = new QHBoxLayout;
  for (auto [name, caption, flag] :
       {std::tuple{"CheckBoxCombineHideWithdrw", "隐藏撤消", &a_.orders.hideCancelled.Checked},
        std::tuple{"CheckBoxCombineHideBusiness", "隐藏已成", &a_.orders.hideFilled.Checked}}) {
    auto* box = new QCheckBox(QString::fromUtf8(caption), listPanel_);
    box->setObjectName(name);
    // Set before the connection, so building the page sends no order query.
    box->setChecked(*flag);
    listButtons->addWidget(box);
    // Each box gets its own copy of the pointer to its flag in the model. The flag is written
    // before the query runs, so the query works under the new setting.
    QObject::connect(box, &QCheckBox::toggled, this, [this, flag = flag](bool on) {
      *flag = on;
      t_.QueryAgentOrders();
      frame_.SyncFromModel();
    });
  }
  Button(listPanel_, listButtons, "btnCombineEntrustDele", "撤消委托",
         [this] { t_.CancelSelected(Selection(orders_)); });
  Button(listPanel_, listButtons, "BitBtn1", "委托明细", [this] {
    m_.agentOrderRows.ItemIndex = orders_->currentRow();
    t_.mnuCombineEntrustDetailClick();
  });
  list->addLayout(listButtons);
}

// The registry checks the earlier fields, in tab order, when a later one is entered.
void AgentPagesView::RegisterFields(QWidget* code, QWidget* bs, QWidget* hd, QWidget* amount, QWidget* price) {
  AgentTicket& t = t_;
  const std::function<void(bool&)> priceCheck = [&t](bool& ok) { t.CheckAgentOrderPrice(ok); };
  // The order of this array is both the tab order and the order of registration. Group and client
  // come first, as one of them stands at the top of the ticket; side, open/close and price share
  // one check.
  const std::pair<QWidget*, std::function<void(bool&)>> fields[] = {
      {groupBox_, [&t](bool& ok) { t.CheckAgentGroup(ok); }},
      {clientBox_, [&t](bool& ok) { t.CheckAgentClient(ok); }},
      {code, [&t](bool& ok) { t.CheckAgentContract(ok); }},
      {bs, priceCheck},
      {hd, priceCheck},
      {amount, [&t](bool& ok) { t.CheckAgentAmount(ok); }},
      {price, priceCheck}};
  const AgentTicketModel& m = a_.ticket;
  // Links the model's field ids to their widgets, so `PassMarks` can translate a mark set by the
  // ticket, which knows no widgets.
  checkedFields_ = {{m.group, groupBox_}, {m.client, clientBox_}, {m.code, code},   {m.side, bs},
                    {m.openClose, hd},    {m.amount, amount},      {m.price, price}};
  for (std::size_t i = 0; i < std::size(fields); ++i) {
    // Qt chains tab stops in pairs, so each field is linked to the one before it, starting with
    // the second.
    if (i > 0) QWidget::setTabOrder(fields[i - 1].first, fields[i].first);
    const std::function<void(bool&)>& check = fields[i].second;
    // `check` is captured by copy since `fields` ends with this function. The synchronisation
    // follows a failed check too, so what the check wrote to the model is shown.
    frame_.InputFields().RegisterInputField(kAgentTicketKey, fields[i].first, [this, check](QWidget*, bool& ok) {
      check(ok);
      frame_.SyncFromModel();
    });
  }
}

// Fields the ticket marked for a new check (all of them sit on the hint panel).
void AgentPagesView::PassMarks() {
  auto widgetOf = [this](ModelField f) -> QWidget* {
    for (const auto& [field, widget] : checkedFields_)
      if (field == f) return widget;
    return nullptr;
  };
  // No increment in the loop head, because `erase` already returns the next mark. Marks of other
  // pages, or of fields without a widget here, stay in the list.
  for (auto it = m_.ChangedMarks.begin(); it != m_.ChangedMarks.end();) {
    QWidget* field = it->first == TradeView::AgentTicket ? widgetOf(it->second) : nullptr;
    if (!field) {
      ++it;
      continue;
    }
    frame_.InputFields().InputFieldChanged(kAgentTicketKey, field);
    it = m_.ChangedMarks.erase(it);
  }
}

void AgentPagesView::BuildConfig(QWidget* page) {
  if (!page) return;
  QVBoxLayout* column = Column(page);
  auto* lists = new QHBoxLayout;
  groups_ = BandedList(page, FrameList::AgentGroups);
  members_ = BandedList(page, FrameList::AgentGroupMembers);
  members_->SetMultiSelect(true);
  clients_ = BandedList(page, FrameList::AgentClients);
  lists->addWidget(groups_);
  lists->addWidget(members_);
  lists->addWidget(clients_);
  column->addLayout(lists, 1);
  // `clicked` comes from the mouse, so the focus that `Sync` sets on this list does not select the
  // group again.
  QObject::connect(groups_, &QAbstractItemView::clicked, this, [this](const QModelIndex& i) {
    g_.SelectGroup(i.row());
    frame_.SyncFromModel();
  });
  QObject::connect(members_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    // A refill by `Sync` empties the selection; recording that would lose the rows it is about to
    // restore.
    if (syncing_) return;
    g_.MemberSelection = members_->SelectedRows();
    g_.MemberFocus = members_->FocusedRow();
  });
  auto* buttons = new QHBoxLayout;
  // The first three buttons act on groups and the next three on members, though their captions
  // repeat; the object names tell them apart.
  Button(page, buttons, "btnAddGroup", "增加", [this] { g_.btnAddGroupClick(); });
  Button(page, buttons, "BtnDeleGroup", "删除", [this] { g_.BtnDeleGroupClick(); });
  modiGroup_ = Button(page, buttons, "btnModiGroup", "修改", [this] { g_.btnModiGroupClick(); });
  Button(page, buttons, "BtnAddClient", "增加", [this] { g_.BtnAddClientClick(); });
  Button(page, buttons, "BtnDeleClient", "删除", [this] { g_.BtnDeleClientClick(); });
  Button(page, buttons, "BtnModiClient", "修改", [this] { g_.BtnModiClientClick(); });
  // True moves the selected members up, false moves them down.
  Button(page, buttons, "BitBtn3", "▲", [this] { g_.MoveMembers(true); });
  Button(page, buttons, "BitBtn4", "▼", [this] { g_.MoveMembers(false); });
  saveOrder_ = Button(page, buttons, "btnSaveOrder", "保存", [this] { g_.btnSaveOrderClick(); });
  column->addLayout(buttons);
}

}  // namespace deltrex
