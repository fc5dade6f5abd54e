// The quick-deal strip (PanelQuickDeal): one line of contract, lots and price with the six order
// buttons, over the quick values of the order panels. It works through the active order panel:
// the trading panel copies the strip into the panel before acting and back afterwards.
// GUI thread only.
#pragma once

#include <QWidget>

#include <array>
#include <functional>
#include <string>

#include "analysis/controls/xp_button.h"
#include "analysis/controls/xp_check.h"
#include "analysis/controls/xp_combo.h"
#include "analysis/controls/xp_edits.h"
#include "analysis/shell/trading_keys.h"
#include "analysis/trading/trade_order_panel.h"

namespace zenterm {

// The strip's handlers over the order panels; each copies the strip into the active panel, runs
// the panel's own handler and copies the result back.
void QuickDealContractTyped(OrderPanel& panel, const EArray<ShortContractName>& shortCuts);
void QuickDealContractLeft(OrderPanel& panel);
void QuickDealPriceLeft(OrderPanel& panel);
void QuickDealStepPrice(OrderPanel& panel, int direction);

class QuickDealStrip {
 public:
  // contracts: what the contract box offers.
  QuickDealStrip(QWidget* parent, const ContractTable& contracts);

  QWidget* PanelQuickDeal;
  TXPComboBox* XPComboBox8;
  TXPEdit* XPEdit12;
  TXPUpDown* XPUpDown1;
  TXPPriceEdit* XPPriceEdit2;
  TXPUpDown* XPUpDown2;
  TXPCheckBox* XPCheckBox2;
  // Left to right: 买开仓, 卖平今, 卖平仓, 卖开仓, 买平今, 买平仓; each draws its caption in the
  // colours of its tag.
  std::array<TXPButton*, 6> buttons{};

  // The strip's buttons in the order they stand, with their controls.
  static const std::array<TradeCtl, 6>& ButtonOrder();
  void LoadContracts();
  // Writes the quick values into the controls without running their handlers.
  void Show(const OrderPanel& panel);
  QWidget* Widget(TradeCtl control) const;

  std::function<void(TradeCtl, const std::string&)> onEdited;   // XPComboBox8, XPEdit12, XPPriceEdit2
  std::function<void()> onContractLeft, onPriceLeft;
  std::function<void(TradeCtl)> onButton;
  std::function<void(int)> onVolumeStep, onPriceStep;
  std::function<void(bool)> onExpress;
  // A click on the captions "数量:" and "价格:".
  std::function<void()> onCaptionClick;

 private:
  const ContractTable& contracts_;
  bool showing_ = false;
};

}  // namespace zenterm
