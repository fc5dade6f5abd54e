// The main window's side of the agent pages: the agent answers handed to the agent ticket and
// its settings page, the group and member dialogs, and the order detail window "委托明细" over the
// detail answer, with its refresh, paging, cancels and re-pricing.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QShortcut>
#include <QSignalBlocker>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "onlinetrade/entrust/conditional_lists.h"
#include "onlinetrade/entrust/order_detail.h"
#include "onlinetrade/main/list_layouts.h"
#include "onlinetrade/main/main_window.h"
#include "platform/modal_form.h"
#include "platform/text.h"

namespace deltrex {
namespace {

QString Q(const std::string& gbk) { return QString::fromStdString(plat::GbkToUtf8(gbk)); }
std::string Gbk(const QString& text) { return plat::Utf8ToGbk(text.trimmed().toStdString()); }

// Keys of the detail list handed to the window's model.
class DetailKeys : public QObject {
 public:
  DetailKeys(OrderDetailWindow& w, TCustomNewList& list, std::function<void()> refill)
      : w_(w), list_(list), refill_(std::move(refill)) {}
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(e)->key();
    OrderDetailWindow::Key k = key == Qt::Key_Down       ? OrderDetailWindow::Key::Down
                               : key == Qt::Key_PageDown ? OrderDetailWindow::Key::PageDown
                               : key == Qt::Key_Delete   ? OrderDetailWindow::Key::Delete
                                                         : OrderDetailWindow::Key::Other;
    if (k == OrderDetailWindow::Key::Other) return false;
    Select();
    const bool last = list_.RowCount() > 0 && list_.FocusedRow() == list_.RowCount() - 1;
    w_.dxTreeListQueryEntrustKeyDown(k, last);
    refill_();
    return k == OrderDetailWindow::Key::Delete;
  }
  void Select() {
    w_.Selected.clear();
    for (int r : list_.SelectedRows()) w_.Selected.push_back(r);
  }

 private:
  OrderDetailWindow& w_;
  TCustomNewList& list_;
  std::function<void()> refill_;
};

// Keys of a list handed to a handler; true from the handler ends the key there.
class ListKeys : public QObject {
 public:
  ListKeys(QObject* parent, std::function<bool(int)> handle) : QObject(parent), handle_(std::move(handle)) {}
  bool eventFilter(QObject*, QEvent* e) override {
    return e->type() == QEvent::KeyPress && handle_(static_cast<QKeyEvent*>(e)->key());
  }

 private:
  std::function<bool(int)> handle_;
};

// The widgets of the agent ticket page and of the agent settings page, copied from the model by
// Sync and handing their events to the ticket and the groups page.
class AgentPagesView : public QObject {
 public:
  AgentPagesView(TfrmMain& w, AgentTicket& ticket, AgentGroups& groups, QWidget* ticketPage, QWidget* configPage)
      : QObject(ticketPage), w_(w), t_(ticket), g_(groups), m_(w.Model()), a_(w.Model().agent) {
    BuildTicket(ticketPage);
    BuildConfig(configPage);
  }

  bool eventFilter(QObject* watched, QEvent* e) override {
    if (watched == type_ && e->type() == QEvent::MouseButtonDblClick) {
      t_.mnuSwitchClientOrGroupClick();
      w_.SyncFromModel();
      return true;
    }
    return false;
  }

  // The settings page's lists by name.
  std::vector<std::pair<const char*, TCustomNewList*>> SettingsLists() const {
    return {{"dxTreeListGroup", groups_}, {"dxTreeListGroupClients", members_}, {"dxTreeListClients", clients_}};
  }

