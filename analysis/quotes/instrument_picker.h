// TSelStockDlg ("选择商品"): picks one instrument from a block. While one is open the keyboard
// wizard's instrument goes into it and confirms it.
#pragma once

#include <QDialog>

#include <optional>
#include <vector>

#include "analysis/core/market_records.h"
#include "analysis/shell/alarm_windows.h"

namespace zenterm {

class TXPButton;
class TXPListBox;

class TSelStockDlg final : public QDialog {
 public:
  // layout 1: overlay options, 2: spread options, other: none (the options are not offered here).
  TSelStockDlg(QWidget* owner, int layout, int initialRow);
  ~TSelStockDlg() override;

  // The market blocks, then the preset and the user blocks; the initial row (0 when out of range) shown.
  void FillMarketList(int initialRow);
  void ListBox2Click();
  void ListBox1Click();
  // Sets the pick as the wizard chose it and confirms.
  void Choose(const STKPTR& stock);

  STKPTR Picked() const { return picked_; }
  const std::vector<int>& ListedBlocks() const { return blocks_; }

  TXPListBox* ListBox2;
  TXPListBox* ListBox1;
  TXPButton* Button1;
  TXPButton* Button2;

 private:
  std::vector<int> blocks_;
  std::vector<STKPTR> items_;
  STKPTR picked_;
};

// The picker open now, or null.
TSelStockDlg* OpenInstrumentPicker();

// The picker as the alarm list uses it.
class BlockInstrumentPicker final : public InstrumentPicker {
 public:
  std::optional<STKPTR> PickInstrument(QWidget* owner) override;
};

}  // namespace zenterm
