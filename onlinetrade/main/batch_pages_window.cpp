// The main window's side of the batch ticket and of the pre-entered orders page: their widgets
// copied from the model, the batch timer, the field checks in the input-field registry, the
// order answers handed on after the window's own handling, and the question before a running
// batch's page is left.
#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <tuple>

#include "onlinetrade/main/main_window.h"
#include "onlinetrade/widgets/new_list.h"
#include "platform/modal_form.h"
#include "platform/profile.h"
#include "platform/text.h"

namespace deltrex {
namespace {

QString Q(const std::string& gbk) { return QString::fromStdString(plat::GbkToUtf8(gbk)); }
std::string Gbk(const QString& text) { return plat::Utf8ToGbk(text.toStdString()); }

// Asks its function before a mouse press on another tab changes the page; true eats the press.
class TabClickGuard : public QObject {
 public:
  TabClickGuard(QTabBar* bar, std::function<bool(int)> refuse) : QObject(bar), bar_(bar), refuse_(std::move(refuse)) {}
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() != QEvent::MouseButtonPress) return false;
    return refuse_(bar_->tabAt(static_cast<QMouseEvent*>(e)->position().toPoint()));
  }

 private:
  QTabBar* bar_;
  std::function<bool(int)> refuse_;
};

}  // namespace

// The widgets of one ticket, each bound to its control in the model, copied both ways; the
// fields are also kept by name for the checks' marks and the focus.
class TfrmMain::BatchPagesView : public QObject {
 public:
  BatchPagesView(TfrmMain& w, std::string key) : QObject(&w), w_(w), m_(w.model_), key_(std::move(key)) {}