  void Sync() {
    syncing_ = true;
    checkBox_->setVisible(a_.GroupBoxCombineEntrustCheck.Visible);
    hint_->setVisible(a_.PnlCombineEntrustHint.Visible);
    listPanel_->setVisible(a_.pnlCombineEntrust.Visible);
    Items(checkClient_, a_.CboCombineEntrustCheckClientId.Items, a_.CboCombineEntrustCheckClientId.ItemIndex);
    checkButton_->setEnabled(a_.btnCombineClientCheck.Enabled);
    Rows(checked_, a_.dxTreeListCombineEntrustCheckedClients.Rows, 2);
    const bool group = t_.GroupMode();
    type_->setText(Q(a_.lblCombineType.Text));
    groupBox_->setVisible(group);
    clientBox_->setVisible(!group);
    {
      // Filling the boxes is no choice of the user's: the registry does not judge it.
      const QSignalBlocker quietGroup(groupBox_), quietClient(clientBox_);
      Items(groupBox_, m_.CboGroupId.Items, m_.CboGroupId.ItemIndex);
      Items(clientBox_, m_.CboCombineEntrustClientId.Items, m_.CboCombineEntrustClientId.ItemIndex);
    }
    for (auto& [edit, state] : edits_)
      if (Gbk(edit->text()) != state->Text) edit->setText(Q(state->Text));
    for (auto& [label, state] : labels_) label->setText(Q(state->Text));
    unit_->setVisible(group);
    maxDetail_->setVisible(m_.btnCombineMaxAmountDetailVisible);
    Rows(orders_, m_.dxTreeListCombineEntrust.Lines, 14);
    Rows(*groups_, m_.dxTreeListGroup.Lines);
    if (m_.dxTreeListGroup.ItemIndex >= 0 && groups_->FocusedRow() != m_.dxTreeListGroup.ItemIndex)
      groups_->SetFocusedRow(m_.dxTreeListGroup.ItemIndex);
    if (Rows(*members_, m_.dxTreeListGroupClients)) {
      for (int r : g_.MemberSelection) members_->SelectRow(r);
      if (g_.MemberFocus >= 0 && g_.MemberFocus < members_->RowCount())
        members_->selectionModel()->setCurrentIndex(members_->model()->index(g_.MemberFocus, 0),
                                                     QItemSelectionModel::NoUpdate);
    }
    // A new caption lays the header out again: only when it changed.
    if (members_->Column(1).caption != g_.RatioCaption) members_->SetColumnCaption(1, g_.RatioCaption);
    Rows(*clients_, m_.dxTreeListClients);
    saveOrder_->setEnabled(a_.btnSaveOrder.Enabled);
    modiGroup_->setVisible(a_.btnModiGroup.Visible);
    PassMarks();
    syncing_ = false;
  }

 private:
  static void Items(QComboBox* box, const StringList& items, int index) {
    QStringList texts;
    for (const std::string& i : items) texts << Q(i);
    QStringList now;
    for (int i = 0; i < box->count(); ++i) now << box->itemText(i);
    if (now != texts) {
      box->clear();
      box->addItems(texts);
    }
    if (index < box->count()) box->setCurrentIndex(index);
  }
  static void Rows(QTableWidget* list, const StringList& rows, int columns) {
    list->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r)
      for (int c = 0; c < columns && c < list->columnCount(); ++c)
        list->setItem(r, c, new QTableWidgetItem(Q(GetField(rows[r], c))));
  }
  // The rows again when they changed (a refill drops the selection); true when they did.
  static bool Rows(TCustomNewList& list, const StringList& rows) {
    if (list.Lines() == rows) return false;
    list.ClearLines();
    list.AddLines(rows);
    return true;
  }
  // A list of the settings page, under its band caption.
  TCustomNewList* BandedList(QWidget* parent, const char* name) {
    auto* list = new TNewList(parent);
    list->setObjectName(name);
    SetUpListColumns(*list, "frmMain", *FindListRowLayout(name));
    list->verticalHeader()->hide();
    return list;
  }
  static QTableWidget* Table(QWidget* parent, const char* name, std::initializer_list<const char*> headers) {
    auto* t = new QTableWidget(0, static_cast<int>(headers.size()), parent);
    t->setObjectName(name);
    QStringList h;
    for (const char* x : headers) h << QString::fromUtf8(x);
    t->setHorizontalHeaderLabels(h);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->verticalHeader()->hide();
    return t;
  }
  QPushButton* Button(QWidget* parent, QLayout* into, const char* name, const char* caption, std::function<void()> run) {
    auto* b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(name);
    into->addWidget(b);
    QObject::connect(b, &QPushButton::clicked, this, [this, run] {
      run();
      w_.SyncFromModel();
    });
    return b;
  }
  static QVBoxLayout* Column(QWidget* page) {
    ClearPageLayout(page);
    return new QVBoxLayout(page);
  }
  std::vector<int> Selection(QTableWidget* list) {
    std::vector<int> rows;
    for (const QModelIndex& i : list->selectionModel()->selectedRows()) rows.push_back(i.row());
    std::sort(rows.begin(), rows.end());
    return rows;
  }

