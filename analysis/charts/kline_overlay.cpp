/*
 * Keeps the linked list of partner instruments and does the arithmetic of a spread between two bar
 * series. Each node owns the next one, so a pointer returned by a lookup is valid only while its
 * node stays in the list. The spread walks the partner's bars, looks up the own bar of the same
 * time, divides both raw prices by their divisors and writes the ratio, the difference or both. No
 * state is kept between calls.
 */
#include "analysis/charts/kline_overlay.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "analysis/core/market_registry.h"

namespace zenterm {

COverlappedStock::~COverlappedStock() {
  // Unlinked one by one so that a long list does not recurse once per node.
  std::unique_ptr<COverlappedStock> rest = std::move(Next);
  while (rest) rest = std::move(rest->Next);
}

COverlappedStock* FindOverlay(COverlappedStock* list, const STKPTR& stock) {
  for (COverlappedStock* n = list; n; n = n->Next.get())
    if (n->Instrument == stock) return n;
  return nullptr;
}

void AppendOverlay(std::unique_ptr<COverlappedStock>& list, std::unique_ptr<COverlappedStock> node) {
  std::unique_ptr<COverlappedStock>* slot = &list;
  // With two nodes in mode 1 and a new node in mode 0, both turn to 0 before the new one is linked
  // behind them.
  while (*slot) {
    (*slot)->Mode = node->Mode;
    slot = &(*slot)->Next;
  }
  *slot = std::move(node);
}

int OverlayCount(const COverlappedStock* list) {
  int n = 0;
  for (; list; list = list->Next.get()) ++n;
  return n;
}

void OverlayCode(const MarketRegistry& markets, const STKPTR& stock, const NameTableEntry* entry, char code[8]) {
  std::memset(code, 0, 8);
  const ShortNameEntry* shortName = markets.GetShortNameEntry(stock.Packed());
  // An empty short name counts as none. With neither source the code stays eight zero bytes, and
  // the copy stops at seven characters so that a terminator remains.
  const char* source = shortName && shortName->code[0] ? shortName->code : entry ? entry->code : nullptr;
  if (!source) return;
  for (int i = 0; i < 7 && source[i]; ++i)
    code[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(source[i])));
}

std::uint32_t SpreadPrice(const BarRecord& bar, std::uint32_t field) {
  switch (field) {
    case 0: return bar.open;
    case 1: return bar.high;
    case 2: return bar.low;
    default: return bar.close;
  }
}

void ComputeSpread(const SpreadInput& in, double* out1, double* out2, double range[4]) {
  const double ownDivisor = in.ownDivisor ? in.ownDivisor : 1;
  const double partnerDivisor = in.partnerDivisor ? in.partnerDivisor : 1;
  const auto byTime = [](const BarRecord& b, PackedTime t) { return b.time < t; };
  for (std::size_t i = 0; i < in.partnerBars.size(); ++i) {
    const BarRecord& partner = in.partnerBars[i];
    double o = 1.0;
    double p = 1.0;
    // The binary search needs ownBars in ascending time order. A partner bar without an own bar of
    // the same time keeps 1 and 1, which gives ratio 1 and difference 0.
    const auto own = std::lower_bound(in.ownBars.begin(), in.ownBars.end(), partner.time, byTime);
    if (own != in.ownBars.end() && own->time == partner.time) {
      o = SpreadPrice(*own, in.priceField) / ownDivisor;
      p = SpreadPrice(partner, in.priceField) / partnerDivisor;
    }
    const double ratio = p == 0 ? 0 : o / p;
    const double difference = o - p;
    if (in.mode == kSpreadRatio) {
      out1[i] = ratio;
    } else if (in.mode == kSpreadDifference) {
      out1[i] = difference;
    } else {
      out1[i] = difference;
      out2[i] = ratio;
      if (i == 0) {
        range[0] = range[1] = difference;
        range[2] = range[3] = ratio;
      } else {
        range[0] = std::min(range[0], difference);
        range[1] = std::max(range[1], difference);
        range[2] = std::min(range[2], ratio);
        range[3] = std::max(range[3], ratio);
      }
    }
  }
  if (in.mode != kSpreadBoth || in.partnerBars.empty()) return;
  // A flat series gets a width of 0.0001, so the mapping below never divides by zero. With
  // differences 10 to 30 and ratios 1.5 to 2.5, a ratio of 2.0 becomes 10 + 0.5 * 20 = 20.
  if (range[1] < range[0] + 0.0001) range[1] = range[0] + 0.0001;
  if (range[3] < range[2] + 0.0001) range[3] = range[2] + 0.0001;
  // Both lines share the difference's scale; the header maps the ratio back.
  for (std::size_t i = 0; i < in.partnerBars.size(); ++i)
    out2[i] = range[0] + (out2[i] - range[2]) / (range[3] - range[2]) * (range[1] - range[0]);
}

}  // namespace zenterm
