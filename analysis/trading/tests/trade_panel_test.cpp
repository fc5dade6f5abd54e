/*
 * Checks the trading panel from its computed layout through login, statement confirmation, library
 * events and bank pages, against a fake trading library. The layout and keypad-shuffle tests call
 * free functions; the others drive the fixture's panel, set up answers in lib, press buttons on
 * LoginPage() and read back states, texts, INI files and recorded calls. Library answers arrive as
 * posted events, so Pump() has to run before a page or state that depends on them changes. A test
 * that logs in again after a successful login first closes the session with OnTradeCloseClick and
 * a queued IDYES. Record blocks passed to the panel are tracked: outstanding holds those not yet
 * handed back, and badFrees has to stay 0.
 */
#include "analysis/trading/tests/trade_panel_fixture.h"

namespace zenterm {
namespace {

// ---- Layout of the panel

TEST(TradePanelLayout, OrderPanelAndPagesStandWhereTheStateWantsThem) {
  struct Case {
    const char* what;
    TradeLayoutInput in;
    int orderWidth, orderHeight;
  };
  // Shortens the cases: the simple order panel is on and nothing is hidden unless a case says
  // otherwise, so the main order panel is reached only by passing simple as false.
  auto input = [](int state, int w, int h, bool docked, bool simple = true, bool hidden = false) {
    TradeLayoutInput in;
    in.state = state;
    in.width = w;
    in.height = h;
    in.docked = docked;
    in.simpleUI = simple;
    in.orderPanelHidden = hidden;
    return in;
  };
  // The expected sizes show two limits at work. Width follows the panel until it reaches 287, so
  // 300 floating gives 267 but 400 stops at 287; docked at 300 it shrinks to 150. Height stays at
  // 214 for panels of 240 and 300 and drops to the panel's own 150 when that is lower.
  const Case cases[] = {
      {"floating 300 wide", input(12, 300, 300, false), 267, 214},
      {"floating 400 wide is limited", input(12, 400, 300, false), 287, 214},
      {"docked lower than the splitter minimum", input(12, 800, 150, true), 287, 150},
      {"docked narrow", input(12, 300, 240, true), 300 - 18 - 9 - 123, 214},
  };
  for (const Case& c : cases) {
    const TradeLayout l = ComputeTradeLayout(c.in);
    EXPECT_EQ(l.orderPanelWidth, c.orderWidth) << c.what;
    EXPECT_EQ(l.orderPanelHeight, c.orderHeight) << c.what;
    EXPECT_EQ(l.tabIndex, 0) << c.what;
  }

  // Hiding the order panel widens the page by its width; the hide button moves to the content's edge.
  const TradeLayout shown = ComputeTradeLayout(input(12, 800, 240, true));
  const TradeLayout hidden = ComputeTradeLayout(input(12, 800, 240, true, true, true));
  EXPECT_EQ(hidden.lists.w - shown.lists.w, shown.orderPanelWidth);
  EXPECT_FALSE(hidden.simpleOrderPanel.shown);
  EXPECT_EQ(hidden.hideButton.x, 123);
  // With the simple panel off, the button sits at 773, near the right edge, instead of at 123. The
  // two kinds of order panel therefore need separate checks when hidden.
  const TradeLayout mainHidden = ComputeTradeLayout(input(12, 800, 240, true, false, true));
  EXPECT_EQ(mainHidden.hideButton.x, 800 - 9 - 18);
  EXPECT_FALSE(mainHidden.mainOrderPanel.shown);

  // Login, message and review pages take the whole panel inside the floating frame.
  EXPECT_EQ(ComputeTradeLayout(input(0, 500, 300, false)).loginPage, (TradeRect{3, 24, 494, 273, true}));
  EXPECT_EQ(ComputeTradeLayout(input(8, 500, 300, true)).messagePage, (TradeRect{0, 0, 500, 300, true}));
  EXPECT_TRUE(ComputeTradeLayout(input(9, 500, 300, true)).reviewPage.shown);
  // The query tab has no order panel; states never set lay nothing out.
  const TradeLayout query = ComputeTradeLayout(input(16, 800, 240, true));
  EXPECT_EQ(query.tabIndex, 5);
  EXPECT_EQ(query.queries, (TradeRect{123, 0, 800 - 123 - 18, 240, true}));
  EXPECT_FALSE(query.simpleOrderPanel.shown);
  // For these states the result must report changed as false, which tells the caller that there is
  // no new arrangement to apply.
  for (int state : {6, 10, 11, 18, 19}) EXPECT_FALSE(ComputeTradeLayout(input(state, 800, 240, true)).changed) << state;
}

TEST(TradePanelLayout, FloatingFrameAnswersItsHitCodes) {
  struct Case {
    int x, y, code;
  };
  // The codes agree with the Windows hit-test values: 10 to 17 for edges and corners, 2 for the
  // caption, 1 for the client area. Points one or two pixels from an edge of the 300 x 300 panel
  // must give a sizing code, with corners taking precedence over the edges they join.
  const Case cases[] = {{1, 1, 13}, {150, 1, 12}, {298, 1, 14}, {1, 150, 10}, {298, 150, 11},
                        {150, 10, 2}, {150, 150, 1}, {1, 298, 16}, {150, 298, 15}, {298, 298, 17}};
  for (const Case& c : cases) EXPECT_EQ(TradePanelHitTest(c.x, c.y, 300, 300, false), c.code) << c.x << "," << c.y;
  // The corner that answers 13 when floating is plain client area when docked, so a docked panel
  // cannot be sized by its own corner.
  EXPECT_EQ(TradePanelHitTest(1, 1, 300, 300, true), 1);
}

TEST(TradePanelKeypad, EveryResetDrawsAPermutationAfresh) {
  std::set<std::array<int, 10>> seen;
  for (int i = 0; i < 5; ++i) {
    std::array<int, 10> order = ShuffleKeypad();
    // The order has to be stored before the sort below, because sorting makes all permutations
    // equal and the set would then hold a single entry. Five independent shuffles of ten digits
    // being identical is too unlikely to disturb the last check.
    seen.insert(order);
    std::sort(order.begin(), order.end());
    EXPECT_EQ(order, (std::array<int, 10>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  }
  EXPECT_GT(seen.size(), 1u);
}

// ---- The account's options
TEST_F(TradePanelTest, AccountOptionsTakeTheirFallbacksAndLimits) {
  const std::string account = tmp.path() + "acct.ini", program = tmp.path() + "prog.ini";
  // Neither file has been written yet, so this load shows the fallbacks alone. The later load
  // mixes keys from both files: TimeOut comes from the account file and SimpleUI from the program
  // file.
  TradeSessionSettings s = LoadTradeSessionSettings(account, program, 1);
  EXPECT_EQ(s.COExpiredDefault, 0);
  EXPECT_EQ(s.TimeOutS, 5);
  EXPECT_EQ(s.Autopending1, 0);
  ASSERT_TRUE(plat::IniWriteString(account, "Script", "TimeOut", "9"));
  ASSERT_TRUE(plat::IniWriteString(account, "Script", "COExpiredDefault", "1"));
  ASSERT_TRUE(plat::IniWriteString(program, "Script", "SimpleUI", "0"));
  s = LoadTradeSessionSettings(account, program, 2);
  EXPECT_EQ(s.TimeOutS, 9);
  EXPECT_EQ(s.COExpiredDefault, 1);
  EXPECT_EQ(s.SimpleUI, 0);
  EXPECT_EQ(s.Autopending1, 2);   // the trade system is not 1
  EXPECT_EQ(s.Autopending3, 0);
  // The two limits add up to 1000000, so a share at one limit leaves its counterpart at the other.
  // Text that is not a number ends at the lower limit, as a too small number does.
  for (auto [text, share] : {std::pair{"900000", 706977}, {"100", 293023}, {"x", 293023}, {"500000", 500000}})
    EXPECT_EQ(ClampPositionShare(text), share) << text;
}

TEST_F(TradePanelTest, ResetFillsTheLoginPageFromTheLibraryAndTheUserFile) {
  EXPECT_EQ(panel->LoginPage().ServerCount(), 3);
  EXPECT_EQ(panel->LoginPage().SelectedServer(), 0);
  EXPECT_EQ(panel->LoginPage().StatusText(), "电信、网通用户请分别登录电信、网通站点。");
  EXPECT_EQ(panel->BankPage().notice, "请使用Quorix网上交易软件的银期转帐功能。");
  // Three servers make 0 to 2 the valid indexes. A stored 5 or -1 falls back to the first server,
  // while 2 is kept; each value is read only when InitTradePanel runs again.
  for (const char* server : {"5", "-1", "2"}) {
    ASSERT_TRUE(plat::IniWriteString(Context().Settings().userFolder + "Consign.ini", "QX", "server", server));
    panel->InitTradePanel(0);
    EXPECT_EQ(panel->LoginPage().SelectedServer(), std::string(server) == "2" ? 2 : 0) << server;
  }
  // The keypad order is random, so the digits are sorted before comparing. This still catches a
  // digit that is missing or drawn twice.
  std::string digits = panel->LoginPage().KeypadDigits();
  std::sort(digits.begin(), digits.end());
  EXPECT_EQ(digits, "0123456789");
}

// ---- The login button

TEST_F(TradePanelTest, LoginRefusesMissingFieldsWithoutCallingTheLibrary) {
  panel->OrderEntry().SetText(TradeCtl::XPEdit4, "8001");
  panel->LoginPage().PressLogin();
  EXPECT_EQ(panel->LoginPage().StatusText(), "登录失败。请填写用户号及交易密码。");
  EXPECT_FALSE(Called("TradeInitialize"));
  EXPECT_TRUE(panel->LoginPage().FieldsEnabled());

  // Emptying the server list takes effect with the reset. Both fields are then filled, so the
  // missing server is the one reason left for refusing the login.
  lib.servers = "";
  panel->InitTradePanel(0);
  TypeLogin("8001", "1");
  panel->LoginPage().PressLogin();
  EXPECT_EQ(panel->LoginPage().StatusText(), "请先选择交易服务器。");
  EXPECT_FALSE(Called("TradeInitialize"));
}

TEST_F(TradePanelTest, LoginSendsUpTo47KeypadDigitsWholeAndNeverStoresThePassword) {
  panel->LoginPage().SetSaveAccount(false);
  panel->OrderEntry().SetText(TradeCtl::XPEdit4, "8001");
  // The digits go in through the keypad as 0 to 9 repeated, so position 10 starts again at 0. The
  // check on the first twelve characters shows that order survives the wrap, and the size check
  // that nothing is cut at 47.
  for (int i = 0; i < 47; ++i) PressDigit(i % 10);
  lib.initializeResult = 0x7FFFFFFC;
  panel->LoginPage().PressLogin();
  EXPECT_EQ(lib.lastPassword.size(), 47u);
  EXPECT_EQ(lib.lastPassword.substr(0, 12), "012345678901");
  EXPECT_EQ(panel->LoginPage().StatusText(), "登录失败。");
  EXPECT_TRUE(panel->LoginPage().FieldsEnabled());
  const std::string user = Context().Settings().userFolder + "Consign.ini";
  // The file need not exist after a refused login, and then there is nothing to search. If it does
  // exist, the first ten digits typed must not appear in it.
  if (const auto bytes = plat::ReadFileBytes(user)) EXPECT_EQ(bytes->find("0123456789"), std::string::npos);
  // The next reset shows an empty account.
  panel->InitTradePanel(0);
  EXPECT_EQ(panel->OrderEntry().Text(TradeCtl::XPEdit4), "");
}

// A field longer than the login carries is refused with a word, never cut into another account
// or password.
TEST_F(TradePanelTest, LoginRefusesAnOverlongAccountOrPasswordWithoutCallingTheLibrary) {
  // Sixteen characters are already too many for the account. The password typed here is short, so
  // the refusal can come only from the account field.
  panel->OrderEntry().SetText(TradeCtl::XPEdit4, std::string(16, '8'));
  for (int i = 0; i < 6; ++i) PressDigit(i);
  panel->LoginPage().PressLogin();
  EXPECT_EQ(panel->LoginPage().StatusText(), "登录失败。客户号过长，请重新填写。");
  EXPECT_FALSE(Called("TradeInitialize"));
  EXPECT_EQ(panel->OrderEntry().Text(TradeCtl::XPEdit4), std::string(16, '8')) << "the field keeps what was pasted";

  panel->OrderEntry().SetText(TradeCtl::XPEdit4, "8001");
  // These 48 presses exceed the accepted 47 by one, whatever is left of the six digits typed
  // before. The short account is set first so that its own length check no longer gets in the way.
  for (int i = 0; i < 48; ++i) PressDigit(i % 10);
  panel->LoginPage().PressLogin();
  EXPECT_EQ(panel->LoginPage().StatusText(), "登录失败。交易密码过长，请重新填写。");
  EXPECT_FALSE(Called("TradeInitialize"));
  EXPECT_TRUE(panel->LoginPage().FieldsEnabled());
}

// The remembered account changes only with a login that succeeds.
TEST_F(TradePanelTest, OnlyASuccessfulLoginReplacesTheRememberedAccount) {
  const std::string user = Context().Settings().userFolder + "Consign.ini";
  // A remembered account is in place before the first try, so the test can tell a file left alone
  // from one that was never written.
  plat::IniWriteString(user, "QX", "SaveAccount", "1");
  plat::IniWriteString(user, "QX", "Account", "7777");
  panel->LoginPage().SetSaveAccount(true);
  TypeLogin("9999", "123456");
  lib.initializeResult = 0x7FFFFFFC;
  panel->LoginPage().PressLogin();
  Pump();
  EXPECT_EQ(panel->LoginPage().StatusText(), "登录失败。");
  EXPECT_EQ(plat::IniGetString(user, "QX", "Account", ""), "7777") << "a refused try keeps the account that worked";

  lib.initializeResult = 0;
  // XPEdit5 is emptied before WalkToTrading types its own login, which uses account 8001. Success
  // then replaces 7777 with 8001; the refused 9999 never reaches the file.
  panel->OrderEntry().SetText(TradeCtl::XPEdit5, "");
  WalkToTrading();
  EXPECT_EQ(plat::IniGetString(user, "QX", "Account", ""), "8001");
  EXPECT_EQ(plat::IniGetString(user, "QX", "SaveAccount", ""), "1");
}

TEST_F(TradePanelTest, FailedInitializationTextsFollowTheResult) {
  const std::pair<int, const char*> cases[] = {{0x7FFFFFFA, "登录失败，文件 BrokerLink.dll 丢失或不正确。"},
                                               {0x7FFFFFFB, "登录失败，交易初始化失败。"},
                                               {0x7FFFFFFD, "登录失败，内部错误。"},
                                               {0x7FFFFFFE, "登录失败。内存不足，交易无法初始化。"},
                                               {-5, "登录失败，未知错误。"}};
  // No Pump() is needed because the text follows directly from the return value of the
  // initialization. A failed try leaves the login page usable, so the same panel can run through
  // all the results; -5 has no text of its own and takes the general one.
  for (auto [result, text] : cases) {
    lib.initializeResult = result;
    TypeLogin("8001", "1");
    panel->LoginPage().PressLogin();
    EXPECT_EQ(panel->LoginPage().StatusText(), text);
  }
}

// ---- The login sequence

TEST_F(TradePanelTest, StatementIsQueriedAndConfirmedWhenTheLoginAsksForIt) {
  lib.loginFlags = "10";
  TypeLogin("8001", "123456");
  panel->LoginPage().PressLogin();
  // Before the first Pump() the page already shows that it is connecting and its fields are
  // locked, so no second login can be started while the events are on their way.
  EXPECT_EQ(panel->LoginPage().StatusText(), "正在连接服务器...");
  EXPECT_FALSE(panel->LoginPage().FieldsEnabled());
  Pump();
  EXPECT_EQ(panel->State(), kStateCustomerText);
  EXPECT_EQ(panel->LoginPage().MessageText(), "尊敬的客户：欢迎。");
  // The text has been taken over into the page by now, so its file is removed after reading. The
  // same holds for the statement file further down.
  EXPECT_FALSE(plat::FileExists(lib.customerFile));
  EXPECT_EQ(host.title, "Vexlo大师 模拟客户");
  EXPECT_EQ(panel->Session().LoginDigits(), 1u);

  panel->LoginPage().PressNextStep();   // no broker note: the notice is asked for, then the statement
  Pump();
  EXPECT_TRUE(Called("QueryBrokerNotice"));
  EXPECT_TRUE(Called("QuerySettlementInfo '' 1 1"));
  EXPECT_EQ(panel->State(), kStateStatement);
  EXPECT_EQ(panel->LoginPage().MessageText(), "结算单：资金 1000000.00");
  EXPECT_FALSE(plat::FileExists(lib.statementFile));

  // Confirming the statement is what lets the sequence go on. Only after the library has taken the
  // confirmation are contracts, orders, trades, positions and banks queried and the trading tab
  // shown.
  panel->LoginPage().PressNextStep();
  Pump();
  EXPECT_TRUE(Called("SettlementInfoConfirm"));
  EXPECT_EQ(panel->State(), kStateTrading);
  EXPECT_EQ(tradeLibrary.Contracts().Count(), 2);   // XX9999 is unknown to market 3
  EXPECT_TRUE(panel->Session().AutoOrders());
  // The day's full trade log tells of the login and of the automatic orders switched on.
  const auto log = plat::ReadFileBytes(Context().Settings().userFolder + "8001/tradelog/20261218tradere" + "c.txt");
  ASSERT_TRUE(log);
  // The log is stored in GBK, so it is converted before searching for UTF-8 literals. Its two
  // lines reflect the order of the login: automatic orders are off when the login succeeds and are
  // switched on once the sequence is complete.
  const std::string text = plat::GbkToUtf8(*log);
  EXPECT_NE(text.find("登录成功，2.0.137，止损止盈和条件单已禁用。"), std::string::npos) << text;
  EXPECT_NE(text.find("止损止盈和条件单已启用。"), std::string::npos) << text;
  // Without a bank the transfer limit is not asked for.
  const std::vector<std::string> tail(lib.calls.end() - 5, lib.calls.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"QueryContract", "QueryOrder", "QueryTrade", "QueryInvestorPosition",
                                            "QueryBank"}));
  EXPECT_TRUE(lib.outstanding.empty());
  EXPECT_EQ(lib.badFrees, 0);
}

TEST_F(TradePanelTest, StatementIsSkippedWhenTheDigitsDoNotAskForIt) {
  // Both digits count: "10" asks for the statement in the test above, yet "11" skips it just as
  // "00" does. The call list is cleared per round, since Called would otherwise find entries of an
  // earlier login.
  for (const char* flags : {"00", "11"}) {
    lib.calls.clear();
    lib.loginFlags = flags;
    WalkToTrading();
    EXPECT_FALSE(Called("QuerySettlementInfo")) << flags;
    EXPECT_FALSE(Called("SettlementInfoConfirm")) << flags;
    EXPECT_EQ(panel->State(), kStateTrading) << flags;
    // The answer must be queued before the close, which asks for confirmation. Without a closed
    // session the next round could not start from the login page.
    boxes.Answer(plat::IDYES);
    panel->OnTradeCloseClick(true);
    EXPECT_EQ(panel->State(), kStateLoggedOut);
  }
}

// Files written with CR LF show one line break per line; the statement's columns line up in a
// fixed-pitch font, the other texts keep the panel's font.
TEST_F(TradePanelTest, MessageTextsBreakOncePerLineAndTheStatementIsFixedPitch) {
  ASSERT_TRUE(plat::WriteFileAtomic(lib.customerFile, plat::Utf8ToGbk("尊敬的客户：\r\n欢迎。\r\n")));
  ASSERT_TRUE(plat::WriteFileAtomic(Root() + "CFG/brokernote.txt", plat::Utf8ToGbk("说明\r\n第二行\r")));
  ASSERT_TRUE(plat::WriteFileAtomic(lib.statementFile, plat::Utf8ToGbk("合约    手数\r\nCF1601     2\r\n")));
  lib.loginFlags = "10";
  TypeLogin("8001", "123456");
  panel->LoginPage().PressLogin();
  Pump();
  // All three texts appear in this one browser, so its font has to be switched for the statement.
  // Looking it up by object name gives access to the font, which the page's own accessors here do
  // not offer.
  auto* text = panel->Widget()->findChild<QTextBrowser*>("XPRichEdit1");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(panel->LoginPage().MessageText(), "尊敬的客户：\n欢迎。");
  EXPECT_FALSE(QFontInfo(text->font()).fixedPitch());
  // The note comes from a local file and needs no library event, so its page is up without Pump().
  // The single CR at its end also counts as a break, and trailing breaks are dropped from the
  // text.
  panel->LoginPage().PressNextStep();
  EXPECT_EQ(panel->State(), kStateBrokerNote);
  EXPECT_EQ(panel->LoginPage().MessageText(), "说明\n第二行");
  panel->LoginPage().PressNextStep();
  Pump();
  ASSERT_EQ(panel->State(), kStateStatement);
  EXPECT_EQ(panel->LoginPage().MessageText(), "合约    手数\nCF1601     2");
  EXPECT_TRUE(QFontInfo(text->font()).fixedPitch()) << text->font().family().toStdString();
  EXPECT_EQ(text->font().pointSize(), 12);
}

TEST_F(TradePanelTest, BrokerNoteIsShownForApprovalWhenTheProgramHasOne) {
  ASSERT_TRUE(plat::WriteFileAtomic(Root() + "CFG/brokernote.txt", plat::Utf8ToGbk("经纪公司说明 <见 www.example.com/a?b=1&c>")));
  lib.loginFlags = "00";
  TypeLogin("8001", "1");
  panel->LoginPage().PressLogin();
  Pump();
  panel->LoginPage().PressNextStep();
  EXPECT_EQ(panel->State(), kStateBrokerNote);
  // The angle brackets must appear as typed and not be taken for markup. The link list shows where
  // an address ends: the ampersand belongs to it, the closing bracket does not, and a missing
  // scheme is added in front.
  EXPECT_EQ(panel->LoginPage().MessageText(), "经纪公司说明 <见 www.example.com/a?b=1&c>");
  EXPECT_EQ(panel->LoginPage().MessageLinks(), (std::vector<std::string>{"http://www.example.com/a?b=1&c"}));
  EXPECT_EQ(panel->LoginPage().NextStepCaption(), "认可");
  EXPECT_EQ(panel->LoginPage().ExitCaption(), "不认可");
  panel->LoginPage().PressNextStep();
  // The captions change as soon as the note is accepted, before the next events are pumped;
  // otherwise the approval wording would stay on for the following pages.
  EXPECT_EQ(panel->LoginPage().NextStepCaption(), "确认");
  Pump();
  EXPECT_EQ(panel->State(), kStateTrading);
}

TEST_F(TradePanelTest, FailedStepsEndTheSessionWithTheirText) {
  // A non-zero return from the query counts as failure. The session is finalized, the login page
  // comes back with open fields, and the status text carries the code 3 in brackets.
  tradeLibrary.Table().QueryContract = [] { return 3; };
  lib.loginFlags = "00";
  WalkToTrading();
  EXPECT_EQ(panel->State(), kStateLoggedOut);
  EXPECT_EQ(panel->LoginPage().StatusText(), "查询合约失败 (3) ");
  EXPECT_TRUE(Called("TradeFinalize"));
  EXPECT_TRUE(panel->LoginPage().FieldsEnabled());

  // A statement event without a file in state 0 goes on as if confirmed.
  tradeLibrary.Table().QueryContract = Contracts;
  tradeLibrary.Table().QuerySettlementInfo = [](const char*, int, int) {
    g->Post(4, 0, 4);
    return 0;
  };
  lib.loginFlags = "10";
  lib.calls.clear();
  TypeLogin("8001", "1");
  panel->LoginPage().PressLogin();
  Pump();
  panel->LoginPage().PressNextStep();
  Pump();
  EXPECT_TRUE(Called("QueryContract"));
  EXPECT_EQ(panel->State(), kStateTrading);
}

TEST_F(TradePanelTest, LoginKeepsTheDayFilesOfItsTradeDateOnlyAndAsksTheMonitoringCentreOnce) {
  static int cfmmcQueries = 0;
  // A static local can be used by a lambda without captures, but it keeps its value between runs
  // in one process, so it is set back to 0 here.
  cfmmcQueries = 0;
  tradeLibrary.Table().QueryCFMMC = [] { return ++cfmmcQueries, 0; };
  const std::string account = Context().Settings().userFolder + "8001/";
  // The stored date is the day before the login's 20261218, so the first login must drop the
  // Insert entry and write the new date.
  ASSERT_TRUE(plat::IniWriteString(account + "ordrtime.ini", "General", "Date", "20261217"));
  ASSERT_TRUE(plat::IniWriteString(account + "ordrtime.ini", "Insert", "1", "09:00:00"));
  lib.loginFlags = "00";
  for (int login = 0; login < 2; ++login) {
    ASSERT_TRUE(plat::IniWriteString(account + "scriptorder.ini", "Task", "Kept", "1"));
    WalkToTrading();
    EXPECT_EQ(plat::IniGetString(account + "ordrtime.ini", "General", "Date", ""), "20261218");
    EXPECT_EQ(plat::IniGetString(account + "ordrtime.ini", "Insert", "1", ""), "");
    // The second login of the date keeps what the first one started.
    EXPECT_EQ(plat::IniGetString(account + "scriptorder.ini", "Task", "Kept", ""), login == 0 ? "" : "1");
    boxes.Answer(plat::IDYES);
    panel->OnTradeCloseClick(true);
  }
  // Two logins on one date give one query. LASTCFMMC holds the date of the last one, and the
  // second login finds its own date there.
  EXPECT_EQ(cfmmcQueries, 1);
  EXPECT_EQ(plat::IniGetString(account + "Consign.ini", "Config", "LASTCFMMC", ""), "20261218");

  // Switched off program-wide, the centre is never asked.
  ASSERT_TRUE(plat::IniWriteString(account + "Consign.ini", "Config", "LASTCFMMC", ""));
  ASSERT_TRUE(plat::IniWriteString(Root() + "CFG/Consign.ini", "UI", "CFMMC", "0"));
  WalkToTrading();
  EXPECT_EQ(cfmmcQueries, 1);
}

// ---- The dispatcher

TEST_F(TradePanelTest, DispatcherHandsEveryRecordBackOnceAndIgnoresUnknownCodes) {
  lib.loginFlags = "00";
  WalkToTrading();
  ASSERT_EQ(panel->State(), kStateTrading);
  const int before = lib.freed;
  // Each code of the table with a record (or a plain value where the event carries one).
  for (std::uint32_t code = 0; code <= 45; ++code) {
    // These seven codes are left out because a block pointer would be read as something else or
    // start an action: 2 carries the connection state, 14 a plain value, and 30 asks for a new
    // login.
    if (code == 30 || code == 2 || code == 3 || code == 14 || code == 8 || code == 9 || code == 5) continue;
    char record[512] = {};
    lib.Post(code, plat::LPARAM(lib.Block(record, sizeof record)));
  }
  Pump();
  EXPECT_EQ(panel->State(), kStateTrading);
  // Codes without a handler (0, 1, 17-20, 31-34, above 38) leave their blocks alone.
  int unhandled = 0;
  for (std::uint32_t code = 0; code <= 45; ++code)
    if (code <= 1 || (code >= 17 && code <= 20) || (code >= 31 && code <= 34) || code > 38) ++unhandled;
  EXPECT_EQ(int(lib.outstanding.size()), unhandled);
  // Of the 46 codes 7 are skipped and 17 have no handler (2 + 4 + 4 + 7), so 22 blocks must come
  // back. Counting from the value taken before the loop leaves out the records freed during the
  // login.
  EXPECT_EQ(lib.freed - before, 46 - 7 - unhandled);
  EXPECT_EQ(lib.badFrees, 0);

  // The host's own fill record (status 1 of event 22) is not handed back; neither is a value.
  char fill[512] = {};
  void* own = lib.Block(fill, sizeof fill);
  lib.Post(22, plat::LPARAM(own), 1);
  // The 3 is a number and not a block. Handing it back would raise badFrees, which is how a
  // wrongly freed value shows up.
  lib.Post(14, 3);
  Pump();
  EXPECT_TRUE(lib.outstanding.count(own));
  EXPECT_EQ(lib.badFrees, 0);
}

TEST_F(TradePanelTest, EventsOfAFinishedLoginAndOfAnUnboundLibraryAreDropped) {
  lib.loginFlags = "00";
  WalkToTrading();
  const int freed = lib.freed;
  char record[512] = {};
  // The number is lowered only while the event is made and posted, then restored before Pump().
  // The panel thus receives an event whose login is no longer current; it must neither act on it
  // nor free its block, which stays outstanding.
  --lib.generation;   // an earlier login's block
  lib.Post(13, plat::LPARAM(lib.Block(record, sizeof record)));
  ++lib.generation;
  Pump();
  EXPECT_EQ(lib.freed, freed);
  EXPECT_EQ(lib.outstanding.size(), 1u);

  // With this entry empty the library counts as unbound. The loss event that follows would
  // otherwise set the link state to -1.
  tradeLibrary.Table().GetTraderDllVersion = nullptr;
  lib.Post(2, -1);
  Pump();
  EXPECT_EQ(panel->Session().LinkState(), 0);
}

TEST_F(TradePanelTest, ConnectionLossWarnsOncePerDayAndComingBackQueriesAgain) {
  lib.loginFlags = "00";
  WalkToTrading();
  // Clearing the calls here makes the later check on the first call meaningful: the loss itself
  // queries nothing, and the return of the connection starts with QueryOrder.
  lib.calls.clear();
  lib.Post(2, -1);
  Pump();
  EXPECT_EQ(panel->Session().LinkState(), -1);
  EXPECT_EQ(panel->SplitterHeight(), 22);   // the bar says the link is down
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_EQ(boxes.last().caption, "警告");
  lib.Post(2, 1);
  Pump();
  EXPECT_EQ(panel->SplitterHeight(), 10);
  lib.Post(2, -1);
  Pump();
  EXPECT_EQ(boxes.count(), 1u);
  EXPECT_EQ(lib.calls.front(), "QueryOrder");
  // A stored date before today lets the box show again.
  ASSERT_TRUE(plat::IniWriteString(Context().Settings().userFolder + "8001/Consign.ini", "Config", "lndw", "19991231"));
  // The link is already down at this point, so the second box depends on the stored date and not
  // on a change of the connection state.
  lib.Post(2, -1);
  Pump();
  EXPECT_EQ(boxes.count(), 2u);

  // Before the login sequence ends the connection state changes nothing but the refresh mark.
  lib.calls.clear();
  // Outside the trading state even a restored connection is ignored: the link state keeps its -1
  // and no query is sent.
  panel->SetState(kStatePositions);
  lib.Post(2, 1);
  Pump();
  EXPECT_EQ(panel->Session().LinkState(), -1);
  EXPECT_TRUE(lib.calls.empty());
}

TEST_F(TradePanelTest, ServerAsksForANewLoginWhichRunsSilently) {
  ASSERT_TRUE(plat::WriteFileAtomic(Root() + "CFG/brokernote.txt", "note"));
  lib.loginFlags = "10";
  TypeLogin("8001", "246810");
  panel->LoginPage().PressLogin();
  Pump();
  panel->LoginPage().PressNextStep();   // broker note
  panel->LoginPage().PressNextStep();   // accepted
  Pump();
  panel->LoginPage().PressNextStep();   // statement
  Pump();
  ASSERT_EQ(panel->State(), kStateTrading);
  const std::size_t boxesBefore = boxes.count();
  lib.calls.clear();
  // The trade button starts released, so that the new login has a reason to press it; the host's
  // log must end with that press.
  host.buttonDown = false;
  lib.Post(30, 0);
  Pump();
  EXPECT_EQ(panel->State(), kStateTrading);
  // The user types nothing this time, so the password must come from the session. The flags still
  // ask for a statement, but a renewed login skips that query along with the customer text and the
  // broker note.
  EXPECT_EQ(lib.lastPassword, "246810");
  EXPECT_EQ(boxes.count(), boxesBefore);   // no question
  EXPECT_TRUE(Called("TradeInitialize"));
  EXPECT_FALSE(Called("QuerySettlementInfo"));
  EXPECT_EQ(host.log.back(), "PressTradeButton");
  EXPECT_FALSE(panel->Session().Relogin());
}

TEST_F(TradePanelTest, NewLoginRequestOutsideTheTradingTabsDoesNothing) {
  lib.loginFlags = "00";
  WalkToTrading();
  panel->SetState(kStateReview);
  lib.calls.clear();
  lib.Post(30, 0);
  // Both values of the event are posted, so neither form of the request may start a login from the
  // review page.
  lib.Post(30, 2);
  Pump();
  EXPECT_TRUE(lib.calls.empty());
  EXPECT_EQ(panel->State(), kStateReview);
}

TEST_F(TradePanelTest, ScriptPageReturnsToItsTabUnlessTheRunningScriptsAreKept) {
  struct Case {
    int saved, scripts, answer, state, scriptsLeft;
  };
  const Case cases[] = {
      {15, 0, 0, kStatePositionTab, 0},   // no script: back at once
      {13, 0, 0, kStateTrading, 0},       // the orders tab is not returned to
      {12, 2, plat::IDNO, kStateScripts, 2},
      {12, 2, plat::IDYES, kStateTrading, 0},
  };
  for (const Case& c : cases) {
    // The third case leaves its two scripts in the table, so each case starts from an empty one.
    panel->SessionTables().scripts.RemoveAll();
    for (int i = 0; i < c.scripts; ++i) panel->SessionTables().scripts.Add(OrderScript{});
    panel->SetState(kStateScripts);
    panel->Session().SetReturnState(c.saved);
    // An answer is queued only where scripts are running, since only then does the page ask. No
    // keeps the page and both scripts; yes removes them and goes back to the saved tab.
    if (c.answer) boxes.Answer(c.answer);
    panel->LoginPage().PressNextStep();
    EXPECT_EQ(panel->State(), c.state) << c.saved << " " << c.scripts;
    EXPECT_EQ(panel->SessionTables().scripts.GetCount(), c.scriptsLeft);
  }
}

TEST_F(TradePanelTest, KeypadHidesWhenTheFocusLeavesThePasswordAndItsButtons) {
  panel->LoginPage().PasswordEntered();
  // Both the showing and the hiding happen within the calls themselves, so the checks need no
  // Pump() between them.
  EXPECT_TRUE(panel->LoginPage().KeypadShown());
  panel->FocusCheck(plat::LPARAM(panel->OrderEntry().Control(TradeCtl::XPEdit5)));
  EXPECT_FALSE(panel->LoginPage().KeypadShown());
}

// ---- Banks and the margin-monitoring centre

TEST_F(TradePanelTest, WithoutBankQueriesTheLoginEndsOnTheReviewPageOrTheFirstTab) {
  // With these three entries empty the login has to end without a bank event. It still reaches the
  // trading tab and switches the automatic orders on; only the bank page reports the failed query.
  tradeLibrary.Table().QueryBank = nullptr;
  tradeLibrary.Table().QueryBankAccount = nullptr;
  tradeLibrary.Table().QueryFutureToBankLimit = nullptr;
  lib.loginFlags = "00";
  WalkToTrading();
  EXPECT_EQ(panel->State(), kStateTrading);
  EXPECT_FALSE(Called("QueryBank"));
  EXPECT_EQ(panel->BankEvents().page.notice, "查询银行列表失败，系统内存不足。");
  EXPECT_TRUE(panel->Session().AutoOrders());

  boxes.Answer(plat::IDYES);
  panel->OnTradeCloseClick(true);
  // A condition order kept by the account from before: the login loads it and stops for review.
  ASSERT_TRUE(KeepConditionOrder(Context().Settings().userFolder));
  WalkToTrading();
  EXPECT_EQ(panel->State(), kStateReview);
  EXPECT_FALSE(panel->Session().AutoOrders());
}

TEST_F(TradePanelTest, BanksOfTheLoginShowMaskedAccountNumbers) {
  tradeLibrary.Table().QueryBank = [] {
    CZentrikTransferBankField bank{};
    std::strcpy(bank.BankId, "1");
    std::strcpy(bank.BankName, plat::Utf8ToGbk("模拟银行").c_str());
    std::strcpy(bank.BankKey2, "6222021234567890");
    // The list arrives as one event per bank, followed by an event with 0 that ends it. That 0 is
    // no block and must not be handed back, which the badFrees check below covers.
    g->Post(23, plat::LPARAM(g->Block(&bank, sizeof bank)));
    g->Post(23, 0);
    return 0;
  };
  tradeLibrary.Table().QueryFutureToBankLimit = [](void*, void*) {
    const std::int32_t minimum = 20000;
    g->Post(36, plat::LPARAM(g->Block(&minimum, sizeof minimum)));
    return 0;
  };
  lib.loginFlags = "00";
  WalkToTrading();
  EXPECT_EQ(panel->State(), kStateTrading);
  // Of the 16 digits the first 12 become stars and the last 4 stay readable. The name is GBK in
  // the record and must have been converted for the list.
  EXPECT_EQ(panel->BankEvents().page.items, std::vector<std::string>{"模拟银行 ************7890"});
  EXPECT_EQ(panel->BankPage().minimumBalance, 20000);
  EXPECT_EQ(lib.badFrees, 0);
  EXPECT_TRUE(lib.outstanding.empty());
}

}  // namespace
}  // namespace zenterm
