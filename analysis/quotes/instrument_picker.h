// TSelStockDlg ("选择商品"): picks one instrument from a block. While one is open the keyboard
// wizard's instrument goes into it and confirms it.
#pragma once

#include <QDialog>

#include <optional>
#include <vector>

#include "analysis/core/market_records.h"
#include "analysis/shell/alarm_windows.h"

namespace zenterm {

class ShellContext;
class TXPButton;
class TXPListBox;
class TXPRadioButton;

class TSelStockDlg final : public QDialog {
 public:
  // layout 1: overlay options (坐标), 2: spread options (数据项, 类型), other: none.
  // shell: the block table the lists come from.
  TSelStockDlg(QWidget* owner, const ShellContext& shell, int layout, int initialRow);
  ~TSelStockDlg() override;

  // The market blocks, then the preset and the user blocks; the initial row (0 when out of range) shown.
  void FillMarketList(int initialRow);
  void ListBox2Click();
  void ListBox1Click();
  // Sets the pick as the wizard chose it and confirms.
  void Choose(const STKPTR& stock);

  STKPTR Picked() const { return picked_; }
  // The option buttons as the charts read them.
  PickOptions Options() const;
  const std::vector<int>& ListedBlocks() const { return blocks_; }

  TXPListBox* ListBox2;
  TXPListBox* ListBox1;
  TXPButton* Button1;
  TXPButton* Button2;
  QWidget* Panel3 = nullptr;   // 坐标:
  QWidget* Panel2 = nullptr;   // 数据项:
  QWidget* Panel1 = nullptr;   // 类型:
  TXPRadioButton* RadioButton1 = nullptr;    // 绝对坐标
  TXPRadioButton* RadioButton2 = nullptr;    // 相对坐标
  TXPRadioButton* RadioButton7 = nullptr;    // 收盘价
  TXPRadioButton* RadioButton8 = nullptr;    // 开盘价
  TXPRadioButton* RadioButton9 = nullptr;    // 最高价
  TXPRadioButton* RadioButton10 = nullptr;   // 最低价
  TXPRadioButton* RadioButton3 = nullptr;    // 差价（D1 - D2）
  TXPRadioButton* RadioButton4 = nullptr;    // 比价（D1 / D2）
  TXPRadioButton* XPRadioButton1 = nullptr;  // 差价及比价

 private:
  const ShellContext& shell_;
  std::vector<int> blocks_;
  std::vector<STKPTR> items_;
  STKPTR picked_;
};

// The picker as the alarm list uses it.
class BlockInstrumentPicker final : public InstrumentPicker {
 public:
  explicit BlockInstrumentPicker(const ShellContext& shell) : shell_(shell) {}
  std::optional<STKPTR> PickInstrument(QWidget* owner) override;
  std::optional<STKPTR> PickWithOptions(QWidget* owner, int layout, PickOptions& options) override;
  // The dialog shown now, or null: the keyboard wizard's choice lands there.
  TSelStockDlg* OpenDialog() const { return open_; }

 private:
  const ShellContext& shell_;
  TSelStockDlg* open_ = nullptr;
};

}  // namespace zenterm
