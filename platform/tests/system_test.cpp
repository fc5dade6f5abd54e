// Machine services: the adapter address and the event log.
#include <gtest/gtest.h>

#include <algorithm>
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
  // Six pairs of digits, five colons and the ending zero make 18.
  char text[18];
  std::snprintf(text, sizeof text, "%02x:%02x:%02x:%02x:%02x:%02x", (*mac)[0], (*mac)[1], (*mac)[2], (*mac)[3],
                (*mac)[4], (*mac)[5]);
  bool matched = false;
  for (auto& e : std::filesystem::directory_iterator("/sys/class/net")) {
    std::string dir = e.path().string() + "/";
    if (ReadFileBytes(dir + "type").value_or("") == "772\n") continue;   // the loopback
    // Files under /sys end in a newline, so the text compared needs one too; an unreadable file
    // becomes empty and matches nothing.
    matched = matched || ReadFileBytes(dir + "address").value_or("") == std::string(text) + "\n";
  }
  EXPECT_TRUE(matched) << text;
}

TEST(NetInfo, AdapterListHasNoLoopbackAndDottedAddresses) {
  auto list = ListAdapters();
  ASSERT_TRUE(list.has_value());
  auto first = FirstAdapterMac();
  // Starts out true when there is no first adapter, as there is then nothing to find in the list.
  bool firstListed = !first;
  for (const AdapterInfo& a : *list) {
    EXPECT_NE(ReadFileBytes("/sys/class/net/" + a.name + "/type").value_or(""), "772\n") << a.name;
    for (const std::string& ip : a.ipv4) {
      // Searching backwards from position 0 can match only at the start, so this tests for a
      // prefix.
      EXPECT_NE(ip.rfind("127.", 0), 0u) << ip;
      EXPECT_EQ(std::count(ip.begin(), ip.end(), '.'), 3) << ip;
    }
    // The length is checked first, so only six-byte addresses are compared with the first
    // adapter's.
    if (first && a.macLength == 6 && std::equal(first->begin(), first->end(), a.mac.begin())) firstListed = true;
  }
  EXPECT_TRUE(firstListed);
}

TEST(EventLog, OneEntryIsOneLineAndTextIsNeverAFormat) {
  // Carriage return and newline each become one space, hence the two spaces, while the percent
  // signs come through untouched.
  EXPECT_EQ(EventLogLine("Corvord", 1000, "line one\r\nline two %s%n"), "Corvord[1000]: line one  line two %s%n");
  EXPECT_EQ(EventLogLine("a\nb", 7, ""), "a b[7]: ");
  ReportEvent("zenterm-test", EventType::Information, 1000, "%s%n%s");   // must not crash
}

}  // namespace
