// Popup items that follow the focus: a quote list offers the self-selected quote settings and the
// list appearance while it has the focus; an order list its appearance and cancel items, of which
// "全部撤单" stays once offered; a conditional order list (stop, price-triggered, fill-triggered,
// arbitrage) its appearance, cancel and detail items, with 撤单 reading "撤消指令" meanwhile; the
// agent order list its appearance, cancel and detail items.
#pragma once

#include <cstddef>
#include <iterator>

#include "onlinetrade/main/pages/frame_lists.h"

namespace deltrex {

enum class FocusedListKind { None, Quote, Order, Conditional, Agent };

// The items by what they do, each with its object name (the window walk uses it); the name is
// written here only.
enum class FocusMenuItem { QuoteSettings, ListStyle, ModifyPrice, Cancel, CancelAll, OrderDetail, CancelSeparator };
inline constexpr const char* kFocusMenuItemNames[] = {
    "mnuPriceConfig", "mnuShowStyle1", "mnuEntrustModiPrice", "mnuEntrustDel", "mnuEntrustDelAll",
    "mnuCombineEntrustDetail", "mnuEntrustDelSep",
};
inline constexpr std::size_t kFocusMenuItemCount = std::size(kFocusMenuItemNames);
static_assert(static_cast<std::size_t>(FocusMenuItem::CancelSeparator) + 1 == kFocusMenuItemCount);
constexpr const char* FocusMenuItemName(FocusMenuItem item) {
  return kFocusMenuItemNames[static_cast<std::size_t>(item)];
}

struct FocusMenuItems {
  bool mnuPriceConfig = false, mnuShowStyle1 = false, mnuEntrustModiPrice = false, mnuEntrustDel = false,
       mnuEntrustDelAll = false, mnuEntrustDelSep = false, mnuCombineEntrustDetail = false;
  bool CancelsInstruction = false;   // mnuEntrustDel reads "撤消指令" instead of "撤单"
  bool operator==(const FocusMenuItems&) const = default;
};

// The quote lists (self-selected and the four exchanges) and the order lists (under the normal
// ticket and on the order query page) and the conditional order lists by name; None for every
// other list.
FocusedListKind FocusedListKindOf(FrameList list);
// The items after the focus left one kind of list and entered another.
FocusMenuItems FocusMenuAfter(FocusMenuItems items, FocusedListKind left, FocusedListKind entered);

}  // namespace deltrex
