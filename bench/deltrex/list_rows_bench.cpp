// The two lists of the main window a trader keeps open all day, at 100, 1,000 and 5,000 rows:
// the quote board's selected list fed 1,000 quotes a second (200 price datagrams between two
// ticks of the 200 ms main timer, then the tick) and the ticket's order list fed 1,000 returns a
// second (200 return datagrams, each read as the returns socket reads it). Each list's viewport
// repaint after its work is timed apart. The cost of a tick or of a burst, and of a repaint,
// should not grow with the rows; the largest list's times are set beside the smallest's.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_json.h"
#include "onlinetrade/main/main_window.h"
#include "onlinetrade/main/pages/frame_pages.h"
#include "onlinetrade/main/pages/order_list_controller.h"
#include "onlinetrade/main/pages/quote_board_controller.h"
#include "onlinetrade/protocol/trade_link.h"
#include "onlinetrade/widgets/new_list.h"
#include "platform/text.h"

namespace deltrex {
namespace {

constexpr int kPerTick = 200;   // 1,000 a second between two 200 ms ticks
constexpr std::uint32_t kLoopback = 0x7f000001;
constexpr std::uint16_t kPriceServerPort = 7001, kBackEndPort = 7002;

std::string G(std::string_view utf8) { return plat::Utf8ToGbk(utf8); }

std::string Code(int i) { return "c" + std::to_string(10000 + i); }

std::string Datagram(char kind, const std::string& record) {
  const std::string payload = record + "&";
  char len[8];
  std::snprintf(len, sizeof len, "%05zu", payload.size());
  return kind + std::string(len) + payload;
}

std::string QuoteDatagram(int code, int step) {
  std::string r = Code(code) + ",3000,2990," + std::to_string(3000 + step % 40 - 20);
  for (int f = 4; f < 47; ++f) r += "," + std::to_string((f * 7 + step) % 3000 + 1);
  return Datagram('0', r);
}

// A type '3' return of order `no`: accepted or refused by turns, so that every return changes
// its row.
std::string ReturnDatagram(int no, int step) {
  std::vector<std::string> f(21);
  f[0] = std::to_string(no), f[1] = "20261218", f[2] = G("上海交易所"), f[4] = "cu2701", f[5] = G("买入");
  f[6] = G("开仓"), f[7] = "72000", f[8] = "1", f[9] = "10:01:02", f[10] = "10001", f[11] = "7" + f[0];
  f[20] = step % 2 ? "9" : "2";
  std::string r;
  for (std::size_t i = 0; i < f.size(); ++i) r += (i ? "," : "") + f[i];
  return Datagram('3', r);
}

// A connected link that takes every packet and answers none.
struct SilentLink : TradeLink {
  bool Connected() const override { return true; }
  int Send(std::string_view packet) override { return static_cast<int>(packet.size()); }
  int Connect(const TradeConnectSettings&) override { return 0; }
  void BeginConnect(const TradeConnectSettings&, std::function<void(int)> done) override { done(0); }
  bool Connecting() const override { return false; }
  void Close() override {}
};

// The main window of client 10001 with `rows` codes on its selected quote list and `rows` orders
// on the ticket's order list, shown with the ticket's page in front; nothing answers what it sends.
struct Window {
  explicit Window(int rows) {
    op.ClientNo = 10001;
    op.TradePassword = "123456";
    op.PasswordKind = 1;
    op.ServerVersion = "2006";
    op.ClientKindText = "1";
    op.ReadyToSend = true;
    op.ShowQuotes = true;
    op.ServerAddress = op.PriceServerAddress = "127.0.0.1";
    op.UdpServerPort = kBackEndPort;
    op.PriceServerPort = kPriceServerPort;
    const std::string folder = dir.path().toStdString() + "/";
    options.ProgramDir = folder;
    options.LayoutStore = folder + "layouts.ini";
    options.Screen = {1280, 1024};
    options.ManualTimer = true;
    options.Today = 20261218;
    std::string codes;
    for (int i = 0; i < rows; ++i) codes += Code(i) + "|" + G("铜") + "\r\n";
    QDir(dir.path()).mkpath("10001");
    std::ofstream(folder + "10001/SelectPriceCode.ini", std::ios::binary) << codes;
    window = std::make_unique<TfrmMain>(op, link, options);
    window->resize(1280, 1000);
    window->show();
    window->ShowPage(FramePage::Tickets);
    window->ShowPage(FramePage::NormalTicket);
    auto& orders = window->Model().ticket.orders.rows.Rows;
    for (int i = 0; i < rows; ++i)
      orders.push_back(FieldsRow({std::to_string(i + 1), G("正报"), "cu2701", G("买入"), G("开仓"), "72,000", "5", "0",
                                  "1", "3", "A001", "10001", "", "0000" + std::to_string(i + 1), "", "", ""}));
    window->SyncFromModel();
    QApplication::processEvents();
  }
  ~Window() { window->FormClose(); }

