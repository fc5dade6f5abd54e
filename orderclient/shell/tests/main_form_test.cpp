// The main window with stand-in list windows: list tabs from TabList.dat, function-key styles,
// link-state messages, the lock, and closing with its saved files and exit code.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>

#include "orderclient/engine/engine_messages.h"
#include "orderclient/shell/keyboard_box.h"
#include "orderclient/shell/main_form.h"
#include "orderclient/shell/terminal_lock.h"
#include "orderclient/shell/tests/fake_engine.h"
#include "orderclient/shell/tests/shell_test_support.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "platform/tray.h"

namespace corvord {
namespace {

// Runs a real TfrmMain over a scripted engine and reads back what the window did. FakeMainEngine
// answers the window's questions from plain fields and notes calls in vectors and counters, which
// tests change and check directly. The fixture ties it to a FakeEngine, a table of window
// factories and an exit callback. Settings and factories are put in place before Make() builds and
// shows the window; answers to message boxes are queued before the step that raises the box.
struct FakeMainEngine : MainEngine {
  explicit FakeMainEngine(testing::FakeEngine& shell) : shell(shell) {}
  ShellEngine& Shell() override { return shell; }
  std::string StyleFolder() override { return shell.DataFolder(); }
  bool TradeUp() override { return tradeUp; }
  bool QuoteUp() override { return quoteUp; }
  bool Closing() override { return closing; }
  void SetClosing(bool on) override { closing = on; }
  char UserType() override { return '1'; }
  bool HasAutoSpreads() override { return false; }
  std::string CustomerName() override { return "张三"; }
  // The one code this engine knows. In the saved-lists test "zz" is the entry it does not know,
  // and the one that drops out.
  bool ContractExists(std::string_view c) override { return c == "cu2501"; }
  bool ContractOrCmbExists(std::string_view, std::string_view) override { return true; }
  // Handed out by reference, so the window changes the engine's own list and a test can read the
  // result in `single`.
  std::vector<std::string>& BoardSingleList() override { return single; }
  std::vector<std::string>& BoardCmbList() override { return cmb; }
  void SetShortCodes(const std::vector<std::string>& l) override { shortCodes = l; }
  void SetVolMultiples(const std::vector<std::string>&) override {}
  void SetDefaultVolumes(const std::vector<DownParamRecord>&) override {}
  std::vector<DownParamRecord> DefaultVolumes() override { return {}; }
  const std::array<TTrade, 5>& Trades() override { return trades; }
  const TMoney* Funds(const std::string&) override { return nullptr; }
  double SeatAvailable(char) override { return 0; }
  // The pointers lead into msgs, and a later push_back may move its elements. The tray test
  // therefore fills msgs before the window exists.
  std::vector<const TMyMsg*> Messages() override {
    std::vector<const TMyMsg*> out;
    for (const auto& m : msgs) out.push_back(&m);
    return out;
  }
  void AddReturnMsg(const std::string& t) override { returned.push_back(t); }
  void QueryExchangeStates() override {}
  void ReconnectNow() override {}
  void StopReconnect() override {}
  void RefreshData(bool) override {}
  // Compares exactly, blanks included. The entry " secret " in the lock test can only match if the
  // lock trims it before asking.
  bool PasswordMatches(const std::string& t) override { return t == "secret"; }
  void SetMainWindow(plat::HWND h) override { shell.windows.Main = h; }
  // Accepts kind 7 and refuses the rest, which gives the copy-data test one block of each outcome.
  bool OnCopyData(const plat::COPYDATASTRUCT* cds) override { return cds->dwData == 7; }
  void LogError(const std::string& t) override { errors.push_back(t); }
  void StopParkCycle() override { ++parkStops; }
  void CheckUpgradeByHand(const std::string&) override {}
  void CheckSoundReminders() override { ++reminderChecks; }

