// The trading panel's side of the views' order entry: the order panels' fields and the pointer.
#include <algorithm>

#include "analysis/trading/trade_panel.h"
#include "analysis/trading/contract_table.h"
#include "analysis/trading/trade_view_entry.h"

namespace zenterm {

class TTradePanel::ViewEntryGlue final : public ViewEntryHost {
 public:
  explicit ViewEntryGlue(TTradePanel& panel) : p_(panel), o_(panel.OrderPanels()), f_(panel.viewEntry) {}
  bool SimplePanel() const override { return p_.settings.SimpleUI != 0; }
  bool PanelCollapsed() const override { return p_.collapseTag_ != 0; }
  bool QuickDealShown() const override { return p_.settings.QuickDeal != 0; }
  STKPTR CurrentContract() const override { return o_.contract; }
  void SetCurrentContract(const STKPTR& stock) override { o_.contract = stock; }
  void SetContractField(bool simple, int item, std::string_view code) override {
    OrderEntryValues& box = simple ? o_.simple : o_.main;
    box.contractIndex = item;
    box.contract = std::string(code);
    box.caret = int(box.contract.size());
    (simple ? p_.orderPanel.ComboBox1001 : p_.orderPanel.ComboBox1) = std::string(code);
  }
  void SetVolume(bool simple, int volume) override { o_.SetVolume(simple ? o_.simple : o_.main, volume); }
  void SetPriceText(bool simple, std::string_view text) override {
    (simple ? o_.simple : o_.main).price = std::string(text);
  }
  void ClearOpenable() override {
    o_.openable.clear();
    p_.orderPanel.XPEdit7.clear();
  }
  void SetConditionContract(std::string_view code) override { f_.conditionContract = std::string(code); }
  // 复位: the contract's default volume, open, no price.
  void ResetSimplePanel() override {
    o_.SetVolume(o_.simple, DefaultOrderVolume(TradableContracts().FindStock(o_.contract)));
    o_.simple.price.clear();
    o_.simple.offsetChoice = 0;
    p_.orderPanel.ComboBox1002 = "1.开仓";
  }
  void ClearSimpleHint() override {
    o_.simpleInfo.clear();
    p_.orderPanel.Label1005.clear();
  }
  void ShowClosableVolume() override { o_.UpdateSimpleCloseVolumes(p_.tables.positions); }
  void ShowPositionRow(const STKPTR&) override {}
  void RefreshOrderPanel() override {
    o_.UpdateOrderPanelQuote();
    p_.RefreshOrderPanels();
  }
  void CopyPanelToQuickDeal() override { o_.CopyOrderToQuickBar(true, true, true); }
  void PointAt(EntryButton button) override { f_.pointedButton = int(button); }

 private:
  TTradePanel& p_;
  OrderPanel& o_;
  ViewEntryFields& f_;
};

bool TTradePanel::SetTradeContract(const STKPTR& stock) {
  ViewEntryGlue glue(*this);
  return zenterm::SetTradeContract(glue, stock);
}

bool TTradePanel::SetOrderPriceFromChart(const STKPTR& stock, double price, bool buy) {
  ViewEntryGlue glue(*this);
  return zenterm::SetOrderPriceFromChart(glue, stock, price, buy);
}

}  // namespace zenterm
