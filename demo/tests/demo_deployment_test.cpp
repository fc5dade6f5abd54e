#include "demo/demo_deployment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "analysis/core/stored_password.h"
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
  const std::string oldXdg = xdg ? xdg : "";
  setenv("XDG_CONFIG_HOME", (tmp.path() + "config").c_str(), 1);
  DemoServer server;
  server.dispatcher = 41000;
  server.info = 41001;
  server.realtime = 41002;
  std::string error;
  ASSERT_TRUE(WriteDemoDeployment(tmp.path() + "demo", server, {"demo", "Secret-42"}, &error)) << error;

  const std::string account = tmp.path() + "demo/user/SERVER.INI";
  EXPECT_EQ(plat::IniGetString(account, "Server", "UserName", ""), "demo");
  EXPECT_EQ(ReadStoredPassword(account, "Server", "Password"), "Secret-42");
  for (const auto& entry : std::filesystem::recursive_directory_iterator(tmp.path() + "demo")) {
    if (!entry.is_regular_file()) continue;
    const std::optional<std::string> bytes = plat::ReadFileBytes(entry.path().string());
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->find("Secret-42"), std::string::npos) << entry.path();
  }
  EXPECT_EQ(plat::IniGetString(tmp.path() + "demo/cfg/UserPath.INI", "Path", "UserPath", ""), tmp.path() + "demo/user/");
  EXPECT_EQ(plat::IniGetInt(tmp.path() + "demo/bin/SERVER.INI", "Server", "Port2", 0), 41002);
  EXPECT_GT(plat::FileSizeOf(tmp.path() + "demo/cfg/ZkIndexS.dat").value_or(0), 0u) << "the system indicators";
  if (oldXdg.empty()) {
    unsetenv("XDG_CONFIG_HOME");
  } else {
    setenv("XDG_CONFIG_HOME", oldXdg.c_str(), 1);
  }
}

}  // namespace
}  // namespace zenterm