  void BuildTicket(QWidget* page) {
    QVBoxLayout* column = Column(page);
    checkBox_ = new QGroupBox(QString::fromUtf8("代理客户身份验证"), page);
    checkBox_->setObjectName("GroupBoxCombineEntrustCheck");
    auto* check = new QGridLayout(checkBox_);
    checkClient_ = new QComboBox(checkBox_);
    checkClient_->setObjectName("CboCombineEntrustCheckClientId");
    auto* pass = new QLineEdit(checkBox_);
    pass->setObjectName("EdtCombineEntrustCheckPass");
    pass->setEchoMode(QLineEdit::Password);
    pass->setMaxLength(12);
    edits_.emplace_back(pass, &a_.EdtCombineEntrustCheckPass);
    check->addWidget(new QLabel(QString::fromUtf8("客户编码：")), 0, 0);
    check->addWidget(checkClient_, 0, 1);
    check->addWidget(new QLabel(QString::fromUtf8("交易密码：")), 1, 0);
    check->addWidget(pass, 1, 1);
    auto* checkButtons = new QHBoxLayout;
    checkButton_ = Button(checkBox_, checkButtons, "btnCombineClientCheck", "验证", [this] { t_.btnCombineClientCheckClick(); });
    Button(checkBox_, checkButtons, "btnCombineClientCheckSkip", "跳过未通过", [this] { t_.btnCombineClientCheckSkipClick(); });
    check->addLayout(checkButtons, 2, 1);
    checked_ = Table(checkBox_, "dxTreeListCombineEntrustCheckedClients", {"客户编码", "客户简称"});
    check->addWidget(new QLabel(QString::fromUtf8("已验证通过客户")), 3, 0);
    check->addWidget(checked_, 4, 0, 1, 2);
    column->addWidget(checkBox_);
    QObject::connect(checkClient_, &QComboBox::currentIndexChanged, this, [this](int i) {
      if (syncing_) return;
      a_.CboCombineEntrustCheckClientId.ItemIndex = i;
      t_.CboCombineEntrustCheckClientIdChange();
      w_.SyncFromModel();
    });

    hint_ = new QWidget(page);
    hint_->setObjectName("PnlCombineEntrustHint");
    auto* grid = new QGridLayout(hint_);
    type_ = new QLabel(hint_);
    type_->setObjectName("lblCombineType");
    groupBox_ = new QComboBox(hint_);
    groupBox_->setObjectName("CboGroupId");
    clientBox_ = new QComboBox(hint_);
    clientBox_->setObjectName("CboCombineEntrustClientId");
    grid->addWidget(type_, 0, 0);
    grid->addWidget(groupBox_, 0, 1);
    grid->addWidget(clientBox_, 0, 1);
    auto edit = [&](const char* name, ControlState& state, const char* caption, int row) {
      auto* e = new QLineEdit(hint_);
      e->setObjectName(name);
      grid->addWidget(new QLabel(QString::fromUtf8(caption)), row, 0);
      grid->addWidget(e, row, 1);
      edits_.emplace_back(e, &state);
      QObject::connect(e, &QLineEdit::textEdited, this, [this, &state](const QString& text) {
        state.Text = Gbk(text);
        if (&state == &a_.EdtCombineEntrustCode) a_.EdtCombineEntrustPrice.Text.clear();
      });
      return e;
    };
    auto combo = [&](const char* name, const ControlState& state, const char* caption, int row) {
      auto* c = new QComboBox(hint_);
      c->setObjectName(name);
      for (const std::string& i : state.Items) c->addItem(Q(i));
      c->setCurrentIndex(state.ItemIndex);
      grid->addWidget(new QLabel(QString::fromUtf8(caption)), row, 0);
      grid->addWidget(c, row, 1);
      return c;
    };
    QLineEdit* code = edit("EdtCombineEntrustCode", a_.EdtCombineEntrustCode, "合约代码", 1);
    QComboBox* bs = combo("ComboBoxCombineEntrustBs", a_.ComboBoxCombineEntrustBs, "买卖方向", 2);
    QComboBox* hd = combo("ComboBoxCombineEntrustHd", a_.ComboBoxCombineEntrustHd, "开 平 仓", 3);
    QLineEdit* amount = edit("EdtCombineEntrustAmount", a_.EdtCombineEntrustAmount, "委托手数", 4);
    QLineEdit* price = edit("EdtCombineEntrustPrice", a_.EdtCombineEntrustPrice, "委托价格", 5);
    price->setToolTip(QString::fromUtf8("价格必须大于0"));
    int row = 6;
    for (auto [name, caption, state] : {std::tuple{"lblDownLimitedCombine", "跌停价:", &a_.lblDownLimitedCombine},
                                        std::tuple{"lblUpLimitedCombine", "涨停价:", &a_.lblUpLimitedCombine},
                                        std::tuple{"lblEnableBalaCombine", "可用金:", &a_.lblEnableBalaCombine},
                                        std::tuple{"lblMaxAmountCombine", "最大量:", &a_.lblMaxAmountCombine},
                                        std::tuple{"lblCombineEntrustUnit", "组委托单位量:", &a_.lblCombineEntrustUnit}}) {
      auto* l = new QLabel(hint_);
      l->setObjectName(name);
      auto* c = new QLabel(QString::fromUtf8(caption), hint_);
      grid->addWidget(c, row, 0);
      grid->addWidget(l, row++, 1);
      labels_.emplace_back(l, state);
      if (state == &a_.lblCombineEntrustUnit) unit_ = c;
    }
    auto* hedge = new QCheckBox(QString::fromUtf8("套期保值"), hint_);
    hedge->setObjectName("chkCombineEntrustHedge");
    auto* detail = new QCheckBox(QString::fromUtf8("确认显示明细"), hint_);
    detail->setObjectName("ChkbShowDetail");
    grid->addWidget(hedge, row, 0);
    grid->addWidget(detail, row++, 1);
    auto* buttons = new QHBoxLayout;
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
    lock->setChecked(a_.spdbtnLock.Checked);
    buttons->addWidget(lock);
    QObject::connect(lock, &QPushButton::toggled, this, [this](bool down) { a_.spdbtnLock.Checked = down; });
    grid->addLayout(buttons, row, 0, 1, 2);
    column->addWidget(hint_);

    auto checked = [this](QCheckBox* box, ControlState& state) {
      box->setChecked(state.Checked);
      QObject::connect(box, &QCheckBox::toggled, this, [&state](bool on) { state.Checked = on; });
    };
    checked(hedge, a_.chkCombineEntrustHedge);
    checked(detail, a_.ChkbShowDetail);
    auto index = [this](QComboBox* box, ControlState& state) {
      QObject::connect(box, &QComboBox::currentIndexChanged, this, [this, &state](int i) {
        if (syncing_) return;
        state.ItemIndex = i;
        if (&state == &a_.ComboBoxCombineEntrustHd) t_.ComboBoxCombineEntrustHdChange();
        w_.SyncFromModel();
      });
    };
    index(bs, a_.ComboBoxCombineEntrustBs);
    index(hd, a_.ComboBoxCombineEntrustHd);
    QObject::connect(groupBox_, &QComboBox::currentIndexChanged, this, [this](int i) {
      if (syncing_) return;
      m_.CboGroupId.ItemIndex = i;
      bool ok = true;
      t_.CheckAgentGroup(ok);
      w_.SyncFromModel();
    });
    QObject::connect(clientBox_, &QComboBox::currentIndexChanged, this, [this](int i) {
      if (!syncing_) m_.CboCombineEntrustClientId.ItemIndex = i;
    });
    auto left = [this](QLineEdit* e, std::function<void()> run) {
      QObject::connect(e, &QLineEdit::editingFinished, this, [this, run] {
        run();
        w_.SyncFromModel();
      });
    };
    // Leaving the code asks the back end about it; leaving the amount checks it at once; the
    // price is checked through the registry when a later field is entered.
    left(code, [this] { t_.EdtCombineEntrustCodeExit(); });
    left(amount, [this, amount] { w_.InputFields().CheckInputField(kAgentTicketKey, amount); });
    RegisterFields(code, bs, hd, amount, price);
    // A double click on the type label switches between client and group, as F11 does.
    type_->installEventFilter(this);
    auto* f11 = new QShortcut(QKeySequence(Qt::Key_F11), page);
    QObject::connect(f11, &QShortcut::activated, this, [this] {
      t_.mnuSwitchClientOrGroupClick();
      w_.SyncFromModel();
    });

    listPanel_ = new QWidget(page);
    listPanel_->setObjectName("pnlCombineEntrust");
    auto* list = new QVBoxLayout(listPanel_);
    orders_ = Table(listPanel_, "dxTreeListCombineEntrust",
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
      m_.dxTreeListCombineEntrust.ItemIndex = orders_->currentRow();
      const bool last = orders_->rowCount() > 0 && orders_->currentRow() == orders_->rowCount() - 1;
      t_.dxTreeListCombineEntrustKeyDown(k, last, Selection(orders_));
      w_.SyncFromModel();
      return k != K::Down;
    }));
    orders_->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(orders_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
      m_.dxTreeListCombineEntrust.ItemIndex = orders_->currentRow();
      w_.PopUpOrderListMenu(orders_, at);
    });
    QObject::connect(orders_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
      t_.CancelSelected({row});
      w_.SyncFromModel();
    });
    auto* listButtons = new QHBoxLayout;
    for (auto [name, caption, flag] :
         {std::tuple{"CheckBoxCombineHideWithdrw", "隐藏撤消", &a_.CheckBoxCombineHideWithdrw.Checked},
          std::tuple{"CheckBoxCombineHideBusiness", "隐藏已成", &a_.CheckBoxCombineHideBusiness.Checked}}) {
      auto* box = new QCheckBox(QString::fromUtf8(caption), listPanel_);
      box->setObjectName(name);
      box->setChecked(*flag);
      listButtons->addWidget(box);
      QObject::connect(box, &QCheckBox::toggled, this, [this, flag](bool on) {
        *flag = on;
        t_.QueryCombineEntrust();
        w_.SyncFromModel();
      });
    }
    Button(listPanel_, listButtons, "btnCombineEntrustDele", "撤消委托",
           [this] { t_.CancelSelected(Selection(orders_)); });
    Button(listPanel_, listButtons, "BitBtn1", "委托明细", [this] {
      m_.dxTreeListCombineEntrust.ItemIndex = orders_->currentRow();
      t_.mnuCombineEntrustDetailClick();
    });
    list->addLayout(listButtons);
    column->addWidget(listPanel_, 1);
  }

  // The registry checks the earlier fields, in tab order, when a later one is entered.
  void RegisterFields(QWidget* code, QWidget* bs, QWidget* hd, QWidget* amount, QWidget* price) {
    AgentTicket& t = t_;
    const std::function<void(bool&)> priceCheck = [&t](bool& ok) { t.CheckCombineEntrustPrice(ok); };
    const std::pair<QWidget*, std::function<void(bool&)>> fields[] = {
        {groupBox_, [&t](bool& ok) { t.CheckAgentGroup(ok); }},
        {clientBox_, [&t](bool& ok) { t.CheckAgentClient(ok); }},
        {code, [&t](bool& ok) { t.CheckAgentContract(ok); }},
        {bs, priceCheck},
        {hd, priceCheck},
        {amount, [&t](bool& ok) { t.CheckAgentAmount(ok); }},
        {price, priceCheck}};
    for (std::size_t i = 0; i < std::size(fields); ++i) {
      if (i > 0) QWidget::setTabOrder(fields[i - 1].first, fields[i].first);
      const std::function<void(bool&)>& check = fields[i].second;
      w_.InputFields().RegisterInputField(kAgentTicketKey, fields[i].first, [this, check](QWidget*, bool& ok) {
        check(ok);
        w_.SyncFromModel();
      });
    }
  }
  // Fields the ticket marked for a new check (all of them sit on the hint panel).
  void PassMarks() {
    for (auto it = m_.ChangedMarks.begin(); it != m_.ChangedMarks.end();) {
      QWidget* field =
          it->first == kAgentTicketKey ? hint_->findChild<QWidget*>(QString::fromStdString(it->second)) : nullptr;
      if (!field) {
        ++it;
        continue;
      }
      w_.InputFields().InputFieldChanged(kAgentTicketKey, field);
      it = m_.ChangedMarks.erase(it);
    }
  }

  void BuildConfig(QWidget* page) {
    if (!page) return;
    QVBoxLayout* column = Column(page);
    auto* lists = new QHBoxLayout;
    groups_ = BandedList(page, "dxTreeListGroup");
    members_ = BandedList(page, "dxTreeListGroupClients");
    members_->SetMultiSelect(true);
    clients_ = BandedList(page, "dxTreeListClients");
    lists->addWidget(groups_);
    lists->addWidget(members_);
    lists->addWidget(clients_);
    column->addLayout(lists, 1);
    QObject::connect(groups_, &QAbstractItemView::clicked, this, [this](const QModelIndex& i) {
      g_.SelectGroup(i.row());
      w_.SyncFromModel();
    });
    QObject::connect(members_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
      if (syncing_) return;
      g_.MemberSelection = members_->SelectedRows();
      g_.MemberFocus = members_->FocusedRow();
    });
    auto* buttons = new QHBoxLayout;
    Button(page, buttons, "btnAddGroup", "增加", [this] { g_.btnAddGroupClick(); });
    Button(page, buttons, "BtnDeleGroup", "删除", [this] { g_.BtnDeleGroupClick(); });
    modiGroup_ = Button(page, buttons, "btnModiGroup", "修改", [this] { g_.btnModiGroupClick(); });
    Button(page, buttons, "BtnAddClient", "增加", [this] { g_.BtnAddClientClick(); });
    Button(page, buttons, "BtnDeleClient", "删除", [this] { g_.BtnDeleClientClick(); });
    Button(page, buttons, "BtnModiClient", "修改", [this] { g_.BtnModiClientClick(); });
    Button(page, buttons, "BitBtn3", "▲", [this] { g_.MoveMembers(true); });
    Button(page, buttons, "BitBtn4", "▼", [this] { g_.MoveMembers(false); });
    saveOrder_ = Button(page, buttons, "btnSaveOrder", "保存", [this] { g_.btnSaveOrderClick(); });
    column->addLayout(buttons);
  }

  TfrmMain& w_;
  AgentTicket& t_;
  AgentGroups& g_;
  SessionModel& m_;
  AgentModel& a_;
  bool syncing_ = false;
  QGroupBox* checkBox_ = nullptr;
  QComboBox *checkClient_ = nullptr, *groupBox_ = nullptr, *clientBox_ = nullptr;
  QPushButton *checkButton_ = nullptr, *maxDetail_ = nullptr, *saveOrder_ = nullptr, *modiGroup_ = nullptr;
  QWidget *hint_ = nullptr, *listPanel_ = nullptr;
  QLabel *type_ = nullptr, *unit_ = nullptr;
  QTableWidget *checked_ = nullptr, *orders_ = nullptr;
  TCustomNewList *groups_ = nullptr, *members_ = nullptr, *clients_ = nullptr;
  std::vector<std::pair<QLineEdit*, ControlState*>> edits_;
  std::vector<std::pair<QLabel*, const ControlState*>> labels_;
};

}  // namespace

