// The order terminal's orders list: single-row updates per second while bursts of order pushes
// reach a grid of 1,000, 5,000 and 50,000 rows, and a full reload of 5,000 and 100,000 records.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_json.h"
#include "orderclient/engine/order_work.h"
#include "orderclient/engine/receive_path.h"
#include "orderclient/engine/testing/quiet_hosts.h"
#include "orderclient/share/global.h"
#include "orderclient/windows/orders_window.h"

namespace corvord {
namespace {

// Times the orders grid against an in-memory engine, with stub hosts standing in for the rest of
// the terminal. BenchEngine fills the order table of its TReceivePath, OrdersList builds the
// window over that engine, and the benchmarks then drive the window through OnOrderChanged or
// RefreshData. The window and the benchmark loops work on the same stored records, so a change
// made through a record pointer needs only the notification to reach the grid.
class QuietHost : public corvord::testing::QuietOrderWorkHost {
 public:
  bool AskOk(const std::string&) override { return true; }
  void Inform(const std::string&) override {}
};

class BenchEngine : public ListEngine {
 public:
  TTradeTables& Tables() override { return path.Tables(); }
  std::recursive_mutex& DataLock() override { return path.DataLock(); }
  TOrderWork& Work() override { return work; }
  char UserType() override { return '2'; }
  RecSingleQuote* SingleQuote(std::string_view) override { return nullptr; }
  RecCmbQuote* CmbQuote(std::string_view, std::string_view) override { return nullptr; }
  std::string StyleFolder() override { return "list_bench_style/"; }
  std::string ConfigFile() override { return {}; }
  TAutoSpread* Spread() override { return nullptr; }

  // Keys are zero-padded to eight digits, so each order of a fill gets its own key and text order
  // equals numeric order. The remainders mix the rows: i = 7 gives user 000150, SR905, direction
  // 1, price 5007 and volume 3.
  void Fill(int count) {
    char no[16];
    for (int i = 0; i < count; ++i) {
      std::snprintf(no, sizeof no, "%08d", i);
      TOrderRec o;
      o.Key = no;
      o.OrderNO = no;
      o.UserNO = i % 2 ? "000150" : "000151";
      o.Trade = '1';
      o.Commodity = i % 3 ? "SR905" : "CF905";
      o.Direct = i % 2 ? '1' : '3';
      o.Offset = '1';
      o.Price = 5000 + i % 100;
      o.Vol = 1 + i % 5;
      o.OrderStatus = "2";
      o.CmbType = 99;
      o.OrderTime = "09:30:00";
      Tables().Orders.Store(no, o);
    }
  }

  // Declaration order matters: path is built from windows and streams, and work from path and
  // host, so each must come after what it refers to.
  EngineWindows windows;
  TStreamNo streams;
  TReceivePath path{windows, streams};
  QuietHost host;
  TOrderWork work{path, host};
};

class BenchHost : public ListHost {
 public:
  TFatherForm* CurrentListForm() override { return current; }
  void SetDictColumns(plat::TreeList&) override {}
  void CopyGridStyle(plat::TreeList&) override {}
  void ShowOrdersWindow() override {}
  void ShowWorkingOrdersWindow() override {}
  void ShowStateInfo(const std::string&) override {}
  OrderTicketPort* OrderTicket() override { return nullptr; }
  GeneralTicketPort* ShowGeneralTicket() override { return nullptr; }
  void ShowCancelBySysNo() override {}
  std::optional<QueryChoice> AskQuery(bool) override { return std::nullopt; }
  void Inform(const std::string&) override {}
  bool ExportGrid(const plat::TreeList&, bool, const std::string&) override { return false; }
  bool CtrlDown() override { return false; }
  bool MainVisible() override { return true; }
  void ShowColumnHeads(plat::TreeList&) override {}
  void SetDownPanelVisible(bool) override {}
  TFatherForm* DoubleListWindow(int, bool) override { return nullptr; }
  void DockBesideWorkingOrders(TFatherForm*, int) override {}
  int MainClientWidth() override { return 0; }
  void ListWindowClosed(TFatherForm*) override {}
  TFatherForm* current = nullptr;
};

// An orders window over `rows` orders, the current list, with room for all of them.
struct OrdersList {
  // The window member already exists when this body runs, but the limits and orders are in place
  // before either benchmark calls it. The settings are global and stay set until the next
  // OrdersList overwrites them.
  explicit OrdersList(int rows) {
    Global().Settings.MaxRefCount = 5000;
    Global().Settings.ListMaxCount = rows + 1;
    engine.Fill(rows);
    host.current = &window;
  }
  // The window holds on to engine and host, so it is declared last and destroyed first.
  BenchEngine engine;
  BenchHost host;
  TDownList_Form window{engine, host};
};

// One push re-writes an order's row: status, filled volume and the time it changed.
void BM_OrderPushUpdates(benchmark::State& state) {
  OrdersList list(static_cast<int>(state.range(0)));
  TDownList_Form& window = list.window;
  window.DoShow();
  std::vector<TOrderRec*> orders = list.engine.Tables().Orders.Values();
  std::size_t next = 0;
  for (auto _ : state) {
    // A burst: a run of pushes for neighbouring orders, as the fills of one sweep arrive.
    for (int i = 0; i < 100; ++i) {
      TOrderRec* o = orders[next++ % orders.size()];
      // Status is worked out before CVol moves, as both lines must test the old value. With Vol 3
      // and CVol starting at 0, three pushes give 10, 10, 3 while CVol goes 1, 2, 3; further
      // pushes leave it at 3.
      o->OrderStatus = o->CVol + 1 >= o->Vol ? "3" : "10";
      o->CVol = o->CVol + 1 >= o->Vol ? o->Vol : o->CVol + 1;
      window.OnOrderChanged(o);
    }
  }
  // One iteration is a burst of 100 pushes, so the item rate counts single-row updates while the
  // reported time is per burst.
  state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_OrderPushUpdates)->Arg(1000)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_OrdersReload(benchmark::State& state) {
  const int records = static_cast<int>(state.range(0));
  OrdersList list(records);
  for (auto _ : state) list.window.RefreshData();
  state.SetItemsProcessed(state.iterations() * records);
}
BENCHMARK(BM_OrdersReload)->Arg(5000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace corvord

int main(int argc, char** argv) {
  // Qt picks its platform plugin when QApplication is constructed, so the variable must be set
  // first; a value already in the environment wins.
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  return zen::bench::RunBenchmarks(argc, argv);
}
