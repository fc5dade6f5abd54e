// Machine services: the adapter address and the event log.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "platform/eventlog.h"
#include "platform/files.h"
#include "platform/netinfo.h"
#include "platform/testing/test_support.h"

namespace {

using namespace plat;

TEST(NetInfo, FirstAdapterIsARealInterface) {
  auto mac = FirstAdapterMac();
  if (!mac) GTEST_SKIP() << "no network adapter with a hardware address";
  char text[18];
  std::snprintf(text, sizeof text, "%02x:%02x:%02x:%02x:%02x:%02x", (*mac)[0], (*mac)[1], (*mac)[2], (*mac)[3],
                (*mac)[4], (*mac)[5]);
  bool matched = false;
  for (auto& e : std::filesystem::directory_iterator("/sys/class/net")) {
    std::string dir = e.path().string() + "/";
    if (ReadFileBytes(dir + "type").value_or("") == "772\n") continue;   // the loopback
    matched = matched || ReadFileBytes(dir + "address").value_or("") == std::string(text) + "\n";
  }
  EXPECT_TRUE(matched) << text;
}

TEST(EventLog, OneEntryIsOneLineAndTextIsNeverAFormat) {
  EXPECT_EQ(EventLogLine("Corvord", 1000, "line one\r\nline two %s%n"), "Corvord[1000]: line one  line two %s%n");
  EXPECT_EQ(EventLogLine("a\nb", 7, ""), "a b[7]: ");
  ReportEvent("zenterm-test", EventType::Information, 1000, "%s%n%s");   // must not crash
}

}  // namespace
