#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFontInfo>
#include <QLineEdit>
#include <QTest>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QWidget>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "analysis/controls/xp_check.h"
#include "analysis/controls/xp_tabs.h"
#include "analysis/core/tests/market_fixture.h"
#include "analysis/core/user_settings.h"
#include "analysis/core/zen_messages.h"
#include "analysis/trading/tests/helpers/record_pool.h"
#include "analysis/controls/xp_button.h"
#include "analysis/controls/xp_edits.h"
#include "analysis/controls/xp_list_view.h"
#include "analysis/trading/column_width_dialog.h"
#include "analysis/trading/condition_list.h"
#include "analysis/trading/contract_table.h"
#include "analysis/trading/trade_library.h"
#include "analysis/trading/trade_adapter.h"
#include "analysis/trading/trade_bank_page.h"
#include "analysis/trading/trade_condition_stops.h"
#include "analysis/trading/trade_navigation.h"
#include "analysis/trading/trade_order_entry.h"
#include "analysis/core/app_context.h"
#include "analysis/trading/trade_library.h"
#include "analysis/trading/trade_panel.h"
#include "analysis/trading/trade_parameters.h"
#include "analysis/trading/trade_params_dialog.h"
#include "analysis/trading/trade_session_flow.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "platform/modal_form.h"
#include "platform/profile.h"
#include "platform/shell_open.h"
#include "platform/testing/msgbox_recorder.h"
#include "platform/testing/test_support.h"
#include "platform/text.h"

namespace zenterm {
namespace {

// ---- A fake trading library: posts its events to the host window as the real one does, hands
// out records from a small pool and notes what the host asked of it.
struct FakeLibrary : testing::RecordPool {
  plat::HWND window = 0;
  std::uint32_t generation = 7;
  std::vector<std::string> calls;
  std::string lastInvestor, lastPassword;
  std::string loginFlags = "10";   // the login block's two status characters
  std::string customerFile;
  std::string statementFile;
  int initializeResult = 0;
  std::string servers = "电信站点,网通站点,备用站点";

