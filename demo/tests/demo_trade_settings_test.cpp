/*
 * Tests the way from the servers' lines to Consign.ini. The first test feeds hand-made lines to
 * the parser alone. The second takes the key and tag from a simulated back end, parses them,
 * writes the settings and compares what a new reader finds in the file.
 */
#include "demo/demo_trade_settings.h"

#include <gtest/gtest.h>

#include "platform/files.h"
#include "platform/profile.h"
#include "platform/testing/test_support.h"
#include "sim/market_model.h"
#include "sim/trade_codec.h"
#include "sim/trade_server.h"

namespace zenterm {
namespace {

TEST(DemoTradeSettings, ParsesTheTradeLines) {
  // 280 digits stand for 140 bytes; the parser checks length and digits only, so the content need
  // not be a real key.
  const std::string key(280, 'A');
  struct Case {
    std::string lines;
    bool ok;
  } cases[] = {
      {"relay=9\ntrade=4100\ntrade_key=" + key + "\ntrade_tag=41424344\n", true},
      {"trade=4100\ntrade_key=" + key + "\n", false},                        // no tag
      {"trade=0\ntrade_key=" + key + "\ntrade_tag=41424344\n", false},      // no port
      {"trade=4100\ntrade_key=" + key + "Z\ntrade_tag=41424344\n", false},  // not the key's size
      {"trade=4100\ntrade_key=" + key + "\ntrade_tag=4142434G\n", false},   // not hex
  };
  // The accepted case starts with a relay line, which shows that names the parser does not know
  // are skipped. Each refused case spoils one line and leaves the others valid.
  for (const Case& k : cases) {
    const auto s = ParseTradeServer(k.lines);
    EXPECT_EQ(s.has_value(), k.ok) << k.lines;
    if (s) EXPECT_EQ(s->port, 4100);
  }
}

TEST(DemoTradeSettings, WritesTheBackEndsKeyAndTagForTheAdapter) {
  sim::EventLog log;
  sim::MarketModel model;
  sim::TradeServer back(model, log, {});
  // Kept in a variable so that the span below points at storage that is still alive.
  const auto tag = back.Tag();
  const std::string lines = "trade=4100\ntrade_key=" + sim::ToHex(back.PublicKeyDer()) +
                            "\ntrade_tag=" + sim::ToHex(std::span(tag.data(), tag.size())) + "\n";
  const auto server = ParseTradeServer(lines);
  ASSERT_TRUE(server);
  plat::testing::TempDir tmp;
  const std::string root = tmp.path() + "demo";
  ASSERT_TRUE(plat::MakeDirs(root + "/cfg"));
  std::string error;
  ASSERT_TRUE(WriteTradeSettings(root, *server, &error)) << error;
  // Opened after the save, so the values come from the file and not from the writer's memory.
  plat::IniFile ini(root + "/cfg/Consign.ini");
  EXPECT_EQ(ini.GetString("qx", "s1a", ""), "127.0.0.1");
  EXPECT_EQ(ini.GetString("qx", "s1p", ""), "4100");
  EXPECT_EQ(ini.GetString("qx", "s1", ""), "模拟交易");
  EXPECT_EQ(ini.GetString("qx", "PublicKey", ""), sim::ToHex(back.PublicKeyDer()));
  // Four bytes as hex digits.
  EXPECT_EQ(ini.GetString("qx", "ServerTag", "").size(), 8u);
}

}  // namespace
}  // namespace zenterm
