/*
 * Builds the query page's controls and keeps them in step with a plain model. User edits go into
 * the model at once, clicks call the page rules or the host, and Render then writes the whole
 * model back to the controls. While Render runs, showing_ is set so that signals caused by its own
 * writes do not start another tab or statement choice. The password boxes work differently: they
 * are read only when the change is asked for.
 */
#include "analysis/trading/trade_query_page_widgets.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <utility>

#include "platform/fixed_font.h"

namespace zenterm {

namespace {

QString Q(const std::string& s) { return QString::fromUtf8(s.c_str()); }

template <typename T>
T* Named(QWidget* parent, const char* name) {
  T* widget = new T(parent);
  widget->setObjectName(name);
  return widget;
}

template <typename T>
T* Captioned(QWidget* parent, const char* name, const char* caption) {
  T* widget = Named<T>(parent, name);
  widget->setText(QString::fromUtf8(caption));
  return widget;
}

// A date field just wide enough for "yyyymmdd".
QLineEdit* DateField(QWidget* parent, const char* name) {
  // Eight zeros are measured in the field's own font, and 16 pixels are added for the frame and
  // margins.
  QLineEdit* edit = Named<QLineEdit>(parent, name);
  edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("00000000")) + 16);
  return edit;
}

// Setting a line edit's text moves its cursor to the end, so equal text is left alone and a Render
// does not disturb typing.
void SetText(QLineEdit* edit, const std::string& text) {
  if (edit->text() != Q(text)) edit->setText(Q(text));
}

// The colour has blue in its high byte and red in the low one, the reverse of a style sheet.
// 0x0000FF gives #ff0000, red, and 0xFF0000 gives #0000ff, blue.
QString Colour(std::uint32_t bgr) {
  return QString("color: #%1%2%3")
      .arg(bgr & 0xFF, 2, 16, QChar('0'))
      .arg((bgr >> 8) & 0xFF, 2, 16, QChar('0'))
      .arg((bgr >> 16) & 0xFF, 2, 16, QChar('0'));
}

}  // namespace

// The order matters: adding the first tab already makes it current, which no handler hears because
// Connect comes later. ChooseTab is last because it renders, and Render touches the controls of
// both panels.
QueryPageWidgets::QueryPageWidgets(QWidget* parent, QueryPageWidgetsHost& host) : host_(host) {
  // The page fills its place whatever size the trading panel gives it later.
  page = Named<QWidget>(parent, "QueryPage");
  if (parent) {
    auto* fill = new QVBoxLayout(parent);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(page);
  }
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);
  Tabs = Named<QTabBar>(page, "XPTabControl2Tabs");
  Tabs->setExpanding(false);
  // The position of a caption is the tab number handed to the rules, so this order must match
  // QueryTab.
  for (const char* t : {"资金状况", "结算单", "持仓明细", "历史成交", "交易统计", "出入金", "修改密码"})
    Tabs->addTab(QString::fromUtf8(t));
  column->addWidget(Tabs);
  BuildQueries(column);
  BuildPasswordPage(column);
  Connect();
  ChooseTab(kQueryFunds);
}

