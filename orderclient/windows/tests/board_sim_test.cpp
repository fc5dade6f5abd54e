// The futures board on the data module's quote feed over the simulated quote link: a watched
// contract's quote comes through the link and the quote thread into the board's row.
#include <gtest/gtest.h>

#include "orderclient/comm/tests/log_capture.h"
#include "orderclient/engine/data_module.h"
#include "orderclient/engine/testing/quiet_hosts.h"
#include "orderclient/engine/tests/quote_fakes.h"
#include "orderclient/engine/tests/recording_ui.h"
#include "orderclient/engine/tests/sim_quote_link.h"
#include "orderclient/windows/board_feed_bridge.h"
#include "orderclient/windows/quote_board_window.h"
#include "orderclient/windows/testing/board_fakes.h"

namespace corvord::board_test {
namespace {

// Drives a real TDM and TMarketPrice_Form against the simulated quote server, so that a quote
// travels the whole way into a grid cell. BoardsOnFeed joins the data module to the board, and
// SimBoardEngine lets the board read its quotes from that same module's feed. The order counts:
// the watched list, lookups and bridge are set before the link is opened, and the contract is
// subscribed only after the login.
struct QuietHost : corvord::testing::QuietDataModuleHost, UpgradeHost {
  bool AskBeginUpgrade(const std::string&, const std::string&) override { return false; }
  bool CloseOtherInstances(const std::string&) override { return false; }
  void Message(const std::string&, int) override {}
  void InstallUpdate(const std::string&) override {}
};

// The quote half from the data module's feed, the rest from the fake.
class SimBoardEngine : public FakeBoardEngine {
 public:
  explicit SimBoardEngine(TQuoteFeed& feed) : feed_(feed) {}
  RecSingleQuote* GetSingleQuote(std::string_view code) override { return feed_.GetSingleQuote(code); }
  void RefreshWatchedQuotes(int kind) override { feed_.RefreshWatchedQuotes(kind); }
  std::vector<RecSingleQuote> TakePendingSingleQuotes() override { return feed_.TakePendingSingleQuotes(); }

 private:
  // Held by reference, so the TDM that owns the feed must outlive this engine; the test declares
  // dm first for that reason.
  TQuoteFeed& feed_;
};

TEST(BoardOverSimLink, WatchedQuoteReachesTheBoardRow) {
  corvord::testing::DailyLogCapture log;
  corvord::testing::SimQuoteBackEnd sim;
  ASSERT_TRUE(sim.started);
  const sim::corvord::Contract& c = sim.server.GetMarket().Contracts().front();
  QuietHost quiet;
  corvord::testing::FakeLookups lookups;
  lookups.Add(c.code, c.exchange, c.tick);
  BoardsOnFeed bridge([] { return 0; });
  testing::RecordingUi ui;
  TDM dm(quiet, quiet, ui, {sim.dir.path(), false, false});
  dm.SetQuoteLookups(lookups);
  dm.SetQuoteBoards(bridge);
  dm.QuoteFeed().SingleList() = {c.code};
  dm.RebuildWatchedList();
  SimBoardEngine engine(dm.QuoteFeed());
  engine.AddContract(c.code, c.exchange, c.tick);
  FakeBoardHost host;
  host.displayed = {c.code};
  BoardOptions options;
  TMarketPrice_Form board(engine, host, options);
  bridge.SetFuturesBoard(&board);
  board.show();
  dm.CreateLink("127.0.0.1", sim.server.QuotePort(), kLinkQuote, "", 0, 0, "", "");
  TCommClientE* link = dm.Link(kLinkQuote);
  ASSERT_NE(link, nullptr);
  link->SetIniFile(sim.CommIni());
  ASSERT_TRUE(link->Open()) << log.Text();
  ASSERT_TRUE(sim.LogIn(*link));
  ASSERT_NE(dm.SubscribeSingleQuote(c.code), nullptr);
  const int limitUp = board.Grid().ColumnByName("dxLimitUp");
  // The quote arrives asynchronously, so the test keeps pumping for up to 5000 ms and stops as
  // soon as the limit-up cell has text.
  EXPECT_TRUE(plat::testing::PumpUntil([&] { return !board.Grid().Cell(0, limitUp).empty(); }, 5000)) << log.Text();
  // Locals are destroyed in reverse order, so the board goes before dm and the bridge. Without
  // this reset the bridge would hold a dangling board pointer while the data module is still
  // alive.
  bridge.SetFuturesBoard(nullptr);
}

}  // namespace
}  // namespace corvord::board_test