  void Post(std::uint32_t code, plat::LPARAM l, std::uint32_t status = 0) {
    const std::uint64_t w = code | (std::uint64_t(status) << 16) | (std::uint64_t(generation) << 32);
    plat::PostMessage(window, WM_TRADE_EVENT, plat::WPARAM(w), l);
  }
};
FakeLibrary* g = nullptr;

int Version() { return 17; }
int Name(char* out) {
  std::strcpy(out, "Quorix");
  return 7;
}
int ShortName(std::uint32_t* cell) {
  if (cell) std::memcpy(cell, "QX\0\0", 4);
  return 2;
}
std::vector<std::string> ServerNames() {
  std::vector<std::string> names;
  std::string s = g->servers;
  for (std::size_t p; !s.empty(); s = p == std::string::npos ? "" : s.substr(p + 1)) {
    p = s.find(',');
    names.push_back(s.substr(0, p));
  }
  return names;
}
int ServerCount() { return int(ServerNames().size()); }
int ServerName(int i, char* out, int size) {
  const auto names = ServerNames();
  const std::string gbk = i < int(names.size()) ? plat::Utf8ToGbk(names[i]) : "";
  std::snprintf(out, size, "%s", gbk.c_str());
  return int(gbk.size());
}
int Initialize(std::uintptr_t window, std::uint32_t, int server, const char* investor, const char* password,
               const char*) {
  g->calls.push_back("TradeInitialize " + std::to_string(server));
  g->lastInvestor = investor;
  g->lastPassword = password;
  if (g->initializeResult != 0) return g->initializeResult;
  g->window = window;
  ++g->generation;
  // The login block, as the library posts it once the back end has answered.
  char login[512] = {};
  login[0] = g->loginFlags[0];
  login[1] = g->loginFlags[1];
  std::snprintf(login + 32, 480, "%s", g->customerFile.c_str());
  g->Post(9, plat::LPARAM(g->Block(login, sizeof login)));
  return 0;
}
int Finalize() {
  g->calls.push_back("TradeFinalize");
  return 0;
}
void Free(void* record) { g->Free(record); }
int TradeDate(char* out) {
  std::strcpy(out, "20261218");
  return 0;
}
int Investor(char* name, char* investor, char* password) {
  if (name) std::strcpy(name, plat::Utf8ToGbk("模拟客户").c_str());
  if (investor) std::strcpy(investor, "8001");
  if (password) std::strcpy(password, g->lastPassword.c_str());
  return 0;
}
int Settlement(const char* date, int kind, int wait) {
  g->calls.push_back("QuerySettlementInfo '" + std::string(date) + "' " + std::to_string(kind) + " " +
                     std::to_string(wait));
  g->Post(4, plat::LPARAM(g->Text(g->statementFile)));
  return 0;
}
int Confirm() {
  g->calls.push_back("SettlementInfoConfirm");
  g->Post(5, 0);
  return 0;
}
int Contracts() {
  g->calls.push_back("QueryContract");
  for (const char* code : {"CF1601", "TA1601", "XX9999"}) {
    CZentrikContractField c{};
    std::strcpy(c.ContractCode, code);
    std::strcpy(c.ExchangeCode, "CZCE");
    c.VolumeMultiple = 5;
    c.PriceTick = 1;
    c.Valid = 1;
    g->Post(8, plat::LPARAM(g->Block(&c, sizeof c)));
  }
  g->Post(8, 0);
  return 0;
}
int Orders(int) {
  g->calls.push_back("QueryOrder");
  g->Post(13, 0);
  return 0;
}
int Trades(const char*, const char*, int) {
  g->calls.push_back("QueryTrade");
  g->Post(12, 0);
  return 0;
}
int Positions(int) {
  g->calls.push_back("QueryInvestorPosition");
  g->Post(11, 0);
  return 0;
}
int Notice() {
  g->calls.push_back("QueryBrokerNotice");
  g->Post(28, 0, 4);   // not supported
  return 0;
}
int Banks() {
  g->calls.push_back("QueryBank");
  g->Post(23, 0);
  return 0;
}
int Limit(void*, void*) {
  g->calls.push_back("QueryFutureToBankLimit");
  g->Post(36, 0, 4);   // not supported
  return 0;
}
int Zero() { return 0; }

void InstallFakeLibrary(TradeLibrary& library) {
  TradeAdapterTable& t = library.Table();
  t.GetTraderDllVersion = Version;
  t.GetNameOfTradeSystem = Name;
  t.GetShortNameOfTradeSystem = ShortName;
  t.GetServerCount = ServerCount;
  t.GetServerName = ServerName;
  t.TradeInitialize = Initialize;
  t.TradeFinalize = Finalize;
  t.TraderDllFree = Free;
  t.GetTradeDate = TradeDate;
  t.GetInvestor = Investor;
  t.QueryMoneyHistory = [](const char*, const char*) { return 0; };
  t.QuerySettlementInfo = Settlement;
  t.SettlementInfoConfirm = Confirm;
  t.QueryContract = Contracts;
  t.QueryMaxOrderVolume = [](const char*, const char*, double, int, int, int) { return 0; };
  t.OrderInsert = [](const char*, const char*, double, int, int, int, int, char*, int, char*, int) { return 0; };
  t.OrderAction = [](const CZentrikOrderField*, const char*) { return 0; };
  t.QueryTradeStatistics = [](void*, void*) { return 0; };
  t.QueryTradingAccount = [](const char*, int) { return 0; };
  t.QueryInvestorPosition = Positions;
  t.QuerySinglePosition = [](const char*, int, int, int) { return 0; };
  t.QueryTrade = Trades;
  t.QueryOrder = Orders;
  t.QuerySingleOrder = [](void*) { return 0; };
  t.ChangePassword = [](int, const char*, const char*) { return 0; };
  t.ProcessCloseToday = [](const char*) { return 0; };
  t.QueryInvestorPositionDetail = Zero;
  t.QueryBrokerNotice = Notice;
  t.QueryBank = Banks;
  t.QueryFutureToBankLimit = Limit;
}

// The frame: a message-only window that hands the trading messages to the panel.
class FakeHost : public TradePanelHost, public plat::MessageWindow {
 public:
  FakeHost() { Create(); }
  plat::LRESULT WndProc(plat::HWND h, plat::UINT msg, plat::WPARAM w, plat::LPARAM l) override {
    if (msg == WM_TRADE_EVENT && panel) panel->TradeEventDispatcher(w, l);
    else if (msg == WM_FOCUS_CHECK && panel) panel->FocusCheck(l);
    else return plat::DefWindowProc(h, msg, w, l);
    return 0;
  }
  plat::HWND FrameWindow() const override { return Handle(); }
  QWidget* FrameWidget() const override { return nullptr; }
  void DockPanel(QWidget*, bool) override {}
  void RelayoutFrame() override {}
  bool TradeButtonDown() const override { return buttonDown; }
  void PressTradeButton() override {
    buttonDown = !buttonDown;
    log.push_back("PressTradeButton");
  }
  void ReleaseTradeButton() override {
    buttonDown = false;
    log.push_back("release");
  }
  void SetApplicationTitle(std::string_view utf8) override { title = utf8; }
  int DockedHeight() const override { return 214; }
  void SetTradeInstrument(const STKPTR&) override {}
  void ShowInstrument(const STKPTR&) override {}
  void ShowMessageOfKind(char, std::string_view) override {}
  InputState& Input() override { return input; }

