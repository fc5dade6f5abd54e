#include <gtest/gtest.h>

#include <cstring>
#include <unistd.h>

#include "analysis/core/blocks.h"
#include "analysis/core/mem_alloc.h"
#include "analysis/core/news_index.h"
#include "analysis/core/realtime_client.h"
#include "analysis/core/time_zones.h"
#include "analysis/core/zen_messages.h"
#include "analysis/shell/tests/frame_fixture.h"
#include "platform/ipc.h"
#include "platform/profile.h"
#include "platform/text.h"
#include "platform/testing/msgbox_recorder.h"

namespace zenterm::frametest {
namespace {

// The middle part of the key is 0 throughout these tests; the log prints the result as
// market:index, so Stock(1, 2) reads "1:2".
STKPTR Stock(int market, int index) { return STKPTR(static_cast<std::uint8_t>(market), 0, static_cast<std::uint16_t>(index)); }

class FrameMessagesTest : public FrameFixture {
 protected:
  // The event lives on this stack frame and only its address travels in LPARAM, so it is valid for
  // the frame only until Send returns.
  void SendQuote(const STKPTR& stock, std::uint32_t flags) {
    QuoteEvent event{};
    event.stock = stock;
    event.ChangeFlags = flags;
    Send(WM_QUOTE_DATA, kQuoteDataRealtime, reinterpret_cast<plat::LPARAM>(&event));
  }
  // A window that logs what the data series tell it.
  FakeWindow& Sink(const std::string& name) { return *sinks.emplace_back(std::make_unique<FakeWindow>(log, name)); }
  // Keeps the windows alive as long as the fixture, since subscriptions hold only their handles.
  // Each window has its own allocation, so references returned by Sink stay valid when the vector
  // grows.
  std::vector<std::unique_ptr<FakeWindow>> sinks;
};

// One quote with a new trade has to reach each interested part once and in a fixed order: the
// panes, stop orders, order panel, alarms, data series, index panel and finally the quote row.
TEST_F(FrameMessagesTest, QuoteFansOutInOrder) {
  AddPane("first", kViewReport);
  AddPane("second", kViewTrend, Stock(1, 0));
  // Subscribes the sink window to the recent ticks of the quoted instrument; a negative result
  // would mean there is no subscription, and the expected "series message" could not come.
  ASSERT_GE(Context().Agents().Attach(Stock(1, 0), kSeriesRecentTicks, 0, static_cast<std::uint32_t>(Sink("series").Window()),
                            kSubscriberWindow), 0);
  // The next three lines make the optional receivers eligible: the order panel follows this
  // instrument, index slot 1 watches index 0 of market 1, and the row is on screen.
  frame->tradeInstrument = Stock(1, 0);
  frame->indexSlots[1].index = 0;
  row.visible = true;
  TMarketData& shfe = *Markets().GetMarket(1);
  // All the values differ, so a field copied from the wrong place shows up in the slot checks
  // below.
  shfe.quotes[0].previousClose = 990;
  shfe.quotes[0].last = 1001;
  shfe.quotes[0].volume = 5;
  shfe.quotes[0].lastVolume = 1;
  shfe.quotes[0].amount = 77;
  log.clear();

  SendQuote(Stock(1, 0), kQuoteNewTrade);

  // "second" precedes "first" because panes are told from the last added to the first.
  const std::vector<std::string> expected = {"second cmd 0 1:0 0 256", "first cmd 0 1:0 0 256", "stop orders 0",
                                             "order panel", "alarm check 0", "series message 2559", "index panel",
                                             "row cell 0"};
  EXPECT_EQ(log, expected);
  // The slot is a copy taken from the market table, not from the event, which carries only the
  // instrument and its flags.
  EXPECT_EQ(frame->indexSlots[1].previousClose, 990u);
  EXPECT_EQ(frame->indexSlots[1].last, 1001u);
  EXPECT_EQ(frame->indexSlots[1].amount, 77.0f);
}

// The order panel gets a quote in simple mode only while its price text is "当前价" (current price);
// a typed price such as 1234 keeps it out. Outside simple mode the text does not matter. Alarms
// depend on the menu switch alone.
TEST_F(FrameMessagesTest, QuoteGoesToTheOrderPanelAndAlarmsOnlyWhenAsked) {
  struct Case {
    bool simple;
    const char* price;
    bool alarmsOn;
    bool panel;
  };
  const Case cases[] = {{true, "当前价", true, true}, {true, "1234", false, false}, {false, "1234", true, true}};
  frame->tradeInstrument = Stock(1, 0);
  for (const Case& c : cases) {
    trading.simple = c.simple;
    trading.priceText = c.price;
    frame->menu.alarmsOn = c.alarmsOn;
    log.clear();
    SendQuote(Stock(1, 0), 1);
    EXPECT_EQ(Has("order panel"), c.panel) << c.price;
    EXPECT_EQ(Has("alarm check 0"), c.alarmsOn);
  }
  // The last case left the panel eligible, so only the different instrument can explain its
  // silence here. Stop orders are still told, with index 1.
  log.clear();
  SendQuote(Stock(1, 1), 1);
  EXPECT_FALSE(Has("order panel")) << "another instrument than the panel's";
  EXPECT_TRUE(Has("stop orders 1"));
}

// With WPARAM 0 the message carries a view request. It goes to linked charts if there are any,
// otherwise to the active pane.
TEST_F(FrameMessagesTest, OpenAViewInLinkedPanesOrTheActivePane) {
  ShowPage();
  frame->menu.tickFirst = true;
  VIEW_ATTR_12 attr(Context().Settings());
  attr.kind = kViewTrend;
  attr.stock.Set(Stock(1, 0));
  // Names the view the frame is about to create, so its log lines can be recognised by the prefix
  // "opened".
  NextViewName() = "opened";
  Send(WM_QUOTE_DATA, 0, reinterpret_cast<plat::LPARAM>(&attr));
  ASSERT_EQ(page->panes.GetCount(), 1);
  TMultiViewChild* opened = page->panes.GetAt(0);
  EXPECT_EQ(opened->ViewKind(), kViewTrend) << "the empty pane shows the trend now";
  EXPECT_TRUE(Has("opened tick toggle")) << "tick chart first";
  EXPECT_NE(opened->attributes.viewFlags & kViewFlagTickChart, 0u);

  // A linked chart takes the instrument itself; the active pane stays.
  log.clear();
  opened->linked = 1;
  attr.stock.Set(Stock(1, 2));
  Send(WM_QUOTE_DATA, 0, reinterpret_cast<plat::LPARAM>(&attr));
  EXPECT_EQ(page->panes.GetCount(), 1);
  EXPECT_EQ(page->panes.GetAt(0), opened);
  ASSERT_EQ(log.size(), 1u);
  // rfind with position 0 matches only at the start of the line, so this is a prefix test that
  // leaves the remaining arguments open.
  EXPECT_EQ(log[0].rfind("opened cmd 1 1:2 ", 0), 0u);

  log.clear();
  Send(WM_QUOTE_DATA, 0, 0);
  EXPECT_TRUE(log.empty());
}

// WPARAM 2 carries the clock in minutes. Fired alarms are cleared, and the links subscribed again,
// at 960 (16 * 60) alone: neither its neighbours 959 and 961 nor the day's ends 1439 and 0 do it.
// The clock itself is redrawn at every step.
TEST_F(FrameMessagesTest, MidnightClearsFiredAlarmsOnce) {
  ConnectLinks();
  ShowPage();
  const std::pair<int, bool> clocks[] = {{959, false}, {960, true}, {961, false}, {1439, false}, {0, false}};
  for (const auto& [minutes, clears] : clocks) {
    log.clear();
    Send(WM_QUOTE_DATA, 2, minutes);
    ASSERT_EQ(frame->clockMinutes, minutes);
    EXPECT_EQ(Has("alarms cleared"), clears) << minutes;
    EXPECT_EQ(Has("subscribe"), clears) << minutes;
    EXPECT_TRUE(Has("clock"));
  }
}

// Event 2 drops both clients, sets the reconnect budget to -1 and puts the lamp back to offline.
// The message box shows the server's text if a block came along and a standard text if LPARAM is
// 0.
TEST_F(FrameMessagesTest, SameNameLoginDisconnectsAndTells) {
  plat::testing::MessageBoxRecorder boxes;
  for (bool withNotice : {true, false}) {
    // Connects again on each pass, because the pass before ended with both clients destroyed.
    ConnectLinks();
    frame->reconnectBudget = 12;
    frame->lamp = ConnectionLamp{3, "已联机，网络正常"};
    plat::LPARAM block = 0;
    if (withNotice) {
      // The text starts at byte 20 of the block and is in GBK, while the box is compared in UTF-8.
      // The block comes from MemAlloc and goes over with the message; the test does not free it.
      auto* bytes = static_cast<std::uint8_t*>(MemAlloc(148));
      const std::string text = plat::Utf8ToGbk("您的帐号在127.0.0.1登录。");
      std::memcpy(bytes + 20, text.data(), text.size());
      block = reinterpret_cast<plat::LPARAM>(bytes);
    }
    Send(WM_QUOTE_LINK_EVENT, 2, block);
    EXPECT_EQ(frame->Connection().InfoClient(), nullptr);
    EXPECT_EQ(frame->Connection().RealtimeClient(), nullptr);
    EXPECT_EQ(frame->reconnectBudget, -1);
    EXPECT_EQ(frame->lamp.tag, 0);
    EXPECT_EQ(frame->lamp.hint, "未联机");
    EXPECT_EQ(boxes.last().caption, "提示");
    EXPECT_EQ(boxes.last().text, withNotice ? "您的帐号在127.0.0.1登录。" : "由于其他同名用户登录，您已被行情服务器断开。  ");
  }
}

// The queued answers are used in order: No to the first failure leaves the reconnect dialog
// closed, Yes to the second opens it.
TEST_F(FrameMessagesTest, NetworkFailureAsksAndReconnectsOnYes) {
  plat::testing::MessageBoxRecorder boxes;
  boxes.Answer(plat::IDNO);
  boxes.Answer(plat::IDYES);
  dialog.result = 2;
  Send(WM_QUOTE_LINK_EVENT, 1, 0);
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_EQ(boxes.last().text, "网络故障，与服务器的连接已断开。是否重新连接？  ");
  EXPECT_EQ(boxes.last().flags, plat::MB_YESNO | plat::MB_ICONSTOP | plat::MB_TOPMOST);
  EXPECT_FALSE(Has("dialog reconnect"));
  Send(WM_QUOTE_LINK_EVENT, 1, 0);
  EXPECT_TRUE(Has("dialog reconnect"));
}

// Event 0 reports an ended client, with LPARAM 1 for realtime and 0 for information. The report
// alone is not enough: the client is destroyed only if its socket is closed as well, so the first
// message changes nothing.
TEST_F(FrameMessagesTest, AnEndedClientGoesOnlyWhenItsSocketClosed) {
  ConnectLinks();
  Send(WM_QUOTE_LINK_EVENT, 0, 1);
  EXPECT_NE(frame->Connection().RealtimeClient(), nullptr);
  Realtime().open = false;
  Send(WM_QUOTE_LINK_EVENT, 0, 0);
  EXPECT_NE(frame->Connection().RealtimeClient(), nullptr) << "LPARAM 0 is the information client";
  Send(WM_QUOTE_LINK_EVENT, 0, 1);
  EXPECT_EQ(frame->Connection().RealtimeClient(), nullptr);
  Info().open = false;
  Send(WM_QUOTE_LINK_EVENT, 0, 0);
  EXPECT_EQ(frame->Connection().InfoClient(), nullptr);
}

// Messages that the frame simply passes on. The log is compared as a whole, so the index messages
// are also shown to reach the K-line pane but not the trend pane. WPARAM 0x30007 arrives undivided
// as 3 * 65536 + 7 = 196615.
TEST_F(FrameMessagesTest, SimpleRoutes) {
  ConnectLinks();
  AddPane("kline", kViewKLine);
  AddPane("trend", kViewTrend);
  struct Case {
    plat::UINT msg;
    plat::WPARAM w;
    plat::LPARAM l;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {WM_TRADE_EVENT, 0x30007, 99, {"trade event 196615 99"}},
      {WM_FOCUS_CHECK, 0, 42, {"focus check 42"}},
      {WM_TOGGLE_TRADE_PANEL, 0, 0, {"trade button"}},
      {WM_STARTUP_REQUEST, 0, 0, {"system messages"}},
      {WM_SHOW_ALARMS, 0, 0, {"alarm window"}},
      {WM_INDEX_CHANGED, 5, 0, {"kline message 2125"}},
      {WM_INDEX_PARAM_CHANGED, 5, 6, {"kline message 2126"}},
      {WM_DEFAULT_PROPS, 0, 0, {"kline recalc"}},
      {WM_TRADE_PANEL_ALPHA, 1, 40, {}},
      {WM_SUBSCRIBE, 0, 0, {"subscribe", "statics"}},   // the charts' statistics are missing
  };
  for (const Case& c : cases) {
    log.clear();
    EXPECT_EQ(Send(c.msg, c.w, c.l), 0);
    EXPECT_EQ(log, c.expected) << c.msg;
  }
}

// The notice text comes from the information client, so the same message shows nothing before the
// links are connected.
TEST_F(FrameMessagesTest, ServerNoticeIsShown) {
  plat::testing::MessageBoxRecorder boxes;
  Send(WM_SERVER_NOTICE);
  EXPECT_EQ(boxes.count(), 0u) << "no information client, no notice";
  links.script.notice = "服务器将于今晚维护。";
  ConnectLinks();
  Send(WM_SERVER_NOTICE);
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_EQ(boxes.last().text, "服务器将于今晚维护。");
  EXPECT_EQ(boxes.last().flags, plat::MB_TOPMOST | plat::MB_ICONINFORMATION);
}

// LPARAM selects what has changed: 3 the zoom level, 4 the chart colours, 1 the whole appearance.
TEST_F(FrameMessagesTest, SettingsChanges) {
  ConnectLinks();
  AddPane("list", kViewReport);
  AddPane("kline", kViewKLine);
  // Only the file is changed here, so the 9 in the log proves that the frame reads the level from
  // SETTING.INI when the message comes.
  plat::IniWriteString(UserFile(Context().Settings(), "SETTING.INI"), "Parameter", "ZoomLevel", "9");
  Send(WM_SETTINGS_CHANGED, 0, 3);
  EXPECT_EQ(log, (std::vector<std::string>{"kline zoom 9"}));
  log.clear();
  Send(WM_SETTINGS_CHANGED, 0, 4);
  EXPECT_EQ(log, (std::vector<std::string>{"kline colors"}));
  log.clear();
  // The full change ends with the quote row: it is measured and laid out before the new
  // subscription, and repainted last.
  Send(WM_SETTINGS_CHANGED, 0, 1);
  EXPECT_EQ(log, (std::vector<std::string>{"view fonts", "kline colors", "list colors", "info link colors", "page name",
                                           "row background", "row measure", "row layout keep", "subscribe", "statics",
                                           "row repaint"}));
}

// A flash of category 5 goes to the ticker, to the pane of that category and to the pane with
// category 0, which takes it although the numbers differ. The pane of category 3 gets nothing.
TEST_F(FrameMessagesTest, NewsFlashJoinsTheTickerAndTheNewsPanes) {
  AddPane<FakeNews>("all", kViewNews).category = 0;
  AddPane<FakeNews>("sport", kViewNews).category = 3;
  AddPane<FakeNews>("markets", kViewNews).category = 5;
  Context().Settings().timeZones.active[0][0].offset = 1;
  NewsEntry flash{};
  // The category sits above bit 0 of the flags, so 5 is stored as 10.
  flash.flags = 5 << 1;
  // The time is hhmm above the low 20 bits, which hold yymmdd. With the offset of 1 hour set
  // above, 23:30 on 5 March becomes 0:30 on 6 March, so the date must roll over too.
  flash.time = (2330u << 20) | 120305u;   // 23:30 on 2012-03-05
  flash.id = 77;
  plat::CopyToField(flash.headline, sizeof flash.headline, plat::Utf8ToGbk("铜价大涨"));
  Send(WM_NEWS_FLASH, 0, reinterpret_cast<plat::LPARAM>(&flash));
  // Put back before the first ASSERT, which would leave the test on failure and skip a later
  // reset.
  Context().Settings().timeZones.active[0][0].offset = 0;

  ASSERT_EQ(frame->newsTicker.size(), 1u);
  EXPECT_EQ(frame->newsTicker[0].headline, "铜价大涨");
  EXPECT_GT(frame->newsTicker[0].width, 20u);
  EXPECT_EQ(log, (std::vector<std::string>{"markets news line 77 [   3/06  0:30 铜价大涨]",
                                           "all news line 77 [   3/06  0:30 铜价大涨]"}));
}

// Only "follower" may react: "loner" is a chart but not linked, and "list" is linked but not a
// chart. The command carries the sender's instrument 1:2 and its block 7, and the sender itself
// gets none.
TEST_F(FrameMessagesTest, LinkedChartsFollowTheSender) {
  FakeView& sender = AddPane("sender", kViewKLine, Stock(1, 2));
  sender.attributes.currentBlock = 7;
  AddPane("follower", kViewTrend).linked = 1;
  AddPane("loner", kViewKLine).linked = 0;
  AddPane("list", kViewReport).linked = 1;
  Send(WM_LINK_CHARTS, 0, static_cast<plat::LPARAM>(sender.Handle()));
  EXPECT_TRUE(log.empty()) << "an unlinked sender leads nobody";
  sender.linked = 1;
  Send(WM_LINK_CHARTS, 0, static_cast<plat::LPARAM>(sender.Handle()));
  EXPECT_EQ(log, (std::vector<std::string>{"follower cmd 1 1:2 7 0"}));
}

// Deleting any block removes its tab from the list, but the quote row reacts only to its own
// block, 40. It then forgets both the id and the pointer, is laid out afresh and subscribes again
// before the tab goes.
TEST_F(FrameMessagesTest, BlockDeletedLeavesTheQuoteRowAndTheTabs) {
  ConnectLinks();
  AddPane("list", kViewReport);
  BlockGroupEntry block{};
  block.id = 40;
  frame->quoteRowBlock = &block;
  frame->quoteRowBlockId = 40;
  row.visible = true;
  Send(WM_BLOCK_DELETED, 41, 0);
  EXPECT_EQ(frame->quoteRowBlockId, 40);
  Send(WM_BLOCK_DELETED, 40, 0);
  EXPECT_EQ(frame->quoteRowBlockId, -1);
  EXPECT_EQ(frame->quoteRowBlock, nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"list remove tab 41", "row layout keep", "subscribe", "row repaint",
                                           "list remove tab 40"}));
}