  QGridLayout* Grid(QWidget* page) {
    auto* box = new QWidget(page);
    // The page's list stays in its column, below the ticket.
    auto* column = qobject_cast<QVBoxLayout*>(page->layout());
    if (!column) {
      ClearPageLayout(page);
      column = new QVBoxLayout(page);
    }
    column->insertWidget(0, box);
    return new QGridLayout(box);
  }
  QWidget* Edit(QGridLayout* g, const char* name, ControlState& state, const char* caption, int row, int col = 0) {
    auto* e = new QLineEdit;
    e->setObjectName(name);
    Place(g, e, state, caption, row, col);
    QObject::connect(e, &QLineEdit::textEdited, this, [this, e, name, s = &state](const QString& text) {
      s->Text = Gbk(text);
      w_.inputFields_.InputFieldChanged(key_, e);
      if (std::string_view(name).find("Code") == std::string_view::npos) return;
      // The expanded code is the ticket's, or the next copy from the model would put the digit back.
      w_.ExpandQuickCode(e, name);
      s->Text = Gbk(e->text());
    });
    return e;
  }
  QWidget* Combo(QGridLayout* g, const char* name, ControlState& state, const char* caption, int row, int col = 0) {
    auto* c = new QComboBox;
    c->setObjectName(name);
    for (const std::string& i : state.Items) c->addItem(Q(i));
    c->setCurrentIndex(state.ItemIndex);
    Place(g, c, state, caption, row, col);
    QObject::connect(c, &QComboBox::currentIndexChanged, this, [this, c, s = &state](int i) {
      if (syncing_) return;
      s->ItemIndex = i;
      w_.inputFields_.InputFieldChanged(key_, c);
    });
    return c;
  }
  QCheckBox* Check(QGridLayout* g, const char* name, ControlState& state, const char* caption, int row, int col,
                   std::function<void()> clicked = {}) {
    auto* b = new QCheckBox(QString::fromUtf8(caption));
    b->setObjectName(name);
    b->setChecked(state.Checked);
    g->addWidget(b, row, col);
    QObject::connect(b, &QCheckBox::toggled, this, [this, s = &state, clicked](bool on) {
      if (syncing_) return;
      s->Checked = on;
      if (clicked) Run(clicked);
    });
    checks_.emplace_back(&state, b);
    return b;
  }
  void Label(QGridLayout* g, const char* name, ControlState& state, const char* caption, int row, int col) {
    auto* l = new QLabel;
    l->setObjectName(name);
    g->addWidget(new QLabel(QString::fromUtf8(caption)), row, col);
    g->addWidget(l, row, col + 1);
    labels_.emplace_back(&state, l);
  }
  QPushButton* Button(QHBoxLayout* into, const char* name, ControlState& state, const char* caption,
                      std::function<void()> run) {
    auto* b = new QPushButton(QString::fromUtf8(caption));
    b->setObjectName(name);
    into->addWidget(b);
    QObject::connect(b, &QPushButton::clicked, this, [this, run] { Run(run); });
    buttons_.emplace_back(&state, b);
    return b;
  }
  // Runs `step` each time the button takes the focus.
  void OnEnter(QPushButton* button, std::function<void()> step) {
    button->installEventFilter(this);
    enter_.emplace_back(button, std::move(step));
  }
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::FocusIn)
      for (auto& [w, step] : enter_)
        if (w == watched) Run(step);
    return QObject::eventFilter(watched, e);
  }
  void Run(const std::function<void()>& step) {
    step();
    w_.SyncFromModel();
  }
  // A check of the registry; the model says whether the field may be left.
  void Register(QWidget* field, std::function<bool()> check) {
    w_.inputFields_.RegisterInputField(key_, field, [this, check](QWidget*, bool& accepted) {
      accepted = check();
      w_.SyncFromModel();
    });
  }

  void Sync() {
    syncing_ = true;
    for (auto [state, f] : bound_) {
      const SessionModel::Control& c = *state;
      f->setEnabled(c.Enabled);
      if (auto* e = qobject_cast<QLineEdit*>(f); e && Gbk(e->text()) != c.Text) e->setText(Q(c.Text));
      if (auto* cb = qobject_cast<QComboBox*>(f); cb && cb->currentIndex() != c.ItemIndex) cb->setCurrentIndex(c.ItemIndex);
    }
    for (auto [state, l] : labels_) l->setText(Q(state->Text));
    for (auto [state, b] : buttons_) {
      const SessionModel::Control& c = *state;
      b->setEnabled(c.Enabled);
      if (!c.Text.empty()) b->setText(Q(c.Text));
      // A plain button keeps the style's own text colour, greyed when disabled.
      const QString caption = c.Color == TextColor::Black ? "" : StatusColor(c.Color);
      if (b->styleSheet() != caption) b->setStyleSheet(caption);
    }
    for (auto [state, b] : checks_) b->setChecked(state->Checked);
    for (auto it = m_.ChangedMarks.begin(); it != m_.ChangedMarks.end();) {
      auto f = it->first == key_ ? fields_.find(it->second) : fields_.end();
      if (f == fields_.end()) {
        ++it;
        continue;
      }
      w_.inputFields_.InputFieldChanged(key_, f->second);
      it = m_.ChangedMarks.erase(it);
    }
    if (auto f = fields_.find(m_.Focused); f != fields_.end() && m_.Focused != lastFocus_ && f->second->isEnabled()) {
      lastFocus_ = m_.Focused;
      f->second->setFocus();
    }
    syncing_ = false;
  }

  std::map<std::string, QWidget*, std::less<>> fields_;

 private:
  void Place(QGridLayout* g, QWidget* w, const ControlState& state, const char* caption, int row, int col) {
    g->addWidget(new QLabel(QString::fromUtf8(caption)), row, col);
    g->addWidget(w, row, col + 1);
    fields_[w->objectName().toStdString()] = w;
    bound_.emplace_back(&state, w);
  }

  TfrmMain& w_;
  SessionModel& m_;
  std::string key_;
  bool syncing_ = false;
  std::string lastFocus_;
  std::vector<std::pair<const ControlState*, QWidget*>> bound_;
  std::vector<std::pair<const ControlState*, QLabel*>> labels_;
  std::vector<std::pair<const ControlState*, QPushButton*>> buttons_;
  std::vector<std::pair<const ControlState*, QCheckBox*>> checks_;
  std::vector<std::pair<QObject*, std::function<void()>>> enter_;
};

