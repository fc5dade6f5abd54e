// The quote panel beside a chart: the item vocabulary of its quote sheet (captions, groups, the
// text and colour of each item), the row layout of the sheet, the trade natures and counters of
// the detail list, and the cell text drawing the list uses. The functions here read only what
// they are given, so the sheet and the list share them with their tests. GUI thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/core/market_data.h"
#include "analysis/core/market_records.h"
#include "platform/gdi.h"

namespace zenterm {

class MarketRegistry;
struct UtilSettings;

// Market types of the market description that the panel tells apart.
enum : int { kMarketStock = 1, kMarketFutures = 2, kMarketStockHk = 6, kMarketFutures2 = 7 };
inline bool IsStockLikeMarket(int type) { return type == kMarketStock || type == kMarketStockHk; }
inline bool IsFuturesMarket(int type) { return type == kMarketFutures || type == kMarketFutures2; }

// Where an instrument's tables are: its market, name-table entry and group record; nulls for an
// instrument outside the tables (then market may still be set).
struct PanelInstrument {
  TMarketData* market = nullptr;
  const NameTableEntry* entry = nullptr;
  const MarketGroupRecord* group = nullptr;
  int index = -1;
  int MarketType() const { return market ? market->info.marketType : 0; }
  bool IndexGroup() const { return group && group->noBook; }
};
PanelInstrument LookUpInstrument(const MarketRegistry& markets, const STKPTR& stock);

// Everything one item of the sheet needs of the instrument.
struct PanelSource {
  RealQuote quote{};
  std::uint32_t priceDivisor = 1;
  std::uint32_t volumeUnit = 1;
  int decimals = 2;
  int marketType = kMarketStock;
  bool indexGroup = false;      // the instrument's group holds index instruments
  bool marketIndex = false;     // instrument 0 of its market (carries the advance/decline counts)
  // The trade-detail series, when attached: outer and inner volume, turnover and volume sums.
  bool hasDetailSeries = false;
  float outerVolume = 0;
  float innerVolume = 0;
  float turnoverSum = 0;
  float volumeSum = 0;
  // Quote-list items 13 (volume ratio) and 30 (open-interest change); unset when absent.
  bool hasItem13 = false;
  double item13 = 0;
  bool hasItem30 = false;
  double item30 = 0;
};

// Caption of item types 0-15 (UTF-8); empty above 15.
std::string_view PanelItemCaption(int index, int marketType);
// Separator group of a detail-item id: 1 asks, 2 bids, 3 the quote items, 4 outer/inner, 0 other.
int PanelItemGroup(int id);
// Text of one item type (0-38) into text (empty when the item gives none); returns the colour
// index n (COLOR(n + 1)).
int FormatPanelItem(const PanelSource& source, int type, std::string& text);
// Average price of stock-like markets from the day's volume, amount and last price (raw units).
double ScaledAveragePrice(float volume, float amount, std::uint32_t last, std::uint32_t divisor);

// The five-level book is shown: stock-like markets always, futures of type 2 as soon as any
// level 2-5 price or volume is non-zero; other markets show level 1 only.
bool FullBook(int marketType, const RealQuote& quote);

// One row of the sheet as the painter lays it out.
struct SheetRow {
  enum Kind { kSeparator, kLevel, kHalf, kIndex } kind = kHalf;
  int y = 0;                 // top of the row (a separator: the line)
  std::string caption;       // UTF-8
  int valueType = -1;        // price (level rows) or value item type
  int volumeType = -1;       // level rows
  int levelSlot = -1;        // level rows: entry of the double-click rectangles
  bool right = false;        // half rows: the right half
};
// Lays out the sheet below a title of height titleHeight with rows of rowHeight: the nine index
// rows for an index of a stock market, else the detail items up to the first 0. Returns the rows
// and the sheet height the layout needs.
std::vector<SheetRow> LayoutQuoteSheet(const std::uint8_t* items, int itemCount, int marketType, bool indexGroup,
                                       bool fullBook, int titleHeight, int rowHeight, int& sheetHeight);

// Nature of a futures trade from the open-interest change k, the volume v in trading units and
// the trade direction (0 buyer-initiated).
std::string_view TradeNature(int k, int v, int direction);
// An index trade's amount: 万亿, 亿 and 万 steps, else two decimals.
std::string FormatIndexAmount(double value);

// What a trade row of the detail list needs of its instrument.
struct TradeListContext {
  int market = 0;
  int group = 0;              // for the display time zone
  int marketType = kMarketStock;
  bool indexGroup = false;
  std::uint32_t priceDivisor = 1;
  double volumeUnit = 1;
  int decimals = 2;
  std::uint32_t previousClose = 0;
  bool staticLoaded = false;  // the static record gives the day's starting open interest
  float previousOpenInterest = 0;
};
struct TradeCell {
  std::string text;           // empty: the cell stays blank
  plat::COLORREF colour = 0;
  bool usedStatic = false;    // the first trade's change came from the static record
};
// The cell of column col (0 time, 1 price, 2 volume or index amount, 3 open-interest change and
// 4 nature for futures) for record index of the trades.
TradeCell TradeCellText(const UtilSettings& settings, const TradeListContext& context, const TickRecord* records, int count, int index, int col);

// One text in a detail-list cell: alignment 0 centres, 2 right-aligns ending 1 pixel inside the
// right edge, else left 5 pixels in; vertically centred. A text wider than the cell shows "***"
// at its left edge. Returns the text drawn.
std::string_view DrawGridCellText(plat::HDC dc, const plat::RECT& cell, std::string_view text, int alignment);

// Turns cumulative 28-byte detail records (time, volume, amount, one more u32) into per-trade
// ones in target (count records). The amount is turned only in stock-like markets. Returns count,
// 0 when it is below 1.
int MakeTradeIncrements(int marketType, const void* source, int count, void* target);

// The default detail-item list: ask levels 5 to 1, bid levels 1 to 5, then items 1-14.
extern const std::uint8_t kDefaultDetailItems[24];

}  // namespace zenterm
