/*
 * Shows the order form and keeps widgets and model in step. User input is written into form_, Run
 * then calls the model's handler, and Refresh copies the whole model back to the widgets. The flag
 * refreshing_ guards this circle: while it is up, Run ignores whatever focus changes and message
 * boxes set off. Order answers take a second path: OrderAnswerState hands out a snapshot of the
 * widgets, the caller writes a focus wish into it, and the next Refresh carries that out ahead of
 * the model's own wish.
 */
#include "onlinetrade/entrust/general_form_view.h"
#include "platform/date_picker.h"

#include <QCheckBox>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace deltrex {
namespace {

QString Q(const std::string& utf8) { return QString::fromStdString(utf8); }

// The items are rebuilt only when they differ, so an unchanged list is left alone. The index must
// be set after the rebuild, since clear() and addItems() move the selection themselves. An Index
// of -1 leaves nothing selected.
void SyncCombo(QComboBox* box, const FormCombo& c) {
  const QSignalBlocker block(box);
  QStringList items;
  for (const std::string& item : c.Items) items << Q(item);
  QStringList shown;
  for (int i = 0; i < box->count(); ++i) shown << box->itemText(i);
  if (shown != items) {
    box->clear();
    box->addItems(items);
  }
  box->setCurrentIndex(c.Index);
  box->setEnabled(c.Enabled);
}

// The condition lists' drop-down part is as wide as their widest item needs.
void FitDropDown(QComboBox* box) {
  std::vector<int> widths;
  for (int i = 0; i < box->count(); ++i) widths.push_back(box->view()->fontMetrics().horizontalAdvance(box->itemText(i)));
  box->view()->setMinimumWidth(DropDownWidth(box->width(), widths, box->maxVisibleItems()));
}

// Text that is already equal is not set again, because setText moves the cursor to the end and
// drops the undo history, which would disturb someone typing while an answer triggers a refresh.
void SyncEdit(QLineEdit* edit, const FormEdit& e) {
  const QSignalBlocker block(edit);
  if (edit->text() != Q(e.Text)) edit->setText(Q(e.Text));
  edit->setEnabled(e.Enabled);
}

}  // namespace

