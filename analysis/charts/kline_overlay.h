// Overlaid instruments (商品叠加) and spread analysis (套利分析) of the K-line view. Both use one
// list of COverlappedStock nodes: overlays own an indicator, the spread is one node without.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "analysis/core/market_records.h"
#include "analysis/formula/indicator.h"
#include "platform/wintypes.h"

namespace zenterm {

class MarketRegistry;

// Spread modes.
enum : std::uint8_t { kSpreadRatio = 0, kSpreadDifference = 1, kSpreadBoth = 2 };
// Name of the built-in spread indicator (GBK on the pane).
inline constexpr char kSpreadIndexName[] = "套利分析";

struct COverlappedStock {
  COverlappedStock() = default;
  // Deletes the indicator and the rest of the list, one node at a time.
  ~COverlappedStock();
  COverlappedStock(const COverlappedStock&) = delete;
  COverlappedStock& operator=(const COverlappedStock&) = delete;

  char Code[8] = {};
  const NameTableEntry* NameEntry = nullptr;
  STKPTR Instrument;
  std::unique_ptr<CZkIndex> Index;   // null for the spread node
  // Overlay: RelativeAxis (1 own scale, 0 the main scale); spread: the spread mode.
  std::uint8_t Mode = 1;
  double ValueRange[2] = {};
  std::uint32_t OverlayPriceField = 0;   // spread: 0 open, 1 high, 2 low, else close
  plat::RECT TitleRect{};
  std::int32_t SeriesIndex = -1;
  std::unique_ptr<COverlappedStock> Next;
};

// The node of the instrument (market and index), or null.
COverlappedStock* FindOverlay(COverlappedStock* list, const STKPTR& stock);
// Appends the node; every node on the way takes its mode, so all overlays share one scale.
void AppendOverlay(std::unique_ptr<COverlappedStock>& list, std::unique_ptr<COverlappedStock> node);
int OverlayCount(const COverlappedStock* list);

// The 8-byte upper-case code a calculation is told: the short name when there is one, else the
// entry's code.
void OverlayCode(const MarketRegistry& markets, const STKPTR& stock, const NameTableEntry* entry, char code[8]);

// A bar's price by the spread's field.
std::uint32_t SpreadPrice(const BarRecord& bar, std::uint32_t field);

// The spread outputs over the partner's bars. ownBars: the view's bars (their times are the axis);
// out1/out2 take one value per partner bar (out2 only in mode 2). range: difference min, max,
// ratio min, max (mode 2 only).
struct SpreadInput {
  std::span<const BarRecord> ownBars;
  std::uint32_t ownDivisor = 1;
  std::span<const BarRecord> partnerBars;
  std::uint32_t partnerDivisor = 1;
  std::uint32_t priceField = 3;
  std::uint8_t mode = kSpreadRatio;
};
void ComputeSpread(const SpreadInput& in, double* out1, double* out2, double range[4]);

}  // namespace zenterm
