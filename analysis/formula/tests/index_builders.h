// Builders of calculated indicators for the tests of the pane geometry and the painters, in place
// of the parser and the calculation: a chart's time axis, bars on it, outputs and draw statements
// with their per-bar results filled by hand (buffers from MemAlloc, as the calculation makes them).
#pragma once

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

#include "analysis/core/mem_alloc.h"
#include "analysis/core/packed_time.h"
#include "analysis/formula/indicator.h"

namespace zenterm::testing {

// n slots of consecutive days from 4 January 2010.
inline std::vector<PackedTime> Days(std::uint32_t n) {
  std::vector<PackedTime> times;
  PackedTime day = MakePackedTime(2010, 1, 4);
  for (std::uint32_t i = 0; i < n; ++i) {
    times.push_back(day);
    PackedTimeNextDay(&day);
  }
  return times;
}

// A bar at time with prices in the instrument's integer units.
inline BarRecord BarAt(PackedTime time, std::uint32_t open, std::uint32_t high, std::uint32_t low, std::uint32_t close,
                       float volume = 100) {
  return BarRecord{time, close, open, high, low, volume, 0, close};
}

// Flat bars (all prices 1000) at the given slots of the axis.
inline std::vector<BarRecord> BarsAtSlots(const std::vector<PackedTime>& times, std::initializer_list<std::uint32_t> which) {
  std::vector<BarRecord> bars;
  for (std::uint32_t s : which) bars.push_back(BarAt(times[s], 1000, 1000, 1000, 1000));
  return bars;
}

// A flat bar on every slot of the axis.
inline std::vector<BarRecord> BarsOnAll(const std::vector<PackedTime>& times) {
  std::vector<BarRecord> bars;
  for (PackedTime t : times) bars.push_back(BarAt(t, 1000, 1000, 1000, 1000));
  return bars;
}

// The instrument entry the indicators were calculated for: prices in hundredths.
inline const NameTableEntry* Hundredths() {
  static NameTableEntry entry = [] {
    NameTableEntry e{};
    e.priceDivisor = 100;
    e.decimals = 2;
    return e;
  }();
  return &entry;
}

template <typename T>
T* NewBuffer(const std::vector<T>& items) {
  auto* buffer = static_cast<T*>(MemAlloc(items.size() * sizeof(T)));
  if (buffer && !items.empty()) std::memcpy(buffer, items.data(), items.size() * sizeof(T));
  return buffer;
}

// A visible output of the style whose series holds the records (f64 values, bar copies or towers).
template <typename T>
CZkIndexVariable& AddSeries(CZkIndex& index, std::uint8_t style, const std::vector<T>& records,
                            std::uint32_t flags = VariableVisibleOutput) {
  auto v = std::make_unique<CZkIndexVariable>();
  v->Style = style;
  v->Flags = flags;
  v->Color = 0xFF0000;   // blue
  v->Series = NewBuffer(records);
  CZkIndexVariable& out = *v;
  index.AppendVariable(std::move(v));
  return out;
}

inline CZkIndexVariable& AddOutput(CZkIndex& index, std::uint8_t style, const std::vector<double>& values,
                                   std::uint32_t flags = VariableVisibleOutput) {
  return AddSeries(index, style, values, flags);
}

// A draw statement over barCount bars with the flagged bars' mask bits set (no mask when
// flagged is empty and noMask) and the value arrays as given.
inline CZkIndexDraw& AddDraw(CZkIndex& index, std::int32_t kind, std::uint32_t barCount,
                             std::initializer_list<std::uint32_t> flagged, std::vector<std::vector<double>> arrays,
                             bool withMask = true) {
  auto d = std::make_unique<CZkIndexDraw>(kind);
  if (withMask) {
    d->Mask = static_cast<std::uint8_t*>(MemAlloc(barCount / 8 + 1));
    for (std::uint32_t b : flagged) d->Mask[b / 8] |= static_cast<std::uint8_t>(1 << (b % 8));
  }
  for (std::size_t k = 0; k < arrays.size() && k < 4; ++k) {
    if (!arrays[k].empty()) d->Values[k] = NewBuffer(arrays[k]);
  }
  CZkIndexDraw& out = *d;
  index.AppendDraw(std::move(d));
  return out;
}

// n copies of v.
inline std::vector<double> Same(std::size_t n, double v) { return std::vector<double>(n, v); }

}  // namespace zenterm::testing
