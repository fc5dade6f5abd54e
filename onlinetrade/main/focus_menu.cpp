#include "onlinetrade/main/focus_menu.h"

namespace deltrex {

FocusedListKind FocusedListKindOf(std::string_view name) {
  for (std::string_view q : {"dxTreeListPriceSelected", "dxTreeListPriceSh", "dxTreeListPriceDl", "dxTreeListPriceZz",
                             "dxTreeListPriceSj"})
    if (name == q) return FocusedListKind::Quote;
  if (name == "dxTreeListEntrust" || name == "dxTreeListQueryEntrust") return FocusedListKind::Order;
  for (std::string_view c : {"dxTreeListStopEntrust", "dxTreeListPriceSpringEntrust", "dxTreeListBusinSpringEntrust",
                             "dxTreeListArbitrage"})
    if (name == c) return FocusedListKind::Conditional;
  if (name == "dxTreeListCombineEntrust") return FocusedListKind::Agent;
  return FocusedListKind::None;
}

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