// Both radio buttons have Panel17 as parent, and Qt makes sibling radio buttons exclusive without
// a button group.
void QueryPageWidgets::BuildQueries(QVBoxLayout* column) {
  Panel17 = Named<QWidget>(page, "Panel17");
  auto* results = new QVBoxLayout(Panel17);
  results->setContentsMargins(4, 2, 4, 4);
  auto* dates = new QHBoxLayout;
  Label6 = Named<QLabel>(Panel17, "Label6");
  XPEdit3 = DateField(Panel17, "XPEdit3");
  Label16 = Named<QLabel>(Panel17, "Label16");
  XPEdit11 = DateField(Panel17, "XPEdit11");
  XPRadioButton6 = Captioned<QRadioButton>(Panel17, "XPRadioButton6", "日结单");
  XPRadioButton7 = Captioned<QRadioButton>(Panel17, "XPRadioButton7", "月结单");
  XPButton27 = Captioned<QPushButton>(Panel17, "XPButton27", "查询");
  XPButtonPrint = Captioned<QPushButton>(Panel17, "XPButtonPrint", "打印");
  XPButtonCFMMC = Captioned<QPushButton>(Panel17, "XPButtonCFMMC", "监控中心结算单");
  for (QWidget* w : std::initializer_list<QWidget*>{Label6, XPEdit3, Label16, XPEdit11, XPRadioButton6, XPRadioButton7,
                                                    XPButton27, XPButtonPrint, XPButtonCFMMC})
    dates->addWidget(w);
  dates->addStretch(1);
  Label6->setBuddy(XPEdit3);
  Label16->setBuddy(XPEdit11);
  results->addLayout(dates);
  Label22 = Named<QLabel>(Panel17, "Label22");
  results->addWidget(Label22);
  XPMemo3 = Named<QPlainTextEdit>(Panel17, "XPMemo3");
  XPMemo3->setReadOnly(true);
  // The statements and lists are laid out in columns of characters.
  XPMemo3->setFont(plat::FixedPitchFont(0));
  results->addWidget(XPMemo3, 1);
  column->addWidget(Panel17, 1);
}

void QueryPageWidgets::BuildPasswordPage(QVBoxLayout* column) {
  Panel15 = Named<QWidget>(page, "Panel15");
  auto* fields = new QGridLayout(Panel15);
  fields->setContentsMargins(4, 4, 4, 4);
  XPComboBox2 = Named<QComboBox>(Panel15, "XPComboBox2");
  // The index in the box becomes PasswordFields::kind, so 交易密码 must stay 0 and 资金密码 1.
  XPComboBox2->addItems({QString::fromUtf8("交易密码"), QString::fromUtf8("资金密码")});
  XPEdit8 = Named<QLineEdit>(Panel15, "XPEdit8");
  XPEdit9 = Named<QLineEdit>(Panel15, "XPEdit9");
  XPEdit10 = Named<QLineEdit>(Panel15, "XPEdit10");
  int row = 0;
  // The caption uses row before the field's line raises it, so both land in the same row. After
  // four pairs row is 4: the button goes there and row 5 takes the spare height.
  for (auto [text, field] : {std::pair<const char*, QWidget*>{"密码类型:", XPComboBox2}, {"当前密码:", XPEdit8},
                             {"新密码:", XPEdit9}, {"确认新密码:", XPEdit10}}) {
    auto* caption = Captioned<QLabel>(Panel15, "", text);
    caption->setBuddy(field);
    field->setMinimumWidth(120);
    fields->addWidget(caption, row, 0);
    fields->addWidget(field, row++, 1);
  }
  for (QLineEdit* e : {XPEdit8, XPEdit9, XPEdit10}) {
    e->setEchoMode(QLineEdit::Password);
    e->setMaxLength(40);
  }
  XPButton25 = Captioned<QPushButton>(Panel15, "XPButton25", "修改");
  fields->addWidget(XPButton25, row, 1, Qt::AlignLeft);
  fields->setColumnStretch(2, 1);
  fields->setRowStretch(row + 1, 1);
  column->addWidget(Panel15, 1);
}

