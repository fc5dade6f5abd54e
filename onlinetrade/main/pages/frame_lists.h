// The lists of the main window by what they show. Each list keeps its object name for the window
// walk and the stored layouts; the name is written here only.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string_view>

namespace deltrex {

class TCustomNewList;

enum class FrameList {
  // The trade side's lists.
  FillReturns, Orders, AgentOrders, AgentCheckedClients, TicketHoldings, TicketCombinationHoldings,
  OrderQuery, FillQuery, Holdings, CombinationHoldings, CashFlow, Funds, PreEntered, StopOrders,
  PriceTriggers, FillTriggers, ArbitrageOrders, BatchOrders, BankAccounts, BankTransfers, Appointments,
  // The quote board.
  PickedQuotes, ShanghaiQuotes, DalianQuotes, ZhengzhouQuotes, FinancialQuotes, CombinationQuotes,
  // The settings.
  UnpickedQuoteCodes, PickedQuoteCodes, UnpickedCombinationCodes, PickedCombinationCodes, ContractMargins,
  AgentGroups, AgentClients, AgentGroupMembers, StopCodes, DefaultAmounts, TicketFieldOrder, UpgradeFiles,
};

inline constexpr const char* kFrameListNames[] = {
    "dxTreeListRealBack", "dxTreeListEntrust", "dxTreeListCombineEntrust",
    "dxTreeListCombineEntrustCheckedClients", "NewListHoldInfo", "lstCombineNewListHoldInfo",
    "dxTreeListQueryEntrust", "dxTreeListQueryBusin", "dxTreeListHoldsInfo", "lstCombinehold",
    "dxTreeListQueryCurrent", "dxTreeListQueryFund", "dxTreeListPreEntrust", "dxTreeListStopEntrust",
    "dxTreeListPriceSpringEntrust", "dxTreeListBusinSpringEntrust", "dxTreeListArbitrage",
    "dxTreeListBatchEntrusts", "NewListBankAccounts", "dxTreeListBankCurrents", "dxTreeListBaspeakFund",
    "dxTreeListPriceSelected", "dxTreeListPriceSh", "dxTreeListPriceDl", "dxTreeListPriceZz",
    "dxTreeListPriceSj", "lst_Arbit",
    "dxTreeListUnSelectPriceCode", "dxTreeListSelectPriceCode", "dxTreeListUnSelectPriceCodeCombine",
    "dxTreeListSelectPriceCodeCombine", "NewListCodeBail", "dxTreeListGroup", "dxTreeListClients",
    "dxTreeListGroupClients", "dxTreeListStopEntrustCodes", "NewListDefaultAmount", "dxTreeListEntrustOrder",
    "dxTreeListDownLoadFile",
};
inline constexpr std::size_t kFrameListCount = std::size(kFrameListNames);
static_assert(static_cast<std::size_t>(FrameList::UpgradeFiles) + 1 == kFrameListCount);

constexpr const char* ListObjectName(FrameList list) { return kFrameListNames[static_cast<std::size_t>(list)]; }

// The lists the window made.
using FrameLists = std::map<FrameList, TCustomNewList*>;

enum class ConditionalKind;
// The list showing the conditional orders of that kind.
FrameList ConditionalOrdersList(ConditionalKind kind);

}  // namespace deltrex
