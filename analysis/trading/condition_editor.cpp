/*
 * Turns a panel of controls into a ConditionOrder and back. ReadEditor gathers the controls into a
 * record, and LoadFields spreads a record over them, both for an order being edited and for a
 * preset. PlaceOrder checks what was read, adds it to the shared conditionOrders table, saves the
 * table and tells the host. The preset menu stores and loads the same fields through the presets
 * table. Some controls govern the text or visibility of others, so code that sets them also calls
 * the matching Changed method.
 */
#include "analysis/trading/condition_editor.h"

#include <QLabel>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "analysis/controls/xp_button.h"
#include "analysis/controls/xp_check.h"
#include "analysis/controls/xp_combo.h"
#include "analysis/controls/xp_edits.h"
#include "analysis/core/market_data.h"
#include "analysis/core/market_registry.h"
#include "analysis/shell/form_helpers.h"
#include "analysis/shell/shell_dialogs.h"
#include "analysis/trading/condition_list.h"
#include "analysis/trading/contract_table.h"
#include "analysis/trading/trade_library.h"
#include "analysis/trading/trade_lists.h"
#include "analysis/trading/trade_log_writer.h"
#include "platform/checked_number.h"
#include "platform/clock.h"
#include "platform/menu.h"
#include "platform/modal_form.h"
#include "platform/msgbox.h"
#include "platform/msgwindow.h"
#include "platform/profile.h"
#include "platform/text.h"