TfrmnewCombineEntrust::TfrmnewCombineEntrust(AnswerContext& context, GeneralFormLists lists, int today, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint), form_(context, std::move(lists), today) {
  setObjectName("frmnewCombineEntrust");
  setWindowTitle(QString::fromUtf8("通用下单"));
  // close() deletes the object, so the window has to live on the heap and no pointer to it may be
  // used after OnClosed has run.
  setAttribute(Qt::WA_DeleteOnClose);
  auto* grid = new QGridLayout;
  auto combo = [this](QComboBox*& box, const char* name) {
    box = new QComboBox(this);
    box->setObjectName(name);
  };
  auto edit = [this](QLineEdit*& e, const char* name) {
    e = new QLineEdit(this);
    e->setObjectName(name);
  };
  combo(ComboBoxExchtype, "ComboBoxExchtype");
  combo(comboxfutuentrustprop, "comboxfutuentrustprop");
  combo(ComboBoxNewCombineEntrustBs, "ComboBoxNewCombineEntrustBs");
  combo(ComboBoxNewCombineEntrustHd, "ComboBoxNewCombineEntrustHd");
  combo(ComboBoxweavetype, "ComboBoxweavetype");
  combo(ComboBoxtimecondition, "ComboBoxtimecondition");
  combo(ComboBoxvolumecondition, "ComboBoxvolumecondition");
  edit(edtstopPrice, "edtstopPrice");
  edit(edtcontractcode, "edtcontractcode");
  edit(edtsecondcode, "edtsecondcode");
  edit(edtnewCombineEntrustPrice, "edtnewCombineEntrustPrice");
  edit(edtnewCombineEntrustAmount, "edtnewCombineEntrustAmount");
  edtstopPrice->setValidator(new QIntValidator(-100000, 1000000, edtstopPrice));
  // A QLineEdit with a validator reports editingFinished only for acceptable text. With an empty
  // amount the exit handler therefore does not run, while textEdited has already copied the empty
  // text to the model.
  edtnewCombineEntrustAmount->setValidator(new QIntValidator(0, 10000, edtnewCombineEntrustAmount));
  DateTimevaliddate = plat::NewDatePicker(QDate(), this);
  DateTimevaliddate->setObjectName("DateTimevaliddate");
  chkEntrustHedge = new QCheckBox(QString::fromUtf8("套保"), this);
  chkEntrustHedge->setObjectName("chkEntrustHedge");

  // Static because labels_ keeps the address of each label for the life of the window; plain
  // locals would leave it pointing at dead objects.
  static const FormLabel exchange{"交易市场"}, side{"买卖"}, openClose{"开平"}, amount{"委托数量"};
  AddRow(grid, 0, 0, exchange, ComboBoxExchtype);
  AddRow(grid, 0, 2, form_.lblentrustprop, comboxfutuentrustprop);
  AddRow(grid, 1, 0, form_.lblstopprice, edtstopPrice);
  AddRow(grid, 1, 2, form_.lblweavetype, ComboBoxweavetype);
  AddRow(grid, 2, 0, side, ComboBoxNewCombineEntrustBs);
  AddRow(grid, 2, 2, openClose, ComboBoxNewCombineEntrustHd);
  AddRow(grid, 3, 0, form_.lblcontractcode, edtcontractcode);
  AddRow(grid, 3, 2, form_.lblsecondcode, edtsecondcode);
  auto* priceBox = new QWidget(this);
  auto* priceRow = new QHBoxLayout(priceBox);
  priceRow->setContentsMargins(0, 0, 0, 0);
  priceRow->setSpacing(0);
  priceRow->addWidget(edtnewCombineEntrustPrice);
  UpDownStopLossUp = new QToolButton(priceBox);
  UpDownStopLossUp->setArrowType(Qt::UpArrow);
  UpDownStopLossDown = new QToolButton(priceBox);
  UpDownStopLossDown->setArrowType(Qt::DownArrow);
  priceRow->addWidget(UpDownStopLossUp);
  priceRow->addWidget(UpDownStopLossDown);
  AddRow(grid, 4, 0, form_.lblentrustprice, priceBox);
  AddRow(grid, 4, 2, amount, edtnewCombineEntrustAmount);
  AddRow(grid, 5, 0, form_.lbltimecondition, ComboBoxtimecondition);
  AddRow(grid, 5, 2, form_.lblvalidetime, DateTimevaliddate);
  AddRow(grid, 6, 0, form_.lblvolumecondition, ComboBoxvolumecondition);
  grid->addWidget(chkEntrustHedge, 6, 3);

  auto* buttons = new QHBoxLayout;
  auto button = [&](QPushButton*& b, const char* name, const char* caption) {
    b = new QPushButton(QString::fromUtf8(caption), this);
    b->setObjectName(name);
    buttons->addWidget(b);
  };
  button(btnNewCombineEntrust, "btnNewCombineEntrust", "确认");
  button(btnNewEntrustCancel, "btnNewEntrustCancel", "取消");
  button(btnExit, "btnExit", "退出");
  StatxHint = new QLabel(this);
  StatxHint->setObjectName("StatxHint");
  StatxHint->hide();   // holds the last failed check; never shown

  auto* column = new QVBoxLayout(this);
  column->addLayout(grid);
  column->addLayout(buttons);
  column->addWidget(StatxHint);
  Connect();
  Refresh();
}

// Runs also when a parent deletes the window, not just on close(). The widgets and form_ still
// exist at this moment, as members and child widgets are destroyed after the body.
TfrmnewCombineEntrust::~TfrmnewCombineEntrust() {
  if (OnClosed) OnClosed();
}

