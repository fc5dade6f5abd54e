// The on-screen keyboard's hit test under a moving mouse: 60 keys of 60 x 40 with a mask each,
// every mouse move asking the key under it whether the point is on its shape. BM_KeyMaskHit asks
// keys whose shape is already known (the usual case); BM_KeyMaskFirstHit makes each key work its
// shape out again first (after a resize), the cost the first move over a key pays.
// Runs offscreen (QT_QPA_PLATFORM=offscreen unless set).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPainter>

#include <cstdlib>
#include <memory>
#include <vector>

#include "bench/bench_json.h"
#include "orderclient/share/picture_button.h"

namespace {

constexpr int kKeys = 60;
constexpr int kW = 60;
constexpr int kH = 40;

// A rounded key: white inside, black corners, drawn at half size and stretched.
QImage KeyMask() {
  QImage m(kW / 2, kH / 2, QImage::Format_RGB32);
  m.fill(Qt::black);
  QPainter p(&m);
  p.setBrush(Qt::white);
  p.setPen(Qt::NoPen);
  p.drawRoundedRect(m.rect(), 6, 6);
  return m;
}

struct Keyboard {
  QWidget board;
  std::vector<corvord::TBMPButton*> keys;
  Keyboard() {
    const QImage mask = KeyMask();
    for (int i = 0; i < kKeys; ++i) {
      auto* k = new corvord::TBMPButton(&board);
      k->setGeometry((i % 12) * (kW + 2), (i / 12) * (kH + 2), kW, kH);
      k->SetImageMask(mask);
      keys.push_back(k);
    }
  }
};

void BM_KeyMaskHit(benchmark::State& state) {
  Keyboard kb;
  int i = 0, hits = 0;
  for (auto _ : state) {
    corvord::TBMPButton* k = kb.keys[i % kKeys];
    hits += k->PtInButton((i * 7) % kW, (i * 3) % kH);
    ++i;
  }
  benchmark::DoNotOptimize(hits);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_KeyMaskHit)->Unit(benchmark::kMicrosecond);

void BM_KeyMaskFirstHit(benchmark::State& state) {
  Keyboard kb;
  int i = 0, hits = 0;
  for (auto _ : state) {
    corvord::TBMPButton* k = kb.keys[i % kKeys];
    state.PauseTiming();
    k->resize(kW, (i & 1) ? kH : kH - 1);  // a new size: the shape is worked out again
    state.ResumeTiming();
    hits += k->PtInButton(kW / 2, kH / 2);
    ++i;
  }
  benchmark::DoNotOptimize(hits);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_KeyMaskFirstHit)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  return zen::bench::RunBenchmarks(argc, argv);
}
