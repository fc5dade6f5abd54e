// The dialogs "行情触发委托", "成交触发委托" and "套利委托": each a table of fields laid out on a
// grid, whose widgets follow the dialog's model while it is shown and whose checks run as the
// user leaves each field.
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <map>
#include <utility>

#include "onlinetrade/main/dialog_model_sync.h"
#include "onlinetrade/main/pages/page_frame.h"
#include "onlinetrade/main/pages/trigger_controller.h"
#include "onlinetrade/widgets/input_fields.h"
#include "platform/date_picker.h"
#include "platform/modal_form.h"
#include "platform/text.h"

namespace deltrex {
namespace {

QString T(const char* utf8) { return QString::fromUtf8(utf8); }

// A code edit is an edit in which a quick-code digit expands.
enum class Kind { Edit, CodeEdit, Combo, Spin, Date, Label };

}  // namespace

// One field of a trigger dialog: its widget's name and model control, caption and place; its check.
struct TriggerController::TriggerField {
  // Ties a widget name to the model control it shows. The control is not owned: it belongs to the
  // dialog object passed to the `Show...Dialog` method and must outlive the shown form.
  struct Control {
    const char* name;
    ControlState* field;
  } control;
  Kind kind;
  const char* caption;
  int row, column;
  int low = 0, high = 0;   // spin range, or the edit's most characters in `high`
  // Run through the input field registry; the flag it gets is how it refuses the field's content.
  // Empty means the field isn't registered at all.
  std::function<void(bool&)> check = {};
  // Read for combo fields only; `MakeWidget` ignores it for the other kinds.
  std::function<void()> change = {};   // a list's own change step
};

// One shown trigger dialog: its widgets in their grid, kept in step with the model.
class TriggerController::TriggerDialog {
 public:
  // Call order matters: groups before the fields that go into them, fields before the buttons, and
  // `Run` last.
  TriggerDialog(TriggerController& c, const std::string& key, TradeDialog dialog, const char* title);
  void AddGroup(const FieldGroup& g);
  void AddField(const TriggerField& f);
  void AddButtons(std::function<bool()> confirm);
  bool Run();

 private:
  QWidget* MakeWidget(const TriggerField& f);
  // While a check or the confirm works on the model, what it sets (the other side, the price
  // kinds) is not yet in the widgets: a refresh from a request sent meanwhile must not take the
  // widgets back over it. The step's own refresh follows.
  void Work(const std::function<void()>& step);