// The field goes into the column after the label, so the form's two halves start at columns 0 and
// 2. The pair stored in labels_ lets Refresh follow captions the model changes later, so label
// must live as long as the window.
QLabel* TfrmnewCombineEntrust::AddRow(QGridLayout* grid, int row, int column, const FormLabel& label, QWidget* field) {
  auto* l = new QLabel(Q(label.Caption), this);
  grid->addWidget(l, row, column);
  grid->addWidget(field, row, column + 1);
  labels_.emplace_back(l, &label);
  return l;
}

// A nested call returns without running its handler at all; it is not queued. The outer call
// refreshes once at the end, so the widgets show the result of the handler as a whole.
void TfrmnewCombineEntrust::Run(const std::function<void()>& handler) {
  // A box the handler shows takes the focus, which would run a field's exit again.
  if (refreshing_) return;
  refreshing_ = true;
  handler();
  refreshing_ = false;
  Refresh();
}

void TfrmnewCombineEntrust::Connect() {
  auto chosen = [this](QComboBox* box, FormCombo& model, std::function<void()> then) {
    // activated comes only from a choice by the user, not from setCurrentIndex, so the copying in
    // Refresh does not call the handlers again.
    connect(box, qOverload<int>(&QComboBox::activated), this, [this, &model, then](int index) {
      Run([&model, index, then] {
        model.Index = index;
        if (then) then();
      });
    });
  };
  GeneralForm& f = form_;
  chosen(ComboBoxExchtype, f.ComboBoxExchtype, [&f] { f.ComboBoxExchtypeChange(); });
  chosen(comboxfutuentrustprop, f.comboxfutuentrustprop, [&f] { f.comboxfutuentrustpropChange(true); });
  chosen(ComboBoxweavetype, f.ComboBoxweavetype, [&f] { f.ComboBoxweavetypeChange(); });
  chosen(ComboBoxNewCombineEntrustBs, f.ComboBoxNewCombineEntrustBs, {});
  chosen(ComboBoxNewCombineEntrustHd, f.ComboBoxNewCombineEntrustHd, {});
  chosen(ComboBoxtimecondition, f.ComboBoxtimecondition, {});
  chosen(ComboBoxvolumecondition, f.ComboBoxvolumecondition, {});
  auto typed = [this](QLineEdit* edit, FormEdit& model, std::function<void()> left) {
    // Each edit goes to the model at once and without a refresh, so the model is current even
    // before the field's exit has been handled.
    connect(edit, &QLineEdit::textEdited, this, [&model](const QString& text) { model.Text = text.toStdString(); });
    if (left) connect(edit, &QLineEdit::editingFinished, this, [this, left] { Run(left); });
  };
  typed(edtstopPrice, f.edtstopPrice, {});
  typed(edtcontractcode, f.edtcontractcode, [&f] { f.edtcontractcodeExit(); });
  typed(edtsecondcode, f.edtsecondcode, [&f] { f.edtsecondcodeExit(); });
  typed(edtnewCombineEntrustPrice, f.edtnewCombineEntrustPrice, [&f] { f.edtnewCombineEntrustPriceExit(); });
  typed(edtnewCombineEntrustAmount, f.edtnewCombineEntrustAmount, [&f] { f.edtnewCombineEntrustAmountExit(); });
  connect(DateTimevaliddate, &QDateEdit::dateChanged, this, [&f](const QDate& d) {
    // Packed as yyyymmdd: month 3 and day 15 add 300 and 15, so the number ends in 0315. Refresh
    // takes it apart in the same way.
    f.ValidDate = d.year() * 10000 + d.month() * 100 + d.day();
  });
  connect(chkEntrustHedge, &QCheckBox::toggled, this, [&f](bool on) { f.HedgeChecked = on; });
  connect(UpDownStopLossUp, &QToolButton::clicked, this, [this, &f] { Run([&f] { f.UpDownStopLossClick(true); }); });
  connect(UpDownStopLossDown, &QToolButton::clicked, this, [this, &f] { Run([&f] { f.UpDownStopLossClick(false); }); });
  connect(btnNewCombineEntrust, &QPushButton::clicked, this, [this, &f] { Run([&f] { f.btnNewCombineEntrustClick(); }); });
  connect(btnNewEntrustCancel, &QPushButton::clicked, this, [this, &f] { Run([&f] { f.btnNewEntrustCancelClick(); }); });
  connect(btnExit, &QPushButton::clicked, this, &QWidget::close);
  auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(esc, &QShortcut::activated, this, &QWidget::close);
  for (QWidget* w : std::initializer_list<QWidget*>{
           ComboBoxExchtype, comboxfutuentrustprop, edtstopPrice, ComboBoxweavetype, ComboBoxNewCombineEntrustBs,
           ComboBoxNewCombineEntrustHd, edtcontractcode, edtsecondcode, edtnewCombineEntrustPrice,
           edtnewCombineEntrustAmount, ComboBoxtimecondition, ComboBoxvolumecondition, DateTimevaliddate})
    w->installEventFilter(this);
}

