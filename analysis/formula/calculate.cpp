// Running a compiled indicator over a chart's bars: sizing the result buffers in steps of 2048
// bars, choosing the first bar of a full or incremental pass, then the variables in order and
// the draw statements after them, optionally along the pane's chain.
#include <algorithm>
#include <cstring>

#include "analysis/core/mem_alloc.h"
#include "analysis/formula/draw_statement.h"
#include "analysis/formula/indicator.h"
#include "analysis/formula/whole_series.h"

namespace zenterm {
namespace {

constexpr std::size_t kBarStep = 2048;

// Makes block hold need bytes: a smaller one is replaced by a zero-filled block of capacity
// bytes, carrying the old bytes over when keep is set. False, with no block left, when the
// heap refuses.
bool EnsureBlock(void*& block, std::size_t need, std::size_t capacity, bool keep) {
  if (block && MemSize(block) >= need) return true;
  void* fresh = MemAlloc(capacity);
  if (fresh && keep && block) std::memcpy(fresh, block, std::min(MemSize(block), capacity));
  MemFree(block);
  block = fresh;
  return fresh != nullptr;
}

template <typename T>
bool EnsureBuffer(T*& buffer, std::size_t need, std::size_t capacity, bool keep) {
  void* block = buffer;
  const bool ok = EnsureBlock(block, need, capacity, keep);
  buffer = static_cast<T*>(block);
  return ok;
}

// Bars first .. barCount - 1 of a mask: an incremental pass recomputes them; a full pass clears
// every bar, so that marks of a condition that no longer holds go.
void ClearMask(std::uint8_t* mask, std::uint32_t first, std::uint32_t barCount, bool incremental) {
  if (!incremental) {
    std::memset(mask, 0, (std::size_t{barCount} + 7) / 8);
    return;
  }
  for (std::uint32_t bar = first; bar < barCount; ++bar) mask[bar / 8] &= static_cast<std::uint8_t>(~(1u << (bar % 8)));
}

void ClearValues(double* values, std::uint32_t first, std::uint32_t barCount, bool incremental) {
  std::fill(values + (incremental ? first : 0), values + barCount, 0.0);
}

// Every series, mask and value array large enough for barCount bars; false when one could not
// be had (that buffer is then absent).
bool PrepareBuffers(CZkIndex& index, std::uint32_t barCount, std::uint32_t first, bool incremental) {
  const std::size_t capacity = (std::size_t{barCount} + kBarStep - 1) / kBarStep * kBarStep;
  for (CZkIndexVariable* v = index.Variables.get(); v; v = v->Next.get()) {
    const std::size_t element = SeriesElementSize(v->Style);
    if (!EnsureBlock(v->Series, barCount * element, capacity * element, incremental)) return false;
  }
  for (CZkIndexDraw* d = index.DrawStatements.get(); d; d = d->Next.get()) {
    const IndexDrawBuffers buffers = DrawBuffersOf(d->Kind);
    if (buffers.Mask) {
      if (!EnsureBuffer(d->Mask, (std::size_t{barCount} + 7) / 8, capacity / 8, incremental)) return false;
      ClearMask(d->Mask, first, barCount, incremental);
    }
    for (int k = 0; k < buffers.ValueArrays; ++k) {
      if (!EnsureBuffer(d->Values[k], barCount * sizeof(double), capacity * sizeof(double), incremental)) {
        return false;
      }
      ClearValues(d->Values[k], first, barCount, incremental);
    }
  }
  return true;
}

}  // namespace

bool CZkIndex::Calculate(DataAgentTable* series, const MarketRegistry* markets, plat::HWND window, const char* code,
                         std::uint8_t dataType, std::int32_t multiplier,
                         const NameTableEntry* nameEntry, const BarRecord* bars, std::uint32_t barCount,
                         bool followChain, bool incremental, ICoreNotices* notices) {
  // Along the chain by a loop: a long chain never deepens the stack.
  for (CZkIndex* index = this; index; index = followChain ? index->Next.get() : nullptr) {
    index->Notices = notices;
    // Whole-series results depend on every bar; the caller recalculates such indicators in full.
    if (incremental && (index->Flags & IndexNeedsFullRecalc)) continue;
    if (!incremental) index->BindReferences(series, markets, window, dataType, multiplier);
    index->NameEntry = nameEntry;
    // The last two bars of the previous pass may have changed (the live bar) and are redone. An
    // array shorter than last time (a caller that should have asked for a full pass) never
    // makes the pass start past its end.
    const std::uint32_t evaluated = index->BarsEvaluated;
    const std::uint32_t first = std::min(incremental && evaluated > 2 ? evaluated - 2 : 0, barCount);
    index->BarsEvaluated = 0;
    if (!nameEntry) return true;
    if (!PrepareBuffers(*index, barCount, first, incremental)) return false;
    index->BarsEvaluated = barCount;
    const std::uint32_t count = barCount - first;
    const std::uint32_t divisor = nameEntry->priceDivisor;
    const WholeSeriesPass pass;
    for (CZkIndexVariable* v = index->Variables.get(); v; v = v->Next.get()) {
      if (first == 0) {
        if (int done = CalculateStochastic(index, *v, code, dataType, multiplier, nameEntry, bars, count, divisor)) {
          while (--done > 0) v = v->Next.get();
          continue;
        }
      }
      if (first == 0 && v->Next &&
          CalculateRecursionPair(index, *v, *v->Next, code, dataType, multiplier, nameEntry, bars, count, divisor)) {
        v = v->Next.get();
        continue;
      }
      index->CurrentVariable = v;
      v->Calculate(index, code, dataType, multiplier, nameEntry, bars, first, count, divisor);
      index->CurrentVariable = nullptr;
    }
    // After every variable, so that draw statements may use any of them.
    for (CZkIndexDraw* d = index->DrawStatements.get(); d; d = d->Next.get()) {
      d->Calculate(index, code, dataType, multiplier, nameEntry, bars, first, count, divisor);
    }
  }
  return true;
}

}  // namespace zenterm
