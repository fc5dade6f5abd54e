// The trading panel's side of the views' order entry: the order panels' fields and the pointer.
#include <algorithm>

#include "analysis/trading/trade_panel.h"
#include "analysis/trading/contract_table.h"
#include "analysis/trading/trade_view_entry.h"

namespace zenterm {

class TTradePanel::ViewEntryGlue final : public ViewEntryHost {
 public:
  explicit ViewEntryGlue(TTradePanel& panel) : p_(panel), f_(panel.viewEntry) {}
  bool SimplePanel() const override { return p_.settings.SimpleUI != 0; }
  bool PanelCollapsed() const override { return p_.collapseTag_ != 0; }
  bool QuickDealShown() const override { return p_.settings.QuickDeal != 0; }
  STKPTR CurrentContract() const override { return p_.tradeContract_; }
  void SetCurrentContract(const STKPTR& stock) override { p_.tradeContract_ = stock; }
  void SetContractField(bool simple, int item, std::string_view code) override {
    (simple ? f_.simpleItem : f_.mainItem) = item;
    (simple ? p_.orderPanel.ComboBox1001 : p_.orderPanel.ComboBox1) = std::string(code);
  }
  void SetVolume(bool simple, int volume) override { (simple ? f_.simpleVolume : f_.mainVolume) = volume; }
  void SetPriceText(bool simple, std::string_view text) override {
    (simple ? f_.simplePrice : f_.mainPrice) = std::string(text);
  }
  void ClearOpenable() override { p_.orderPanel.XPEdit7.clear(); }
  void SetConditionContract(std::string_view code) override { f_.conditionContract = std::string(code); }
  // 复位: the contract's default volume, open, no price.
  void ResetSimplePanel() override {
    const CContractInfo* c = TradableContracts().FindStock(p_.tradeContract_);
    f_.simpleVolume = c ? std::clamp(c->DefaultVolume, kMinOrderVolume, kMaxOrderVolume) : 1;
    f_.simplePrice.clear();
    p_.orderPanel.ComboBox1002 = "1.开仓";
  }
  void ClearSimpleHint() override { p_.orderPanel.Label1005.clear(); }
  void ShowClosableVolume() override {}
  void ShowPositionRow(const STKPTR&) override {}
  void RefreshOrderPanel() override {}
  void CopyPanelToQuickDeal() override {
    const bool simple = SimplePanel();
    f_.quickContract = simple ? p_.orderPanel.ComboBox1001 : p_.orderPanel.ComboBox1;
    f_.quickVolume = simple ? f_.simpleVolume : f_.mainVolume;
    f_.quickPrice = simple ? f_.simplePrice : f_.mainPrice;
  }
  void PointAt(EntryButton button) override {
    f_.pointedButton = int(button);
    // Only the panel's own buttons exist so far: the order buttons come with the order panels.
  }

 private:
  TTradePanel& p_;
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
