// The option boxes of the settings pages that other pages read or set, by what they switch. Each
// keeps its object name (the window walk and its Deltrex.ini key use it); the name is written here only.
#pragma once

#include <cstddef>
#include <iterator>

namespace deltrex {

enum class FrameOption {
  OrderHint, CombinationPrice, GeneralOrderButton, ExchangeInHint, PrefillCloseAmount, PriceFollowsQuote,
  BatchKeepsLastOrder, AgentKeepsLastOrder, MinimizeToTray, AgentZeroToLimit, ShanghaiDalianMarketPrice,
  PreEnteredToTickets, DoubleClickPicksPrice, ShowCloseOpen, ShowCloseToday, ShowHedge, FlashQuotes, QuoteCount,
};

inline constexpr const char* kFrameOptionNames[] = {
    "chkEntrustHint", "CheckBoxCombinePrice", "chkshownewCombinBtn", "chkpnlHintexchange",
    "chkOpenAutoFitDropParmeter", "chkEntrustPriceChange", "chkbatchOrderNotClearLastData",
    "chkCombainOrderNotClearLastData", "chkTray", "chkTransSHDLPrice", "chkShdlshijia",
    "chkPreEntrstPageTransEntrustPage", "CheckDouClickPickPrice", "CheckBoxShowDropOpen",
    "CheckBoxShowDropTodayDrop", "CheckBoxSHowHedge", "chkFlashPrice", "chkPriceListCount",
};
static_assert(static_cast<std::size_t>(FrameOption::QuoteCount) + 1 == std::size(kFrameOptionNames));

constexpr const char* OptionObjectName(FrameOption option) {
  return kFrameOptionNames[static_cast<std::size_t>(option)];
}

}  // namespace deltrex