void TfrmMain::SyncAgentPages() {
  if (agentView_) static_cast<AgentPagesView*>(agentView_)->Sync();
}

void TfrmMain::ConnectAgentPages() {
  agentGroups_ = std::make_unique<AgentGroups>(context_, agentGroupDialogs_);
  agentTicket_ = std::make_unique<AgentTicket>(context_, *agentGroups_);
  agentPageAnswers_ = std::make_unique<AgentAnswersOnPage>(reception_, context_, *agentTicket_);
  agentTicket_->LastKeyQuery = orderList_->List.LastKeyQuery;
  // The client's settings of the agent page.
  agentTicket_->ZeroPriceToLimit = &settings_.AgentZeroToLimit;
  agentTicket_->KeepLastOrder = settings_.bCombineOrderNotClearLastOrderData;
  // The detail buttons and Space key of the kept-order lists ask the same detail.
  if (conditional_) ConnectOrderDetail(conditional_->Lists(), *agentTicket_);
  model_.agent.CheckBoxCombineHideWithdrw.Checked = settings_.ListOption("代理委托隐藏已撤");
  model_.agent.CheckBoxCombineHideBusiness.Checked = settings_.ListOption("代理委托隐藏已成");
  model_.agent.spdbtnLock.Checked = settings_.ListOption("代理委托锁定价格数量");
  model_.agent.ChkbShowDetail.Checked = settings_.ListOption("代理委托确认显示明细");
  if (QWidget* page = Page("TabsCombineEntrust"))
    agentView_ = new AgentPagesView(*this, *agentTicket_, *agentGroups_, page, Page("TabSCombineEntrustConfig"));
  // The settings page's lists keep their layouts as the window's other lists do.
  if (auto* view = static_cast<AgentPagesView*>(agentView_))
    for (const auto& [name, list] : view->SettingsLists()) {
      if (!list) continue;
      lists_[name] = list;
      LoadTreeListLayout(*list, name, layoutStore_);
      HideUnheadedColumns(*list, *FindListRowLayout(name));
    }
  // A change of the main page or of the settings page also asks for the agent information
  // when the start-up has not; the agent settings page hides the group change on older back ends.
  for (QTabWidget* tabs : {PageControlHalvix, PageControlConfig})
    QObject::connect(tabs, &QTabWidget::currentChanged, this, [this, tabs] {
      agentGroups_->RequestAgentInfo();
      if (tabs == PageControlConfig && tabs->currentWidget() == Page("TabSCombineEntrustConfig"))
        agentGroups_->ConfigPageShown();
      SyncFromModel();
    });
  // The check starts when the agent page comes to the front, never when it is left: the tab
  // control itself says which page that is, whoever noted the change first.
  QObject::connect(PageControlEntrust, &QTabWidget::currentChanged, this, [this] {
    if (PageControlEntrust->currentWidget() != Page("TabsCombineEntrust")) return;
    agentTicket_->TicketPageShown();
    SyncFromModel();
  });
  // On the agent page the list popup's cancels work on the agent order list.
  auto others = OnOrderListItem;
  OnOrderListItem = [this, others](std::string_view item) {
    if (model_.ActivePage != "TabsEntrust" || model_.ActiveEntrustPage != "TabsCombineEntrust") {
      if (others) others(item);
      return;
    }
    const int selected = model_.dxTreeListCombineEntrust.ItemIndex;
    if (item == "mnuEntrustDelAll") {
      agentTicket_->CancelAll();
    } else if (item == "mnuEntrustDel" && selected >= 0) {
      agentTicket_->dxTreeListCombineEntrustKeyDown(AgentTicket::Key::Delete, false, {selected});
    } else if (item == "mnuCombineEntrustDetail") {
      agentTicket_->mnuCombineEntrustDetailClick();
    }
    SyncFromModel();
  };
}

