/*
 * Runs the quick-deal strip, a one-row order entry that shares its contract, volume and price with
 * the order panel. The strip only reports: each user action goes to a handler, and Show writes the
 * panel's state back with showing_ raised so that those writes are not reported as edits. The
 * QuickDeal functions apply the order panel's own rules to the strip's input: they copy the
 * strip's value into the order, run the rule, then copy the outcome back. Leaving out either copy
 * would let the two drift apart.
 */
#include "analysis/trading/trade_quick_deal.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <cstring>

#include "analysis/trading/contract_table.h"
#include "analysis/trading/trade_order_panel_view.h"
#include "analysis/trading/trade_panel_captions.h"

namespace zenterm {

namespace {

// The tag is separate from the place in the strip: XPButton45 stands second but takes caption 3.
// Moving an entry in the table moves its button and leaves its caption and colour alone.
struct StripButton {
  TradeCtl control;
  const char* name;
  int tag;   // into the caption and colour table
};

// Left to right as the strip shows them.
constexpr StripButton kButtons[6] = {
    {TradeCtl::XPButton42, "XPButton42", 0}, {TradeCtl::XPButton45, "XPButton45", 3},
    {TradeCtl::XPButton47, "XPButton47", 5}, {TradeCtl::XPButton43, "XPButton43", 1},
    {TradeCtl::XPButton44, "XPButton44", 2}, {TradeCtl::XPButton46, "XPButton46", 4},
};

template <typename T>
T* Named(QWidget* parent, const char* name, int width) {
  T* w = new T(parent);
  w->setObjectName(name);
  w->setFixedSize(width, 21);
  return w;
}

// The captions pass their clicks to the strip's handler, set after them.
QLabel* Caption(QWidget* parent, const char* text, const std::function<void()>& onClick) {
  // The label keeps a reference to the handler, not a copy, so one assigned after construction is
  // found at the click. The std::function must therefore outlive the label and stay at its
  // address.
  auto* l = new ClickLabel(QString::fromUtf8(text), parent);
  l->onClick = [&onClick] {
    if (onClick) onClick();
  };
  return l;
}

void SetText(TEdit* edit, const std::string& text) {
  if (edit->Text() != text) edit->SetText(text);
}

// An up-down that reports +1 or -1 and keeps no position.
void Steps(TXPUpDown* u, const std::function<void(int)>& step) {
  // From 0 within -1 to 1 there is room for a step either way. Refusing each change keeps the
  // position at 0, so repeated clicks in one direction go on reporting. The handler is held by
  // reference, as for the captions.
  u->SetMin(-1);
  u->SetMax(1);
  u->SetPosition(0);
  u->OnChangingEx = [&step](TObject*, bool& allow, short, TUpDownDirection direction) {
    allow = false;
    if (direction != updNone && step) step(direction == updUp ? 1 : -1);
  };
}

}  // namespace

// While the contract is being typed only the contract is copied, both ways, so the strip's volume
// and price stay as they are.
void QuickDealContractTyped(OrderPanel& o, const EArray<ShortContractName>& shortCuts) {
  o.CopyQuickBarToOrder(true, false, false);
  o.ContractEdited(shortCuts);
  o.CopyOrderToQuickBar(true, false, false);
}

// Once the contract is left all three values come back, so whatever volume and price the order
// panel then holds also shows in the strip.
void QuickDealContractLeft(OrderPanel& o) {
  o.CopyQuickBarToOrder(true, false, false);
  o.ContractLeft(false);
  o.CopyOrderToQuickBar(true, true, true);
}

void QuickDealPriceLeft(OrderPanel& o) {
  o.CopyQuickBarToOrder(false, false, true);
  o.PriceLeft();
  o.CopyOrderToQuickBar(false, false, true);
}

// The strip's price is copied over first so that the step starts from what the user sees there,
// including a price just typed. The direction is 1 for up and -1 for down.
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

// The widgets' handlers capture this strip and test each callback when the event comes, so
// callbacks may be set after construction. The strip must stay in place as long as its widgets can
// send events.
QuickDealStrip::QuickDealStrip(QWidget* parent, const ContractTable& contracts) : contracts_(contracts) {
  PanelQuickDeal = new QWidget(parent);
  PanelQuickDeal->setObjectName("PanelQuickDeal");
  auto* row = new QHBoxLayout(PanelQuickDeal);
  row->setContentsMargins(2, 1, 2, 1);
  row->setSpacing(2);
  XPComboBox8 = Named<TXPComboBox>(PanelQuickDeal, "XPComboBox8", 80);
  XPEdit12 = Named<TXPEdit>(PanelQuickDeal, "XPEdit12", 44);
  XPUpDown1 = Named<TXPUpDown>(PanelQuickDeal, "XPUpDown1", 16);
  XPPriceEdit2 = Named<TXPPriceEdit>(PanelQuickDeal, "XPPriceEdit2", 64);
  XPUpDown2 = Named<TXPUpDown>(PanelQuickDeal, "XPUpDown2", 16);
  XPCheckBox2 = Named<TXPCheckBox>(PanelQuickDeal, "XPCheckBox2", 76);
  XPCheckBox2->SetCaption("一键下单");
  row->addWidget(XPComboBox8);
  row->addWidget(Caption(PanelQuickDeal, "数量:", onCaptionClick));
  row->addWidget(XPEdit12);
  row->addWidget(XPUpDown1);
  row->addWidget(Caption(PanelQuickDeal, "价格:", onCaptionClick));
  row->addWidget(XPPriceEdit2);
  row->addWidget(XPUpDown2);
  row->addWidget(XPCheckBox2);
  for (std::size_t i = 0; i < 6; ++i) {
    TXPButton* b = Named<TXPButton>(PanelQuickDeal, kButtons[i].name, 56);
    // The tag and the control are copied into the lambdas by value, since they are used long after
    // the loop has ended.
    const int tag = kButtons[i].tag;
    b->SetCaption(StripCaptionOf(tag).caption);
    b->OnDrawCaption = [tag](TObject*, plat::HDC dc, plat::RECT& r) { DrawStripCaption(dc, r, tag); };
    buttons[i] = b;
    row->addWidget(b);
    const TradeCtl c = kButtons[i].control;
    b->OnClick = [this, c](TObject*) {
      if (onButton) onButton(c);
    };
  }
  row->addStretch(1);
  PanelQuickDeal->adjustSize();

  for (auto [edit, c] : {std::pair<TEdit*, TradeCtl>{XPEdit12, TradeCtl::XPEdit12}, {XPPriceEdit2, TradeCtl::XPPriceEdit2}})
    QObject::connect(edit->Editor(), &QLineEdit::textEdited, [this, c = c](const QString& t) {
      if (!showing_ && onEdited) onEdited(c, t.toStdString());
    });
  // editingFinished comes on Enter as well as on loss of focus, so the price rule can run while
  // the box still has the focus.
  QObject::connect(XPPriceEdit2->Editor(), &QLineEdit::editingFinished, [this] {
    if (!showing_ && onPriceLeft) onPriceLeft();
  });
  XPComboBox8->OnChange = [this](TObject*) {
    if (!showing_ && onEdited) onEdited(TradeCtl::XPComboBox8, XPComboBox8->Text());
  };
  // The box's own edit tells when the contract was left.
  if (QLineEdit* edit = XPComboBox8->findChild<QLineEdit*>())
    QObject::connect(edit, &QLineEdit::editingFinished, [this] {
      if (!showing_ && onContractLeft) onContractLeft();
    });
  Steps(XPUpDown1, onVolumeStep);
  Steps(XPUpDown2, onPriceStep);
  XPCheckBox2->OnClick = [this](TObject*) {
    if (!showing_ && onExpress) onExpress(XPCheckBox2->Checked());
  };
}

// Replacing the items must not lose or report what is typed, so the text is saved, put back and
// covered by showing_. A code is read up to 8 bytes: one that fills all 8 needs no terminator.
void QuickDealStrip::LoadContracts() {
  showing_ = true;
  const std::string text = XPComboBox8->Text();
  std::vector<std::string> codes;
  const ContractTable& t = contracts_;
  for (int i = 0; i < t.Count(); ++i)
    codes.emplace_back(t.Data()[i].ContractCode, strnlen(t.Data()[i].ContractCode, 8));
  XPComboBox8->SetItems(codes);
  XPComboBox8->SetText(text);
  showing_ = false;
}

void QuickDealStrip::Show(const OrderPanel& o) {
  showing_ = true;
  // Equal counts are taken as an unchanged list, which spares rebuilding it at each Show.
  // LoadContracts lowers showing_ when it ends, so it has to be raised again before the boxes are
  // written.
  if (XPComboBox8->Count() != contracts_.Count()) {
    showing_ = false;
    LoadContracts();
    showing_ = true;
  }
  if (XPComboBox8->Text() != o.quick.contract) XPComboBox8->SetText(o.quick.contract);
  SetText(XPEdit12, o.quick.volume);
  SetText(XPPriceEdit2, o.quick.price);
  XPPriceEdit2->SetEnabled(o.quick.priceEnabled);
  XPCheckBox2->SetChecked(o.express);
  showing_ = false;
}

// A control with neither a case here nor an entry in the button table gives null, so callers must
// test the result.
QWidget* QuickDealStrip::Widget(TradeCtl c) const {
  switch (c) {
    case TradeCtl::PanelQuickDeal: return PanelQuickDeal;
    case TradeCtl::XPComboBox8: return XPComboBox8;
    case TradeCtl::XPEdit12: return XPEdit12;
    case TradeCtl::XPUpDown1: return XPUpDown1;
    case TradeCtl::XPPriceEdit2: return XPPriceEdit2;
    default:
      for (std::size_t i = 0; i < 6; ++i)
        if (kButtons[i].control == c) return buttons[i];
      return nullptr;
  }
}

}  // namespace zenterm