// Returning true swallows the key, so Down does not step a combo box or the date. Moving the focus
// makes a line edit report editingFinished, which is how its exit handler gets to run after Enter.
bool TfrmnewCombineEntrust::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Enter and Down move to the next field, Up to the previous one.
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Down) {
      focusNextChild();
      return true;
    }
    if (key == Qt::Key_Up) {
      focusPreviousChild();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

GeneralFormAnswerState& TfrmnewCombineEntrust::OrderAnswerState() {
  auto canFocus = [this](const QWidget* w) { return w->isEnabled() && w->isVisibleTo(this) && w->focusPolicy() != Qt::NoFocus; };
  // Position in the focus chain stands for the tab order.
  auto tabOrder = [this](const QWidget* target) {
    // Counts every widget passed on the way round, labels included, so the numbers are good for
    // comparing two fields and do not give a field's place among the inputs. -1 means that the
    // widget is not in the chain.
    int n = 0;
    for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain(), ++n)
      if (w == target) return n;
    return -1;
  };
  answerState_.AmountCanFocus = canFocus(edtnewCombineEntrustAmount);
  answerState_.PriceCanFocus = canFocus(edtnewCombineEntrustPrice);
  answerState_.ExchtypeCanFocus = canFocus(ComboBoxExchtype);
  answerState_.AmountTabOrder = tabOrder(edtnewCombineEntrustAmount);
  answerState_.PriceTabOrder = tabOrder(edtnewCombineEntrustPrice);
  // Cleared so that a wish from an earlier answer is not carried out again. The caller writes into
  // this member through the returned reference, and Refresh picks it up there.
  answerState_.Focused = GeneralFormFocus::None;
  return answerState_;
}

QWidget* TfrmnewCombineEntrust::AnswerFocusWidget(GeneralFormFocus field) const {
  switch (field) {
    case GeneralFormFocus::None: return nullptr;
    case GeneralFormFocus::Exchange: return ComboBoxExchtype;
    case GeneralFormFocus::Amount: return edtnewCombineEntrustAmount;
    case GeneralFormFocus::Price: return edtnewCombineEntrustPrice;
  }
  return nullptr;
}

