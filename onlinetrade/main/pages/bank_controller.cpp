/*
 * Builds the bank transfer, reservation and password pages and joins their widgets to the bank
 * part of the session model. Widgets are registered against a control state; edits and choices
 * write into that state, the page logic classes act on it, and Sync copies the state back into the
 * widgets. Build fills the model's lists before it creates the pages, and a handler that runs page
 * logic ends by asking the frame to sync. The transfer fields are also known to the input-field
 * registry, which judges a changed field before the trader moves on. Text is UTF-8 in the widgets
 * and GBK in the model, so it is converted at each crossing.
 */
#include "onlinetrade/main/pages/bank_controller.h"
#include "onlinetrade/main/pages/page_layout.h"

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
#include "onlinetrade/main/client_settings.h"
#include "onlinetrade/main/pages/page_frame.h"
#include "onlinetrade/main/soft_keyboard.h"
#include "onlinetrade/protocol/session.h"
#include "onlinetrade/widgets/input_fields.h"
#include "onlinetrade/widgets/new_list.h"
#include "platform/clock.h"
#include "platform/date_picker.h"
#include "platform/text.h"
#include "platform/vkeys.h"

namespace deltrex {

// The window's page layout helpers (main_window.cpp).

namespace {

// The transfer page's inputs in the input-field registry.
constexpr std::string_view kBankFormKey = "frmMainBank";

QString Q(const char* utf8) { return QString::fromUtf8(utf8); }
// The model's strings are GBK bytes; showing them without this conversion would garble Chinese
// text.
QString FromGbk(const std::string& gbk) { return QString::fromStdString(plat::GbkToUtf8(gbk)); }
std::string ToGbk(const QString& s) { return plat::Utf8ToGbk(s.toStdString()); }
// Dates travel as decimal yyyymmdd numbers: 20240315 gives year 2024, 202403 % 100 = month 3 and
// day 15. A 0 gives an invalid QDate.
QDate ToDate(int d) { return QDate(d / 10000, d / 100 % 100, d % 100); }
// The inverse of ToDate: 2024 * 10000 + 3 * 100 + 15 = 20240315. An invalid QDate has year, month
// and day 0 and so yields 0.
int FromDate(const QDate& d) { return d.year() * 10000 + d.month() * 100 + d.day(); }

// Up and Down of a field handed to the page's key handling before the field sees them.
class ArrowKeys : public QObject {
 public:
  // Parented to the field it watches, so Qt deletes the filter with the field. The handler answers
  // whether it used the key.
  ArrowKeys(QObject* parent, std::function<bool(int vk)> handler) : QObject(parent), handler_(std::move(handler)) {}

 protected:
  // Returning true swallows the key press. When the handler declines, the event goes on to the
  // field, which keeps its normal arrow behaviour.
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
  // `next` gets the widget that had the key, so one filter object can serve several fields, as the
  // reservation form does.
  EnterMovesOn(QObject* parent, std::function<void(QWidget*)> next) : QObject(parent), next_(std::move(next)) {}