void TfrmMain::ConnectBatchPages() {
  batchTicket_ = std::make_unique<BatchTicket>(context_);
  batchTicket_->KeepLastOrder = settings_.bbatchOrderNotClearLastOrderData;
  batchTicket_->AllowPageChange = settings_.AllBatchChangePage;
  preEntered_ = std::make_unique<PreEnteredOrders>(context_, clientDir_ + kPreEntrustFileName);
  model_.ticket.btnSelectAll.Text = plat::Utf8ToGbk(settings_.PreAllSelectOrNot == "0" ? "全部选中" : "全部清除");
  preEntered_->SaveSelectAll = [this](const std::string& value) {
    settings_.PreAllSelectOrNot = value;
    plat::IniWriteString(clientIni_, "configs", "PreAllSelectOrNot", value);
  };

  // The order answers go through the window's handling first; the batch learns its answer, the
  // pre-entered orders theirs by sequence number.
  AnswerReception::Handler orders = reception_.HandlerOf(AnswerFamily::OrderConfirm);
  reception_.SetHandler(AnswerFamily::OrderConfirm, [this, orders](TFunctionNumber fn) {
    if (orders) orders(fn);
    batchTicket_->OrderAnswered(fn);
    preEntered_->OrderAnswered(fn);
  });
  // The detail of a batch is asked under its batch number, as the agent ticket asks its own.
  if (agentTicket_) {
    auto previous = agentTicket_->DetailKeyOf;
    agentTicket_->DetailKeyOf = [previous](std::string_view page, const std::string& row, std::string& date,
                                           std::string& serial) {
      if (page != "TabsBatchEntrust") return previous && previous(page, row, date, serial);
      serial = TrimText(GetField(row, 0));
      return !serial.empty();
    };
  }

  TmrBatch.setSingleShot(false);
  connect(&TmrBatch, &QTimer::timeout, this, [this] {
    batchTicket_->TmrBatchTimer();
    SyncFromModel();
  });

  BuildBatchTicket();
  BuildPreEnteredPage();

  // A running batch asks before its page is left; No keeps the page.
  auto guard = [this](QTabWidget* tabs, bool entrustPages) {
    auto last = std::make_shared<int>(tabs->currentIndex());
    connect(tabs, &QTabWidget::currentChanged, this, [this, tabs, entrustPages, last](int now) {
      if (vetoing_) return;
      const int before = std::exchange(*last, now);
      QWidget* left = tabs->widget(before);
      const bool fromBatch = !entrustPages || (left && left->objectName() == "TabsBatchEntrust");
      if (!fromBatch || !batchTicket_->Sending() || batchTicket_->MayLeave(entrustPages)) {
        SyncFromModel();
        return;
      }
      vetoing_ = true;
      tabs->setCurrentIndex(before);
      *last = before;
      vetoing_ = false;
      SyncFromModel();
    });
  };
  // A click on another tab is refused before the page changes, so that nothing the new page
  // starts runs for a page that is not left; changes made by code are undone afterwards.
  auto clicks = [this](QTabWidget* tabs, bool entrustPages) {
    auto* filter = new TabClickGuard(tabs->tabBar(), [this, tabs, entrustPages](int index) {
      QWidget* left = tabs->currentWidget();
      const bool fromBatch = !entrustPages || (left && left->objectName() == "TabsBatchEntrust");
      if (index < 0 || index == tabs->currentIndex() || !fromBatch || !batchTicket_->Sending()) return false;
      const bool refused = !batchTicket_->MayLeave(entrustPages);
      SyncFromModel();
      return refused;
    });
    tabs->tabBar()->installEventFilter(filter);
  };
  clicks(PageControlEntrust, true);
  clicks(PageControlHalvix, false);
  guard(PageControlEntrust, true);
  guard(PageControlHalvix, false);
  preEntered_->LoadPreEntrustList();
}

