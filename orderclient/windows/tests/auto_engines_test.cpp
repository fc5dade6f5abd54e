// The engines installed in a data module: a live order push reaches the re-pricing engine, the
// derived-quote side asks the spread engine for its ratios, and the hooks go with the engines.
#include <gtest/gtest.h>

#include "orderclient/engine/data_module.h"
#include "orderclient/engine/tests/link_test_support.h"
#include "orderclient/engine/tests/receive_fixture.h"
#include "orderclient/engine/tests/recording_ui.h"
#include "orderclient/windows/auto_engines.h"
#include "orderclient/windows/testing/fake_auto_host.h"
#include "platform/testing/test_support.h"

namespace corvord {
namespace {

TEST(AutoEnginesInDataModule, OrderPushesAndRatioQuestionsReachTheEngines) {
  plat::testing::TempDir dir;
  testing::LinkHost host;
  testing::RecordingUi ui;
  TDM dm(host, host, ui, {dir.path(), false, false});
  dm.SetLogin("80001", '8');
  {
    TAutoEngines engines(dm, std::make_unique<testing::FakeAutoHost>(), false);
    ASSERT_EQ(dm.AutoEngines(), &engines);
    engines.Spread().Params()["cuzn"] = SpreadParam{"cu", "zn", 2, 3};
    int m1 = 0, m2 = 0;
    EXPECT_TRUE(dm.QuoteFeed().Lookups().GetSpreadRatios("cu2601", "zn2601", m1, m2));
    EXPECT_EQ(m1 * 10 + m2, 23);

    TOrderRec stamp;
    engines.Hit().StampOrder(stamp);
    testing::Pkg push(2, 0x9001);
    push.S(8, "80001").S(87, "100").S(18, "cu2601").C(10, '1').C(29, '1').C(28, '1').D(30, 3000).S(40, "2")
        .I(37, 5).I(19, 99).S(46, GetClientTag(stamp)).S(57, GetClientTag2(stamp));
    dm.Receive().DispatchPackage(push);
    const TOrderRec* order = dm.Tables().Orders.Get("100");
    ASSERT_NE(order, nullptr);
    EXPECT_TRUE(engines.Hit().IsWatched(*order));
  }
  EXPECT_EQ(dm.AutoEngines(), nullptr);
  int m1 = 0, m2 = 0;
  EXPECT_FALSE(dm.QuoteFeed().Lookups().GetSpreadRatios("cu2601", "zn2601", m1, m2));
}

}  // namespace
}  // namespace corvord
