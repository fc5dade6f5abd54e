// The conditional, trigger and arbitrage order dialogs and pages.
#pragma once

#include "onlinetrade/protocol/page_controls.h"

namespace deltrex {

// The dialog "止损止盈委托": the order, its two closing instructions, and the contract's limits,
// tick and smallest opening hands the code check's answer leaves.
struct StopEntrustDialogModel {
  ControlState lossOn, profitOn;
  ControlState code, side, openClose, amount, price;
  ControlState lossTrigger, lossDiff, lossCount, lossPrice;
  ControlState profitTrigger, profitDiff, profitCount, profitPrice;
  ControlState available, downLimit, upLimit, maxHands;
  ControlState priceStep, minOpenHands;
};
using StopEntrustField = ControlState StopEntrustDialogModel::*;


// The dialog "行情触发委托": the order placed when a price reaches the trigger, and the contract's
// funds, limits, tick and hands the checks' answers leave.
struct PriceSpringEntrustDialogModel {
  ControlState code, priceKind, compare, comparePrice, count;
  ControlState validUntil;   // "YYYYMMDD"
  ControlState side, openClose, amount, limitPrice;
  ControlState available, downLimit, upLimit, maxHands;
  ControlState priceStep, minOpenHands, maxOpenHands;
};
using PriceSpringEntrustField = ControlState PriceSpringEntrustDialogModel::*;

// The dialog "成交触发委托": a first order placed at once and a second one placed when the first is
// filled, each with its contract's funds, limits, tick and hands. Not widgets: each leg's exchange,
// tick and hands, and the sequence numbers of the second leg's checks ("s1|s2|").
struct BusinSpringEntrustDialogModel {
  ControlState code, side, openClose, amount, price;
  ControlState secondCode, secondSide, secondOpenClose, secondAmount, secondLimitPrice;
  ControlState available, downLimit, upLimit, maxHands;
  ControlState secondAvailable, secondDownLimit, secondUpLimit, secondMaxHands;
  ControlState exchange, priceStep, minOpenHands, maxOpenHands;
  ControlState secondExchange, secondPriceStep, secondMinOpenHands, secondMaxOpenHands;
  ControlState secondLegSequences;
};
using BusinSpringEntrustField = ControlState BusinSpringEntrustDialogModel::*;

// The dialog "套利委托": two opposite legs sent when their spread reaches the set value. Not
// widgets: each leg's exchange, tick, hands and last price (whole units), and the sequence numbers
// of the second leg's checks.
struct ArbitrageEntrustDialogModel {
  ControlState openClose, kind, condition, profitDiff, limitDiff;
  ControlState validUntil;   // "YYYYMMDD"
  ControlState code, side, amount, priceKind, priceDiff;
  ControlState secondCode, secondSide, secondAmount, secondPriceKind, secondPriceDiff;
  ControlState warning, available, downLimit, upLimit, maxHands;
  ControlState secondDownLimit, secondUpLimit, secondMaxHands;
  ControlState price;   // not a widget: its Tag marks the answer to a second leg's price check
  ControlState exchange, priceStep, minOpenHands, maxOpenHands, lastPrice;
  ControlState secondExchange, secondPriceStep, secondMinOpenHands, secondMaxOpenHands, secondLastPrice;
  ControlState secondLegSequences;
};
using ArbitrageEntrustField = ControlState ArbitrageEntrustDialogModel::*;

// One closing instruction of the selected stop order as the stop-loss page shows it.
struct StopInstructionShown {
  ControlState trigger, diff, count, price;
};

struct DialogModel {
  StopEntrustDialogModel stop;
  PriceSpringEntrustDialogModel priceTrigger;
  BusinSpringEntrustDialogModel fillTrigger;
  ArbitrageEntrustDialogModel arbitrage;
  // The stop-loss page's parameter panel: the instructions of the selected order.
  StopInstructionShown stopLossShown, stopProfitShown;
  // The settings page's stop-loss defaults: the code editor (text GBK).
  ControlState stopDefaultsCode;
  // The holdings page's "行情触发" button (shown with the right to price-triggered orders).
  ControlState priceTriggerButton;
};

}  // namespace deltrex
