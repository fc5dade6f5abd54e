// The conditional, trigger and arbitrage order dialogs and pages.
// Field names are the widgets' object names.
#pragma once

#include <string_view>

#include "onlinetrade/protocol/page_controls.h"

namespace deltrex {

// The dialog "止损止盈委托": the order, its two closing instructions, and the contract's limits,
// tick (PriceStep) and smallest opening hands (MinAmount) the code check's answer leaves.
struct StopEntrustDialogModel {
  ControlState CheckBoxLoss, CheckBoxProfit;
  ControlState EdtStopEntrustCode, CBoStopEntrustBs, CBoStopEntrustHd, EdtStopEntrustAmount, EdtStopEntrustPrice;
  ControlState EdtLossSpringPrice, SpinEdtStopLossDiff, SpinEdtStopLossCount, EdtStopLossEntrustPrice;
  ControlState EdtProfitSpringPrice, SpinEdtStopProfitDiff, SpinEdtStopProfitCount, EdtStopProfitEntrustPrice;
  ControlState lblEnableBalaStop, lblDownLimitedStop, lblUpLimitedStop, lblMaxAmountStop;
  ControlState PriceStep, MinAmount;
};
using StopEntrustField = ControlState StopEntrustDialogModel::*;

// The object name of a control of the stop dialog ("EdtStopEntrustCode"), which the focus and
// the fields marked for a new check name it by.
std::string_view ControlName(StopEntrustField field);

struct DialogModel {
  StopEntrustDialogModel frmStopEntrust;
  // The stop-loss page's parameter panel: the instructions of the selected order.
  ControlState StxtStopLossSpringPrice, StxtStopLossSpringPriceDiff, StxtStopLossSpringCount, StxtStopLossEntrustPrice;
  ControlState StxtStopProfitSpringPrice, StxtStopProfitSpringPriceDiff, StxtStopProfitSpringCount,
      StxtStopProfitEntrustPrice;
  // The settings page's stop-loss defaults: the code editor (text GBK).
  ControlState EdtStopEntrustCodeConfig;
};

}  // namespace deltrex
