// The data module's quote side over the simulated quote link: the link made by CreateLink feeds
// the containers through the quote thread, the watched contract reaches the futures board, and a
// link made anew takes over.
#include <gtest/gtest.h>

#include "orderclient/comm/tests/log_capture.h"
#include "orderclient/engine/data_module.h"
#include "orderclient/engine/testing/quiet_hosts.h"
#include "orderclient/engine/tests/quote_fakes.h"
#include "orderclient/engine/tests/recording_ui.h"
#include "orderclient/engine/tests/sim_quote_link.h"
#include "platform/testing/test_support.h"

namespace corvord {
namespace {

struct QuietHost : corvord::testing::QuietDataModuleHost, UpgradeHost {
  bool AskBeginUpgrade(const std::string&, const std::string&) override { return false; }
  bool CloseOtherInstances(const std::string&) override { return false; }
  void Message(const std::string&, int) override {}
  void InstallUpdate(const std::string&) override {}
};

TEST(DataModuleQuotes, TheQuoteLinkFeedsTheBoardThroughTheQuoteThread) {
  testing::DailyLogCapture log;
  testing::SimQuoteBackEnd sim;
  ASSERT_TRUE(sim.started);
  sim::corvord::CorvordServer& server = sim.server;
  const sim::corvord::Contract& c = server.GetMarket().Contracts().front();

  QuietHost host;
  testing::FakeLookups lookups;
  lookups.Add(c.code, c.exchange, c.tick);
  testing::FakeBoards boards;
  {
    testing::RecordingUi ui;
    TDM dm(host, host, ui, {sim.dir.path(), false, false});
    dm.SetQuoteLookups(lookups);
    dm.SetQuoteBoards(boards);
    dm.QuoteFeed().SingleList() = {c.code};
    dm.RebuildWatchedList();
    for (int round = 0; round < 2; ++round) {
      SCOPED_TRACE(round);
      boards.futuresRows.clear();
      dm.CreateLink("127.0.0.1", server.QuotePort(), kLinkQuote, "", 0, 0, "", "");
      TCommClientE* link = dm.Link(kLinkQuote);
      ASSERT_NE(link, nullptr);
      link->SetIniFile(sim.CommIni());
      ASSERT_TRUE(link->Open()) << log.Text();
      ASSERT_TRUE(sim.LogIn(*link));
      ASSERT_NE(dm.SubscribeSingleQuote(c.code), nullptr);
      EXPECT_TRUE(plat::testing::PumpUntil([&] { return !boards.futuresRows.empty(); }, 5000)) << log.Text();
      const RecSingleQuote* r = dm.GetSingleQuote(c.code);
      ASSERT_NE(r, nullptr);
      EXPECT_GT(r->LimitUp, 0);
    }
  }
}

// Quotes chosen at login without a quote link (datagrams only): a new contract of the contracts
// reply gets its quote entry, which the datagrams then update; with a quote link the link's own
// subscriptions make the entries.
TEST(DataModuleQuotes, NewContractsGetQuoteEntriesOnlyWithoutAQuoteLink) {
  plat::testing::TempDir dir;
  QuietHost host;
  testing::RecordingUi ui;
  TDM dm(host, host, ui, {dir.path(), false, false});
  auto contract = [](const char* code) {
    PackagePtr p = AllocatePackageHeld();
    p->group = 3;
    p->protocol = 0x1003;
    p->PutChar(10, '3');
    p->PutStrGbk(20, code);
    p->PutChar(22, '1');
    return p;
  };
  dm.SetQuotesWanted(false, false);
  dm.Receive().OnContractsReply(*contract("cu2701"));
  EXPECT_EQ(dm.QuoteModule().FindSingleQuote('3', "cu2701"), nullptr) << "no quotes chosen";
  dm.SetQuotesWanted(true, true);
  dm.Receive().OnContractsReply(*contract("cu2702"));
  EXPECT_NE(dm.QuoteModule().FindSingleQuote('3', "cu2702"), nullptr);
  dm.Receive().OnContractsReply(*contract("cu2702"));   // known: nothing again
  dm.CreateLink("127.0.0.1", 1, kLinkQuote, "", 0, 0, "", "");
  dm.Receive().OnContractsReply(*contract("cu2703"));
  EXPECT_EQ(dm.QuoteModule().FindSingleQuote('3', "cu2703"), nullptr) << "the quote link subscribes its own";
}

}  // namespace
}  // namespace corvord