  // Held by reference: the FakeEngine must outlive this object, and tests see through their own
  // `shell` whatever the window does to it.
  testing::FakeEngine& shell;
  bool tradeUp = true, quoteUp = true, closing = false;
  std::vector<std::string> single, cmb, shortCodes, returned, errors;
  std::array<TTrade, 5> trades;
  std::vector<TMyMsg> msgs;
  int reminderChecks = 0;
  int parkStops = 0;
};

// Gives each test a fresh window set-up. The window itself is a local of the test, so it is
// destroyed before the engines and parts it was built from.
class MainFormTest : public testing::OwnUser {
 protected:
  void SetUp() override {
    OwnUser::SetUp();
    shell.initialised = true;
    // The account name reappears at the start of the close question, "A1您好".
    shell.session.currentAccount = "A1";
    // Only these four list kinds get a factory. Any other, such as actOkQuery, has no window, and
    // its action must then be disabled.
    for (const char* name : {"actConsignIfor", "actLocalOrder", "actDelQuery", "actAllHold"}) {
      // The lambda outlives the loop but copies only a pointer to a string literal, which stays
      // valid for the whole program.
      parts.lists[name] = [this, name](QWidget* parent) {
        made.push_back(name);
        auto* w = new QWidget(parent);
        // The object name is the list's identity in these tests: Name(CurrentListForm()) reads it
        // back.
        w->setObjectName(name);
        return w;
      };
    }
  }
  // The exit callback stores the code instead of ending the process, so a test can go on checking
  // after the window has closed.
  std::unique_ptr<TfrmMain> Make() {
    auto m = std::make_unique<TfrmMain>(engine, parts, [this](int code) { exitCode = code; });
    m->show();
    // Handles events left pending by show() before the test looks at sizes, tabs or texts.
    plat::ProcessMessages();
    return m;
  }
  std::string Config() { return shell.ConfigFile(); }
  std::string Name(QWidget* w) { return w ? w->objectName().toStdString() : ""; }