// The frame accepts a companion window only if it belongs to the process whose id it has noted. It
// then answers with the 128-byte login block by WM_COPYDATA.
TEST_F(FrameMessagesTest, CompanionGetsTheLoginOnlyFromItsOwnProcess) {
  ConnectLinks();
  struct Companion : plat::WindowProc {
    plat::LRESULT WndProc(plat::HWND h, plat::UINT msg, plat::WPARAM w, plat::LPARAM l) override {
      if (msg == plat::WM_COPYDATA) {
        const auto* data = reinterpret_cast<const plat::COPYDATASTRUCT*>(l);
        // Copies the bytes, since WM_COPYDATA data is valid only while the message is being
        // handled.
        received.assign(static_cast<const char*>(data->lpData), data->cbData);
        id = data->dwData;
        return 1;
      }
      return plat::DefWindowProc(h, msg, w, l);
    }
    std::string received;
    // Starts at 99 so that the expected id 0 can come only from a received message.
    plat::ULONG_PTR id = 99;
  } companion;
  const plat::HWND window = plat::CreateMessageWindow(&companion);
  plat::CopyToField(Context().Account().user.userName, sizeof Context().Account().user.userName, "demo");
  plat::CopyToField(Context().Account().user.password, sizeof Context().Account().user.password, "demo123");

  // One more than our own process id, so the window's owner cannot match and neither the handle is
  // kept nor the block sent.
  frame->Companion().pid = static_cast<int>(getpid()) + 1;
  Send(WM_COMPANION, 0, static_cast<plat::LPARAM>(window));
  EXPECT_EQ(frame->Companion().window, 0u);
  EXPECT_TRUE(companion.received.empty());

  frame->Companion().pid = static_cast<int>(getpid());
  Send(WM_COMPANION, 0, static_cast<plat::LPARAM>(window));
  EXPECT_EQ(frame->Companion().window, window);
  ASSERT_EQ(companion.received.size(), 128u);
  EXPECT_EQ(companion.id, 0u);
  // The explicit lengths keep the terminating zero in the comparison. The name starts at byte 0
  // and the password at 64; "demo123" and its zero fill bytes 64 to 71, hence the check for
  // nothing but zeros from 72 on.
  EXPECT_EQ(companion.received.substr(0, 5), std::string("demo\0", 5));
  EXPECT_EQ(companion.received.substr(64, 8), std::string("demo123\0", 8));
  EXPECT_EQ(companion.received.find_first_not_of('\0', 72), std::string::npos);

  frame->Connection().DestroyInfoClient();
  frame->Connection().DestroyRealtimeClient();
  EXPECT_EQ(frame->Companion().Block(), (std::array<std::uint8_t, 128>{})) << "offline: nothing to hand over";
  // The window must go before the local object that handles its messages does.
  plat::DestroyWindow(window);
}

// The smallest size stays 640 x 480 until the first restore command; maximizing does not count.
TEST_F(FrameMessagesTest, RestoredOnceAllowsSmallerWindows) {
  EXPECT_EQ(frame->Placement().MinTrackSize(), (plat::SIZE{640, 480}));
  Send(plat::WM_SYSCOMMAND, plat::SC_MAXIMIZE, 0);
  EXPECT_FALSE(frame->Placement().restoredOnce);
  Send(plat::WM_SYSCOMMAND, plat::SC_RESTORE, 0);
  EXPECT_EQ(frame->Placement().MinTrackSize(), (plat::SIZE{250, 275}));
}

}  // namespace
}  // namespace zenterm::frametest
