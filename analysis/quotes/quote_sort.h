// The quote list's sort model: its rows in block order, the sort column and direction, the
// request id that couples a server sort with its answer, the keys computed from a sorted-list
// answer and the speed request of the visible rows. The list's window and grid act on what it
// returns. GUI thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "analysis/core/blocks.h"
#include "analysis/core/sort_requests.h"
#include "analysis/shell/report_sorts.h"

namespace zenterm {

class MarketRegistry;

// At most this many instruments go with a request of a user or preset block or a speed request.
inline constexpr int kMaxSortListed = 256;

// What a sort column does.
enum class SortAction {
  Position,   // 序: by block position, here
  Name,       // 名称, 代码: by market, group and code, here
  Keep,       // not sortable: order and selection stay
  Server,     // by the values the information server sends
};
SortAction SortActionOf(int column);

// Bytes per record of a sorted-list answer for the column (11, 15 or 8).
int SortedRecordSize(int column);

// Grid row and top row after a sort (grid row 1 is the first data row).
struct GridPlace {
  int row = 1;
  int topRow = 1;
};
// found: the current instrument's grid row, 0 when it is not in the list. savedTop: the view's
// saved top row, kept when it still shows the row near the top third; 0 or less for none.
GridPlace PlaceAfterSort(int found, int rowCount, int visibleRows, int savedTop = 0);

class ReportSortModel {
 public:
  // What an answer posted as WM_SORTED_LIST_READY came to.
  enum class Answer {
    Stale,        // another request followed: the file was deleted unread
    NoRows,       // no block or an empty one: the file was deleted
    Unreadable,   // the file could not be opened; it stays
    Sorted,       // rows and keys are in the new order; the file was deleted
  };

  // An answer's keys are computed from the instruments' stores in markets.
  explicit ReportSortModel(const MarketRegistry& markets) : markets_(markets) {}

  std::vector<ReportRow> rows;      // the block's members
  std::vector<double> sortKeys;     // parallel to rows after a server sort
  int sortColumn = 0;
  bool descending = true;           // larger keys first; natural order for 序, 名称 and 代码
  bool resetToTop = false;
  std::uint32_t SortRequestId = 0;  // incremented by every caller before it asks anew
  std::uint32_t paneId = 0;

  // The rows of the block in block order; none without a block.
  void LoadRows(const BlockGroupEntry* block);
  // Re-orders by the sort column: local columns at once, server columns by a request through
  // client (nothing without a client, a block or members). Returns the column's action.
  SortAction RefreshSort(const BlockGroupEntry* block, ISortRequests* client);
  // Reloads the rows from the block, computes one key per row from the answer file and sorts
  // rows and keys. False when there are no members or the file cannot be opened.
  bool LoadSortedList(const BlockGroupEntry* block, const std::string& path);
  // WM_SORTED_LIST_READY: number names the file in the private temporary folder; the file is
  // read only when requestId is the current one.
  Answer OnSortedListReady(const BlockGroupEntry* block, int number, std::uint32_t requestId);
  // Index of the first row of the instrument (same market and index), -1 when none. Outside
  // LoadRows the rows are only re-ordered or erased.
  int FindRow(const STKPTR& stock) const;

  // The answer file of a number.
  static std::string AnswerFile(int number);

 private:
  // Every quote looks for its row: a scan of the rows made a quote's cost grow with the list.
  // Market and index to the row, or kListedTwice for an instrument listed more than once,
  // whose first row is looked for by the scan. Made again when a hit names another row.
  static constexpr int kListedTwice = -1;
  void IndexRows() const;
  const MarketRegistry& markets_;
  mutable std::unordered_map<std::uint32_t, int> rowIndex_;
  mutable std::size_t indexedRows_ = 0;
};

// The speed request of the visible rows: up to 256 of rows[top..top+visible) whose market and
// group hasRight allows, sent as mode 1 with request id 0. False when none was sent.
bool RequestSpeeds(const std::vector<ReportRow>& rows, int top, int visible,
                   const std::function<bool(int market, int group)>& hasRight, ISortRequests* client,
                   std::uint32_t paneId);

}  // namespace zenterm
