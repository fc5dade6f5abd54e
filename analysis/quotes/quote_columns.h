// The quote lists' column catalogue (ids 0..39, the same ids as GetQuoteItemValue's items) and
// the seven column tables kept in [TableDef1]..[TableDef7] of the user's SETTING.INI, one per
// kind of block. GUI thread.
#pragma once

#include <cstdint>
#include <string>

#include "analysis/core/blocks.h"
#include "analysis/shell/view_attr.h"

namespace zenterm {

class MarketRegistry;

inline constexpr int kQuoteColumnIds = 40;
inline constexpr int kMaxTableColumns = 64;
inline constexpr int kColumnTables = 7;
inline constexpr int kDefaultColumnWidth = 8;

// Ids the lists treat specially.
enum QuoteColumnId : int {
  kColSequence = 0,
  kColName = 1,
  kColPreviousClose = 2,
  kColAmount = 8,
  kColCode = 9,
  kColChange = 10,
  kColChangePercent = 11,
  kColAmplitude = 12,
  kColVolumeRatio = 13,
  kColStrength = 14,
  kColOrderRatio = 20,
  kColSpeed = 21,
};

// Header titles and the column chooser's long titles (UTF-8); empty outside 0..39.
std::string QuoteColumnTitle(int id);
std::string QuoteColumnLongTitle(int id);

// The header title of a column over the loaded block (null: none): ids 2 and 8 change with the
// block's market type and kind.
std::string ReportColumnTitle(const MarketRegistry& markets, int id, const BlockGroupEntry* block);
// The title a table's column is measured with: ids 2 and 8 follow the table (0..6).
std::string TableColumnTitle(int id, int table);

// The table (0..6 for [TableDef1]..[TableDef7]) of the loaded block; null: none.
int ChooseColumnTable(const MarketRegistry& markets, const BlockGroupEntry* block);

struct ColumnTable {
  std::int32_t count = 0;                  // 1..64 shown
  std::int32_t ids[kMaxTableColumns];      // -1 beyond the count or where unreadable
  std::int32_t widths[kMaxTableColumns];   // characters; -1 as ids
  std::int32_t sortColumn = 0;             // not stored
  std::int32_t fixedColumns = 0;

  ColumnTable();
  // Moves the id and the width at from to to, shifting those between by one.
  void MoveColumn(int from, int to);
};

// The seven tables shared by every quote list and the column chooser, loaded by the first list
// of the run and written back once when the main frame closes.
class ColumnTableSet {
 public:
  // The tables lie in the SETTING.INI of the settings' user folder (borrowed).
  explicit ColumnTableSet(const UtilSettings& settings) : settings_(settings) {}
  const UtilSettings& UserSettings() const { return settings_; }

  // Reads the tables on the first call; later calls keep what the lists changed. A table whose
  // Count is 0 or less takes the columns of paneData (the pane data of the list being made).
  void LoadTableDefs(const MVCDATA_12& paneData);
  // Writes all seven tables; nothing when they were never loaded.
  void SaveTableDefs() const;
  bool Loaded() const { return loaded_; }

  ColumnTable& Table(int table) { return tables_[table]; }
  const ColumnTable& Table(int table) const { return tables_[table]; }

 private:
  const UtilSettings& settings_;
  ColumnTable tables_[kColumnTables];
  bool loaded_ = false;
};

// Text sizes the column widths are computed from, measured by the list with its fonts.
struct ColumnFontMetrics {
  int headerCharWidth = 0;   // "字" in the header font
  int headerHeight = 0;
  int digitWidth = 0;        // "8" in the cell font
  int cellHeight = 0;
  int nameCharWidth = 0;     // "字" in the name font
  int nameHeight = 0;
  int nameDigitWidth = 0;    // "8" in the name font
};

// Pixel width of column slot of table number table: the wider of its content and its title,
// plus 6.
int ColumnPixelWidth(const ColumnTable& columns, int slot, int table, const ColumnFontMetrics& m);
// The grid's default row height: the tallest of the three fonts plus 6.
int DefaultRowHeight(const ColumnFontMetrics& m);
// Installs a table's count, ids (as bytes), sort column and fixed columns in view attributes.
void ApplyColumnTableTo(const ColumnTable& columns, VIEW_ATTR_12& attr);
// The view attributes' part of a column move, as ColumnTable::MoveColumn.
void MoveAttrColumn(VIEW_ATTR_12& attr, int from, int to);

}  // namespace zenterm
