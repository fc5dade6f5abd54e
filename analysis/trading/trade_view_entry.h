// The market-analysis views driving the order entry: a quote-list row, a stepped K-line or a
// chart's depth row makes its instrument the order panels' contract, the depth row also writing
// its price and pointing at the matching buy or sell button. The panels' fields are reached
// through ViewEntryHost. GUI thread only.
#pragma once

#include <string>
#include <string_view>

#include "analysis/core/market_records.h"

namespace zenterm {

class ContractTable;
class MarketRegistry;

struct CContractInfo;

// The buttons the pointer is moved onto.
enum class EntryButton { kMainBuy, kMainSell, kSimpleBuy, kSimpleSell, kQuickBuy, kQuickSell };

class ViewEntryHost {
 public:
  virtual ~ViewEntryHost() = default;
  // The contracts the session may trade.
  virtual const ContractTable& Contracts() const = 0;
  virtual bool SimplePanel() const = 0;         // SimpleUI
  virtual bool PanelCollapsed() const = 0;      // the "<" button hid the order panel
  virtual bool QuickDealShown() const = 0;
  virtual STKPTR CurrentContract() const = 0;   // market 255: none
  virtual void SetCurrentContract(const STKPTR& stock) = 0;
  // The active panel's contract field: its item index (-1 none) and text.
  virtual void SetContractField(bool simple, int item, std::string_view code) = 0;
  // The volume field and its up-down.
  virtual void SetVolume(bool simple, int volume) = 0;
  virtual void SetPriceText(bool simple, std::string_view text) = 0;
  virtual void ClearOpenable() = 0;                          // XPEdit7 可开
  virtual void SetConditionContract(std::string_view code) = 0;   // XPComboBox6
  virtual void ResetSimplePanel() = 0;                       // 复位
  virtual void ClearSimpleHint() = 0;                        // Label1005
  virtual void ShowClosableVolume() = 0;
  virtual void ShowPositionRow(const STKPTR& stock) = 0;
  virtual void RefreshOrderPanel() = 0;                      // from the quote, none given
  virtual void CopyPanelToQuickDeal() = 0;
  virtual void PointAt(EntryButton button) = 0;
};

// The volume range of the order panels' up-down.
inline constexpr int kMinOrderVolume = 1;
inline constexpr int kMaxOrderVolume = 32767;

// True when the instrument is tradable (and now the current contract).
bool SetTradeContract(ViewEntryHost& host, const STKPTR& stock);
// A depth row's price: false when the instrument is not tradable.
bool SetOrderPriceFromChart(ViewEntryHost& host, const STKPTR& stock, double price, bool buy);
// The price with the instrument's number of decimals (2 when it has no entry).
std::string ChartPriceText(const MarketRegistry& markets, const STKPTR& stock, double price);

}  // namespace zenterm