bool TfrmMain::AgentGroupDialogs::ShowGroupDialog(GroupDialog& dialog) {
  QDialog form(&w_);
  form.setObjectName("frmCombineGroup");
  form.setWindowTitle(QString::fromUtf8("增加代理交易小组"));
  auto* grid = new QGridLayout(&form);
  auto* id = new QLineEdit(Q(dialog.Id));
  id->setObjectName("EdtGroupId");
  id->setEnabled(dialog.IdEnabled);
  auto* name = new QLineEdit(Q(dialog.Name));
  name->setObjectName("EdtGroupName");
  auto* type = new QComboBox;
  type->setObjectName("CboType");
  type->addItems({QString::fromUtf8("1 按基数下单"), QString::fromUtf8("2 按总数下单")});
  type->setCurrentIndex(dialog.TypeIndex);
  grid->addWidget(new QLabel(QString::fromUtf8("小组编号：")), 0, 0);
  grid->addWidget(id, 0, 1);
  grid->addWidget(new QLabel(QString::fromUtf8("小组简称：")), 1, 0);
  grid->addWidget(name, 1, 1);
  grid->addWidget(new QLabel(QString::fromUtf8("下单方式：")), 2, 0);
  grid->addWidget(type, 2, 1);
  auto* ok = new QPushButton(QString::fromUtf8("确认"), &form);
  ok->setObjectName("BtnOk");
  auto* cancel = new QPushButton(QString::fromUtf8("取消"), &form);
  cancel->setObjectName("btnCancel");
  grid->addWidget(ok, 3, 0);
  grid->addWidget(cancel, 3, 1);
  QObject::connect(ok, &QPushButton::clicked, &form, [&] {
    // An id typed by the user is checked before the dialog closes.
    if (dialog.IdEnabled) {
      std::string complaint = GroupIdComplaint(Gbk(id->text()), w_.Model().dxTreeListGroup.Lines);
      if (!complaint.empty()) {
        w_.CenteredMessageBox(complaint, BoxType::Information, kButtonsOk);
        id->setFocus();
        return;
      }
    }
    form.accept();
  });
  QObject::connect(cancel, &QPushButton::clicked, &form, &QDialog::reject);
  if (plat::ShowModalForm(form) != plat::mrOk) return false;
  dialog.Id = Gbk(id->text());
  dialog.Name = Gbk(name->text());
  dialog.TypeIndex = type->currentIndex();
  return true;
}