QWidget* TfrmnewCombineEntrust::WidgetOf(ModelField field) const {
  // The table is written out by hand, so a new field that the model may focus needs its own pair
  // here; without one the null result makes Refresh leave the focus where it is.
  const std::pair<ModelField, QWidget*> widgets[] = {
      {form_.ComboBoxExchtype, ComboBoxExchtype},
      {form_.comboxfutuentrustprop, comboxfutuentrustprop},
      {form_.ComboBoxNewCombineEntrustBs, ComboBoxNewCombineEntrustBs},
      {form_.ComboBoxNewCombineEntrustHd, ComboBoxNewCombineEntrustHd},
      {form_.ComboBoxweavetype, ComboBoxweavetype},
      {form_.edtstopPrice, edtstopPrice},
      {form_.edtcontractcode, edtcontractcode},
      {form_.edtsecondcode, edtsecondcode},
      {form_.edtnewCombineEntrustPrice, edtnewCombineEntrustPrice},
      {form_.edtnewCombineEntrustAmount, edtnewCombineEntrustAmount}};
  for (const auto& [f, w] : widgets)
    if (f == field) return w;
  return nullptr;
}

void TfrmnewCombineEntrust::Refresh() {
  // Disabling or focusing a widget can take the focus from a line edit and fire its
  // editingFinished. With the flag up Run drops that, so a refresh does not start a field's exit
  // handler.
  refreshing_ = true;
  const GeneralForm& f = form_;
  SyncCombo(ComboBoxExchtype, f.ComboBoxExchtype);
  SyncCombo(comboxfutuentrustprop, f.comboxfutuentrustprop);
  SyncCombo(ComboBoxNewCombineEntrustBs, f.ComboBoxNewCombineEntrustBs);
  SyncCombo(ComboBoxNewCombineEntrustHd, f.ComboBoxNewCombineEntrustHd);
  SyncCombo(ComboBoxweavetype, f.ComboBoxweavetype);
  SyncCombo(ComboBoxtimecondition, f.ComboBoxtimecondition);
  SyncCombo(ComboBoxvolumecondition, f.ComboBoxvolumecondition);
  FitDropDown(ComboBoxtimecondition);
  FitDropDown(ComboBoxvolumecondition);
  SyncEdit(edtstopPrice, f.edtstopPrice);
  SyncEdit(edtcontractcode, f.edtcontractcode);
  SyncEdit(edtsecondcode, f.edtsecondcode);
  SyncEdit(edtnewCombineEntrustPrice, f.edtnewCombineEntrustPrice);
  SyncEdit(edtnewCombineEntrustAmount, f.edtnewCombineEntrustAmount);
  UpDownStopLossUp->setEnabled(f.edtnewCombineEntrustPrice.Enabled);
  UpDownStopLossDown->setEnabled(f.edtnewCombineEntrustPrice.Enabled);
  {
    // Unlike textEdited, dateChanged is also sent for changes made by code, so without the blocker
    // the copy would be written straight back to the model. The same goes for toggled below.
    const QSignalBlocker block(DateTimevaliddate);
    DateTimevaliddate->setDate(QDate(f.ValidDate / 10000, f.ValidDate / 100 % 100, f.ValidDate % 100));
    DateTimevaliddate->setEnabled(f.ValidDateEnabled);
  }
  {
    const QSignalBlocker block(chkEntrustHedge);
    chkEntrustHedge->setChecked(f.HedgeChecked);
    chkEntrustHedge->setEnabled(f.HedgeEnabled);
  }
  for (auto& [label, model] : labels_) {
    label->setText(Q(model->Caption));
    label->setEnabled(model->Enabled);
  }
  btnNewCombineEntrust->setEnabled(f.ConfirmEnabled);
  StatxHint->setText(Q(f.StatxHint));
  // An order answer's focus goes before the one the form's own checks asked for.
  if (QWidget* w = AnswerFocusWidget(std::exchange(answerState_.Focused, GeneralFormFocus::None))) {
    if (w->isEnabled()) w->setFocus();
    // The model's own wish is dropped along with it, or the next refresh would pull the focus away
    // again.
    form_.Focused = {};
  } else if (form_.Focused) {
    if (QWidget* w = WidgetOf(form_.Focused); w && w->isEnabled()) w->setFocus();
    form_.Focused = {};
  }
  refreshing_ = false;
}

}  // namespace deltrex
