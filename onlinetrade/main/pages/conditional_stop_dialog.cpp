// The dialog "止损止盈委托": the order's fields, the stop-loss and take-profit instructions with
// their arrow buttons, the limits below them; the widgets follow the dialog's model while it is
// shown, and the entrust library's checks run as the user leaves each field.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

#include "onlinetrade/main/dialog_model_sync.h"   // the dialog's widgets and model in step
#include "onlinetrade/main/pages/conditional_controller.h"
#include "onlinetrade/main/pages/page_frame.h"
#include "onlinetrade/widgets/input_fields.h"
#include "platform/modal_form.h"

namespace deltrex {
namespace {

using M = StopEntrustDialogModel;
using Arrows = std::pair<QToolButton*, QToolButton*>;

QString T(const char* utf8) { return QString::fromUtf8(utf8); }

// One instruction of the dialog: the stop-loss's or the take-profit's.
struct InstructionWidgets {
  QLineEdit *trigger = nullptr, *diff = nullptr, *price = nullptr;
  QSpinBox* count = nullptr;
  // In each pair the first button is the up arrow and the second the down arrow, as AddArrows
  // returns them. ConnectClicks relies on that order.
  Arrows arrows, diffArrows;
};

// A field of the model with its widget's object name.
struct NamedField {
  StopEntrustField field;
  const char* name;
};

// Filled by position in the constructor below, so the order of the members must match the two
// initialiser lists there: four fields, two arrow names, then the caption of the price row.
struct InstructionFields {
  NamedField trigger, diff, count, price;
  const char *arrowsName, *diffArrowsName, *priceCaption;
};

// The dialog's widgets in their grid, each named for its field of the model.
class StopEntrustForm {
 public:
  StopEntrustForm(QWidget* parent, const std::string& key);

  // Declared before grid_, because the grid is constructed on it and members are built in
  // declaration order. The form is the parent of the widgets pointed to below and deletes them
  // with itself.
  QDialog form;
  QCheckBox *loss = nullptr, *profit = nullptr;
  QLineEdit *code = nullptr, *amount = nullptr, *price = nullptr;
  QComboBox *side = nullptr, *openClose = nullptr;
  InstructionWidgets lossFields, profitFields;
  QPushButton *ok = nullptr, *cancel = nullptr;
  // Filled by Add in the order of creation. ShowStopEntrustDialog walks this list to tie each
  // widget to its control, so a field created without Add would not follow the model.
  std::vector<std::pair<StopEntrustField, QWidget*>> fields;
  std::vector<std::pair<StopEntrustField, QLabel*>> labels;

 private:
  void AddOrderFields();
  InstructionWidgets AddInstruction(int row, const InstructionFields& f);
  void AddButtonsAndLimits();
  void SetFocusOrder();
  template <class W>
  W* Add(NamedField f, int row, int column);
  // The caption names the field right of it.
  void Label(const char* caption, int row, int column);
  Arrows AddArrows(const char* name, int row, int column);