  TriggerController& c_;
  const std::string key_;
  InputFieldRegistry& registry_;
  // Declared before `sync_`, so it is destroyed after it: the widgets still exist while the sync
  // object goes.
  QDialog form_;
  QGridLayout* grid_;
  // The grouped rows of a column: the first row and its grid.
  std::map<int, std::pair<int, QGridLayout*>> groups_;
  DialogModelSync sync_;
  EnterMovesFocus* spinKeys_;
  // The tab order, in the order of adding; the widgets belong to the form.
  std::vector<QWidget*> order_;
  bool working_ = false;
};

TriggerController::TriggerDialog::TriggerDialog(TriggerController& c, const std::string& key, TradeDialog dialog,
                                                const char* title)
    : c_(c),
      key_(key),
      registry_(c.frame_.InputFields()),
      form_(c.frame_.Window()),
      grid_(new QGridLayout(&form_)),
      sync_(c.frame_.Model(), registry_, key, dialog),
      spinKeys_(new EnterMovesFocus(&form_)) {
  form_.setObjectName(QString::fromStdString(key));
  form_.setWindowTitle(T(title));
  // Starts with an empty set under this key, so that the checks run over this form's widgets
  // alone.
  registry_.UnregisterInputFields(key_);
}

// Takes the widgets into the model, runs the step on it, then shows the result. The old flag is
// put back rather than cleared, so a step nested in another leaves the outer one still marked as
// working.
void TriggerController::TriggerDialog::Work(const std::function<void()>& step) {
  sync_.Take();
  const bool was = working_;
  working_ = true;
  step();
  working_ = was;
  sync_.Refresh();
}

QWidget* TriggerController::TriggerDialog::MakeWidget(const TriggerField& f) {
  switch (f.kind) {
    case Kind::Label: return new QLabel(&form_);
    case Kind::Edit:
    case Kind::CodeEdit: {
      auto* e = new QLineEdit(&form_);
      // 0 leaves Qt's own limit. The tables give 6 for codes and prices and 4 for amounts.
      if (f.high > 0) e->setMaxLength(f.high);
      // `textEdited` comes from the user's typing and not from `setText`, so a refresh that writes
      // the edit doesn't count as a change by the user.
      QObject::connect(e, &QLineEdit::textEdited, &form_, [this, e, code = f.kind == Kind::CodeEdit] {
        registry_.InputFieldChanged(key_, e);
        if (code) c_.host_.ExpandQuickCode(e, e);
      });
      return e;
    }
    case Kind::Combo: {
      auto* cb = new QComboBox(&form_);
      // `activated` likewise answers the user's choice, not an index set by code. The model takes
      // the new choice before `change` runs, and the refresh then shows what `change` set in other
      // fields.
      QObject::connect(cb, &QComboBox::activated, &form_, [this, cb, change = f.change] {
        sync_.Take();
        registry_.InputFieldChanged(key_, cb);
        if (change) change();
        sync_.Refresh();
      });
      return cb;
    }
    case Kind::Spin: {
      auto* s = new QSpinBox(&form_);
      // The range comes from the table, such as 1 to 20 for the trigger count in the price dialog.
      s->setRange(f.low, f.high);
      s->installEventFilter(spinKeys_);
      return s;
    }
    case Kind::Date: return plat::NewDatePicker(QDate(), &form_);
  }
  return nullptr;
}

// A field column takes two grid columns, caption and widget. The group {2, 5, 4} thus sits at grid
// row 5, column 4, and covers 4 rows and 2 columns. The map holds one group per column, so a
// second one would replace the first for later fields.
void TriggerController::TriggerDialog::AddGroup(const FieldGroup& g) {
  auto* box = new QGroupBox(T(g.caption), &form_);
  box->setObjectName(g.name);
  grid_->addWidget(box, g.row, g.column * 2, g.rows, 2);
  groups_[g.column] = {g.row, new QGridLayout(box)};
}

// Places caption and widget side by side: field column 2, row 3 goes to grid columns 4 and 5. In a
// grouped column, rows from the group's first on go into the box instead and count from there:
// with a group starting at row 5, row 6 becomes row 1, columns 0 and 1 of the box.
void TriggerController::TriggerDialog::AddField(const TriggerField& f) {
  QGridLayout* grid = grid_;
  int row = f.row, column = f.column * 2;
  if (auto group = groups_.find(f.column); group != groups_.end() && f.row >= group->second.first) {
    grid = group->second.second;
    row -= group->second.first;
    column = 0;
  }
  // An empty caption makes no label, but the widget keeps its column, so the rows stay aligned.
  if (f.caption && *f.caption) grid->addWidget(new QLabel(T(f.caption), &form_), row, column);
  QWidget* w = MakeWidget(f);
  w->setObjectName(f.control.name);
  grid->addWidget(w, row, column + 1);
  // Labels just show the model: they take no focus in the tab order and have no check.
  if (f.kind == Kind::Label) {
    sync_.AddLabel(*f.control.field, static_cast<QLabel*>(w));
    return;
  }
  sync_.Add(*f.control.field, w);
  // The tables' order of fields is therefore the tab order; moving a line there moves the focus
  // path too.
  order_.push_back(w);
  if (f.check)
    registry_.RegisterInputField(key_, w, [this, check = f.check](QWidget*, bool& accepted) {
      Work([&] { check(accepted); });
    });
}

// Comes after the fields, since it needs the finished tab order and the number of rows. An empty
// `confirm` means that passing the field checks is enough to accept.
void TriggerController::TriggerDialog::AddButtons(std::function<bool()> confirm) {
  auto* ok = new QPushButton(T("确认"), &form_);
  ok->setObjectName("BtnStopEntrust");
  auto* cancel = new QPushButton(T("取消"), &form_);
  cancel->setObjectName("btnCancel");
  // Read once before the buttons are added: `rowCount` is one past the last row, and both buttons
  // belong on that same new row.
  const int last = grid_->rowCount();
  grid_->addWidget(ok, last, 1);
  grid_->addWidget(cancel, last, 3);
  order_.push_back(ok);
  order_.push_back(cancel);
  for (std::size_t i = 1; i < order_.size(); ++i) QWidget::setTabOrder(order_[i - 1], order_[i]);
  // What was typed goes to the model first, so the checks judge the current content. A failed
  // check or a `confirm` returning false leaves the dialog open for correction.
  QObject::connect(ok, &QPushButton::clicked, &form_, [this, ok, confirm = std::move(confirm)] {
    sync_.Take();
    if (!registry_.CheckPriorInputFields(key_, ok)) return;
    bool done = true;
    if (confirm) Work([&] { done = confirm(); });
    if (done) form_.accept();
  });
  QObject::connect(cancel, &QPushButton::clicked, &form_, &QDialog::reject);
}

// Shows the form modally and tells whether it was accepted. Events go on meanwhile, so
// `TriggerController::Sync` can reach this dialog through the callback set here.
bool TriggerController::TriggerDialog::Run() {
  sync_.Refresh();
  // An answer arriving meanwhile must not undo what the user typed.
  c_.triggerDialogRefresh_ = [this] {
    if (working_) return;
    sync_.Take();
    sync_.Refresh();
  };
  const int result = plat::ShowModalForm(form_);
  // Done whichever way the form was closed, so the model holds the last content of the widgets
  // after a cancel as well.
  sync_.Take();
  // The callback and the registered checks hold `this`, a dialog on the stack of
  // `RunTriggerDialog`; both must be gone before that returns.
  c_.triggerDialogRefresh_ = nullptr;
  registry_.UnregisterInputFields(key_);
  return result == plat::mrOk;
}

// Puts the steps in the order the dialog needs and returns true if it was accepted. `fields` and
// `groups` are used up before the form is shown.
bool TriggerController::RunTriggerDialog(const std::string& key, TradeDialog form, const char* title,
                                         const std::vector<TriggerField>& fields, std::function<bool()> confirm,
                                         const std::vector<FieldGroup>& groups) {
  TriggerDialog dialog(*this, key, form, title);
  for (const FieldGroup& g : groups) dialog.AddGroup(g);
  for (const TriggerField& f : fields) dialog.AddField(f);
  dialog.AddButtons(std::move(confirm));
  return dialog.Run();
}

bool TriggerController::ShowPriceSpringDialog(PriceSpringEntrustDialog& d) {
  namespace p = price_trigger;
  using D = PriceSpringEntrustDialog;
  using M = PriceSpringEntrustDialogModel;
  // Binds a member check to this dialog object by reference, which holds because the modal run
  // ends before `d` can go.
  auto check = [&d](void (D::*m)(bool&)) { return [&d, m](bool& ok) { (d.*m)(ok); }; };
  auto at = [&d](D::Field f, const char* name) { return TriggerField::Control{name, &d.Ctl(f)}; };
  // After the caption come row and column, then low and high, the check and the change step. Row 1
  // uses three field columns, so price type, comparison and price stand on one line under a single
  // caption.
  const std::vector<TriggerField> fields = {
      {at(p::Code, "EdtPriceSpringEntrustCode"), Kind::CodeEdit, "合约代码", 0, 0, 0, 6, check(&D::CheckCode)},
      {at(p::PriceType, "CboPriceSpringType"), Kind::Combo, "触 发 价", 1, 0},
      {at(p::Compare, "CboCompare"), Kind::Combo, "", 1, 1},
      {at(p::ComparePrice, "EdtComparePrice"), Kind::Edit, "", 1, 2, 0, 6, check(&D::CheckTriggerPrice)},
      {at(p::Count, "SpinEdtPriceSpringCount"), Kind::Spin, "点到次数", 2, 0, 1, 20},
      {at(p::ValidDate, "DateTimePickerValid"), Kind::Date, "有效期至", 3, 0, 0, 0, check(&D::CheckValidDate)},
      {at(p::Side, "CBoPriceSpringEntrustBs"), Kind::Combo, "买卖方向", 4, 0},
      {at(p::OpenClose, "CBoPriceSpringEntrustHd"), Kind::Combo, "开 平 仓", 5, 0},
      {at(p::Amount, "EdtPriceSpringEntrustAmount"), Kind::Edit, "委托手数", 6, 0, 0, 4, check(&D::CheckAmount)},
      {at(p::LimitPrice, "EdtPriceSpringLimitedPrice"), Kind::Edit, "委托限价", 7, 0, 0, 6, check(&D::CheckLimitPrice)},
      {at(&M::available, "lblEnableBala"), Kind::Label, "可用金:", 8, 0},
      {at(p::DownLimited, "lblDownLimited"), Kind::Label, "跌停价:", 8, 1},
      {at(p::UpLimited, "lblUpLimited"), Kind::Label, "涨停价:", 9, 0},
      {at(&M::maxHands, "lblMaxAmount"), Kind::Label, "最大量:", 9, 1},
  };
  // Without a confirm step, a true result says the field checks passed and the user accepted;
  // acting on the model is left to the caller.
  return RunTriggerDialog(d.Name(), d.Dialog(), "行情触发委托", fields, nullptr);
}

bool TriggerController::ShowBusinSpringDialog(BusinSpringEntrustDialog& d) {
  namespace b = fill_trigger;
  using D = BusinSpringEntrustDialog;
  using M = BusinSpringEntrustDialogModel;
  auto check = [&d](void (D::*m)(bool&)) { return [&d, m](bool& ok) { (d.*m)(ok); }; };
  auto at = [&d](D::Field f, const char* name) { return TriggerField::Control{name, &d.Ctl(f)}; };
  // The two orders stand side by side in field columns 0 and 2. All fields of the first come
  // before those of the second, so the focus goes down one order and then down the other.
  const std::vector<TriggerField> fields = {
      {at(b::Code, "EdtCode"), Kind::CodeEdit, "合约代码", 0, 0, 0, 6, check(&D::CheckCode)},
      {at(b::Side, "CBoBs"), Kind::Combo, "买卖方向", 1, 0},
      {at(b::OpenClose, "CBoHd"), Kind::Combo, "开 平 仓", 2, 0},
      {at(b::Amount, "EdtAmount"), Kind::Edit, "委托手数", 3, 0, 0, 4, check(&D::CheckAmount)},
      {at(b::Price, "EdtPrice"), Kind::Edit, "委托价格", 4, 0, 0, 6, check(&D::CheckPrice)},
      {at(b::Code2, "EdtCode2"), Kind::CodeEdit, "合约代码", 0, 2, 0, 6, check(&D::CheckCode2)},
      {at(b::Side2, "CBoBs2"), Kind::Combo, "买卖方向", 1, 2},
      {at(b::OpenClose2, "CBoHd2"), Kind::Combo, "开 平 仓", 2, 2},
      {at(b::Amount2, "EdtAmount2"), Kind::Edit, "委托手数", 3, 2, 0, 4, check(&D::CheckAmount2)},
      {at(b::LimitPrice, "EdtLimitedPrice"), Kind::Edit, "委托价格", 4, 2, 0, 6, check(&D::CheckPrice2)},
      {at(&M::available, "lblEnableBala"), Kind::Label, "可用金:", 5, 0},
      {at(&M::downLimit, "lblDownLimited"), Kind::Label, "跌停价:", 6, 0},
      {at(&M::upLimit, "lblUpLimited"), Kind::Label, "涨停价:", 7, 0},
      {at(&M::maxHands, "lblMaxAmount"), Kind::Label, "最大量:", 8, 0},
      {at(&M::secondAvailable, "lblEnableBala2"), Kind::Label, "可用金:", 5, 2},
      {at(&M::secondDownLimit, "lblDownLimited2"), Kind::Label, "跌停价:", 6, 2},
      {at(&M::secondUpLimit, "lblUpLimited2"), Kind::Label, "涨停价:", 7, 2},
      {at(&M::secondMaxHands, "lblMaxAmount2"), Kind::Label, "最大量:", 8, 2},
  };
  // Both groups start at row 5 and span 4 rows, matching the labels in rows 5 to 8. Moving those
  // labels means changing the groups as well.
  return RunTriggerDialog(d.Name(), d.Dialog(), "成交触发委托", fields, nullptr,
                          {{0, 5, 4, "GroupBox1", "原始委托"}, {2, 5, 4, "GroupBox2", "成交触发单"}});
}

bool TriggerController::ShowArbitrageDialog(ArbitrageEntrustDialog& d) {
  namespace a = arbitrage;
  using D = ArbitrageEntrustDialog;
  using M = ArbitrageEntrustDialogModel;
  auto check = [&d](void (D::*m)(bool&)) { return [&d, m](bool& ok) { (d.*m)(ok); }; };
  // Refuses nothing, but makes the spin field a registered one, so the model and the widgets are
  // brought level when its check runs.
  auto accept = [](bool&) {};
  auto at = [&d](D::Field f, const char* name) { return TriggerField::Control{name, &d.Ctl(f)}; };
  // Set before the form is built, so the first refresh already shows it. The model's text is GBK,
  // while the literal here is UTF-8.
  d.Text(&M::warning) = plat::Utf8ToGbk(
      "警示： 请您注意，套利委托有单边成交的可能，请密切关注套利触发单的成交情况，如果出现单边成交的状况，请及时做出相应的处理！！！");
  // The open/close and arbitrage kind lists carry change steps, which may set other fields of the
  // model. The spread has no caption of its own: the label before it in row 2 gets its wording
  // from the model. The warning is in row 14, below the fields, and the buttons follow in row 15.
  const std::vector<TriggerField> fields = {
      {at(&M::warning, "lblWarning"), Kind::Label, "", 14, 0},
      {at(a::OpenClose, "CBoHd"), Kind::Combo, "开 平 仓", 0, 0, 0, 0, nullptr, [&d] { d.CBoHdChange(); }},
      {at(a::Kind, "CboArbitrage"), Kind::Combo, "套利类型", 1, 0, 0, 0, nullptr, [&d] { d.CboArbitrageChange(); }},
      {at(a::ConditionLabel, "lblSpringPriceDiff"), Kind::Label, "", 2, 0},
      {at(a::Spread, "SpinEdtProfitPriceDiff"), Kind::Spin, "", 2, 1, 0, 90000},
      {at(a::Distance, "SpinEdtUpdownPriceDiff"), Kind::Spin, "偏离板价", 3, 0, 0, 10000},
      {at(a::ValidDate, "DateTimePickerValid"), Kind::Date, "有效期至", 4, 0, 0, 0, check(&D::CheckValidDate)},
      {at(a::Code, "EdtCode"), Kind::CodeEdit, "合约代码1", 5, 0, 0, 6, check(&D::CheckCode)},
      {at(a::Side, "CBoBs"), Kind::Combo, "买卖方向", 6, 0, 0, 0, check(&D::CheckSide)},
      {at(a::Amount, "EdtAmount"), Kind::Edit, "委托手数", 7, 0, 0, 4, check(&D::CheckAmount)},
      {at(a::PriceKind, "CboSpringPriceType"), Kind::Combo, "价格类别", 8, 0},
      {at(a::PriceDiff, "SpinEdtPriceDiff"), Kind::Spin, "委托价差", 9, 0, 0, 1000, accept},
      {at(a::Code2, "EdtCode2"), Kind::CodeEdit, "合约代码2", 5, 2, 0, 6, check(&D::CheckCode2)},
      {at(a::Side2, "CBoBs2"), Kind::Combo, "买卖方向", 6, 2, 0, 0, check(&D::CheckSide2)},
      {at(a::Amount2, "EdtAmount2"), Kind::Edit, "委托手数", 7, 2, 0, 4, check(&D::CheckAmount2)},
      {at(a::PriceKind2, "CboSpringPriceType2"), Kind::Combo, "价格类别", 8, 2},
      {at(a::PriceDiff2, "SpinEdtPriceDiff2"), Kind::Spin, "委托价差", 9, 2, 0, 1000, accept},
      {at(&M::available, "lblEnableBala"), Kind::Label, "可用资金:", 10, 0},
      {at(&M::downLimit, "lblDownLimited"), Kind::Label, "跌停价:", 11, 0},
      {at(&M::upLimit, "lblUpLimited"), Kind::Label, "涨停价:", 12, 0},
      {at(&M::maxHands, "lblMaxAmount"), Kind::Label, "最大量:", 13, 0},
      {at(&M::secondDownLimit, "lblDownLimited2"), Kind::Label, "跌停价:", 11, 2},
      {at(&M::secondUpLimit, "lblUpLimited2"), Kind::Label, "涨停价:", 12, 2},
      {at(&M::secondMaxHands, "lblMaxAmount2"), Kind::Label, "最大量:", 13, 2},
  };
  // Unlike the other two dialogs this one has a confirm step, and its false keeps the form open.
  return RunTriggerDialog(d.Name(), d.Dialog(), "套利委托", fields, [&d] { return d.BtnStopEntrustClick(); });
}

}  // namespace deltrex
