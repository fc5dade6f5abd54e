// The condition-order editor of the trading panel (Panel18 on the condition tab strip's first
// tab): the user describes a price condition on a contract and the order it becomes, places it
// with 下条件单, and keeps named presets of the editor's contents in pcorder.dat (预设).
// GUI thread only.
#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "analysis/trading/condition_orders.h"

class QLabel;

namespace zenterm {

struct TradingTables;
class TXPButton;
class TXPCheckBox;
class TXPComboBox;
class TXPEdit;
class TXPPriceEdit;
class TXPUpDown;

// What the editor and the condition list need of the trading panel.
class ConditionEditorHost {
 public:
  virtual ~ConditionEditorHost() = default;
  virtual ConditionOrderHost& Conditions() = 0;
  // The account folder with its separator; empty without a login.
  virtual std::string ConditionAccountDir() const = 0;
  // The trading date as yyyymmdd.
  virtual std::uint32_t ConditionTradeDate() const = 0;
  // Runs the queued order scripts (立即下单).
  virtual void StartConditionScripts() = 0;
};

class TConditionEditor : public QWidget {
 public:
  TConditionEditor(QWidget* parent, TradingTables& tables, ConditionEditorHost& host);
  ~TConditionEditor() override;

  // The contract box's items: the codes of the tradable-contract table.
  void FillContracts();
  // The editor's first state; keeps the validity choice.
  void ResetEditor();
  // The validity box's choice at the panel's set-up (COExpiredDefault: 0 永久, 1 当日).
  void SetValidityDefault(int index);
  // 修改 of the condition list: the order goes into the editor and stays in the list until the
  // edited order is placed, which then takes its place.
  void EditOrder(const ConditionOrder& order);
  bool Editing() const { return editing_.has_value(); }

  void PlaceOrder();   // 下条件单
  void ShowPresets();  // 预设
  // A preset menu command: 1.. load, 1001.. overwrite, 1999 new, 2001.. delete.
  void RunPresetCommand(unsigned command);
  void PriceChoiceChanged();
  void TimeOutSwitched();
  void OpenCloseChanged();
  void SideChanged();
  void ContractChanged();
  // One step of a price stepper: up or down from the box's price (the trigger, specified,
  // stop-loss, trailing or take-profit box).
  void StepPrice(TXPPriceEdit* box, bool up);

  // Called after a placement: the list tab with the new order in its first row.
  std::function<void()> onPlaced;

  TXPComboBox* XPComboBox6;    // contract
  TXPComboBox* XPComboBox3;    // 买入 / 卖出
  TXPComboBox* ComboBox3;      // 开仓 / 平仓 / 平今
  TXPComboBox* XPComboBox5;    // 投机 / 保值
  TXPEdit* Edit13;             // volume
  TXPUpDown* UpDown7;
  TXPComboBox* ComboBox4;      // price source
  TXPEdit* XPEdit15;           // tick count
  TXPUpDown* XPUpDown7;
  TXPComboBox* XPComboBox4;    // comparison
  TXPPriceEdit* XPPriceEdit1;  // trigger price
  TXPUpDown* XPUpDown4;
  TXPComboBox* ComboBox6;      // opposite best price / 指定价
  QLabel* Label28;
  TXPEdit* XPEdit13;           // adjustment
  TXPUpDown* XPUpDown5;
  QLabel* Label29;
  TXPPriceEdit* XPPriceEdit4;  // specified price
  TXPUpDown* XPUpDown11;
  TXPCheckBox* XPCheckBox8;    // 如
  TXPEdit* XPEdit14;           // seconds
  TXPUpDown* XPUpDown6;
  QLabel* Label40;
  TXPCheckBox* XPCheckBox3;    // 并重新委托
  QLabel* Label41;
  TXPPriceEdit* XPPriceEdit3;  // stop-loss
  TXPUpDown* XPUpDown8;
  QLabel* Label42;
  TXPPriceEdit* XPPriceEdit5;  // trailing distance
  TXPUpDown* XPUpDown9;
  QLabel* Label43;
  TXPPriceEdit* XPPriceEdit6;  // take-profit
  TXPUpDown* XPUpDown10;
  TXPComboBox* XPComboBox7;    // 永久 / 当日
  TXPButton* XPButton28;
  TXPButton* XPButton49;

 private:
  // The editor's order; the number boxes are clamped to their steppers' ranges on the way.
  ConditionOrder ReadEditor();
  // Steps 3 to 5 (prices given and on the tick grid) and 6 to 8 (protection against the
  // reference price); false after the box.
  bool CheckOrderPrices(const ConditionOrder& order, double tick, int decimals);
  bool CheckProtection(const ConditionOrder& order);
  // The OK/Cancel questions on values off the tick grid; false when the user cancelled.
  bool ConfirmTickMultiples(const ConditionOrder& order, double tick, int decimals);
  void LoadFields(const ConditionOrder& order, int decimals, int validity);
  void SavePresets();
  int Box(const std::string& text, unsigned flags, const char* caption = "提示");

  TradingTables& tables_;
  ConditionEditorHost& host_;
  std::optional<ConditionOrder> editing_;   // the order 修改 took into the editor
};

// Whole ticks: |p - floor(p / tick + 0.0000001) * tick| <= 0.0001; true without a tick.
bool OnTickGrid(double price, double tick);

}  // namespace zenterm