  // The viewport of a list rendered into an image of its size.
  void Repaint(TCustomNewList& list) {
    if (frame.size() != list.viewport()->size()) frame = QImage(list.viewport()->size(), QImage::Format_RGB32);
    QPainter p(&frame);
    list.viewport()->render(&p);
  }

  QTemporaryDir dir;
  TROperator op;
  SilentLink link;
  MainWindowOptions options;
  std::unique_ptr<TfrmMain> window;
  QImage frame;
};

// Skips the benchmark unless the list is on screen with the rows given.
TCustomNewList* ShownList(Window& w, FrameList name, std::size_t rows, benchmark::State& state) {
  TCustomNewList* list = w.window->List(name);
  if (!list || !list->isVisible() || list->Lines().size() != rows || list->viewport()->size().isEmpty()) {
    char text[160];
    std::snprintf(text, sizeof text, "%s: %s, %zu rows", ListObjectName(name), list && list->isVisible() ? "shown" : "not shown",
                  list ? list->Lines().size() : 0);
    state.SkipWithError(text);
    return nullptr;
  }
  return list;
}

// One tick's worth of quotes through the price socket's path, then the main timer's tick. Arg 1
// renders the list's viewport after each tick as well.
void QuoteTick(benchmark::State& state, bool repaint) {
  const int rows = static_cast<int>(state.range(0));
  Window w(rows);
  TCustomNewList* list = ShownList(w, FrameList::PickedQuotes, static_cast<std::size_t>(rows), state);
  if (!list) return;
  QuoteBoardController& board = w.window->QuoteBoard();
  std::vector<std::string> datagrams;
  for (int i = 0; i < 4 * kPerTick; ++i) datagrams.push_back(QuoteDatagram((i * 7919) % rows, i));
  std::size_t next = 0;
  for (auto _ : state) {
    for (int i = 0; i < kPerTick; ++i, ++next)
      board.PriceDatagram(datagrams[next % datagrams.size()], kLoopback, kPriceServerPort);
    w.window->TmrSystemTimer();
    if (repaint) w.Repaint(*list);
  }
  // Every tick must have reached the list: its rows carry the quotes' last prices.
  int quoted = 0;
  for (const std::string& row : list->Lines()) quoted += GetField(row, 2) != "-";
  state.counters["quoted_rows"] = quoted;
  state.SetItemsProcessed(state.iterations() * kPerTick);
}
void BM_QuoteBoardTick(benchmark::State& state) { QuoteTick(state, false); }
void BM_QuoteBoardTickRepaint(benchmark::State& state) { QuoteTick(state, true); }

// 200 returns through the returns socket's path, each followed by the window's sync as the
// socket's handler does. Arg 1 renders the list's viewport after the burst as well.
void ReturnBurst(benchmark::State& state, bool repaint) {
  const int rows = static_cast<int>(state.range(0));
  Window w(rows);
  TCustomNewList* list = ShownList(w, FrameList::Orders, static_cast<std::size_t>(rows), state);
  if (!list) return;
  ReturnsReceiver& returns = w.window->ReturnsOfBackEnd();
  int step = 0;
  for (auto _ : state) {
    for (int i = 0; i < kPerTick; ++i, ++step) {
      returns.DirectDatagram(ReturnDatagram((step * 7919) % rows + 1, step / rows), kLoopback, kBackEndPort);
      w.window->SyncFromModel();
    }
    if (repaint) w.Repaint(*list);
  }
  state.SetItemsProcessed(state.iterations() * kPerTick);
}
void BM_OrderListReturns(benchmark::State& state) { ReturnBurst(state, false); }
void BM_OrderListReturnsRepaint(benchmark::State& state) { ReturnBurst(state, true); }

BENCHMARK(BM_QuoteBoardTick)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuoteBoardTickRepaint)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OrderListReturns)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OrderListReturnsRepaint)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

// Flat: the largest list's time over the smallest's.
constexpr zen::bench::Pair kPairs[] = {
    {"BM_QuoteBoardTick/5000", "BM_QuoteBoardTick/100", nullptr, 1.5, 0, "a tick, 5,000 vs 100 rows"},
    {"BM_QuoteBoardTick/1000", "BM_QuoteBoardTick/100", nullptr, 1.5, 0, "a tick, 1,000 vs 100 rows"},
    {"BM_QuoteBoardTickRepaint/5000", "BM_QuoteBoardTickRepaint/100", nullptr, 1.5, 0,
     "tick and repaint, 5,000 vs 100"},
    {"BM_OrderListReturns/5000", "BM_OrderListReturns/100", nullptr, 1.5, 0, "200 returns, 5,000 vs 100 rows"},
    {"BM_OrderListReturns/1000", "BM_OrderListReturns/100", nullptr, 1.5, 0, "200 returns, 1,000 vs 100 rows"},
    {"BM_OrderListReturnsRepaint/5000", "BM_OrderListReturnsRepaint/100", nullptr, 1.5, 0,
     "returns and repaint, 5,000 vs 100"},
};

}  // namespace
}  // namespace deltrex

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  return zen::bench::RunBenchmarks(argc, argv, deltrex::kPairs);
}
