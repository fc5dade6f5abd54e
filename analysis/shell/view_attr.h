// What a page pane shows (VIEW_ATTR_12) and the pane position's persistent view settings
// (MVCDATA_12): fixed little-endian layouts stored byte for byte in page files, with the
// defaults of each view kind.
//
// Records hold GBK bytes and plain instrument bytes (StkField); they are values, copied with
// memcpy. The one live object a record can carry, a RowList, is reached through a handle in
// the 4-byte slot at offset 216 (row_list.h), so a record read from a file can never hold a
// pointer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>

#include "analysis/core/market_records.h"

namespace zenterm {

class ShellContext;
class TBlockGroup;
struct UtilSettings;

// View kinds: the first u16 of VIEW_ATTR_12.
enum : int {
  kViewEmpty = 0,
  kViewTrend = 4097,     // minute trend / tick chart
  kViewKLine = 4098,     // bar chart
  kViewRanking = 8192,
  kViewReport = 8193,    // quote list
  kViewNews = 8195,
  kViewF10 = 8196,
  kViewNotes = 8197,
};
bool IsKnownViewKind(int kind);

// Bit 3 of the view flags: the trend view shows the tick chart.
constexpr std::uint32_t kViewFlagTickChart = 8;

#pragma pack(push, 1)

// An instrument reference as records store it: the bytes of a STKPTR, group as written.
struct StkField {
  std::uint8_t market;
  std::uint8_t group;
  std::uint16_t index;

  STKPTR Get() const { return STKPTR(market, group, index); }
  void Set(const STKPTR& s) {
    market = s.market;
    group = s.group;
    index = s.index;
  }
  void Set(std::uint8_t m, std::uint8_t g, std::uint16_t i) {
    market = m;
    group = g;
    index = i;
  }
  std::uint32_t Packed() const { return market | (static_cast<std::uint32_t>(index) << 16); }
  // Market 255, group 255 or index 0xFFFF ends a list of instruments.
  bool IsEndMarker() const { return market == 255 || group == 255 || index == 0xFFFF; }
  void SetEndMarker() { Set(255, 255, 0xFFFF); }
};

struct VIEW_ATTR_12 {
  std::uint16_t kind;
  StkField stock;
  std::uint8_t pad6[2];
  std::uint32_t columnCount;      // quote list
  std::int32_t fixedColumns;
  std::uint32_t sortColumn;
  std::uint8_t columns[64];
  std::uint32_t tabCount;
  std::uint32_t currentBlock;
  std::uint16_t tabIds[60];
  std::int32_t rowListPos;        // position in the handed-over RowList
  std::uint32_t rowList;          // RowList handle, 0 none; no meaning in a file
  std::uint32_t viewKept;
  std::uint32_t indicatorCount;   // K-line: main chart + sub-charts
  char indicatorNames[6][16];     // GBK; slot 0 main chart
  std::uint8_t cycle;             // ChartCycle
  std::uint8_t pad325[3];
  std::uint32_t viewFlags;
  std::int32_t fontStep;          // quote list
  std::int32_t topRow;            // quote list: -1 none; K-line: 1
  std::uint8_t detailItems[32];   // 26 used
  std::uint32_t property;

  // A zero record, for one that is filled whole next (InitViewAttr, a copy, a file).
  VIEW_ATTR_12();
  // A zero record with the user's defui.ini [UI] Property and DetailItem.
  explicit VIEW_ATTR_12(const UtilSettings& settings);
};

struct MVCDATA_12 {
  std::uint32_t tabCount;
  std::uint32_t currentBlock;
  std::uint16_t tabIds[64];
  std::uint32_t columnCount;
  std::int32_t fixedColumns;
  std::uint32_t sortColumn;
  std::uint8_t columns[64];
  std::uint32_t trendIndicatorCount;
  std::uint32_t indicatorCount;
  char indicatorNames[6][16];
  char overlayNames[8][16];         // main-chart overlays; an empty name ends the list
  StkField overlaid[8];             // an end marker ends the list
  std::uint32_t overlaySetting;
  std::uint8_t refLines[6][16][16];  // 16-byte reference lines per indicator slot; value bytes 8..15 all 0xFF end a slot
  std::uint8_t params[6][16][8];     // f64 parameter values per indicator slot
  std::uint8_t overlayParams[8][16][8];
  std::uint8_t overlayFlag;
  std::uint8_t overlaySetting2;
  std::uint8_t linked;
  std::uint8_t infoVisible;
  float areaFractions[5];
  char overlaidTexts[8][32];        // "folder code" of each overlaid instrument
  std::uint8_t detailItems[32];
  std::uint32_t property;
  std::uint8_t pad4124[4];

