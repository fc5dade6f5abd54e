// What the list window tests share: an engine over a real receive path and order work whose
// sends are recorded, a main window that records what the lists ask of it (current list,
// dictionary columns, tickets, window switches) and answers the query dialog from a script.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "orderclient/engine/order_work.h"
#include "orderclient/engine/receive_path.h"
#include "orderclient/engine/testing/quiet_hosts.h"
#include "orderclient/share/global.h"
#include "orderclient/windows/list_host.h"
#include "orderclient/windows/list_window.h"
#include "platform/testing/test_support.h"
#include "platform/tree_list.h"

namespace corvord::list_test {

// Backs the list windows with real tables, a real receive path and real order work, and fakes only
// what lies outside them. A test fills the tables through the Add helpers, opens a window on the
// engine and the host, and drives it. Requests the order work sends end in the recording host's
// list, while what a window asks of its surroundings ends in the main window fake and its two
// tickets. The fixture at the end owns one engine and one main window per test and puts the
// changed global options back afterwards.
struct RecordingWorkHost : corvord::testing::QuietOrderWorkHost {
  std::vector<std::uint16_t> sent;   // protocols of the requests that went out
  bool answer = true;
  // Keeps just the protocol and reports success, so the order work carries on as if the request
  // had gone out.
  bool SendTrade(const TISO8583Package& pkg) override {
    sent.push_back(pkg.protocol);
    return true;
  }
  // Every question gets the same reply; a test sets answer to false to play the user who declines.
  bool AskOk(const std::string&) override { return answer; }
  void Inform(const std::string&) override {}
  // Each comparison adds 0 or 1, so with 5, 7, 5 sent Count(5) gives 2 and Count(9) gives 0.
  int Count(std::uint16_t protocol) const {
    int n = 0;
    for (auto p : sent) n += p == protocol;
    return n;
  }
};

class FakeEngine : public ListEngine {
 public:
  // The session's query account differs from 000150, the account that AddOrder and AddPosition use
  // by default.
  FakeEngine() { path.Session().QueryAccount = "000100"; }
  TTradeTables& Tables() override { return path.Tables(); }
  // The receive path's own lock, so a window and the path exclude each other on the same tables.
  // It is recursive, so a thread that holds it may take it again.
  std::recursive_mutex& DataLock() override { return path.DataLock(); }
  TOrderWork& Work() override { return work; }
  char UserType() override { return userType; }
  // Null for a code the test gave no quote. The pointer leads into a std::map, so it stays valid
  // while quotes for other codes are added.
  RecSingleQuote* SingleQuote(std::string_view code) override {
    auto it = quotes.find(std::string(code));
    return it == quotes.end() ? nullptr : &it->second;
  }
  // The key is both legs joined by an ampersand, and their order counts: legs A and B find A&B but
  // not B&A. A test must fill cmbQuotes under keys of this form.
  RecCmbQuote* CmbQuote(std::string_view leg1, std::string_view leg2) override {
    auto it = cmbQuotes.find(std::string(leg1) + "&" + std::string(leg2));
    return it == cmbQuotes.end() ? nullptr : &it->second;
  }
  std::string StyleFolder() override { return style.path(); }
  std::string ConfigFile() override { return style / "Config.ini"; }
  TAutoSpread* Spread() override { return nullptr; }