  InputState input;
  TTradePanel* panel = nullptr;
  bool buttonDown = true;
  std::string title;
  std::vector<std::string> log;
};

class TradePanelTest : public testing::DataRootFixture {
 protected:
  void SetUp() override {
    DataRootFixture::SetUp();
    StartWithMarkets();
    g = &lib;
    tradeLibrary.Clear();
    InstallFakeLibrary(tradeLibrary);
    lib.window = host.Handle();
    lib.customerFile = tmp.path() + "customer.txt";
    lib.statementFile = tmp.path() + "settle.tmp";
    ASSERT_TRUE(plat::WriteFileAtomic(lib.customerFile, plat::Utf8ToGbk("尊敬的客户：欢迎。")));
    ASSERT_TRUE(plat::WriteFileAtomic(lib.statementFile, plat::Utf8ToGbk("结算单：资金 1000000.00")));
    // The account folder and its trade-log folder, as the library makes them at its first login.
    ASSERT_TRUE(plat::MakeDirs(Context().Settings().userFolder + "8001/tradelog"));
    panel = std::make_unique<TTradePanel>(host, tradeLibrary);
    host.panel = panel.get();
    panel->InitTradePanel(0);
    panel->Widget()->resize(800, 240);
  }
  void TearDown() override {
    host.panel = nullptr;
    panel.reset();
    plat::ProcessMessages();
    lib.ReleaseOutstanding();
    tradeLibrary.Clear();
    tradeLibrary.Contracts().Release();
    g = nullptr;
    DataRootFixture::TearDown();
  }
  void Pump() {
    for (int i = 0; i < 40; ++i) plat::ProcessMessages();
  }
  void TypeLogin(const char* account, const char* password) {
    panel->OrderEntry().SetText(TradeCtl::XPEdit4, account);
    for (const char* p = password; *p; ++p) PressDigit(*p - '0');
  }
  void PressDigit(int digit) {
    const std::string digits = panel->LoginPage().KeypadDigits();
    panel->LoginPage().PasswordEntered();
    panel->LoginPage().PressKeypadButton(int(digits.find(char('0' + digit))));
  }
  bool Called(const std::string& prefix) const {
    return std::any_of(lib.calls.begin(), lib.calls.end(), [&](const std::string& c) { return c.rfind(prefix, 0) == 0; });
  }
  // Logs in and answers the message page's steps until the panel reaches the trading tab.
  void WalkToTrading() {
    TypeLogin("8001", "123456");
    panel->LoginPage().PressLogin();
    Pump();
    ASSERT_EQ(panel->State(), kStateCustomerText);
    panel->LoginPage().PressNextStep();   // customer text seen
    Pump();
    if (panel->State() == kStateStatement) {
      panel->LoginPage().PressNextStep();   // statement confirmed
      Pump();
    }
  }

