// The trading parameters of the panel: the options dialog over the account's Consign.ini (with
// the list columns' dialog behind its 设置), and what its 确定 changes in the panel afterwards.
#pragma once

#include <functional>

#include "analysis/core/earray.h"
#include "analysis/trading/trade_columns.h"
#include "analysis/trading/trade_records.h"
#include "platform/wintypes.h"

class QWidget;

namespace zenterm {

class TradeLibrary;

struct TradeSessionSettings;

// What the parameters need of the panel.
class TradeParametersHost {
 public:
  // The library the panel bound, with its contract table.
  virtual TradeLibrary& Library() = 0;
  virtual TradeSessionSettings& SessionSettings() = 0;
  virtual QWidget* DialogOwner() const = 0;
  // Told of the hidden transparency bar's moves.
  virtual plat::HWND FrameWindow() const = 0;
  virtual EArray<ShortContractName>& ShortNames() = 0;
  virtual TradeColumnWidths ListColumnWidths() = 0;
  virtual void ApplyColumnWidths(const TradeColumnWidths& widths) = 0;
  // 确定 was pressed: the panel lays itself out again.
  virtual void Relayout() = 0;
  // The dialog closed: what it changed from `before` acts in the panel now.
  virtual void ApplySettings(const TradeSessionSettings& before) = 0;

 protected:
  ~TradeParametersHost() = default;
};

class TradeParameters {
 public:
  explicit TradeParameters(TradeParametersHost& host) : host_(host) {}

  // TOptionDlg on the given tab, modal; the settings take what 确定 saved.
  int Show(int tab);
  // The dialog (on its second tab when asked), then what it changed.
  void Run(bool optionTab);
  // The options the dialog edits, the panel's own.
  TradeSessionSettings& Options() { return host_.SessionSettings(); }
  // Stands in for the dialog; unset, Run shows TOptionDlg.
  std::function<void(bool optionTab)> dialog;

 private:
  TradeParametersHost& host_;
};

}  // namespace zenterm
