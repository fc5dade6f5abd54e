// The local record store over real files and a scripted trade link: the save at the end of a run,
// the load at the next start with its checks and stream numbers, the green version, and the
// continuation and full refresh of the trading data.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "orderclient/engine/tests/trading_run.h"
#include "orderclient/share/record_files.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "platform/text.h"

namespace corvord {
namespace {

using testing::Record;
using RecordStoreTest = testing::TradingRunTest;

// Each test first lets a run save its files with SaveADay, then starts a second run over the same
// folder and loads them with LoadLocalData. The stream numbers stored with the records decide
// where the next queries begin, so the tests compare both the tables and the requests written to
// the scripted link. Writes marks a position in that traffic and StreamQueries lists the queries
// after it as protocol and start number, both decimal. Settings must be written before Start, and
// the moving tick stands in for waiting.
TEST_F(RecordStoreTest, SameDayRestartLoadsTheFilesAndQueriesFromTheirNumbers) {
  SaveADay();
  const std::string data = dir / "Data/80001";
  // A header of 1024 bytes is followed by records of 744 bytes, so two orders make 2512.
  EXPECT_EQ(plat::FileSizeOf(data + "Orders.db"), 1024u + 744 * 2);
  EXPECT_EQ(plat::FileSizeOf(data + "Contracts.db"), 1024u + 744);
  EXPECT_EQ(plat::FileSizeOf(data + "Covers.db"), 1024u + 744 * 2);

  Start();
  dm->LoadLocalData();
  TTradeTables& t = dm->Tables();
  EXPECT_EQ(t.Orders.Count(), 2);
  EXPECT_EQ(t.Fills.Count(), 1);
  EXPECT_EQ(t.Closes.Count(), 2);
  // Compares pointers: the index by system number must lead to the very record in the order table,
  // not to a copy.
  EXPECT_EQ(t.OrdersBySysNo.Get("S2"), t.Orders.Get("O2"));
  EXPECT_EQ(t.Orders.Get("O1")->Leg1FillVol, 2);   // the fill found its order
  EXPECT_EQ(t.FillSumsBySide.Count(), 1);
  EXPECT_EQ(t.FillSumsByPrice.Count(), 1);
  // Indexed by the stream kind, in the order orders, fills, closes.
  const int want[3] = {12, 5, 3};
  for (int kind : {kStreamOrders, kStreamFills, kStreamCloses}) {
    EXPECT_EQ(dm->StreamNo().GetInitNo(kind), want[kind]);
    EXPECT_EQ(dm->StreamNo().GetLastNo(kind), want[kind]);
  }
  EXPECT_NE(LogText("DownSend.log").find("委托初始流号12         成交初始流号5          平仓初始流号3"), std::string::npos);

  // A push that came in meanwhile does not move where the first queries start.
  dm->StreamNo().NoteLastNo(kStreamOrders, 20);
  const std::size_t before = Writes();
  // The argument names the step just finished, and the call sends the one after it.
  ASSERT_EQ(dm->SendNextInitRequest(0x11029), TDM::InitStep::Sent);
  ASSERT_EQ(dm->SendNextInitRequest(0x21011), TDM::InitStep::Sent);
  ASSERT_EQ(dm->SendNextInitRequest(0x21020), TDM::InitStep::Sent);
  // 17, 32 and 37 are 0x11, 0x20 and 0x25. The orders start from the loaded 12, not from the 20
  // noted by the push.
  EXPECT_EQ(StreamQueries(before), (std::vector<std::string>{"17:12", "32:5", "37:3"}));
}

TEST_F(RecordStoreTest, FilesThatFailTheCheckLoadOnlyWhenLenientAndWhole) {
  struct Case {
    const char* what;
    int day;
    bool lenient;
    bool appendByte;
    int orders;
  } cases[] = {
      {"next day, strict", 1, false, false, 0},
      {"next day, lenient", 1, true, false, 2},
      {"same day, a byte appended, lenient", 0, true, true, 0},
  };
  for (const Case& c : cases) {
    // Here "1" selects the lenient check and "0" the strict one.
    plat::IniWriteString(Config(), "系统设置", "IsCheckLocalData", c.lenient ? "1" : "0");
    SaveADay();
    const std::string orders = dir / "Data/80001Orders.db";
    if (c.appendByte) {
      // One more byte makes 2513, which is no longer a header and whole records; even the lenient
      // check on the same day refuses that.
      ASSERT_TRUE(plat::WriteFileAtomic(orders, *plat::ReadFileBytes(orders) + "x"));
    }
    Start(c.day);
    dm->LoadLocalData();
    EXPECT_EQ(dm->Tables().Orders.Count(), c.orders) << c.what;
    // Refused files must not leave their number behind: a start at 12 with an empty table would
    // skip the earlier orders.
    EXPECT_EQ(dm->StreamNo().GetInitNo(kStreamOrders), c.orders ? 12 : 0) << c.what;
    const std::string except = plat::GbkToUtf8(plat::ReadFileBytes(dir / "Log/AppExcept.log").value_or(""));
    // Compares two conditions, so the message has to be present when the file was refused and
    // absent when it was loaded.
    EXPECT_EQ(except.find("文件" + orders + "格式不正确！") != std::string::npos, c.orders == 0) << c.what;
    Stop();
    // The log would otherwise carry this case's message into the next one.
    plat::RemoveFile(dir / "Log/AppExcept.log");
  }
}

TEST_F(RecordStoreTest, GreenVersionNeitherReadsNorWrites) {
  SaveADay();
  const std::string orders = dir / "Data/80001Orders.db";
  const auto saved = plat::ReadFileBytes(orders);
  plat::IniWriteString(Config(), "下单设置", "GreenVersion", "1");
  Start();
  dm->LoadLocalData();
  EXPECT_EQ(dm->Tables().Orders.Count(), 0);
  EXPECT_EQ(dm->StreamNo().GetInitNo(kStreamOrders), 0);
  // Changes the table, so that a save on Stop would alter the file and be noticed below.
  dm->Tables().Orders.Store("O9", Record("O9", "99"));
  Stop();
  EXPECT_EQ(plat::ReadFileBytes(orders), saved);
}

TEST_F(RecordStoreTest, ALoadedSecondTimeCountsEveryFillOnce) {
  SaveADay();
  Start();
  dm->LoadLocalData();
  dm->LoadLocalData();
  const TOrderRec* sum = dm->Tables().FillSumsBySide.Values().at(0);
  // Adding the same fill again on the second load would give a volume of 4 and a fee of 3.0.
  EXPECT_EQ(sum->CVol, 2);
  EXPECT_DOUBLE_EQ(sum->Fee, 1.5);
}

TEST_F(RecordStoreTest, RefreshAsksWaitsTenSecondsAndStartsOverFromZero) {
  SaveADay();
  Start();
  dm->LoadLocalData();

  dm->RefreshData(false);   // before the initialisation finished
  // A refresh before the initialisation is refused with the same text as one that comes too soon.
  EXPECT_EQ(sink.states.back(), "两次刷新间隔不能小于10秒");
  dm->SetInitialised(true);
  // Queued for the next question; with an empty queue the recorder would answer OK.
  ui.Answer(false);
  dm->RefreshData(true);
  ASSERT_EQ(ui.count(), 1u);
  EXPECT_EQ(ui.last().kind, testing::RecordingUi::Kind::Question);
  EXPECT_EQ(ui.last().text, "【刷新数据】会清空本地数据，重新从服务器请求，您确定要进行此操作吗？");
  EXPECT_EQ(dm->Tables().Orders.Count(), 2);

  tick += 10000;
  std::size_t before = Writes();
  dm->RefreshData(false);
  EXPECT_EQ(sink.states.back(), "交易数据请求完成！");
  EXPECT_EQ(dm->Tables().Orders.Count(), 0);
  EXPECT_EQ(dm->Tables().FillSumsBySide.Count(), 0);
  // With the tables emptied, the queries must start from zero to bring everything back, although
  // the last numbers seen are kept.
  EXPECT_EQ(StreamQueries(before), (std::vector<std::string>{"17:0", "32:0", "37:0", "35:0"}));
  EXPECT_EQ(dm->StreamNo().GetLastNo(kStreamOrders), 12);   // never lowered
  EXPECT_NE(LogText("DownSend.log").find(" 刷新数据"), std::string::npos);
  bool noted = false;
  for (const TReturnMsgHint* m : dm->Tables().ReturnMsgs.Values()) noted |= m->Text == "刷新本地数据";
  EXPECT_TRUE(noted);

  // Five seconds are less than the ten required, so the refusal must also send nothing.
  tick += 5000;
  before = Writes();
  dm->RefreshData(false);
  EXPECT_EQ(sink.states.back(), "两次刷新间隔不能小于10秒");
  EXPECT_EQ(Writes(), before);

  dm->ContinueTradingData();
  EXPECT_EQ(sink.states.back(), "系统就绪...");
  // The mark from before the refused refresh still fits, since that one wrote nothing. Continuing
  // is possible within the ten seconds and starts from the last numbers.
  EXPECT_EQ(StreamQueries(before), (std::vector<std::string>{"17:12", "32:5", "37:3", "35:0"}));
}

}  // namespace
}  // namespace corvord