bool TfrmMain::AgentGroupDialogs::ShowMemberDialog(MemberDialog& dialog) {
  QDialog form(&w_);
  form.setObjectName("frmCombineClients");
  form.setWindowTitle(QString::fromUtf8("代理小组客户"));
  auto* grid = new QGridLayout(&form);
  auto* client = new QComboBox;
  client->setObjectName("CboClient");
  for (const std::string& c : dialog.Clients) client->addItem(Q(c));
  client->setCurrentIndex(dialog.ClientIndex);
  client->setEnabled(dialog.ClientEnabled);
  auto* number = new QLineEdit(QString::fromStdString(dialog.Number));
  number->setObjectName("EdtDoubles");
  grid->addWidget(new QLabel(QString::fromUtf8("客户编码：")), 0, 0);
  grid->addWidget(client, 0, 1);
  grid->addWidget(new QLabel(QString::fromUtf8("基数倍数：")), 1, 0);
  grid->addWidget(number, 1, 1);
  auto* ok = new QPushButton(QString::fromUtf8("确认"), &form);
  ok->setObjectName("BtnOk");
  auto* cancel = new QPushButton(QString::fromUtf8("取消"), &form);
  cancel->setObjectName("btnCancel");
  grid->addWidget(ok, 2, 0);
  grid->addWidget(cancel, 2, 1);
  QObject::connect(ok, &QPushButton::clicked, &form, &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, &form, &QDialog::reject);
  if (plat::ShowModalForm(form) != plat::mrOk) return false;
  dialog.ClientIndex = client->currentIndex();
  dialog.Number = number->text().trimmed().toStdString();
  return true;
}

