/*
 * Shows an order ticket and an order log page as Qt widgets over one shared session model. A
 * user's change is written to the model, usually passed to the ticket's handler, and Refresh then
 * copies the model back over the widgets, so whatever the handler altered appears too. Refresh
 * sets `refreshing_` while it works, and the signal handlers that store input test it, so the
 * program's own updates are not taken for typing. The widgets and `fieldRows_` must exist before
 * signals are connected, checks registered or Refresh run, which fixes the order of the
 * constructor's steps. The log page is separate: it turns the picked date into a number, runs the
 * query and lists the lines left in the model.
 */
#include "onlinetrade/entrust/ticket_view.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <tuple>

#include "onlinetrade/protocol/session.h"
#include "onlinetrade/widgets/input_fields.h"
#include "platform/text.h"
#include "platform/date_picker.h"

namespace deltrex {
namespace {

// Model text is GBK and passes through UTF-8 on its way to a QString. The captions written in this
// file are UTF-8 already and go through `fromUtf8` instead; sending them through here would garble
// them.
QString Q(std::string_view gbk) { return QString::fromStdString(plat::GbkToUtf8(gbk)); }
// The way back: whatever the user types must pass through here before it is stored in the model,
// or Refresh would decode it wrongly and see a difference each time.
std::string G(const QString& s) { return plat::Utf8ToGbk(s.toStdString()); }

// Values without a case of their own are drawn black.
QColor ColorOf(TextColor c) {
  switch (c) {
    case TextColor::Red: return QColor(128, 0, 0);
    case TextColor::Green: return QColor(0, 128, 0);
    case TextColor::Blue: return QColor(0, 0, 255);
    default: return QColor(0, 0, 0);
  }
}

// The list is rebuilt only when the count or an entry differs. With the same two entries on both
// sides the box is left alone; with two in the box and one in the model, `same` starts false and
// the comparison loop is skipped.
void SetCombo(QComboBox* box, const SessionModel::Control& c) {
  QStringList items;
  for (const std::string& i : c.Items) items << Q(i);
  bool same = box->count() == items.size();
  for (int i = 0; same && i < items.size(); ++i) same = box->itemText(i) == items[i];
  if (!same) {
    box->clear();
    box->addItems(items);
  }
  // Has to follow the rebuild, because `clear` and `addItems` move the current index themselves.
  // An index of -1 leaves nothing selected.
  box->setCurrentIndex(c.ItemIndex);
}

}  // namespace

NormalTicketView::NormalTicketView(NormalTicket& ticket, AnswerContext& context, InputFieldRegistry* registry,
                                   QWidget* parent)
    : QWidget(parent), ticket_(ticket), c_(context), registry_(registry) {
  setObjectName("TabsNormalEntrust");
  auto* grid = new QGridLayout(this);
  BuildFields(grid);
  BuildHintPanel(grid);
  BuildAcrossPanel(grid);
  ConnectFields();
  if (registry_) RegisterChecks();
  Refresh();
}

// The helper `row` takes two widgets: `w` goes into the grid and `input` is remembered as the
// field's widget. They differ for amount and price, where `w` is the box holding the edit and its
// arrows. The hedge box has no row, so looking it up by field finds nothing.
void NormalTicketView::BuildFields(QGridLayout* grid) {
  // The field labels are kept by their field so that the window can place them.
  auto row = [&](const char* caption, QWidget* w, QWidget* input, int r, const TicketField& field) {
    auto* label = new QLabel(QString::fromUtf8(caption), this);
    fieldRows_.push_back({field, input, label});
    grid->addWidget(label, r, 0);
    grid->addWidget(w, r, 1);
  };
  ComboBoxNormalEntrustCode = new QComboBox(this);
  // Being editable gives the combo a line edit; ConnectFields and Refresh both rely on
  // `lineEdit()` not being null.
  ComboBoxNormalEntrustCode->setEditable(true);
  ComboBoxNormalEntrustBs = new QComboBox(this);
  ComboBoxNormalEntrustHd = new QComboBox(this);
  EdtNormalEntrustAmount = new QLineEdit(this);
  EdtNormalEntrustPrice = new QLineEdit(this);
  chkEntrustHedge = new QCheckBox(QString::fromUtf8("套保"), this);
  BtnNormalEntrust = new QPushButton(QString::fromUtf8("确认"), this);
  BrnNormalEntrustCancel = new QPushButton(QString::fromUtf8("取消"), this);
  ComboBoxNormalEntrustCode->setObjectName("ComboBoxNormalEntrustCode");
  ComboBoxNormalEntrustBs->setObjectName("ComboBoxNormalEntrustBs");
  ComboBoxNormalEntrustHd->setObjectName("ComboBoxNormalEntrustHd");
  EdtNormalEntrustAmount->setObjectName("EdtNormalEntrustAmount");
  EdtNormalEntrustPrice->setObjectName("EdtNormalEntrustPrice");
  chkEntrustHedge->setObjectName("chkEntrustHedge");
  BtnNormalEntrust->setObjectName("BtnNormalEntrust");
  BrnNormalEntrustCancel->setObjectName("BrnNormalEntrustCancel");

  row("合约", ComboBoxNormalEntrustCode, ComboBoxNormalEntrustCode, 0, ticket::Code);
  row("买卖", ComboBoxNormalEntrustBs, ComboBoxNormalEntrustBs, 1, ticket::Side);
  row("开平", ComboBoxNormalEntrustHd, ComboBoxNormalEntrustHd, 2, ticket::OpenClose);
  row("手数", Stepper("UpDownAmount", EdtNormalEntrustAmount, [this](bool up) { ticket_.UpDownAmountClick(up); }),
      EdtNormalEntrustAmount, 3, ticket::Amount);
  row("价格", Stepper("UpDownPrice", EdtNormalEntrustPrice, [this](bool up) { ticket_.UpDownPriceClick(up); }),
      EdtNormalEntrustPrice, 4, ticket::Price);
  // Works only after the price row has been added, since FieldLabel searches `fieldRows_`. Refresh
  // later replaces this caption when the model names a price mode.
  FieldLabel(ticket::Price)->setObjectName("StaticTextPrice");   // shows the price mode
  grid->addWidget(chkEntrustHedge, 5, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(BtnNormalEntrust);
  buttons->addWidget(BrnNormalEntrustCancel);
  grid->addLayout(buttons, 6, 0, 1, 2);
}

// The edit with its up and down arrows stacked at its right edge.
QWidget* NormalTicketView::Stepper(const char* name, QLineEdit* edit, std::function<void(bool)> click) {
  // The edit was created as a child of the view; adding it to this box's layout makes the box its
  // parent. The pointers in `fieldRows_` still name the edit itself.
  auto* box = new QWidget(this);
  box->setObjectName(name);
  MarkFieldBox(box);   // the edit stays one of the ticket's fields for the checks
  auto* h = new QHBoxLayout(box);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(0);
  h->addWidget(edit);
  auto* arrows = new QVBoxLayout;   // stacked at the edit's right edge, one button wide
  arrows->setSpacing(0);
  h->addLayout(arrows);
  // The order of the two values puts the up arrow above the down arrow.
  for (bool up : {true, false}) {
    auto* b = new QToolButton(box);
    b->setArrowType(up ? Qt::UpArrow : Qt::DownArrow);
    // The callback is captured by value because it is used long after this function has returned.
    // Refresh follows, as the click changes the model and not the edit.
    connect(b, &QToolButton::clicked, this, [this, click, up] {
      click(up);
      Refresh();
    });
    // Ignoring the height hint lets the two buttons share the edit's height instead of making the
    // row taller.
    b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);
    arrows->addWidget(b);
  }
  return box;
}

void NormalTicketView::BuildHintPanel(QGridLayout* grid) {
  // The contract's figures sit in their own hint panel, placed with the fields.
  auto* hint = new QWidget(this);
  hint->setObjectName("pnlHintH");
  hintPanel = hint;
  auto* hintGrid = new QGridLayout(hint);
  hintGrid->setContentsMargins(0, 0, 0, 0);
  grid->addWidget(hint, 7, 0, 1, 2);
  hintGrid->setVerticalSpacing(1);   // every row fits beside the upright ticket's fixed height
  // `state` is a reference into the model whose address AddLabel keeps, so it must be bound to the
  // model's own control and never to a temporary copy.
  struct Figure {
    const char *name, *caption;
    ControlState& state;
    int row, column;
  };
  SessionModel& m = c_.model;
  TicketModel& t = m.ticket;
  // Each best price shares its row with its amount.
  for (const Figure& f : std::initializer_list<Figure>{{"lblAccount", "交易码", m.agent.orderPageAccount, 0, 0},
                                                       {"lblDownLimited", "跌停价", t.normal.downLimit, 1, 0},
                                                       {"lblUpLimited", "涨停价", t.normal.upLimit, 2, 0},
                                                       {"lblEnableBala", "可用金", m.agent.orderPageAvailable, 3, 0},
                                                       {"lblMaxAmount", "实际可下单量", t.normal.maxAmount, 4, 0},
                                                       {"lblenableMaxAmount", "最大可下单量", t.normal.maxOrderAmount, 5, 0},
                                                       {"lblNormalBuyPrice", "买价", t.normal.bidPrice, 6, 0},
                                                       {"lblNormalBuyAmounmt", "买量", t.normal.bidVolume, 6, 2},
                                                       {"lblNormalSalePrice", "卖价", t.normal.askPrice, 7, 0},
                                                       {"lblNormalSaleAmount", "卖量", t.normal.askVolume, 7, 2},
                                                       {"lblLastPrice", "最新价", t.normal.lastPrice, 8, 0}}) {
    // A caption takes `column` and its value the next one. In row 6 the buy price uses columns 0
    // and 1 and the buy amount 2 and 3. A figure alone in its row lets the value span columns 1 to
    // 3.
    hintGrid->addWidget(new QLabel(QString::fromUtf8(f.caption), hint), f.row, f.column);
    hintGrid->addWidget(AddLabel(f.name, f.state), f.row, f.column + 1, 1,
                        f.column == 0 && f.row != 6 && f.row != 7 ? 3 : 1);
  }
  // Row 9 is the first one after the figures in rows 0 to 8, so it takes up the spare height. A
  // figure added at the bottom must move this index too.
  hintGrid->setRowStretch(9, 1);   // the rows stay together at the top
}

// These labels read their own controls under `bar`, not those of the upright panel. Both sets end
// up in `labels_`, so Refresh keeps them filled whether or not their panel is showing.
void NormalTicketView::BuildAcrossPanel(QGridLayout* grid) {
  TicketModel& t = c_.model.ticket;
  // The horizontal style's hint panel: one row of the same figures above the order tabs.
  auto* across = new QWidget(this);
  across->setObjectName("pnlHintV");
  acrossPanel = across;
  auto* figures = new QHBoxLayout(across);
  figures->setContentsMargins(0, 0, 0, 0);
  for (auto [name, caption, state] : std::initializer_list<std::tuple<const char*, const char*, ControlState*>>{
           {"StatAccount", "交易码", &t.normal.bar.account},
           {"StatEnableBala", "可用金", &t.normal.bar.available},
           {"StatLastPrice", "最新价", &t.normal.bar.lastPrice},
           {"StatUpDownLimited", "停板价", &t.normal.bar.limits},
           {"StatMaxAmount", "最大量", &t.normal.bar.maxAmount}}) {
    figures->addWidget(new QLabel(QString::fromUtf8(caption), across));
    QLabel* value = AddLabel(name, *state);
    // Keeps a column from collapsing while its value is empty or short.
    value->setMinimumWidth(60);
    figures->addWidget(value);
    figures->addSpacing(8);
  }
  figures->addStretch(1);
  grid->addWidget(across, 8, 0, 1, 2);
  across->hide();   // the arrangement shows it in the horizontal style

}

void NormalTicketView::ConnectFields() {
  // `editTextChanged` also fires when the program sets the text, so the `refreshing_` test in
  // Edited matters here. `textEdited`, used for the two edits below, reports the user's changes
  // alone.
  connect(ComboBoxNormalEntrustCode, &QComboBox::editTextChanged, this,
          [this](const QString& t) { Edited(ticket::Code, t); });
  connect(EdtNormalEntrustAmount, &QLineEdit::textEdited, this, [this](const QString& t) { Edited(ticket::Amount, t); });
  connect(EdtNormalEntrustPrice, &QLineEdit::textEdited, this, [this](const QString& t) {
    if (refreshing_) return;
    // Typing a price just stores the text and marks it as typed. Unlike code and amount, it calls
    // no ticket handler and no Refresh.
    c_.model.ticket.normal.price.Text = G(t);
    c_.state.NormalPriceTyped = true;
  });
  for (auto [box, field] :
       {std::pair{ComboBoxNormalEntrustBs, ticket::Side}, {ComboBoxNormalEntrustHd, ticket::OpenClose}})
    connect(box, &QComboBox::currentIndexChanged, this, [this, field = field](int i) {
      // Rebuilding the list in SetCombo fires this signal with passing indexes, such as -1 after
      // `clear`. Without the test they would overwrite the model's selection.
      if (refreshing_) return;
      c_.model.ticket[field].ItemIndex = i;
      ticket_.ComboBoxNormalEntrustCodeChange(field);
      Refresh();
    });
  // `toggled` fires for `setChecked` in Refresh as well, hence the test.
  connect(chkEntrustHedge, &QCheckBox::toggled, this, [this](bool on) {
    if (!refreshing_) c_.model.ticket.normal.hedge.Checked = on;
  });
  connect(BtnNormalEntrust, &QPushButton::clicked, this, [this] {
    ticket_.BtnNormalEntrustClick(true);
    Refresh();
  });
  connect(BrnNormalEntrustCancel, &QPushButton::clicked, this, [this] {
    ticket_.BrnNormalEntrustCancelClick();
    Refresh();
  });
  connect(ComboBoxNormalEntrustCode->lineEdit(), &QLineEdit::returnPressed, this, [this] {
    ticket_.CodeEnterPressed();
    Refresh();
  });
  // The filter sees these widgets' focus changes, which drive Entered, the price focus flag and
  // the open/close exit call. The button below is watched for its Enter key.
  for (QWidget* w : {static_cast<QWidget*>(ComboBoxNormalEntrustCode), static_cast<QWidget*>(ComboBoxNormalEntrustBs),
                     static_cast<QWidget*>(ComboBoxNormalEntrustHd), static_cast<QWidget*>(EdtNormalEntrustAmount),
                     static_cast<QWidget*>(EdtNormalEntrustPrice)})
    w->installEventFilter(this);
  BtnNormalEntrust->installEventFilter(this);

}

// Each check answers through `ok` and is followed by Refresh, so anything it wrote to the model
// shows at once. Side and open/close have no check of their own here.
void NormalTicketView::RegisterChecks() {
  registry_->RegisterInputField(ticket::FormKey, ComboBoxNormalEntrustCode, [this](QWidget*, bool& ok) {
    ticket_.ValidateNormalEntrustCode(ok);
    Refresh();
  });
  registry_->RegisterInputField(ticket::FormKey, EdtNormalEntrustAmount, [this](QWidget*, bool& ok) {
    ticket_.ValidateNormalEntrustSide(ok);
    Refresh();
  });
  registry_->RegisterInputField(ticket::FormKey, EdtNormalEntrustPrice, [this](QWidget* sender, bool& ok) {
    // The check may be run with another widget as sender, and the ticket is told whether the price
    // edit itself was the cause.
    ticket_.CheckNormalEntrustPrice(sender == EdtNormalEntrustPrice ? NormalTicket::PriceSender::PriceEdit
                                                                    : NormalTicket::PriceSender::OtherField,
                                     ok);
    Refresh();
  });
}

QLabel* NormalTicketView::FieldLabel(const TicketField& field) const {
  for (const FieldRow& r : fieldRows_)
    if (r.field == field) return r.label;
  return nullptr;
}

QWidget* NormalTicketView::FieldWidget(const TicketField& field) const {
  for (const FieldRow& r : fieldRows_)
    if (r.field == field) return r.widget;
  return nullptr;
}

// Turns a reference to a model control, as held in `Focused` and in the change marks, into its
// widget. Each row's control is wrapped as a ModelField and compared; a control without a row,
// such as the hedge box, gives null.
QWidget* NormalTicketView::WidgetOf(ModelField field) const {
  for (const FieldRow& r : fieldRows_)
    if (field == ModelField(c_.model.ticket[r.field])) return r.widget;
  return nullptr;
}

// Stores the address of `state`, not its text, so the control must stay where it is for as long as
// the view lives. The label's parent becomes the panel once it is added to that panel's layout.
QLabel* NormalTicketView::AddLabel(const char* name, const ControlState& state) {
  auto* l = new QLabel(this);
  l->setObjectName(name);
  labels_.emplace_back(l, &state);
  return l;
}

// The text must be in the model before the handler runs, because the handler is given just the
// field. Refresh then shows the text as the handler left it.
void NormalTicketView::Edited(const TicketField& field, const QString& text) {
  if (refreshing_) return;
  c_.model.ticket[field].Text = G(text);
  ticket_.ComboBoxNormalEntrustCodeChange(field);
  Refresh();
}

// A call arriving while one is under way returns at once, so a signal raised by a widget update
// cannot start a second pass.
void NormalTicketView::Refresh() {
  if (refreshing_) return;
  refreshing_ = true;
  SessionModel& m = c_.model;
  // Despite its name this copies state and colour, not text. Inputs draw with the palette's Text
  // role and labels with WindowText, so the colour is set under two roles.
  auto text = [&](QWidget* w, const TicketField& field) {
    const SessionModel::Control& c = m.ticket[field];
    w->setEnabled(c.Enabled);
    w->setVisible(c.Visible);
    QPalette p = w->palette();
    p.setColor(QPalette::Text, ColorOf(c.Color));
    w->setPalette(p);
    // The caption beside a field wears the field's colour (the side's colour after a side change).
    if (QLabel* label = FieldLabel(field)) {
      QPalette lp = label->palette();
      lp.setColor(QPalette::WindowText, ColorOf(c.Color));
      label->setPalette(lp);
    }
  };
  // A selection asked for by a handler is made once; the timer's refreshes leave the user's own.
  auto selectOnce = [](QLineEdit* edit, SessionModel::Control& c) {
    if (!c.TextSelected) return;
    // Cleared before the selection is made, so the next timer refresh does not select again over
    // what the user is typing.
    c.TextSelected = false;
    if (edit) edit->selectAll();
  };
  SessionModel::Control& code = m.ticket.normal.code;
  // Text is set only when it differs. Setting it moves the cursor to the end, which would disturb
  // someone editing in the middle on each timer refresh.
  if (ComboBoxNormalEntrustCode->currentText() != Q(code.Text)) {
    if (code.Text.empty()) {
      // A ticket emptied by the program is no typed code to judge at once (that would only
      // say it is empty); the code is checked again when a later field is entered.
      const QSignalBlocker quiet(ComboBoxNormalEntrustCode);
      ComboBoxNormalEntrustCode->setEditText(QString());
      // The blocker silences the combo's own signals, so the registry is told of the change
      // directly.
      if (registry_) registry_->InputFieldChanged(ticket::FormKey, ComboBoxNormalEntrustCode);
    } else {
      ComboBoxNormalEntrustCode->setEditText(Q(code.Text));
    }
  }
  // Comes after the text is set, since replacing the text drops a selection.
  selectOnce(ComboBoxNormalEntrustCode->lineEdit(), code);
  text(ComboBoxNormalEntrustCode, ticket::Code);
  SetCombo(ComboBoxNormalEntrustBs, m.ticket.normal.side);
  text(ComboBoxNormalEntrustBs, ticket::Side);
  SetCombo(ComboBoxNormalEntrustHd, m.ticket.normal.openClose);
  text(ComboBoxNormalEntrustHd, ticket::OpenClose);
  for (auto [edit, field] :
       {std::pair{EdtNormalEntrustAmount, ticket::Amount}, {EdtNormalEntrustPrice, ticket::Price}}) {
    SessionModel::Control& c = m.ticket[field];
    if (edit->text() != Q(c.Text)) edit->setText(Q(c.Text));
    selectOnce(edit, c);
    text(edit, field);
  }
  const SessionModel::Control& price = m.ticket.normal.price;
  EdtNormalEntrustPrice->setToolTip(price.ShowHint ? Q(price.Hint) : QString());
  // An empty mode leaves the caption as it stands.
  if (const std::string& mode = m.ticket.normal.priceMode.Text; !mode.empty())
    FieldLabel(ticket::Price)->setText(Q(mode));
  const SessionModel::Control& hedge = m.ticket.normal.hedge;
  chkEntrustHedge->setChecked(hedge.Checked);
  chkEntrustHedge->setEnabled(hedge.Enabled);
  chkEntrustHedge->setVisible(hedge.Visible);
  // Follows a flag in the shared state, unlike the fields, which carry their own Enabled value.
  BtnNormalEntrust->setEnabled(c_.state.CanPlaceNormalOrder);
  for (auto [label, state] : labels_) label->setText(Q(state->Text));
  if (registry_) {
    // Takes out this ticket's marks and leaves those of other views in place. A mark whose control
    // has no widget here is dropped as well. Without a registry the marks are not touched.
    auto& marks = m.ChangedMarks;
    for (auto it = marks.begin(); it != marks.end();) {
      if (it->first != TradeView::NormalTicket) {
        ++it;
        continue;
      }
      if (QWidget* w = WidgetOf(it->second)) registry_->InputFieldChanged(ticket::FormKey, w);
      // `erase` returns the next entry; advancing as well would skip one.
      it = marks.erase(it);
    }
  }
  // A focus request is carried out once, when the ticket is on screen; after that the focus is
  // the user's (the timer refreshes five times a second).
  if (QWidget* w = WidgetOf(m.Focused); w && isVisible()) {
    // A disabled widget gets no focus, yet the request is still used up. While the ticket is
    // hidden the request stays for a later Refresh, and one for a control outside this ticket is
    // left alone.
    if (w->isEnabled()) w->setFocus();
    m.Focused = {};
  }
  // Reset last, so that a FocusIn delivered during `setFocus` does not run Entered.
  refreshing_ = false;
}

bool NormalTicketView::eventFilter(QObject* watched, QEvent* event) {
  // Enter on the focused order button places the order, as a click does.
  if (watched == BtnNormalEntrust && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Enter with Shift, Alt or Ctrl goes on to normal handling. The keypad's Enter counts, as its
    // keypad modifier is not in this mask.
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
        !(key->modifiers() & (Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier))) {
      // The key is swallowed even when the button is disabled, so no other handler acts on it.
      if (BtnNormalEntrust->isEnabled()) BtnNormalEntrust->click();
      return true;
    }
  }
  // The flag is set before Entered runs, so the ticket already sees the new state when the field
  // is entered.
  if (watched == EdtNormalEntrustPrice && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
    c_.state.NormalPriceInField = event->type() == QEvent::FocusIn;
  if (event->type() == QEvent::FocusIn && !refreshing_) Entered(watched);
  if (event->type() == QEvent::FocusOut && watched == ComboBoxNormalEntrustHd) ticket_.ComboBoxNormalEntrustHdExit();
  return QWidget::eventFilter(watched, event);
}

// Focus on the order button also arrives here; it matches no row, so just the Refresh takes place.
void NormalTicketView::Entered(QObject* watched) {
  for (const FieldRow& r : fieldRows_)
    if (r.widget == watched) {
      ticket_.ComboBoxNormalEntrustCodeEnter(r.field);
      break;
    }
  Refresh();
}

OrderLogPage::OrderLogPage(AnswerContext& context, QWidget* parent) : QWidget(parent), c_(context) {
  setObjectName("tsSeeOperator");
  auto* v = new QVBoxLayout(this);
  auto* h = new QHBoxLayout;
  h->addWidget(new QLabel(QString::fromUtf8("查询日期："), this));
  // Logs are named by the server's trading day; none is written for a later one.
  const int day = TradingDay(c_.op, c_.host.Today());
  // Splits a number of the form year, month, day: 20310704 gives 2031, then 203107 % 100 = 7, then
  // 4.
  const QDate tradeDay(day / 10000, day / 100 % 100, day % 100);
  DateTimePickerOrderLog = plat::NewDatePicker(tradeDay, this);
  DateTimePickerOrderLog->setMaximumDate(tradeDay);
  DateTimePickerOrderLog->setObjectName("DateTimePickerOrderLog");
  h->addWidget(DateTimePickerOrderLog);
  BitBtnQueryOrderLog = new QPushButton(QString::fromUtf8("查询"), this);
  BitBtnQueryOrderLog->setObjectName("BitBtnQueryOrderLog");
  h->addWidget(BitBtnQueryOrderLog);
  h->addStretch();
  v->addLayout(h);
  mmoOrder = new QPlainTextEdit(this);
  mmoOrder->setObjectName("mmoOrder");
  mmoOrder->setReadOnly(true);
  v->addWidget(mmoOrder);
  connect(BitBtnQueryOrderLog, &QPushButton::clicked, this, [this] { BitBtnQueryOrderLogClick(); });
}

// The date is packed the opposite way to the constructor: 2031 * 10000 + 7 * 100 + 4 = 20310704.
void OrderLogPage::BitBtnQueryOrderLogClick() {
  QDate d = DateTimePickerOrderLog->date();
  int day = d.year() * 10000 + d.month() * 100 + d.day();
  // The qualifier is needed: inside the class the plain name finds this method, which hides the
  // free function. The result is read from the model's log items below.
  deltrex::BitBtnQueryOrderLogClick(c_.model, c_.host, c_.state.ProgramDir, c_.op.ClientNo, day);
  // Emptied first, so lines of an earlier query do not remain when the new one yields none.
  mmoOrder->clear();
  for (const std::string& line : c_.model.ticket.orders.log.Items) mmoOrder->appendPlainText(Q(line));
}

}  // namespace deltrex
