// zen_chart_bench: the K-line view's layout and paint over 15,000 day bars with K and MA in the
// main pane and VOL and MACD below, into a 1600 x 900 back buffer, at the default zoom level
// (16: a few hundred bars in view) and the smallest (0: half a pixel per bar, thousands in view).
// Anchors in the same program: a copy of the back buffer's bytes, and a plain loop over the same
// visible bars that draws each one's high-low column straight into a picture of the same size.
// Runs offscreen (QT_QPA_PLATFORM=offscreen unless set). Counters: bars/s (visible bars painted)
// and, in the time column, ms per frame.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "analysis/charts/testing/kline_view_builder.h"
#include "analysis/core/theme_colors.h"
#include "analysis/core/user_settings.h"

namespace {

using namespace zenterm;

constexpr std::uint32_t kBars = 15000;
constexpr int kWidth = 1600;
constexpr int kHeight = 900;

testing::KLineViewBuilder& Chart() {
  static testing::KLineViewBuilder* builder = [] {
    // The default theme, as a user without a colour file of his own sees it (the settings start
    // all black, which would paint black on black).
    for (int i = 0; i < 64; ++i) Settings().colors[i] = DefaultThemeColor(i + 1);
    auto* b = new testing::KLineViewBuilder({"K", "VOL", "MACD"});
    b->Make(kBars, kWidth, kHeight);
    return b;
  }();
  return *builder;
}

void Report(benchmark::State& state, std::uint32_t visible) {
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * visible);
  state.counters["visible"] = visible;
}

void BM_KLineLayoutPaint(benchmark::State& state) {
  TTechForm& view = *Chart().view;
  view.ZoomLevel = static_cast<std::uint32_t>(state.range(0));
  view.FirstVisibleOverride = -1;
  for (auto _ : state) {
    LayoutPaneRects(view);
    view.PaintChart();
    benchmark::DoNotOptimize(view.BackBuffer.Pixels());
  }
  Report(state, static_cast<std::uint32_t>(view.VisibleBarCount()));
}
BENCHMARK(BM_KLineLayoutPaint)->Arg(16)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_CopyBackBuffer(benchmark::State& state) {
  TTechForm& view = *Chart().view;
  view.ZoomLevel = static_cast<std::uint32_t>(state.range(0));
  const DibPixels pixels = view.BackBuffer.Pixels();
  const std::size_t size = view.BackBuffer.Size();
  std::vector<std::uint8_t> copy(size);
  for (auto _ : state) {
    for (int y = 0; y < pixels.Height(); ++y) {
      std::memcpy(copy.data() + static_cast<std::size_t>(y) * view.BackBuffer.Stride(), pixels.RowPtr(y),
                  static_cast<std::size_t>(view.BackBuffer.Stride()));
    }
    benchmark::DoNotOptimize(copy.data());
  }
  Report(state, static_cast<std::uint32_t>(view.VisibleBarCount()));
}
BENCHMARK(BM_CopyBackBuffer)->Arg(16)->Arg(0)->Unit(benchmark::kMillisecond);

// The least a painter of these bars must do: a column from high to low per visible bar.
void BM_PlainBarLoop(benchmark::State& state) {
  TTechForm& view = *Chart().view;
  view.ZoomLevel = static_cast<std::uint32_t>(state.range(0));
  const int first = view.FirstVisibleBar();
  const int visible = view.VisibleBarCount();
  const int stride = ((kWidth * 24 + 31) / 32) * 4;
  std::vector<std::uint8_t> picture(static_cast<std::size_t>(stride) * kHeight);
  const KLineSlots axis = SlotsOf(view);
  const plat::RECT pane = ColumnsOf(view).PlotRect(view.PaneRects[0]);
  for (auto _ : state) {
    std::uint32_t lo = UINT32_MAX, hi = 0;
    for (int i = first; i < first + visible; ++i) {
      lo = std::min(lo, view.Bars[static_cast<std::size_t>(i)].low);
      hi = std::max(hi, view.Bars[static_cast<std::size_t>(i)].high);
    }
    const double scale = (pane.bottom - pane.top - 17) / std::max(1.0, static_cast<double>(hi - lo));
    for (int i = first; i < first + visible; ++i) {
      const BarRecord& b = view.Bars[static_cast<std::size_t>(i)];
      const int x = std::clamp(axis.Centre(static_cast<std::uint32_t>(i)), 0, kWidth - 1);
      const int top = pane.bottom - static_cast<int>((b.high - lo) * scale);
      const int bottom = pane.bottom - static_cast<int>((b.low - lo) * scale);
      for (int y = std::max(top, 0); y <= std::min(bottom, kHeight - 1); ++y) {
        std::uint8_t* p = picture.data() + static_cast<std::size_t>(y) * stride + 3 * x;
        p[0] = p[1] = p[2] = 0xFF;
      }
    }
    benchmark::DoNotOptimize(picture.data());
  }
  Report(state, static_cast<std::uint32_t>(visible));
}
BENCHMARK(BM_PlainBarLoop)->Arg(16)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