void TfrmMain::BuildBatchTicket() {
  QWidget* page = Page("TabsBatchEntrust");
  if (!page) return;
  batchView_ = new BatchPagesView(*this, kBatchTicketKey);
  BatchPagesView& v = *batchView_;
  BatchTicket& t = *batchTicket_;
  TicketModel& m = model_.ticket;
  QGridLayout* g = v.Grid(page);
  // Three groups of five rows and the buttons under them, beside the list: the whole ticket
  // fits the upright style's fixed page height.
  g->setContentsMargins(2, 2, 2, 2);
  g->setVerticalSpacing(2);
  QWidget* code = v.Edit(g, "EdtBatchEntrustCode", m.EdtBatchEntrustCode, "合约代码", 0);
  v.Combo(g, "ComboBoxBatchEntrustBs", m.ComboBoxBatchEntrustBs, "买卖方向", 1);
  v.Combo(g, "ComboBoxBatchEntrustHd", m.ComboBoxBatchEntrustHd, "开 平 仓", 2);
  QWidget* price = v.Edit(g, "EdtBatchEntrustPrice", m.EdtBatchEntrustPrice, "委托价格", 3);
  QWidget* amount = v.Edit(g, "EdtBatchEntrustAmount", m.EdtBatchEntrustAmount, "委托手数", 4);
  QWidget* count = v.Edit(g, "SpinEdtBatchCount", m.SpinEdtBatchCount, "拆分笔数", 0, 2);
  v.Edit(g, "SpinEdtBatchInternal", m.SpinEdtBatchInternal, "每笔间隔(秒)", 1, 2);
  QWidget* step = v.Edit(g, "SpinEdtBatchPriceStep", m.SpinEdtBatchPriceStep, "每笔价差", 2, 2);
  auto* steps = new QHBoxLayout;
  v.Button(steps, "UpDownStopLossUp", m.UpDownStopLossUp, "▲", [&t] { t.UpDownStopLossClick(true); });
  v.Button(steps, "UpDownStopLossDown", m.UpDownStopLossDown, "▼", [&t] { t.UpDownStopLossClick(false); });
  g->addLayout(steps, 3, 3);
  v.Check(g, "CheckBoxBathHideWithdrw", m.CheckBoxBathHideWithdrw, "显示可撤委托", 4, 2, [&t] { t.QueryBatchEntrust(); });
  v.Label(g, "lblDownLimitedBatch", m.lblDownLimitedBatch, "跌停价:", 0, 4);
  v.Label(g, "lblUpLimitedBatch", m.lblUpLimitedBatch, "涨停价:", 1, 4);
  v.Label(g, "lblEnableBalaBatch", m.lblEnableBalaBatch, "可用金:", 2, 4);
  v.Label(g, "lblBatchMaxAmount", m.lblBatchMaxAmount, "最大量:", 3, 4);
  v.Label(g, "lblBatchStatus", m.lblBatchStatus, "", 4, 4);
  auto* buttons = new QHBoxLayout;
  v.Button(buttons, "BtnBatchOk", m.BtnBatchOk, "确认", [&t] { t.BtnBatchOkClick(); });
  v.Button(buttons, "BtnBatchCancel", m.BtnBatchCancel, "取消", [&t] { t.BtnBatchCancelClick(); });
  v.Button(buttons, "btnBatchEntrustWitdrw", m.btnBatchEntrustWitdrw, "撤消委托", [this] { BatchCancelSelected(); });
  v.Button(buttons, "btnBatchEntrustDetail", m.btnBatchEntrustDetail, "委托明细", [this] { BatchDetail(); });
  g->addLayout(buttons, 5, 0, 1, 6);
  g->setRowStretch(6, 1);
  if (auto* column = qobject_cast<QVBoxLayout*>(page->layout())) {
    auto* row = new QHBoxLayout;
    QWidget* ticket = g->parentWidget();
    column->removeWidget(ticket);
    row->addWidget(ticket);
    if (TCustomNewList* list = List("dxTreeListBatchEntrusts"); list && column->indexOf(list) >= 0) {
      column->removeWidget(list);
      row->addWidget(list, 1);
    }
    column->insertLayout(0, row, 1);
  }
  v.Register(code, [&t] { return t.CheckBatchContract(); });
  v.Register(price, [&t] { return t.CheckBatchPrice(); });
  v.Register(amount, [&t] { return t.CheckBatchAmount(); });
  v.Register(count, [&t] { return t.CheckBatchSplit(); });
  v.Register(step, [&t] { return t.CheckBatchStepPrice(); });
  if (TCustomNewList* list = List("dxTreeListBatchEntrusts")) {
    list->onKeyDown = [this](int vk, bool, bool, bool) {
      if (vk == 0x2E) BatchCancelSelected();   // Delete cancels
      else if (vk == 0x20) BatchDetail();      // Space shows the detail
      return vk == 0x2E || vk == 0x20;
    };
    connect(list, &QAbstractItemView::doubleClicked, this, [this] { BatchCancelSelected(); });
  }
}

