/*
 * Brings a contract, and for chart clicks also a price and a side, into the order entry fields
 * through the host's callbacks. SetOrderPriceFromChart relies on SetTradeContract to select the
 * contract first, then fills in the price and points at a buy or sell button. The host holds all
 * the state. The quick-order bar receives a copy of the panel, so the copy has to follow the field
 * changes it should show.
 */
#include "analysis/trading/trade_view_entry.h"

#include <algorithm>
#include <cstring>

#include "analysis/core/market_data.h"
#include "analysis/core/market_registry.h"
#include "analysis/trading/contract_table.h"
#include "analysis/trading/trade_log_writer.h"

namespace zenterm {
namespace {

std::string Code(const CContractInfo& c) { return {c.ContractCode, strnlen(c.ContractCode, sizeof c.ContractCode)}; }

bool SameStock(const STKPTR& a, const STKPTR& b) { return a.market == b.market && a.index == b.index; }

}  // namespace

// Without a name entry two decimals are used: 12.5 becomes "12.50", while an entry with 3 decimals
// gives "12.500".
std::string ChartPriceText(const MarketRegistry& markets, const STKPTR& stock, double price) {
  const NameTableEntry* entry = stock.IsEmpty() ? nullptr : markets.GetNameEntry(stock.Packed());
  const int decimals = entry ? std::clamp<int>(entry->decimals, 0, 8) : 2;
  return TradeFormat("%.*f", decimals, price);
}

bool SetTradeContract(ViewEntryHost& host, const STKPTR& stock) {
  const ContractTable& table = host.Contracts();
  if (table.Count() == 0) return false;
  const CContractInfo* c = table.FindStock(stock);
  // FindStock's pointer lies in the table's own array, so the difference is the contract's row; -1
  // means not tradable here.
  const int item = c ? int(c - table.Data()) : -1;
  const bool simple = host.SimplePanel();
  // Choosing the current contract again returns before any call that sets price or volume; only
  // the condition contract and the position row are brought up to date.
  if (SameStock(host.CurrentContract(), stock)) {
    host.SetConditionContract(c ? Code(*c) : std::string());
    host.ShowPositionRow(stock);
    return c != nullptr;
  }
  host.ClearOpenable();
  if (c) {
    const std::string code = Code(*c);
    host.SetContractField(simple, item, code);
    if (simple) {
      host.SetCurrentContract(stock);
      host.ResetSimplePanel();
      host.ClearSimpleHint();
    } else {
      host.SetPriceText(false, "");
      // A default volume outside the permitted order range is pulled to the nearer limit.
      host.SetVolume(false, std::clamp(c->DefaultVolume, kMinOrderVolume, kMaxOrderVolume));
      host.SetCurrentContract(stock);
      host.RefreshOrderPanel();
    }
    host.SetConditionContract(code);
    host.ShowClosableVolume();
    host.ShowPositionRow(stock);
  } else {
    host.SetContractField(simple, -1, "");
    host.SetVolume(simple, 1);
    host.SetConditionContract("");
    // The empty marker replaces the old contract, so choosing that old contract again counts as a
    // change and fills the fields anew.
    host.SetCurrentContract(STKPTR(255, 255, STKPTR::kNone));
    host.RefreshOrderPanel();
  }
  host.CopyPanelToQuickDeal();
  return c != nullptr;
}

bool SetOrderPriceFromChart(ViewEntryHost& host, const STKPTR& stock, double price, bool buy) {
  const bool simple = host.SimplePanel();
  // Done here because SetTradeContract returns early for an unchanged contract, without resetting
  // the simple panel.
  if (simple) host.ResetSimplePanel();
  if (!SetTradeContract(host, stock)) return false;
  // Uses the decimals of the current contract, so it must come after SetTradeContract has
  // succeeded.
  const std::string text = ChartPriceText(host.Contracts().Markets(), host.CurrentContract(), price);
  host.SetPriceText(simple, text);
  const bool collapsed = host.PanelCollapsed();
  if (!collapsed) {
    if (simple)
      host.PointAt(buy ? EntryButton::kSimpleBuy : EntryButton::kSimpleSell);
    else
      host.PointAt(buy ? EntryButton::kMainBuy : EntryButton::kMainSell);
  }
  // The price was written after any copy SetTradeContract made, so the bar needs this further one.
  host.CopyPanelToQuickDeal();
  if (collapsed && host.QuickDealShown()) host.PointAt(buy ? EntryButton::kQuickBuy : EntryButton::kQuickSell);
  return true;
}

}  // namespace zenterm
