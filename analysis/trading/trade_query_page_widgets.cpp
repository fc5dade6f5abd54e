#include "analysis/trading/trade_query_page_widgets.h"

namespace zenterm {

namespace {

QString Q(const std::string& s) { return QString::fromUtf8(s.c_str()); }

template <typename T>
T* Named(QWidget* parent, const char* name, int x, int y, int w, int h) {
  T* widget = new T(parent);
  widget->setObjectName(name);
  widget->setGeometry(x, y, w, h);
  return widget;
}

void SetText(QLineEdit* edit, const std::string& text) {
  if (edit->text() != Q(text)) edit->setText(Q(text));
}

QString Colour(std::uint32_t bgr) {
  return QString("color: #%1%2%3")
      .arg(bgr & 0xFF, 2, 16, QChar('0'))
      .arg((bgr >> 8) & 0xFF, 2, 16, QChar('0'))
      .arg((bgr >> 16) & 0xFF, 2, 16, QChar('0'));
}

}  // namespace

QueryPageWidgets::QueryPageWidgets(QWidget* parent, QueryPageWidgetsHost& host) : host_(host) {
  page = Named<QWidget>(parent, "QueryPage", 0, 0, parent ? parent->width() : 600, parent ? parent->height() : 200);
  Tabs = Named<QTabBar>(page, "XPTabControl2Tabs", 0, 0, 600, 24);
  for (const char* t : {"资金状况", "结算单", "持仓明细", "历史成交", "交易统计", "出入金", "修改密码"})
    Tabs->addTab(QString::fromUtf8(t));
  Panel17 = Named<QWidget>(page, "Panel17", 0, 26, 600, 174);
  Label6 = Named<QLabel>(Panel17, "Label6", 4, 4, 64, 22);
  XPEdit3 = Named<QLineEdit>(Panel17, "XPEdit3", 70, 4, 80, 22);
  Label16 = Named<QLabel>(Panel17, "Label16", 156, 4, 64, 22);
  XPEdit11 = Named<QLineEdit>(Panel17, "XPEdit11", 222, 4, 80, 22);
  XPRadioButton6 = Named<QRadioButton>(Panel17, "XPRadioButton6", 308, 4, 64, 22);
  XPRadioButton6->setText(QString::fromUtf8("日结单"));
  XPRadioButton7 = Named<QRadioButton>(Panel17, "XPRadioButton7", 374, 4, 64, 22);
  XPRadioButton7->setText(QString::fromUtf8("月结单"));
  XPButton27 = Named<QPushButton>(Panel17, "XPButton27", 444, 4, 56, 24);
  XPButton27->setText(QString::fromUtf8("查询"));
  XPButtonPrint = Named<QPushButton>(Panel17, "XPButtonPrint", 504, 4, 56, 24);
  XPButtonPrint->setText(QString::fromUtf8("打印"));
  Label22 = Named<QLabel>(Panel17, "Label22", 4, 30, 560, 20);
  XPMemo3 = Named<QPlainTextEdit>(Panel17, "XPMemo3", 4, 52, 590, 118);
  XPMemo3->setReadOnly(true);

  Panel15 = Named<QWidget>(page, "Panel15", 0, 26, 600, 174);
  auto caption = [this](const char* text, int y) {
    auto* l = Named<QLabel>(Panel15, "", 4, y, 80, 22);
    l->setText(QString::fromUtf8(text));
  };
  caption("密码类型:", 4);
  XPComboBox2 = Named<QComboBox>(Panel15, "XPComboBox2", 90, 4, 100, 22);
  XPComboBox2->addItems({QString::fromUtf8("交易密码"), QString::fromUtf8("资金密码")});
  caption("当前密码:", 30);
  XPEdit8 = Named<QLineEdit>(Panel15, "XPEdit8", 90, 30, 100, 22);
  caption("新密码:", 56);
  XPEdit9 = Named<QLineEdit>(Panel15, "XPEdit9", 90, 56, 100, 22);
  caption("确认新密码:", 82);
  XPEdit10 = Named<QLineEdit>(Panel15, "XPEdit10", 90, 82, 100, 22);
  for (QLineEdit* e : {XPEdit8, XPEdit9, XPEdit10}) e->setEchoMode(QLineEdit::Password);
  XPButton25 = Named<QPushButton>(Panel15, "XPButton25", 90, 110, 64, 24);
  XPButton25->setText(QString::fromUtf8("修改"));

  QObject::connect(Tabs, &QTabBar::currentChanged, [this](int index) {
    if (!showing_) ChooseTab(index);
  });
  QObject::connect(XPEdit3, &QLineEdit::textEdited, [this](const QString& t) { model.startDate = t.toStdString(); });
  QObject::connect(XPEdit11, &QLineEdit::textEdited, [this](const QString& t) { model.endDate = t.toStdString(); });
  for (auto [radio, monthly] : {std::pair{XPRadioButton6, false}, std::pair{XPRadioButton7, true}})
    QObject::connect(radio, &QRadioButton::clicked, [this, monthly] {
      if (showing_) return;
      ChooseStatementKind(model, monthly);
      Render();
    });
  QObject::connect(XPButton27, &QPushButton::clicked, [this] { host_.RunQuery(tab, model); });
  QObject::connect(XPButtonPrint, &QPushButton::clicked, [this] { host_.PrintResult(model.result); });
  QObject::connect(XPButton25, &QPushButton::clicked, [this] { ChangePassword(); });
  ChooseTab(kQueryFunds);
}

QueryPageWidgets::~QueryPageWidgets() {
  // The password fields' copies go with the page.
  password.current.assign(password.current.size(), '\0');
  password.fresh.assign(password.fresh.size(), '\0');
  password.repeat.assign(password.repeat.size(), '\0');
}

void QueryPageWidgets::ChooseTab(int index) {
  tab = index;
  PrepareQueryTab(model, index, host_.TradeDate(), host_.HasCfmmc());
  Render();
}

int QueryPageWidgets::ChangePassword() {
  password.kind = XPComboBox2->currentIndex();
  password.current = XPEdit8->text().toStdString();
  password.fresh = XPEdit9->text().toStdString();
  password.repeat = XPEdit10->text().toStdString();
  const int result = ChangePasswordFromPage(password, host_);
  Render();
  return result;
}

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
