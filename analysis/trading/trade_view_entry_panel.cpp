// The trading panel's side of the views' order entry: the order panels' fields and the pointer.
#include <QWidget>

#include "analysis/controls/xp_combo.h"
#include "analysis/trading/condition_editor.h"
#include "analysis/trading/condition_list.h"
#include "analysis/trading/trade_condition_stops.h"
#include "analysis/trading/trade_panel.h"
#include "analysis/trading/contract_table.h"
#include "analysis/trading/trade_view_entry.h"
#include "platform/input.h"

namespace zenterm {

// Adapts the trading panel to the host interface that the free entry functions work on. It keeps
// no state of its own: every call reads or writes the panel and its order values directly, so a
// change is in place as soon as the call returns.
class TTradePanel::ViewEntryGlue final : public ViewEntryHost {
 public:
  explicit ViewEntryGlue(TTradePanel& panel) : p_(panel), o_(panel.OrderPanels()) {}
  bool SimplePanel() const override { return p_.settings.SimpleUI != 0; }
  bool PanelCollapsed() const override { return p_.collapseTag_ != 0; }
  bool QuickDealShown() const override { return p_.settings.QuickDeal != 0; }
  STKPTR CurrentContract() const override { return o_.contract; }
  void SetCurrentContract(const STKPTR& stock) override { o_.contract = stock; }
  // The code is stored twice, in the order values and in the panel's own field, and both must be
  // written together or they would disagree about the contract.
  void SetContractField(bool simple, int item, std::string_view code) override {
    OrderEntryValues& box = simple ? o_.simple : o_.main;
    box.contractIndex = item;
    box.contract = std::string(code);
    // The caret goes behind the last character, counted in bytes: "IF1001" gives 6.
    box.caret = int(box.contract.size());
    (simple ? p_.orderPanel.simpleContract : p_.orderPanel.mainContract) = std::string(code);
  }
  void SetVolume(bool simple, int volume) override { o_.SetVolume(simple ? o_.simple : o_.main, volume); }
  void SetPriceText(bool simple, std::string_view text) override {
    (simple ? o_.simple : o_.main).price = std::string(text);
    // Runs after the price is stored, because it is passed no price and can only work from the
    // stored values.
    if (simple) o_.SimplePriceHints();   // 买入/卖出 carry the price they send
  }
  void ClearOpenable() override {
    o_.openable.clear();
    p_.orderPanel.openable.clear();
  }
  void SetConditionContract(std::string_view code) override {
    // Without condition pages the code is dropped here, not kept for later.
    if (TConditionPages* pages = p_.Stops().ConditionPages()) pages->Panel18->XPComboBox6->SetText(std::string(code));
  }
  // 复位 of the simple panel, its price showing the current price of the new contract.
  void ResetSimplePanel() override {
    o_.ResetSimplePanel();
    p_.orderPanel.simpleOffset = "1.开仓";
  }
  void ClearSimpleHint() override {
    o_.simpleInfo.clear();
    p_.orderPanel.messageLine.clear();
  }
  void ShowClosableVolume() override { o_.UpdateSimpleCloseVolumes(p_.tables.positions); }
  void ShowPositionRow(const STKPTR& stock) override { p_.ListsPart().ShowPositionRow(stock); }
  void RefreshOrderPanel() override {
    o_.UpdateOrderPanelQuote();
    p_.RefreshOrderPanels();
  }
  // The last step of every change: the strip follows and the widgets show what an order sends.
  void CopyPanelToQuickDeal() override {
    // The copy comes before the refresh, so that the widgets are redrawn with the strip already
    // updated.
    o_.CopyOrderToQuickBar(true, true, true);
    p_.RefreshOrderPanels();
  }
  void PointAt(EntryButton button) override {
    // Indexed by the value of EntryButton, so the order must match the enum: kSimpleBuy is 2 and
    // picks XPButton1032. A new enumerator needs an entry here, or the index runs past the end.
    static constexpr TradeCtl kButtons[] = {TradeCtl::XPButton32,   TradeCtl::XPButton33, TradeCtl::XPButton1032,
                                            TradeCtl::XPButton1033, TradeCtl::XPButton42, TradeCtl::XPButton43};
    QWidget* b = p_.OrderPanelWidget(kButtons[int(button)]);
    // A button that is missing, or hidden itself or through a parent, leaves the pointer where it
    // is.
    if (!b || !b->isVisible()) return;
    // The centre is in the button's own coordinates, while the cursor needs screen ones: an 80 x
    // 24 button gives (39, 11) before mapping.
    const QPoint centre = b->mapToGlobal(b->rect().center());
    plat::SetCursorPos(centre.x(), centre.y());
  }

 private:
  // Both are borrowed from the panel, so the glue must not outlive it; the callers below build one
  // per call on the stack.
  TTradePanel& p_;
  OrderPanel& o_;
};

bool TTradePanel::SetTradeContract(const STKPTR& stock) {
  ViewEntryGlue glue(*this);
  // The namespace must be spelled out, since the member of the same name hides the free function.
  return zenterm::SetTradeContract(glue, stock);
}

bool TTradePanel::SetOrderPriceFromChart(const STKPTR& stock, double price, bool buy) {
  ViewEntryGlue glue(*this);
  return zenterm::SetOrderPriceFromChart(glue, stock, price, buy);
}

}  // namespace zenterm
