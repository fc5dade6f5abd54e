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

// The dialog "行情触发委托": the order placed when a price reaches the trigger, and the contract's
// funds, limits, tick and hands the checks' answers leave.
struct PriceSpringEntrustDialogModel {
  ControlState EdtPriceSpringEntrustCode, CboPriceSpringType, CboCompare, EdtComparePrice, SpinEdtPriceSpringCount;
  ControlState DateTimePickerValid;   // "YYYYMMDD"
  ControlState CBoPriceSpringEntrustBs, CBoPriceSpringEntrustHd, EdtPriceSpringEntrustAmount, EdtPriceSpringLimitedPrice;
  ControlState lblEnableBala, lblDownLimited, lblUpLimited, lblMaxAmount;
  ControlState PriceStep, MinAmount, MaxAmount;
};
using PriceSpringEntrustField = ControlState PriceSpringEntrustDialogModel::*;
std::string_view ControlName(PriceSpringEntrustField field);

// The dialog "成交触发委托": a first order placed at once and a second one placed when the first is
// filled, each with its contract's funds, limits, tick and hands. Not widgets: each leg's exchange,
// tick and hands, and the sequence numbers of the second leg's checks ("s1|s2|").
struct BusinSpringEntrustDialogModel {
  ControlState EdtCode, CBoBs, CBoHd, EdtAmount, EdtPrice;
  ControlState EdtCode2, CBoBs2, CBoHd2, EdtAmount2, EdtLimitedPrice;
  ControlState lblEnableBala, lblDownLimited, lblUpLimited, lblMaxAmount;
  ControlState lblEnableBala2, lblDownLimited2, lblUpLimited2, lblMaxAmount2;
  ControlState ExchType, PriceStep, MinAmount, MaxAmount;
  ControlState ExchType2, PriceStep2, MinAmount2, MaxAmount2;
  ControlState SecondLegSequences;
};
using BusinSpringEntrustField = ControlState BusinSpringEntrustDialogModel::*;
std::string_view ControlName(BusinSpringEntrustField field);

// The dialog "套利委托": two opposite legs sent when their spread reaches the set value. Not
// widgets: each leg's exchange, tick, hands and last price (whole units), and the sequence numbers
// of the second leg's checks.
struct ArbitrageEntrustDialogModel {
  ControlState CBoHd, CboArbitrage, lblSpringPriceDiff, SpinEdtProfitPriceDiff, SpinEdtUpdownPriceDiff;
  ControlState DateTimePickerValid;   // "YYYYMMDD"
  ControlState EdtCode, CBoBs, EdtAmount, CboSpringPriceType, SpinEdtPriceDiff;
  ControlState EdtCode2, CBoBs2, EdtAmount2, CboSpringPriceType2, SpinEdtPriceDiff2;
  ControlState lblWarning, lblEnableBala, lblDownLimited, lblUpLimited, lblMaxAmount;
  ControlState lblDownLimited2, lblUpLimited2, lblMaxAmount2;
  ControlState EdtPrice;   // not a widget: its Tag marks the answer to a second leg's price check
  ControlState ExchType, PriceStep, MinAmount, MaxAmount, LastPriceInt;
  ControlState ExchType2, PriceStep2, MinAmount2, MaxAmount2, LastPriceInt2;
  ControlState SecondLegSequences;
};
using ArbitrageEntrustField = ControlState ArbitrageEntrustDialogModel::*;
std::string_view ControlName(ArbitrageEntrustField field);

struct DialogModel {
  StopEntrustDialogModel frmStopEntrust;
  PriceSpringEntrustDialogModel frmPriceSpringEntrust;
  BusinSpringEntrustDialogModel frmBusinSpringEntrust;
  ArbitrageEntrustDialogModel frmArbitrageEntrust;
  // The stop-loss page's parameter panel: the instructions of the selected order.
  ControlState StxtStopLossSpringPrice, StxtStopLossSpringPriceDiff, StxtStopLossSpringCount, StxtStopLossEntrustPrice;
  ControlState StxtStopProfitSpringPrice, StxtStopProfitSpringPriceDiff, StxtStopProfitSpringCount,
      StxtStopProfitEntrustPrice;
  // The settings page's stop-loss defaults: the code editor (text GBK).
  ControlState EdtStopEntrustCodeConfig;
  // The holdings page's "行情触发" button (shown with the right to price-triggered orders).
  ControlState btnPriceSpring;
};

}  // namespace deltrex
