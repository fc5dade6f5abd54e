// The bars, clock, funds text, message queue, tray clicks, terminal lock and grid style logic.
#include <gtest/gtest.h>

#include "orderclient/shell/grid_style.h"
#include "orderclient/shell/main_status.h"
#include "orderclient/shell/terminal_lock.h"
#include "orderclient/shell/tray_icon.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "platform/tray.h"
#include "platform/testing/test_support.h"

namespace corvord {
namespace {

// The index packs the two hosts' states into one number: 0 when both are up, 1 with quotes down, 2
// with trade down, 3 with both down. The overLink flag gates it: with trade true and quote false
// the result is 1 if the flag is set, but 0 if it is not.
TEST(LinkState, IndexTextsAndColours) {
  struct Case {
    bool trade, quote, overLink;
    int index;
    const char* text;
    std::uint32_t color;
  } cases[] = {
      {true, true, true, 0, "交易主机正常，行情主机正常", 0x009300},
      {true, false, false, 0, "交易主机正常，行情主机正常", 0x009300},   // UDP quotes or none
      {true, false, true, 1, "交易正常，行情断开，稍候或双击此处重连", 0x7F82FA},
      {false, true, true, 2, "交易断开，行情正常，稍候或双击此处重连", 0x0184FE},
      {false, false, true, 3, "交易断开，行情断开，稍候或双击此处重连", 0x3333DE},
  };
  for (const auto& c : cases) {
    const int i = LinkStateIndex(c.trade, c.quote, c.overLink);
    EXPECT_EQ(i, c.index);
    EXPECT_STREQ(LinkStateOf(i).text, c.text);
    EXPECT_EQ(LinkStateOf(i).color, c.color);
  }
}

// The hooks read these fields at the moment MainStatus calls them, so a test changes the world by
// assigning a field between two calls. Keep status as the last member: its lambdas use the fields
// and vectors above it, which must be built before it and destroyed after it.
struct StatusFixture : ::testing::Test {
  bool trade = true, quote = true, initialised = true, closing = false;
  int mode = 1;
  std::vector<std::string> returned, popups;
  std::vector<int> beeps;
  MainStatus status{{[this] { return trade; }, [this] { return quote; }, [] { return true; },
                     [this] { return initialised; }, [this] { return closing; },
                     [this](const std::string& t) { returned.push_back(t); },
                     [this](int tune) { beeps.push_back(tune); },
                     [this](const std::string& title, const std::string& text, std::uint32_t, std::uint32_t, int ms) {
                       EXPECT_EQ(title, "主机状态");
                       EXPECT_EQ(ms, 5000);
                       popups.push_back(text);
                     },
                     [this] { return mode; }}};
};

// An alarm belongs to a change of state, not to a state. Mode picks its form: with 1 a popup comes
// up, with 0 tune 1 is played.
TEST_F(StatusFixture, TheSameStateTwiceAlarmsOnce) {
  status.UpdateLinkState();   // the first state never alarms
  EXPECT_TRUE(popups.empty());
  quote = false;
  status.UpdateLinkState();
  status.UpdateLinkState();
  ASSERT_EQ(popups.size(), 1u);
  EXPECT_EQ(popups[0], "交易正常，行情断开，稍候或双击此处重连");
  EXPECT_EQ(returned.size(), 2u);
  EXPECT_EQ(status.InfoColor(), 0x7F82FAu);
  EXPECT_EQ(status.LinkImage(), 1);
  // Both hosts are down from here, so the index goes from 1 to 3 and the change is announced by a
  // beep while the popup count stays at one.
  mode = 0;
  trade = false;
  status.UpdateLinkState();
  EXPECT_EQ(beeps, std::vector<int>{1});
  // The trade host's return is a real change, 3 back to 1, yet closing silences it: one popup and
  // one beep from before still make two.
  closing = true;
  trade = true;
  status.UpdateLinkState();
  EXPECT_EQ(popups.size() + beeps.size(), 2u);
}

// Quotes are down throughout, so the link colour is that of index 1. The first text does not
// contain 主机 and keeps the window text colour in spite of the broken link; the second contains it,
// takes 0x7F82FA and is also handed to the returned hook.
TEST_F(StatusFixture, StateTextsTakeTheLinkColourWhenTheySpeakOfHosts) {
  quote = false;
  status.ShowStateInfo("  刷新数据完成  ");
  EXPECT_EQ(status.InfoText(), "刷新数据完成");
  EXPECT_EQ(status.InfoColor(), kWindowTextColor);
  EXPECT_TRUE(returned.empty());
  status.ShowStateInfo("连接主机密码错误");
  EXPECT_EQ(status.InfoColor(), 0x7F82FAu);
  EXPECT_EQ(returned.size(), 1u);
}

// The info panel gives up 167 pixels, 444 down to 277, while a volume text is on show. A text of
// blanks counts as none. Hiding keeps the text, so showing it again narrows the panel without a
// new SetHoldVolText, and hiding twice must not widen it twice.
TEST_F(StatusFixture, HoldVolumeWidths) {
  status.SetHoldVolText("持买 1  持卖 2");
  EXPECT_EQ(status.InfoWidth(), 277);
  status.SetHoldVolText("   ");
  EXPECT_EQ(status.HoldVolText(), "");
  EXPECT_EQ(status.InfoWidth(), 444);
  status.SetHoldVolText("持买 1  持卖 2");
  status.SetHoldVolVisible(false);
  EXPECT_EQ(status.InfoWidth(), 444);
  status.SetHoldVolVisible(false);
  EXPECT_EQ(status.InfoWidth(), 444);
  status.SetHoldVolVisible(true);
  EXPECT_EQ(status.InfoWidth(), 277);
}

// Four of the five entries are shown: index 3, with state "x", is skipped and 金 comes from index
// 4, which also supplies the open count when the last argument is true.
TEST(ExchangeClock, FourExchangesAndTheOpenCount) {
  std::array<TTrade, 5> trades;
  const char* states[] = {"开市", "闭市", "竞价", "x", "暂停"};
  for (int i = 0; i < 5; ++i) trades[i].StateText = states[i];
  // Offsets are fractions of a day while the time passed in is seconds since midnight. Here 65
  // seconds turn 09:30:05 into 09:31:10, and minus 3700 seconds, or 1:01:40, give 08:28:25.
  trades[1].ClockOffset = 65.0 / 86400;
  trades[2].ClockOffset = -3700.0 / 86400;
  trades[4].OpenFillVolume = 12;
  const double at = 9 * 3600 + 30 * 60 + 5;
  EXPECT_EQ(ExchangeClockText(trades, at, false),
            "郑:09:30:05开市‖大:09:31:10闭市‖沪:08:28:25竞价‖金:09:30:05暂停");
  // At 30 seconds past midnight the third clock falls to -3670 seconds, which must wrap into the
  // day before: 86400 - 3670 = 82730, or 22:58:50.
  EXPECT_EQ(ExchangeClockText(trades, 30, true),
            "郑:00:00:30开市‖大:00:01:35闭市‖沪:22:58:50竞价‖金:00:00:30暂停 开量:12");
}

TEST(FundsBar, Texts) {
  TMoney m;
  m.TAvailablefund = 1234.6;
  m.FloatProfit = -5;
  m.LiquidateProfit = 7;
  m.Margin = 100;
  m.Freeze = 50.4;
  auto seats = [](char e) { return e == '3' ? 5.0 : e == '1' ? 1000.0 : 0.0; };
  EXPECT_EQ(FundsText(false, "A1", &m, seats), "可用:￥1235 浮盈:￥-5 平盈:￥7 保证金:￥150");
  EXPECT_EQ(FundsText(false, "A1", nullptr, seats), "没有输入客户帐号，不能显示客户的资金信息");
  EXPECT_EQ(FundsText(true, "A1", nullptr, seats), "郑:￥1000 大:￥0 沪:￥  5 金:￥0");
  EXPECT_EQ(FundsText(true, "A1", &m, seats), "A1:￥1235 郑:￥1000 大:￥0 沪:￥  5 金:￥0");
}

// The key is the greatest message key seen so far, and the single blank sorts below all five here.
// The three greatest are queued and come out in ascending order, so 20241202x is first and both
// 20241201 messages are dropped. The records are pointers into msgs, which must not be resized
// while the queue is in use.
TEST(NewMessages, OnlyTheThreeGreatestNewOnesAreQueued) {
  std::vector<TMyMsg> msgs(5);
  const char* keys[] = {"20241201b1", "20241201A2", "20241203c", "20241202x", "20241204z"};
  for (int i = 0; i < 5; ++i) msgs[i].Key = keys[i];
  std::vector<const TMyMsg*> recs;
  for (auto& m : msgs) recs.push_back(&m);
  MessageQueue q;
  std::string key = " ";
  EXPECT_EQ(q.CheckNewMessages(recs, key, true), 3);
  EXPECT_EQ(key, "20241204z");
  EXPECT_EQ(q.PopNext()->Key, "20241202x");
  EXPECT_EQ(q.PopNext()->Key, "20241203c");
  EXPECT_EQ(q.PopNext()->Key, "20241204z");
  EXPECT_FALSE(q.PopNext());
  // Nothing new the next time; before the initialisation the key still moves on.
  EXPECT_EQ(q.CheckNewMessages(recs, key, true), 0);
  MessageQueue early;
  std::string k2 = " ";
  EXPECT_EQ(early.CheckNewMessages(recs, k2, false), 0);
  EXPECT_EQ(k2, "20241204z");
}

// A press cannot be reported at once, since a double-click message may follow. It starts the timer
// instead; the click is delivered when the timer fires, or dropped when the double click arrives
// first. The numbers are the Windows mouse messages: 0x0201 left down, 0x0203 left double click,
// 0x0204 right down.
TEST(TrayClicksTest, DoubleAndSingleClicks) {
  std::vector<bool> timer;
  unsigned keys = 0;
  TrayClicks t({[&](bool on) { timer.push_back(on); }, [&] { return keys; }});
  std::vector<unsigned> clicks, doubles;
  t.OnClick = [&](void*, unsigned s) { clicks.push_back(s); };
  t.OnDblClick = [&](void*, unsigned s) { doubles.push_back(s); };
  // A double click: press, then the double-click message with Ctrl held by then.
  t.MouseMessage(0x0201);
  // Ctrl is down only at the second message and is missing from the reported state, so the
  // modifiers are those of the first press. The timer call after it stands for a late tick and
  // must not add a single click.
  keys = ssCtrl;
  t.MouseMessage(0x0203);
  t.ClickTimerFired();
  EXPECT_TRUE(clicks.empty());
  EXPECT_EQ(doubles, std::vector<unsigned>{ssLeft | ssDouble});
  // A right click after the double-click time.
  keys = ssShift;
  t.MouseMessage(0x0204);
  EXPECT_TRUE(clicks.empty());
  t.ClickTimerFired();
  EXPECT_EQ(clicks, std::vector<unsigned>{ssShift | ssRight});
  EXPECT_FALSE(t.TimerRunning());
  EXPECT_EQ(timer, (std::vector<bool>{true, false, true, false}));
}

// This one runs the real timer, so the test pumps messages until the click arrives instead of
// firing it by hand. It sends the button-up message 0x0205, which must lead to a click as well.
TEST(TrayIconExTest, RightClickAfterTheDoubleClickTimeAndAnimation) {
  TTrayIconEx tray(30);
  std::vector<unsigned> clicks;
  tray.Clicks().OnClick = [&](void* sender, unsigned s) {
    EXPECT_EQ(sender, &tray);
    clicks.push_back(s);
  };
  tray.SetIcons({plat::LoadIcon(plat::IDI_INFORMATION), plat::LoadIcon(plat::IDI_WARNING)});
  tray.SetVisible(true);
  ASSERT_TRUE(plat::TrayIconClicked(tray.Handle(), TTrayIconEx::kIconId, 0x0205));   // right button up
  ASSERT_TRUE(plat::testing::PumpUntil([&] { return !clicks.empty(); }));
  EXPECT_TRUE(clicks[0] & ssRight);
  EXPECT_FALSE(clicks[0] & ssDouble);
  // Switching the animation on moves the frame index to |index - 1|; off shows the static icon.
  tray.SetAnimate(true);
  // The index starts at 0, so |0 - 1| gives 1, the second of the two icons set above. The static
  // icon shown afterwards is neither of them.
  EXPECT_EQ(tray.IconIndex(), 1);
  tray.SetAnimate(false);
  EXPECT_EQ(tray.CurrentIcon(), plat::LoadIcon(plat::IDI_APPLICATION));
  tray.SetVisible(false);
  EXPECT_FALSE(plat::TrayIconState(tray.Handle(), TTrayIconEx::kIconId));
}

// The password is compared before the limit counts: a correct third attempt unlocks, a wrong third
// one asks for the restart. Later wrong attempts keep that answer and are still counted.
TEST(UnlockAttemptsTest, ThirdAttemptAndTrimmedCompare) {
  UnlockAttempts a([](const std::string& s) { return s == "pw1"; });
  EXPECT_EQ(a.Try("x"), UnlockResult::WrongRetry);
  EXPECT_EQ(a.Try("y"), UnlockResult::WrongRetry);
  EXPECT_EQ(a.Try("  pw1 "), UnlockResult::Unlocked);
  UnlockAttempts b([](const std::string& s) { return s == "pw1"; });
  b.Try("1");
  b.Try("2");
  EXPECT_EQ(b.Try("3"), UnlockResult::WrongRestart);
  EXPECT_EQ(b.Try("4"), UnlockResult::WrongRestart);
  EXPECT_EQ(b.Count(), 4);
}

TEST(LockedWindowsTest, HiddenWindowsStayHiddenAndTheMainComesFirst) {
  std::vector<std::string> order;
  struct W {
    std::string name;
    bool shown;
  };
  // The ticket stands before the main window on purpose of the check: Restore must show main first
  // by its flag, not by list position, and raise the ticket last. The lambdas hold ws by reference
  // and their index by value, so ws must outlive the list.
  std::vector<W> ws = {{"ticket", true}, {"main", true}, {"msgwin", false}};
  std::vector<LockedWindows::Window> list;
  for (std::size_t i = 0; i < ws.size(); ++i) {
    list.push_back({[&ws, i] { return ws[i].shown; },
                    [&ws, &order, i](bool on) {
                      ws[i].shown = on;
                      if (on) order.push_back(ws[i].name);
                    },
                    [&order, &ws, i] { order.push_back("raise " + ws[i].name); }, i == 1, i == 0});
  }
  LockedWindows lock;
  lock.Hide(list);
  EXPECT_FALSE(ws[0].shown || ws[1].shown || ws[2].shown);
  lock.Restore();
  EXPECT_EQ(order, (std::vector<std::string>{"main", "ticket", "raise ticket"}));
  // Hide has to remember what was visible; msgwin was already hidden before the lock, so Restore
  // leaves it alone.
  EXPECT_FALSE(ws[2].shown);
}

// 3030 is 202 times 15, so adding k leaves k as the remainder. For 5 and 13, refPrice and refBk
// together put the up or down colour behind the text and its complement in front: 0xFFFFFF -
// 0x0000FF = 0xFFFF00. With refPrice alone the text takes the change colour; without refPrice it
// is plain up or down.
TEST(GridStyle, SampleColours) {
  QuoteColors c;
  c.up = 0x0000FF;
  c.down = 0x00FF00;
  c.change = 0x00FFFF;
  // n mod 15 decides: 1, 4 up; 7, 10 down; 5 and 13 changed prices.
  struct K {
    int k;
    bool refPrice, refBk;
    bool special;
    std::uint32_t text;
    std::optional<std::uint32_t> back;
  } ks[] = {
      {1, true, true, true, 0x0000FF, std::nullopt},   {4, false, false, true, 0x0000FF, std::nullopt},
      {7, true, true, true, 0x00FF00, std::nullopt},   {10, true, false, true, 0x00FF00, std::nullopt},
      {5, true, true, true, 0xFFFF00, 0x0000FF},       {13, true, true, true, 0xFF00FF, 0x00FF00},
      {5, true, false, true, 0x00FFFF, std::nullopt},  {13, false, true, true, 0x00FF00, std::nullopt},
      {0, true, true, false, 0, std::nullopt},         {6, true, true, false, 0, std::nullopt},
  };
  for (const auto& k : ks) {
    c.refPrice = k.refPrice;
    c.refBk = k.refBk;
    const SampleCellLook l = SampleCell(3030 + k.k, c);
    EXPECT_EQ(l.special, k.special) << k.k;
    if (!k.special) continue;
    EXPECT_EQ(l.text, k.text) << k.k;
    EXPECT_EQ(l.back, k.back) << k.k;
  }
  EXPECT_EQ(SampleValue(2, 7), 2007);
}

// The third argument chooses background (true) or font (false). All writes four backgrounds at
// once, but reading it back gives one value, the body's. Setting the header's font must leave the
// body's font at 0.
TEST(GridStyle, AllPartsTakeTheBodyColour) {
  GridLook look;
  SetPartColor(look, GridPart::All, true, 0x123456);
  EXPECT_EQ(look.color, 0x123456u);
  EXPECT_EQ(look.headerColor, 0x123456u);
  EXPECT_EQ(look.highlightColor, 0x123456u);
  EXPECT_EQ(look.hideSelectionColor, 0x123456u);
  SetPartColor(look, GridPart::Header, false, 0x0000AA);
  EXPECT_EQ(look.headerFontColor, 0x0000AAu);
  EXPECT_EQ(look.fontColor, 0u);
  EXPECT_EQ(PartColor(look, GridPart::All, false), look.fontColor);
}

// The setup starts on the quote board's tab, with that board's current look as its sample. The
// orders tab is never left here, so its file is not written.
TEST(GridStyle, OkOnANewInstallationWritesOnlyTheQuoteFile) {
  plat::testing::TempDir dir;
  GridLook board;
  board.color = 0x000000;
  board.fontColor = 0xFFFFFF;
  board.rowHeight = 22;
  GridLook orders;
  orders.color = 0xEEEEEE;
  int applied = 0;
  GridStyleSetup::Hooks hooks;
  hooks.quoteBoardLook = [&] { return &board; };
  hooks.ordersLook = [&] { return &orders; };
  hooks.applyMarketLook = [&](const GridLook& l) { applied++; EXPECT_EQ(l.rowHeight, 22); };
  GridStyleSetup setup(dir.path(), QuoteColors{}, hooks);
  EXPECT_EQ(setup.Sample().rowHeight, 22);
  const std::string config = dir / "Config.ini";
  const QuoteColors saved = setup.Ok(config);
  EXPECT_TRUE(plat::FileExists(dir / "MarketStyle.ini"));
  EXPECT_FALSE(plat::FileExists(dir / "OtherStyle.ini"));
  EXPECT_EQ(applied, 1);
  // The background comes from the look of the current tab: 0 from the board here, 0xEEEEEE below
  // when OK is pressed on the orders tab.
  EXPECT_EQ(saved.background, 0u);
  EXPECT_EQ(plat::IniGetInt(config, "系统设置", "行情上涨色", -1), 255);
  EXPECT_EQ(plat::IniGetInt(config, "下单设置", "背景高亮", -1), 1);

  // Leaving the other tab writes its file; the background stored is the current tab's.
  GridStyleSetup again(dir.path(), QuoteColors{}, hooks);
  again.ChangeTab(1);
  EXPECT_EQ(again.Sample().color, 0xEEEEEEu);
  again.ChangeTab(0);
  EXPECT_TRUE(plat::FileExists(dir / "OtherStyle.ini"));
  again.ChangeTab(1);
  EXPECT_EQ(again.Ok(config).background, 0xEEEEEEu);
  const auto back = LoadGridLook(dir / "MarketStyle.ini");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->rowHeight, 22);
  EXPECT_EQ(back->fontColor, 0xFFFFFFu);
}

}  // namespace
}  // namespace corvord
