/*
 * Works out which menu items are on as the focus passes between lists. FocusedListKindOf reduces a
 * list to its kind, and FocusMenuAfter takes the current flags and returns them adjusted for the
 * kind left and the kind entered.
 */
#include "onlinetrade/main/focus_menu.h"

namespace deltrex {

FocusedListKind FocusedListKindOf(FrameList list) {
  using enum FrameList;
  switch (list) {
    case PickedQuotes: case ShanghaiQuotes: case DalianQuotes: case ZhengzhouQuotes: case FinancialQuotes:
      return FocusedListKind::Quote;
    case Orders: case OrderQuery: return FocusedListKind::Order;
    case StopOrders: case PriceTriggers: case FillTriggers: case ArbitrageOrders: return FocusedListKind::Conditional;
    case AgentOrders: return FocusedListKind::Agent;
    default: return FocusedListKind::None;
  }
}

// The kind left is cleared before the kind entered is set, so an item both share ends up on: from
// Order to Agent, mnuEntrustDel goes false and then true. The reverse order would switch it off.
// Entering None sets nothing.
FocusMenuItems FocusMenuAfter(FocusMenuItems m, FocusedListKind left, FocusedListKind entered) {
  if (left == FocusedListKind::Quote) m.mnuPriceConfig = m.mnuShowStyle1 = false;
  if (left == FocusedListKind::Order) m.mnuShowStyle1 = m.mnuEntrustModiPrice = m.mnuEntrustDel = m.mnuEntrustDelSep = false;
  if (left == FocusedListKind::Conditional) {
    m.mnuShowStyle1 = m.mnuEntrustDel = m.mnuEntrustDelAll = m.mnuCombineEntrustDetail = false;
    m.CancelsInstruction = false;
  }
  if (left == FocusedListKind::Agent)
    m.mnuShowStyle1 = m.mnuEntrustDel = m.mnuEntrustDelAll = m.mnuCombineEntrustDetail = false;
  if (entered == FocusedListKind::Quote) m.mnuPriceConfig = m.mnuShowStyle1 = true;
  if (entered == FocusedListKind::Order)
    m.mnuShowStyle1 = m.mnuEntrustModiPrice = m.mnuEntrustDel = m.mnuEntrustDelAll = m.mnuEntrustDelSep = true;
  if (entered == FocusedListKind::Agent)
    m.mnuShowStyle1 = m.mnuEntrustDel = m.mnuEntrustDelAll = m.mnuCombineEntrustDetail = true;
  if (entered == FocusedListKind::Conditional) {
    m.mnuShowStyle1 = m.mnuEntrustDel = m.mnuEntrustDelAll = m.mnuCombineEntrustDetail = true;
    m.CancelsInstruction = true;
  }
  return m;
}

}  // namespace deltrex
