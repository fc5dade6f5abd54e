// zen_chart_bench: the K-line view's layout and paint over 15,000 day bars with K and MA in the
// main pane and VOL and MACD below, into a 1600 x 900 back buffer, at the default zoom level
// (16: a few hundred bars in view) and the smallest (0: half a pixel per bar, thousands in view).
// Anchors in the same program: a copy of the back buffer's bytes, and a plain loop over the same
// visible bars that draws each one's high-low column straight into a picture of the same size.
// Runs offscreen (QT_QPA_PLATFORM=offscreen unless set). Counters: bars/s (visible bars painted)
// and, in the time column, ms per frame. --save-frames=DIR writes the frames at zoom 16, 8 and 0 to
// DIR/kline_z<zoom>.ppm first, for comparing a change's pictures byte for byte.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "analysis/charts/testing/kline_view_builder.h"
#include "analysis/core/app_context.h"
#include "analysis/core/theme_colors.h"
#include "analysis/core/user_settings.h"
#include "analysis/shell/shell_context.h"
#include "bench/bench_json.h"

namespace {

using namespace zenterm;

constexpr std::uint32_t kBars = 15000;
constexpr int kWidth = 1600;
constexpr int kHeight = 900;

testing::KLineViewBuilder& Chart() {
  static testing::KLineViewBuilder* builder = [] {
    // The bench's own context, in use for the rest of the run.
    static auto* context = new ScopedContext<AppContext>;
    static auto* shell = new ShellContext(context->Get());
    auto* b = new testing::KLineViewBuilder(*shell, {"K", "VOL", "MACD"});
    TTechForm& view = b->Make(kBars, kWidth, kHeight);
    // The default theme, as a user without a colour file of his own sees it (the settings start
    // all black, which would paint black on black).
    UtilSettings& settings = context->Get().Settings();
    for (int i = 0; i < 64; ++i) settings.colors[i] = DefaultThemeColor(i + 1);
    view.ApplyColors();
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
  view.State().zoomLevel = static_cast<std::uint32_t>(state.range(0));
  view.State().firstVisibleOverride = -1;
  for (auto _ : state) {
    LayoutPaneRects(view);
    view.ChartPaint().PaintChart();
    benchmark::DoNotOptimize(view.ChartPaint().BackBuffer().Pixels());
  }
  Report(state, static_cast<std::uint32_t>(view.Geometry().VisibleCount()));
}
BENCHMARK(BM_KLineLayoutPaint)->Arg(16)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_CopyBackBuffer(benchmark::State& state) {
  TTechForm& view = *Chart().view;
  view.State().zoomLevel = static_cast<std::uint32_t>(state.range(0));
  const DibPixels pixels = view.ChartPaint().BackBuffer().Pixels();
  const std::size_t size = view.ChartPaint().BackBuffer().Size();
  std::vector<std::uint8_t> copy(size);
  for (auto _ : state) {
    for (int y = 0; y < pixels.Height(); ++y) {
      std::memcpy(copy.data() + static_cast<std::size_t>(y) * view.ChartPaint().BackBuffer().Stride(), pixels.RowPtr(y),
                  static_cast<std::size_t>(view.ChartPaint().BackBuffer().Stride()));
    }
    benchmark::DoNotOptimize(copy.data());
  }
  Report(state, static_cast<std::uint32_t>(view.Geometry().VisibleCount()));
}
BENCHMARK(BM_CopyBackBuffer)->Arg(16)->Arg(0)->Unit(benchmark::kMillisecond);

// The least a painter of these bars must do: a column from high to low per visible bar.
void BM_PlainBarLoop(benchmark::State& state) {
  TTechForm& view = *Chart().view;
  view.State().zoomLevel = static_cast<std::uint32_t>(state.range(0));
  const int first = view.Geometry().FirstVisible();
  const int visible = view.Geometry().VisibleCount();
  const int stride = ((kWidth * 24 + 31) / 32) * 4;
  std::vector<std::uint8_t> picture(static_cast<std::size_t>(stride) * kHeight);
  const KLineSlots axis = SlotsOf(view);
  const plat::RECT pane = ColumnsOf(view).PlotRect(view.Panes().rects[0]);
  for (auto _ : state) {
    std::uint32_t lo = UINT32_MAX, hi = 0;
    for (int i = first; i < first + visible; ++i) {
      lo = std::min(lo, view.Data().bars[static_cast<std::size_t>(i)].low);
      hi = std::max(hi, view.Data().bars[static_cast<std::size_t>(i)].high);
    }
    const double scale = (pane.bottom - pane.top - 17) / std::max(1.0, static_cast<double>(hi - lo));
    for (int i = first; i < first + visible; ++i) {
      const BarRecord& b = view.Data().bars[static_cast<std::size_t>(i)];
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

// One frame per zoom level as a binary PPM (red, green, blue), the rows from the top.
bool SaveFrames(const std::string& folder) {
  TTechForm& view = *Chart().view;
  for (const std::uint32_t zoom : {16u, 8u, 0u}) {
    view.State().zoomLevel = zoom;
    view.State().firstVisibleOverride = -1;
    LayoutPaneRects(view);
    view.ChartPaint().PaintChart();
    const DibPixels pixels = view.ChartPaint().BackBuffer().Pixels();
    if (!pixels) return false;
    std::ofstream out(folder + "/kline_z" + std::to_string(zoom) + ".ppm", std::ios::binary);
    out << "P6\n" << pixels.Width() << ' ' << pixels.Height() << "\n255\n";
    std::vector<char> row(static_cast<std::size_t>(pixels.Width()) * 3);
    for (int y = 0; y < pixels.Height(); ++y) {
      const std::uint8_t* p = pixels.RowPtr(y);
      for (int x = 0; x < pixels.Width(); ++x) {
        row[3 * x] = static_cast<char>(p[3 * x + 2]);
        row[3 * x + 1] = static_cast<char>(p[3 * x + 1]);
        row[3 * x + 2] = static_cast<char>(p[3 * x]);
      }
      out.write(row.data(), static_cast<std::streamsize>(row.size()));
    }
    if (!out) return false;
  }
  return true;
}

// The widest view's frame against copies of the back buffer in the same run.
constexpr zen::bench::Pair kPairs[] = {
    {"BM_KLineLayoutPaint/0", "BM_CopyBackBuffer/0", nullptr, 36, 0, "widest frame in back-buffer copies"},
    {"BM_KLineLayoutPaint/16", "BM_CopyBackBuffer/16", nullptr, 0, 0, "default zoom in back-buffer copies"},
    {"BM_KLineLayoutPaint/0", "BM_PlainBarLoop/0", nullptr, 0, 0, "widest frame vs one loop over its bars"},
};

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  const std::string saveFlag = "--save-frames=";
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], saveFlag.c_str(), saveFlag.size()) != 0) continue;
    if (!SaveFrames(argv[i] + saveFlag.size())) return 1;
    for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
    --argc;
    --i;
  }
  return zen::bench::RunBenchmarks(argc, argv, kPairs);
}
