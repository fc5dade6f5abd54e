/*
 * Fills an indicator variable's series from the bars. Series is a single block indexed from bar 0,
 * and Style decides what its elements are: whole bars, tower records or doubles. Calculate first
 * checks the block's size for the bars asked for, then copies bars, runs the tower state machine
 * or evaluates Expression, trying whole arrays before going bar by bar. Variables are linked
 * through Next, and each owns its successor, so Clear on the head takes the whole chain down,
 * while BindReferences and RefersTo cover the variable they are called on and those after it.
 */
#include <algorithm>
#include <cstring>

#include "analysis/core/mem_alloc.h"
#include "analysis/core/user_settings.h"
#include "analysis/formula/indicator.h"
#include "analysis/formula/whole_series.h"

namespace zenterm {
namespace {

// The size comes from the allocation itself, so no separate capacity has to be kept in step. A
// null series holds nothing, not even zero bytes.
bool SeriesHolds(const void* series, std::size_t bytes) { return series && MemSize(series) >= bytes; }

}  // namespace

// Calculate multiplies this by the end bar for its size check, so a style that stores another
// record type needs its case here too, or the check measures in doubles.
std::size_t SeriesElementSize(std::uint8_t style) {
  switch (style) {
    case IndexStyleKStick:
    case IndexStyleBarStick:
      return sizeof(BarRecord);
    case IndexStyleTowerStick:
      return sizeof(TowerRecord);
    case IndexStylePointFigure:
      return 16;
    default:
      return sizeof(double);
  }
}

CZkIndexVariable::~CZkIndexVariable() { Clear(); }

// Leaves the object reusable: LineThick returns to 1 rather than 0, and Series is nulled after the
// free because the destructor runs Clear again.
void CZkIndexVariable::Clear() {
  Flags = 0;
  Style = 0;
  Color = 0;
  LineThick = 1;
  std::memset(Name, 0, sizeof Name);
  Expression.reset();
  MemFree(Series);
  Series = nullptr;
  // Long chains go one by one rather than by nested destructors.
  std::unique_ptr<CZkIndexVariable> rest = std::move(Next);
  while (rest) rest = std::move(rest->Next);
}

// At most sizeof Name - 1 bytes are copied over a zeroed buffer, so the name stays terminated; a
// longer text is cut at that byte.
void CZkIndexVariable::SetName(const char* text, std::size_t length) {
  std::memset(Name, 0, sizeof Name);
  std::memcpy(Name, text, std::min(length, sizeof Name - 1));
}

// The bar is widened before 1 is added, so the largest 32-bit bar cannot wrap to a size of 0. Bar
// 9 needs 80 bytes; a write past the block is dropped silently.
void CZkIndexVariable::SetValue(std::uint32_t bar, double value) {
  if (!HoldsValues() || !SeriesHolds(Series, (std::size_t{bar} + 1) * sizeof(double))) return;
  static_cast<double*>(Series)[bar] = value;
}

// With VariablePaletteColor set, Color is an index from 0 to 63 into the theme passed in, and a
// higher index gives 0; without the flag it is the colour itself.
std::uint32_t CZkIndexVariable::ResolvedColor(const UtilSettings& theme) const {
  if (!(Flags & VariablePaletteColor)) return Color;
  return Color < 64 ? theme.colors[Color] : 0;
}

void CZkIndexVariable::Calculate(CZkIndex* index, const char* code, std::uint8_t dataType, std::int32_t multiplier,
                                 const NameTableEntry* nameEntry, const BarRecord* bars, std::uint32_t first,
                                 std::uint32_t count, std::uint32_t priceDivisor) {
  if (count == 0 || !bars) return;
  // Summed in size_t so that first + count cannot wrap here. The block must reach the end of the
  // range even when only the last bars are recalculated.
  const std::size_t end = std::size_t{first} + count;
  // The calculation sizes the series first; a smaller one is left alone rather than overrun.
  if (!SeriesHolds(Series, end * SeriesElementSize(Style))) return;
  switch (Style) {
    case IndexStyleKStick:
    case IndexStyleBarStick:
      std::memcpy(static_cast<BarRecord*>(Series) + first, bars + first, count * sizeof(BarRecord));
      return;
    case IndexStylePointFigure:
      return;
    case IndexStyleTowerStick:
      CalculateTower(static_cast<TowerRecord*>(Series), bars, first, count);
      return;
    default:
      break;
  }
  // The context ends at first + count but starts at bar 0, so an incremental pass can still look
  // back before first.
  IndexCalcContext context =
      MakeCalcContext(index, code, dataType, multiplier, nameEntry, bars, first + count, priceDivisor);
  context.PassSerial = TakePassSerial();
  auto* out = static_cast<double*>(Series);
  if (!Expression) {
    std::fill(out + first, out + first + count, 0.0);
    return;
  }
  // A full pass goes a statement at a time over every bar where the expression allows it.
  if (first == 0 && EvaluateWholeSeries(*Expression, context, count, out)) return;
  // Nothing the pass reads through the tokens changes while it runs: resolve them once.
  Expression->BindPass(context);
  // Bars are given as absolute positions and out is the start of the series, not of the range.
  Expression->EvaluateRange(context, first, first + count, out);
  Expression->UnbindPass();
}

void CZkIndexVariable::BindReferences(DataAgentTable* series, const MarketRegistry* markets, plat::HWND owner,
                                      std::uint8_t dataType, std::int32_t multiplier) {
  for (CZkIndexVariable* v = this; v; v = v->Next.get()) {
    if (v->Expression) v->Expression->BindReferences(series, markets, owner, dataType, multiplier);
  }
}

bool CZkIndexVariable::RefersTo(const STKPTR& stock) const {
  for (const CZkIndexVariable* v = this; v; v = v->Next.get()) {
    if (v->Expression && v->Expression->RefersTo(stock)) return true;
  }
  return false;
}

// --- tower ---

namespace {

// The turning states last one bar: TowerStep then treats TowerTurningDown as falling and
// TowerTurningUp as rising.
enum : std::uint32_t {
  TowerFlat = 0,
  TowerRising = 1,
  TowerRisingPause = 2,
  TowerTurningDown = 3,
  TowerFalling = 4,
  TowerFallingPause = 5,
  TowerTurningUp = 6,
};

// A rising or falling bar sets only its own pair of prices, which is enough because TowerStep
// reads only the pair of the previous direction. A flat bar sets both.
void TowerFirst(TowerRecord& r, const BarRecord& bar) {
  if (bar.close > bar.open) {
    r.State = TowerRising;
    r.RiseEnd = bar.close;
    r.RiseStart = bar.open;
  } else if (bar.close < bar.open) {
    r.State = TowerFalling;
    r.FallEnd = bar.close;
    r.FallStart = bar.open;
  } else {
    r.State = TowerFlat;
    r.RiseEnd = r.FallEnd = bar.close;
    r.RiseStart = r.FallStart = bar.open;
  }
}

// After a rise from 100 to 105, a close of 108 rises from 105 to 108, a close of 98 turns down
// from 100 to 98, and 102 pauses with RiseStart moved to 102, so a following 101 already turns
// down. Flat can only come from TowerFirst and is read as rising.
void TowerStep(TowerRecord& r, const TowerRecord& p, std::uint32_t c, bool secondBar) {
  const bool rising = p.State == TowerRising || p.State == TowerRisingPause || p.State == TowerTurningUp ||
                      (p.State == TowerFlat && secondBar);
  const bool falling = p.State == TowerTurningDown || p.State == TowerFalling || p.State == TowerFallingPause;
  if (rising) {
    if (c > p.RiseEnd) {
      r.State = TowerRising;
      r.RiseEnd = c;
      r.RiseStart = p.RiseEnd;
    } else if (c < p.RiseStart) {
      r.State = TowerTurningDown;
      r.RiseEnd = p.RiseEnd;
      r.RiseStart = p.RiseStart;
      r.FallEnd = c;
      r.FallStart = p.RiseStart;
    } else {
      r.State = TowerRisingPause;
      r.RiseEnd = p.RiseEnd;
      r.RiseStart = c;
    }
  } else if (falling) {
    if (c < p.FallEnd) {
      r.State = TowerFalling;
      r.FallEnd = c;
      r.FallStart = p.FallEnd;
    } else if (c > p.FallStart) {
      r.State = TowerTurningUp;
      r.RiseEnd = c;
      r.RiseStart = p.FallStart;
      r.FallEnd = p.FallStart;
      r.FallStart = p.FallEnd;
    } else {
      r.State = TowerFallingPause;
      r.FallEnd = p.FallEnd;
      r.FallStart = c;
    }
  }
}

}  // namespace

void CalculateTower(TowerRecord* series, const BarRecord* bars, std::uint32_t first, std::uint32_t count) {
  if (count == 0) return;
  // A record depends on the one before it, so up to 32 earlier bars are run as a lead-in. With
  // first = 100 and count = 5, bars 68 to 104 are computed, bar 68 as if it were the first.
  const std::uint32_t w = std::min<std::uint32_t>(32, first);
  const std::uint32_t start = first - w;
  TowerRecord saved[32];
  std::copy(series + start, series + first, saved);
  TowerFirst(series[start], bars[start]);
  for (std::uint32_t i = start + 1; i < first + count; ++i) {
    TowerStep(series[i], series[i - 1], bars[i].close, i == start + 1);
  }
  // The lead-in overwrote records outside the requested range; putting them back leaves only first
  // and later changed. With first = 0 there is nothing to restore.
  std::copy(saved, saved + w, series + start);
}

}  // namespace zenterm
