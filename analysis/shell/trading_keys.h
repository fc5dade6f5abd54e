// The integrated trading panel as the application's message hook drives it from the keyboard:
// its controls by their form names, the options that switch keyboard order entry on, and the
// handlers the keys run. The trading panel implements it; without one the hook leaves trading
// keys alone. GUI thread only.
#pragma once

#include <string>
#include <string_view>

#include "platform/wintypes.h"

namespace zenterm {

enum class TradeCtl : int {
  Panel7,            // the trading panel
  Panel11,           // login panel
  XPEdit4,           // customer number
  XPEdit5,           // trading password
  XPTreeView1,       // function tree
  // Standard order panel.
  Panel12,
  ComboBox1,         // instrument
  XPEdit1,           // lots
  UpDown1,
  ComboBox5,         // price type
  XPEdit2,           // price
  XPUpDown3,
  XPEdit6,           // funds
  XPEdit7,           // open-able lots
  OwnerDrawPanel1,   // the order buttons
  XPButton33,        // 卖开仓
  XPButton34,        // 买平今
  XPButton37,        // 买平仓
  XPButton32,        // 买开仓
  XPButton2,         // 卖平今
  XPButton35,        // 卖平仓
  XPButton38,        // 全部撤单
  XPButton39,        // 查可开
  CheckBox4,         // 保值
  CheckBox1,         // 一键下单
  // Simple order panel.
  Panel1012,
  ComboBox1001,      // instrument
  ComboBox1002,      // open, close today, close
  XPEdit1001,        // lots
  UpDown1001,
  ComboBox1005,      // price type
  XPEdit1002,        // price
  XPUpDown1003,
  XPButton1032,      // 买入
  XPButton1033,      // 卖出
  // Quick-deal bar.
  PanelQuickDeal,
  XPComboBox8,       // instrument
  XPEdit12,          // lots
  XPUpDown1,
  XPPriceEdit2,      // price
  XPButton42,        // 买开仓
  XPButton45,        // 卖平今
  XPButton47,        // 卖平仓
  XPButton43,        // 卖开仓
  XPButton44,        // 买平今
  XPButton46,        // 买平仓
};

class ITradingKeys {
 public:
  virtual ~ITradingKeys() = default;

  // The control's window; 0 when the panel has no such control.
  virtual plat::HWND Control(TradeCtl control) const = 0;

  // Options of the account (Consign.ini [Script]) and the panel's state.
  virtual bool KeyboardOp() const = 0;
  virtual bool SimpleUI() const = 0;
  virtual bool FloatUIAutoHide() const = 0;
  // 12 and above: the working states after the trading login.
  virtual int StateNumber() const = 0;
  // Panel7 is docked at the bottom of the frame (else floating).
  virtual bool Docked() const = 0;
  // The tag of the panel's collapse button (non-zero: collapsed).
  virtual int CollapseTag() const = 0;

  // Function tree.
  virtual int TreeNodeCount() const = 0;
  virtual int SelectedTreeNode() const = 0;   // -1 none
  // Asks whether the tree may move to the node, then moves there.
  virtual void TreeNodeChanging(int node, bool& allowChange) = 0;
  virtual void TreeNodeChanged(int node) = 0;

  // Order handlers: one of the six order buttons of the standard panel, 全部撤单, 查可开.
  virtual void PressOrderButton(TradeCtl orderButton) = 0;
  virtual void OnOrderCancelAllClick() = 0;
  virtual void AskOpenableVolume() = 0;   // 查可开
  // Change handlers of the boxes: ComboBox5, ComboBox1002, ComboBox1005.
  virtual void ComboChange(TradeCtl box) = 0;
  // One price tick of the standard or the simple panel; direction -1 or +1.
  virtual void StepMainPrice(int direction) = 0;
  virtual void StepSimplePrice(int direction) = 0;
  // Hides the floating panel.
  virtual void OnTradeMinimizeClick() = 0;

  // Texts of edits and boxes (UTF-8) and the up-down buttons' ranges.
  virtual std::string Text(TradeCtl control) const = 0;
  virtual void SetText(TradeCtl control, std::string_view text) = 0;
  struct Range {
    int minimum = 0;
    int maximum = 100;
    int increment = 1;
  };
  virtual Range UpDownRange(TradeCtl upDown) const = 0;
  virtual void SetUpDownPosition(TradeCtl upDown, int position) = 0;
};

// The trading panel's part of a WM_KEYDOWN whose focus window is focus: the function tree's
// F1-F9, then the order panels', the login panel's or the quick-deal bar's keys. A key it takes
// has its virtual-key code set to 0.
void TradingPanelKeys(ITradingKeys& panel, plat::MSG& msg, plat::HWND focus);

}  // namespace zenterm
