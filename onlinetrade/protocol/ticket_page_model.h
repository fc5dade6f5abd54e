// The normal, pre-entered and batch tickets with their hints, the order list under the normal
// ticket with its modify-price dialog, the default hands and the quote picks' fields.
#pragma once

#include "onlinetrade/protocol/page_controls.h"

namespace deltrex {

// The contract check's tick and limits for a dialog that modifies an order; the modify-price
// dialog's limits are in units of 1/10,000, its amount is locked.
struct ModiPriceDialogModel {
  ControlState upLimit, downLimit, amount;
};
struct ModiPreEntrustDialogModel {
  ControlState tick, upLimit, downLimit;
};
struct DefaultAmountDialogModel {
  ControlState tick, code;
};
// The batch ticket's contract: tick and lots per order.
struct BatchLotsModel {
  ControlState tick, minAmount, maxAmount;
};
// A ticket's status bar: account, available funds, last price, most lots and the day's limits.
struct TicketBarModel {
  ControlState account, available, lastPrice, maxAmount, limits;
};

struct TicketModel;
// A ticket input the focus and the input checks go by.
struct TicketField {
  ControlState& (*Field)(TicketModel&);
  friend bool operator==(const TicketField& a, const TicketField& b) { return a.Field == b.Field; }
};

struct TicketModel {
  // Normal ticket: inputs, spin buttons, the limits and the best prices the code check shows.
  struct Normal {
    ControlState code, side, openClose, price, amount, hedge, zeroForLimitPrice, priceSpin, amountSpin, priceMode,
        depthPriceMode, quoteBoard;
    ControlState downLimit, upLimit, lastPrice, bidPrice, bidVolume, askPrice, askVolume, maxAmount, maxOrderAmount;
    TicketBarModel bar;
    ListState inputOrder;   // the order the inputs take the focus in
  } normal;
  // Order list under the normal ticket, the selected order's detail and the holdings beside it.
  struct Orders {
    ListState rows, holdings;
    ModiPriceDialogModel modifyPrice;
    ControlState cancellableOnly, log, returnWait;
    struct {
      ControlState frozen, confirmSerial, hedge, type, account;
      ControlState error;   // the order's error message (text and hint)
    } detail;
  } orders;
  // Pre-entered orders.
  struct Pre {
    ControlState code, price, amount, side, openClose, hedge, enter, showSent, showCancelled, allowResend, selectAll,
        maxAmount;
    ControlState account, available, downLimit, upLimit, bidPrice, bidVolume, askPrice, askVolume;
    TicketBarModel bar;
    ControlState clear, sendOne, sendAll, cancelOne, cancelAll;
    ListState rows;
    ModiPreEntrustDialogModel modifyDialog;
  } pre;
  // Batch orders.
  struct Batch {
    ControlState code, price, amount, side, openClose, count, priceStep, interval, send, stop, timer,
        cancellableOnly, maxAmount, downLimit, upLimit, available, status;
    ControlState stepUp, stepDown, cancelOrders, showDetail;
    ListState rows;
    BatchLotsModel lots;
  } batch;
  // Default hands of the settings page.
  struct DefaultHands {
    ListState rows;
    ControlState modify, add, remove;
    DefaultAmountDialogModel dialog;
  } defaultHands;

  ControlState& operator[](const TicketField& f) { return f.Field(*this); }
  const ControlState& operator[](const TicketField& f) const { return f.Field(const_cast<TicketModel&>(*this)); }
};

// The normal and the pre-entered ticket's inputs: code, side, open/close, price, amount.
inline constexpr TicketField kNormalTicketFields[] = {
    {[](TicketModel& t) -> ControlState& { return t.normal.code; }},
    {[](TicketModel& t) -> ControlState& { return t.normal.side; }},
    {[](TicketModel& t) -> ControlState& { return t.normal.openClose; }},
    {[](TicketModel& t) -> ControlState& { return t.normal.price; }},
    {[](TicketModel& t) -> ControlState& { return t.normal.amount; }}};
inline constexpr TicketField kPreEntrustFields[] = {
    {[](TicketModel& t) -> ControlState& { return t.pre.code; }},
    {[](TicketModel& t) -> ControlState& { return t.pre.side; }},
    {[](TicketModel& t) -> ControlState& { return t.pre.openClose; }},
    {[](TicketModel& t) -> ControlState& { return t.pre.price; }},
    {[](TicketModel& t) -> ControlState& { return t.pre.amount; }}};
namespace pre_ticket {
inline constexpr const TicketField& Code = kPreEntrustFields[0];
inline constexpr const TicketField& Side = kPreEntrustFields[1];
inline constexpr const TicketField& OpenClose = kPreEntrustFields[2];
inline constexpr const TicketField& Price = kPreEntrustFields[3];
inline constexpr const TicketField& Amount = kPreEntrustFields[4];
}  // namespace pre_ticket
// The batch ticket's inputs that a check marks or focuses.
namespace batch_ticket {
inline constexpr TicketField Code{[](TicketModel& t) -> ControlState& { return t.batch.code; }};
inline constexpr TicketField Price{[](TicketModel& t) -> ControlState& { return t.batch.price; }};
inline constexpr TicketField Amount{[](TicketModel& t) -> ControlState& { return t.batch.amount; }};
inline constexpr TicketField Count{[](TicketModel& t) -> ControlState& { return t.batch.count; }};
inline constexpr TicketField PriceStep{[](TicketModel& t) -> ControlState& { return t.batch.priceStep; }};
}  // namespace batch_ticket

}  // namespace deltrex
