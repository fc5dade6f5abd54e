// The trading panel over a fake trading library and host window: the library posts its events
// to the host as the real one does; the panel is made over the market fixture's data folder.
#pragma once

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
  // SetUp fills this with the host's handle, so a test can post events before a login; Initialize
  // then overwrites it with the window it is given.
  plat::HWND window = 0;
  // Goes into the upper half of every posted event. A successful Initialize raises it by one, so
  // the first login's events carry 8.
  std::uint32_t generation = 7;
  std::vector<std::string> calls;
  std::string lastInvestor, lastPassword;
  std::string loginFlags = "10";   // the login block's two status characters
  std::string customerFile;
  std::string statementFile;
  // Any value but 0 makes Initialize return it at once: no login block is posted and the
  // generation stays as it was.
  int initializeResult = 0;
  // Kept as UTF-8 and separated by commas; ServerName turns a single entry into GBK when it is
  // asked for.
  std::string servers = "电信站点,网通站点,备用站点";

  // Packs the event into one 64-bit word: code in bits 0 to 15, status in bits 16 to 31,
  // generation in the upper 32. Code 28 with status 4 in generation 8 gives 0x80004001C. The
  // message is queued, so the panel sees it when messages are next processed, after the library
  // call has returned.
  void Post(std::uint32_t code, plat::LPARAM l, std::uint32_t status = 0) {
    const std::uint64_t w = code | (std::uint64_t(status) << 16) | (std::uint64_t(generation) << 32);
    plat::PostMessage(window, WM_TRADE_EVENT, plat::WPARAM(w), l);
  }
};
// The functions below get no context argument, so they reach the running test's library through
// this pointer. SetUp sets it before the panel exists, and most of them dereference it without a
// check.
FakeLibrary* g = nullptr;

int Version() { return 17; }
int Name(char* out) {
  std::strcpy(out, "Quorix");
  return 7;
}
// The result is the kind of library, here the second; a test that needs the first kind puts its
// own function in the table. The name is written as four bytes, padded with zeros, and a null cell
// is skipped.
int ShortName(std::uint32_t* cell) {
  if (cell) std::memcpy(cell, "QX\0\0", 4);
  return 2;
}
// Cuts at each comma: "a,b" gives a, then b. With no comma left, the whole rest is the last name
// and the loop ends. An empty list gives no names, and a trailing comma adds no empty one.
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
// An index past the end gives an empty name and 0. The result is the full GBK length even when the
// text was cut to fit size: 电信站点 is 8 bytes here, against 12 in UTF-8.
int ServerName(int i, char* out, int size) {
  const auto names = ServerNames();
  const std::string gbk = i < int(names.size()) ? plat::Utf8ToGbk(names[i]) : "";
  std::snprintf(out, size, "%s", gbk.c_str());
  return int(gbk.size());
}
// The call and the credentials are noted before the failure check, so a test can look at them
// after a refused login too.
int Initialize(std::uintptr_t window, std::uint32_t, int server, const char* investor, const char* password,
               const char*) {
  g->calls.push_back("TradeInitialize " + std::to_string(server));
  g->lastInvestor = investor;
  g->lastPassword = password;
  if (g->initializeResult != 0) return g->initializeResult;
  g->window = window;
  // Raised before the login block is posted, so that block already carries the new number, while
  // events still queued from an earlier login keep the old one.
  ++g->generation;
  // The login block, as the library posts it once the back end has answered.
  char login[512] = {};
  login[0] = g->loginFlags[0];
  login[1] = g->loginFlags[1];
  // The path of the customer text starts at byte 32, which leaves 480 of the 512 bytes for it,
  // terminator included.
  std::snprintf(login + 32, 480, "%s", g->customerFile.c_str());
  // The event is handled after this function has returned, so it carries a record from the pool
  // and not the address of the local array.
  g->Post(9, plat::LPARAM(g->Block(login, sizeof login)));
  return 0;
}
int Finalize() {
  g->calls.push_back("TradeFinalize");
  return 0;
}
void Free(void* record) { g->Free(record); }
// Each login reports the same date. The test that logs in twice and expects the centre site to
// open once relies on this.
int TradeDate(char* out) {
  std::strcpy(out, "20261218");
  return 0;
}
// Each output may be null. The investor is 8001 whatever was typed, matching the account folder
// made in SetUp, while the password is the one last given to Initialize.
int Investor(char* name, char* investor, char* password) {
  if (name) std::strcpy(name, plat::Utf8ToGbk("模拟客户").c_str());
  if (investor) std::strcpy(investor, "8001");
  if (password) std::strcpy(password, g->lastPassword.c_str());
  return 0;
}
// Posts the path of the statement file, not its text. The date stands in quotes in the call list
// so that an empty one can still be seen there.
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
// Posts one event per contract, then the same code with a null record to mark the end of the list.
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
// An empty list: just the closing null record, with no order before it. The trades, positions and
// banks below answer in the same way.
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