namespace zenterm {

namespace {

constexpr unsigned kWarning = plat::MB_ICONWARNING | plat::MB_TOPMOST;
constexpr unsigned kInformation = plat::MB_ICONINFORMATION | plat::MB_TOPMOST;
constexpr unsigned kError = plat::MB_ICONERROR | plat::MB_TOPMOST;
// Keeps the menu command ranges apart: 1 to 997 load, 1001 to 1997 overwrite, 2001 to 2997 delete,
// which leaves 1999 free for a new preset.
constexpr int kMenuPresets = 997;

// An empty price box reads as 0 through atof, so this is also the test for a price that was left
// out.
bool Given(double value) { return value > 0.0001; }

// The box's number clamped to the range; the box and its stepper show what was taken.
int ClampedNumber(TXPEdit* box, TXPUpDown* stepper, int low, int high) {
  // Text without a number reads as 0 and is raised to low, so an empty lots box would become 1;
  // 70000 becomes 32767.
  const int value = int(std::clamp<long>(std::strtol(box->Text().c_str(), nullptr, 10), low, high));
  box->SetText(std::to_string(value));
  stepper->SetPosition(value);
  return value;
}

double Price(const TXPPriceEdit* box) { return std::atof(box->Text().c_str()); }

TXPComboBox* MakeList(QWidget* parent, std::initializer_list<const char*> items, int x, int y, int w) {
  auto* box = new TXPComboBox(parent);
  box->SetStyle(csDropDownList);
  box->SetBounds(x, y, w, 21);
  for (const char* item : items) box->AddItem(item);
  box->SetItemIndex(0);
  return box;
}

// The stepper stands at the right edge of its box (the association only ties their numbers).
TXPUpDown* MakeStepper(QWidget* parent, TXPEdit* buddy, int low, int high) {
  auto* stepper = new TXPUpDown(parent);
  // The box must already have its final place. One at x 322 and 48 wide puts the stepper at 370.
  const QRect box = buddy->geometry();
  stepper->SetBounds(box.right() + 1, box.top(), 16, box.height());
  stepper->SetMin(low);
  stepper->SetMax(high);
  stepper->SetThousands(false);
  stepper->SetAssociate(buddy);
  return stepper;
}

// The time-out row "如 [seconds] 秒内未成交则撤单 并重新委托" follows its texts: in a wider font
// than the form's the seconds box would stand on the label.
void FitTimeOutRow(TXPCheckBox& ask, TXPEdit& seconds, TXPUpDown& stepper, QLabel& label, TXPCheckBox& again) {
  constexpr int kMarkWidth = 21;   // the check mark and its gap before the caption
  const auto wide = [](const QWidget& w, const std::string& text) {
    return w.fontMetrics().horizontalAdvance(QString::fromStdString(text));
  };
  // Each control is placed from the right edge of the one before it, so these steps must run from
  // left to right. Widths only grow, which leaves the designed layout alone when the texts fit.
  ask.resize(std::max(ask.width(), kMarkWidth + wide(ask, ask.Caption())), ask.height());
  seconds.move(ask.geometry().right() + 1, seconds.y());
  stepper.move(seconds.geometry().right() + 1, stepper.y());
  label.setGeometry(stepper.geometry().right() + 5, label.y(), std::max(label.width(), label.sizeHint().width()),
                    label.height());
  again.setGeometry(label.geometry().right() + 3, again.y(), std::max(again.width(), kMarkWidth + wide(again, again.Caption())),
                    again.height());
}

TXPPriceEdit* MakePrice(QWidget* parent, int x, int y) {
  auto* edit = new TXPPriceEdit(parent);
  edit->SetBounds(x, y, 72, 21);
  edit->SetMaxLength(12);
  return edit;
}

// The price steppers never move themselves: range -1..1 at position 0, every change refused.
TXPUpDown* MakePriceStepper(QWidget* parent, int x, int y) {
  auto* stepper = new TXPUpDown(parent);
  stepper->SetBounds(x, y, 16, 21);
  stepper->SetMin(-1);
  stepper->SetMax(1);
  stepper->SetPosition(0);
  return stepper;
}

std::string PriceText(double value, int decimals) { return TradeFormat("%.*f", decimals, value); }

}  // namespace

// Takes the nearest grid point at or below the price and allows 0.0001 of difference. With a tick
// of 2, 3501 leaves 1 over 3500 and fails. The small addend before floor is for quotients that
// fall just short of a whole number: 0.3 / 0.1 is slightly under 3 in binary, and would otherwise
// count as 2 ticks. A tick of zero or less accepts any price.
bool OnTickGrid(double price, double tick) {
  if (tick <= 0) return true;
  return std::fabs(price - std::floor(price / tick + 0.0000001) * tick) <= 0.0001;
}

TConditionEditor::TConditionEditor(QWidget* parent, TradingTables& tables, ConditionEditorHost& host)
    : QWidget(parent), tables_(tables), host_(host) {
  setObjectName("Panel18");
  MakeLabel(this, "合约:", 4, 6, 40, 18);
  XPComboBox6 = new TXPComboBox(this);
  XPComboBox6->setObjectName("XPComboBox6");
  XPComboBox6->SetBounds(44, 4, 90, 21);
  XPComboBox6->SetDropDownCount(12);
  XPComboBox3 = MakeList(this, {"买入", "卖出"}, 140, 4, 56);
  ComboBox3 = MakeList(this, {"开仓", "平仓", "平今"}, 200, 4, 56);
  XPComboBox5 = MakeList(this, {"投机", "保值"}, 260, 4, 56);
  // 买入 red, 卖出 green; 平仓 purple and 平今 blue beside a black 开仓; 保值 blue.
  XPComboBox3->ItemColour = [](int i) { return i == 0 ? TColor(plat::RGB(255, 0, 0)) : TColor(plat::RGB(0, 128, 0)); };
  ComboBox3->ItemColour = [](int i) {
    return i == 1 ? TColor(plat::RGB(210, 0, 210)) : i == 2 ? TColor(plat::RGB(0, 0, 255)) : TColor(clBlack);
  };
  XPComboBox5->ItemColour = [](int i) { return i == 1 ? TColor(plat::RGB(0, 0, 255)) : TColor(clBlack); };
  Edit13 = MakeEdit(this, 322, 4, 48, 21, 5);
  UpDown7 = MakeStepper(this, Edit13, 1, 32767);
  MakeLabel(this, "手", 390, 6, 16, 18);

  MakeLabel(this, "当", 4, 32, 16, 18);
  ComboBox4 = MakeList(this, {"最新价", "买一价", "卖一价"}, 20, 30, 70);
  MakeLabel(this, "连续", 94, 32, 28, 18);
  XPEdit15 = MakeEdit(this, 122, 30, 28, 21, 1);
  XPUpDown7 = MakeStepper(this, XPEdit15, 1, 6);
  MakeLabel(this, "笔", 168, 32, 16, 18);
  XPComboBox4 = MakeList(this, {" >=", " <="}, 186, 30, 48);
  XPPriceEdit1 = MakePrice(this, 238, 30);
  XPUpDown4 = MakePriceStepper(this, 310, 30);

  MakeLabel(this, "时以", 4, 58, 28, 18);
  ComboBox6 = MakeList(this, {"卖一价", "指定价"}, 34, 56, 70);
  Label28 = MakeLabel(this, "调整", 108, 58, 28, 18);
  XPEdit13 = MakeEdit(this, 136, 56, 48, 21, 5);
  XPUpDown5 = MakeStepper(this, XPEdit13, 0, 32767);
  Label29 = MakeLabel(this, "价位", 204, 58, 28, 18);
  XPPriceEdit4 = MakePrice(this, 108, 56);
  XPUpDown11 = MakePriceStepper(this, 180, 56);
  MakeLabel(this, "下单", 240, 58, 28, 18);

  XPCheckBox8 = MakeCheckBox(this, "如", 4, 84, 30, 18);
  XPEdit14 = MakeEdit(this, 34, 82, 48, 21, 5);
  XPUpDown6 = MakeStepper(this, XPEdit14, 1, 32767);
  Label40 = MakeLabel(this, "秒内未成交则撤单", 102, 84, 110, 18);
  XPCheckBox3 = MakeCheckBox(this, "并重新委托", 214, 84, 90, 18);
  FitTimeOutRow(*XPCheckBox8, *XPEdit14, *XPUpDown6, *Label40, *XPCheckBox3);

  Label41 = MakeLabel(this, "止损:", 4, 110, 34, 18);
  XPPriceEdit3 = MakePrice(this, 38, 108);
  XPUpDown8 = MakePriceStepper(this, 110, 108);
  Label42 = MakeLabel(this, "浮动:", 130, 110, 34, 18);
  XPPriceEdit5 = MakePrice(this, 164, 108);
  XPUpDown9 = MakePriceStepper(this, 236, 108);
  Label43 = MakeLabel(this, "止盈:", 256, 110, 34, 18);
  XPPriceEdit6 = MakePrice(this, 290, 108);
  XPUpDown10 = MakePriceStepper(this, 362, 108);

  XPComboBox7 = MakeList(this, {"永久", "当日"}, 4, 136, 56);
  XPButton28 = MakeButton(this, "下条件单", 70, 134, 76, 24, [this] { PlaceOrder(); });
  XPButton49 = MakeButton(this, "预设", 152, 134, 60, 24, [this] { ShowPresets(); });

  // The handlers are set once all the controls exist, since they reach across the whole panel.
  // ResetEditor at the end then brings visibility and enabling into line with the starting values.
  ComboBox6->OnChange = [this](TObject*) { PriceChoiceChanged(); };
  XPCheckBox8->OnClick = [this](TObject*) { TimeOutSwitched(); };
  ComboBox3->OnChange = [this](TObject*) { OpenCloseChanged(); };
  XPComboBox3->OnChange = [this](TObject*) { SideChanged(); };
  XPComboBox5->OnChange = [this](TObject*) { ContractChanged(); };
  XPComboBox6->OnChange = [this](TObject*) { ContractChanged(); };
  const std::pair<TXPUpDown*, TXPPriceEdit*> steppers[] = {
      {XPUpDown4, XPPriceEdit1}, {XPUpDown11, XPPriceEdit4}, {XPUpDown8, XPPriceEdit3},
      {XPUpDown9, XPPriceEdit5}, {XPUpDown10, XPPriceEdit6}};
  for (auto [stepper, box] : steppers) {
    // Refusing the change keeps the stepper at 0, with room both ways, so it serves only to report
    // a direction; StepPrice works out the new number from the box. The box is captured with an
    // initialiser because C++17 can't capture a structured binding by name.
    stepper->OnChangingEx = [this, box = box](TObject*, bool& allow, short, TUpDownDirection direction) {
      allow = false;
      if (direction != updNone) StepPrice(box, direction == updUp);
    };
  }
  ResetEditor();
}

TConditionEditor::~TConditionEditor() = default;

int TConditionEditor::Box(const std::string& text, unsigned flags, const char* caption) {
  return host_.Conditions().ShowBox(text, caption, flags);
}

void TConditionEditor::FillContracts() {
  // Kept across the refill, so that updating the contract table doesn't lose what the user has
  // entered.
  const std::string text = XPComboBox6->Text();
  XPComboBox6->Clear();
  const ContractTable& table = host_.Conditions().Library().Contracts();
  for (int i = 0; i < table.Count(); ++i) XPComboBox6->AddItem(plat::FieldToUtf8(table.Data()[i].ContractCode, 8));
  XPComboBox6->SetText(text);
}

// Leaves the validity list alone, so the choice between 永久 and 当日 carries over to the next order;
// PlaceOrder relies on this when it stores the default. The dependent methods are called outright
// at the end, after all the values they read have been set.
void TConditionEditor::ResetEditor() {
  XPComboBox6->SetText("");
  XPComboBox3->SetItemIndex(0);
  ComboBox3->SetItemIndex(0);
  XPComboBox5->SetItemIndex(0);
  XPEdit15->SetText("2");
  ComboBox4->SetItemIndex(0);
  XPComboBox4->SetItemIndex(0);
  XPPriceEdit1->SetText("");
  ComboBox6->SetItemIndex(0);
  XPEdit13->SetText("0");
  XPPriceEdit4->SetText("");
  Edit13->SetText("1");
  XPCheckBox8->SetChecked(true);
  XPEdit14->SetText("5");
  XPCheckBox3->SetChecked(true);
  PriceChoiceChanged();
  TimeOutSwitched();
  OpenCloseChanged();
  SideChanged();
}

void TConditionEditor::SetValidityDefault(int index) { XPComboBox7->SetItemIndex(index == 1 ? 1 : 0); }

void TConditionEditor::PriceChoiceChanged() {
  // Index 1 is 指定价. The price box and the tick adjustment share the same place on the row, so
  // exactly one of them may show. Hiding doesn't clear a control: its value is still there when
  // the choice is changed back.
  const bool adjust = ComboBox6->ItemIndex() != 1;
  for (QWidget* w : {static_cast<QWidget*>(Label28), static_cast<QWidget*>(XPEdit13), static_cast<QWidget*>(XPUpDown5),
                     static_cast<QWidget*>(Label29), static_cast<QWidget*>(XPCheckBox8), static_cast<QWidget*>(XPEdit14),
                     static_cast<QWidget*>(XPUpDown6), static_cast<QWidget*>(Label40), static_cast<QWidget*>(XPCheckBox3)})
    w->setVisible(adjust);
  XPPriceEdit4->setVisible(!adjust);
  XPUpDown11->setVisible(!adjust);
}

void TConditionEditor::TimeOutSwitched() {
  const bool on = XPCheckBox8->Checked();
  XPEdit14->SetEnabled(on);
  XPUpDown6->SetEnabled(on);
  XPCheckBox3->SetEnabled(on);
}

// Stop-loss, trailing and take-profit boxes belong to opening orders only. They are hidden with
// their text intact, and ReadEditor leaves the three prices at zero for a closing order.
void TConditionEditor::OpenCloseChanged() {
  const bool opening = ComboBox3->ItemIndex() == 0;
  for (QWidget* w : {static_cast<QWidget*>(Label41), static_cast<QWidget*>(XPPriceEdit3), static_cast<QWidget*>(XPUpDown8),
                     static_cast<QWidget*>(Label42), static_cast<QWidget*>(XPPriceEdit5), static_cast<QWidget*>(XPUpDown9),
                     static_cast<QWidget*>(Label43), static_cast<QWidget*>(XPPriceEdit6), static_cast<QWidget*>(XPUpDown10)})
    w->setVisible(opening);
  ContractChanged();
}

void TConditionEditor::SideChanged() {
  std::vector<std::string> items = ComboBox6->Items();
  const int index = ComboBox6->ItemIndex();
  // The first choice is the other side of the market: a buy is priced from 卖一价, a sell from 买一价.
  // The chosen index is put back afterwards, so replacing the texts doesn't change the selection.
  items[0] = XPComboBox3->ItemIndex() == 1 ? "买一价" : "卖一价";
  ComboBox6->SetItems(items);
  ComboBox6->SetItemIndex(index);
  ContractChanged();
}

// Replaces a short code by its full contract code. The comparison ignores case, the first match in
// shortNames wins, and text that matches nothing stays as typed. The text is cut to 31 GBK bytes
// first, as in PlaceOrder.
void TConditionEditor::ContractChanged() {
  const std::string text = plat::GbkToUtf8(plat::GbkTruncate(plat::Utf8ToGbk(XPComboBox6->Text()), 31));
  const EArray<ShortContractName>& names = tables_.shortNames;
  for (int i = 0; i < names.GetCount(); ++i) {
    const ShortContractName& n = names.GetData()[i];
    if (text.empty() || plat::Utf8CompareNoCase(plat::FieldToUtf8(n.ShortCode, 8), text) != 0) continue;
    XPComboBox6->SetText(plat::FieldToUtf8(n.ContractCode, 8));
    return;
  }
}

// Moves a box to a neighbouring point of the contract's tick grid. With a tick of 2, 3501 steps up
// to 3502, and 3502 steps down to 3500. Without a known contract or a positive tick there is no
// grid, and the box stays as it is.
void TConditionEditor::StepPrice(TXPPriceEdit* box, bool up) {
  const CContractInfo* contract = host_.Conditions().Library().FindContract(XPComboBox6->Text());
  if (!contract || contract->PriceTick <= 0) return;
  const double tick = contract->PriceTick;
  // The trailing box holds a distance and not a price. It therefore starts from 0 instead of the
  // last quote, and may go back down to 0, while the price boxes stop at one tick.
  const bool trailing = box == XPPriceEdit5;
  double v = Price(box);
  // An empty price box starts from the last traded price. Quotes are stored multiplied by
  // priceDivisor, so 35010 with a divisor of 10 is 3501. The conditions keep out a zero divisor
  // and an index beyond the market's quotes; if one fails, the first step up gives a single tick.
  if (!Given(v) && !trailing) {
    const MarketRegistry& markets = host_.Conditions().Library().Markets();
    const TMarketData* market = markets.GetMarket(contract->stock.market);
    const NameTableEntry* entry = markets.GetNameEntry(contract->stock.Packed());
    if (market && entry && entry->priceDivisor != 0 && contract->stock.index < market->capacity)
      v = double(market->quotes[contract->stock.index].last) / entry->priceDivisor;
  }
  if (up) {
    v = std::trunc((v + tick) / tick + 0.000001) * tick;
  } else {
    // The addend keeps a quotient such as 2.9999999 from being cut to 2, which would move the
    // price by two ticks at once.
    v = std::trunc((v - tick) / tick + 0.000001) * tick;
    v = std::max(v, trailing ? 0.0 : tick);
  }
  box->SetText(PriceText(v + 0.00001, InstrumentDecimals(host_.Conditions().Library().Markets(), contract->stock)));
  box->SetFocus();
}

// Reading also writes: numbers out of range are clamped, and the box and stepper show the result.
// Contract, instrument, validity date and set time are not filled in here; PlaceOrder adds them to
// an order, and the preset code stores its own contract text and validity.
ConditionOrder TConditionEditor::ReadEditor() {
  ConditionOrder order{};
  order.Direction = XPComboBox3->ItemIndex() == 1 ? '1' : '0';
  const int offset = ComboBox3->ItemIndex();
  order.OffsetFlag = offset == 1 ? '1' : offset == 2 ? '3' : '0';
  order.HedgeFlag = XPComboBox5->ItemIndex() == 1 ? '3' : '1';
  order.Volume = std::uint32_t(ClampedNumber(Edit13, UpDown7, 1, 32767));
  order.TickCount = std::uint8_t(ClampedNumber(XPEdit15, XPUpDown7, 1, 6));
  order.Adjust = ClampedNumber(XPEdit13, XPUpDown5, 0, 32767);
  order.PriceSource = std::uint8_t(std::max(0, ComboBox4->ItemIndex()));
  order.Compare = XPComboBox4->ItemIndex() == 1 ? 1 : 0;
  order.TriggerPrice = Price(XPPriceEdit1);
  order.OrderPrice = Price(XPPriceEdit4);
  order.PriceMode = ComboBox6->ItemIndex() == 1 ? 2 : 1;
  // -1 stands for no time-out, and Reorder then stays 0 from the initialisation. LoadFields reads
  // any value not above 0 the same way.
  order.TimeOut = -1;
  if (XPCheckBox8->Checked()) {
    order.TimeOut = ClampedNumber(XPEdit14, XPUpDown6, 1, 32767);
    order.Reorder = XPCheckBox3->Checked() ? 1 : 0;
  }
  if (order.OffsetFlag == '0') {
    order.StopLossPrice = Price(XPPriceEdit3);
    order.TakeProfitPrice = Price(XPPriceEdit6);
    order.TrailingDistance = Price(XPPriceEdit5);
  }
  return order;
}

// Stops at the first fault, tells the user and puts the focus on the box concerned. The order
// price matters only in mode 2, the specified price; in the other mode the box is hidden and its
// value is ignored. The trigger price has to be given but needn't lie on the tick grid.
bool TConditionEditor::CheckOrderPrices(const ConditionOrder& order, double tick, int decimals) {
  if (!Given(order.TriggerPrice)) {
    Box("请指定条件价格。  ", kWarning);
    XPPriceEdit1->SetFocus();
    return false;
  }
  if (order.PriceMode == 2 && !Given(order.OrderPrice)) {
    Box("请指定下单价格。  ", kWarning);
    XPPriceEdit4->SetFocus();
    return false;
  }
  if (order.PriceMode == 2 && !OnTickGrid(order.OrderPrice, tick)) {
    Box(TradeFormat("下单价格应为 %.*f 的倍数。  ", decimals, tick), kWarning);
    XPPriceEdit4->SetFocus();
    return false;
  }
  return true;
}

bool TConditionEditor::CheckProtection(const ConditionOrder& order) {
  const double s = order.StopLossPrice, p = order.TakeProfitPrice;
  // With a specified price the protection is measured against that price, otherwise against the
  // trigger price, as the order price isn't known before the condition is met.
  const double r = order.PriceMode == 2 ? order.OrderPrice : order.TriggerPrice;
  const bool buy = order.Direction == '0';
  const char* against = order.PriceMode == 2 ? "下单价格" : "触发价格";
  std::string message;
  // A buy needs stop < reference < profit and a sell the reverse; equal prices are refused too.
  // Against a reference of 3500, a buy with a stop of 3510 fails, and so does a sell with a stop
  // of 3490. Prices left out are skipped, so a closing order, whose three values are zero, passes.
  // Only the first fault found is reported.
  if (buy && Given(s) && s >= r) message = TradeFormat("止损价应小于%s。  ", against);
  else if (!buy && Given(s) && s <= r) message = TradeFormat("止损价应大于%s。  ", against);
  else if (buy && Given(p) && p <= r) message = TradeFormat("止盈价应大于%s。  ", against);
  else if (!buy && Given(p) && p >= r) message = TradeFormat("止盈价应小于%s。  ", against);
  else if (Given(s) && Given(p) && buy && s >= p) message = "止损价应小于止盈价。  ";
  else if (Given(s) && Given(p) && !buy && s <= p) message = "止损价应大于止盈价。  ";
  else if (Given(order.TrailingDistance) && !Given(s))
    message = "浮动止损必须与止损同时指定，单独使用时浮动止损无效。  ";
  if (message.empty()) return true;
  Box(message, kWarning);
  XPPriceEdit1->SetFocus();
  return false;
}

// Off-grid protective prices are questioned, not refused, unlike the order price in
// CheckOrderPrices. Each such value gets its own question, and one 取消 ends the placing. With a
// tick of 2, a stop of 3501 is asked about, while a value of 0 means not given and is passed over.
bool TConditionEditor::ConfirmTickMultiples(const ConditionOrder& order, double tick, int decimals) {
  const struct {
    double value;
    const char* what;
    const char* feature;
  } checks[] = {{order.StopLossPrice, "止损价", "止损时以止损价下单"},
                {order.TrailingDistance, "浮动止损", "止损时以止损价下单"},
                {order.TakeProfitPrice, "止盈价", "止盈时以止盈价下单"}};
  for (const auto& c : checks) {
    if (c.value == 0 || OnTickGrid(c.value, tick)) continue;
    const std::string text =
        TradeFormat("%s不是 %.*f 的倍数。如启用了“%s”功能，下单可能失败。  \r\n如需修改%s，请点击“取消”。  ", c.what,
                    decimals, tick, c.feature, c.what);
    if (Box(text, kWarning | plat::MB_OKCANCEL) == plat::IDCANCEL) return false;
  }
  return true;
}

// Nothing is stored until the checks and questions are passed, so leaving early keeps the tables
// and the editor's entries for another try.
void TConditionEditor::PlaceOrder() {
  const std::string text = plat::GbkToUtf8(plat::GbkTruncate(plat::Utf8ToGbk(XPComboBox6->Text()), 31));
  const CContractInfo* contract = text.empty() ? nullptr : host_.Conditions().Library().FindContract(text);
  if (!contract) {
    Box("请选择合约。  ", kInformation);
    XPComboBox6->SetFocus();
    return;
  }
  // An emptied lots box is no order of one lot.
  if (!plat::TextToInteger<int>(Edit13->Text())) {
    Box("下单数量应为 1 到 32767 手。  ", kWarning);
    Edit13->SetFocus();
    return;
  }
  ConditionOrder order = ReadEditor();
  // The code is taken from the contract table, not from the typed text, and its last byte is
  // forced to zero so that the field always ends.
  std::memcpy(order.ContractCode, contract->ContractCode, sizeof order.ContractCode);
  order.ContractCode[7] = 0;
  order.stock = contract->stock;
  // 0 means valid without a date limit; EditOrder turns any other value back into 当日.
  order.ValidDate = XPComboBox7->ItemIndex() == 1 ? host_.ConditionTradeDate() : 0;
  const int decimals = InstrumentDecimals(host_.Conditions().Library().Markets(), contract->stock);
  if (!CheckOrderPrices(order, contract->PriceTick, decimals) || !CheckProtection(order) ||
      !ConfirmTickMultiples(order, contract->PriceTick, decimals))
    return;

  order.SetTime = ToStoredTime(plat::LocalNow());
  EArray<ConditionOrder>& list = tables_.conditionOrders;
  // A negative result means the order was not added. Returning here leaves editing_ set and the
  // order being edited still in the list.
  if (list.Add(order) < 0) {
    Box("内存不足，无法添加条件单。  ", kError);
    XPButton28->SetFocus();
    return;
  }
  if (editing_) {
    // The order 修改 took back is replaced only now that its edited form is placed.
    for (int i = 0; i < list.GetCount() - 1; ++i) {
      // The old order is found by its bytes, as its position may have changed during editing. The
      // loop leaves out the last entry, which is the order just added and must not be removed. If
      // the old one is no longer in the list, nothing is removed and the new order simply stays.
      if (std::memcmp(list.GetData() + i, &*editing_, kConditionRecordSize) != 0) continue;
      list.RemoveAt(i, 1);
      TradeLogWrite(host_.Conditions().Library(), 's', "修改条件单。", true);
      break;
    }
    editing_.reset();
  }
  TradeLogWrite(host_.Conditions().Library(), 's', "添加条件单。", true);
  const std::string account = host_.ConditionAccountDir();
  SaveConditionOrders(tables_, account, host_.Conditions());
  host_.Conditions().ConditionInstrumentsChanged();
  ResetEditor();
  // ResetEditor has not touched the validity list, so this still stores the choice made for the
  // order just placed.
  if (!account.empty())
    plat::IniWriteInt(account + "Consign.ini", "Script", "COExpiredDefault", std::max(0, XPComboBox7->ItemIndex()));
  if (onPlaced) onPlaced();
}

// Validity comes as a separate argument because an order keeps a date and a preset keeps a flag.
// The order of steps matters: the direction goes in before SideChanged, which names the first
// price choice after it, and the offset before OpenCloseChanged, which shows or hides the
// protective boxes.
void TConditionEditor::LoadFields(const ConditionOrder& order, int decimals, int validity) {
  XPComboBox6->SetText(plat::FieldToUtf8(order.ContractCode, 8));
  XPComboBox3->SetItemIndex(order.Direction == '1' ? 1 : 0);
  SideChanged();
  ComboBox3->SetItemIndex(order.OffsetFlag == '1' ? 1 : order.OffsetFlag == '3' ? 2 : 0);
  OpenCloseChanged();
  XPComboBox5->SetItemIndex(order.HedgeFlag == '3' ? 1 : 0);
  Edit13->SetText(std::to_string(order.Volume));
  // Keeps a larger stored number within the list's three items.
  ComboBox4->SetItemIndex(std::min<int>(order.PriceSource, 2));
  XPEdit15->SetText(std::to_string(order.TickCount));
  XPComboBox4->SetItemIndex(order.Compare == 0 ? 0 : 1);
  XPPriceEdit1->SetText(PriceText(order.TriggerPrice, decimals));
  ComboBox6->SetItemIndex(order.PriceMode == 2 ? 1 : 0);
  PriceChoiceChanged();
  XPEdit13->SetText(std::to_string(order.Adjust));
  XPPriceEdit4->SetText(PriceText(order.OrderPrice, decimals));
  // Without a time-out the box is unticked, but 5 seconds and re-ordering are filled in, ready for
  // when the user ticks it.
  const bool timeout = order.TimeOut > 0;
  XPCheckBox8->SetChecked(timeout);
  XPEdit14->SetText(timeout ? std::to_string(order.TimeOut) : "5");
  XPCheckBox3->SetChecked(timeout ? order.Reorder != 0 : true);
  TimeOutSwitched();
  const bool opening = order.OffsetFlag == '0';
  auto protective = [&](TXPPriceEdit* box, double value) {
    // A price left out is shown as an empty box, not as 0, and a closing order shows none of the
    // three.
    box->SetText(opening && Given(value) ? PriceText(value, decimals) : "");
  };
  protective(XPPriceEdit3, order.StopLossPrice);
  protective(XPPriceEdit5, order.TrailingDistance);
  protective(XPPriceEdit6, order.TakeProfitPrice);
  XPComboBox7->SetItemIndex(validity == 1 ? 1 : 0);
}

void TConditionEditor::EditOrder(const ConditionOrder& order) {
  // Keeps a full copy, because PlaceOrder later searches the list for exactly these bytes. The
  // order stays in the list until then, so abandoning the edit loses nothing.
  editing_ = order;
  LoadFields(order, InstrumentDecimals(host_.Conditions().Library().Markets(), order.stock), order.ValidDate != 0 ? 1 : 0);
}

void TConditionEditor::SavePresets() { SaveConditionPresets(tables_, host_.ConditionAccountDir(), host_.Conditions()); }

void TConditionEditor::ShowPresets() {
  const EArray<ConditionOrderPreset>& presets = tables_.presets;
  const int shown = std::min(presets.GetCount(), kMenuPresets);
  plat::HMENU menu = plat::CreatePopupMenu();
  plat::HMENU save = plat::CreatePopupMenu();
  plat::HMENU remove = plat::CreatePopupMenu();
  for (int i = 0; i < shown; ++i) {
    const std::string name = plat::FieldToUtf8(presets.GetData()[i].Name, sizeof presets.GetData()[i].Name);
    plat::AppendMenu(menu, plat::MF_STRING, std::uintptr_t(1 + i), name);
    plat::AppendMenu(save, plat::MF_STRING, std::uintptr_t(1001 + i), "覆盖“" + name + "”");
    plat::AppendMenu(remove, plat::MF_STRING, std::uintptr_t(2001 + i), "删除“" + name + "”");
  }
  if (shown > 0) {
    plat::AppendMenu(menu, plat::MF_SEPARATOR, 0, "");
    plat::AppendMenu(save, plat::MF_SEPARATOR, 0, "");
  }
  plat::AppendMenu(save, plat::MF_STRING, 1999, "新建(&N)");
  plat::AppendMenu(menu, plat::MF_POPUP, reinterpret_cast<std::uintptr_t>(save), "保存(&S)");
  // Destroying a menu also destroys the submenus attached to it. With no presets the delete menu
  // is never attached, so it has to be destroyed on its own.
  if (shown > 0) plat::AppendMenu(menu, plat::MF_POPUP, reinterpret_cast<std::uintptr_t>(remove), "删除(&D)");
  else plat::DestroyMenu(remove);
  plat::POINT at{XPButton49->Width(), 0};
  plat::ClientToScreen(plat::HandleOf(XPButton49), at);
  // Gives the chosen command, or 0 when the menu is dismissed, which RunPresetCommand ignores.
  const unsigned command = plat::TrackPopupMenu(menu, plat::TPM_RETURNCMD, at.x, at.y, 0, plat::HandleOf(this));
  plat::DestroyMenu(menu);
  RunPresetCommand(command);
}

// The number's range gives the action and its offset the preset: 3 loads the third preset, 1003
// overwrites it and 2003 deletes it. An index past the end of the table does nothing.
void TConditionEditor::RunPresetCommand(unsigned command) {
  EArray<ConditionOrderPreset>& presets = tables_.presets;
  if (command >= 1 && command <= unsigned(kMenuPresets)) {
    const int i = int(command) - 1;
    if (i >= presets.GetCount()) return;
    const ConditionOrderPreset& p = presets.GetData()[i];
    ConditionOrder order{};
    // Relies on the order and the preset having the same layout in their first 72 bytes; changing
    // a field there in one means changing the other. Reorder is carried over separately. Saving a
    // preset below does the same in the other direction.
    std::memcpy(static_cast<void*>(&order), &p, 72);
    order.Reorder = p.Reorder;
    LoadFields(order, 2, int(p.Validity));
    return;
  }
  if (command >= 2001 && command < 2001 + unsigned(kMenuPresets)) {
    const int i = int(command) - 2001;
    if (i >= presets.GetCount()) return;
    const std::string name = plat::FieldToUtf8(presets.GetData()[i].Name, 32);
    if (Box("删除“" + name + "”？  ", plat::MB_ICONWARNING | plat::MB_YESNO | plat::MB_TOPMOST, "确认") != plat::IDYES)
      return;
    presets.RemoveAt(i, 1);
    SavePresets();
    return;
  }
  const bool create = command == 1999;
  const int target = int(command) - 1001;
  if (!create && (command < 1001 || target >= presets.GetCount())) return;

  const ConditionOrder order = ReadEditor();
  // CheckOrderPrices and the contract lookup are not run for a preset, so it may be saved without
  // a contract or an order price.
  if (!CheckProtection(order)) return;
  ConditionOrderPreset preset{};
  std::memcpy(&preset, &order, 72);
  // Takes the contract text as entered, since ReadEditor leaves the code empty. Seven bytes leave
  // room for the closing zero.
  plat::CopyToField(preset.ContractCode, sizeof preset.ContractCode,
                    plat::GbkTruncate(plat::Utf8ToGbk(XPComboBox6->Text()), 7));
  preset.Validity = XPComboBox7->ItemIndex() == 1 ? 1 : 0;
  preset.Reorder = order.Reorder;
  if (!create) {
    // Overwriting keeps the preset's name and its place in the menu.
    std::memcpy(preset.Name, presets.GetData()[target].Name, sizeof preset.Name);
    presets.GetData()[target] = preset;
    SavePresets();
    return;
  }
  TInputTextDlg dialog(this);
  dialog.Prepare("保存预设的条件单", "请输入条件单名称（不能为空）:", std::nullopt, 0, 31);
  std::string name;
  // The same dialog comes back until a name is given or the user cancels. After a cancel the name
  // is still empty, and nothing is added.
  while (plat::ShowModalForm(dialog) == plat::mrOk) {
    name = dialog.Text();
    if (!name.empty()) break;
    Box("预设条件单的名称不能为空。  ", kWarning);
  }
  if (!name.empty()) {
    // The file keeps 31 bytes of the name; a double-byte character is never split.
    plat::CopyToField(preset.Name, sizeof preset.Name, plat::GbkTruncate(plat::Utf8ToGbk(name), 31));
    if (presets.Add(preset) < 0) Box("内存不足，无法添加预设条件单。  ", kError);
    else SavePresets();
  }
  XPButton28->SetFocus();
}

}  // namespace zenterm
