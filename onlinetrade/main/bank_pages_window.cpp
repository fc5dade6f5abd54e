// The main window's transfer, scheduled-withdrawal and password pages: thin widgets bound to
// the fields of `BankModel` that BankTransfer, ScheduledWithdrawal, PasswordPages and the
// answers write.
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "onlinetrade/main/bank_dialogs.h"
#include "onlinetrade/main/cert_login.h"
#include "onlinetrade/main/main_window.h"
#include "onlinetrade/widgets/new_list.h"
#include "platform/clock.h"
#include "platform/text.h"
#include "platform/vkeys.h"
#include "platform/date_picker.h"

namespace deltrex {

namespace {

QString Q(const char* utf8) { return QString::fromUtf8(utf8); }
QString FromGbk(const std::string& gbk) { return QString::fromStdString(plat::GbkToUtf8(gbk)); }
std::string ToGbk(const QString& s) { return plat::Utf8ToGbk(s.toStdString()); }
QDate ToDate(int d) { return QDate(d / 10000, d / 100 % 100, d % 100); }
int FromDate(const QDate& d) { return d.year() * 10000 + d.month() * 100 + d.day(); }

// Up and Down of a field handed to the page's key handling before the field sees them.
class ArrowKeys : public QObject {
 public:
  ArrowKeys(QObject* parent, std::function<bool(int vk)> handler) : QObject(parent), handler_(std::move(handler)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Up && handler_(plat::VK_UP)) return true;
      if (key == Qt::Key_Down && handler_(plat::VK_DOWN)) return true;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<bool(int vk)> handler_;
};

// Enter on a field hands the field to `next`, which moves the focus on.
class EnterMovesOn : public QObject {
 public:
  EnterMovesOn(QObject* parent, std::function<void(QWidget*)> next) : QObject(parent), next_(std::move(next)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        next_(static_cast<QWidget*>(watched));
        return true;
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void(QWidget*)> next_;
};

// Widgets of one page, registered by name for the focus and bound to the fields they show.
struct PageWidgets {
  TfrmMain& window;
  std::map<std::string, QWidget*, std::less<>>& widgets;
  std::vector<std::pair<QWidget*, const SessionModel::Control*>>& bindings;
  QWidget* page;
  QWidget* Reg(QWidget* w, const char* name, const SessionModel::Control* state = nullptr) const {
    w->setObjectName(name);
    widgets[name] = w;
    if (state) bindings.emplace_back(w, state);
    return w;
  }
  // A button whose click runs the handler and repaints the window from the model.
  template <class F>
  QPushButton* Button(QBoxLayout* into, const char* name, const SessionModel::Control* state, const char* caption,
                      F onClick) const {
    auto* b = static_cast<QPushButton*>(Reg(new QPushButton(QString::fromUtf8(caption), page), name, state));
    into->addWidget(b);
    TfrmMain* w = &window;
    QObject::connect(b, &QPushButton::clicked, w, [w, onClick] {
      onClick();
      w->SyncFromModel();
    });
    return b;
  }
};

}  // namespace

QWidget* TfrmMain::BankWidget(std::string_view name) const {
  auto it = bankWidgets_.find(name);
  return it == bankWidgets_.end() ? nullptr : it->second;
}

void TfrmMain::ConnectBankPages() {
  // Seconds of the tick count: the throttles must not follow changes of the wall clock.
  auto now = [] { return plat::TickCount() / 1000.0; };
  bankTransfer_ = std::make_unique<BankTransfer>(context_, now, [this] { return RecheckCertificate(); });
  withdrawal_ = std::make_unique<ScheduledWithdrawal>(context_, now, [this](FundPassEntry& e) {
    return EnterFundPass ? EnterFundPass(e) : ShowEnterFundPass(this, e);
  });
  passwordPages_ = std::make_unique<PasswordPages>(context_);
  int today = Today();
  bankTransfer_->State().CurrentsStart = bankTransfer_->State().CurrentsEnd = today;
  withdrawal_->State().QueryStart = withdrawal_->State().QueryEnd = withdrawal_->State().PreDate = today;

  BankModel& b = model_.bank;
  SessionModel::Control& direction = b.ComboBoxBusinFlag;
  direction.Items = {plat::Utf8ToGbk("01 银转期"), plat::Utf8ToGbk("02 期转银"), plat::Utf8ToGbk("04 查银行余额")};
  direction.ItemIndex = 0;
  SessionModel::Control& kind = b.cbbFundPretype;
  kind.Items = {plat::Utf8ToGbk("手工转帐"), plat::Utf8ToGbk("银期转帐"), plat::Utf8ToGbk("电子入金")};
  kind.ItemIndex = program_.BespeakBankFirst ? 1 : 0;
  b.RbePassword.Checked = true;
  bankTransfer_->Lock();
  // Unlocked by the fund-password proof only.
  b.sbtnModiDrawPass.Enabled = false;
  BuildBankPage();
  BuildWithdrawalPage();
  BuildPasswordPage();
  bankTransfer_->ResetTabsBankInput();

  connect(PageControlHalvix, &QTabWidget::currentChanged, this, [this](int) {
    if (model_.ActivePage == "TabsBankZz") bankTransfer_->QueryBankAccounts();
    else if (model_.ActivePage == "TabsServers") withdrawal_->Refresh();
    SyncFromModel();
  });
}

void TfrmMain::BuildBankPage() {
  QWidget* page = Page("TabsBankZz");
  if (!page) return;
  ClearPageLayout(page);
  auto* v = new QVBoxLayout(page);
  auto* top = new QHBoxLayout;
  v->addLayout(top);
  auto* grid = new QGridLayout;
  top->addLayout(grid);
  BankModel& b = model_.bank;
  PageWidgets pw{*this, bankWidgets_, bankBindings_, page};
  auto reg = [&pw](QWidget* w, const char* name, const SessionModel::Control* state) { return pw.Reg(w, name, state); };
  auto sync = [this] { SyncFromModel(); };
  auto edit = [&](const char* name, SessionModel::Control& state, int maxLength, bool masked) {
    auto* e = static_cast<QLineEdit*>(reg(new QLineEdit(page), name, &state));
    e->setMaxLength(maxLength);
    if (masked) e->setEchoMode(QLineEdit::Password);
    connect(e, &QLineEdit::textEdited, this, [e, field = &state] { field->Text = ToGbk(e->text()); });
    return e;
  };
  auto combo = [&](const char* name, const SessionModel::Control& state) {
    auto* c = static_cast<QComboBox*>(reg(new QComboBox(page), name, &state));
    return c;
  };
  int row = 0;
  // A row that hides with its field has its label named.
  auto line = [&](const char* caption, QWidget* w, QWidget* extra = nullptr, const char* labelName = nullptr,
                  const SessionModel::Control* labelState = nullptr) {
    auto* label = new QLabel(Q(caption), page);
    if (labelName) reg(label, labelName, labelState);
    grid->addWidget(label, row, 0);
    grid->addWidget(w, row, 1);
    if (extra) grid->addWidget(extra, row, 2);
    ++row;
  };
  QComboBox* bank = combo("ComboBoxBankId", b.ComboBoxBankId);
  QComboBox* dir = combo("ComboBoxBusinFlag", b.ComboBoxBusinFlag);
  QLineEdit* fund = edit("EdtClientMovePass", b.EdtClientMovePass, 8, true);
  QLineEdit* bankPass = edit("edtClientBankPass", b.edtClientBankPass, 12, true);
  bankKeyboard_ = std::make_unique<BankKeyboardTargets>(*this, *fund, *bankPass);
  auto* fundKey = static_cast<QPushButton*>(reg(new QPushButton(Q("键盘"), page), "spbtnZzZjpass", &b.spbtnZzZjpass));
  auto* bankKey = static_cast<QPushButton*>(reg(new QPushButton(Q("键盘"), page), "spbtnZzBankpass", &b.spbtnZzBankpass));
  connect(fundKey, &QPushButton::clicked, this, [this] { bankKeyboard_->spbtnZzZjpassClick(); });
  connect(bankKey, &QPushButton::clicked, this, [this] { bankKeyboard_->spbtnZzBankpassClick(); });
  QLineEdit* amount = edit("EdtZzBalance", b.EdtZzBalance, 12, false);
  QLineEdit* amount2 = edit("EdtZzBalance2", b.EdtZzBalance2, 12, false);
  QLineEdit* capital = edit("EdtTotalLimitedChN", b.EdtTotalLimitedChN, 200, false);
  capital->setReadOnly(true);
  line("资金密码：", fund, fundKey, "LabelMovePass", &b.LabelMovePass);
  line("银行：", bank);
  line("转帐类型：", dir);
  line("银行密码：", bankPass, bankKey, "LabelBankPass", &b.LabelBankPass);
  line("转帐金额：", amount);
  line("金额确认：", amount2);
  line("金额大写：", capital);
  auto* buttons = new QHBoxLayout;
  grid->addLayout(buttons, row++, 1);
  auto button = [&](QBoxLayout* into, const char* name, const SessionModel::Control* state, const char* caption,
                    auto onClick) { return pw.Button(into, name, state, caption, onClick); };
  button(buttons, "btnBankReq", &b.btnBankReq, "确认", [this] { bankTransfer_->btnBankReqClick(); });
  button(buttons, "btnBankCancel", &b.btnBankCancel, "取消", [this] { bankTransfer_->btnBankCancelClick(); });
  button(buttons, "sbtnModiDrawPass", &b.sbtnModiDrawPass, "修改", [this] { btnModiDrawPassClick(); });

  connect(fund, &QLineEdit::returnPressed, this, [this, sync] {
    if (!bankTransfer_->FundPasswordKey(plat::VK_RETURN)) bankTransfer_->ProveFundPassword();
    sync();
  });
  fund->installEventFilter(new ArrowKeys(fund, [this](int vk) {
    bool handled = bankTransfer_->FundPasswordKey(vk);
    if (handled) SyncFromModel();
    return handled;
  }));
  connect(bank, qOverload<int>(&QComboBox::activated), this, [this, sync](int i) {
    model_.bank.ComboBoxBankId.ItemIndex = i;
    if (bankTransfer_->BankComboCheck()) bankTransfer_->ComboBoxBankIdExit();
    sync();
  });
  connect(dir, qOverload<int>(&QComboBox::activated), this, [this, sync](int i) {
    model_.bank.ComboBoxBusinFlag.ItemIndex = i;
    bankTransfer_->ComboBoxZzTypeChange();
    bankTransfer_->ComboBoxBusinFlagExit();
    sync();
  });
  connect(amount, &QLineEdit::editingFinished, this, [this, sync] {
    bankTransfer_->AmountExit();
    sync();
  });
  connect(amount2, &QLineEdit::editingFinished, this, [this, sync] {
    bankTransfer_->ConfirmationExit();
    sync();
  });

  // Limits, withdrawable funds and the note.
  auto* info = new QGridLayout;
  top->addLayout(info);
  int r = 0;
  struct Figure {
    const char* caption;
    const char* name;
    const SessionModel::Control* state;
  };
  for (auto [caption, name, state] : {Figure{"身份证号：", "stxtBankPersonalId", &b.stxtBankPersonalId},
                                      Figure{"单次可转：", "StxtSingleDrawLimit", &b.StxtSingleDrawLimit},
                                      Figure{"累计已转：", "StxtTotalDrawLimit", &b.StxtTotalDrawLimit},
                                      Figure{"期货可取：", "StxtCanDrawBala", &b.StxtCanDrawBala}}) {
    auto* label = new QLabel(Q(caption), page);
    info->addWidget(label, r, 0);
    info->addWidget(reg(new QLabel(page), name, state), r++, 1);
    bankWidgets_[std::string(name) + "Label"] = label;
  }
  b.stxtBankPersonalId.Visible = false;
  auto* note = new QLabel(QString::fromStdString(program_.TransferHint), page);
  note->setObjectName("Label136");
  note->setWordWrap(true);
  info->addWidget(note, r, 0, 1, 2);

  // Records.
  auto* bar = new QHBoxLayout;
  v->addLayout(bar);
  auto* start = plat::NewDatePicker(ToDate(bankTransfer_->State().CurrentsStart), page);
  auto* end = plat::NewDatePicker(ToDate(bankTransfer_->State().CurrentsEnd), page);
  start->setObjectName("DateTimeQueryBankSerialStart");
  end->setObjectName("DateTimeQueryBankSerialEnd");
  connect(start, &QDateEdit::dateChanged, this, [this](const QDate& d) { bankTransfer_->State().CurrentsStart = FromDate(d); });
  connect(end, &QDateEdit::dateChanged, this, [this](const QDate& d) { bankTransfer_->State().CurrentsEnd = FromDate(d); });
  bar->addWidget(start);
  bar->addWidget(end);
  button(bar, "btnQueryBankCurrents", &b.btnQueryBankCurrents, "查询", [this] { bankTransfer_->btnQueryBankCurrentsClick(); });
  bar->addStretch();
  TCustomNewList* list = List("dxTreeListBankCurrents");
  list->onKeyDown = [this, list](int vk, bool, bool, bool) {
    model_.bank.dxTreeListBankCurrents.Selected = list->GetSelectedIndex();
    bankTransfer_->dxTreeListBankCurrentsKeyDown(vk);
    SyncFromModel();
    return false;
  };
  v->addWidget(list, 1);
  // The accounts only feed the bank box.
  if (TCustomNewList* accounts = List("NewListBankAccounts")) accounts->hide();
}

void TfrmMain::BuildWithdrawalPage() {
  QWidget* servers = Page("TabsServers");
  if (!servers) return;
  ClearPageLayout(servers);
  auto* outer = new QVBoxLayout(servers);
  auto* tabs = new QTabWidget(servers);
  tabs->setObjectName("PageControlServers");
  outer->addWidget(tabs);
  QWidget* page = ScrolledPanel(AddPage(tabs, "TabBespeakFund", "预约服务"), "pnlBespeakFund");
  model_.ActiveServersPage = "TabBespeakFund";
  auto* v = new QVBoxLayout(page);
  BankModel& b = model_.bank;
  PageWidgets pw{*this, bankWidgets_, bankBindings_, page};
  auto reg = [&pw](QWidget* w, const char* name, const SessionModel::Control* state) { return pw.Reg(w, name, state); };
  auto button = [&](QBoxLayout* into, const char* name, const SessionModel::Control* state, const char* caption,
                    auto onClick) { return pw.Button(into, name, state, caption, onClick); };
  auto* group = new QGroupBox(Q("预约登记"), page);
  v->addWidget(group);
  auto* grid = new QGridLayout(group);
  auto* kind = static_cast<QComboBox*>(reg(new QComboBox(group), "cbbFundPretype", &b.cbbFundPretype));
  auto* bank = static_cast<QComboBox*>(reg(new QComboBox(group), "cbbFundPreBankList", &b.cbbFundPreBankList));
  auto* account = static_cast<QLineEdit*>(reg(new QLineEdit(group), "edtFund_account", &b.edtFund_account));
  account->setReadOnly(true);
  auto* amount = static_cast<QLineEdit*>(reg(new QLineEdit(group), "EdtBaspeakFundBalance", &b.EdtBaspeakFundBalance));
  amount->setMaxLength(12);
  auto* date = plat::NewDatePicker(ToDate(withdrawal_->State().PreDate), group);
  reg(date, "DtpBaspeakFundPreDate", &b.DtpBaspeakFundPreDate);
  auto* remark = static_cast<QLineEdit*>(reg(new QLineEdit(group), "EdtBaspeakFundRemark", &b.EdtBaspeakFundRemark));
  int row = 0;
  for (auto [caption, w] : {std::pair<const char*, QWidget*>{"预约类型：", kind}, {"银行名称：", bank}, {"银行帐号：", account},
                            {"预约金额：", amount}, {"预约日期：", date}, {"备注：", remark}}) {
    grid->addWidget(new QLabel(Q(caption), group), row, 0);
    grid->addWidget(w, row++, 1);
  }
  for (auto [e, state] : {std::pair{amount, &b.EdtBaspeakFundBalance}, std::pair{remark, &b.EdtBaspeakFundRemark}})
    connect(e, &QLineEdit::textEdited, this, [e, state] { state->Text = ToGbk(e->text()); });
  // Enter moves on through the inputs to 确认.
  auto moveOn = [this](QWidget* from) {
    const SessionModel::Control* field = nullptr;
    for (const auto& [w, state] : bankBindings_)
      if (w == from) field = state;
    const SessionModel::Control* next = ScheduledWithdrawal::NextOnEnter(model_.bank, field);
    for (const auto& [w, state] : bankBindings_)
      if (next && state == next) w->setFocus();
  };
  for (QLineEdit* e : {amount, remark}) connect(e, &QLineEdit::returnPressed, this, [moveOn, e] { moveOn(e); });
  // The lists and the date take Enter through a filter: they have no Enter signal of their own.
  auto* enterKeys = new EnterMovesOn(group, moveOn);
  for (QWidget* w : std::initializer_list<QWidget*>{bank, kind, date}) w->installEventFilter(enterKeys);
  connect(date, &QDateEdit::dateChanged, this, [this](const QDate& d) { withdrawal_->State().PreDate = FromDate(d); });
  connect(kind, qOverload<int>(&QComboBox::activated), this, [this](int i) {
    model_.bank.cbbFundPretype.ItemIndex = i;
    withdrawal_->cbbFundPretypeChange();
    SyncFromModel();
  });
  connect(bank, qOverload<int>(&QComboBox::activated), this, [this](int i) {
    model_.bank.cbbFundPreBankList.ItemIndex = i;
    withdrawal_->cbbFundPreBankListChange();
    SyncFromModel();
  });
  auto* okRow = new QHBoxLayout;
  grid->addLayout(okRow, row, 1);
  button(okRow, "BtnBaspeakFundOk", &b.BtnBaspeakFundOk, "确认", [this] { withdrawal_->BtnBaspeakFundOkClick(); });
  button(okRow, "BtnBaspeakFundCancel", &b.BtnBaspeakFundCancel, "取消", [this, date] {
    withdrawal_->BtnBaspeakFundCancelClick();
    date->setDate(ToDate(withdrawal_->State().PreDate));
  });
  auto* help = new QLabel(QString::fromStdString(program_.BespeakHint), page);
  help->setObjectName("pnlBespeakHint");
  help->setWordWrap(true);
  v->addWidget(help);

  auto* bar = new QHBoxLayout;
  v->addLayout(bar);
  auto* start = plat::NewDatePicker(ToDate(withdrawal_->State().QueryStart), page);
  auto* end = plat::NewDatePicker(ToDate(withdrawal_->State().QueryEnd), page);
  start->setObjectName("DateTimeQueryBaspeakFundStart");
  end->setObjectName("DateTimeQueryBaspeakFundEnd");
  connect(start, &QDateEdit::dateChanged, this, [this](const QDate& d) { withdrawal_->State().QueryStart = FromDate(d); });
  connect(end, &QDateEdit::dateChanged, this, [this](const QDate& d) { withdrawal_->State().QueryEnd = FromDate(d); });
  bar->addWidget(new QLabel(Q("起始日"), page));
  bar->addWidget(start);
  bar->addWidget(new QLabel(Q("终止日"), page));
  bar->addWidget(end);
  TCustomNewList* list = List("dxTreeListBaspeakFund");
  auto selected = [this, list] { model_.bank.dxTreeListBaspeakFund.Selected = list->GetSelectedIndex(); };
  button(bar, "BtnQueryBaspeakFund", nullptr, "查询", [this] { withdrawal_->BtnQueryBaspeakFundClick(); });
  button(bar, "BtnBaspeakFund", nullptr, "预约取款", [this, selected] {
    selected();
    withdrawal_->BtnBaspeakFundClick();
  });
  // A double click on a reservation draws against it, as 预约取款 does.
  connect(list, &QAbstractItemView::doubleClicked, this, [this, selected] {
    selected();
    withdrawal_->BtnBaspeakFundClick();
    SyncFromModel();
  });
  button(bar, "btnBaspeakfundDrop", nullptr, "预约取消", [this, selected] {
    selected();
    withdrawal_->btnBaspeakfundDropClick();
  });
  struct Box {
    const char* name;
    SessionModel::Control* state;
    const char* caption;
  };
  for (auto [name, state, caption] : {Box{"chkBaspeakFundHideOK", &b.chkBaspeakFundHideOK, "隐藏成功"},
                                      Box{"chkBaspeakFundHideCancel", &b.chkBaspeakFundHideCancel, "隐藏取消"},
                                      Box{"chkShowHint", &b.chkShowHint, "显示提示信息"}}) {
    auto* box = static_cast<QCheckBox*>(reg(new QCheckBox(Q(caption), page), name, state));
    bar->addWidget(box);
    connect(box, &QCheckBox::clicked, this, [this, help, state](bool on) {
      state->Checked = on;
      if (state == &model_.bank.chkShowHint) help->setVisible(on);
      else withdrawal_->BtnQueryBaspeakFundClick();
      SyncFromModel();
    });
  }
  b.chkShowHint.Checked = true;
  v->addWidget(list, 1);
}

void TfrmMain::BuildPasswordPage() {
  QWidget* page = Page("TabSModiPass");
  if (!page || page->layout()) return;
  auto* v = new QVBoxLayout(page);
  auto* group = new QGroupBox(Q("密码修改"), page);
  v->addWidget(group);
  auto* grid = new QGridLayout(group);
  BankModel& bank = model_.bank;
  PageWidgets pw{*this, bankWidgets_, bankBindings_, page};
  auto reg = [&pw](QWidget* w, const char* name, const SessionModel::Control* state) { return pw.Reg(w, name, state); };
  auto* trade = static_cast<QRadioButton*>(reg(new QRadioButton(Q("交易密码"), group), "RbePassword", &bank.RbePassword));
  auto* fund = static_cast<QRadioButton*>(reg(new QRadioButton(Q("资金密码"), group), "RbfPassword", &bank.RbfPassword));
  grid->addWidget(trade, 0, 0);
  grid->addWidget(fund, 0, 1);
  connect(fund, &QRadioButton::toggled, this, [this](bool on) {
    model_.bank.RbfPassword.Checked = on;
    model_.bank.RbePassword.Checked = !on;
  });
  int row = 1;
  struct Field {
    const char* caption;
    const char* name;
    SessionModel::Control* state;
  };
  for (auto [caption, name, state] : {Field{"旧密码：", "EdtOldPass", &bank.EdtOldPass},
                                      Field{"新密码：", "EdtNewPass", &bank.EdtNewPass},
                                      Field{"再输一遍：", "EdtNewPass2", &bank.EdtNewPass2}}) {
    auto* e = static_cast<QLineEdit*>(reg(new QLineEdit(group), name, state));
    e->setEchoMode(QLineEdit::Password);
    e->setMaxLength(8);
    connect(e, &QLineEdit::textEdited, this, [e, state] { state->Text = ToGbk(e->text()); });
    grid->addWidget(new QLabel(Q(caption), group), row, 0);
    grid->addWidget(e, row++, 1);
  }
  auto* buttons = new QHBoxLayout;
  grid->addLayout(buttons, row, 1);
  for (auto [name, caption] : {std::pair{"btnOk", "确认"}, std::pair{"btnCancel", "取消"}}) {
    auto* b = static_cast<QPushButton*>(reg(new QPushButton(Q(caption), group), name, nullptr));
    buttons->addWidget(b);
    connect(b, &QPushButton::clicked, this, [this, ok = std::string(name) == "btnOk"] {
      if (ok) passwordPages_->btnOkClick();
      else passwordPages_->btnCancelClick();
      SyncFromModel();
    });
  }
  auto* note = new QLabel(QString::fromStdString(program_.PasswordHint), page);
  note->setWordWrap(true);
  v->addWidget(note);
  v->addStretch();
}

void TfrmMain::SyncBankPages() {
  if (!bankTransfer_) return;
  for (const auto& [w, state] : bankBindings_) {
    const SessionModel::Control& c = *state;
    w->setEnabled(c.Enabled);
    if (!c.Visible) w->setVisible(false);
    else if (w->isHidden() && w->parentWidget() && w->parentWidget()->isVisible()) w->setVisible(true);
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
      QString text = FromGbk(c.Text);
      if (e->text() != text) e->setText(text);
      e->setStyleSheet(c.ButtonFace ? "background-color: palette(button);" : QString());
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
      QStringList items;
      for (const std::string& item : c.Items) items << FromGbk(item);
      QStringList shown;
      for (int i = 0; i < combo->count(); ++i) shown << combo->itemText(i);
      if (items != shown) {
        combo->clear();
        combo->addItems(items);
      }
      if (combo->currentIndex() != c.ItemIndex) combo->setCurrentIndex(c.ItemIndex);
    } else if (auto* box = qobject_cast<QCheckBox*>(w)) {
      box->setChecked(c.Checked);
    } else if (auto* radio = qobject_cast<QRadioButton*>(w)) {
      if (c.Checked) radio->setChecked(true);
    } else if (auto* label = qobject_cast<QLabel*>(w)) {
      label->setText(FromGbk(c.Text));
      label->setToolTip(FromGbk(c.Hint));
    }
  }
  if (QWidget* w = BankWidget(model_.Focused); w && w->isVisible() && w->isEnabled()) w->setFocus();
}

CertificateRecheck TfrmMain::RecheckCertificate() {
  bankTransfer_->SetLoginCertificate(LoginCertificateText);
  if (CertificateCheck) return CertificateCheck();
  CertificateLogin again;
  CertificateRecheck r;
  r.Passed = ExecuteCALogin(op_, again, SoftTokenLibrary(DefaultTokenFolder()), programDir_);
  r.CertificateText = again.CertificateText;
  return r;
}

void TfrmMain::btnModiDrawPassClick() {
  ShowModiMovePass(*passwordPages_, this, windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  SyncFromModel();
}

void TfrmMain::QueryFund() {
  if (queries_) queries_->Pages().QueryFund();
}

void TfrmMain::QueryBankCurrents() {
  // The records are open once the page is: after the fund password proved itself, or at once
  // with the layout that never asks for it.
  if (bankTransfer_ && model_.bank.ComboBoxBankId.Enabled) bankTransfer_->QueryBankCurrents();
}

void TfrmMain::QueryGuaranteeFund() {
  if (bankTransfer_) bankTransfer_->QueryGuaranteeFund();
}

void TfrmMain::BtnQueryBaspeakFundClick() {
  if (withdrawal_) withdrawal_->Requery();
}

void TfrmMain::BankComboChanged() {
  if (bankTransfer_ && op_.ServerVersion == "2006") bankTransfer_->QueryGuaranteeFund();
}

}  // namespace deltrex