// textEdited and clicked come from the user and not from setText or setChecked, so Render does not
// echo through them. The tab bar's currentChanged also fires for setCurrentIndex, which is why its
// handler must check showing_.
void QueryPageWidgets::Connect() {
  QObject::connect(Tabs, &QTabBar::currentChanged, [this](int index) {
    if (!showing_) ChooseTab(index);
  });
  QObject::connect(XPEdit3, &QLineEdit::textEdited, [this](const QString& t) { model.startDate = t.toStdString(); });
  QObject::connect(XPEdit11, &QLineEdit::textEdited, [this](const QString& t) { model.endDate = t.toStdString(); });
  for (auto [radio, monthly] : {std::pair{XPRadioButton6, false}, std::pair{XPRadioButton7, true}})
    QObject::connect(radio, &QRadioButton::clicked, [this, monthly = monthly] {
      if (showing_) return;
      ChooseStatementKind(model, monthly);
      Render();
    });
  // The model follows each keystroke in the date fields, so the query gets the dates as they stand
  // without reading the boxes.
  QObject::connect(XPButton27, &QPushButton::clicked, [this] { host_.RunQuery(tab, model); });
  QObject::connect(XPButtonPrint, &QPushButton::clicked, [this] { host_.PrintResult(model.result); });
  QObject::connect(XPButtonCFMMC, &QPushButton::clicked, [this] {
    // The library is asked first, as the argument, and its result then decides the hint that
    // Render shows.
    CfmmcQueried(model, host_.QueryCfmmc());
    Render();
  });
  QObject::connect(XPButton25, &QPushButton::clicked, [this] { ChangePassword(); });
}

QueryPageWidgets::~QueryPageWidgets() {
  // The password fields' copies go with the page.
  password.current.assign(password.current.size(), '\0');
  password.fresh.assign(password.fresh.size(), '\0');
  password.repeat.assign(password.repeat.size(), '\0');
}

// tab is set before Render, which moves the tab bar to it. When called from code, the bar follows
// under showing_, so the choice is not made twice.
void QueryPageWidgets::ChooseTab(int index) {
  tab = index;
  PrepareQueryTab(model, index, host_.TradeDate(), host_.HasCfmmc());
  Render();
}

int QueryPageWidgets::ChangePassword() {
  // The boxes are copied into password here because Render writes password over whatever they
  // hold. The check may change the fields, and the Render after it shows what it left. The result
  // is -1 when the fields stopped the change.
  password.kind = XPComboBox2->currentIndex();
  password.current = XPEdit8->text().toStdString();
  password.fresh = XPEdit9->text().toStdString();
  password.repeat = XPEdit10->text().toStdString();
  const int result = ChangePasswordFromPage(password, host_.Table(), host_);
  Render();
  return result;
}

// Writes every control from the model, with showing_ raised throughout. It must be called after
// each change to the model, since nothing watches the model itself.
void QueryPageWidgets::Render() {
  showing_ = true;
  if (Tabs->currentIndex() != tab) Tabs->setCurrentIndex(tab);
  Panel17->setVisible(!model.passwordPage);
  Panel15->setVisible(model.passwordPage);
  Label6->setText(Q(model.label6));
  Label16->setText(Q(model.label16));
  SetText(XPEdit3, model.startDate);
  SetText(XPEdit11, model.endDate);
  for (QWidget* w : {static_cast<QWidget*>(Label6), static_cast<QWidget*>(XPEdit3)}) w->setVisible(model.startShown);
  for (QWidget* w : {static_cast<QWidget*>(Label16), static_cast<QWidget*>(XPEdit11)}) w->setVisible(model.endShown);
  XPRadioButton6->setVisible(model.radiosShown);
  XPRadioButton7->setVisible(model.radiosShown);
  XPButtonCFMMC->setVisible(model.cfmmcShown);
  // Qt does not let the checked button of an exclusive pair be unchecked directly. Going from
  // daily to monthly, the first line has no effect and the second checks 月结单, which releases 日结单.
  XPRadioButton6->setChecked(!model.monthly);
  XPRadioButton7->setChecked(model.monthly);
  Label22->setText(Q(model.hint));
  Label22->setStyleSheet(Colour(model.hintColor));
  if (XPMemo3->toPlainText() != Q(model.result)) XPMemo3->setPlainText(Q(model.result));
  SetText(XPEdit8, password.current);
  SetText(XPEdit9, password.fresh);
  SetText(XPEdit10, password.repeat);
  showing_ = false;
}

}  // namespace zenterm
