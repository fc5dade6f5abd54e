// The order terminal's futures quote board: quotes per second written into boards of 100 and 300
// rows (each quote finds its row and rewrites its 28 columns), and the time of one full repaint
// of 300 rows x 28 columns with every price cell flashing (the target is a frame, 16 ms), beside
// the same frame filled with one colour; and bursts of quotes on boards of 100 to 5,000 rows with
// their repaint, whose time should not grow with the rows.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QStaticText>
#include <QStyle>
#include <QFontMetricsF>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_json.h"
#include "orderclient/windows/quote_board_window.h"
#include "orderclient/windows/testing/board_fakes.h"

namespace corvord {
namespace {

// A board of `rows` contracts, each with a full quote whose prices are marked as risen.
struct Board {
  explicit Board(int rows) {
    char code[16];
    for (int i = 0; i < rows; ++i) {
      std::snprintf(code, sizeof code, "CU%04d", i);
      engine.AddContract(code);
      host.displayed.push_back(code);
      RecSingleQuote& q = engine.Quote(code);
      q.LastPrice = 50000 + i;
      q.PreSettle = 49900;
      q.OpenPrice = 49950;
      q.TradeLot = 1000 + i;
      for (int l = 0; l < 5; ++l) q.Levels[l] = {50010.0 + l, 49990.0 - l, 3 + l, 4 + l};
      q.Marks[kMarkLastPrice] = kMarkRisen;
      q.Marks[MarkAskPriceSlot(1)] = kMarkFallen;
      q.Marks[MarkBidPriceSlot(1)] = kMarkRisen;
    }
    board = std::make_unique<TMarketPrice_Form>(engine, host, options);
    board->ShowDeepMarket(false);
  }
  board_test::FakeBoardEngine engine;
  board_test::FakeBoardHost host;
  BoardOptions options;
  std::unique_ptr<TMarketPrice_Form> board;
};

void BM_QuotesIntoBoard(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  Board b(rows);
  std::vector<RecSingleQuote*> quotes;
  for (const std::string& code : b.host.displayed) quotes.push_back(b.engine.GetSingleQuote(code));
  std::size_t next = 0;
  for (auto _ : state) {
    RecSingleQuote* q = quotes[next++ % quotes.size()];
    q->LastPrice += 1;
    q->TradeLot += 1;
    b.board->UpdateQuoteRow(*q);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_QuotesIntoBoard)->Arg(100)->Arg(300);

// Boards of 100, 1,000 and 5,000 rows on screen at 1,000 quotes a second: each pass is a fifth
// of a second's 200 quotes written as the feed writes a burst (inside the grid's update lock),
// then, with arg 1, the grid's viewport rendered as the repaint that follows the burst.
void BoardBurst(benchmark::State& state, bool repaint) {
  const int rows = static_cast<int>(state.range(0));
  Board b(rows);
  plat::TreeList& grid = b.board->Grid();
  b.board->resize(1200, 800);
  b.board->show();
  QApplication::processEvents();
  QImage frame(grid.viewport()->size(), QImage::Format_RGB32);
  std::vector<RecSingleQuote*> quotes;
  for (const std::string& code : b.host.displayed) quotes.push_back(b.engine.GetSingleQuote(code));
  std::size_t next = 0;
  for (auto _ : state) {
    {
      const GridUpdateLock lock(grid);
      for (int i = 0; i < 200; ++i) {
        RecSingleQuote* q = quotes[(next++ * 7919) % quotes.size()];
        q->LastPrice += 1;
        q->TradeLot += 1;
        b.board->UpdateQuoteRow(*q);
      }
    }
    if (repaint) {
      QPainter p(&frame);
      grid.viewport()->render(&p);
    }
  }
  state.SetItemsProcessed(state.iterations() * 200);
}
void BM_BoardQuotes(benchmark::State& state) { BoardBurst(state, false); }
void BM_BoardQuotesRepaint(benchmark::State& state) { BoardBurst(state, true); }
BENCHMARK(BM_BoardQuotes)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoardQuotesRepaint)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

// The board shown whole: 300 rows of 20 px with every column shown. Gives an image the size of
// the grid's viewport, or a null one with the benchmark skipped when the last row does not fit.
QImage ShowWhole(Board& b, benchmark::State& state) {
  plat::TreeList& grid = b.board->Grid();
  grid.verticalHeader()->setDefaultSectionSize(20);
  int width = 0;
  for (int c = 0; c < grid.ColumnCount(); ++c) {
    grid.SetColumnVisible(c, true);
    width += grid.columnWidth(c);
  }
  b.board->resize(width + 40, 300 * 20 + 40);
  b.board->show();
  QApplication::processEvents();
  const int lastBottom = grid.rowViewportPosition(299) + grid.rowHeight(299);
  if (grid.viewport()->size().isEmpty() || grid.rowViewportPosition(299) < 0 ||
      lastBottom > grid.viewport()->height()) {
    char text[128];
    std::snprintf(text, sizeof text, "the grid shows %dx%d px, the last row ends at %d", grid.viewport()->width(),
                  grid.viewport()->height(), lastBottom);
    state.SkipWithError(text);
    return {};
  }
  return QImage(grid.viewport()->size(), QImage::Format_RGB32);
}

void BM_FullRepaint300x28(benchmark::State& state) {
  Board b(300);
  for (const std::string& code : b.host.displayed) b.board->UpdateQuoteRow(*b.engine.GetSingleQuote(code));
  plat::TreeList& grid = b.board->Grid();
  // Arg 0: the grid's own painting alone, for comparison with the board's highlight (arg 1).
  if (state.range(0) == 0) grid.onCustomDrawCell = nullptr;
  QImage frame = ShowWhole(b, state);
  if (frame.isNull()) return;
  for (auto _ : state) {
    QPainter p(&frame);
    grid.viewport()->render(&p);
  }
  state.SetItemsProcessed(state.iterations() * 300 * 28);
}
BENCHMARK(BM_FullRepaint300x28)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Anchor of the repaint: the same frame filled with one colour, the least a repaint writes. The
// frame is far larger than the cache, so this follows the memory's speed on the machine as run.
void BM_FrameFillAnchor(benchmark::State& state) {
  Board b(300);
  QImage frame = ShowWhole(b, state);
  if (frame.isNull()) return;
  unsigned colour = 0xffffffffu;
  for (auto _ : state) {
    frame.fill(colour ^= 0x00010101u);
    benchmark::DoNotOptimize(frame.constBits());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 300 * 28);
}
BENCHMARK(BM_FrameFillAnchor)->Unit(benchmark::kMillisecond);

// Anchor of the repaint: a bare QPainter loop over the same frame drawing the same texts, each
// in its cell's text colour, with its column's alignment and the cell's margins, over the
// frame filled once with the viewport's colour: what any painter of these texts must do. Arg 0
// draws each text as a string (laid out on every call); arg 1 draws texts laid out once before
// the loop (QStaticText), the glyphs' blending alone and the stricter anchor.
void BM_PlainTextAnchor(benchmark::State& state) {
  Board b(300);
  for (const std::string& code : b.host.displayed) b.board->UpdateQuoteRow(*b.engine.GetSingleQuote(code));
  QImage frame = ShowWhole(b, state);
  if (frame.isNull()) return;
  plat::TreeList& grid = b.board->Grid();
  struct Cell {
    QRect rect;
    QColor colour;
    int flags;
    QString text;
    QStaticText laidOut;
    QPointF at;
  };
  std::vector<Cell> cells;
  const int margin = grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1;
  for (int r = 0; r < 300; ++r) {
    for (int c = 0; c < grid.ColumnCount(); ++c) {
      const std::string& text = grid.Model().Cell(r, c);
      if (text.empty()) continue;
      const QRect rect(grid.columnViewportPosition(c), grid.rowViewportPosition(r), grid.columnWidth(c),
                       grid.rowHeight(r));
      const plat::COLORREF ink = grid.DrawInfo(r, c, false).text;
      const plat::CellAlign align = grid.Column(c).align;
      const int flags = Qt::AlignVCenter | (align == plat::CellAlign::Right    ? Qt::AlignRight
                                            : align == plat::CellAlign::Center ? Qt::AlignHCenter
                                                                               : Qt::AlignLeft);
      cells.push_back({rect.adjusted(margin, 0, -margin - 1, -1),
                       QColor(plat::GetRValue(ink), plat::GetGValue(ink), plat::GetBValue(ink)), flags,
                       QString::fromStdString(text), QStaticText(), QPointF()});
    }
  }
  const QColor base = grid.viewport()->palette().color(grid.viewport()->backgroundRole());
  const QFont font = grid.font();
  const bool laidOut = state.range(0) == 1;
  if (laidOut) {
    const QFontMetricsF metrics(font);
    for (Cell& cell : cells) {
      cell.laidOut = QStaticText(cell.text);
      cell.laidOut.setTextFormat(Qt::PlainText);
      cell.laidOut.prepare(QTransform(), font);
      const qreal width = metrics.horizontalAdvance(cell.text);
      qreal x = cell.rect.x();
      if (cell.flags & Qt::AlignRight) x += cell.rect.width() - width;
      else if (cell.flags & Qt::AlignHCenter) x += (cell.rect.width() - width) / 2;
      cell.at = QPointF(x, cell.rect.y() + (cell.rect.height() - metrics.height()) / 2);
    }
  }
  for (auto _ : state) {
    QPainter p(&frame);
    p.fillRect(frame.rect(), base);
    p.setFont(font);
    for (const Cell& cell : cells) {
      p.setPen(cell.colour);
      if (laidOut) {
        p.drawStaticText(cell.at, cell.laidOut);
      } else {
        p.drawText(cell.rect, cell.flags, cell.text);
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * 300 * 28);
  state.counters["texts"] = static_cast<double>(cells.size());
}
BENCHMARK(BM_PlainTextAnchor)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The full repaint against a bare painter drawing the same texts in the same run.
constexpr zen::bench::Pair kPairs[] = {
    {"BM_FullRepaint300x28/1", "BM_PlainTextAnchor/1", nullptr, 2.0, 0, "repaint vs the texts' glyphs alone"},
    {"BM_FullRepaint300x28/0", "BM_PlainTextAnchor/1", nullptr, 0, 0, "the grid alone vs the glyphs alone"},
    {"BM_FullRepaint300x28/1", "BM_PlainTextAnchor/0", nullptr, 0, 0, "repaint vs drawText of each text"},
    {"BM_FullRepaint300x28/1", "BM_FrameFillAnchor", nullptr, 0, 0, "repaint vs one fill of the frame"},
    {"BM_BoardQuotes/5000", "BM_BoardQuotes/100", nullptr, 1.5, 0, "200 quotes, 5,000 vs 100 rows"},
    {"BM_BoardQuotes/1000", "BM_BoardQuotes/100", nullptr, 1.5, 0, "200 quotes, 1,000 vs 100 rows"},
    {"BM_BoardQuotesRepaint/5000", "BM_BoardQuotesRepaint/100", nullptr, 1.5, 0, "quotes and repaint, 5,000 vs 100"},
};

}  // namespace
}  // namespace corvord

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  return zen::bench::RunBenchmarks(argc, argv, corvord::kPairs);
}
