#include "analysis/trading/trade_quick_deal.h"

#include <QHBoxLayout>
#include <QLabel>

#include "analysis/trading/contract_table.h"
#include "analysis/trading/trade_order_panel_view.h"

namespace zenterm {

namespace {

struct StripButton {
  TradeCtl control;
  const char* name;
  const char* caption;
  const char* colour;   // of the offset part of the caption
};

// Left to right as the strip shows them.
constexpr StripButton kButtons[6] = {
    {TradeCtl::XPButton42, "XPButton42", "买开仓", "#FF0000"},
    {TradeCtl::XPButton45, "XPButton45", "卖平今", "#0000FF"},
    {TradeCtl::XPButton47, "XPButton47", "卖平仓", "#008000"},
    {TradeCtl::XPButton43, "XPButton43", "卖开仓", "#FF0000"},
    {TradeCtl::XPButton44, "XPButton44", "买平今", "#0000FF"},
    {TradeCtl::XPButton46, "XPButton46", "买平仓", "#008000"},
};

template <typename T>
T* Named(QWidget* parent, const char* name, int width) {
  T* w = new T(parent);
  w->setObjectName(name);
  if (width > 0) w->setFixedWidth(width);
  return w;
}

QLabel* Caption(QWidget* parent, const char* text) {
  auto* l = new QLabel(QString::fromUtf8(text), parent);
  return l;
}

void SetText(QLineEdit* edit, const std::string& text) {
  const QString t = QString::fromUtf8(text.c_str());
  if (edit->text() != t) edit->setText(t);
}

}  // namespace

void QuickDealContractTyped(OrderPanel& o, const EArray<ShortContractName>& shortCuts) {
  o.CopyQuickBarToOrder(true, false, false);
  o.ComboBox1Change(shortCuts);
  o.CopyOrderToQuickBar(true, false, false);
}

void QuickDealContractLeft(OrderPanel& o) {
  o.CopyQuickBarToOrder(true, false, false);
  o.ComboBox1Exit(false);
  o.CopyOrderToQuickBar(true, true, true);
}

void QuickDealPriceLeft(OrderPanel& o) {
  o.CopyQuickBarToOrder(false, false, true);
  OrderEntryValues& e = o.Active();
  // A price not above 0.0001 becomes "当前价" with a contract, else nothing.
  if (e.priceEnabled && PanelPriceNumber(e.price) <= 0.0001) e.price = o.contract.market == 255 ? "" : "当前价";
  o.CopyOrderToQuickBar(false, false, true);
}

void QuickDealStepPrice(OrderPanel& o, int direction) {
  o.CopyQuickBarToOrder(false, false, true);
  o.StepPrice(direction);
  o.CopyOrderToQuickBar(false, false, true);
}

const std::array<TradeCtl, 6>& QuickDealStrip::ButtonOrder() {
  static const std::array<TradeCtl, 6> order = {kButtons[0].control, kButtons[1].control, kButtons[2].control,
                                                kButtons[3].control, kButtons[4].control, kButtons[5].control};
  return order;
}

QuickDealStrip::QuickDealStrip(QWidget* parent) {
  PanelQuickDeal = Named<QWidget>(parent, "PanelQuickDeal", 0);
  auto* row = new QHBoxLayout(PanelQuickDeal);
  row->setContentsMargins(2, 1, 2, 1);
  row->setSpacing(2);
  XPComboBox8 = Named<QComboBox>(PanelQuickDeal, "XPComboBox8", 80);
  XPComboBox8->setEditable(true);
  XPEdit12 = Named<QLineEdit>(PanelQuickDeal, "XPEdit12", 44);
  XPUpDown1Up = Named<QPushButton>(PanelQuickDeal, "XPUpDown1Up", 16);
  XPUpDown1Down = Named<QPushButton>(PanelQuickDeal, "XPUpDown1Down", 16);
  XPPriceEdit2 = Named<QLineEdit>(PanelQuickDeal, "XPPriceEdit2", 64);
  XPUpDown2Up = Named<QPushButton>(PanelQuickDeal, "XPUpDown2Up", 16);
  XPUpDown2Down = Named<QPushButton>(PanelQuickDeal, "XPUpDown2Down", 16);
  for (QPushButton* b : {XPUpDown1Up, XPUpDown2Up}) b->setText("+");
  for (QPushButton* b : {XPUpDown1Down, XPUpDown2Down}) b->setText("-");
  XPCheckBox2 = Named<QCheckBox>(PanelQuickDeal, "XPCheckBox2", 0);
  XPCheckBox2->setText(QString::fromUtf8("一键下单"));
  row->addWidget(XPComboBox8);
  row->addWidget(Caption(PanelQuickDeal, "数量:"));
  row->addWidget(XPEdit12);
  row->addWidget(XPUpDown1Up);
  row->addWidget(XPUpDown1Down);
  row->addWidget(Caption(PanelQuickDeal, "价格:"));
  row->addWidget(XPPriceEdit2);
  row->addWidget(XPUpDown2Up);
  row->addWidget(XPUpDown2Down);
  row->addWidget(XPCheckBox2);
  for (std::size_t i = 0; i < 6; ++i) {
    QPushButton* b = Named<QPushButton>(PanelQuickDeal, kButtons[i].name, 56);
    b->setText(QString::fromUtf8(kButtons[i].caption));
    b->setStyleSheet(QString("color: %1").arg(kButtons[i].colour));
    buttons[i] = b;
    row->addWidget(b);
    const TradeCtl c = kButtons[i].control;
    QObject::connect(b, &QPushButton::clicked, [this, c] {
      if (onButton) onButton(c);
    });
  }
  row->addStretch(1);
  PanelQuickDeal->adjustSize();

  for (auto [edit, c] : {std::pair{XPEdit12, TradeCtl::XPEdit12}, std::pair{XPPriceEdit2, TradeCtl::XPPriceEdit2}})
    QObject::connect(edit, &QLineEdit::textEdited, [this, c](const QString& t) {
      if (!showing_ && onEdited) onEdited(c, t.toStdString());
    });
  QObject::connect(XPPriceEdit2, &QLineEdit::editingFinished, [this] {
    if (!showing_ && onPriceLeft) onPriceLeft();
  });
  QObject::connect(XPComboBox8, &QComboBox::editTextChanged, [this](const QString& t) {
    if (!showing_ && onEdited) onEdited(TradeCtl::XPComboBox8, t.toStdString());
  });
  QObject::connect(XPComboBox8->lineEdit(), &QLineEdit::editingFinished, [this] {
    if (!showing_ && onContractLeft) onContractLeft();
  });
  for (auto [b, step] : {std::pair{XPUpDown1Up, 1}, std::pair{XPUpDown1Down, -1}})
    QObject::connect(b, &QPushButton::clicked, [this, step] {
      if (onVolumeStep) onVolumeStep(step);
    });
  for (auto [b, step] : {std::pair{XPUpDown2Up, 1}, std::pair{XPUpDown2Down, -1}})
    QObject::connect(b, &QPushButton::clicked, [this, step] {
      if (onPriceStep) onPriceStep(step);
    });
  QObject::connect(XPCheckBox2, &QCheckBox::clicked, [this](bool on) {
    if (!showing_ && onExpress) onExpress(on);
  });
}

void QuickDealStrip::LoadContracts() {
  showing_ = true;
  LoadContractBox(XPComboBox8);
  showing_ = false;
}

void QuickDealStrip::Show(const OrderPanel& o) {
  showing_ = true;
  if (XPComboBox8->count() != TradableContracts().Count()) {
    showing_ = false;
    LoadContracts();
    showing_ = true;
  }
  const QString contract = QString::fromUtf8(o.quick.contract.c_str());
  if (XPComboBox8->currentText() != contract) XPComboBox8->setEditText(contract);
  SetText(XPEdit12, o.quick.volume);
  SetText(XPPriceEdit2, o.quick.price);
  XPPriceEdit2->setEnabled(o.quick.priceEnabled);
  XPCheckBox2->setChecked(o.express);
  showing_ = false;
}

QWidget* QuickDealStrip::Widget(TradeCtl c) const {
  switch (c) {
    case TradeCtl::PanelQuickDeal: return PanelQuickDeal;
    case TradeCtl::XPComboBox8: return XPComboBox8;
    case TradeCtl::XPEdit12: return XPEdit12;
    case TradeCtl::XPUpDown1: return XPUpDown1Up;
    case TradeCtl::XPPriceEdit2: return XPPriceEdit2;
    default:
      for (std::size_t i = 0; i < 6; ++i)
        if (kButtons[i].control == c) return buttons[i];
      return nullptr;
  }
}

}  // namespace zenterm
