// The general ticket's view of the data module: orders from a live push, the automatic engines
// while they exist, and the current account with and without a keeper.
#include <gtest/gtest.h>

#include "orderclient/engine/data_module.h"
#include "orderclient/engine/tests/link_test_support.h"
#include "orderclient/engine/tests/receive_fixture.h"
#include "orderclient/engine/tests/recording_ui.h"
#include "orderclient/windows/auto_engines.h"
#include "orderclient/windows/general_ticket_engine.h"
#include "orderclient/windows/testing/fake_auto_host.h"
#include "platform/testing/test_support.h"

namespace corvord {
namespace {

// One data module is asked through the adapter at several stages, and the answers follow its state
// at that moment: no automatic engines and the login account at first, then one pushed order, then
// a pair of engines that comes and goes.
TEST(GeneralTicketEngine, ReadsTheDataModule) {
  plat::testing::TempDir dir;
  testing::LinkHost host;
  testing::RecordingUi ui;
  TDM dm(host, host, ui, {dir.path(), false, false});
  dm.SetLogin("80001", '8');
  TdmGeneralEngine engine(dm);
  EXPECT_EQ(engine.Spread(), nullptr);
  EXPECT_EQ(engine.Hit(), nullptr);
  EXPECT_EQ(engine.UserType(), '8');
  EXPECT_EQ(engine.CurrentAccount(), "80001");

  testing::Pkg push(2, 0x9001);
  push.S(8, "80001").S(87, "100").S(18, "cu2601").C(10, '1').C(29, '1').C(28, '1').D(30, 3000).S(40, "2").I(37, 5)
      .I(19, 99);
  dm.Receive().DispatchPackage(push);
  // Fatal on failure, because the next line indexes the first order; FindOrder must give that same
  // element for the number sent in field 87.
  ASSERT_EQ(engine.Orders().size(), 1u);
  EXPECT_EQ(engine.FindOrder("100"), engine.Orders()[0]);
  EXPECT_FALSE(engine.MayTrade("80002"));

  {
    // The engines live inside this block. Spread() is null again once it ends, so the adapter must
    // not keep an address from an earlier call.
    TAutoEngines engines(dm, std::make_unique<testing::FakeAutoHost>(), false);
    EXPECT_EQ(engine.Spread(), &engines.Spread());
    EXPECT_EQ(engine.Hit(), &engines.Hit());
  }
  EXPECT_EQ(engine.Spread(), nullptr);

  std::string kept = "*";
  engine.CurrentAccountOf = [&] { return kept; };
  engine.CurrentAccountSet = [&](const std::string& a) { kept = a; };
  // With both hooks set the account goes to the keeper: kept becomes 80009 while the session's
  // query account stays 80001.
  engine.SetCurrentAccount("80009");
  EXPECT_EQ(engine.CurrentAccount(), "80009");
  EXPECT_EQ(dm.Receive().Session().QueryAccount, "80001");
}

}  // namespace
}  // namespace corvord