  // A single-contract order of account `account` on exchange '1' unless given.
  TOrderRec& AddOrder(const std::string& no, const std::string& status, char direct = '1', char offset = '1',
                      int vol = 1, const std::string& contract = "SR905", const std::string& account = "000150",
                      char exchange = '1') {
    TOrderRec o;
    o.Key = no;
    o.OrderNO = no;
    o.UserNO = account;
    o.Trade = exchange;
    o.Commodity = contract;
    o.CType = '1';
    o.Direct = direct;
    o.Offset = offset;
    o.Hedge = '1';
    o.Price = 3500;
    o.Vol = vol;
    o.OrderStatus = status;
    o.CmbType = 99;
    // From here on the stored record is used, since o is a local and a reference to it would not
    // outlive the call.
    TOrderRec* stored = Tables().Orders.Store(no, o);
    // A separate step after the store. Changing the order later through the returned reference
    // does not repeat it.
    path.UpdateWorkingOrders(*stored);
    return *stored;
  }
  // Stores two records, the contract under its code and the goods under their own name. Nothing
  // here derives one name from the other, so the caller must pass a matching pair such as SR905
  // and SR.
  void AddContract(const std::string& code, char exchange, const std::string& goods, int unit, double tick) {
    TCommodity c;
    c.Key = c.Commodity = code;
    c.Trade = exchange;
    c.CType = '1';
    Tables().Contracts.Store(code, c);
    TGoodsInfor g;
    g.Key = g.Goods = goods;
    g.Trade = exchange;
    g.Unit = unit;
    g.FuturesTick = tick;
    // Derived from the tick by the receive path's own rule, so format and tick cannot disagree in
    // a test.
    g.PriceFormat = TReceivePath::PriceFormatOfTick(tick);
    Tables().Commodities.Store(goods, g);
  }
  // A position record (also counted into the position totals).
  TOrderRec& AddPosition(const std::string& key, const std::string& contract, char direct, int vol, double price,
                         bool today, const std::string& account = "000150", char exchange = '1') {
    TOrderRec p;
    p.Key = key;
    p.UserNO = account;
    p.Trade = exchange;
    p.Commodity = contract;
    p.CType = '1';
    p.Direct = direct;
    p.Hedge = '1';
    // A position carries its volume and price in CVol and CPrice, where AddOrder fills Vol and
    // Price.
    p.CVol = vol;
    p.CPrice = price;
    p.CmbType = 99;
    p.CTime = "2026-12-18";
    // The hold date equals the date in CTime for a position of today and is the day before it
    // otherwise.
    p.HoldDate = today ? "2026-12-18" : "2026-12-17";
    TOrderRec* stored = Tables().Positions.Store(key, p);
    // The totals are brought up to date from the stored record, so the store has to come first.
    work.UpdatePositionTotals(*stored, 0, 0);
    return *stored;
  }
  // Creates the quote or updates the one already there; a second call for a code overwrites these
  // fields and leaves the others, such as the settlement prices, as they were. The caller may set
  // more through the returned reference.
  RecSingleQuote& Quote(const std::string& code, double last, double bid, double ask) {
    RecSingleQuote& q = quotes[code];
    q.Commodity = code;
    q.LastPrice = last;
    q.Levels[0].BidPrice = bid;
    q.Levels[0].AskPrice = ask;
    return q;
  }

  plat::testing::TempDir style;
  // The order of these members matters: the path is built from windows and streams, and the work
  // from path and host. Members are constructed from the top down and destroyed in reverse, so
  // each must stand below what it refers to.
  EngineWindows windows;
  TStreamNo streams;
  TReceivePath path{windows, streams};
  RecordingWorkHost host;
  TOrderWork work{path, host};
  // A test for another kind of login changes this before it opens the window.
  char userType = '2';
  std::map<std::string, RecSingleQuote> quotes;
  std::map<std::string, RecCmbQuote> cmbQuotes;
};

// The order ticket: the last value written to each field, and the order of the calls.
struct FakeTicket : OrderTicketPort {
  char direct = 0, offset = 0, condition = 0;
  bool conditionOn = false;
  // The marker text tells a field that was never written from one that was set to empty.
  std::string account, contract, volume = "<unset>", price = "<unset>", triggerPrice;
  // A focus of -1 means that no item was asked for.
  int focused = -1, contractChanged = 0;
  // What Volume() reports. The test sets it, and SetVolume does not touch it because that call
  // records only its text.
  std::int32_t ownVolume = 0;
  void SetDirect(char d) override { direct = d; }
  void SetCustomer(const std::string& a) override { account = a; }
  void SetContract(const std::string& c) override { contract = c; }
  void SetVolume(const std::string& v) override { volume = v; }
  void SetPrice(const std::string& p) override { price = p; }
  void SetOffset(char o) override { offset = o; }
  // The second character is dropped; the switch, the condition and the price are kept.
  void SetCondition(bool on, char c, char, const std::string& p) override {
    conditionOn = on;
    condition = c;
    triggerPrice = p;
  }
  void ContractChanged() override { ++contractChanged; }
  void FocusItem(int index) override { focused = index; }
  std::string PriceText() override { return price; }
  std::int32_t Volume() override { return ownVolume; }
  int firstInputs = 0;
  void FocusFirstInput() override { ++firstInputs; }
};

// Records the last value of each field like the order ticket above. An order type of -1 means none
// was set, the number passed along with the type is dropped, and the volume reads as 0 whatever
// SetVolume was given.
struct FakeGeneralTicket : GeneralTicketPort {
  std::string volume, account, stopPrice, price, leg1, leg2;
  int orderType = -1;
  char direct = 0, offset = 0;
  void SetVolume(const std::string& v) override { volume = v; }
  void SetCustomer(const std::string& a) override { account = a; }
  void SetOrderType(int t, double) override { orderType = t; }
  void SetDirect(char d) override { direct = d; }
  void SetOffset(char o) override { offset = o; }
  void SetStopPrice(const std::string& t) override { stopPrice = t; }
  void SetPrice(const std::string& t) override { price = t; }
  void SetLeg1(const std::string& c) override { leg1 = c; }
  void SetLeg2(const std::string& c) override { leg2 = c; }
  void SetMatchCondition(char) override {}
  void OrderTypeChanged() override {}
  void FocusPrice() override {}
  std::int32_t Volume() override { return 0; }
};

// Each request from a window leaves a trace here as a count, a text or a grid address, and answers
// come from fields the test sets beforehand.
class FakeMainWindow : public ListHost {
 public:
  TFatherForm* CurrentListForm() override { return current; }
  void SetDictColumns(plat::TreeList& grid) override { dictGrids.push_back(&grid); }
  void CopyGridStyle(plat::TreeList& grid) override { styled.push_back(&grid); }
  void ShowOrdersWindow() override { ++ordersShown; }
  void ShowWorkingOrdersWindow() override { ++workingShown; }
  void ShowStateInfo(const std::string& text) override { stateInfo = text; }
  // With hasTicket off the windows meet a main window that has no order ticket.
  OrderTicketPort* OrderTicket() override { return hasTicket ? &ticket : nullptr; }
  GeneralTicketPort* ShowGeneralTicket() override { return &general; }
  void ShowCancelBySysNo() override { ++sysNoShown; }
  // Each call notes its argument first, even when the script has run out, so operatorRows also
  // counts how often the dialog was asked for. Answers are taken from the front; an empty script
  // and a scripted nullopt both mean that the user chose nothing.
  std::optional<QueryChoice> AskQuery(bool operatorRow) override {
    operatorRows.push_back(operatorRow);
    if (queries.empty()) return std::nullopt;
    auto q = queries.front();
    queries.pop_front();
    return q;
  }
  void Inform(const std::string& text) override { informed.push_back(text); }
  // Writes no file; it notes the name and reports success.
  bool ExportGrid(const plat::TreeList&, bool, const std::string& name) override {
    exported.push_back(name);
    return true;
  }
  bool CtrlDown() override { return ctrl; }
  bool MainVisible() override { return true; }
  void ShowColumnHeads(plat::TreeList& grid) override { columnHeads.push_back(&grid); }
  void SetDownPanelVisible(bool visible) override { downPanelShown = visible; }
  TFatherForm* DoubleListWindow(int, bool) override { return nullptr; }
  void DockBesideWorkingOrders(TFatherForm*, int) override {}
  int MainClientWidth() override { return 0; }
  // Leaves current alone, so it still points at a window after that window has closed.
  void ListWindowClosed(TFatherForm*) override {}

