// A K-line view on its own window, without markets or data series: the system indicator library
// compiled from its definitions in the source tree, an instrument entry, and daily bars handed to
// the view directly, then calculated as the view calculates them. Used by the offscreen tests and
// the chart benchmark.
#pragma once

#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis/charts/tech_form.h"
#include "analysis/charts/tech_form_paint.h"
#include "analysis/core/date_util.h"
#include "analysis/core/packed_time.h"
#include "analysis/formula/index_manager.h"
#include "analysis/formula/system_index_source.h"
#include "analysis/shell/shell_context.h"
#include "platform/files.h"
#include "platform/text.h"

namespace zenterm::testing {

// The source tree's root (ending in '/'): the tests know their data folder, the benchmarks the tree.
inline std::string SourceRoot() {
#if defined(ZEN_TEST_DATA_DIR)
  const std::string data = ZEN_TEST_DATA_DIR;
  return data.substr(0, data.rfind("analysis/charts/tests/data"));
#else
  return std::string(ZEN_SOURCE_DIR) + "/";
#endif
}

// The system library compiled from analysis/formula/system/system_indexes.txt over the theme.
inline std::unique_ptr<CZkIndexManager> SystemIndexLibrary(const UtilSettings& theme) {
  const std::string source = SourceRoot() + "analysis/formula/system/system_indexes.txt";
  const std::optional<std::string> text = plat::ReadFileBytes(source, 1 << 20);
  if (!text) return nullptr;
  std::string error;
  std::unique_ptr<CZkIndexGroup> groups = ParseSystemIndexSource(*text, &error);
  if (!groups || !CompileIndexGroups(groups.get(), theme, &error)) return nullptr;
  auto library = std::make_unique<CZkIndexManager>(IndexLibraryFiles{}, theme, nullptr);
  while (groups) {
    std::unique_ptr<CZkIndexGroup> rest = std::move(groups->Next);
    library->AddGroup(std::move(groups));
    groups = std::move(rest);
  }
  return library;
}

// n daily bars from 4 January 2010, weekdays only, prices in tenths wandering around 3500.0.
inline std::vector<BarRecord> DailyBars(std::uint32_t n) {
  std::vector<BarRecord> bars;
  PackedTime day = MakePackedTime(2010, 1, 4);
  for (std::uint32_t i = 0; i < n; ++i) {
    while (WeekdayOfDate(day) == 0 || WeekdayOfDate(day) == 6) PackedTimeNextDay(&day);
    const double mid = 35000 + 2000 * std::sin(i / 40.0) + 500 * std::sin(i / 7.0);
    const auto open = static_cast<std::uint32_t>(mid + 100 * std::sin(i * 1.3));
    const auto close = static_cast<std::uint32_t>(mid + 100 * std::cos(i * 1.7));
    const std::uint32_t high = std::max(open, close) + 60 + i % 40;
    const std::uint32_t low = std::min(open, close) - 60 - i % 30;
    bars.push_back(BarRecord{day, close, open, high, low, static_cast<float>(1000 + (i * 37) % 900),
                             static_cast<float>(50000 + i), close});
    PackedTimeNextDay(&day);
  }
  return bars;
}

// A K-line view of a futures contract with the given panes (GBK names), its window sized
// width x height, its bars set and its indicators calculated, laid out and painted.
class KLineViewBuilder {
 public:
  // The views live in shell, outside any page.
  explicit KLineViewBuilder(ShellContext& shell, std::vector<std::string> panes = {"K", "VOL", "MACD"})
      : library(SystemIndexLibrary(shell.App().Settings())), data(shell.App().Settings()), shell_(shell) {
    entry.market = 2;
    entry.group = 2;
    std::memcpy(entry.code, "cu1005", 6);
    plat::Utf8ToField(entry.name, sizeof entry.name, "沪铜1005");
    entry.priceDivisor = 10;
    entry.volumeUnit = 1;
    entry.decimals = 1;
    data.indicatorCount = static_cast<std::uint32_t>(panes.size());
    for (std::size_t i = 0; i < panes.size() && i < 6; ++i) {
      plat::CopyToField(data.indicatorNames[i], sizeof data.indicatorNames[i], panes[i]);
    }
  }

  TTechForm& Make(std::uint32_t barCount, int width, int height) {
    view = std::make_unique<TTechForm>(shell_, nullptr, &data, &history, nullptr, library.get());
    view->attributes.kind = kViewKLine;
    view->attributes.cycle = kCycleDay;
    view->attributes.property = 0;
    view->State().nameEntry = &entry;
    std::memcpy(view->State().code, "CU1005", 6);
    SetBars(DailyBars(barCount));
    view->setGeometry(0, 0, width, height);
    view->FormResize();
    return *view;
  }

  // The bars become the view's own and its time axis; every pane is calculated again.
  void SetBars(const std::vector<BarRecord>& bars) {
    view->Data().bars = bars;
    view->Data().barCount = static_cast<std::uint32_t>(bars.size());
    view->Data().slotTimes.clear();
    for (const BarRecord& b : bars) view->Data().slotTimes.push_back(b.time);
    view->Data().slotCount = view->Data().barCount;
    Recalculate();
  }

  void Recalculate() {
    for (auto& head : view->Panes().primary) {
      if (!head) continue;
      std::uint8_t kind = 0;
      std::uint32_t multiplier = 0;
      view->Period().SeriesType(kind, multiplier);
      (void)head->Calculate(&view->Shell().App().Agents(), &view->Shell().App().Markets(), view->Handle(), view->State().code, kind, static_cast<std::int32_t>(multiplier), view->State().nameEntry,
                            view->Data().bars.data(), view->Data().barCount, true, false,
                            &view->Shell().formulaNotices);
    }
  }

  std::unique_ptr<CZkIndexManager> library;
  NameTableEntry entry{};
  MVCDATA_12 data;
  EArray<VIEW_ATTR_12> history{20};
  std::unique_ptr<TTechForm> view;

 private:
  ShellContext& shell_;
};

}  // namespace zenterm::testing
