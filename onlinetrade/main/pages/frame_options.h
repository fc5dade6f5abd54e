// The option boxes of the settings pages by what they switch. Each keeps its object name (the
// window walk and its Deltrex.ini key use it); the name is written here only.
#pragma once

#include <cstddef>
#include <iterator>

namespace deltrex {

// Numbers the option boxes from zero and pairs each with its object name in a table, so that
// finding a name is a plain index and not a search. That works only while the table has one row
// per option in the order of the enum, which is checked at compile time. A new option therefore
// needs its enumerator and its row at the same position, and one added at the end must also
// replace LockScreen in the assertion.
enum class FrameOption {
  OrderHint, CombinationPrice, GeneralOrderButton, ExchangeInHint, PrefillCloseAmount, PriceFollowsQuote,
  BatchKeepsLastOrder, AgentKeepsLastOrder, MinimizeToTray, AgentZeroToLimit, ShanghaiDalianMarketPrice,
  PreEnteredToTickets, DoubleClickPicksPrice, ShowCloseOpen, ShowCloseToday, ShowHedge, FlashQuotes, QuoteCount,
  DefaultSideShown, OrderToHoldings, TicketKeepsLastOrder, DoubleClickCancelHint, FillAfterCancel,
  BatchAllowsPageChange, PickToGeneralOrder, GeneralKeepsLastOrder, LockScreen,
};

// The option repeats the row's own position: the lookup does not read it, but the order check
// needs it.
struct FrameOptionRow {
  FrameOption option;
  const char* objectName;
};
inline constexpr FrameOptionRow kFrameOptions[] = {
    {FrameOption::OrderHint, "chkEntrustHint"},
    {FrameOption::CombinationPrice, "CheckBoxCombinePrice"},
    {FrameOption::GeneralOrderButton, "chkshownewCombinBtn"},
    {FrameOption::ExchangeInHint, "chkpnlHintexchange"},
    {FrameOption::PrefillCloseAmount, "chkOpenAutoFitDropParmeter"},
    {FrameOption::PriceFollowsQuote, "chkEntrustPriceChange"},
    {FrameOption::BatchKeepsLastOrder, "chkbatchOrderNotClearLastData"},
    {FrameOption::AgentKeepsLastOrder, "chkCombainOrderNotClearLastData"},
    {FrameOption::MinimizeToTray, "chkTray"},
    {FrameOption::AgentZeroToLimit, "chkTransSHDLPrice"},
    {FrameOption::ShanghaiDalianMarketPrice, "chkShdlshijia"},
    {FrameOption::PreEnteredToTickets, "chkPreEntrstPageTransEntrustPage"},
    {FrameOption::DoubleClickPicksPrice, "CheckDouClickPickPrice"},
    {FrameOption::ShowCloseOpen, "CheckBoxShowDropOpen"},
    {FrameOption::ShowCloseToday, "CheckBoxShowDropTodayDrop"},
    {FrameOption::ShowHedge, "CheckBoxSHowHedge"},
    {FrameOption::FlashQuotes, "chkFlashPrice"},
    {FrameOption::QuoteCount, "chkPriceListCount"},
    {FrameOption::DefaultSideShown, "chkShowDefauBuySal"},
    {FrameOption::OrderToHoldings, "chkAutoorderToHold"},
    {FrameOption::TicketKeepsLastOrder, "chkNotClearlastOrderData"},
    {FrameOption::DoubleClickCancelHint, "ChkBoxDoubleClickWithdrw"},
    {FrameOption::FillAfterCancel, "CheckBoxWithdrwEntrust"},
    {FrameOption::BatchAllowsPageChange, "CheckBoxAllBatchChangePage"},
    {FrameOption::PickToGeneralOrder, "chkPickOrderToNewEntrust"},
    {FrameOption::GeneralKeepsLastOrder, "chkCommNotClearlastOrderData"},
    {FrameOption::LockScreen, "chkLockScreen"},
};
inline constexpr std::size_t kFrameOptionCount = std::size(kFrameOptions);

// Swapping the first two rows, for instance, would put CombinationPrice, value 1, at index 0 and
// return false.
constexpr bool FrameOptionRowsInOrder() {
  for (std::size_t i = 0; i < kFrameOptionCount; ++i)
    if (static_cast<std::size_t>(kFrameOptions[i].option) != i) return false;
  return true;
}
// The order check alone would accept a table whose last rows are absent, so the count is compared
// too: LockScreen is 26, and 26 + 1 matches the 27 rows.
static_assert(FrameOptionRowsInOrder() && static_cast<std::size_t>(FrameOption::LockScreen) + 1 == kFrameOptionCount);

// There is no range check, so the value must be a named option; FlashQuotes, value 16, gives
// "chkFlashPrice".
constexpr const char* OptionObjectName(FrameOption option) {
  return kFrameOptions[static_cast<std::size_t>(option)].objectName;
}

}  // namespace deltrex