  FakeLibrary lib;
  FakeHost host;
  TradeLibrary tradeLibrary{Context().Settings(), Context().Markets()};  // the library the panel binds
  std::unique_ptr<TTradePanel> panel;
  plat::testing::MessageBoxRecorder boxes;
};

// ---- Layout of the panel

TEST(TradePanelLayout, OrderPanelAndPagesStandWhereTheStateWantsThem) {
  struct Case {
    const char* what;
    TradeLayoutInput in;
    int orderWidth, orderHeight;
  };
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
  for (int state : {6, 10, 11, 18, 19}) EXPECT_FALSE(ComputeTradeLayout(input(state, 800, 240, true)).changed) << state;
}

TEST(TradePanelLayout, FloatingFrameAnswersItsHitCodes) {
  struct Case {
    int x, y, code;
  };
  const Case cases[] = {{1, 1, 13}, {150, 1, 12}, {298, 1, 14}, {1, 150, 10}, {298, 150, 11},
                        {150, 10, 2}, {150, 150, 1}, {1, 298, 16}, {150, 298, 15}, {298, 298, 17}};
  for (const Case& c : cases) EXPECT_EQ(TradePanelHitTest(c.x, c.y, 300, 300, false), c.code) << c.x << "," << c.y;
  EXPECT_EQ(TradePanelHitTest(1, 1, 300, 300, true), 1);
}

TEST(TradePanelKeypad, EveryResetDrawsAPermutationAfresh) {
  std::set<std::array<int, 10>> seen;
  for (int i = 0; i < 5; ++i) {
    std::array<int, 10> order = ShuffleKeypad();
    seen.insert(order);
    std::sort(order.begin(), order.end());
    EXPECT_EQ(order, (std::array<int, 10>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  }
  EXPECT_GT(seen.size(), 1u);
}

// ---- The account's options

// One price-triggered buy of CF1601 kept in the demo account's DEALLIST.SET from an earlier day.
bool KeepConditionOrder(const std::string& userFolder) {
  ConditionOrder o{};
  std::strcpy(o.ContractCode, "CF1601");
  o.Direction = '0';
  o.OffsetFlag = '0';
  o.HedgeFlag = '1';
  o.TickCount = 1;
  o.PriceMode = 1;
  o.Volume = 2;
  o.TimeOut = -1;
  o.TriggerPrice = 3000;
  std::string file = "ZKDL14";
  file.append(reinterpret_cast<const char*>(&o), 104);
  return plat::WriteFileAtomic(userFolder + "8001/DEALLIST.SET", file);
}

TEST_F(TradePanelTest, AccountOptionsTakeTheirFallbacksAndLimits) {
  const std::string account = tmp.path() + "acct.ini", program = tmp.path() + "prog.ini";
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
  for (auto [text, share] : {std::pair{"900000", 706977}, {"100", 293023}, {"x", 293023}, {"500000", 500000}})
    EXPECT_EQ(ClampPositionShare(text), share) << text;
}

TEST_F(TradePanelTest, ResetFillsTheLoginPageFromTheLibraryAndTheUserFile) {
  EXPECT_EQ(panel->LoginPage().ServerCount(), 3);
  EXPECT_EQ(panel->LoginPage().SelectedServer(), 0);
  EXPECT_EQ(panel->LoginPage().StatusText(), "电信、网通用户请分别登录电信、网通站点。");
  EXPECT_EQ(panel->BankPage().notice, "请使用Quorix网上交易软件的银期转帐功能。");
  for (const char* server : {"5", "-1", "2"}) {
    ASSERT_TRUE(plat::IniWriteString(Context().Settings().userFolder + "Consign.ini", "QX", "server", server));
    panel->InitTradePanel(0);
    EXPECT_EQ(panel->LoginPage().SelectedServer(), std::string(server) == "2" ? 2 : 0) << server;
  }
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
  for (int i = 0; i < 47; ++i) PressDigit(i % 10);
  lib.initializeResult = 0x7FFFFFFC;
  panel->LoginPage().PressLogin();
  EXPECT_EQ(lib.lastPassword.size(), 47u);
  EXPECT_EQ(lib.lastPassword.substr(0, 12), "012345678901");
  EXPECT_EQ(panel->LoginPage().StatusText(), "登录失败。");
  EXPECT_TRUE(panel->LoginPage().FieldsEnabled());
  const std::string user = Context().Settings().userFolder + "Consign.ini";
  if (const auto bytes = plat::ReadFileBytes(user)) EXPECT_EQ(bytes->find("0123456789"), std::string::npos);
  // The next reset shows an empty account.
  panel->InitTradePanel(0);
  EXPECT_EQ(panel->OrderEntry().Text(TradeCtl::XPEdit4), "");
}

// A field longer than the login carries is refused with a word, never cut into another account
// or password.
TEST_F(TradePanelTest, LoginRefusesAnOverlongAccountOrPasswordWithoutCallingTheLibrary) {
  panel->OrderEntry().SetText(TradeCtl::XPEdit4, std::string(16, '8'));
  for (int i = 0; i < 6; ++i) PressDigit(i);
  panel->LoginPage().PressLogin();
  EXPECT_EQ(panel->LoginPage().StatusText(), "登录失败。客户号过长，请重新填写。");
  EXPECT_FALSE(Called("TradeInitialize"));
  EXPECT_EQ(panel->OrderEntry().Text(TradeCtl::XPEdit4), std::string(16, '8')) << "the field keeps what was pasted";

  panel->OrderEntry().SetText(TradeCtl::XPEdit4, "8001");
  for (int i = 0; i < 48; ++i) PressDigit(i % 10);
  panel->LoginPage().PressLogin();
  EXPECT_EQ(panel->LoginPage().StatusText(), "登录失败。交易密码过长，请重新填写。");
  EXPECT_FALSE(Called("TradeInitialize"));
  EXPECT_TRUE(panel->LoginPage().FieldsEnabled());
}

// The remembered account changes only with a login that succeeds.
TEST_F(TradePanelTest, OnlyASuccessfulLoginReplacesTheRememberedAccount) {
  const std::string user = Context().Settings().userFolder + "Consign.ini";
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
  EXPECT_EQ(panel->LoginPage().StatusText(), "正在连接服务器...");
  EXPECT_FALSE(panel->LoginPage().FieldsEnabled());
  Pump();
  EXPECT_EQ(panel->State(), kStateCustomerText);
  EXPECT_EQ(panel->LoginPage().MessageText(), "尊敬的客户：欢迎。");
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

  panel->LoginPage().PressNextStep();
  Pump();
  EXPECT_TRUE(Called("SettlementInfoConfirm"));
  EXPECT_EQ(panel->State(), kStateTrading);
  EXPECT_EQ(tradeLibrary.Contracts().Count(), 2);   // XX9999 is unknown to market 3
  EXPECT_TRUE(panel->Session().AutoOrders());
  // The day's full trade log tells of the login and of the automatic orders switched on.
  const auto log = plat::ReadFileBytes(Context().Settings().userFolder + "8001/tradelog/20261218tradere" + "c.txt");
  ASSERT_TRUE(log);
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
  for (const char* flags : {"00", "11"}) {
    lib.calls.clear();
    lib.loginFlags = flags;
    WalkToTrading();
    EXPECT_FALSE(Called("QuerySettlementInfo")) << flags;
    EXPECT_FALSE(Called("SettlementInfoConfirm")) << flags;
    EXPECT_EQ(panel->State(), kStateTrading) << flags;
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
  auto* text = panel->Widget()->findChild<QTextBrowser*>("XPRichEdit1");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(panel->LoginPage().MessageText(), "尊敬的客户：\n欢迎。");
  EXPECT_FALSE(QFontInfo(text->font()).fixedPitch());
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
  EXPECT_EQ(panel->LoginPage().MessageText(), "经纪公司说明 <见 www.example.com/a?b=1&c>");
  EXPECT_EQ(panel->LoginPage().MessageLinks(), (std::vector<std::string>{"http://www.example.com/a?b=1&c"}));
  EXPECT_EQ(panel->LoginPage().NextStepCaption(), "认可");
  EXPECT_EQ(panel->LoginPage().ExitCaption(), "不认可");
  panel->LoginPage().PressNextStep();
  EXPECT_EQ(panel->LoginPage().NextStepCaption(), "确认");
  Pump();
  EXPECT_EQ(panel->State(), kStateTrading);
}

TEST_F(TradePanelTest, FailedStepsEndTheSessionWithTheirText) {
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
  cfmmcQueries = 0;
  tradeLibrary.Table().QueryCFMMC = [] { return ++cfmmcQueries, 0; };
  const std::string account = Context().Settings().userFolder + "8001/";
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
  EXPECT_EQ(lib.freed - before, 46 - 7 - unhandled);
  EXPECT_EQ(lib.badFrees, 0);

  // The host's own fill record (status 1 of event 22) is not handed back; neither is a value.
  char fill[512] = {};
  void* own = lib.Block(fill, sizeof fill);
  lib.Post(22, plat::LPARAM(own), 1);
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
  --lib.generation;   // an earlier login's block
  lib.Post(13, plat::LPARAM(lib.Block(record, sizeof record)));
  ++lib.generation;
  Pump();
  EXPECT_EQ(lib.freed, freed);
  EXPECT_EQ(lib.outstanding.size(), 1u);

  tradeLibrary.Table().GetTraderDllVersion = nullptr;
  lib.Post(2, -1);
  Pump();
  EXPECT_EQ(panel->Session().LinkState(), 0);
}

TEST_F(TradePanelTest, ConnectionLossWarnsOncePerDayAndComingBackQueriesAgain) {
  lib.loginFlags = "00";
  WalkToTrading();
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
  lib.Post(2, -1);
  Pump();
  EXPECT_EQ(boxes.count(), 2u);

  // Before the login sequence ends the connection state changes nothing but the refresh mark.
  lib.calls.clear();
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
  host.buttonDown = false;
  lib.Post(30, 0);
  Pump();
  EXPECT_EQ(panel->State(), kStateTrading);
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
    panel->SessionTables().scripts.RemoveAll();
    for (int i = 0; i < c.scripts; ++i) panel->SessionTables().scripts.Add(OrderScript{});
    panel->SetState(kStateScripts);
    panel->Session().SetReturnState(c.saved);
    if (c.answer) boxes.Answer(c.answer);
    panel->LoginPage().PressNextStep();
    EXPECT_EQ(panel->State(), c.state) << c.saved << " " << c.scripts;
    EXPECT_EQ(panel->SessionTables().scripts.GetCount(), c.scriptsLeft);
  }
}

TEST_F(TradePanelTest, KeypadHidesWhenTheFocusLeavesThePasswordAndItsButtons) {
  panel->LoginPage().PasswordEntered();
  EXPECT_TRUE(panel->LoginPage().KeypadShown());
  panel->FocusCheck(plat::LPARAM(panel->OrderEntry().Control(TradeCtl::XPEdit5)));
  EXPECT_FALSE(panel->LoginPage().KeypadShown());
}

// ---- Banks and the margin-monitoring centre

TEST_F(TradePanelTest, WithoutBankQueriesTheLoginEndsOnTheReviewPageOrTheFirstTab) {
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
  EXPECT_EQ(panel->BankEvents().page.items, std::vector<std::string>{"模拟银行 ************7890"});
  EXPECT_EQ(panel->BankPage().minimumBalance, 20000);
  EXPECT_EQ(lib.badFrees, 0);
  EXPECT_TRUE(lib.outstanding.empty());
}

TEST_F(TradePanelTest, CentreSiteOpensOncePerTradeDateWithAnEncodedAddress) {
  std::vector<std::string> opened;
  plat::testhooks::SetDesktopOpener([&](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  tradeLibrary.Table().QueryCFMMC = [] {
    CZentrikCfmmcField account{};
    std::strcpy(account.CompanyId, "0001");
    std::strcpy(account.UserId, "8001");
    account.KeyId = 3;
    std::strcpy(account.Password, "a b&c");
    g->Post(35, plat::LPARAM(g->Block(&account, sizeof account)));
    return 0;
  };
  ASSERT_TRUE(plat::IniWriteString(Root() + "CFG/Consign.ini", "UI", "CFMMCSite", "https://centre.test"));
  lib.loginFlags = "00";
  for (int login = 0; login < 2; ++login) {
    WalkToTrading();
    boxes.Answer(plat::IDYES);
    panel->OnTradeCloseClick(true);
  }
  plat::testhooks::SetDesktopOpener(nullptr);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], "https://centre.test/loginByKey.do?companyID=0001&userid=8001&keyid=3&passwd=a%20b%26c");
}

TEST_F(TradePanelTest, OptionsDialogSavesIntoTheAccountAndThePanelsSettings) {
  lib.loginFlags = "00";
  WalkToTrading();
  int tab = -1;
  bool pendingShown = true;
  const auto previous = plat::SetModalFormResponder([&](QDialog& form) {
    auto& dialog = static_cast<TOptionDlg&>(form);
    tab = dialog.XPTabControl1->TabIndex();
    pendingShown = !dialog.XPCheckBoxAutopending3->isHidden();
    dialog.XPCheckBox14->SetChecked(false);   // the main order panel instead of the simple one
    dialog.Accept();
    return plat::mrOk;
  });
  EXPECT_EQ(panel->Parameters().Show(1), plat::mrOk);
  plat::SetModalFormResponder(previous);
  EXPECT_EQ(tab, 1);
  EXPECT_FALSE(pendingShown);   // a library of the second kind has no automatic pending orders
  EXPECT_EQ(panel->SessionOptions().SimpleUI, 0);
  EXPECT_EQ(plat::IniGetString(Context().Settings().userFolder + "8001/Consign.ini", "Script", "SimpleUI", ""), "0");
}

// A library of the first kind turns stopped orders outside trading hours into pending ones;
// clearing that choice in the dialog holds for the automatic orders of the session at once.
TEST_F(TradePanelTest, ThePendingChoiceOfTheDialogHoldsForTheAutomaticOrdersAtOnce) {
  tradeLibrary.Table().GetShortNameOfTradeSystem = [](std::uint32_t* cell) {
    if (cell) std::memcpy(cell, "QX\0\0", 4);
    return 1;
  };
  lib.loginFlags = "00";
  WalkToTrading();
  ASSERT_TRUE(panel->Scripts().ScriptSettings().autopending3);
  const auto previous = plat::SetModalFormResponder([&](QDialog& form) {
    auto& dialog = static_cast<TOptionDlg&>(form);
    dialog.XPCheckBoxAutopending3->SetChecked(false);
    dialog.Accept();
    return plat::mrOk;
  });
  bool allow = true;
  panel->OrderEntry().TreeNodeChanging(7, allow);   // 参数设置
  plat::SetModalFormResponder(previous);
  EXPECT_FALSE(panel->Scripts().ScriptSettings().autopending3);
}

// 启用下单工具栏 cleared in the dialog while the panel floats on the query tab: the bar goes at once.
TEST_F(TradePanelTest, TheQuickOrderBarFollowsTheDialogAtOnce) {
  lib.loginFlags = "00";
  WalkToTrading();
  panel->Parameters().Options().QuickDeal = 1;
  panel->OnTradeFloatClick(true);
  panel->Navigation().SwitchTo(5);   // F6 查询
  panel->OrderEntry().Panels();       // as the next quote does
  auto* bar = panel->Widget()->findChild<QWidget*>("PanelQuickDeal");
  ASSERT_NE(bar, nullptr);
  ASSERT_FALSE(bar->isHidden());
  const auto previous = plat::SetModalFormResponder([&](QDialog& form) {
    auto& dialog = static_cast<TOptionDlg&>(form);
    dialog.XPCheckBox17->SetChecked(false);
    dialog.Accept();
    return plat::mrOk;
  });
  bool allow = true;
  panel->OrderEntry().TreeNodeChanging(7, allow);   // 参数设置
  plat::SetModalFormResponder(previous);
  EXPECT_TRUE(bar->isHidden());
}

// Closing the parameters dialog with 键盘下单 newly on for the main panel while 一键下单 is ticked
// warns that one key now sends an order; otherwise nothing is said.
TEST_F(TradePanelTest, KeyboardOrderingTurnedOnBesideOneClickOrderingWarns) {
  struct Case {
    int simpleBefore, keysBefore;
    bool oneClick;
    int simpleAfter, keysAfter;
    bool warned;
  };
  const Case cases[] = {
      {0, 0, true, 0, 1, true},  {1, 1, true, 0, 1, true},   {0, 0, false, 0, 1, false},
      {0, 1, true, 0, 1, false}, {0, 0, true, 1, 1, false},  {0, 0, true, 0, 0, false},
  };
  lib.loginFlags = "00";
  WalkToTrading();
  ASSERT_EQ(panel->State(), kStateTrading);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(&c - cases));
    panel->Parameters().Options().SimpleUI = c.simpleBefore;
    panel->Parameters().Options().KeyboardOp = c.keysBefore;
    panel->Parameters().Options().ExpressOrder = c.oneClick ? 1 : 0;
    panel->OrderEntry().Panels().express = c.oneClick;
    const auto previous = plat::SetModalFormResponder([&](QDialog& form) {
      auto& dialog = static_cast<TOptionDlg&>(form);
      dialog.XPCheckBox14->SetChecked(c.simpleAfter != 0);
      dialog.XPCheckBox9->SetChecked(c.keysAfter != 0);
      dialog.Accept();
      return plat::mrOk;
    });
    const std::size_t before = boxes.count();
    bool allow = true;
    panel->OrderEntry().TreeNodeChanging(7, allow);   // 参数设置
    plat::SetModalFormResponder(previous);
    ASSERT_EQ(panel->SessionOptions().KeyboardOp, c.keysAfter);
    std::vector<std::string> said;
    for (std::size_t i = before; i < boxes.count(); ++i) said.push_back(boxes.shown()[i].text);
    if (c.warned)
      EXPECT_EQ(said, std::vector<std::string>{"您已同时启用“键盘下单”和“一键下单”。当下单区域激活时，按下“1”至“6”中任一按键委托将立即发出。  "});
    else
      EXPECT_TRUE(said.empty()) << said.front();
  }
}

// Switching order panels in the parameters dialog carries the contract: the simple panel takes
// the main panel's and is reset as 复位 does; the main panel takes the panels' contract with its
// default volume, no price of its own and a limit order. The parameters reach the trade log
// whichever button closed the dialog.
TEST_F(TradePanelTest, SwitchingOrderPanelsCarriesTheContractAndTheParametersAreLogged) {
  lib.loginFlags = "00";
  WalkToTrading();
  ASSERT_EQ(panel->State(), kStateTrading);
  auto logged = [&] {
    const std::string text = plat::GbkToUtf8(plat::ReadFileBytes(Context().Settings().userFolder + "8001/tradelog/" +
                                                                  tradeLibrary.TradeDate() + "traderes.txt").value_or(""));
    int n = 0;
    for (std::size_t at = text.find("当前参数设置:"); at != std::string::npos; at = text.find("当前参数设置:", at + 1)) ++n;
    return n;
  };
  auto runDialog = [&](int simpleAfter, int result) {
    const auto previous = plat::SetModalFormResponder([&](QDialog& form) {
      auto& dialog = static_cast<TOptionDlg&>(form);
      dialog.XPCheckBox14->SetChecked(simpleAfter != 0);
      if (result == plat::mrOk) dialog.Accept();
      return result;
    });
    bool allow = true;
    panel->OrderEntry().TreeNodeChanging(7, allow);   // 参数设置
    plat::SetModalFormResponder(previous);
  };
  ITradingKeys& keys = panel->OrderEntry();
  panel->Parameters().Options().SimpleUI = 0;
  keys.SetText(TradeCtl::ComboBox1, "CF1601");
  panel->OrderEntry().MainContractLeft(true);
  keys.SetText(TradeCtl::XPEdit1, "7");
  // The simple panel as it was left before.
  OrderPanel& orders = panel->OrderEntry().Panels();
  orders.simple.offsetChoice = 1;
  orders.simple.orderType = 1;
  keys.SetText(TradeCtl::XPEdit1001, "9");
  keys.SetText(TradeCtl::XPEdit1002, "12000");
  const int first = logged();
  runDialog(0, plat::mrCancel);
  EXPECT_EQ(logged(), first + 1) << "取消 logs them as well";

  runDialog(1, plat::mrOk);
  ASSERT_EQ(panel->SessionOptions().SimpleUI, 1);
  EXPECT_EQ(logged(), first + 2);
  const std::string volume = std::to_string(DefaultOrderVolume(tradeLibrary.FindContract("CF1601")));
  auto* simpleBox = panel->Widget()->findChild<QComboBox*>("ComboBox1001");
  ASSERT_NE(simpleBox, nullptr);
  EXPECT_EQ(simpleBox->currentText().toStdString(), "CF1601");
  EXPECT_EQ(keys.Text(TradeCtl::XPEdit1001), volume);
  EXPECT_EQ(keys.Text(TradeCtl::XPEdit1002), "当前价") << "复位 leaves the price to the quote";
  EXPECT_EQ(orders.simple.offsetChoice, 0);
  EXPECT_EQ(orders.simple.orderType, 0);
  EXPECT_EQ(keys.Text(TradeCtl::XPComboBox8), "CF1601");
  EXPECT_EQ(keys.Text(TradeCtl::XPEdit12), volume) << "the strip follows the simple panel";

  keys.SetText(TradeCtl::ComboBox1, "TA1601");
  keys.SetText(TradeCtl::XPEdit1, "5");
  keys.SetText(TradeCtl::XPEdit2, "12345");
  orders.main.orderType = 1;
  orders.main.priceEnabled = false;
  runDialog(0, plat::mrOk);
  ASSERT_EQ(panel->SessionOptions().SimpleUI, 0);
  auto* mainBox = panel->Widget()->findChild<QComboBox*>("ComboBox1");
  ASSERT_NE(mainBox, nullptr);
  EXPECT_EQ(mainBox->currentText().toStdString(), "CF1601");
  EXPECT_EQ(keys.Text(TradeCtl::XPEdit1), volume);
  EXPECT_NE(keys.Text(TradeCtl::XPEdit2), "12345");
  EXPECT_EQ(orders.main.orderType, 0);
  EXPECT_TRUE(orders.main.priceEnabled);
  EXPECT_EQ(keys.Text(TradeCtl::XPComboBox8), "CF1601");
  EXPECT_EQ(keys.Text(TradeCtl::XPEdit12), volume);
  EXPECT_EQ(logged(), first + 3);
}

// The lists take the account's column widths at login; 设置 of the parameters dialog edits them
// in place: 确定 shows and saves them, 取消 leaves lists and file alone, 恢复默认值 brings back the
// program-wide defaults.
TEST_F(TradePanelTest, ColumnWidthsComeFromTheAccountAndTheDialogEditsThem) {
  const std::string file = Context().Settings().userFolder + "8001/Tradecol.ini";
  ASSERT_TRUE(plat::WriteFileAtomic(file, "[position]\r\np2=50\r\n"));
  lib.loginFlags = "00";
  WalkToTrading();
  ASSERT_EQ(panel->State(), kStateTrading);
  TXPListView& positions = panel->ListsPart().Views().XPListView3();
  EXPECT_EQ(positions.Column(6)->Width(), 50) << "持仓均价 from the account's file";
  EXPECT_EQ(positions.Column(9)->Width(), 72);
  EXPECT_EQ(panel->ListsPart().Views().XPListView1().Column(5)->Width(), 42);

  // One run of the parameters dialog whose 设置 runs the column dialog through act.
  auto run = [&](const std::function<int(TSetPositionColDlg&)>& act) {
    const auto previous = plat::SetModalFormResponder([&](QDialog& form) {
      if (auto* columns = dynamic_cast<TSetPositionColDlg*>(&form)) return act(*columns);
      auto* set = form.findChild<TXPButton*>("XPButtonSetcol");
      EXPECT_TRUE(set && set->isEnabled());
      if (set) set->Perform(plat::BM_CLICK, 0, 0);
      return int{plat::mrCancel};
    });
    bool allow = true;
    panel->OrderEntry().TreeNodeChanging(7, allow);   // 参数设置
    plat::SetModalFormResponder(previous);
  };
  // Types a width into the 宽度 cell of a row of the 持仓 tab, pressed with the mouse.
  auto type = [](TSetPositionColDlg& d, int row, const char* width) {
    d.XPTabControl1->setCurrentIndex(2);
    QTreeWidget* tree = d.XPListView1->Tree();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                      tree->visualRect(tree->model()->index(row, 0)).center());
    EXPECT_FALSE(d.Editing()) << "the caption column opens no editor";
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                      tree->visualRect(tree->model()->index(row, 1)).center());
    EXPECT_TRUE(d.Editing());
    QTest::keyClicks(d.XPEdit1->Editor(), width);
  };
  run([&](TSetPositionColDlg& d) {
    EXPECT_EQ(d.XPListView1->Item(0)->SubItem(0), "78") << "the orders tab first";
    type(d, 6, "76");
    d.XPButton1->Perform(plat::BM_CLICK, 0, 0);   // 确定
    return int{plat::mrOk};
  });
  EXPECT_EQ(positions.Column(6)->Width(), 76);
  EXPECT_EQ(plat::IniGetString(file, "position", "p2", ""), "76");
  EXPECT_EQ(plat::IniGetString(file, "order", "ov", ""), "42");

