// The order log page: the logged-in client's own day only, the owner prefix dropped.
#include "onlinetrade/entrust/order_log_viewer.h"
#include "onlinetrade/protocol/tests/session_fakes.h"
#include "platform/files.h"
#include "platform/testing/test_support.h"

#include <gtest/gtest.h>

namespace deltrex {
namespace {

using testing::FakeHost;

// Writes order logs for two clients, then queries them as client 10001. A day opens here only if
// it has a file whose first line carries the asking client's own marker, so lying in the right
// folder is not enough. Each refusal empties the list and shows a box.
TEST(OrderLogViewer, ShowsTheOwnDayAndRefusesAnythingElse) {
  plat::testing::TempDir dir;
  plat::MakeDirs(dir.path() + "10001/Log");
  plat::MakeDirs(dir.path() + "10002/Log");
  ASSERT_TRUE(WriteOrderLog(dir.path(), 10001, 20261218, "first|"));
  // A second write to the same day appends, so the page must show both lines in the order written.
  ASSERT_TRUE(WriteOrderLog(dir.path(), 10001, 20261218, "second|"));
  ASSERT_TRUE(WriteOrderLog(dir.path(), 10002, 20261217, "theirs|"));
  // Another client's file copied into this client's folder.
  auto theirs = plat::ReadFileBytes(OrderLogPath(dir.path(), 10002, 20261217));
  ASSERT_TRUE(theirs);
  dir.Write("10001/Log/20261217.log", *theirs);
  // A first line without the owner marker.
  dir.Write("10001/Log/20261216.log", ScrambleToHex("10001 first|") + "\r\n");

  struct Case {
    int day;
    std::vector<std::string> lines;
    const char* box;
  };
  const Case cases[] = {
      {20261218, {"first|", "second|"}, ""},
      {20261217, {}, "没有权限查看该客户的委托日志!"},
      {20261216, {}, "没有权限查看该客户的委托日志!"},
      {20261215, {}, "无该天的委托日志！"},
      {20080430, {}, "无该天的委托日志！"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.day);
    SessionModel model;
    // The leftover row proves that a refusal clears the list instead of leaving the previous page
    // on show.
    model.ticket.orders.log.Items = {"old"};
    FakeHost host;
    BitBtnQueryOrderLogClick(model, host, dir.path(), 10001, k.day);
    EXPECT_EQ(model.ticket.orders.log.Items, k.lines);
    EXPECT_EQ(host.boxes.empty() ? "" : host.boxes.back(), std::string(k.box));
  }
}

TEST(OrderLogViewer, ADayBeforeTheFirstLogIsNotLookedFor) {
  plat::testing::TempDir dir;
  ASSERT_TRUE(plat::MakeDirs(dir.path() + "10001/Log"));
  // The log is really written here, so the refusal below comes from the date and not from a
  // missing file.
  ASSERT_TRUE(WriteOrderLog(dir.path(), 10001, 20080430, "x|"));
  EXPECT_EQ(ReadOrderLog(dir.path(), 10001, 20080430).Refusal, "无该天的委托日志！");
}

}  // namespace
}  // namespace deltrex
