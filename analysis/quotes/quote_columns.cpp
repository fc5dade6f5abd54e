/*
 * Holds the column titles, chooses a column table for a block, and carries the tables between
 * SETTING.INI, memory and the view attributes. LoadTableDefs fills the set once, callers then
 * change it in memory, and SaveTableDefs writes it back. ChooseColumnTable's result indexes the
 * set, names the INI section and selects the titles used for measuring widths, so those three must
 * agree. A column move has to reach both the table and the view attributes, which hold separate
 * copies of the ids.
 */
#include "analysis/quotes/quote_columns.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "analysis/core/market_registry.h"
#include "analysis/core/user_settings.h"
#include "platform/profile.h"
#include "platform/text.h"

namespace zenterm {
namespace {

// The position in the array is the column id, which is also what the INI lists store. Inserting a
// title in the middle would shift the meaning of saved tables; kLongTitles must keep the same
// order.
constexpr const char* kTitles[kQuoteColumnIds] = {
    "序",     "名称",   "昨收",   "开盘",   "最高",   "最低",     "最新",     "成交量", "成交金额", "代码",
    "涨跌",   "幅度%",  "振幅%",  "量比",   "强弱度", "多空平衡", "多头获利", "多头停损", "空头回补", "空头停损",
    "委比",   "快速涨跌%", "换手率%", "市盈率", "现手", "买价", "卖价", "结算价", "买量", "卖量",
    "仓差",   "时间",   "买价/卖价", "买量/卖量", "前成一", "前成二", "前成三", "前成四", "前成五", "仓差比%"};

constexpr const char* kLongTitles[kQuoteColumnIds] = {
    "次序",   "名称",   "昨收/昨结算", "开盘", "最高",   "最低",     "最新",     "成交量", "金额/持仓", "代码",
    "涨跌",   "幅度%",  "振幅%",  "量比",   "强弱度", "多空平衡", "多头获利", "多头停损", "空头回补", "空头停损",
    "委比",   "快速涨跌%", "换手率%", "市盈率", "现手", "买入价", "卖出价", "结算价", "买入量", "卖出量",
    "持仓差", "时间",   "买价/卖价", "买量/卖量", "前成一", "前成二", "前成三", "前成四", "前成五", "仓差比%"};

// The two default lists and kDefaultCount belong together: 16 ids, 16 widths. A longer count would
// leave shown slots at -1.
constexpr char kDefaultIds[] = "0,9,1,3,6,10,11,7,24,8,4,5,12,13,21,2";
constexpr char kDefaultWidths[] = "8,8,8,8,8,8,8,8,8,8,8,8,8,8,8,8";
constexpr int kDefaultCount = 16;
constexpr std::size_t kMaxListText = 255;

// The swapped titles of ids 2 and 8.
struct SwapTitles {
  const char* previousClose;
  const char* amount;
};
constexpr SwapTitles kSettlementTitles{"昨结算", "持仓量"};
constexpr SwapTitles kOpenInterestTitles{"昨收", "持仓量"};
constexpr SwapTitles kMixedTitles{"昨收/昨结", "额/仓"};
constexpr SwapTitles kPlainTitles{"昨收", "成交金额"};

// Ids other than 2 and 8 fall through to the catalogue, which answers an empty string outside its
// range.
std::string Swapped(int id, const SwapTitles& t) {
  if (id == kColPreviousClose) return t.previousClose;
  if (id == kColAmount) return t.amount;
  return QuoteColumnTitle(id);
}

// Only a market's or a group's block has a market; user and preset blocks mix markets.
int MarketTypeOf(const MarketRegistry& markets, const BlockGroupEntry* block) {
  const bool ofMarket = block && (block->kind == kBlockMarket || block->kind == kBlockGroup);
  const TMarketData* store = ofMarket ? markets.GetMarket(block->market) : nullptr;
  // -1 matches no market type, so callers drop to their tests of the block kind or to their
  // default.
  return store ? store->info.marketType : -1;
}

std::string SettingFile(const UtilSettings& settings) { return UserFile(settings, "SETTING.INI"); }

// Sections count from 1: table 0 lives in [TableDef1].
std::string Section(int table) { return "TableDef" + std::to_string(table + 1); }

// Up to 64 comma-separated decimal numbers into slots; the first item that is no number ends
// the list, and slots without a value keep -1.
void ParseList(std::string text, std::int32_t (&slots)[kMaxTableColumns]) {
  // The limit leaves room for 64 two-digit ids, which with commas take 64*2 + 63 = 191 characters.
  if (text.size() > kMaxListText) text.resize(kMaxListText);
  const char* p = text.c_str();
  for (int k = 0; k < kMaxTableColumns; ++k) {
    char* end = nullptr;
    const long v = std::strtol(p, &end, 10);
    // No digits were read. For "5,,7" slot 0 becomes 5, the next item starts at a comma, and the
    // remaining slots stay -1.
    if (end == p) return;
    slots[k] = static_cast<std::int32_t>(std::clamp<long>(v, INT32_MIN, INT32_MAX));
    // Whatever follows the number is skipped up to the comma, so "8x,9" reads as 8 and 9.
    p = std::strchr(end, ',');
    if (!p) return;
    ++p;
  }
}

// An unreadable slot is written as -1 and ParseList reads it back as -1, so later columns keep
// their positions.
std::string JoinList(const std::int32_t (&slots)[kMaxTableColumns], int count) {
  std::string out;
  for (int k = 0; k < count && k < kMaxTableColumns; ++k) {
    if (k > 0) out += ',';
    out += std::to_string(slots[k]);
  }
  return out;
}

// Takes one slot out and closes the gap. With A B C D, moving 0 to 2 gives B C A D, and moving 2
// to 0 gives C A B D. Both indexes must already be in range.
template <typename T>
void MoveSlot(T* slots, int from, int to) {
  if (from == to) return;
  const T moved = slots[from];
  if (from < to) {
    std::copy(slots + from + 1, slots + to + 1, slots + from);
  } else {
    // The ranges overlap and the data moves right, so it is copied from the end; a forward copy
    // would overwrite slots before they are read.
    std::copy_backward(slots + to, slots + from, slots + from + 1);
  }
  slots[to] = moved;
}

}  // namespace

std::string QuoteColumnTitle(int id) { return id >= 0 && id < kQuoteColumnIds ? kTitles[id] : ""; }

std::string QuoteColumnLongTitle(int id) { return id >= 0 && id < kQuoteColumnIds ? kLongTitles[id] : ""; }

std::string ReportColumnTitle(const MarketRegistry& markets, int id, const BlockGroupEntry* block) {
  const int type = MarketTypeOf(markets, block);
  // The market type decides first. Preset and user blocks have type -1 here and so reach the kind
  // test below.
  if (type == 2) return Swapped(id, kSettlementTitles);
  if (type == 7) return Swapped(id, kOpenInterestTitles);
  if (block && (block->kind == kBlockPreset || block->kind == kBlockUser)) return Swapped(id, kMixedTitles);
  return Swapped(id, kPlainTitles);
}

// Tables 0, 5 and 6 are the ones ChooseColumnTable gives for market type 2, market type 7 and
// mixed blocks. A change to that mapping needs the same change here.
std::string TableColumnTitle(int id, int table) {
  switch (table) {
    case 6: return Swapped(id, kMixedTitles);
    case 0: return Swapped(id, kSettlementTitles);
    case 5: return Swapped(id, kOpenInterestTitles);
    default: return Swapped(id, kPlainTitles);
  }
}

// The result also fixes the INI section: market type 6 uses table 4, stored in [TableDef5].
// Renumbering would attach users' saved columns to other kinds of block.
int ChooseColumnTable(const MarketRegistry& markets, const BlockGroupEntry* block) {
  if (!block || block->kind == kBlockPreset || block->kind == kBlockUser) return 6;
  switch (MarketTypeOf(markets, block)) {
    case 6: return 4;
    case 1: return 1;
    case 2: return 0;
    case 3: return 2;
    case 4: return 3;
    case 7: return 5;
    default: return 6;
  }
}

ColumnTable::ColumnTable() {
  std::fill(std::begin(ids), std::end(ids), -1);
  std::fill(std::begin(widths), std::end(widths), -1);
}

void ColumnTable::MoveColumn(int from, int to) {
  // The limit is the full 64 slots, not count. Id and width move together so each column keeps its
  // width.
  if (from < 0 || to < 0 || from >= kMaxTableColumns || to >= kMaxTableColumns) return;
  MoveSlot(ids, from, to);
  MoveSlot(widths, from, to);
}

void ColumnTableSet::LoadTableDefs(const MVCDATA_12& paneData) {
  if (loaded_) return;
  loaded_ = true;
  const std::string file = SettingFile(settings_);
  for (int i = 0; i < kColumnTables; ++i) {
    ColumnTable& t = tables_[i];
    // Resets the slots to -1, so those the INI lists do not reach are recognisable.
    t = ColumnTable{};
    const std::string section = Section(i);
    // A missing Count gives 16, matching the default lists; only a stored value of 0 or less takes
    // the pane's columns.
    const int count = plat::IniGetInt(file, section, "Count", kDefaultCount);
    if (count <= 0) {
      // The minimum is taken while the number is unsigned, so a huge columnCount becomes 64 rather
      // than a negative count.
      t.count = static_cast<std::int32_t>(std::min<std::uint32_t>(paneData.columnCount, kMaxTableColumns));
      for (int k = 0; k < t.count; ++k) {
        t.ids[k] = paneData.columns[k];
        t.widths[k] = kDefaultColumnWidth;
      }
      t.fixedColumns = std::clamp<std::int32_t>(paneData.fixedColumns, 0, t.count);
      continue;
    }
    t.count = std::min(count, kMaxTableColumns);
    // A fixed part wider than the table would leave the grid without scrolling columns to index.
    t.fixedColumns = std::clamp(plat::IniGetInt(file, section, "FixedCol", 0), 0, t.count);
    ParseList(plat::IniGetString(file, section, "Id", kDefaultIds), t.ids);
    ParseList(plat::IniGetString(file, section, "ColWidth", kDefaultWidths), t.widths);
  }
}

void ColumnTableSet::SaveTableDefs() const {
  // Tables that were never loaded are empty, and writing them would replace the user's saved
  // columns with a count of 0.
  if (!loaded_) return;
  const std::string file = SettingFile(settings_);
  for (int i = 0; i < kColumnTables; ++i) {
    const ColumnTable& t = tables_[i];
    const std::string section = Section(i);
    plat::IniWriteInt(file, section, "Count", t.count);
    plat::IniWriteInt(file, section, "FixedCol", t.fixedColumns);
    plat::IniWriteString(file, section, "Id", JoinList(t.ids, t.count));
    plat::IniWriteString(file, section, "ColWidth", JoinList(t.widths, t.count));
  }
}

// slot is not checked and must lie in 0..63. In the name column, a stored width of 8 with 14-pixel
// characters and 8-pixel digits needs max(4*14, 8*8) = 64 pixels.
int ColumnPixelWidth(const ColumnTable& columns, int slot, int table, const ColumnFontMetrics& m) {
  const int id = columns.ids[slot];
  const int stored = columns.widths[slot];
  // A name of `stored` bytes may be all double-byte characters or all digits.
  const int content = id == kColName ? std::max((stored + 1) / 2 * m.nameCharWidth, stored * m.nameDigitWidth)
                                     : stored * m.digitWidth;
  // GBK length measures display width, since a Chinese character takes two bytes and an ASCII one
  // takes one.
  const int titleBytes = static_cast<int>(plat::Utf8ToGbk(TableColumnTitle(id, table)).size());
  // Rounds up to whole characters and adds one spare: 成交量 is 6 bytes, (6 + 3) / 2 = 4 character
  // widths.
  const int title = (titleBytes + 3) / 2 * m.headerCharWidth;
  return std::max(content, title) + 6;
}

int DefaultRowHeight(const ColumnFontMetrics& m) { return std::max({m.headerHeight, m.nameHeight, m.cellHeight}) + 6; }

void ApplyColumnTableTo(const ColumnTable& columns, VIEW_ATTR_12& attr) {
  const int count = std::clamp(columns.count, 0, kMaxTableColumns);
  attr.columnCount = static_cast<std::uint32_t>(count);
  // All 64 slots are copied, so no ids of an earlier, longer table remain. An unused -1 becomes
  // 255 in the byte array.
  for (int k = 0; k < kMaxTableColumns; ++k) attr.columns[k] = static_cast<std::uint8_t>(columns.ids[k]);
  attr.sortColumn = static_cast<std::uint32_t>(columns.sortColumn);
  attr.fixedColumns = columns.fixedColumns;
}

// The attributes hold ids but no widths, so one array is moved here. The range check matches
// MoveColumn, and both copies accept or ignore the same move.
void MoveAttrColumn(VIEW_ATTR_12& attr, int from, int to) {
  if (from < 0 || to < 0 || from >= kMaxTableColumns || to >= kMaxTableColumns) return;
  MoveSlot(attr.columns, from, to);
}

}  // namespace zenterm
