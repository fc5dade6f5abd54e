#include "analysis/trading/trade_order_panel_view.h"

#include "analysis/trading/contract_table.h"

namespace zenterm {

namespace {

template <typename T>
T* Make(QWidget* parent, const char* name, int x, int y, int w, int h) {
  T* widget = new T(parent);
  widget->setObjectName(name);
  widget->setGeometry(x, y, w, h);
  return widget;
}

QPushButton* Button(QWidget* parent, const char* name, const char* caption, int x, int y, int w = 64) {
  QPushButton* b = Make<QPushButton>(parent, name, x, y, w, 24);
  b->setText(QString::fromUtf8(caption));
  return b;
}

QLabel* Caption(QWidget* parent, const char* text, int x, int y) {
  QLabel* l = Make<QLabel>(parent, "", x, y, 40, 22);
  l->setText(QString::fromUtf8(text));
  return l;
}

void SetText(QLineEdit* edit, const std::string& text) {
  const QString t = QString::fromUtf8(text.c_str());
  if (edit->text() != t) edit->setText(t);
}

void SetBox(QComboBox* box, const OrderEntryValues& v) {
  const QString t = QString::fromUtf8(v.contract.c_str());
  if (box->currentText() != t) box->setEditText(t);
  if (box->lineEdit() && box->hasFocus()) box->lineEdit()->setCursorPosition(v.caret);
}

}  // namespace

OrderPanelView::OrderPanelView(QWidget* p, QWidget* s) {
  Caption(p, "合约", 4, 4);
  ComboBox1 = Make<QComboBox>(p, "ComboBox1", 44, 4, 96, 22);
  ComboBox1->setEditable(true);
  Caption(p, "手数", 4, 30);
  XPEdit1 = Make<QLineEdit>(p, "XPEdit1", 44, 30, 96, 22);
  Caption(p, "类型", 4, 56);
  ComboBox5 = Make<QComboBox>(p, "ComboBox5", 44, 56, 96, 22);
  ComboBox5->addItems({QString::fromUtf8("1.限价"), QString::fromUtf8("3.市价")});
  Caption(p, "价格", 4, 82);
  XPEdit2 = Make<QLineEdit>(p, "XPEdit2", 44, 82, 96, 22);
  Caption(p, "买价:", 150, 4);
  Label36 = Make<QLabel>(p, "Label36", 190, 4, 70, 22);
  Caption(p, "卖价:", 150, 30);
  Label20 = Make<QLabel>(p, "Label20", 190, 30, 70, 22);
  Caption(p, "可开:", 150, 56);
  XPEdit7 = Make<QLineEdit>(p, "XPEdit7", 190, 56, 70, 22);
  XPEdit7->setReadOnly(true);
  CheckBox4 = Make<QCheckBox>(p, "CheckBox4", 150, 82, 56, 22);
  CheckBox4->setText(QString::fromUtf8("保值"));
  CheckBox1 = Make<QCheckBox>(p, "CheckBox1", 206, 82, 80, 22);
  CheckBox1->setText(QString::fromUtf8("一键下单"));
  XPButton32 = Button(p, "XPButton32", "买开仓", 4, 110);
  XPButton33 = Button(p, "XPButton33", "卖开仓", 72, 110);
  XPButton34 = Button(p, "XPButton34", "买平今", 4, 136);
  XPButton2 = Button(p, "XPButton2", "卖平今", 72, 136);
  XPButton37 = Button(p, "XPButton37", "买平仓", 4, 162);
  XPButton35 = Button(p, "XPButton35", "卖平仓", 72, 162);
  XPButton38 = Button(p, "XPButton38", "全部撤单", 150, 110, 72);
  XPButton39 = Button(p, "XPButton39", "查可开", 150, 136, 72);

  Caption(s, "合约", 4, 4);
  ComboBox1001 = Make<QComboBox>(s, "ComboBox1001", 44, 4, 96, 22);
  ComboBox1001->setEditable(true);
  Caption(s, "开平", 4, 30);
  ComboBox1002 = Make<QComboBox>(s, "ComboBox1002", 44, 30, 96, 22);
  ComboBox1002->addItems({QString::fromUtf8("1.开仓"), QString::fromUtf8("2.平今"), QString::fromUtf8("3.平仓")});
  Caption(s, "手数", 4, 56);
  XPEdit1001 = Make<QLineEdit>(s, "XPEdit1001", 44, 56, 96, 22);
  Caption(s, "类型", 4, 82);
  ComboBox1005 = Make<QComboBox>(s, "ComboBox1005", 44, 82, 96, 22);
  ComboBox1005->addItems({QString::fromUtf8("1.限价"), QString::fromUtf8("3.市价")});
  Caption(s, "价格", 4, 108);
  XPEdit1002 = Make<QLineEdit>(s, "XPEdit1002", 44, 108, 96, 22);
  CheckBox1004 = Make<QCheckBox>(s, "CheckBox1004", 4, 134, 56, 22);
  CheckBox1004->setText(QString::fromUtf8("保值"));
  CheckBox1001 = Make<QCheckBox>(s, "CheckBox1001", 64, 134, 80, 22);
  CheckBox1001->setText(QString::fromUtf8("一键下单"));
  XPButton1032 = Button(s, "XPButton1032", "买入", 4, 160);
  XPButton1033 = Button(s, "XPButton1033", "卖出", 76, 160);
  Label1005 = Make<QLabel>(s, "Label1005", 4, 188, 200, 20);
  Label1005->setStyleSheet("color: #0000FF");

  auto edited = [this](TradeCtl c, QLineEdit* e) {
    QObject::connect(e, &QLineEdit::textEdited, [this, c](const QString& t) {
      if (!showing_ && onEdited) onEdited(c, t.toStdString());
    });
  };
  edited(TradeCtl::XPEdit1, XPEdit1);
  edited(TradeCtl::XPEdit2, XPEdit2);
  edited(TradeCtl::XPEdit1001, XPEdit1001);
  edited(TradeCtl::XPEdit1002, XPEdit1002);
  for (auto [box, c] : {std::pair{ComboBox1, TradeCtl::ComboBox1}, std::pair{ComboBox1001, TradeCtl::ComboBox1001}}) {
    QObject::connect(box, &QComboBox::editTextChanged, [this, c](const QString& t) {
      if (showing_) return;
      if (onEdited) onEdited(c, t.toStdString());
      if (onContractEdited) onContractEdited();
    });
    QObject::connect(box->lineEdit(), &QLineEdit::editingFinished, [this] {
      if (!showing_ && onContractLeft) onContractLeft();
    });
  }
  for (auto [box, c] : {std::pair{ComboBox5, TradeCtl::ComboBox5}, std::pair{ComboBox1005, TradeCtl::ComboBox1005},
                        std::pair{ComboBox1002, TradeCtl::ComboBox1002}}) {
    QObject::connect(box, &QComboBox::currentIndexChanged, [this, box, c](int) {
      if (showing_) return;
      if (onEdited) onEdited(c, box->currentText().toStdString());
      if (onBoxChanged) onBoxChanged(c);
    });
  }
  for (auto [b, c] : {std::pair{XPButton32, TradeCtl::XPButton32}, std::pair{XPButton33, TradeCtl::XPButton33},
                      std::pair{XPButton34, TradeCtl::XPButton34}, std::pair{XPButton2, TradeCtl::XPButton2},
                      std::pair{XPButton37, TradeCtl::XPButton37}, std::pair{XPButton35, TradeCtl::XPButton35},
                      std::pair{XPButton1032, TradeCtl::XPButton1032}, std::pair{XPButton1033, TradeCtl::XPButton1033}})
    QObject::connect(b, &QPushButton::clicked, [this, c] {
      if (onOrderButton) onOrderButton(c);
    });
  QObject::connect(XPButton38, &QPushButton::clicked, [this] {
    if (onCancelAll) onCancelAll();
  });
  QObject::connect(XPButton39, &QPushButton::clicked, [this] {
    if (onQueryOpenable) onQueryOpenable();
  });
  for (QCheckBox* box : {CheckBox1, CheckBox1001})
    QObject::connect(box, &QCheckBox::clicked, [this](bool on) {
      if (!showing_ && onExpress) onExpress(on);
    });
  for (auto [box, c] : {std::pair{CheckBox4, TradeCtl::CheckBox4}, std::pair{CheckBox1004, TradeCtl::CheckBox4}})
    QObject::connect(box, &QCheckBox::clicked, [this, c](bool on) {
      if (!showing_ && onEdited) onEdited(c, on ? "1" : "0");
    });
}

void LoadContractBox(QComboBox* box) {
  const QString text = box->currentText();
  box->clear();
  const ContractTable& t = TradableContracts();
  for (int i = 0; i < t.Count(); ++i)
    box->addItem(QString::fromUtf8(std::string(t.Data()[i].ContractCode, strnlen(t.Data()[i].ContractCode, 8)).c_str()));
  box->setCurrentIndex(-1);
  box->setEditText(text);
}

void OrderPanelView::LoadContracts() {
  showing_ = true;
  for (QComboBox* box : {ComboBox1, ComboBox1001}) LoadContractBox(box);
  showing_ = false;
}

void OrderPanelView::Show(const OrderPanel& o) {
  showing_ = true;
  SetBox(ComboBox1, o.main);
  SetText(XPEdit1, o.main.volume);
  ComboBox5->setCurrentIndex(o.main.orderType);
  SetText(XPEdit2, o.main.price);
  XPEdit2->setEnabled(o.main.priceEnabled);
  Label36->setText(QString::fromUtf8(o.main.askLabel.c_str()));
  Label20->setText(QString::fromUtf8(o.main.bidLabel.c_str()));
  SetText(XPEdit7, o.openable);
  CheckBox4->setChecked(o.main.hedge);
  SetBox(ComboBox1001, o.simple);
  ComboBox1002->setCurrentIndex(o.simple.offsetChoice);
  SetText(XPEdit1001, o.simple.volume);
  ComboBox1005->setCurrentIndex(o.simple.orderType);
  SetText(XPEdit1002, o.simple.price);
  XPEdit1002->setEnabled(o.simple.priceEnabled);
  CheckBox1004->setChecked(o.simple.hedge);
  CheckBox1->setChecked(o.express);
  CheckBox1001->setChecked(o.express);
  // A hint that begins with "^" is never shown as a tooltip; the buttons carry the prices.
  XPButton1032->setToolTip(QString::fromUtf8(o.simple.buyHint.c_str()));
  XPButton1033->setToolTip(QString::fromUtf8(o.simple.sellHint.c_str()));
  Label1005->setText(QString::fromUtf8(o.simpleInfo.c_str()));
  showing_ = false;
}

QWidget* OrderPanelView::Widget(TradeCtl c) const {
  switch (c) {
    case TradeCtl::ComboBox1: return ComboBox1;
    case TradeCtl::XPEdit1: return XPEdit1;
    case TradeCtl::ComboBox5: return ComboBox5;
    case TradeCtl::XPEdit2: return XPEdit2;
    case TradeCtl::XPEdit7: return XPEdit7;
    case TradeCtl::CheckBox4: return CheckBox4;
    case TradeCtl::CheckBox1: return CheckBox1;
    case TradeCtl::XPButton32: return XPButton32;
    case TradeCtl::XPButton33: return XPButton33;
    case TradeCtl::XPButton34: return XPButton34;
    case TradeCtl::XPButton2: return XPButton2;
    case TradeCtl::XPButton37: return XPButton37;
    case TradeCtl::XPButton35: return XPButton35;
    case TradeCtl::XPButton38: return XPButton38;
    case TradeCtl::XPButton39: return XPButton39;
    case TradeCtl::ComboBox1001: return ComboBox1001;
    case TradeCtl::ComboBox1002: return ComboBox1002;
    case TradeCtl::XPEdit1001: return XPEdit1001;
    case TradeCtl::ComboBox1005: return ComboBox1005;
    case TradeCtl::XPEdit1002: return XPEdit1002;
    case TradeCtl::XPButton1032: return XPButton1032;
    case TradeCtl::XPButton1033: return XPButton1033;
    default: return nullptr;
  }
}

}  // namespace zenterm
