/*
 * Checks the deployment by its results: the port lines are parsed from text, while the program
 * folder and the start page are written to temporary folders and read back. The deployment test
 * also redirects the user's configuration folder through the environment and puts it back at the
 * end.
 */
#include "demo/demo_deployment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "analysis/core/market_registry.h"
#include "analysis/core/stored_password.h"
#include "analysis/core/user_settings.h"
#include "analysis/shell/page_file.h"
#include "demo/demo_start_page.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "platform/testing/test_support.h"

namespace zenterm {
namespace {

TEST(DemoDeployment, ServerPortsFromTheServersLines) {
  struct Case {
    const char* lines;
    bool ok;
  };
  // Line ends may be LF or CRLF, and socks4 may be absent. A missing realtime line, 70000 (beyond
  // 16 bits), a trailing letter and port 0 each make the whole set fail.
  const Case cases[] = {
      {"dispatcher=41000\ninfo=41001\nrealtime=41002\nsocks4=41003\n", true},
      {"dispatcher=41000\r\ninfo=41001\r\nrealtime=41002\r\n", true},
      {"dispatcher=41000\ninfo=41001\n", false},
      {"dispatcher=41000\ninfo=70000\nrealtime=41002\n", false},
      {"dispatcher=41000\ninfo=4100x\nrealtime=41002\n", false},
      {"dispatcher=0\ninfo=41001\nrealtime=41002\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    const std::optional<DemoServer> s = ParseServerPorts(c.lines);
    // This has to be an ASSERT: the accepted cases dereference s below.
    ASSERT_EQ(s.has_value(), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(s->dispatcher, 41000);
    EXPECT_EQ(s->info, 41001);
    EXPECT_EQ(s->realtime, 41002);
  }
}

// The account reaches the client through the per-user protection alone: no file of the
// deployment holds the password as it was typed.
TEST(DemoDeployment, ThePasswordIsStoredOnlyProtected) {
  plat::testing::TempDir tmp;
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  // Copied into a string because setenv may invalidate the pointer that getenv returned.
  const std::string oldXdg = xdg ? xdg : "";
  // The configuration folder lies beside demo, not in it, so the search for the password below
  // does not cover it.
  setenv("XDG_CONFIG_HOME", (tmp.path() + "config").c_str(), 1);
  DemoServer server;
  server.dispatcher = 41000;
  server.info = 41001;
  server.realtime = 41002;
  std::string error;
  ASSERT_TRUE(WriteDemoDeployment(tmp.path() + "demo", server, {"demo", "Secret-42"}, &error)) << error;

  const std::string account = tmp.path() + "demo/user/SERVER.INI";
  EXPECT_EQ(plat::IniGetString(account, "Server", "UserName", ""), "demo");
  // Reading the password back shows that the stored form can be undone; without this, a deployment
  // that dropped the password would pass the search below.
  EXPECT_EQ(ReadStoredPassword(account, "Server", "Password"), "Secret-42");
  for (const auto& entry : std::filesystem::recursive_directory_iterator(tmp.path() + "demo")) {
    if (!entry.is_regular_file()) continue;
    const std::optional<std::string> bytes = plat::ReadFileBytes(entry.path().string());
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->find("Secret-42"), std::string::npos) << entry.path();
  }
  EXPECT_EQ(plat::IniGetString(tmp.path() + "demo/cfg/UserPath.INI", "Path", "UserPath", ""), tmp.path() + "demo/user/");
  EXPECT_EQ(plat::IniGetInt(tmp.path() + "demo/bin/SERVER.INI", "Server", "Port2", 0), 41002);
  // A missing file counts as size 0 and fails like an empty one.
  EXPECT_GT(plat::FileSizeOf(tmp.path() + "demo/cfg/ZkIndexS.dat").value_or(0), 0u) << "the system indicators";
  // An empty old value stands for an unset variable too, and both end as unset.
  if (oldXdg.empty()) {
    unsetenv("XDG_CONFIG_HOME");
  } else {
    setenv("XDG_CONFIG_HOME", oldXdg.c_str(), 1);
  }
}

TEST(DemoDeployment, StartPageHoldsAQuoteListBesideACopperChart) {
  // December plus two is month 14, which becomes February of the next year.
  EXPECT_EQ(DemoCopperCode({2026, 12, 16, 2, 0}), "cu2702");
  // 17:00 UTC on 31 October is 01:00 on 1 November at UTC + 8, so the two months count from
  // November. Without the shift the code would be cu2612.
  EXPECT_EQ(DemoCopperCode({2026, 10, 31, 17, 0}), "cu2701") << "past midnight in the markets";
  EXPECT_EQ(DemoCopperCode({2026, 3, 1, 0, 0}), "cu2605");

  plat::testing::TempDir tmp;
  std::string error;
  ASSERT_TRUE(WriteDemoStartPage(tmp.path(), &error)) << error;
  PageFile page;
  // The page goes through the program's own reader, so the layout of the written records is
  // checked along with their values.
  ASSERT_EQ(ReadPageFile(tmp.path() + "Default.ppg", page, nullptr, UtilSettings{}, MarketRegistry{}), PageReadResult::kOk);
  EXPECT_EQ(page.header.version, 12);
  ASSERT_TRUE(page.top && page.top->first && page.top->second);
  const PageFileNode& list = *page.top->first;
  const PageFileNode& chart = *page.top->second;
  ASSERT_TRUE(list.leaf && chart.leaf);
  EXPECT_EQ(list.leaf->attr.kind, kViewReport);
  EXPECT_EQ(chart.leaf->attr.kind, kViewKLine);
  EXPECT_EQ(chart.leaf->attr.cycle, 8) << "daily bars";
  EXPECT_EQ(chart.leaf->data.indicatorCount, 3u);
  const char* panes[] = {"K", "VOL", "MACD"};
  for (int i = 0; i < 3; ++i) EXPECT_STREQ(chart.leaf->data.indicatorNames[i], panes[i]);
  EXPECT_STREQ(chart.leaf->data.overlayNames[0], "MA");
  const std::string bytes = BuildDemoStartPage("cu2702");
  // The length 11 takes in the terminating zero after the ten characters, so a longer code that
  // merely starts with cu2702 does not match.
  EXPECT_NE(bytes.find(std::string("shf cu2702\0", 11)), std::string::npos) << "the contract by market folder and code";
  EXPECT_FLOAT_EQ(list.ratio + chart.ratio, 1.0f);
}

}  // namespace
}  // namespace zenterm
