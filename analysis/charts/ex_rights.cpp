/*
 * Loads ex-rights records and uses them to restate bar prices and to word a tooltip. The searches
 * are binary searches on the date, so each record span passed in has to be ascending by date;
 * nothing here sorts it. The bar functions pick the events that concern a bar and feed its four
 * prices through the one-price formulas, one event after another, changing the bar in place.
 * Adjusting the same bars twice would apply the events twice, so callers must start from
 * unadjusted prices.
 */
#include "analysis/charts/ex_rights.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/files.h"
#include "platform/text.h"

namespace zenterm {

namespace {

// A file of ex-rights events is small; anything larger is not one.
constexpr std::uint64_t kMaxWeightFileBytes = 36ull * 100000;

// Shares per 10 shares of a field stored x 10000.
double PerTen(std::uint32_t v) { return v * 0.0001; }

// The adjusted price truncated toward zero. A positive price stays at least one unit: an event
// larger than the price must not turn it into a huge unsigned value.
std::uint32_t ClampPrice(double v) {
  const double t = std::trunc(v);
  // Written as a negated test so that NaN lands here too, along with zero and negative results.
  if (!(t >= 1.0)) return 1;
  // Converting a double beyond the 32-bit range to an unsigned integer is undefined in C++, so
  // large values saturate first.
  if (t >= 4294967295.0) return 0xFFFFFFFFu;
  return static_cast<std::uint32_t>(t);
}

// Compares dates without the time of day, so an event counts for every intraday bar of its own
// day.
bool OnOrBefore(const WeightRecord& w, PackedTime t) { return PackedDateKey(w.date) <= PackedDateKey(t); }

// Index of the first record dated on or after t.
std::size_t FirstOnOrAfter(std::span<const WeightRecord> weights, PackedTime t) {
  return std::partition_point(weights.begin(), weights.end(),
                              [&](const WeightRecord& w) { return PackedDateKey(w.date) < PackedDateKey(t); }) -
         weights.begin();
}

// Number of records dated on or before t.
std::size_t CountOnOrBefore(std::span<const WeightRecord> weights, PackedTime t) {
  // Records sharing the date t are all counted, which makes the result usable as an end index.
  return std::partition_point(weights.begin(), weights.end(), [&](const WeightRecord& w) { return OnOrBefore(w, t); }) -
         weights.begin();
}

// The empty test must come first, as front() and back() need a record. False does not promise a
// hit: the range may still lie in a gap between two records.
bool RangeMisses(std::span<const WeightRecord> weights, PackedTime from, PackedTime to) {
  return weights.empty() || PackedDateKey(to) < PackedDateKey(weights.front().date) ||
         PackedDateKey(from) > PackedDateKey(weights.back().date) || PackedDateKey(from) > PackedDateKey(to);
}

// Only the four prices change; volume, amount and the other fields of the bar keep their values.
void AdjustFields(BarRecord& bar, const WeightRecord& w, std::uint32_t (*adjust)(std::uint32_t, const WeightRecord&)) {
  bar.open = adjust(bar.open, w);
  bar.high = adjust(bar.high, w);
  bar.low = adjust(bar.low, w);
  bar.close = adjust(bar.close, w);
}

}  // namespace

std::vector<WeightRecord> ReadWeightFile(const std::string& path) {
  std::vector<WeightRecord> out;
  if (path.empty()) return out;
  const std::optional<std::string> bytes = plat::ReadFileBytes(plat::MapPath(path), kMaxWeightFileBytes);
  if (!bytes) return out;
  // Integer division drops an incomplete record at the end: 80 bytes give two records and the last
  // 8 bytes are ignored.
  out.resize(bytes->size() / sizeof(WeightRecord));
  if (!out.empty()) std::memcpy(out.data(), bytes->data(), out.size() * sizeof(WeightRecord));
  return out;
}

// Works on ten shares: their value plus the money paid for rights, less the dividend, spread over
// the enlarged number of shares. With price 1000, a bonus of 10000 (one share per ten) and a
// dividend of 50, this is (10000 - 50) / 11 = 904.5, stored as 904.
std::uint32_t AdjustPriceForward(std::uint32_t price, const WeightRecord& w) {
  if (price == 0) return 0;
  const double r = PerTen(w.rights);
  return ClampPrice((r * w.rightsPrice + 10.0 * price - static_cast<double>(w.dividend)) /
                    (10.0 + PerTen(w.bonus) + r + PerTen(w.conversion)));
}

// Solves the forward formula for the old price. With the same event, 904 gives (11 * 904 + 50) *
// 0.1 = 999.4, stored as 999: truncation means a round trip can lose a unit, so keep the original
// bars instead of reversing an adjustment.
std::uint32_t AdjustPriceBackward(std::uint32_t price, const WeightRecord& w) {
  if (price == 0) return 0;
  const double r = PerTen(w.rights);
  return ClampPrice(((10.0 + PerTen(w.bonus) + r + PerTen(w.conversion)) * price - r * w.rightsPrice +
                     static_cast<double>(w.dividend)) *
                    0.1);
}

void AdjustBarForward(BarRecord& bar, std::span<const WeightRecord> weights) {
  for (std::size_t i = weights.size(); i-- > 0;) {
    // The records ascend, so everything before this one is also on or before the bar's date. With
    // events in March and June, an April bar takes June here and March in AdjustBarBackward; a bar
    // on the event's own day takes it only backward.
    if (OnOrBefore(weights[i], bar.time)) break;
    AdjustFields(bar, weights[i], AdjustPriceForward);
  }
}

void AdjustBarBackward(BarRecord& bar, std::span<const WeightRecord> weights) {
  for (std::size_t k = CountOnOrBefore(weights, bar.time); k-- > 0;) AdjustFields(bar, weights[k], AdjustPriceBackward);
}

void AdjustBarsForward(std::span<BarRecord> bars, std::span<const WeightRecord> weights) {
  if (weights.empty()) return;
  for (BarRecord& bar : bars) AdjustBarForward(bar, weights);
}

void AdjustBarsBackward(std::span<BarRecord> bars, std::span<const WeightRecord> weights) {
  if (weights.empty()) return;
  for (BarRecord& bar : bars) AdjustBarBackward(bar, weights);
}

bool HasWeightIn(std::span<const WeightRecord> weights, PackedTime from, PackedTime to) {
  if (RangeMisses(weights, from, to)) return false;
  const std::size_t i = FirstOnOrAfter(weights, from);
  // With records in March and September and a range of May to June, the search finds September,
  // which this test rejects.
  return i < weights.size() && PackedDateKey(weights[i].date) <= PackedDateKey(to);
}

std::string WeightTipText(std::span<const WeightRecord> weights, PackedTime from, PackedTime to,
                          std::uint32_t priceDivisor, int decimals) {
  if (RangeMisses(weights, from, to)) return {};
  const std::size_t first = FirstOnOrAfter(weights, from);
  const std::size_t end = CountOnOrBefore(weights, to);   // one past the last in range
  const double divisor = priceDivisor ? priceDivisor : 1;
  // The value becomes the precision of the price formats below, so it is kept to a range that fits
  // the line buffer.
  decimals = std::clamp(decimals, 0, 9);
  // Measured as the GBK text the tooltip holds: 1024 bytes with the terminator.
  std::string text;
  std::size_t gbkBytes = 0;
  bool full = false;
  // Adds a piece whole or not at all, so no character is split. Once one piece fails, full blocks
  // the later ones, so a shorter line cannot follow a gap.
  const auto put = [&](const std::string& piece) {
    if (full) return;
    const std::size_t n = plat::Utf8ToGbk(piece).size();
    if (gbkBytes + n > 1023) {
      full = true;
      return;
    }
    text += piece;
    gbkBytes += n;
  };
  char line[128];
  for (std::size_t i = first, shown = 0; i < end && shown < 3 && !full; ++i, ++shown) {
    const WeightRecord& w = weights[i];
    // Each line already ends in a line break, so this one leaves a blank line between two events.
    if (shown > 0) put("\r\n");
    std::snprintf(line, sizeof line, "除权日 %04u-%02u-%02u\r\n", PackedYear(w.date), PackedMonth(w.date),
                  PackedDay(w.date));
    put(line);
    if (w.bonus) {
      std::snprintf(line, sizeof line, "每10股送%.3f股\r\n", PerTen(w.bonus));
      put(line);
    }
    if (w.rights) {
      std::snprintf(line, sizeof line, "每10股配%.3f股\r\n", PerTen(w.rights));
      put(line);
    }
    if (w.rightsPrice) {
      // Price units become money through the divisor: 1250 with divisor 100 and two decimals
      // prints 12.50.
      std::snprintf(line, sizeof line, "配股价%-.*f元\r\n", decimals, w.rightsPrice / divisor);
      put(line);
    }
    if (w.dividend) {
      std::snprintf(line, sizeof line, "每10股送红利%-.*f元\r\n", decimals, w.dividend / divisor);
      put(line);
    }
    if (w.conversion) {
      std::snprintf(line, sizeof line, "每10股转增%.3f股\r\n", PerTen(w.conversion));
      put(line);
    }
    // A record without any adjustment value only reports share capital, so the share counts are
    // printed for this case alone.
    if (!w.bonus && !w.rights && !w.rightsPrice && !w.dividend && !w.conversion) {
      if (w.floatShares) {
        std::snprintf(line, sizeof line, "上市后流通股本%u万股\r\n", w.floatShares);
        put(line);
      }
      if (w.totalShares) {
        std::snprintf(line, sizeof line, "上市后总股本%u万股\r\n", w.totalShares);
        put(line);
      }
    }
  }
  if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0) text.resize(text.size() - 2);
  return text;
}

}  // namespace zenterm