void TfrmMain::BatchCancelSelected() {
  if (TCustomNewList* list = List("dxTreeListBatchEntrusts")) model_.dxTreeListBatchEntrusts.ItemIndex = list->FocusedRow();
  batchTicket_->btnBatchEntrustWitdrwClick();
  SyncFromModel();
}

void TfrmMain::BatchDetail() {
  if (TCustomNewList* list = List("dxTreeListBatchEntrusts")) model_.dxTreeListBatchEntrusts.ItemIndex = list->FocusedRow();
  if (agentTicket_) agentTicket_->mnuCombineEntrustDetailClick();
  SyncFromModel();
}

void TfrmMain::BuildPreEnteredPage() {
  QWidget* page = Page("TabsPreEntrust");
  if (!page) return;
  preView_ = new BatchPagesView(*this, kPreEntrustKey);
  BatchPagesView& v = *preView_;
  PreEnteredOrders& p = *preEntered_;
  TicketModel& m = model_.ticket;
  QGridLayout* g = v.Grid(page);
  QWidget* code = v.Edit(g, "EdtPreEntrustCode", m.EdtPreEntrustCode, "合约", 0);
  v.Combo(g, "ComboBoxPreEntrustBs", m.ComboBoxPreEntrustBs, "买卖", 1);
  v.Combo(g, "ComboBoxPreEntrustHd", m.ComboBoxPreEntrustHd, "开平", 2);
  QWidget* amount = v.Edit(g, "EdtPreEntrustAmount", m.EdtPreEntrustAmount, "手数", 3);
  QWidget* price = v.Edit(g, "EdtPreEntrustPrice", m.EdtPreEntrustPrice, "价格", 4);
  v.Check(g, "chkEntrustHedgePre", m.chkEntrustHedgePre, "套保", 5, 0);
  // The hint panel beside the fields (the vertical style's), with the best bid and ask of the code,
  // and the one under them (the horizontal style's), as the answers fill them.
  auto* side = new QWidget(page);
  side->setObjectName("pnlHintHPre");
  auto* sides = new QGridLayout(side);
  sides->setContentsMargins(0, 0, 0, 0);
  v.Label(sides, "lblAccountPre", m.lblAccountPre, "交易码", 0, 0);
  v.Label(sides, "lblEnableBalaPre", m.lblEnableBalaPre, "可用金", 1, 0);
  v.Label(sides, "lblDownLimitedPre", m.lblDownLimitedPre, "跌停价", 2, 0);
  v.Label(sides, "lblUpLimitedPre", m.lblUpLimitedPre, "涨停价", 3, 0);
  v.Label(sides, "lblMaxAmountPre", m.lblMaxAmountPre, "最大量", 4, 0);
  v.Label(sides, "lblprebuyprice", m.lblprebuyprice, "买价", 0, 2);
  v.Label(sides, "lblprebuyamount", m.lblprebuyamount, "买量", 1, 2);
  v.Label(sides, "lblpresaleprice", m.lblpresaleprice, "卖价", 2, 2);
  v.Label(sides, "lblpresaleamount", m.lblpresaleamount, "卖量", 3, 2);
  g->addWidget(side, 0, 2, 6, 4);
  auto* hint = new QWidget(page);
  hint->setObjectName("pnlHintVPre");
  auto* hints = new QGridLayout(hint);
  int at = 0;
  for (auto [name, state, caption] : std::initializer_list<std::tuple<const char*, ControlState*, const char*>>{
           {"StatAccountPre", &m.StatAccountPre, "交易码"},
           {"StatEnableBalaPre", &m.StatEnableBalaPre, "可用金"},
           {"StatLastPricePre", &m.StatLastPricePre, "最新价"},
           {"StatUpDownLimitedPre", &m.StatUpDownLimitedPre, "停板价"},
           {"StatMaxAmountPre", &m.StatMaxAmountPre, "最大量"}}) {
    v.Label(hints, name, *state, caption, 0, at);
    at += 2;
  }
  g->addWidget(hint, 10, 0, 1, 6);
  auto* ticket = new QHBoxLayout;
  v.OnEnter(v.Button(ticket, "BtnPreEntrust", m.BtnPreEntrust, "确认", [&p] { p.BtnPreEntrustClick(); }),
            [&p] { p.BtnPreEntrustEnter(); });
  v.Button(ticket, "BrnPreEntrustCancel", m.BrnPreEntrustCancel, "取消", [&p] { p.BrnPreEntrustCancelClick(); });
  g->addLayout(ticket, 6, 0, 1, 4);
  g->addWidget(new QLabel(QString::fromUtf8("『未发送』送有效！")), 7, 0, 1, 2);
  auto* list = new QHBoxLayout;
  v.Button(list, "btnSingelSend", m.btnSingelSend, "发送", [&p] { p.mnuPreEntrustSingelSendClick(); });
  v.Button(list, "btnAllSend", m.btnAllSend, "全部发送", [&p] { p.mnuPreEntrustAllSendClick(); })->hide();
  v.Button(list, "btnSingleRevoke", m.btnSingleRevoke, "单笔作废", [this] {
    TakePreSelection();
    preEntered_->mnuPreEntrustSingelRevokeClick();
  });
  v.Button(list, "btnAllRevoke", m.btnAllRevoke, "全部作废", [this] {
    TakePreSelection();
    preEntered_->mnuPreEntrustAllRevokeClick();
  });
  v.Button(list, "btnSelectAll", m.btnSelectAll, "全部选中", [&p] { p.btnSelectAllClick(); });
  g->addLayout(list, 8, 0, 1, 4);
  v.Check(g, "CheckBoxAlreadySend", m.CheckBoxAlreadySend, "显示已发送", 9, 0, [&p] { p.LoadPreEntrustList(); });
  v.Check(g, "CheckBoxRevoke", m.CheckBoxRevoke, "显示作废", 9, 1, [&p] { p.LoadPreEntrustList(); });
  v.Check(g, "ChkAllowReSend", m.ChkAllowReSend, "允许再次发送", 9, 2);
  v.Register(code, [&p] { return p.CheckPreEntrustCode(); });
  v.Register(amount, [&p] { return p.CheckPreEntrustAmount(); });
  v.Register(price, [&p] { return p.CheckPreEntrustPrice(); });
  // The filter boxes keep their state in the client's settings.
  for (auto [box, state] : {std::pair{"CheckBoxAlreadySend", &m.CheckBoxAlreadySend},
                            std::pair{"CheckBoxRevoke", &m.CheckBoxRevoke},
                            std::pair{"ChkAllowReSend", &m.ChkAllowReSend}}) {
    state->Checked = plat::IniGetString(clientIni_, "FormSize", box, "0") == "1";
    if (auto* b = page->findChild<QCheckBox*>(box)) {
      b->setChecked(state->Checked);
      connect(b, &QCheckBox::toggled, this,
              [this, box](bool on) { plat::IniWriteString(clientIni_, "FormSize", box, on ? "1" : "0"); });
    }
  }
  if (TCustomNewList* rows = List("dxTreeListPreEntrust")) {
    // A click in the "是否选中" column (the first field) flips the row's choice.
    connect(rows, &QAbstractItemView::clicked, this, [this](const QModelIndex& at) {
      TakePreSelection();
      preEntered_->dxTreeListPreEntrustClick(at.isValid() && at.column() == 0);
      SyncFromModel();
    });
    connect(rows, &QAbstractItemView::doubleClicked, this, [this] {
      TakePreSelection();
      preEntered_->dxTreeListPreEntrustDblClick([this](PreEntrustModifyDialog& d) { return ShowPreEntrustModify(d); });
      SyncFromModel();
    });
    // The send and revoke items show on the list's own pop-up menu.
    rows->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto item = [this, rows](const char* name, const char* caption, std::function<void()> run) {
      auto* a = new QAction(QString::fromUtf8(caption), rows);
      a->setObjectName(name);
      rows->addAction(a);
      connect(a, &QAction::triggered, this, [this, run] {
        TakePreSelection();
        run();
        SyncFromModel();
      });
    };
    item("mnuPreEntrustSingelSend", "选中发送", [this] { preEntered_->mnuPreEntrustSingelSendClick(); });
    item("mnuPreEntrustAllSend", "全部发送", [this] { preEntered_->mnuPreEntrustAllSendClick(); });
    item("mnuPreEntrustSingelRevoke", "单笔作废", [this] { preEntered_->mnuPreEntrustSingelRevokeClick(); });
    item("mnuPreEntrustAllRevoke", "全部作废", [this] { preEntered_->mnuPreEntrustAllRevokeClick(); });
    auto draw = rows->onCustomDrawCell;
    rows->onCustomDrawCell = [rows, draw](plat::TreeListCellDraw& d) {
      if (draw) draw(d);
      if (d.row < 0 || d.row >= static_cast<int>(rows->Lines().size()) || d.column >= rows->ColumnCount()) return;
      const std::string& line = rows->Lines()[d.row];
      const bool focused = d.selected && rows->FocusedRow() == d.row;
      if (auto color = PreEntrustCellColor(line, GetField(line, rows->Column(d.column).tag - 1), focused)) d.text = *color;
    };
  }
}

