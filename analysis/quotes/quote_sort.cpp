/*
 * Sorts the list either at once or in two steps. RefreshSort orders the rows itself for position
 * and name columns; for the other sortable columns it sends a request and leaves the rows as they
 * are. The answer comes back through OnSortedListReady, which compares the request id, and
 * LoadSortedList then reloads the rows, derives one key per row from the file's floats and the
 * market stores, and sorts both arrays. FindRow looks instruments up through an index that is
 * repaired when a sort or an erase has made it out of date.
 */
#include "analysis/quotes/quote_sort.h"

#include <algorithm>
#include <cstring>

#include "analysis/core/market_registry.h"
#include "analysis/core/quote_integer.h"
#include "analysis/quotes/quote_columns.h"
#include "platform/files.h"
#include "platform/private_temp.h"

namespace zenterm {
namespace {

constexpr int kLongRecord = 11;
constexpr int kAmplitudeRecord = 15;
constexpr int kPlainRecord = 8;
// Key of a row without a usable value in an ascending sort, large enough to put it behind real
// values. A descending sort uses 0 instead.
constexpr double kLastWhenAscending = 1e15;

// The record fields start at odd offsets such as 3 and 7, so the float is copied out rather than
// read through a pointer. The caller has checked that the four bytes exist.
float FloatAt(const std::string& bytes, std::size_t at) {
  float v;
  std::memcpy(&v, bytes.data() + at, sizeof v);
  return v;
}

// The live store of an instrument when its index lies inside the market's tables.
TMarketData* StoreOf(const MarketRegistry& markets, int market, int index) {
  TMarketData* store = markets.GetMarket(market);
  if (!store || !store->quotes || !store->nameTable || index < 0 || index >= store->instrumentCount) return nullptr;
  return store;
}

// Change in percent of the market's instrument 0, which the strength column is measured
// against; false when that instrument has no previous close.
bool MarketChange(const MarketRegistry& markets, int market, double& change) {
  const TMarketData* store = StoreOf(markets, market, 0);
  if (!store) return false;
  const RealQuote& q = store->quotes[0];
  if (q.previousClose == 0) return false;
  // A last price of 0 counts as no change. Otherwise 3060 against a previous close of 3000 gives
  // 2.
  change = q.last == 0 ? 0 : (static_cast<double>(q.last) - q.previousClose) * 100 / q.previousClose;
  return true;
}

}  // namespace

// Ids outside the column range fall through to Keep, so a bad column never reaches the server.
SortAction SortActionOf(int column) {
  switch (column) {
    case kColSequence: return SortAction::Position;
    case kColName:
    case kColCode: return SortAction::Name;
    case 22: case 23: case 30: case 31: case 32: case 33: return SortAction::Keep;
    default: return column > 0 && column < kQuoteColumnIds ? SortAction::Server : SortAction::Keep;
  }
}

// A record is three bytes of market and index followed by floats at offsets 3, 7 and 11: two
// floats make 11 bytes, three make 15. The plain record of 8 has one float and a last byte that is
// not read.
int SortedRecordSize(int column) {
  switch (column) {
    case kColChange: case kColChangePercent: case kColVolumeRatio: case kColStrength: case kColOrderRatio:
    case kColSpeed:
      return kLongRecord;
    case kColAmplitude:
      return kAmplitudeRecord;
    default:
      return kPlainRecord;
  }
}

// With found 50, 100 rows and 30 visible, the top row becomes 50 - 30 / 3 = 40, and it may not
// exceed 100 - 30 + 1 = 71, where the last page starts. A saved top from 20 to 40 is kept instead.
// A list that fits on the page starts at row 1.
GridPlace PlaceAfterSort(int found, int rowCount, int visibleRows, int savedTop) {
  if (found <= 0) return {};
  int third = 1;
  if (rowCount > visibleRows) {
    third = std::max(1, found - visibleRows / 3);
    third = std::min(third, rowCount - visibleRows + 1);
  }
  const bool keepSaved = savedTop > 0 && savedTop >= std::max(1, found - visibleRows) && savedTop <= third;
  return {found, keepSaved ? savedTop : third};
}

void ReportSortModel::LoadRows(const BlockGroupEntry* block) {
  rows.clear();
  if (!block || !block->items) return;
  rows.resize(block->itemCount);
  for (int i = 0; i < block->itemCount; ++i) {
    const BlockItem& item = block->items[i];
    rows[i] = ReportRow{};
    rows[i].stock.Set(item.market, item.group, item.index);
    rows[i].sequence = item.position;
  }
  // Keys are sized with the rows because sorting and erasing treat the two arrays as parallel. The
  // index is rebuilt here since a new block of the same size would not be noticed by FindRow's
  // size check.
  sortKeys.assign(rows.size(), 0.0);
  IndexRows();
}

// The caller raises SortRequestId beforehand. A result of Server does not tell whether a request
// went out; it means that the rows have not been re-ordered here.
SortAction ReportSortModel::RefreshSort(const BlockGroupEntry* block, ISortRequests* client) {
  const SortAction action = SortActionOf(sortColumn);
  const int n = static_cast<int>(rows.size());
  switch (action) {
    case SortAction::Position:
      SortReportRowsByIndex(rows.data(), n, descending);
      break;
    case SortAction::Name:
      SortReportRowsByName(markets_, rows.data(), n, descending);
      break;
    case SortAction::Keep:
      break;
    case SortAction::Server: {
      if (!client || !block || block->itemCount == 0 || !block->items) break;
      // Blocks of these kinds are named by id alone: the id takes the place of the count and the
      // list is null.
      if (block->kind == kBlockMarket || block->kind == kBlockGroup) {
        client->RequestSortData(SortRequestId, sortColumn, block->id, nullptr, paneId, 0);
        break;
      }
      // Other blocks send their members. Of 300 members the first 256 go out, and rows for which
      // the answer holds no whole record get their column's fallback key.
      std::vector<STKMS> listed(std::min<int>(block->itemCount, kMaxSortListed));
      for (std::size_t i = 0; i < listed.size(); ++i) listed[i] = STKMS{block->items[i].market, block->items[i].index};
      client->RequestSortData(SortRequestId, sortColumn, static_cast<int>(listed.size()), listed.data(), paneId, 0);
      break;
    }
  }
  return action;
}

bool ReportSortModel::LoadSortedList(const BlockGroupEntry* block, const std::string& path) {
  if (!block || block->itemCount == 0 || !block->items) return false;
  const int size = SortedRecordSize(sortColumn);
  const bool strength = sortColumn == kColStrength;
  // One record per member (and the strength column's leading one); anything past is not read.
  const std::uint64_t needed = static_cast<std::uint64_t>(block->itemCount + 1) * size;
  std::optional<std::string> file = plat::ReadFileBytes(path, needed);
  if (!file) return false;
  const std::string& bytes = *file;

  // Record i belongs to member i of the block, so the rows must be back in block order before the
  // keys are computed, whatever sort was in force.
  LoadRows(block);
  const double absent = descending ? 0 : kLastWhenAscending;
  double marketChange = 0;
  const bool haveMarket = strength && !rows.empty() && MarketChange(markets_, rows[0].stock.market, marketChange);
  // The strength answer starts with an extra record, which is skipped; the market's change comes
  // from the local store instead. The first row's market serves as the measure for the whole list.
  std::size_t at = strength ? kLongRecord : 0;
  for (std::size_t i = 0; i < rows.size(); ++i, at += size) {
    const ReportRow& row = rows[i];
    const TMarketData* store = StoreOf(markets_, row.stock.market, row.stock.index);
    const std::uint32_t divisor = store ? store->nameTable[row.stock.index].priceDivisor : 0;
    // A short file is accepted: a record that is cut off or missing gives the row a fallback key.
    const bool whole = at + size <= bytes.size();
    const double a = whole ? FloatAt(bytes, at + 3) : 0;
    // The float is kept beside its double because the zero tests go through QuoteInteger, while
    // the arithmetic uses the double.
    const float bf = whole && size > kPlainRecord ? FloatAt(bytes, at + 7) : 0;
    const double b = bf;
    double& key = sortKeys[i];
    switch (sortColumn) {
      case kColChange:
        // The prices are undivided integers in float form: 3520 and 3500 with a divisor of 10 give
        // a change of 2.
        key = whole && divisor != 0 ? (a - b) / divisor : absent;
        break;
      case kColChangePercent:
        key = whole && QuoteInteger(bf) != 0 ? (a - b) * 100 / b : absent;
        break;
      case kColAmplitude: {
        const float c = whole ? FloatAt(bytes, at + 11) : 0;
        key = whole && QuoteInteger(c) != 0 ? (a - b) * 100 / c : 0;
        break;
      }
      case kColVolumeRatio: {
        // Stays 1 when b is outside the accepted range. Otherwise, with 240 day minutes, a 6000, b
        // 10000 and an offset of 119, the key is 240 * 6000 / 10000 / 120 = 1.2. A row without a
        // group record gets 0.
        key = 1.0;
        if (whole && b > 0.01 && b < 1e8) {
          const NameTableEntry* entry = store ? &store->nameTable[row.stock.index] : nullptr;
          const MarketGroupRecord* group = entry && entry->group < kMaxGroups ? &store->info.groups[entry->group] : nullptr;
          const double minutes = group ? group->dayMinutes : 0;
          const double elapsed = group ? group->currentOffset : 0;
          key = minutes * a / b / (elapsed + 1);
        }
        break;
      }
      case kColStrength:
        // A row up 3 percent in a market up 2 percent gets 1.
        key = whole && haveMarket && QuoteInteger(bf) != 0 ? (a - b) * 100 / b - marketChange : absent;
        break;
      case kColOrderRatio:
        key = whole && a + b > 0 ? (a - b) * 100 / (a + b) : 0;
        break;
      case kColSpeed: {
        key = whole && QuoteInteger(bf) != 0 ? (a - b) * 100 / b : 0;
        if (!whole) break;
        const auto* rec = reinterpret_cast<const std::uint8_t*>(bytes.data() + at);
        // The speed is also written to the live store. The instrument is taken from the record
        // itself, not from the row, and StoreOf bounds the index before the write.
        if (TMarketData* owner = StoreOf(markets_, rec[0], rec[1] | rec[2] << 8)) {
          owner->quotes[rec[1] | rec[2] << 8].speed = static_cast<float>(key);
        }
        break;
      }
      default:
        key = whole && divisor != 0 ? a / divisor : absent;
        break;
    }
  }
  // Moves rows and keys together but leaves the row index as it was; FindRow detects that by
  // comparing the instrument at the row it hits.
  ShellSortReportRows(rows.data(), sortKeys.data(), static_cast<int>(rows.size()), !descending);
  return true;
}

// Members are checked before the load, so a false from LoadSortedList can here only mean that the
// file could not be read.
ReportSortModel::Answer ReportSortModel::OnSortedListReady(const BlockGroupEntry* block, int number,
                                                          std::uint32_t requestId) {
  const std::string path = AnswerFile(number);
  if (requestId != SortRequestId) {
    plat::RemoveFile(path);
    return Answer::Stale;
  }
  if (!block || block->itemCount == 0 || !block->items) {
    plat::RemoveFile(path);
    return Answer::NoRows;
  }
  if (!LoadSortedList(block, path)) return Answer::Unreadable;
  plat::RemoveFile(path);
  return Answer::Sorted;
}

namespace {

// Market 2 and index 5 give 0x00020005.
std::uint32_t RowKey(std::uint32_t market, std::uint32_t index) { return market << 16 | (index & 0xFFFF); }

}  // namespace

void ReportSortModel::IndexRows() const {
  rowIndex_.clear();
  rowIndex_.reserve(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto [at, added] = rowIndex_.emplace(RowKey(rows[i].stock.market, rows[i].stock.index), static_cast<int>(i));
    if (!added) at->second = kListedTwice;
  }
  indexedRows_ = rows.size();
}

// A miss in the index is final: since LoadRows the rows can only have been re-ordered or erased,
// so the index may name too many instruments but not too few. A hit on a wrong row rebuilds the
// index and tries once more.
int ReportSortModel::FindRow(const STKPTR& stock) const {
  const auto scan = [&] {
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (rows[i].stock.market == stock.market && rows[i].stock.index == stock.index) return static_cast<int>(i);
    }
    return -1;
  };
  if (rows.size() != indexedRows_) IndexRows();
  for (int pass = 0; pass < 2; ++pass) {
    const auto hit = rowIndex_.find(RowKey(stock.market, stock.index));
    if (hit == rowIndex_.end()) return -1;
    if (hit->second == kListedTwice) return scan();
    const auto i = static_cast<std::size_t>(hit->second);
    if (i < rows.size() && rows[i].stock.market == stock.market && rows[i].stock.index == stock.index) return hit->second;
    IndexRows();   // re-ordered or erased since
  }
  return scan();
}

std::string ReportSortModel::AnswerFile(int number) { return plat::PrivateTempDir() + std::to_string(number) + ".tmp"; }

bool RequestSpeeds(const std::vector<ReportRow>& rows, int top, int visible,
                   const std::function<bool(int market, int group)>& hasRight, ISortRequests* client,
                   std::uint32_t paneId) {
  if (!client || top < 0) return false;
  std::vector<STKMS> listed;
  const int end = std::min<int>(static_cast<int>(rows.size()), top + std::max(visible, 0));
  // The limit counts instruments taken, so rows skipped for want of rights do not use it up.
  for (int i = top; i < end && static_cast<int>(listed.size()) < kMaxSortListed; ++i) {
    const StkField& s = rows[i].stock;
    if (hasRight && !hasRight(s.market, s.group)) continue;
    listed.push_back(STKMS{s.market, s.index});
  }
  if (listed.empty()) return false;
  client->RequestSortData(0, kColSpeed, static_cast<int>(listed.size()), listed.data(), paneId, 1);
  return true;
}

}  // namespace zenterm
