// The pages of the main window by what they show. Each page keeps its object name for the window
// walk, the stored layouts and the protocol's active page; the name is written here only.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace deltrex {

enum class FramePage {
  // The trade side's main tabs.
  Tickets, OrderQuery, FillQuery, FundsAndHoldings, HoldingsQuery, CashFlow, PreEntered, BankTransfer,
  Passwords, Settings, Statement, Services, Links, OrderLog,
  // The tickets.
  NormalTicket, AgentTicket, StopOrders, PriceTrigger, FillTrigger, Arbitrage, BatchOrders,
  // The normal ticket's orders and holdings under it.
  TicketOrders, TicketHoldings,
  // The settings.
  GeneralSettings, TicketSettings, ContractInfo, AgentSettings, StopSettings, QuoteSettings, SoundSettings,
  Upgrade, LoginInfo, CombinationSettings,
  // The general settings.
  QuickCodes, QuickFamilies, CommonOptions, ExtraOptions,
  // The quote board.
  PickedQuotes, ShanghaiQuotes, DalianQuotes, ZhengzhouQuotes, FinancialQuotes, CombinationQuotes,
  // The services.
  Appointments,
};

inline constexpr const char* kFramePageNames[] = {
    "TabsEntrust", "TabsQueryEntrust", "TabsQueryReal", "TabsHold", "tsQueryHold", "TabsCurrent",
    "TabsPreEntrust", "TabsBankZz", "TabSModiPass", "TabSConfig", "TabSClientReport", "TabsServers",
    "tsBankLink", "tsSeeOperator",
    "TabsNormalEntrust", "TabsCombineEntrust", "TabsStopEntrust", "TabsPriceSpringEntrust",
    "TabsBusinSpringEntrust", "TabsArbitrageEntrust", "TabsBatchEntrust",
    "TabsEntrustHoldEntrust", "TabsEntrustHoldHold",
    "TabSheet3", "TabsEntrustOrder", "TabsBail", "TabSCombineEntrustConfig", "TabSStopEntrustConfig",
    "TabSPriceConfig", "TabSSoundConfig", "TabSAutoUpgrade", "TabSLogin", "TabSNewCombine",
    "TabSheet4", "TabSheet5", "tsCommonOptions", "tsExtraOptions",
    "TabSSelectedPrice", "TabSShPrice", "TabSDlPrice", "TabSZzPrice", "TabSSjPrice", "tsArbitrade",
    "TabBespeakFund",
};
inline constexpr std::size_t kFramePageCount = std::size(kFramePageNames);
static_assert(static_cast<std::size_t>(FramePage::Appointments) + 1 == kFramePageCount);

constexpr const char* PageObjectName(FramePage page) { return kFramePageNames[static_cast<std::size_t>(page)]; }

// The page whose object name the protocol's active page holds.
constexpr std::optional<FramePage> PageNamed(std::string_view name) {
  for (std::size_t i = 0; i < kFramePageCount; ++i)
    if (name == kFramePageNames[i]) return static_cast<FramePage>(i);
  return std::nullopt;
}

}  // namespace deltrex