void TfrmMain::ShowEntrustDetail(const StringList& rows) {
  OrderDetailWindow w(context_, orderListSteps_, rows, model_.ActiveEntrustPage == "TabsCombineEntrust");
  w.LastKeyQuery = orderList_->List.LastKeyQuery;
  w.AskDetailAgain = [this] {
    if (agentTicket_) agentTicket_->mnuCombineEntrustDetailClick();
  };

  QDialog form(this);
  form.setObjectName(QString::fromUtf8(OrderDetailWindow::kName.data(), static_cast<int>(OrderDetailWindow::kName.size())));
  form.setWindowTitle(QString::fromUtf8("委托明细"));
  auto* box = new QVBoxLayout(&form);
  static const char* const kColumns[] = {"委托类型", "资产帐号", "委托号", "合约", "买卖", "开平",
                                         "价格",     "委托手数", "撤单手数", "成交手数", "状态"};
  auto* list = new TNewList(&form);
  list->setObjectName("dxTreeListQueryEntrust");
  list->Loaded(std::string(OrderDetailWindow::kName));
  for (int c = 0; c < static_cast<int>(std::size(kColumns)); ++c)
    list->AddColumn("dxTreeListQueryEntrustColumn" + std::to_string(c + 1), kColumns[c], c + 1);
  list->SetMultiSelect(true);
  // The window keeps the layout the user gave its list, as the main window's lists do.
  LoadTreeListLayout(*list, "dxTreeListQueryEntrust", layoutStore_);
  box->addWidget(list, 1);
  auto refill = [&] {
    StringList shown;
    for (const std::string& row : w.Rows) {
      std::string text = row;
      const std::string status = DetailStatusText(GetField(row, detail_row::Status), op_.ServerVersion == "2006");
      SetFieldInPlace(text, status, detail_row::Status);
      shown.push_back(std::move(text));
    }
    const int focused = list->FocusedRow();
    list->ClearLines();
    list->AddLines(shown);
    if (focused >= 0 && focused < list->RowCount()) list->SetFocusedRow(focused);
  };
  refill();
  auto* note = new QLabel(QString::fromUtf8("注：点击[刷新]前请先选择一条记录"));
  note->setObjectName("lbl1");
  box->addWidget(note);
  auto* buttons = new QHBoxLayout;
  auto button = [&](const char* name, const char* caption) {
    auto* b = new QPushButton(QString::fromUtf8(caption), &form);
    b->setObjectName(name);
    buttons->addWidget(b);
    return b;
  };
  QPushButton* withdraw = button("btnWitdrw", "撤单");
  QPushButton* refresh = button("btnRefresh", "刷新");
  QPushButton* modi = button("btnModiPrice", "改价");
  QPushButton* quit = button("btnCancel", "退出");
  withdraw->setEnabled(w.WithdrawEnabled);
  modi->setEnabled(w.ModiPriceEnabled);
  box->addLayout(buttons);

  DetailKeys keys(w, *list, refill);
  list->installEventFilter(&keys);
  QObject::connect(withdraw, &QPushButton::clicked, &form, [&] {
    keys.Select();
    w.btnWitdrwClick();
    refill();
  });
  QObject::connect(refresh, &QPushButton::clicked, &form, [&] {
    keys.Select();
    w.btnRefreshClick();
  });
  QObject::connect(modi, &QPushButton::clicked, &form, [&] {
    keys.Select();
    w.btnModiPriceClick();
  });
  QObject::connect(quit, &QPushButton::clicked, &form, &QDialog::reject);
  // Detail answers that arrive while the window is open fill it.
  agentTicket_->OnDetailRows = [&](const StringList& more, bool) {
    w.AddRows(more);
    refill();
    return true;
  };
  plat::ShowModalForm(form);
  agentTicket_->OnDetailRows = nullptr;
  SaveTreeListLayout(*list, "dxTreeListQueryEntrust", layoutStore_);
}

}  // namespace deltrex