  run([&](TSetPositionColDlg& d) {
    type(d, 7, "10");
    d.XPButton2->Perform(plat::BM_CLICK, 0, 0);   // 取消
    return int{plat::mrCancel};
  });
  EXPECT_EQ(positions.Column(7)->Width(), 116);
  EXPECT_EQ(plat::IniGetString(file, "position", "p3", ""), "116");

  ASSERT_TRUE(plat::WriteFileAtomic(Root() + "CFG/Tradecol.ini", "[position]\r\np2=33\r\n"));
  run([&](TSetPositionColDlg& d) {
    d.XPButton3->Perform(plat::BM_CLICK, 0, 0);   // 恢复默认值
    EXPECT_EQ(d.XPListView1->Item(5)->SubItem(0), "46") << "the orders' 委手 as restored";
    d.XPButton1->Perform(plat::BM_CLICK, 0, 0);
    return int{plat::mrOk};
  });
  EXPECT_EQ(positions.Column(6)->Width(), 33);
  EXPECT_EQ(panel->ListsPart().Views().XPListView1().Column(5)->Width(), 46);
  EXPECT_EQ(plat::IniGetString(file, "position", "p2", ""), "33");
}

TEST_F(TradePanelTest, ConditionOrdersLeftFromBeforeHoldTheLoginOnTheReviewPage) {
  ASSERT_TRUE(KeepConditionOrder(Context().Settings().userFolder));
  WalkToTrading();
  ASSERT_EQ(panel->State(), kStateReview);
  EXPECT_FALSE(panel->Session().AutoOrders());
  ASSERT_EQ(panel->Stops().ReviewPage()->RowCount(), 1);
  EXPECT_EQ(panel->Stops().ReviewPage()->Rows()[0].caption, "价格触发");
  EXPECT_EQ(panel->ConditionOrderCount(), 1);

  panel->ConfirmLoginReview();
  EXPECT_EQ(panel->State(), kStateTrading);
  EXPECT_TRUE(panel->Session().AutoOrders());
  EXPECT_EQ(panel->ConditionOrderCount(), 1);

  // The new login the server asks for runs silently: no review page, even with the order there.
  std::set<int> states;
  lib.calls.clear();
  lib.Post(30, 0);
  for (int i = 0; i < 40; ++i) {
    plat::ProcessMessages();
    states.insert(panel->State());
  }
  EXPECT_EQ(panel->State(), kStateTrading);
  EXPECT_TRUE(Called("TradeInitialize"));
  EXPECT_FALSE(states.count(kStateReview));
  EXPECT_TRUE(panel->Session().AutoOrders());
  EXPECT_EQ(panel->ConditionOrderCount(), 1);
}