  // A fresh record: zero but for the end markers of the overlaid instruments, reference lines
  // and parameter blocks; with settings also the user's defui.ini Property and DetailItem.
  MVCDATA_12();
  explicit MVCDATA_12(const UtilSettings& settings);
};

#pragma pack(pop)

static_assert(sizeof(StkField) == 4);
static_assert(sizeof(VIEW_ATTR_12) == 376);
static_assert(offsetof(VIEW_ATTR_12, stock) == 2 && offsetof(VIEW_ATTR_12, columnCount) == 8 &&
              offsetof(VIEW_ATTR_12, columns) == 20 && offsetof(VIEW_ATTR_12, tabCount) == 84 &&
              offsetof(VIEW_ATTR_12, currentBlock) == 88 && offsetof(VIEW_ATTR_12, tabIds) == 92 &&
              offsetof(VIEW_ATTR_12, rowListPos) == 212 && offsetof(VIEW_ATTR_12, rowList) == 216 &&
              offsetof(VIEW_ATTR_12, viewKept) == 220 && offsetof(VIEW_ATTR_12, indicatorCount) == 224 &&
              offsetof(VIEW_ATTR_12, indicatorNames) == 228 && offsetof(VIEW_ATTR_12, cycle) == 324 &&
              offsetof(VIEW_ATTR_12, viewFlags) == 328 && offsetof(VIEW_ATTR_12, fontStep) == 332 &&
              offsetof(VIEW_ATTR_12, topRow) == 336 && offsetof(VIEW_ATTR_12, detailItems) == 340 &&
              offsetof(VIEW_ATTR_12, property) == 372);
static_assert(sizeof(MVCDATA_12) == 4128);
static_assert(offsetof(MVCDATA_12, tabIds) == 8 && offsetof(MVCDATA_12, columnCount) == 136 &&
              offsetof(MVCDATA_12, columns) == 148 && offsetof(MVCDATA_12, trendIndicatorCount) == 212 &&
              offsetof(MVCDATA_12, indicatorCount) == 216 && offsetof(MVCDATA_12, indicatorNames) == 220 &&
              offsetof(MVCDATA_12, overlayNames) == 316 && offsetof(MVCDATA_12, overlaid) == 444 &&
              offsetof(MVCDATA_12, overlaySetting) == 476 && offsetof(MVCDATA_12, refLines) == 480 &&
              offsetof(MVCDATA_12, params) == 2016 && offsetof(MVCDATA_12, overlayParams) == 2784 &&
              offsetof(MVCDATA_12, overlayFlag) == 3808 && offsetof(MVCDATA_12, linked) == 3810 &&
              offsetof(MVCDATA_12, infoVisible) == 3811 && offsetof(MVCDATA_12, areaFractions) == 3812 &&
              offsetof(MVCDATA_12, overlaidTexts) == 3832 && offsetof(MVCDATA_12, detailItems) == 4088 &&
              offsetof(MVCDATA_12, property) == 4120);

// The indicator library's answer for a name (UTF-8): its placement kind (0 sub-chart, 1
// main-chart overlay, 2 main-chart type), -1 when there is no such indicator. Until a library
// registers itself no name is found.
using IndexKindFinder = std::function<int(std::string_view name)>;
class IndexKinds {
 public:
  void Register(IndexKindFinder finder) { finder_ = std::move(finder); }
  int Find(std::string_view name) const { return finder_ ? finder_(name) : -1; }
  // True while a library is registered.
  bool Registered() const { return static_cast<bool>(finder_); }

 private:
  IndexKindFinder finder_;
};

// What a fresh record's defaults come from: the user's defui.ini, the system blocks found in
// the block table (none when null) and the indicator library's kinds. A shell gives its own.
struct ViewDefaults {
  ViewDefaults(const UtilSettings& settings, TBlockGroup* blocks, const IndexKinds& kinds)
      : settings(settings), blocks(blocks), kinds(kinds) {}
  ViewDefaults(const ShellContext& shell);   // NOLINT: implicit on purpose

  const UtilSettings& settings;
  TBlockGroup* blocks;
  const IndexKinds& kinds;
};

// Fills the record with the defaults of the kind: 1 for the seven view kinds, 0 for any other
// code (the record then holds only the instrument, block and display defaults). The instrument
// and the quote list's tabs come from the system blocks.
int InitViewAttr(const ViewDefaults& from, int kind, VIEW_ATTR_12* attr);

// A fresh pane's data record completed from the quote-list and K-line defaults and defui.ini.
void FillPaneDataDefaults(const ViewDefaults& from, MVCDATA_12& data);

// The user's defui.ini [UI] Property, and DetailItem as 26 bytes (missing values 0).
std::uint32_t ReadDefaultProperty(const UtilSettings& settings);
void ReadDefaultDetailItems(const UtilSettings& settings, std::uint8_t out[26]);

}  // namespace zenterm