bool TfrmMain::ShowPreEntrustModify(PreEntrustModifyDialog& d) {
  QDialog form(this);
  form.setObjectName("frmModiPreEntrust");
  form.setWindowTitle(QString::fromUtf8("修改预埋单参数"));
  auto* grid = new QGridLayout(&form);
  auto edit = [&](const char* name, const char* caption, const std::string& text, int row) {
    auto* e = new QLineEdit(Q(text), &form);
    e->setObjectName(name);
    grid->addWidget(new QLabel(QString::fromUtf8(caption)), row, 0);
    grid->addWidget(e, row, 1);
    return e;
  };
  auto combo = [&](const char* name, const char* caption, QStringList items, int index, int row) {
    auto* c = new QComboBox(&form);
    c->setObjectName(name);
    c->addItems(items);
    c->setCurrentIndex(index);
    grid->addWidget(new QLabel(QString::fromUtf8(caption)), row, 0);
    grid->addWidget(c, row, 1);
    return c;
  };
  QLineEdit* code = edit("edtPrecode", "合约代码：", d.Code, 0);
  code->setEnabled(false);
  QComboBox* bs = combo("EntrustBsPre", "买卖方向：", {QString::fromUtf8("1 买入"), QString::fromUtf8("2 卖出")}, d.SideIndex, 1);
  QComboBox* hd = combo("EntrustHdPre", "开平方向：",
                        {QString::fromUtf8("1 开仓"), QString::fromUtf8("2 平仓"), QString::fromUtf8("4 平今仓")},
                        d.OpenCloseIndex, 2);
  QLineEdit* price = edit("edtPrice", "委托价格：", d.Price, 3);
  QLineEdit* amount = edit("edtAmount", "委托手数：", d.Amount, 4);
  auto* hedge = new QCheckBox(QString::fromUtf8("套保"), &form);
  hedge->setObjectName("chkEntrustHedgePre");
  hedge->setChecked(d.Hedge);
  grid->addWidget(hedge, 5, 0);
  auto take = [&] {
    d.Price = Gbk(price->text());
    d.Amount = Gbk(amount->text());
    d.SideIndex = bs->currentIndex();
    d.OpenCloseIndex = hd->currentIndex();
    d.Hedge = hedge->isChecked();
  };
  auto show = [&] {
    price->setText(Q(d.Price));
    amount->setText(Q(d.Amount));
    if (d.Focused == "edtPrice") price->setFocus();
    if (d.Focused == "edtAmount") amount->setFocus();
    d.Focused.clear();
  };
  auto arrow = [&](const char* name, const char* caption, int row, int col, std::function<void()> run) {
    auto* b = new QToolButton(&form);
    b->setObjectName(name);
    b->setText(QString::fromUtf8(caption));
    grid->addWidget(b, row, col);
    connect(b, &QToolButton::clicked, &form, [&, run] {
      take();
      run();
      show();
    });
  };
  arrow("sbtnUpPrice", "↑", 3, 2, [&] { d.PriceButton(true); });
  arrow("sbtnDownPrice", "↓", 3, 3, [&] { d.PriceButton(false); });
  arrow("sbtnUpAmount", "↑", 4, 2, [&] { d.AmountButton(true); });
  arrow("sbtnDownAmount", "↓", 4, 3, [&] { d.AmountButton(false); });
  connect(price, &QLineEdit::editingFinished, &form, [&] {
    take();
    d.PriceExit();
  });
  auto* ok = new QPushButton(QString::fromUtf8("确认"), &form);
  ok->setObjectName("BtnModPreEntrust");
  auto* cancel = new QPushButton(QString::fromUtf8("取消"), &form);
  cancel->setObjectName("btnCancel");
  grid->addWidget(ok, 6, 0);
  grid->addWidget(cancel, 6, 1);
  connect(ok, &QPushButton::clicked, &form, [&] {
    take();
    if (d.Confirm()) form.accept();
    show();
  });
  connect(cancel, &QPushButton::clicked, &form, &QDialog::reject);
  const bool accepted = plat::ShowModalForm(form) == plat::mrOk;
  if (accepted) take();
  return accepted;
}

