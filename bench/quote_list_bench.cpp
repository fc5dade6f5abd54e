// zen_quote_list_bench: the quote list of a page, offscreen, over a block of 100, 1,000 and
// 5,000 futures, at 1,000 quotes a second. Each pass is a fifth of a second's 200 quote records
// written by a server into the real-time link as pushed frames and read as the link reads them:
// each record goes into the market store, then to the main frame and the list, which marks its
// row changed. With the repaint, the list's grid is then rendered. Neither cost should grow with
// the rows; the largest list's times are set beside the smallest's.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "analysis/core/blocks.h"
#include "analysis/core/market_registry.h"
#include "analysis/core/quote_account.h"
#include "analysis/core/quote_feed.h"
#include "analysis/core/quote_frame.h"
#include "analysis/core/realtime_client.h"
#include "analysis/core/user_settings.h"
#include "analysis/quotes/quote_columns.h"
#include "analysis/quotes/report.h"
#include "analysis/quotes/report_register.h"
#include "analysis/shell/shell_context.h"
#include "analysis/shell/main_frame.h"
#include "analysis/shell/multi_view_main.h"
#include "bench/bench_json.h"
#include "bench_market.h"
#include "platform/files.h"
#include "platform/msgwindow.h"
#include "platform/profile.h"
#include "platform/socket.h"
#include "platform/text.h"

namespace zenterm {
namespace {

constexpr int kPerPass = 200;   // a fifth of a second at 1,000 quotes a second
constexpr int kRecordsPerFrame = kMaxBodyLength / static_cast<int>(sizeof(QuoteRecord));

std::string Code(int i) { return "c" + std::to_string(10000 + i); }

// The list of a page of the main frame showing a block of `rows` futures of market 0, with a
// real-time link connected to a server socket of the bench's own.
struct QuoteList {
  explicit QuoteList(int rows) {
    root.Write("cfg/mkinfo.cfg", std::vector<MarketInfoRecord>{zenbench::FuturesMarket(rows)});
    std::vector<NameTableEntry> names(static_cast<std::size_t>(rows));
    for (int i = 0; i < rows; ++i) {
      plat::CopyToField(names[i].code, sizeof names[i].code, Code(i));
      names[i].priceDivisor = 100;
    }
    root.Write("data/SHFE/nametbl.shf", names);
    std::vector<RealQuote> quotes(static_cast<std::size_t>(rows));
    for (auto& q : quotes) q.last = q.previousClose = 300000;
    root.Write("data/SHFE/real.shf", quotes);
    app.Get().Feed().clock = root.Clock();
    io = std::make_unique<TDataIO>(app.Get(), 0);
    QuoteUserInfo& user = app.Get().Account().user;
    std::memset(user.marketRights, 0xFF, sizeof user.marketRights);

    // The block file and the page the frame saves go to the bench's folder, not the caller's.
    plat::MakeDirs(root.Root() + "user");
    app.Get().Settings().userFolder = root.Root() + "user/";
    std::string block = "[FileInfo]\r\nVersion=1\r\n\r\n[自选一]\r\n";
    for (int i = 0; i < rows; ++i) block += "I" + std::to_string(i + 1) + "=SHFE " + Code(i) + "\r\n";
    plat::WriteFileAtomic(UserFile(app.Get().Settings(), "blocks.ini"), plat::Utf8ToGbk(block));
    blocks = std::make_unique<TBlockGroup>(app.Get().Settings(), app.Get().Markets());
    shell.Get().blockTable = blocks.get();

    env.context = &shell.Get();
    frame = std::make_unique<TMFrame>(env);
    frame->CreateFrameWindow(false);
    RegisterReportView(shell.Get(), tables);
    page = std::make_unique<TMultiViewMain>(shell.Get(), nullptr, kPageDefault, "");
    frame->SetPage(page.get());
    plat::MoveWindow(page->Handle(), 0, 0, 1200, 800, false);
    page->show();
    Drain();
    list = dynamic_cast<TReport*>(page->panes.GetAt(0));
    if (BlockGroupEntry* b = blocks->FindGroupByName("自选一"); list && b) {
      list->ViewCommand(kCmdShowStock, STKPTR(), b->id, 0);
      Drain();
    }

    std::uint16_t port = 0;
    listener = plat::ListenLocal(22000, 2, &port);
    const std::string ini = ProgramFile(".\\server.ini");
    plat::IniWriteString(ini, "Server", "dsAddr", "127.0.0.1");
    plat::IniWriteInt(ini, "Server", "Port2", port);
    link = std::make_unique<TRealDataClnt>(frame->Context().App());
    if (listener != plat::INVALID_SOCKET && link->ConnectAndLogin() == 1) peer = plat::SocketAccept(listener);
    if (peer != plat::INVALID_SOCKET) plat::SocketSetTimeouts(peer, 3000, 3000);
    Drain();
  }
  ~QuoteList() {
    if (peer != plat::INVALID_SOCKET) plat::SocketClose(peer);
    if (listener != plat::INVALID_SOCKET) plat::SocketClose(listener);
    link->Close();
    frame->SetPage(nullptr);
    page.reset();
    UnregisterReportView(frame->Context());
    frame.reset();
    shell.Get().blockTable = nullptr;
  }
  static void Drain() {
    for (int i = 0; i < 4; ++i) plat::ProcessMessages();
  }