// Entries given as lambdas accept the call, post no event and leave no trace in the call list. A
// test that needs more replaces the entry after SetUp, as the tests of the centre site do with
// QueryCFMMC.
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
    // Without a panel both messages fall through to the default handler, so events left in the
    // queue at teardown do not reach a destroyed panel.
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
  // Toggles the button, whereas ReleaseTradeButton always leaves it up; the log keeps the two
  // apart.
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
  // Not owned. The fixture sets it once the panel is made and clears it before the panel goes.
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
    // The pointer and the function table have to be ready before the panel is made, since the
    // panel may call the library from then on.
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
    // Order matters: the host lets go of the panel first, then the queue is drained into the
    // default handler. Records carried by those events were not freed by the panel, so the pool
    // takes them back afterwards.
    host.panel = nullptr;
    panel.reset();
    plat::ProcessMessages();
    lib.ReleaseOutstanding();
    tradeLibrary.Clear();
    tradeLibrary.Contracts().Release();
    // Kept until now because Finalize and Free dereference it.
    g = nullptr;
    DataRootFixture::TearDown();
  }
  void Pump() {
    // Several passes, because handling one event can make the panel call the library, which posts
    // the next one.
    for (int i = 0; i < 40; ++i) plat::ProcessMessages();
  }
  void TypeLogin(const char* account, const char* password) {
    panel->OrderEntry().SetText(TradeCtl::XPEdit4, account);
    // The password may hold digits only, as each character is turned into a keypad digit.
    for (const char* p = password; *p; ++p) PressDigit(*p - '0');
  }
  void PressDigit(int digit) {
    // The digits' places are read again for each press and the button is found by position: with
    // "7301" at the front, digit 0 is button 2.
    const std::string digits = panel->LoginPage().KeypadDigits();
    panel->LoginPage().PasswordEntered();
    panel->LoginPage().PressKeypadButton(int(digits.find(char('0' + digit))));
  }
  bool Called(const std::string& prefix) const {
    // Matches at the start of the entry only, so "TradeInitialize" finds "TradeInitialize 0"
    // whatever the server number.
    return std::any_of(lib.calls.begin(), lib.calls.end(), [&](const std::string& c) { return c.rfind(prefix, 0) == 0; });
  }
  // Logs in and answers the message page's steps until the panel reaches the trading tab.
  void WalkToTrading() {
    TypeLogin("8001", "123456");
    panel->LoginPage().PressLogin();
    Pump();
    // A failed assertion leaves just this helper, not the test that called it, so tests check the
    // state again afterwards. With condition orders kept from before, the walk ends on the review
    // page instead.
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
  // Declared after the host and the library it refers to, so it would also be destroyed before
  // them.
  std::unique_ptr<TTradePanel> panel;
  plat::testing::MessageBoxRecorder boxes;
};

// One price-triggered buy of CF1601 kept in the demo account's DEALLIST.SET from an earlier day.
bool KeepConditionOrder(const std::string& userFolder) {
  // Starts zeroed, so fields not set below are written as zeros.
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
  // The record follows the six-character head as raw memory, making a file of 110 bytes. The 8001
  // folder must exist, and the file must be there before the login that is to find it.
  file.append(reinterpret_cast<const char*>(&o), 104);
  return plat::WriteFileAtomic(userFolder + "8001/DEALLIST.SET", file);
}

}  // namespace
}  // namespace zenterm
