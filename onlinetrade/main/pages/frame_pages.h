// The pages of the main window by what they show. Each page keeps its object name for the window
// walk and the stored layouts, and is known to the session state by its view; both are written
// here only.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "onlinetrade/protocol/trade_views.h"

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

// Each page's object name and what the session state calls it, in the order of FramePage.
struct FramePageRow {
  const char* objectName;
  TradeView view;
};
inline constexpr FramePageRow kFramePages[] = {
    {"TabsEntrust", TradeView::Tickets},
    {"TabsQueryEntrust", TradeView::OrderQuery},
    {"TabsQueryReal", TradeView::FillQuery},
    {"TabsHold", TradeView::FundsAndHoldings},
    {"tsQueryHold", TradeView::HoldingsQuery},
    {"TabsCurrent", TradeView::CashFlow},
    {"TabsPreEntrust", TradeView::PreEntered},
    {"TabsBankZz", TradeView::BankTransfer},
    {"TabSModiPass", TradeView::Passwords},
    {"TabSConfig", TradeView::Settings},
    {"TabSClientReport", TradeView::Statement},
    {"TabsServers", TradeView::Services},
    {"tsBankLink", TradeView::Other},
    {"tsSeeOperator", TradeView::Other},
    {"TabsNormalEntrust", TradeView::NormalTicket},
    {"TabsCombineEntrust", TradeView::AgentTicket},
    {"TabsStopEntrust", TradeView::StopOrders},
    {"TabsPriceSpringEntrust", TradeView::PriceTrigger},
    {"TabsBusinSpringEntrust", TradeView::FillTrigger},
    {"TabsArbitrageEntrust", TradeView::Arbitrage},
    {"TabsBatchEntrust", TradeView::BatchOrders},
    {"TabsEntrustHoldEntrust", TradeView::TicketOrders},
    {"TabsEntrustHoldHold", TradeView::TicketHoldings},
    {"TabSheet3", TradeView::Other},
    {"TabsEntrustOrder", TradeView::TicketSettings},
    {"TabsBail", TradeView::Other},
    {"TabSCombineEntrustConfig", TradeView::Other},
    {"TabSStopEntrustConfig", TradeView::Other},
    {"TabSPriceConfig", TradeView::Other},
    {"TabSSoundConfig", TradeView::Other},
    {"TabSAutoUpgrade", TradeView::Upgrade},
    {"TabSLogin", TradeView::LoginInfo},
    {"TabSNewCombine", TradeView::Other},
    {"TabSheet4", TradeView::Other},
    {"TabSheet5", TradeView::Other},
    {"tsCommonOptions", TradeView::Other},
    {"tsExtraOptions", TradeView::Other},
    {"TabSSelectedPrice", TradeView::Other},
    {"TabSShPrice", TradeView::Other},
    {"TabSDlPrice", TradeView::Other},
    {"TabSZzPrice", TradeView::Other},
    {"TabSSjPrice", TradeView::Other},
    {"tsArbitrade", TradeView::Other},
    {"TabBespeakFund", TradeView::Appointments},
};
inline constexpr std::size_t kFramePageCount = std::size(kFramePages);
static_assert(static_cast<std::size_t>(FramePage::Appointments) + 1 == kFramePageCount);

constexpr const FramePageRow& PageRow(FramePage page) { return kFramePages[static_cast<std::size_t>(page)]; }
constexpr const char* PageObjectName(FramePage page) { return PageRow(page).objectName; }
constexpr TradeView ViewOfPage(FramePage page) { return PageRow(page).view; }

// The page the session state's view names; none for None and Other.
constexpr std::optional<FramePage> PageOfView(TradeView view) {
  for (std::size_t i = 0; view != TradeView::Other && i < kFramePageCount; ++i)
    if (kFramePages[i].view == view) return static_cast<FramePage>(i);
  return std::nullopt;
}

}  // namespace deltrex
