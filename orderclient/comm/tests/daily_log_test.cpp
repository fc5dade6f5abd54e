/*
 * Tests the daily log and the plain log file by writing lines and reading the files back.
 * Replaceable clock and tick sources fix the time stamps, and a replaceable folder keeps the
 * output in temporary directories. Those hooks are process-wide state, so the fixtures and tests
 * put them back when done. File contents are stored as GBK and converted to UTF-8 for most
 * comparisons.
 */
#include "orderclient/comm/daily_log.h"

#include <gtest/gtest.h>

#include <sstream>
#include <thread>
#include <vector>

#include "log_capture.h"
#include "orderclient/comm/log_file.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/testing/test_support.h"
#include "platform/text.h"

namespace corvord {
namespace {

// What the tests log without looking goes to a folder of the run, not into the build tree.
class QuietDailyLog : public ::testing::Environment {
 public:
  void SetUp() override { testhooks::SetDailyLogFolder(dir_.path()); }
  void TearDown() override { testhooks::SetDailyLogFolder({}); }

 private:
  plat::testing::TempDir dir_;
};
// The initializer registers the environment before main runs the tests; Google Test takes
// ownership of it and deletes it.
const auto* const kQuietDailyLog = ::testing::AddGlobalTestEnvironment(new QuietDailyLog);

// Local midnight of 2010-05-07 less a second, in seconds since 1970.
std::int64_t JustBeforeMidnight() {
  // The machine's time zone decides which second this is: 1273190399 in UTC, 28800 less at UTC+8.
  // The range covers offsets from UTC-12 to UTC+14, and 0 means not found.
  for (std::int64_t t = 1273100000; t < 1273300000; ++t) {
    plat::DateTime d = plat::LocalFromUnix(t);
    if (d.year == 2010 && d.month == 5 && d.day == 6 && d.hour == 23 && d.minute == 59 && d.second == 59) return t;
  }
  return 0;
}

class ClockFixture : public ::testing::Test {
 protected:
  // Runs even when an assertion ends the test early; the time source refers to a local variable of
  // the test and must not outlive it.
  void TearDown() override {
    plat::SetUnixTimeSource(nullptr);
    plat::SetTickCountSource(nullptr);
  }
};

TEST(DailyLog, FileNameCarriesDayAndProcess) {
  plat::DateTime d;
  d.year = 2010;
  d.month = 5;
  d.day = 6;
  EXPECT_EQ(DailyLogFileName(d, 1234), "./100506_1234.log");
  EXPECT_GT(CurrentProcessId(), 0);
}

using DailyLogLines = ClockFixture;

TEST_F(DailyLogLines, StampedLinesRollOverAtMidnight) {
  std::int64_t t = JustBeforeMidnight();
  ASSERT_NE(t, 0);
  // Only the last three digits of the tick count appear in the stamp, as .456.
  plat::SetTickCountSource([] { return 123456u; });
  testing::DailyLogCapture log;
  plat::SetUnixTimeSource([&] { return t; });
  WriteDailyLog("TCommCorvane.Send 发送失败");
  std::runtime_error boom("连接已断开");
  // The time source reads t by reference, so this one second moves the next line to 00:00:00 and
  // into the file of 7 May.
  t += 1;
  WriteDailyLog(boom, "TCommCorvane.Connect");

  std::string pid = std::to_string(CurrentProcessId());
  auto first = plat::ReadFileBytes(log.folder() + "100506_" + pid + ".log");
  auto second = plat::ReadFileBytes(log.folder() + "100507_" + pid + ".log");
  ASSERT_TRUE(first && second);
  EXPECT_EQ(plat::GbkToUtf8(*first), "[23:59:59.456]TCommCorvane.Send 发送失败\r\n");
  EXPECT_EQ(plat::GbkToUtf8(*second), "[00:00:00.456]TCommCorvane.Connect          连接已断开\r\n\r\n");
  EXPECT_EQ(*first, plat::Utf8ToGbk("[23:59:59.456]TCommCorvane.Send 发送失败\r\n"));   // stored as GBK
}

TEST(DailyLog, LogIfFalseWritesOnlyOnFailure) {
  testing::DailyLogCapture log;
  LogIfFalse(true, "never");
  LogIfFalse(false, "checked");
  EXPECT_FALSE(log.Contains("never"));
  EXPECT_TRUE(log.Contains("]checked\r\n"));
}

TEST(DailyLog, UnopenableLogFallsBackToStandardError) {
  std::string before = testhooks::SetDailyLogFolder("/nonexistent-folder-of-corvord/");
  ::testing::internal::CaptureStderr();
  WriteDailyLog("still heard");
  std::string err = ::testing::internal::GetCapturedStderr();
  // Restored before the check, so later tests log to the earlier folder whatever the result.
  testhooks::SetDailyLogFolder(before);
  EXPECT_NE(err.find("still heard"), std::string::npos);
}

TEST(DailyLog, LinesFromManyThreadsStayWhole) {
  testing::DailyLogCapture log;
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < 200; ++i) WriteDailyLog("thread " + std::to_string(t) + " line " + std::to_string(i));
    });
  for (auto& th : threads) th.join();
  std::istringstream in(log.Text());
  // "[hh:mm:ss.t]thread T line N\r", nothing of another line inside.
  auto whole = [](const std::string& line) {
    // In "[23:59:59.456]" the bracket closes at index 13, and sooner with fewer millisecond
    // digits. A second '[' would mean that another line had been mixed in, and getline leaves the
    // '\r' at the end.
    std::size_t close = line.find(']');
    return line.size() > 13 && line[0] == '[' && line[3] == ':' && line[6] == ':' && line[9] == '.' &&
           close != std::string::npos && close <= 13 && line.compare(close + 1, 7, "thread ") == 0 &&
           line.find('[', 1) == std::string::npos && line.back() == '\r';
  };
  int lines = 0;
  for (std::string line; std::getline(in, line); ++lines) ASSERT_TRUE(whole(line)) << line;
  // Eight threads with 200 lines each.
  EXPECT_EQ(lines, 1600);
}

TEST(LogFile, PrefixedLinesAppendedInGbk) {
  plat::testing::TempDir dir;
  std::string path = dir / "pkg.log";
  dir.Write("pkg.log", "old\r\n");
  {
    // The inner block destroys the log file object before the contents are read back.
    std::unique_ptr<TLogFile> f = OpenLogFile(path, false);
    ASSERT_TRUE(f);
    f->prefix = "发送:";
    EXPECT_TRUE(f->WriteLine("协议组:02"));
    f->SetEnabled(false);
    // A disabled log still reports success, though the line is dropped.
    EXPECT_TRUE(f->WriteLine("dropped"));
    f->SetEnabled(true);
    f->prefix.clear();
    f->WriteLine("end");
  }
  EXPECT_EQ(plat::GbkToUtf8(plat::ReadFileBytes(path).value_or("")), "old\r\n发送:协议组:02\r\nend\r\n");
  // Missing folders are not created; opening simply yields nullptr.
  EXPECT_EQ(OpenLogFile(dir / "no/such/folder/x.log"), nullptr);
}

}  // namespace
}  // namespace corvord