// The lists, the condition page and the event log are made on first use, after the panel was
// shown: each still shows its controls on the first visit of its tab.
TEST_F(TradePanelTest, PagesMadeLateShowTheirControlsOnTheFirstVisitOfTheirTab) {
  lib.loginFlags = "00";
  panel->ShowPanel(true);
  WalkToTrading();
  ASSERT_EQ(panel->State(), kStateTrading);
  struct Case {
    int node;
    const char* what;
    std::function<QWidget*()> control;
  };
  const Case cases[] = {
      {0, "positions on the first tab", [&]() -> QWidget* { return &panel->ListsPart().Views().XPListView3(); }},
      {1, "orders", [&]() -> QWidget* { return &panel->ListsPart().Views().XPListView1(); }},
      {2, "fills", [&]() -> QWidget* { return &panel->ListsPart().Views().XPListView2(); }},
      {4, "condition orders", [&]() -> QWidget* { return panel->Stops().ConditionPages()->XPTabControl4; }},
      {6, "event log", [&]() -> QWidget* { return panel->Stops().EventLogPage()->XPMemo2; }},
  };
  for (const Case& c : cases) {
    panel->Navigation().NodeChosen(c.node);
    Pump();
    EXPECT_TRUE(c.control()->isVisible()) << c.what;
  }
}

}  // namespace
}  // namespace zenterm
