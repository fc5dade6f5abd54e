#include "analysis/shell/report_sorts.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "analysis/core/market_registry.h"

namespace zenterm {

namespace {

// The shaker scheme: a forward pass over [lo, hi) remembering the last swap s, a backward pass
// from s down to lo + 1 remembering the last swap t, then [t, s] again while it is not empty.
// outOfOrder(a, b) says whether the pair at positions a < b must be swapped; it may stop the
// sort by setting stop. Returns the final upper bound.
template <typename OutOfOrder, typename Swap>
int Shake(int count, OutOfOrder outOfOrder, Swap swap) {
  int lo = 0;
  int hi = count - 1;
  bool stop = false;
  while (lo < hi) {
    int s = lo;
    for (int i = lo; i < hi; ++i) {
      if (outOfOrder(i, i + 1, stop)) {
        swap(i, i + 1);
        s = i;
      }
      if (stop) return hi;
    }
    int t = s;
    for (int i = s; i > lo; --i) {
      if (outOfOrder(i - 1, i, stop)) {
        swap(i - 1, i);
        t = i;
      }
      if (stop) return s;
    }
    lo = t;
    hi = s;
  }
  return hi;
}

void SwapRows(ReportRow* rows, int a, int b) {
  ReportRow t;
  std::memcpy(&t, &rows[a], sizeof t);
  std::memcpy(&rows[a], &rows[b], sizeof t);
  std::memcpy(&rows[b], &t, sizeof t);
}

}  // namespace

int SortReportRowsByIndex(ReportRow* rows, int count, bool ascending) {
  return Shake(
      count,
      [&](int a, int b, bool&) {
        const std::uint16_t ka = rows[a].sequence;
        const std::uint16_t kb = rows[b].sequence;
        return ascending ? ka > kb : ka < kb;
      },
      [&](int a, int b) { SwapRows(rows, a, b); });
}

void SortReportRowsByName(const MarketRegistry& markets, ReportRow* rows, int count, bool ascending) {
  // With every row named, a stable sort gives the order the adjacent-swap passes end in, without
  // their quadratic cost on big blocks; a row without an instrument keeps the passes, which stop there.
  std::vector<std::pair<const NameTableEntry*, int>> named;
  named.reserve(count > 0 ? std::size_t(count) : 0);
  for (int i = 0; i < count; ++i) {
    const NameTableEntry* entry = markets.GetNameEntry(rows[i].stock.Packed());
    if (!entry) break;
    named.emplace_back(entry, i);
  }
  if (count > 1 && int(named.size()) == count) {
    auto before = [ascending](const auto& x, const auto& y) {
      const NameTableEntry& a = *x.first;
      const NameTableEntry& b = *y.first;
      int order = a.market != b.market ? (a.market < b.market ? -1 : 1)
                  : a.group != b.group ? (a.group < b.group ? -1 : 1)
                                       : std::strncmp(a.code, b.code, sizeof a.code);
      return ascending ? order < 0 : order > 0;
    };
    std::stable_sort(named.begin(), named.end(), before);
    std::vector<ReportRow> sorted(named.size());
    for (std::size_t k = 0; k < named.size(); ++k) std::memcpy(&sorted[k], &rows[named[k].second], sizeof(ReportRow));
    std::memcpy(rows, sorted.data(), sorted.size() * sizeof(ReportRow));
    return;
  }
  Shake(
      count,
      [&](int a, int b, bool& stop) {
        const NameTableEntry* first = markets.GetNameEntry(rows[a].stock.Packed());
        const NameTableEntry* second = markets.GetNameEntry(rows[b].stock.Packed());
        if (!first || !second) {
          stop = true;
          return false;
        }
        const long key1 = first->market * 65536L + first->group * 255L + 128;
        long key2 = second->market * 65536L + second->group * 255L + 128;
        const int order = std::strncmp(second->code, first->code, sizeof first->code);
        key2 += order < 0 ? -1 : order > 0 ? 1 : 0;
        return ascending ? key1 > key2 : key1 < key2;
      },
      [&](int a, int b) { SwapRows(rows, a, b); });
}

void CocktailSortReportRowsByValue(ReportRow* rows, double* values, int count, bool ascending) {
  Shake(
      count,
      [&](int a, int b, bool&) { return ascending ? values[b] < values[a] : values[b] > values[a]; },
      [&](int a, int b) {
        SwapRows(rows, a, b);
        std::swap(values[a], values[b]);
      });
}

void ShellSortReportRows(ReportRow* rows, double* values, int count, bool ascending) {
  for (int gap = count / 2; gap >= 1; gap /= 2) {
    for (int start = 0; start < gap; ++start) {
      for (int k = start + gap; k < count; k += gap) {
        const bool swap = ascending ? values[k] < values[k - gap] : values[k] > values[k - gap];
        if (swap) {
          SwapRows(rows, k, k - gap);
          std::swap(values[k], values[k - gap]);
        }
      }
    }
  }
  CocktailSortReportRowsByValue(rows, values, count, ascending);
}

void SortTopStocksByValue(STKPTR* stocks, double* values, int count, int top, bool descending) {
  if (top > count) top = count;
  for (int i = 0; i < top; ++i) {
    for (int j = count - 1; j > i; --j) {
      const bool swap = descending ? values[j] > values[j - 1] : values[j] < values[j - 1];
      if (swap) {
        std::swap(stocks[j], stocks[j - 1]);
        std::swap(values[j], values[j - 1]);
      }
    }
  }
}

}  // namespace zenterm
