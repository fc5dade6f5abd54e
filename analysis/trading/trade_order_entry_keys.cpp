// The order entry as the keys and the views drive it: the controls by their form names, the
// texts of the fields, the boxes and the up-downs, and the views' contract and depth price.
#include <algorithm>

#include <QWidget>

#include "analysis/trading/contract_table.h"
#include "analysis/trading/trade_library.h"
#include "analysis/trading/trade_order_entry.h"
#include "analysis/trading/trade_order_panel_view.h"
#include "analysis/trading/trade_panel.h"
#include "analysis/trading/trade_quick_deal.h"
#include "analysis/trading/trade_view_entry.h"
#include "platform/input.h"

namespace zenterm {

// The order view is asked first and the quick-deal strip only when the view has no such widget.
// The result is null when neither has it, so callers test it before use.
QWidget* TradeOrderEntry::WidgetOf(TradeCtl control) const {
  QWidget* widget = view_->Widget(control);
  return widget ? widget : quickDeal_->Widget(control);
}

namespace {

// The value a text control shows; null for the boxes and the others.
std::string* FieldOf(OrderPanel& o, TradeCtl control) {
  // The pointers lead into the OrderPanel passed in. Text() reads through them and SetText()
  // writes through them, so a control added here becomes readable and writable at once.
  switch (control) {
    case TradeCtl::ComboBox1: return &o.main.contract;
    case TradeCtl::XPEdit1: return &o.main.volume;
    case TradeCtl::XPEdit2: return &o.main.price;
    case TradeCtl::XPEdit7: return &o.openable;
    case TradeCtl::ComboBox1001: return &o.simple.contract;
    case TradeCtl::XPEdit1001: return &o.simple.volume;
    case TradeCtl::XPEdit1002: return &o.simple.price;
    case TradeCtl::XPComboBox8: return &o.quick.contract;
    case TradeCtl::XPEdit12: return &o.quick.volume;
    case TradeCtl::XPPriceEdit2: return &o.quick.price;
    default: return nullptr;
  }
}

}  // namespace

// The two panel frames come from w_, then the order widgets are tried, and whatever is left goes
// to the host, which answers for the login page and the function tree.
plat::HWND TradeOrderEntry::Control(TradeCtl control) const {
  if (control == TradeCtl::Panel12) return plat::HandleOf(w_.mainPanel);
  if (control == TradeCtl::Panel1012) return plat::HandleOf(w_.simplePanel);
  if (QWidget* widget = WidgetOf(control)) return plat::HandleOf(widget);
  return host_.PanelControl(control);
}

std::string TradeOrderEntry::Text(TradeCtl control) const {
  // The password box's text never leaves the panel.
  if (control == TradeCtl::XPEdit4) return host_.LoginAccount();
  // An order type is kept as a number and its text made here: 1 shows as 3.市价, any other value as
  // 1.限价. SetText() turns the same texts back into 1 and 0, so both must change together.
  if (control == TradeCtl::ComboBox5) return Panels().main.orderType == 1 ? "3.市价" : "1.限价";
  if (control == TradeCtl::ComboBox1005) return Panels().simple.orderType == 1 ? "3.市价" : "1.限价";
  // The clamp keeps the index inside the three choices: a stored 5 reads entry 2, a stored -1
  // entry 0.
  if (control == TradeCtl::ComboBox1002) return kOffsetChoices[std::clamp(Panels().simple.offsetChoice, 0, 2)];
  if (const std::string* text = FieldOf(Panels(), control)) return *text;
  return {};
}

// The tests are independent, not an else chain. A control matching none of them and without a
// field in FieldOf() changes nothing.
void TradeOrderEntry::SetText(TradeCtl control, std::string_view text) {
  if (control == TradeCtl::XPEdit4) host_.SetLoginAccount(text);
  // Only the exact text 3.市价 gives 1; any other text, an empty one included, sets 0.
  if (control == TradeCtl::ComboBox5) Panels().main.orderType = text == "3.市价" ? 1 : 0;
  if (control == TradeCtl::ComboBox1005) Panels().simple.orderType = text == "3.市价" ? 1 : 0;
  // The simple panel's buttons send what its open/close choice shows.
  if (control == TradeCtl::ComboBox1002)
    for (int i = 0; i < 3; ++i)
      if (text == kOffsetChoices[i]) Panels().simple.offsetChoice = i;
  if (std::string* field = FieldOf(Panels(), control)) *field = std::string(text);
  // The account box is the host's, so writing it fills no order widgets unless WidgetOf() knows
  // the control.
  if (WidgetOf(control)) Refresh();
}

// SetText() only stores a choice; what follows from the choice is run here, from the stored value.
// So the text has to be set before this call.
void TradeOrderEntry::ComboChange(TradeCtl box) {
  OrderPanel& o = Panels();
  if (box == TradeCtl::ComboBox5) o.OrderTypeChanged(o.main.orderType);
  if (box == TradeCtl::ComboBox1005) o.OrderTypeChanged(o.simple.orderType);
  if (box == TradeCtl::ComboBox1002) {
    // Choice 0 empties the info text first. The update after it runs for every choice, on the
    // positions the host holds at this moment.
    if (o.simple.offsetChoice == 0) o.simpleInfo.clear();
    o.UpdateSimpleCloseVolumes(host_.Tables().positions);
  }
  Refresh();
}

void TradeOrderEntry::StepMainPrice(int direction) {
  Panels().StepPrice(direction);
  Refresh();
}

// The three volume up-downs share one range. Any other control gets a default Range.
ITradingKeys::Range TradeOrderEntry::UpDownRange(TradeCtl upDown) const {
  if (upDown == TradeCtl::UpDown1 || upDown == TradeCtl::UpDown1001 || upDown == TradeCtl::XPUpDown1)
    return {kVolumeMin, kVolumeMax, 1};
  return {};
}

// Each up-down sets the volume of its own panel: main, simple or quick. The widgets are refreshed
// even when the control is none of the three.
void TradeOrderEntry::SetUpDownPosition(TradeCtl upDown, int position) {
  OrderPanel& o = Panels();
  if (upDown == TradeCtl::UpDown1) o.SetVolume(o.main, position);
  if (upDown == TradeCtl::UpDown1001) o.SetVolume(o.simple, position);
  if (upDown == TradeCtl::XPUpDown1) o.SetVolume(o.quick, position);
  Refresh();
}

// ---- The views' order entry: the panels' fields and the pointer.

class TradeOrderEntry::ViewEntry final : public ViewEntryHost {
 public:
  // Holds references only and copies no state. It is made on the stack for a single call, so
  // nothing may keep a pointer to it afterwards.
  explicit ViewEntry(TradeOrderEntry& entry) : e_(entry), o_(entry.Panels()) {}
  const ContractTable& Contracts() const override { return e_.host_.Library().Contracts(); }
  bool SimplePanel() const override { return e_.host_.Options().SimpleUI != 0; }
  bool PanelCollapsed() const override { return e_.host_.CollapseTag() != 0; }
  bool QuickDealShown() const override { return e_.host_.Options().QuickDeal != 0; }
  STKPTR CurrentContract() const override { return o_.contract; }
  void SetCurrentContract(const STKPTR& stock) override { o_.contract = stock; }
  // Item, text and caret change together, with the caret put behind the last character: a
  // six-letter code gives 6. The entry's shown copy gets the same code, so the field and its copy
  // agree.
  void SetContractField(bool simple, int item, std::string_view code) override {
    OrderEntryValues& box = simple ? o_.simple : o_.main;
    box.contractIndex = item;
    box.contract = std::string(code);
    box.caret = int(box.contract.size());
    (simple ? e_.simpleShown_ : e_.mainShown_).contract = std::string(code);
  }
  void SetVolume(bool simple, int volume) override { o_.SetVolume(simple ? o_.simple : o_.main, volume); }
  void SetPriceText(bool simple, std::string_view text) override {
    (simple ? o_.simple : o_.main).price = std::string(text);
    if (simple) o_.SimplePriceHints();   // 买入/卖出 carry the price they send
  }
  // The figure is held twice, in the panel and in the entry. Emptying just one would leave the old
  // contract's figure in the other.
  void ClearOpenable() override {
    o_.openable.clear();
    e_.openable_.clear();
  }
  void SetConditionContract(std::string_view code) override { e_.host_.SetConditionContract(code); }
  // 复位 of the simple panel, its price showing the current price of the new contract.
  void ResetSimplePanel() override {
    o_.ResetSimplePanel();
    e_.simpleShown_.offset = "1.开仓";
  }
  void ClearSimpleHint() override {
    o_.simpleInfo.clear();
    e_.messageLine_.clear();
  }
  void ShowClosableVolume() override { o_.UpdateSimpleCloseVolumes(e_.host_.Tables().positions); }
  void ShowPositionRow(const STKPTR& stock) override { e_.host_.ShowPositionRow(stock); }
  // The panel takes the quote before Refresh() runs, so the widgets are filled from the updated
  // state.
  void RefreshOrderPanel() override {
    o_.UpdateOrderPanelQuote();
    e_.Refresh();
  }
  // The last step of every change: the strip follows and the widgets show what an order sends.
  void CopyPanelToQuickDeal() override {
    o_.CopyOrderToQuickBar(true, true, true);
    e_.Refresh();
  }
  void PointAt(EntryButton button) override {
    // Indexed by the number of the EntryButton, so the order here must follow that enum: 0 is
    // XPButton32, 5 is XPButton43.
    static constexpr TradeCtl kButtons[] = {TradeCtl::XPButton32,   TradeCtl::XPButton33, TradeCtl::XPButton1032,
                                            TradeCtl::XPButton1033, TradeCtl::XPButton42, TradeCtl::XPButton43};
    QWidget* b = e_.WidgetOf(kButtons[int(button)]);
    // A missing or hidden button leaves the pointer where it is.
    if (!b || !b->isVisible()) return;
    // The centre is found in the button's own coordinates and then mapped, because the cursor is
    // placed in screen coordinates.
    const QPoint centre = b->mapToGlobal(b->rect().center());
    plat::SetCursorPos(centre.x(), centre.y());
  }

 private:
  TradeOrderEntry& e_;
  OrderPanel& o_;
};

bool TradeOrderEntry::SetTradeContract(const STKPTR& stock) {
  // The qualified call below is needed: inside this member the bare name would find the member
  // itself, not the free function that does the work through ViewEntry.
  ViewEntry entry(*this);
  return zenterm::SetTradeContract(entry, stock);
}

bool TradeOrderEntry::SetOrderPriceFromChart(const STKPTR& stock, double price, bool buy) {
  ViewEntry entry(*this);
  return zenterm::SetOrderPriceFromChart(entry, stock, price, buy);
}

}  // namespace zenterm