 protected:
  // Takes both the main Enter key and the keypad's. The key is swallowed whatever `next` does with
  // it, so a line edit under this filter emits no returnPressed. The isWidgetType test is what
  // makes the cast to QWidget valid.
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

}  // namespace

// The transfer page's inputs, which its handlers connect.
struct BankController::TransferFields {
  QComboBox *bank, *direction;
  QLineEdit *fund, *amount, *amount2;
};

// signals_ is the context object of the Qt connections made here: when it is destroyed Qt drops
// them, so their lambdas cannot run on a dead controller. The page logic objects share the frame's
// answer context and clock.
BankController::BankController(PageFrame& frame, BankHost& host)
    : frame_(frame), host_(host), signals_(std::make_unique<QObject>()) {
  // Seconds of the tick count: the throttles must not follow changes of the wall clock.
  auto now = [] { return plat::TickCount() / 1000.0; };
  AnswerContext& context = frame_.Context();
  bankTransfer_ = std::make_unique<BankTransfer>(context, now, [this] { return RecheckCertificate(); });
  // A set EnterFundPass callback replaces the built-in dialog. It is looked up at each call, so it
  // may be assigned after construction.
  withdrawal_ = std::make_unique<ScheduledWithdrawal>(context, now, [this](FundPassEntry& e) {
    return EnterFundPass ? EnterFundPass(e) : ShowEnterFundPass(frame_.Window(), e);
  });
  passwordPages_ = std::make_unique<PasswordPages>(context);
  int today = frame_.Today();
  // The transfer journal's range starts as the single day TradingDay returns for today, while the
  // reservation query range and the reservation date start at today itself. These values must be
  // set before Build, because the date pickers take their first value from them.
  bankTransfer_->State().CurrentsStart = bankTransfer_->State().CurrentsEnd = TradingDay(frame_.Operator(), today);
  withdrawal_->State().QueryStart = withdrawal_->State().QueryEnd = withdrawal_->State().PreDate = today;
  BankModel& b = frame_.Model().bank;
  // A list the frame does not have is skipped; the others are tied to the model state that holds
  // their rows.
  for (auto [id, state] : {std::pair{FrameList::BankAccounts, &b.transfer.accounts},
                           std::pair{FrameList::BankTransfers, &b.transfer.journal},
                           std::pair{FrameList::Appointments, &b.withdrawal.list}})
    if (TCustomNewList* list = frame_.List(id)) host_.BindListModel(list, state);
}

BankController::~BankController() = default;

// The order matters: items and defaults go into the model first, then the transfer page's logic is
// locked, then the widgets are built and bound. The tab input is reset last, when the fields
// exist.
void BankController::Build() {
  BankModel& b = frame_.Model().bank;
  SessionModel::Control& direction = b.transfer.direction;
  direction.Items = {plat::Utf8ToGbk("01 银转期"), plat::Utf8ToGbk("02 期转银"), plat::Utf8ToGbk("04 查银行余额")};
  direction.ItemIndex = 0;
  SessionModel::Control& kind = b.withdrawal.kind;
  kind.Items = {plat::Utf8ToGbk("手工转帐"), plat::Utf8ToGbk("银期转帐"), plat::Utf8ToGbk("电子入金")};
  // Index 1 is 银期转帐 and index 0 is 手工转帐, in the order of the items set just above.
  kind.ItemIndex = frame_.Program().BespeakBankFirst ? 1 : 0;
  b.password.tradePassword.Checked = true;
  bankTransfer_->Lock();
  // Unlocked by the fund-password proof only.
  b.transfer.changeFundPassword.Enabled = false;
  BuildBankPage();
  BuildWithdrawalPage();
  BuildPasswordPage();
  bankTransfer_->ResetTabsBankInput();

  // The tab index is ignored and the page is read from the model, so ActivePage must already name
  // the new page when this slot runs. Pages other than the two tested get just the sync.
  QObject::connect(host_.MainPageControl(), &QTabWidget::currentChanged, signals_.get(), [this](int) {
    const TradeView active = frame_.Model().ActivePage;
    if (active == TradeView::BankTransfer) bankTransfer_->QueryBankAccounts();
    else if (active == TradeView::Services) withdrawal_->Refresh();
    frame_.SyncFromModel();
  });
}

// Gives the widget its object name and, with a state, binds it for Sync and for focus requests. A
// null state leaves the widget out of both, so the model cannot disable, hide or relabel it. Sync
// dereferences both pointers, so widget and state must stay alive while syncing goes on. Returns w
// so that creation and registration fit in one expression.
QWidget* BankController::Reg(QWidget* w, const char* name, const ControlState* state) {
  w->setObjectName(name);
  if (state) {
    bankBindings_.emplace_back(w, state);
    focus_.Add(*state, w);
  }
  return w;
}

// Creates a button, adds it to the layout and registers it. Click handlers passed here need no
// sync of their own, since one follows each click.
QPushButton* BankController::Button(QWidget* page, QBoxLayout* into, const char* name, const ControlState* state,
                                    const char* caption, std::function<void()> onClick) {
  auto* b = static_cast<QPushButton*>(Reg(new QPushButton(Q(caption), page), name, state));
  into->addWidget(b);
  // The sync comes after onClick so that the widgets show what the click changed in the model.
  QObject::connect(b, &QPushButton::clicked, signals_.get(), [this, onClick = std::move(onClick)] {
    onClick();
    frame_.SyncFromModel();
  });
  return b;
}

// Creates two pickers that start at the dates behind the given pointers and write each change
// straight back there. The pointers are kept by the connections, so they must refer to state that
// outlives the pickers, such as the page logic's own state and not a local.
std::pair<QDateEdit*, QDateEdit*> BankController::DateRange(QWidget* page, DateField from, DateField to) {
  QDateEdit* pickers[2] = {};
  int i = 0;
  for (auto [name, date] : {from, to}) {
    QDateEdit* picker = plat::NewDatePicker(ToDate(*date), page);
    picker->setObjectName(name);
    // The date is written back as a yyyymmdd number, the form the query state keeps.
    QObject::connect(picker, &QDateEdit::dateChanged, signals_.get(), [date = date](const QDate& d) { *date = FromDate(d); });
    pickers[i++] = picker;
  }
  return {pickers[0], pickers[1]};
}

// Does nothing when the frame has no such page. An existing layout is cleared first, because a
// QWidget accepts a new layout only when it has none.
void BankController::BuildBankPage() {
  QWidget* page = frame_.Page(FramePage::BankTransfer);
  if (!page) return;
  ClearPageLayout(page);
  auto* v = new QVBoxLayout(page);
  auto* top = new QHBoxLayout;
  v->addLayout(top);
  // The transfer panel: without a bank account the back end knows, none of it can be used.
  QWidget* transfer = Reg(new QWidget(page), "PnlZz", &frame_.Model().bank.transfer.panel);
  auto* grid = new QGridLayout(transfer);
  grid->setContentsMargins(0, 0, 0, 0);
  top->addWidget(transfer);
  ConnectTransferFields(BuildTransferFields(transfer, grid));
  // Limits, withdrawable funds and the note.
  auto* info = new QGridLayout;
  top->addLayout(info);
  BuildTransferFigures(page, info);
  BuildBankRecords(page, v);
}

// Creates the inputs, key buttons and action buttons and returns the fields whose handlers
// ConnectTransferFields adds. The remaining ones are complete when this returns.
BankController::TransferFields BankController::BuildTransferFields(QWidget* page, QGridLayout* grid) {
  BankModel& b = frame_.Model().bank;
  auto edit = [&](const char* name, SessionModel::Control& state, int maxLength, bool masked) {
    auto* e = static_cast<QLineEdit*>(Reg(new QLineEdit(page), name, &state));
    e->setMaxLength(maxLength);
    if (masked) e->setEchoMode(QLineEdit::Password);
    // textEdited fires for typing but not for setText, so text that Sync puts into the field is
    // not written back to the model.
    QObject::connect(e, &QLineEdit::textEdited, signals_.get(), [e, field = &state] { field->Text = ToGbk(e->text()); });
    return e;
  };
  int row = 0;
  // A row that hides with its field has its label named.
  auto line = [&](const char* caption, QWidget* w, QWidget* extra = nullptr, const char* labelName = nullptr,
                  SessionModel::Control* labelState = nullptr) {
    auto* label = new QLabel(Q(caption), page);
    // A caption that hides with its field keeps its text in the field's state, which the label shows.
    if (labelState && labelState->Text.empty()) labelState->Text = plat::Utf8ToGbk(caption);
    // Sync overwrites a registered label with its state's text, so the caption had to be put into
    // the state first. A text already there is kept. Labels without a name stay as built.
    if (labelName) Reg(label, labelName, labelState);
    grid->addWidget(label, row, 0);
    grid->addWidget(w, row, 1);
    if (extra) grid->addWidget(extra, row, 2);
    // The shared counter gives each call its own grid row, so the order of the calls further down
    // is the order on screen.
    ++row;
  };
  TransferFields f{};
  f.bank = static_cast<QComboBox*>(Reg(new QComboBox(page), "ComboBoxBankId", &b.transfer.bank));
  f.direction = static_cast<QComboBox*>(Reg(new QComboBox(page), "ComboBoxBusinFlag", &b.transfer.direction));
  f.fund = edit("EdtClientMovePass", b.transfer.fundPassword, 8, true);
  QLineEdit* bankPass = edit("edtClientBankPass", b.transfer.bankPassword, 12, true);
  // The on-screen keyboard object takes references to the window and both password edits, so it is
  // made after them and must be replaced if they are rebuilt.
  bankKeyboard_ = std::make_unique<BankKeyboardTargets>(*frame_.Window(), *f.fund, *bankPass);
  auto* fundKey = static_cast<QPushButton*>(Reg(new QPushButton(Q("键盘"), page), "spbtnZzZjpass", &b.transfer.fundPasswordKeyboard));
  auto* bankKey = static_cast<QPushButton*>(Reg(new QPushButton(Q("键盘"), page), "spbtnZzBankpass", &b.transfer.bankPasswordKeyboard));
  QObject::connect(fundKey, &QPushButton::clicked, signals_.get(), [this] { bankKeyboard_->spbtnZzZjpassClick(); });
  QObject::connect(bankKey, &QPushButton::clicked, signals_.get(), [this] { bankKeyboard_->spbtnZzBankpassClick(); });
  f.amount = edit("EdtZzBalance", b.transfer.amount, 12, false);
  f.amount2 = edit("EdtZzBalance2", b.transfer.amountAgain, 12, false);
  QLineEdit* capital = edit("EdtTotalLimitedChN", b.transfer.amountInWords, 200, false);
  capital->setReadOnly(true);
  // The capital form belongs to the amount it was checked from: a new amount empties it.
  QObject::connect(f.amount, &QLineEdit::textEdited, signals_.get(), [capital, field = &b.transfer.amountInWords] {
    // This runs in addition to the connection that stores the typed amount. Both the state and the
    // widget are cleared, so the old words vanish at the keystroke without waiting for a sync.
    field->Text.clear();
    capital->clear();
  });
  line("资金密码：", f.fund, fundKey, "LabelMovePass", &b.transfer.fundPasswordLabel);
  line("银行：", f.bank);
  line("转帐类型：", f.direction);
  line("银行密码：", bankPass, bankKey, "LabelBankPass", &b.transfer.bankPasswordLabel);
  line("转帐金额：", f.amount);
  line("金额确认：", f.amount2);
  line("金额大写：", capital);
  auto* buttons = new QHBoxLayout;
  // The buttons take the row after the last input, in the column of the fields.
  grid->addLayout(buttons, row++, 1);
  Button(page, buttons, "btnBankReq", &b.transfer.send, "确认", [this] { bankTransfer_->btnBankReqClick(); });
  Button(page, buttons, "btnBankCancel", &b.transfer.cancel, "取消", [this] { bankTransfer_->btnBankCancelClick(); });
  Button(page, buttons, "sbtnModiDrawPass", &b.transfer.changeFundPassword, "修改", [this] { btnModiDrawPassClick(); });
  return f;
}

// Adds the behaviour of the fund password, the two choices and the two amounts. The registry
// checks are registered before the handlers that call CheckInputField are connected.
void BankController::ConnectTransferFields(const TransferFields& f) {
  QObject* context = signals_.get();
  auto sync = [this] { frame_.SyncFromModel(); };
  QObject::connect(f.fund, &QLineEdit::returnPressed, context, [this, sync] {
    // The page logic is offered Enter first; the password is sent for proof only when
    // FundPasswordKey did not use the key.
    if (!bankTransfer_->FundPasswordKey(plat::VK_RETURN)) bankTransfer_->ProveFundPassword();
    sync();
  });
  // Up and Down go to the same FundPasswordKey as Enter. An unused key changes nothing here, so
  // the sync is skipped and the edit gets the key.
  f.fund->installEventFilter(new ArrowKeys(f.fund, [this](int vk) {
    bool handled = bankTransfer_->FundPasswordKey(vk);
    if (handled) frame_.SyncFromModel();
    return handled;
  }));
  RegisterTransferChecks(f);
  InputFieldRegistry* fields = &frame_.InputFields();
  // A choice the registry has judged already (or that changed nothing) is not judged again here.
  QObject::connect(f.bank, qOverload<int>(&QComboBox::activated), context, [this, fields, bank = f.bank, sync](int i) {
    // The index goes into the model before the check, since the page logic reads the model and not
    // the combo box.
    frame_.Model().bank.transfer.bank.ItemIndex = i;
    if (fields->CheckInputField(kBankFormKey, bank)) bankTransfer_->ComboBoxBankIdExit();
    sync();
  });
  QObject::connect(f.direction, qOverload<int>(&QComboBox::activated), context, [this, sync](int i) {
    // The new direction is stored first, then the change is handled, and after it the exit step,
    // as if the trader had also left the field.
    frame_.Model().bank.transfer.direction.ItemIndex = i;
    bankTransfer_->ComboBoxZzTypeChange();
    bankTransfer_->ComboBoxBusinFlagExit();
    sync();
  });
  // Moving on to a later field judges a changed amount (the registry's walk); so does Enter.
  for (QLineEdit* amount : {f.amount, f.amount2}) {
    // Enter judges the amount once and moves on only when it passed; the registry's own Enter
    // handling comes after this filter and never sees the key.
    amount->installEventFilter(new EnterMovesOn(amount, [fields, sync](QWidget* from) {
      // A refused amount keeps the focus where it is. When it passed, Enter is replayed to the
      // registry, which moves on from this field.
      if (fields->CheckInputField(kBankFormKey, from)) {
        int key = plat::VK_RETURN;
        InputFieldRegistry::InputFieldKeyDown(from, key, false, false);
      }
      // Syncs after a refusal too, so that whatever the check changed in the model is shown.
      sync();
    }));
  }
}

// The registry judges a field when the trader moves past it after a change, or after a check
// or an answer marked it; a check that refuses keeps the focus on its field.
void BankController::RegisterTransferChecks(const TransferFields& f) {
  // t is a reference to the model's own object, so the closures below that capture it by reference
  // stay valid after this function returns, as long as the model lives.
  BankTransferModel& t = frame_.Model().bank.transfer;
  // The registry can judge a combo box before its activated handler has stored the choice, so the
  // check copies the index itself. An index of -1, nothing chosen, leaves the model as it was.
  auto chosen = [](SessionModel::Control& state, QComboBox* combo) {
    if (combo->currentIndex() >= 0) state.ItemIndex = combo->currentIndex();
  };
  const std::pair<QWidget*, std::function<bool()>> checks[] = {
      {f.bank, [this, &t, chosen, combo = f.bank] {
         chosen(t.bank, combo);
         return bankTransfer_->BankComboCheck();
       }},
      {f.direction, [this, &t, chosen, combo = f.direction] {
         chosen(t.direction, combo);
         return bankTransfer_->DirectionComboCheck();
       }},
      {f.amount, [this] { return bankTransfer_->AmountExit(); }},
      {f.amount2, [this] { return bankTransfer_->ConfirmationExit(); }}};
  InputFieldRegistry& fields = frame_.InputFields();
  for (const auto& [field, check] : checks) {
    // The check is copied into the callback because the array holding it is local. Its verdict
    // goes back to the registry through ok, and the sync shows what the check did to the model.
    fields.RegisterInputField(kBankFormKey, field, [this, check = check](QWidget*, bool& ok) {
      ok = check();
      frame_.SyncFromModel();
    });
    // Nothing is typed yet: nothing to judge until a change or a mark.
    fields.InputFieldChecked(kBankFormKey, field);
  }
}

void BankController::BuildTransferFigures(QWidget* page, QGridLayout* info) {
  BankModel& b = frame_.Model().bank;
  int r = 0;
  struct Figure {
    const char* caption;
    const char* name;
    const SessionModel::Control* state;
  };
  // The caption labels stay fixed, while the value labels are registered and get their text and
  // tooltip from the model at each sync.
  for (auto [caption, name, state] : {Figure{"身份证号：", "stxtBankPersonalId", &b.transfer.personalId},
                                      Figure{"单次可转：", "StxtSingleDrawLimit", &b.transfer.singleLimit},
                                      Figure{"累计已转：", "StxtTotalDrawLimit", &b.transfer.totalLimit},
                                      Figure{"期货可取：", "StxtCanDrawBala", &b.funds.drawable}}) {
    auto* label = new QLabel(Q(caption), page);
    info->addWidget(label, r, 0);
    info->addWidget(Reg(new QLabel(page), name, state), r++, 1);
  }
  b.transfer.personalId.Visible = false;
  auto* note = new QLabel(QString::fromStdString(frame_.Program().TransferHint), page);
  note->setObjectName("Label136");
  note->setWordWrap(true);
  // r is 4 after the four figures, so the note sits below them and spans both columns.
  info->addWidget(note, r, 0, 1, 2);
}

void BankController::BuildBankRecords(QWidget* page, QVBoxLayout* v) {
  auto* bar = new QHBoxLayout;
  v->addLayout(bar);
  BankPageState& state = bankTransfer_->State();
  // The pickers write directly into the page state, so the query button finds the range there and
  // needs no arguments.
  auto [start, end] = DateRange(page, {"DateTimeQueryBankSerialStart", &state.CurrentsStart},
                                {"DateTimeQueryBankSerialEnd", &state.CurrentsEnd});
  bar->addWidget(start);
  bar->addWidget(end);
  Button(page, bar, "btnQueryBankCurrents", &frame_.Model().bank.transfer.queryJournal, "查询",
         [this] { bankTransfer_->btnQueryBankCurrentsClick(); });
  bar->addStretch();
  TCustomNewList* list = frame_.List(FrameList::BankTransfers);
  // The selection is copied into the model first, because the key handler gets just the key code
  // and has to find the chosen record there. Modifiers are ignored.
  list->onKeyDown = [this, list](int vk, bool, bool, bool) {
    frame_.Model().bank.transfer.journal.Selected = list->SelectedIndexOrNone();
    bankTransfer_->dxTreeListBankCurrentsKeyDown(vk);
    frame_.SyncFromModel();
    return false;
  };
  v->addWidget(list, 1);
  // The accounts only feed the bank box.
  if (TCustomNewList* accounts = frame_.List(FrameList::BankAccounts)) accounts->hide();
}

// Puts the reservation service on a tab of its own inside the services page. The form, the hint
// and the list are added in that order, which is their order on screen; the hint label is handed
// on because a check box beside the list shows and hides it.
void BankController::BuildWithdrawalPage() {
  QWidget* servers = frame_.Page(FramePage::Services);
  if (!servers) return;
  ClearPageLayout(servers);
  auto* outer = new QVBoxLayout(servers);
  auto* tabs = new QTabWidget(servers);
  tabs->setObjectName("PageControlServers");
  outer->addWidget(tabs);
  QWidget* page = ScrolledPanel(host_.AddPage(tabs, FramePage::Appointments, "预约服务"), "pnlBespeakFund");
  frame_.Model().ActiveServersPage = TradeView::Appointments;
  auto* v = new QVBoxLayout(page);
  BuildReservationForm(page, v);
  auto* help = new QLabel(QString::fromStdString(frame_.Program().BespeakHint), page);
  help->setObjectName("pnlBespeakHint");
  help->setWordWrap(true);
  v->addWidget(help);
  BuildReservationList(page, v, help);
}

void BankController::BuildReservationForm(QWidget* page, QVBoxLayout* v) {
  BankModel& b = frame_.Model().bank;
  QObject* context = signals_.get();
  auto* group = new QGroupBox(Q("预约登记"), page);
  v->addWidget(group);
  auto* grid = new QGridLayout(group);
  auto* kind = static_cast<QComboBox*>(Reg(new QComboBox(group), "cbbFundPretype", &b.withdrawal.kind));
  auto* bank = static_cast<QComboBox*>(Reg(new QComboBox(group), "cbbFundPreBankList", &b.withdrawal.bank));
  auto* account = static_cast<QLineEdit*>(Reg(new QLineEdit(group), "edtFund_account", &b.withdrawal.fundAccount));
  account->setReadOnly(true);
  auto* amount = static_cast<QLineEdit*>(Reg(new QLineEdit(group), "EdtBaspeakFundBalance", &b.withdrawal.amount));
  amount->setMaxLength(12);
  auto* date = plat::NewDatePicker(ToDate(withdrawal_->State().PreDate), group);
  // Sync has no case for date edits: this binding carries the enabled and visible state and the
  // focus, not the date. The date itself lives in PreDate.
  Reg(date, "DtpBaspeakFundPreDate", &b.withdrawal.date);
  auto* remark = static_cast<QLineEdit*>(Reg(new QLineEdit(group), "EdtBaspeakFundRemark", &b.withdrawal.remark));
  int row = 0;
  for (auto [caption, w] : {std::pair<const char*, QWidget*>{"预约类型：", kind}, {"银行名称：", bank}, {"银行帐号：", account},
                            {"预约金额：", amount}, {"预约日期：", date}, {"备注：", remark}}) {
    grid->addWidget(new QLabel(Q(caption), group), row, 0);
    grid->addWidget(w, row++, 1);
  }
  // The copies `e = e` and `state = state` are needed because C++17 lambdas cannot capture
  // structured bindings directly.
  for (auto [e, state] : {std::pair{amount, &b.withdrawal.amount}, std::pair{remark, &b.withdrawal.remark}})
    QObject::connect(e, &QLineEdit::textEdited, context, [e = e, state = state] { state->Text = ToGbk(e->text()); });
  // Splits the inputs by how Enter reaches them: edits have a returnPressed signal, the other
  // three need an event filter.
  ConnectReservationEnter(group, {bank, kind, date}, {amount, remark});
  QObject::connect(date, &QDateEdit::dateChanged, context,
                   [this](const QDate& d) { withdrawal_->State().PreDate = FromDate(d); });
  QObject::connect(kind, qOverload<int>(&QComboBox::activated), context, [this](int i) {
    // As on the transfer page, the index must be in the model before the page logic is told of the
    // change.
    frame_.Model().bank.withdrawal.kind.ItemIndex = i;
    withdrawal_->cbbFundPretypeChange();
    frame_.SyncFromModel();
  });
  QObject::connect(bank, qOverload<int>(&QComboBox::activated), context, [this](int i) {
    frame_.Model().bank.withdrawal.bank.ItemIndex = i;
    withdrawal_->cbbFundPreBankListChange();
    frame_.SyncFromModel();
  });
  auto* okRow = new QHBoxLayout;
  grid->addLayout(okRow, row, 1);
  Button(page, okRow, "BtnBaspeakFundOk", &b.withdrawal.send, "确认", [this] { withdrawal_->BtnBaspeakFundOkClick(); });
  Button(page, okRow, "BtnBaspeakFundCancel", &b.withdrawal.cancel, "取消", [this, date] {
    withdrawal_->BtnBaspeakFundCancelClick();
    // The picker is set by hand because Sync does not copy dates. If the cancel changed PreDate,
    // the picker would otherwise keep showing the old day.
    date->setDate(ToDate(withdrawal_->State().PreDate));
  });
}

// Enter moves on through the inputs to 确认.
void BankController::ConnectReservationEnter(QWidget* group, const std::vector<QWidget*>& lists,
                                             const std::vector<QLineEdit*>& edits) {
  // Looks up the state bound to the widget, asks the page logic which state comes next and focuses
  // the widget bound to that. A widget without a binding passes null, and a null answer leaves the
  // focus alone. The bindings are read at the key press, so fields registered later are found as
  // well.
  auto moveOn = [this](QWidget* from) {
    const SessionModel::Control* field = nullptr;
    for (const auto& [w, state] : bankBindings_)
      if (w == from) field = state;
    const SessionModel::Control* next = ScheduledWithdrawal::NextOnEnter(frame_.Model().bank, field);
    for (const auto& [w, state] : bankBindings_)
      if (next && state == next) w->setFocus();
  };
  for (QLineEdit* e : edits) QObject::connect(e, &QLineEdit::returnPressed, signals_.get(), [moveOn, e] { moveOn(e); });
  // The lists and the date take Enter through a filter: they have no Enter signal of their own.
  auto* enterKeys = new EnterMovesOn(group, moveOn);
  for (QWidget* w : lists) w->installEventFilter(enterKeys);
}

void BankController::BuildReservationList(QWidget* page, QVBoxLayout* v, QLabel* help) {
  BankModel& b = frame_.Model().bank;
  QObject* context = signals_.get();
  auto* bar = new QHBoxLayout;
  v->addLayout(bar);
  WithdrawalState& state = withdrawal_->State();
  auto [start, end] = DateRange(page, {"DateTimeQueryBaspeakFundStart", &state.QueryStart},
                                {"DateTimeQueryBaspeakFundEnd", &state.QueryEnd});
  bar->addWidget(new QLabel(Q("起始日"), page));
  bar->addWidget(start);
  bar->addWidget(new QLabel(Q("终止日"), page));
  bar->addWidget(end);
  TCustomNewList* list = frame_.List(FrameList::Appointments);
  // The list is not registered through Reg, so Sync leaves it alone, but the model can still ask
  // for the focus on it.
  focus_.Add(frame_.Model().bank.withdrawal.list, list);
  // The page logic reads the chosen reservation from the model, so this must run before an action
  // that works on a row. SelectedIndexOrNone also covers the case of no selection.
  auto selected = [this, list] { frame_.Model().bank.withdrawal.list.Selected = list->SelectedIndexOrNone(); };
  Button(page, bar, "BtnQueryBaspeakFund", nullptr, "查询", [this] { withdrawal_->BtnQueryBaspeakFundClick(); });
  Button(page, bar, "BtnBaspeakFund", nullptr, "预约取款", [this, selected] {
    selected();
    withdrawal_->BtnBaspeakFundClick();
  });
  // A double click on a reservation draws against it, as 预约取款 does.
  QObject::connect(list, &QAbstractItemView::doubleClicked, context, [this, selected] {
    selected();
    withdrawal_->BtnBaspeakFundClick();
    frame_.SyncFromModel();
  });
  Button(page, bar, "btnBaspeakfundDrop", nullptr, "预约取消", [this, selected] {
    selected();
    withdrawal_->btnBaspeakfundDropClick();
  });
  struct Box {
    const char* name;
    SessionModel::Control* state;
    const char* caption;
  };
  for (auto [name, state, caption] : {Box{"chkBaspeakFundHideOK", &b.withdrawal.hideDone, "隐藏成功"},
                                      Box{"chkBaspeakFundHideCancel", &b.withdrawal.hideCancelled, "隐藏取消"},
                                      Box{"chkShowHint", &b.withdrawal.showHint, "显示提示信息"}}) {
    auto* box = static_cast<QCheckBox*>(Reg(new QCheckBox(Q(caption), page), name, state));
    bar->addWidget(box);
    // clicked fires for the trader's clicks and not for setChecked, so Sync cannot start a query
    // through these boxes. The state's address tells them apart: the hint box shows or hides the
    // label, while the two filter boxes run the query again.
    QObject::connect(box, &QCheckBox::clicked, context, [this, help, state = state](bool on) {
      state->Checked = on;
      if (state == &frame_.Model().bank.withdrawal.showHint) help->setVisible(on);
      else withdrawal_->BtnQueryBaspeakFundClick();
      frame_.SyncFromModel();
    });
  }
  // Matches the hint label, which starts out visible; the next sync ticks the box from this value.
  b.withdrawal.showHint.Checked = true;
  v->addWidget(list, 1);
}

// Unlike the other two pages this one is not cleared: a page that already has a layout is left as
// it is, so a second call adds nothing.
void BankController::BuildPasswordPage() {
  QWidget* page = frame_.Page(FramePage::Passwords);
  if (!page || page->layout()) return;
  QObject* context = signals_.get();
  auto* v = new QVBoxLayout(page);
  auto* group = new QGroupBox(Q("密码修改"), page);
  v->addWidget(group);
  auto* grid = new QGridLayout(group);
  BankModel& bank = frame_.Model().bank;
  auto* trade = static_cast<QRadioButton*>(Reg(new QRadioButton(Q("交易密码"), group), "RbePassword", &bank.password.tradePassword));
  auto* fund = static_cast<QRadioButton*>(Reg(new QRadioButton(Q("资金密码"), group), "RbfPassword", &bank.password.fundPassword));
  grid->addWidget(trade, 0, 0);
  grid->addWidget(fund, 0, 1);
  // Watching one button is enough. Radio buttons with the same parent exclude each other, so
  // choosing 交易密码 switches this one off and the signal arrives with on = false.
  QObject::connect(fund, &QRadioButton::toggled, context, [&bank](bool on) {
    bank.password.fundPassword.Checked = on;
    bank.password.tradePassword.Checked = !on;
  });
  int row = 1;
  struct Field {
    const char* caption;
    const char* name;
    SessionModel::Control* state;
  };
  for (auto [caption, name, state] : {Field{"旧密码：", "EdtOldPass", &bank.password.oldPassword},
                                      Field{"新密码：", "EdtNewPass", &bank.password.newPassword},
                                      Field{"再输一遍：", "EdtNewPass2", &bank.password.newPasswordAgain}}) {
    auto* e = static_cast<QLineEdit*>(Reg(new QLineEdit(group), name, state));
    e->setEchoMode(QLineEdit::Password);
    e->setMaxLength(8);
    // The typed text is kept in the model, where the page logic finds it when 确认 is clicked.
    QObject::connect(e, &QLineEdit::textEdited, context, [e, state = state] { state->Text = ToGbk(e->text()); });
    grid->addWidget(new QLabel(Q(caption), group), row, 0);
    grid->addWidget(e, row++, 1);
  }
  auto* buttons = new QHBoxLayout;
  grid->addLayout(buttons, row, 1);
  for (auto [name, caption] : {std::pair{"btnOk", "确认"}, std::pair{"btnCancel", "取消"}}) {
    auto* b = static_cast<QPushButton*>(Reg(new QPushButton(Q(caption), group), name, nullptr));
    buttons->addWidget(b);
    // The loop creates both buttons, so the name is compared once here and the result stored in
    // the closure as a bool.
    QObject::connect(b, &QPushButton::clicked, context, [this, ok = std::string(name) == "btnOk"] {
      if (ok) passwordPages_->btnOkClick();
      else passwordPages_->btnCancelClick();
      frame_.SyncFromModel();
    });
  }
  auto* note = new QLabel(QString::fromStdString(frame_.Program().PasswordHint), page);
  note->setWordWrap(true);
  v->addWidget(note);
  v->addStretch();
}

// Copies the model into each bound widget, choosing by widget type which parts of the state apply.
// It runs after nearly any action, so it has to leave widgets whose content already matches
// undisturbed and must not set off the handlers that write to the model.
void BankController::Sync() {
  for (const auto& [w, state] : bankBindings_) {
    const SessionModel::Control& c = *state;
    w->setEnabled(c.Enabled);
    // Hiding is immediate, but showing waits until the parent is visible; a later sync then shows
    // the widget.
    if (!c.Visible) w->setVisible(false);
    else if (w->isHidden() && w->parentWidget() && w->parentWidget()->isVisible()) w->setVisible(true);
    // What the model puts into a field is no change of the trader's for the registry to judge.
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
      QString text = FromGbk(c.Text);
      // Setting equal text again would move the cursor to the end while the trader types, so only
      // a real difference is written.
      if (e->text() != text) {
        const QSignalBlocker quiet(e);
        e->setText(text);
      }
      e->setStyleSheet(c.ButtonFace ? "background-color: palette(button);" : QString());
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
      // Refilling the box changes its current index on the way, and the blocker keeps those
      // passing values from any listener.
      const QSignalBlocker quiet(combo);
      QStringList items;
      for (const std::string& item : c.Items) items << FromGbk(item);
      QStringList shown;
      for (int i = 0; i < combo->count(); ++i) shown << combo->itemText(i);
      // The box is rebuilt only when its items differ from the model's, so an ordinary sync leaves
      // it untouched.
      if (items != shown) {
        combo->clear();
        combo->addItems(items);
      }
      // Comes after the refill, because adding items to an empty box makes the first one current.
      // An ItemIndex of -1 leaves nothing chosen.
      if (combo->currentIndex() != c.ItemIndex) combo->setCurrentIndex(c.ItemIndex);
    } else if (auto* box = qobject_cast<QCheckBox*>(w)) {
      box->setChecked(c.Checked);
    } else if (auto* radio = qobject_cast<QRadioButton*>(w)) {
      // Only the checked state is passed on: Qt refuses to uncheck the chosen button of an
      // exclusive group, and checking one clears the other.
      if (c.Checked) radio->setChecked(true);
    } else if (auto* label = qobject_cast<QLabel*>(w)) {
      label->setText(FromGbk(c.Text));
      label->setToolTip(FromGbk(c.Hint));
    }
  }
  // Marks and focus come after the loop, when the fields hold their new content and are enabled or
  // shown; Qt does not give the focus to a disabled widget.
  PassMarks();
  focus_.Apply(frame_.Model().Focused);
}

// Fields a check or an answer marked for a new check, handed to the registry.
void BankController::PassMarks() {
  auto& marks = frame_.Model().ChangedMarks;
  for (auto it = marks.begin(); it != marks.end();) {
    // A mark is used when it belongs to the transfer page and its control has a widget. Other
    // marks stay in the model.
    QWidget* field = it->first == TradeView::BankTransfer ? focus_.WidgetOf(it->second) : nullptr;
    if (!field) {
      ++it;
      continue;
    }
    frame_.InputFields().InputFieldChanged(kBankFormKey, field);
    // erase returns the following entry, which keeps the loop valid while it removes the one just
    // handed over. Each mark is thus passed on once.
    it = marks.erase(it);
  }
}

// Gives the transfer logic the certificate text of the login, then obtains a fresh result to
// compare with it. A set CertificateCheck supplies that result alone; otherwise a new certificate
// login runs and returns whether it passed and the text it read.
CertificateRecheck BankController::RecheckCertificate() {
  bankTransfer_->SetLoginCertificate(LoginCertificateText);
  if (CertificateCheck) return CertificateCheck();
  CertificateLogin again;
  CertificateRecheck r;
  r.Passed = ExecuteCALogin(frame_.Operator(), again, SoftTokenLibrary(DefaultTokenFolder()), frame_.ProgramDir());
  r.CertificateText = again.CertificateText;
  return r;
}

void BankController::btnModiDrawPassClick() {
  QWidget* window = frame_.Window();
  // The window's stay-on-top flag is passed along so the dialog can follow it; a normal dialog
  // could end up behind a window that stays on top.
  ShowModiMovePass(*passwordPages_, window, window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  frame_.SyncFromModel();
}

void BankController::QueryBankCurrents() {
  // The records are open once the page is: after the fund password proved itself, or at once
  // with the layout that never asks for it.
  if (frame_.Model().bank.transfer.bank.Enabled) bankTransfer_->QueryBankCurrents();
}

void BankController::QueryGuaranteeFund() { bankTransfer_->QueryGuaranteeFund(); }

void BankController::BtnQueryBaspeakFundClick() { withdrawal_->Requery(); }

// Asks for the guarantee fund at once only when the server version is exactly "2006"; with other
// versions the choice triggers no query here.
void BankController::BankChosen() {
  if (frame_.Operator().ServerVersion == "2006") bankTransfer_->QueryGuaranteeFund();
}

}  // namespace deltrex