  QGridLayout* grid_;
  // Each caption with the grid cell right of it, x being the column and y the row. The cell is
  // still empty when the caption is made, so the constructor looks it up at the end.
  std::vector<std::pair<QLabel*, QPoint>> captions_;
};

StopEntrustForm::StopEntrustForm(QWidget* parent, const std::string& key)
    : form(parent), grid_(new QGridLayout(&form)) {
  form.setObjectName(QString::fromStdString(key));
  form.setWindowTitle(T("止损止盈委托"));
  AddOrderFields();
  // The grid rows are fixed numbers that must not overlap: the order takes 0 to 5, the stop-loss 6
  // to 9, the take-profit 10 to 13, the buttons 14 and the limits 15 to 18. A row added to one
  // block moves the start of those after it.
  lossFields = AddInstruction(6, {{&M::lossTrigger, "EdtLossSpringPrice"},
                                  {&M::lossDiff, "SpinEdtStopLossDiff"},
                                  {&M::lossCount, "SpinEdtStopLossCount"},
                                  {&M::lossPrice, "EdtStopLossEntrustPrice"},
                                  "UpDownStopLoss", "UpDownDiffLoss", "止损价格："});
  profitFields = AddInstruction(10, {{&M::profitTrigger, "EdtProfitSpringPrice"},
                                     {&M::profitDiff, "SpinEdtStopProfitDiff"},
                                     {&M::profitCount, "SpinEdtStopProfitCount"},
                                     {&M::profitPrice, "EdtStopProfitEntrustPrice"},
                                     "UpDownStopProfit", "UpDownDiffProfit", "止盈价格："});
  AddButtonsAndLimits();
  SetFocusOrder();
  // Runs after the cells are filled, since a caption is created before its field. A cell without a
  // widget leaves its caption without a buddy.
  for (auto& [l, at] : captions_)
    if (QLayoutItem* item = grid_->itemAtPosition(at.y(), at.x()); item && item->widget()) l->setBuddy(item->widget());
}

template <class W>
W* StopEntrustForm::Add(NamedField f, int row, int column) {
  auto* w = new W(&form);
  w->setObjectName(f.name);
  fields.emplace_back(f.field, w);
  grid_->addWidget(w, row, column);
  return w;
}

void StopEntrustForm::Label(const char* caption, int row, int column) {
  auto* l = new QLabel(T(caption), &form);
  grid_->addWidget(l, row, column);
  captions_.emplace_back(l, QPoint(column + 1, row));
}

Arrows StopEntrustForm::AddArrows(const char* name, int row, int column) {
  auto* box = new QWidget(&form);
  box->setObjectName(name);
  auto* h = new QHBoxLayout(box);
  h->setContentsMargins(0, 0, 0, 0);
  auto* up = new QToolButton(box);
  up->setArrowType(Qt::UpArrow);
  // Without focus the arrows can be clicked while the cursor stays in its field, so a click on
  // them does not count as leaving that field. The Tab key passes them by as well.
  up->setFocusPolicy(Qt::NoFocus);
  auto* down = new QToolButton(box);
  down->setArrowType(Qt::DownArrow);
  down->setFocusPolicy(Qt::NoFocus);
  h->addWidget(up);
  h->addWidget(down);
  grid_->addWidget(box, row, column);
  return {up, down};
}

void StopEntrustForm::AddOrderFields() {
  loss = Add<QCheckBox>({&M::lossOn, "CheckBoxLoss"}, 0, 0);
  profit = Add<QCheckBox>({&M::profitOn, "CheckBoxProfit"}, 0, 2);
  Label("合约代码", 1, 0);
  code = Add<QLineEdit>({&M::code, "EdtStopEntrustCode"}, 1, 1);
  Label("买卖方向", 2, 0);
  side = Add<QComboBox>({&M::side, "CBoStopEntrustBs"}, 2, 1);
  Label("开 平 仓", 3, 0);
  openClose = Add<QComboBox>({&M::openClose, "CBoStopEntrustHd"}, 3, 1);
  Label("委托手数", 4, 0);
  amount = Add<QLineEdit>({&M::amount, "EdtStopEntrustAmount"}, 4, 1);
  Label("委托价格", 5, 0);
  price = Add<QLineEdit>({&M::price, "EdtStopEntrustPrice"}, 5, 1);
}

// Lays out four consecutive rows from the given one: trigger, difference, count and price. The
// first two also get arrows in column 2.
InstructionWidgets StopEntrustForm::AddInstruction(int row, const InstructionFields& f) {
  InstructionWidgets w;
  Label("触发价格：", row, 0);
  w.trigger = Add<QLineEdit>(f.trigger, row, 1);
  w.arrows = AddArrows(f.arrowsName, row, 2);
  Label("预估价差：", row + 1, 0);
  w.diff = Add<QLineEdit>(f.diff, row + 1, 1);
  w.diffArrows = AddArrows(f.diffArrowsName, row + 1, 2);
  Label("点到次数：", row + 2, 0);
  w.count = Add<QSpinBox>(f.count, row + 2, 1);
  // The spin box forces a value outside the range to its nearest end, so a 0 set on it shows as 1.
  w.count->setRange(1, 20);
  Label(f.priceCaption, row + 3, 0);
  w.price = Add<QLineEdit>(f.price, row + 3, 1);
  return w;
}

void StopEntrustForm::AddButtonsAndLimits() {
  ok = new QPushButton(T("确认"), &form);
  ok->setObjectName("BtnStopEntrust");
  cancel = new QPushButton(T("取消"), &form);
  cancel->setObjectName("btnCancel");
  grid_->addWidget(ok, 14, 1);
  grid_->addWidget(cancel, 14, 2);
  int at = 0;
  struct Limit {
    StopEntrustField field;
    const char *name, *caption;
  };
  // The row offset goes up only where the value label is placed, after the caption has used it, so
  // both share a row: 15 for the first limit, 18 for the fourth. These labels go into their own
  // list because they only show the model and are never read back.
  for (const Limit& limit : {Limit{&M::available, "lblEnableBalaStop", "可用金:"},
                             Limit{&M::downLimit, "lblDownLimitedStop", "跌停价:"},
                             Limit{&M::upLimit, "lblUpLimitedStop", "涨停价:"},
                             Limit{&M::maxHands, "lblMaxAmountStop", "最大量:"}}) {
    const auto& [field, name, caption] = limit;
    Label(caption, 15 + at, 0);
    auto* l = new QLabel(&form);
    l->setObjectName(name);
    grid_->addWidget(l, 15 + at++, 1);
    labels.emplace_back(field, l);
  }
}

// Chains the widgets pairwise, so every one of them must exist already. The array is the Tab
// order: a new input has to be put in at its place here.
void StopEntrustForm::SetFocusOrder() {
  QWidget* order[] = {loss,          profit,           code,         side,
                      openClose,     amount,           price,        lossFields.trigger,
                      lossFields.count, lossFields.price, profitFields.trigger, profitFields.count,
                      profitFields.price, ok,           cancel};
  for (std::size_t i = 1; i < std::size(order); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
  // The differences follow their arrows only.
  for (QLineEdit* e : {lossFields.diff, profitFields.diff}) e->setFocusPolicy(Qt::NoFocus);
  auto* enter = new EnterMovesFocus(&form);
  for (QSpinBox* count : {lossFields.count, profitFields.count}) count->installEventFilter(enter);
}

// The checks run as the user leaves their fields, on what the widgets hold.
void RegisterChecks(StopEntrustForm& w, StopEntrustDialog& dialog, DialogModelSync& sync, InputFieldRegistry& registry,
                    const std::string& key) {
  // The registry keeps these callbacks after this function has returned. They refer to the dialog
  // and the sync object, which therefore must live until the key is unregistered. Each one first
  // takes the widgets' contents into the model, so that the check sees what was typed, and then
  // shows what the check changed.
  auto check = [&](QWidget* field, void (StopEntrustDialog::*method)(bool&)) {
    registry.RegisterInputField(key, field, [&dialog, &sync, method](QWidget*, bool& accepted) {
      sync.Take();
      (dialog.*method)(accepted);
      sync.Refresh();
    });
  };
  // Drops whatever is still registered under this key, so that no callback of an earlier showing
  // runs beside the new ones.
  registry.UnregisterInputFields(key);
  check(w.code, &StopEntrustDialog::CheckCode);
  check(w.side, &StopEntrustDialog::CheckSide);
  check(w.amount, &StopEntrustDialog::CheckAmount);
  check(w.price, &StopEntrustDialog::CheckPrice);
  check(w.lossFields.trigger, &StopEntrustDialog::CheckLossTrigger);
  check(w.lossFields.price, &StopEntrustDialog::CheckLossPrice);
  check(w.profitFields.trigger, &StopEntrustDialog::CheckProfitTrigger);
  check(w.profitFields.price, &StopEntrustDialog::CheckProfitPrice);
}

// The boxes, the arrows and the buttons: each step on the model as the widgets hold it.
void ConnectClicks(StopEntrustForm& w, StopEntrustDialog& dialog, DialogModelSync& sync, InputFieldRegistry& registry,
                   const std::string& key) {
  // The connections below copy this helper, as it is a local that ends with the function. The
  // copies still refer to the caller's dialog and sync object.
  auto run = [&dialog, &sync](auto step) {
    sync.Take();
    step(dialog);
    sync.Refresh();
  };
  // The signal is clicked and not toggled: Qt emits it for the user's action but not for
  // setChecked, so a refresh that sets the box does not start the step again.
  QObject::connect(w.loss, &QCheckBox::clicked, &w.form, [run] { run([](auto& d) { d.CheckBoxLossClick(); }); });
  QObject::connect(w.profit, &QCheckBox::clicked, &w.form, [run] { run([](auto& d) { d.CheckBoxProfitClick(); }); });
  struct ArrowPair {
    Arrows buttons;
    bool loss, diff;
  };
  // The two flags choose the call: loss picks the method, diff tells the difference from the
  // trigger price. The down arrow of the take-profit's difference thus ends in
  // UpDownProfitClick(true, false).
  for (const ArrowPair& a : {ArrowPair{w.lossFields.arrows, true, false}, ArrowPair{w.lossFields.diffArrows, true, true},
                             ArrowPair{w.profitFields.arrows, false, false},
                             ArrowPair{w.profitFields.diffArrows, false, true}})
    for (bool up : {true, false})
      QObject::connect(up ? a.buttons.first : a.buttons.second, &QToolButton::clicked, &w.form, [run, a, up] {
        run([&](auto& d) { a.loss ? d.UpDownLossClick(a.diff, up) : d.UpDownProfitClick(a.diff, up); });
      });
  // The checks of the fields before the button come first, and a failed one keeps the dialog open
  // with nothing submitted. They may have changed the widgets, hence the second Take. When
  // BtnStopEntrustClick returns false the dialog stays open too, and the refresh shows the model
  // as it left it.
  QObject::connect(w.ok, &QPushButton::clicked, &w.form, [&w, &dialog, &sync, &registry, key] {
    sync.Take();
    if (!registry.CheckPriorInputFields(key, w.ok)) return;
    sync.Take();
    if (dialog.BtnStopEntrustClick()) w.form.accept();
    sync.Refresh();
  });
  QObject::connect(w.cancel, &QPushButton::clicked, &w.form, &QDialog::reject);
}

}  // namespace

// Runs the dialog modally and returns true only when it was accepted. The form, the sync object
// and the key are locals, so whatever outside refers to them has to be let go before the return.
bool ConditionalController::ShowStopEntrustDialog(StopEntrustDialog& dialog) {
  const std::string key(stop_dialog::Name);
  StopEntrustDialogModel& controls = dialog.Controls();
  InputFieldRegistry& registry = frame_.InputFields();
  // Declared before the sync object, so it is destroyed after it and the widgets outlive the
  // object tied to them.
  StopEntrustForm w(frame_.Window(), key);
  // The dialog's widgets and model kept in step.
  DialogModelSync sync(frame_.Model(), registry, key, TradeDialog::StopOrder);
  for (auto& [field, widget] : w.fields) sync.Add(controls.*field, widget);
  for (auto& [field, label] : w.labels) sync.AddLabel(controls.*field, label);
  RegisterChecks(w, dialog, sync, registry, key);
  // The signal textEdited comes from typing only and not from setText, so a refresh of the code
  // field does not expand the code again.
  QObject::connect(w.code, &QLineEdit::textEdited, &w.form,
                   [this, code = w.code] { host_.ExpandQuickCode(code, code); });
  ConnectClicks(w, dialog, sync, registry, key);

  // The first refresh puts the model's values into the widgets, and the second shows what
  // FormActivate changed in the model.
  sync.Refresh();
  dialog.FormActivate();
  sync.Refresh();
  // An answer arriving meanwhile must not undo what the user typed.
  stopDialogRefresh_ = [&sync] {
    sync.Take();
    sync.Refresh();
  };
  const int result = plat::ShowModalForm(w.form);
  // Brings the last contents of the widgets into the model, after Cancel as well. The refresh
  // callback and the registered checks are dropped next because they refer to locals of this
  // function.
  sync.Take();
  stopDialogRefresh_ = nullptr;
  registry.UnregisterInputFields(key);
  return result == plat::mrOk;
}

}  // namespace deltrex