  // The pushed frames of `count` quotes of the instruments at index `first`*7919 on, each a
  // price step up.
  std::string Frames(int count, std::size_t& next) {
    std::string out;
    const int n = RowsInMarket();
    while (count > 0) {
      const int records = std::min(count, kRecordsPerFrame);
      FrameHeader h{};
      h.FrameTag = kDataTag;
      h.Code = 8;
      h.PartCount = 1;
      h.BodyLength = static_cast<std::uint16_t>(records * sizeof(QuoteRecord));
      out.append(reinterpret_cast<const char*>(&h), sizeof h);
      for (int r = 0; r < records; ++r) {
        const int index = static_cast<int>((next++ * 7919) % static_cast<std::size_t>(n));
        QuoteRecord q{};
        q.RecMarket = 0;
        q.RecIndex = static_cast<std::uint16_t>(index);
        RealQuote price{};
        price.previousClose = 300000;
        price.open = 300000;
        price.last = 300000 + static_cast<std::uint32_t>(++step % 50) * 100;
        price.high = 305000;
        price.low = 295000;
        price.volume = static_cast<float>(step);
        price.lastVolume = 1;
        std::memcpy(q.prices, &price, sizeof q.prices);
        for (int l = 0; l < 5; ++l) {
          price.bids[l] = {price.last - 100u * (l + 1), static_cast<float>(5 + l)};
          price.asks[l] = {price.last + 100u * (l + 1), static_cast<float>(6 + l)};
        }
        std::memcpy(q.depth, reinterpret_cast<const std::uint8_t*>(&price) + 40, sizeof q.depth);
        const std::string code = Code(index);
        std::memcpy(q.RecCode, code.data(), std::min(code.size(), sizeof q.RecCode));
        out.append(reinterpret_cast<const char*>(&q), sizeof q);
      }
      count -= records;
    }
    return out;
  }
  int RowsInMarket() const { return list ? list->RowCount() : 1; }

  zenbench::BenchRoot root{"quote_list"};   // first: everything below lives in it
  ScopedContext<AppContext> app;
  ScopedContext<ShellContext> shell{app.Get()};
  std::unique_ptr<TDataIO> io;
  std::unique_ptr<TBlockGroup> blocks;
  FrameEnv env;
  std::unique_ptr<TMFrame> frame;
  ColumnTableSet tables{app.Get().Settings()};
  std::unique_ptr<TMultiViewMain> page;
  TReport* list = nullptr;
  std::unique_ptr<TRealDataClnt> link;   // in the frame's context
  plat::SOCKET listener = plat::INVALID_SOCKET;
  plat::SOCKET peer = plat::INVALID_SOCKET;
  std::uint32_t step = 0;
};

// One pass: 200 quotes written by the server and read by the link; then, with `repaint`, the
// grid rendered. The paint requests the rows leave are merged by the toolkit and never handled.
void QuoteBurst(benchmark::State& state, bool repaint) {
  const int rows = static_cast<int>(state.range(0));
  QuoteList q(rows);
  QWidget* grid = q.list ? plat::WidgetOf(q.list->GridWindow()) : nullptr;
  if (!q.list || q.list->RowCount() != rows || !grid || !grid->isVisible() || q.peer == plat::INVALID_SOCKET) {
    char text[128];
    std::snprintf(text, sizeof text, "the list shows %d of %d rows, link %s", q.list ? q.list->RowCount() : -1, rows,
                  q.peer == plat::INVALID_SOCKET ? "down" : "up");
    state.SkipWithError(text);
    return;
  }
  QImage image(grid->size(), QImage::Format_RGB32);
  const int shown = q.list->Grid->VisibleRowCount();
  std::size_t next = 0;
  std::vector<std::string> passes;
  for (int i = 0; i < 64; ++i) passes.push_back(q.Frames(kPerPass, next));
  std::size_t pass = 0;
  for (auto _ : state) {
    const std::string& bytes = passes[pass++ % passes.size()];
    plat::SocketSendAll(q.peer, bytes);
    q.link->OnReceive(0);
    if (repaint) {
      QPainter p(&image);
      grid->render(&p);
    }
  }
  state.SetItemsProcessed(state.iterations() * kPerPass);
  state.counters["shown_rows"] = shown;
}
void BM_QuoteListQuotes(benchmark::State& state) { QuoteBurst(state, false); }
void BM_QuoteListRepaint(benchmark::State& state) { QuoteBurst(state, true); }
BENCHMARK(BM_QuoteListQuotes)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuoteListRepaint)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

constexpr zen::bench::Pair kPairs[] = {
    {"BM_QuoteListQuotes/5000", "BM_QuoteListQuotes/100", nullptr, 1.5, 0, "200 quotes, 5,000 vs 100 rows"},
    {"BM_QuoteListQuotes/1000", "BM_QuoteListQuotes/100", nullptr, 1.5, 0, "200 quotes, 1,000 vs 100 rows"},
    {"BM_QuoteListRepaint/5000", "BM_QuoteListRepaint/100", nullptr, 1.5, 0, "quotes and repaint, 5,000 vs 100"},
};

}  // namespace
}  // namespace zenterm

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  return zen::bench::RunBenchmarks(argc, argv, zenterm::kPairs);
}