  // Must stay declared before `engine`, which binds a reference to it on construction; reverse
  // destruction then also ends them in the right order.
  testing::FakeEngine shell{dir.path()};
  FakeMainEngine engine{shell};
  MainWindowParts parts;
  std::vector<std::string> made;
  // -1 means the exit callback has not run; the closing tests expect 0 or 1.
  int exitCode = -1;
};

TEST_F(MainFormTest, SavedTabsNamingNoActionLeaveTheOrdersTab) {
  dir.Write("TabList.dat", "nothing\r\n期货报价\r\n");
  auto m = Make();
  ASSERT_EQ(m->TabList->count(), 1);
  EXPECT_EQ(m->TabList->tabText(0).toStdString(), "F9委托信息");
  EXPECT_EQ(Name(m->CurrentListForm()), "actConsignIfor");
  // List kinds without a window are disabled.
  EXPECT_FALSE(m->ActionEnabled("actOkQuery"));
  EXPECT_FALSE(m->Execute("actOkQuery"));
}

TEST_F(MainFormTest, SecondHotkeyStyleSwapsOrdersAndParkedOrders) {
  // Written before Make(). Under this style F9 opens the parked orders and the tab caption
  // follows, where the first test's default reads F9委托信息.
  plat::IniWriteInt(Config(), "系统设置", "HotkeyStype", 1);
  auto m = Make();
  ASSERT_TRUE(m->HandleShortCut(0x71));   // F2
  EXPECT_EQ(Name(m->CurrentListForm()), "actConsignIfor");
  ASSERT_TRUE(m->HandleShortCut(0x78));   // F9
  EXPECT_EQ(Name(m->CurrentListForm()), "actLocalOrder");
  EXPECT_EQ(m->TabList->tabText(m->TabList->currentIndex()).toStdString(), "F9本地挂单");
}

TEST_F(MainFormTest, LinkStateMessagesShowTheStateOnce) {
  auto m = Make();
  EXPECT_EQ(m->stInfor->text().toStdString(), "交易主机正常，行情主机正常");
  engine.tradeUp = false;
  testing::Deliver(m->Handle(), WM_LINKSTATE, 0, 0);
  // The same broken state again: the text must stay, and no further entry may join `returned`.
  testing::Deliver(m->Handle(), WM_LINKSTATE, 0, 0);
  EXPECT_EQ(m->stInfor->text().toStdString(), "交易断开，行情正常，稍候或双击此处重连");
  EXPECT_EQ(engine.returned.size(), 2u);
}

TEST_F(MainFormTest, NewMessagesWaitInTheTrayUntilDoubleClicked) {
  for (const char* key : {"2024120101", "2024120102", "2024120103", "2024120104", "2024120105"}) {
    TMyMsg m;
    m.Key = key;
    m.MsgTitle = "公告";
    m.MsgContent = key;
    engine.msgs.push_back(m);
  }
  auto m = Make();
  ASSERT_NE(m->Tray(), nullptr);
  EXPECT_TRUE(m->Tray()->Visible());
  // The highest of the five keys is stored as soon as the window is up, before any message has
  // been opened.
  EXPECT_EQ(plat::IniGetString(Config(), "Msg", "Key", ""), "2024120105");
  // One sound for the whole batch, not one for each of the five messages.
  EXPECT_EQ(shell.sounds, std::vector<int>{22});
  const plat::HWND tray = m->Tray()->Handle();
  EXPECT_TRUE(plat::TrayIconState(tray, TTrayIconEx::kIconId).has_value());
  // Five messages are used up by exactly three double-clicks (0x0203 is WM_LBUTTONDBLCLK): the
  // icon is still there before each click and gone after the third.
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(m->Tray()->Visible()) << i;
    ASSERT_TRUE(plat::TrayIconClicked(tray, TTrayIconEx::kIconId, 0x0203));
    plat::ProcessMessages();
  }
  EXPECT_FALSE(m->Tray()->Visible());
  EXPECT_FALSE(plat::TrayIconState(tray, TTrayIconEx::kIconId).has_value());
}

TEST_F(MainFormTest, ClockAndFundsBars) {
  engine.trades[0].StateText = "开市";
  auto m = Make();
  // Called directly, so the test does not wait for the clock; the count of one below holds only
  // while no other tick has run.
  m->TimerTimer();
  EXPECT_EQ(m->sbTradeState->text().toStdString().find("郑:"), 0u);
  EXPECT_NE(m->sbTradeState->text().toStdString().find("开市‖大:"), std::string::npos);
  EXPECT_EQ(m->stMoney->text().toStdString(), "没有输入客户帐号，不能显示客户的资金信息");
  EXPECT_EQ(engine.reminderChecks, 1);
}

TEST_F(MainFormTest, LockUnlocksOnTheThirdAttemptAndRestoresWindows) {
  auto m = Make();
  QWidget hiddenWindow;   // a window hidden before the lock stays hidden
  int tries = 0;
  // Stands in for the dialog's modal loop, which would block the test. It runs inside
  // actSysLockExecute(), while the main window is hidden.
  m->runModal = [&](QDialog& d) {
    auto& lock = static_cast<TSysLock_Form&>(d);
    EXPECT_FALSE(m->isVisible());
    for (const char* entry : {"x", "y", " secret "}) {
      lock.Epassword->setText(QString::fromUtf8(entry));
      ++tries;
      if (lock.TryUnlock()) break;
    }
    return 1;
  };
  m->actSysLockExecute();
  EXPECT_EQ(tries, 3);
  EXPECT_TRUE(m->isVisible());
  EXPECT_FALSE(hiddenWindow.isVisible());
  // "x" and "y" each raise a box, the third entry none, so two in all.
  ASSERT_EQ(boxes.count(), 2u);
  EXPECT_EQ(boxes.last().text, "密码错误，请重新输入！");
}

TEST_F(MainFormTest, ThirdWrongPasswordAsksToRestartAndCancelKeepsTheLock) {
  auto m = Make();
  m->runModal = [&](QDialog& d) {
    auto& lock = static_cast<TSysLock_Form&>(d);
    lock.Epassword->setText("bad");
    EXPECT_FALSE(lock.TryUnlock());
    EXPECT_FALSE(lock.TryUnlock());
    // Queued only now, after the first two failures have shown their boxes, so both answers go to
    // the third: OK to the notice, Cancel to the question after it.
    boxes.Answer(plat::IDOK);
    boxes.Answer(plat::IDCANCEL);   // the restart question
    EXPECT_FALSE(lock.TryUnlock());
    lock.Epassword->setText("secret");
    EXPECT_TRUE(lock.TryUnlock());
    EXPECT_TRUE(lock.Epassword->text().isEmpty()) << "the password is not kept once unlocked";
    return 1;
  };
  m->actSysLockExecute();
  // Two wrong-password boxes, then the notice at index 2 and the question at index 3.
  ASSERT_EQ(boxes.count(), 4u);
  EXPECT_EQ(boxes.shown()[2].text, "密码错误，系统即将注销！");
  EXPECT_NE(boxes.shown()[3].text.find("您好，您确定要注销【"), std::string::npos);
  EXPECT_TRUE(m->isVisible());
  EXPECT_EQ(exitCode, -1);
}

TEST_F(MainFormTest, CopyDataGoesToTheQuoteBinderAndOpenExchangesStopParkedCycling) {
  std::vector<unsigned long> answered;
  parts.copyDataDone = [&](unsigned long kind) { answered.push_back(kind); };
  auto m = Make();
  for (std::uintptr_t id : {7u, 8u}) {
    plat::COPYDATASTRUCT cds;
    cds.dwData = id;
    // The message result carries the binder's verdict back to the sender: 1 for the accepted
    // block, 0 for the refused one.
    const auto r = plat::SendMessage(m->Handle(), plat::WM_COPYDATA, 0, reinterpret_cast<plat::LPARAM>(&cds));
    EXPECT_EQ(r, id == 7 ? 1 : 0);
  }
  // A block the binder refused (another program's) answers no waiting quick order.
  EXPECT_EQ(answered, std::vector<unsigned long>{7});
  engine.trades[3].MarketStatusId = '4';   // not in the clock, still counts
  MainTradeViews views(*m);
  views.RefreshExchangeStates();
  EXPECT_EQ(engine.parkStops, 1);
}

TEST_F(MainFormTest, LostTradeLinkOffersAnotherServerWhenAsked) {
  plat::IniWriteInt(Config(), "系统设置", "ShowConMsg", 1);
  auto m = Make();
  // Down before either message arrives, so the silence after the first one shows that the
  // message's last parameter decides, not the engine's state.
  engine.tradeUp = false;
  boxes.Answer(plat::IDCANCEL);
  testing::Deliver(m->Handle(), WM_LINKSTATE, 0, 1);   // the quote link: no question
  EXPECT_EQ(boxes.count(), 0u);
  testing::Deliver(m->Handle(), WM_LINKSTATE, 0, 0);
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_EQ(boxes.last().text.rfind("交易服务器连接已断开，是否更换其它服务器重新登录？", 0), 0u);
  EXPECT_TRUE(m->isVisible());
}

TEST_F(MainFormTest, MarketTabsShowTheBoards) {
  QWidget *futures = nullptr, *cmb = nullptr;
  parts.futuresBoard = [&](QWidget* p) { return futures = new QWidget(p); };
  parts.cmbBoard = [&](QWidget* p) { return cmb = new QWidget(p); };
  auto m = Make();
  ASSERT_NE(futures, nullptr);
  EXPECT_EQ(m->ActiveQuoteBoard(), futures);
  // Tab 2 shows both boards, tab 1 only the combinations, tab 0 only the futures.
  m->TabMarket->setCurrentIndex(2);
  ASSERT_NE(cmb, nullptr);
  EXPECT_TRUE(futures->isVisible() && cmb->isVisible());
  m->TabMarket->setCurrentIndex(1);
  EXPECT_FALSE(futures->isVisible());
  EXPECT_EQ(m->ActiveQuoteBoard(), cmb);
  m->TabMarket->setCurrentIndex(0);
  EXPECT_FALSE(cmb->isVisible());
  EXPECT_EQ(m->GetMarketTabIndex(), 0);
}

TEST_F(MainFormTest, PanelsFollowTheirCheckItems) {
  plat::IniWriteInt(Config(), "Position", "MarketHeight", 200);
  plat::IniWriteInt(Config(), "Position", "Top", 300);
  parts.orderTicket = [](QWidget* p) {
    auto* t = new QWidget(p);
    t->setMinimumHeight(90);
    return t;
  };
  auto m = Make();
  // Open, the ticket panel is as high as its ticket needs.
  const int open = m->panDown->height();
  EXPECT_EQ(open, 90);
  m->Execute("actShowDownPan");
  // Panel heights change through layout events, so they are read only after those have been
  // handled.
  plat::ProcessMessages();
  EXPECT_EQ(m->panDown->height(), 0);
  m->Execute("actShowDownPan");
  plat::ProcessMessages();
  EXPECT_EQ(m->panDown->height(), open);
  const QRect before = m->geometry();
  m->Execute("actHideMarket");   // hiding keeps the lower part where it was
  EXPECT_TRUE(m->panMarket->isHidden());
  // The top edge drops by the stored MarketHeight of 200 while the bottom stays, making the window
  // 200 shorter; showing the panel again undoes it.
  EXPECT_EQ(m->geometry().top(), before.top() + 200);
  EXPECT_EQ(m->geometry().bottom(), before.bottom());
  m->Execute("actHideMarket");
  EXPECT_EQ(m->geometry().top(), before.top());
  m->Execute("actShowMoney");
  EXPECT_TRUE(m->MoneyBar->isHidden());
}

TEST_F(MainFormTest, CtrlUpAndDownMoveBetweenTicketAndFilterBar) {
  QLineEdit* ticketField = nullptr;
  QLineEdit* filterField = nullptr;
  QWidget* focused = nullptr;
  parts.orderTicket = [&](QWidget* p) {
    auto* t = new QWidget(p);
    ticketField = new QLineEdit(t);
    return t;
  };
  // Only records the ticket it is given and moves no focus, so the check after actUP looks at
  // `focused`, not at focusWidget().
  parts.focusTicket = [&](QWidget* t) { focused = t; };
  parts.lists["actConsignIfor"] = [&](QWidget* p) {
    auto* list = new QWidget(p);
    auto* bar = new QWidget(list);
    bar->setObjectName("FilterBar");
    filterField = new QLineEdit(bar);
    return list;
  };
  auto m = Make();
  ASSERT_TRUE(ticketField && filterField);
  ticketField->setFocus();
  // Asks the window for its own focus child, which Qt keeps even when the window is not the active
  // one.
  ASSERT_EQ(m->focusWidget(), ticketField);
  m->Execute("actDown");
  EXPECT_EQ(m->focusWidget(), filterField);
  m->Execute("actUP");
  ASSERT_NE(focused, nullptr);
  EXPECT_TRUE(focused->isAncestorOf(ticketField));
}

TEST_F(MainFormTest, HelpLinksOpenThroughTheEngine) {
  plat::IniWriteString(Config(), "公司设置", "公司网址", "https://www.example.com/");
  auto m = Make();
  m->Execute("actNetHome");
  m->Execute("actCfmmc");
  m->Execute("actQustion");
  ASSERT_EQ(shell.opened.size(), 3u);
  EXPECT_EQ(shell.opened[0], "https://www.example.com/");
  EXPECT_EQ(shell.opened[1], shell.MarginCentreAddress());
  EXPECT_EQ(shell.opened[2].rfind("mailto:", 0), 0u);
  EXPECT_NE(shell.opened[2].find("?subject="), std::string::npos);
  EXPECT_NE(shell.opened[2].find("&body="), std::string::npos);
}

TEST_F(MainFormTest, SwitchKeyMovesBetweenTheTickets) {
  plat::IniWriteInt(Config(), "OtherHotKey", "HideCmdDown", 1);
  QWidget* ticket = nullptr;
  QWidget* general = nullptr;
  parts.orderTicket = [&](QWidget* p) { return ticket = new QWidget(p); };
  parts.generalTicket = [&](QWidget* p) { return general = new QWidget(p); };
  auto m = Make();
  EXPECT_EQ(m->CurrentTicket(), nullptr);
  ASSERT_TRUE(m->HandleShortCut(kAltSpace));   // the first press makes and shows it
  ASSERT_NE(general, nullptr);
  EXPECT_TRUE(general->isVisible());
  m->Execute("actChangDown");   // visible with HideCmdDown: back to the order ticket, hidden
  EXPECT_FALSE(general->isVisible());
  EXPECT_EQ(m->CurrentTicket(), ticket);
  m->Execute("actChangDown");
  EXPECT_TRUE(general->isVisible());
  EXPECT_EQ(m->CurrentTicket(), general);
  // The window must notice the deletion by itself: CurrentTicket() has to turn null rather than
  // return the dead pointer.
  delete general;   // the general ticket frees itself on close
  EXPECT_EQ(m->CurrentTicket(), nullptr);
  EXPECT_TRUE(m->Execute("actGroupDown"));
}

TEST_F(MainFormTest, EscapeGoesBackToTheOrdersListOrClearsIt) {
  int cleared = 0;
  std::vector<std::string> filters;
  parts.clearTickets = [&] { ++cleared; };
  parts.clearFilter = [&](QWidget* list) { filters.push_back(Name(list)); };
  auto m = Make();
  m->Execute("actAllHold");
  ASSERT_EQ(Name(m->CurrentListForm()), "actAllHold");
  ASSERT_TRUE(m->HandleShortCut(0x1B));
  EXPECT_EQ(Name(m->CurrentListForm()), "actConsignIfor");
  // The first Escape only changes the list; tickets and filter are cleared by the second, pressed
  // when the orders list is already in front.
  EXPECT_EQ(cleared, 0);
  ASSERT_TRUE(m->HandleShortCut(0x1B));
  EXPECT_EQ(cleared, 1);
  EXPECT_EQ(filters, std::vector<std::string>{"actConsignIfor"});
}

TEST_F(MainFormTest, CancelledCloseKeepsRunning) {
  auto m = Make();
  boxes.Answer(plat::IDCANCEL);
  EXPECT_FALSE(m->close());
  // A refused close must leave the window's timer running, or the clock would stand still
  // afterwards.
  EXPECT_TRUE(m->Timer->isActive());
  EXPECT_EQ(exitCode, -1);
  EXPECT_EQ(boxes.last().text, "A1您好，您确定要退出【" + QApplication::applicationName().toStdString() + "】吗？");
}

TEST_F(MainFormTest, ConfirmedCloseSavesListsAndLayout) {
  dir.Write("ShowCommodity.dat", "cu2501\r\nzz\r\n");
  auto m = Make();
  EXPECT_EQ(engine.single, std::vector<std::string>{"cu2501"});
  boxes.Answer(plat::IDOK);
  EXPECT_TRUE(m->close());
  EXPECT_EQ(exitCode, 0);
  // The file is rewritten from the list in memory, so "zz" is gone from disk too.
  EXPECT_EQ(*plat::ReadFileBytes(dir / "ShowCommodity.dat"), "cu2501\r\n");
  EXPECT_TRUE(plat::FileExists(dir / "TabList.dat"));
  EXPECT_TRUE(engine.closing);
}

TEST_F(MainFormTest, AFailedSaveEndsNonZeroAfterTheLayoutIsSaved) {
  auto m = Make();
  // Creating x below it turns CutValue.dat into a folder, which no file write can replace. Done
  // after Make(), so only the saving meets it.
  ASSERT_TRUE(plat::MakeDirs(dir / "CutValue.dat/x"));   // a folder where the file goes
  boxes.Answer(plat::IDOK);
  EXPECT_TRUE(m->close());
  EXPECT_EQ(exitCode, 1);
  EXPECT_EQ(engine.errors.size(), 1u);
  EXPECT_TRUE(plat::FileExists(dir / "TabList.dat"));
  // The default -1 would come back if no width had been written, so this shows the layout was
  // saved despite the failure.
  EXPECT_NE(plat::IniGetInt(Config(), "Position", "Width", -1), -1);
}

}  // namespace
}  // namespace corvord
