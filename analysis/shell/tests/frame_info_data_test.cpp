/*
 * Sends WM_INFO_DATA messages to the fixture's frame and checks what each answer code sets off.
 * The fakes write into one log, which is cleared before each message and then compared, in full
 * where order matters and by single entries where only the receiver matters. The tests cover
 * forwarding to views, reloading of data series, rebinding after new name tables, and the version
 * notice. Panes are logged from the last added to the first, so expected lists run against the
 * order of creation.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "analysis/core/blocks.h"
#include "analysis/core/zen_messages.h"
#include "analysis/shell/tests/frame_fixture.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "platform/text.h"

namespace zenterm::frametest {
namespace {

STKPTR Stock(int market, int index) { return STKPTR(static_cast<std::uint8_t>(market), 0, static_cast<std::uint16_t>(index)); }

class InfoDataTest : public FrameFixture {
 protected:
  // The detail goes into the low word and the code into the high word. Both are cut to 16 bits,
  // which still holds a detail such as 4 | (100 << 8) = 25604.
  void SendInfo(int code, int detail, plat::LPARAM l) {
    Send(WM_INFO_DATA, plat::MAKEWPARAM(static_cast<std::uint16_t>(detail), static_cast<std::uint16_t>(code)), l);
  }
  static plat::LPARAM Packed(const STKPTR& s) { return static_cast<plat::LPARAM>(s.Packed()); }
};

TEST_F(InfoDataTest, AnswerCodesReachTheViewsThatShowThem) {
  AddPane("list", kViewReport).attributes.currentBlock = 12;
  AddPane("trend", kViewTrend, Stock(1, 0));
  AddPane("kline", kViewKLine, Stock(1, 0));
  FakeNews& news = AddPane<FakeNews>("news", kViewNews);
  news.textVisible = true;
  // Article number 42 padded to eight digits: the notice with 42 refreshes the text, while the one
  // with 43 must leave this view alone.
  news.shownFile = "00000042.TXT";
  AddPane("f10", kViewF10, Stock(1, 0));
  AddPane<FakeNotes>("notes", kViewNotes).noteList = 2;
  AddPane("other", kViewKLine, Stock(3, 1));
  // Code 31 passes an address instead of a packed stock: four bytes for stock 1:0, then the date
  // at offset 4. The buffer must stay alive while the message is handled.
  std::uint8_t dated[8] = {1, 0, 0, 0};
  const std::uint32_t date = MakePackedTime(2012, 3, 1);
  std::memcpy(dated + 4, &date, 4);

  struct Case {
    int code, detail;
    plat::LPARAM l;
    std::vector<std::string> expected;
  };
  const plat::LPARAM copper = Packed(Stock(1, 0));
  // Detail selects the receiver within a code: for code 40, 1 goes to the f10 view, 2 to the
  // K-line and 3 to the trend. Codes 18 and 33 also reach "other", which shows 3:1, with the
  // message's stock 1:0 in the command. Empty lists are checks too: nothing at all may be logged.
  const std::vector<Case> cases = {
      {9, 0, 0, {"other cmd 17 3:1 0 0", "kline cmd 17 1:0 0 0", "trend cmd 17 1:0 0 0", "list grid"}},
      {15, 0, 0, {"news news list"}},
      {15, 2, 42, {"news news text"}},
      {15, 2, 43, {}},
      {16, 0, 2, {"notes note list 2"}},
      {16, 0, 1, {}},
      {16, 1, 2, {}},
      {18, 0, copper, {"other cmd 18 1:0 0 0", "kline cmd 18 1:0 0 0"}},
      {21, 0, copper, {"f10 section 1"}},
      {21, 0, Packed(Stock(3, 1)), {}},
      {31, 0, reinterpret_cast<plat::LPARAM>(dated), {"trend cmd 19 1:0 " + std::to_string(static_cast<int>(date)) + " 0"}},
      {33, 0, copper, {"other cmd 16 1:0 0 0", "kline cmd 16 1:0 0 0"}},
      {40, 1, copper, {"f10 cmd 14 1:0 0 0"}},
      {40, 2, copper, {"kline cmd 14 1:0 0 0", "info link list 0 2"}},
      {40, 3, copper, {"trend cmd 14 1:0 0 0", "info link list 0 3"}},
      {41, 1, copper, {"f10 cmd 14 1:0 1 0"}},
      {41, 2, copper, {"info link text 0 2"}},
      {102, 0, copper, {"kline detail grid", "trend detail grid"}},
      {204, 0, 3, {"pop-up message 3"}},
      {6, 0, 0, {}},
      {7, 0, copper, {}},
      {13, 0, copper, {}},
      {17, 0, copper, {}},
  };
  for (const Case& c : cases) {
    log.clear();
    SendInfo(c.code, c.detail, c.l);
    EXPECT_EQ(log, c.expected) << "code " << c.code << " detail " << c.detail;
  }
}

TEST_F(InfoDataTest, FileNoticesReloadTheirSeries) {
  const STKPTR copper = Stock(1, 0);
  struct Sink {
    const char* name;
    std::uint8_t kind;
    std::uint32_t parameter;
  };
  // All six series belong to the same stock and differ just in kind or parameter, so a notice
  // matched by stock alone would tell the wrong windows.
  const Sink sinks[] = {{"minutes", kSeriesMinutes, 0}, {"recent", kSeriesRecentTicks, 0}, {"ticks", kSeriesTicks, 0},
                        {"five", kSeriesMinuteBars, 5},  {"hour", kSeriesMinuteBars, 60}, {"days", kSeriesDayBars, 1}};
  std::vector<std::unique_ptr<FakeWindow>> windows;
  for (const Sink& s : sinks) {
    // The windows are kept in the vector because the agents hold only their handles, which must
    // stay valid until the last message.
    windows.push_back(std::make_unique<FakeWindow>(log, s.name));
    ASSERT_GE(Context().Agents().Attach(copper, s.kind, s.parameter, static_cast<std::uint32_t>(windows.back()->Window()),
                              kSubscriberWindow), 0);
  }
  struct Case {
    int code, detail;
    const char* told;
    std::vector<std::string> untold;
  };
  // For code 12 the low byte of the detail picks the bars: 4 reaches the 5-minute series, 7 the
  // 60-minute and 8 the daily one. A series named in neither column is not checked for that case.
  const Case cases[] = {
      {10, 100, "minutes", {"recent", "ticks"}},
      {11, 100, "recent", {"ticks", "minutes", "five", "days"}},
      {20, 100, "ticks", {"recent", "minutes", "five", "days"}},
      {12, 4 | (100 << 8), "five", {"hour", "days", "minutes"}},
      {12, 7 | (100 << 8), "hour", {"five", "days", "minutes"}},
      {12, 8 | (100 << 8), "days", {"five", "hour", "minutes"}},
  };
  for (const Case& c : cases) {
    log.clear();
    SendInfo(c.code, c.detail, Packed(copper));
    EXPECT_TRUE(Has(std::string(c.told) + " message 2559")) << c.code << " " << c.detail;
    for (const std::string& other : c.untold) {
      EXPECT_FALSE(Has(other + " message 2559")) << c.code << " " << c.detail << " told " << other;
    }
  }
}

TEST_F(InfoDataTest, NewNameTablesOfTheFirstTwoMarketsRebindEverything) {
  dialog.frame = nullptr;   // the dialog says connected; the clients come next
  // Has to be written before FormCreate, which picks the quote row's block by this name.
  plat::IniWriteString(UserFile(Context().Settings(), "SETTING.INI"), "Parameter", "QuoteBlock", "上期所");
  ASSERT_TRUE(frame->FormCreate());
  ASSERT_NE(frame->quoteRowBlock, nullptr);
  const int blockId = frame->quoteRowBlockId;
  ConnectLinks();
  AddPane("list", kViewReport).attributes.currentBlock = 5;
  AddPane("copper", kViewTrend, Stock(1, 0));
  AddPane("cotton", kViewKLine, Stock(3, 0));
  AddPane("chart", kViewKLine, Stock(1, 0)).codes = {STKMS{1, 0}};
  row.visible = true;
  // Non-zero prices make the reset visible: those of markets 0 and 1 must drop to zero, while
  // market 3 keeps its 33.
  Markets().GetMarket(0)->quotes[1].last = 11;
  Markets().GetMarket(1)->quotes[0].last = 22;
  Markets().GetMarket(3)->quotes[0].last = 33;
  // Overwrites the stored name so the check after the message can tell that the frame wrote its
  // current block back.
  plat::IniWriteString(UserFile(Context().Settings(), "SETTING.INI"), "Parameter", "QuoteBlock", "changed meanwhile");
  SendInfo(6, 0, 1);

  EXPECT_EQ(plat::IniGetString(UserFile(Context().Settings(), "SETTING.INI"), "Parameter", "QuoteBlock", ""), "上期所");
  EXPECT_EQ(Markets().GetMarket(0)->quotes[1].last, 0u);
  EXPECT_EQ(Markets().GetMarket(1)->quotes[0].last, 0u);
  EXPECT_EQ(Markets().GetMarket(3)->quotes[0].last, 33u);
  EXPECT_EQ(frame->quoteRowBlockId, blockId);
  // Order matters here: alarms are saved before the rebinding and loaded again after it, and
  // subscribing comes last but for the statics. The "cotton" pane is absent because its market is
  // not among the renewed ones.
  const std::vector<std::string> expected = {"alarms saved",        "picker markets", "chart reload chart",
                                             "copper reload chart", "list cmd 10 0:0 5 0", "row layout",
                                             "row repaint",         "alarms loaded",  "subscribe",
                                             "statics"};
  EXPECT_EQ(log, expected);
  ASSERT_EQ(Realtime().sent.size(), 1u);
  EXPECT_EQ(Realtime().sent[0].newCount, static_cast<int>(Realtime().sent[0].keys.size())) << "a full send";
}

TEST_F(InfoDataTest, VersionNoticeOnceForEachNewVersion) {
  const std::string versionIni = Cfg("Version.ini");
  const std::string updateTxt = tmp.path() + "prog/bin/update.txt";
  struct Case {
    const char* stored;
    const char* shown;
    bool written;
  };
  // The limit is 20000137: a lower stored version gives the update notice, an equal or higher one
  // just opens the system messages and writes no file.
  const Case cases[] = {{nullptr, "update notice 欢迎使用", true},
                        {"20000136", "update notice 软件更新提示", true},
                        {"20000137", "system messages window", false},
                        {"20000200", "system messages window", false}};
  for (const Case& c : cases) {
    // Removed in each round, so that its existence afterwards proves this message wrote it and not
    // an earlier case.
    plat::RemoveFile(updateTxt);
    plat::IniWriteString(versionIni, "General", "AppVersion", c.stored ? c.stored : "");
    log.clear();
    SendInfo(203, 0, 0);
    EXPECT_EQ(log, (std::vector<std::string>{c.shown}));
    EXPECT_EQ(plat::FileExists(updateTxt), c.written) << (c.stored ? c.stored : "none");
    if (!c.written) continue;
    EXPECT_EQ(plat::IniGetInt(versionIni, "General", "AppVersion", 0), 20000137);
    // The file is in GBK, so it is converted before the comparison with the UTF-8 literals.
    const std::string text = plat::GbkToUtf8(*plat::ReadFileBytes(updateTxt));
    EXPECT_EQ(text.rfind("URL:", 0), 0u);
    EXPECT_NE(text.find("/helponline/updatelog.htm#v20000137\r\n"), std::string::npos);
    EXPECT_NE(text.find("2.0.137"), std::string::npos);
    EXPECT_NE(text.find(c.stored ? "软件更新提示" : "欢迎使用"), std::string::npos);
  }
}

}  // namespace
}  // namespace zenterm::frametest
