#include "analysis/core/market_records.h"

#include <atomic>

namespace zenterm {
namespace {

std::atomic<StkGroupLookup> groupLookup{nullptr};

std::uint8_t GroupOf(std::uint8_t market, std::uint16_t index) {
  if (index == STKPTR::kNone) return 255;
  StkGroupLookup lookup = groupLookup.load(std::memory_order_relaxed);
  int g = lookup ? lookup(market, index) : -1;
  return g < 0 || g > 255 ? 255 : static_cast<std::uint8_t>(g);
}

void TrimTail(char* field, std::size_t size) {
  std::size_t n = 0;
  while (n < size && field[n] != '\0') ++n;
  while (n > 0 && field[n - 1] == ' ') field[--n] = '\0';
}

}  // namespace

void SetStkGroupLookup(StkGroupLookup lookup) { groupLookup.store(lookup, std::memory_order_relaxed); }

STKPTR::STKPTR(std::uint8_t market_, std::uint8_t, std::uint16_t index_)
    : market(market_), group(GroupOf(market_, index_)), index(index_) {}

STKPTR& STKPTR::operator=(const STKPTR& other) {
  market = other.market;
  index = other.index;
  group = GroupOf(market, index);
  return *this;
}

void NameTableEntry::TrimFields() {
  TrimTail(code, sizeof code);
  TrimTail(name, sizeof name);
}

namespace {

// Binary search over records in ascending time; timeOf reads a record's packed time.
template <typename Record, typename TimeOf>
int SearchTime(const Record* items, int count, std::uint32_t time, TimeOf timeOf) {
  if (!items || count <= 0 || time < timeOf(items[0]) || time > timeOf(items[count - 1])) return -1;
  int lo = 0;
  int hi = count - 1;
  while (lo <= hi) {
    int mid = lo + (hi - lo) / 2;
    std::uint32_t t = timeOf(items[mid]);
    if (t == time) return mid;
    if (t < time) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  return -1;
}

}  // namespace

int FindBarByTime(const BarRecord* bars, int count, std::uint32_t time) {
  // A chart asks for its bars slot after slot, several passes a frame, some with the slot
  // before: the bars next to the one found last are tried first. One is taken only when no
  // neighbour has the same time, where it is the one bar the search would find.
  thread_local const BarRecord* lastBars = nullptr;
  thread_local int lastFound = -1;
  if (bars == lastBars && lastFound < count) {
    auto only = [&](int k) {
      return k >= 0 && k < count && bars[k].time == time && (k == 0 || bars[k - 1].time != time) &&
             (k + 1 == count || bars[k + 1].time != time);
    };
    const int last = lastFound;
    for (const int k : {last + 1, last, last + 2, last - 1}) {
      if (only(k)) {
        lastFound = k;
        return k;
      }
    }
  }
  const int found = SearchTime(bars, count, time, [](const BarRecord& b) { return b.time; });
  if (found >= 0) {
    lastBars = bars;
    lastFound = found;
  }
  return found;
}

int FindTime(const std::uint32_t* times, int count, std::uint32_t time) {
  return SearchTime(times, count, time, [](std::uint32_t t) { return t; });
}

}  // namespace zenterm