void TfrmMain::TakePreSelection() {
  if (TCustomNewList* rows = List("dxTreeListPreEntrust"))
    model_.ticket.dxTreeListPreEntrust.Selected = rows->FocusedRow();
}

void TfrmMain::SyncBatchPages() {
  if (!batchTicket_) return;
  const SessionModel::Control& timer = model_.ticket.TmrBatch;
  if (!timer.Enabled) {
    TmrBatch.stop();
  } else if (!TmrBatch.isActive() || TmrBatch.interval() != timer.Tag) {
    TmrBatch.start(timer.Tag > 0 ? timer.Tag : 100);
  }
  model_.ticket.dxTreeListBatchEntrusts.Rows = model_.dxTreeListBatchEntrusts.Lines;
  if (batchView_) batchView_->Sync();
  if (preView_) preView_->Sync();
  if (TCustomNewList* rows = List("dxTreeListPreEntrust")) {
    const SessionModel::List& l = model_.ticket.dxTreeListPreEntrust;
    if (l.Selected >= 0 && l.Selected < rows->RowCount() && rows->FocusedRow() != l.Selected) rows->SetFocusedRow(l.Selected);
  }
}

void TfrmMain::QueryBatchEntrust() {
  if (batchTicket_) batchTicket_->QueryBatchEntrust();
}

void TfrmMain::SetPreEntrustStatus(int number, char status) {
  if (preEntered_) preEntered_->StatusNamedByAnswer(number, status);
}

void TfrmMain::LoadPreEntrustList() {
  if (preEntered_) preEntered_->LoadPreEntrustList();
}

}  // namespace deltrex
