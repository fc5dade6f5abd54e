// The controls of the main and the simple order panel, over the OrderPanel values: the panel
// writes the values into them after every change and their events go back to the panel's
// handlers. GUI thread only.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include <functional>

#include "analysis/shell/trading_keys.h"
#include "analysis/trading/trade_order_panel.h"

namespace zenterm {

// Refills a contract box from the tradable-contract table, keeping its text.
void LoadContractBox(QComboBox* box);

class OrderPanelView {
 public:
  OrderPanelView(QWidget* panel12, QWidget* panel1012);

  // Main panel.
  QComboBox* ComboBox1;
  QLineEdit* XPEdit1;
  QComboBox* ComboBox5;
  QLineEdit* XPEdit2;
  QLabel* Label36;   // ask
  QLabel* Label20;   // bid
  QLineEdit* XPEdit7;
  QCheckBox* CheckBox4;
  QCheckBox* CheckBox1;
  QPushButton *XPButton32, *XPButton33, *XPButton34, *XPButton2, *XPButton37, *XPButton35;
  QPushButton* XPButton38;   // 全部撤单
  QPushButton* XPButton39;   // 查可开
  // Simple panel.
  QComboBox* ComboBox1001;
  QComboBox* ComboBox1002;
  QLineEdit* XPEdit1001;
  QComboBox* ComboBox1005;
  QLineEdit* XPEdit1002;
  QCheckBox* CheckBox1004;
  QCheckBox* CheckBox1001;
  QPushButton *XPButton1032, *XPButton1033;
  QLabel* Label1005;

  // Fills the contract boxes from the tradable-contract table.
  void LoadContracts();
  // Writes the values into the controls without running their handlers.
  void Show(const OrderPanel& panel);
  // The control's widget, null when it is not one of these.
  QWidget* Widget(TradeCtl control) const;

  // Handlers, set by the trading panel.
  std::function<void()> onContractEdited, onContractLeft;
  std::function<void(TradeCtl)> onOrderButton, onBoxChanged;
  std::function<void()> onCancelAll, onQueryOpenable;
  std::function<void(bool)> onExpress;
  // A control's text changed by the user (contract, volume, price, hedge).
  std::function<void(TradeCtl, const std::string&)> onEdited;

 private:
  bool showing_ = false;
};

}  // namespace zenterm