  TFatherForm* current = nullptr;
  std::vector<plat::TreeList*> columnHeads;
  // Empty until the first call, which tells never asked from asked to hide.
  std::optional<bool> downPanelShown;
  // Addresses only, not owned: they serve for comparison while the window that holds the grids is
  // alive.
  std::vector<plat::TreeList*> dictGrids, styled;
  int ordersShown = 0, workingShown = 0, sysNoShown = 0;
  std::string stateInfo;
  bool hasTicket = true;
  FakeTicket ticket;
  FakeGeneralTicket general;
  std::deque<std::optional<QueryChoice>> queries;   // the query dialog's script
  std::vector<bool> operatorRows;
  std::vector<std::string> informed, exported;
  bool ctrl = false;
};

// Keeps the process-wide options as the test found them.
class ListTest : public ::testing::Test {
 protected:
  // Runs after the engine and the host below are constructed, and saves the options before
  // changing any of them.
  void SetUp() override {
    config_ = Global().Config;
    settings_ = Global().Settings;
    version_ = Global().ProtocolVersion;
    // Emptied here and again in TearDown instead of being saved, so no test sees the trades of
    // another.
    Global().Trades = {};
    Global().Config.ConfirmCancel = false;
  }
  void TearDown() override {
    Global().Config = config_;
    Global().Settings = settings_;
    Global().ProtocolVersion = version_;
    Global().Trades = {};
  }
  // The column's texts from the top row down.
  static std::vector<std::string> ColumnTexts(const plat::TreeList& g, const char* name) {
    std::vector<std::string> out;
    const int c = g.ColumnByName(name);
    for (int r = 0; r < g.RowCount(); ++r) out.push_back(g.Cell(r, c));
    return out;
  }
  // The topmost row whose text is equal, or -1 when there is none.
  static int RowOf(const plat::TreeList& g, const char* column, const std::string& text) {
    const int c = g.ColumnByName(column);
    for (int r = 0; r < g.RowCount(); ++r)
      if (g.Cell(r, c) == text) return r;
    return -1;
  }

  FakeEngine engine;
  FakeMainWindow host;

 private:
  TConfig config_;
  TSystemSettings settings_;
  std::string version_;
};

}  // namespace corvord::list_test
