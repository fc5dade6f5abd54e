// Small stand-ins for the main frame's neighbours. Every call they get is written to one shared
// log, so tests can check both what the frame did and in which order.
#pragma once

#include <algorithm>
#include <thread>
#include <memory>
#include <string>
#include <vector>

#include "analysis/core/zen_messages.h"
#include "analysis/shell/child_view.h"
#include "analysis/shell/index_library.h"
#include "analysis/shell/main_frame.h"
#include "analysis/shell/multi_view_main.h"
#include "analysis/shell/page_index.h"
#include "analysis/shell/shell_context.h"
#include "analysis/shell/view_factory.h"
#include "analysis/shell/view_services.h"

namespace zenterm::frametest {

using CallLog = std::vector<std::string>;

// Copies the entries in index order into a plain vector, so a test can still compare them after
// the list itself was moved on or freed.
inline std::vector<STKMS> Keys(const EArray<STKMS>& list) {
  std::vector<STKMS> keys;
  for (int i = 0; i < list.GetCount(); ++i) keys.push_back(list.GetAt(i));
  return keys;
}

// How the next clients made by FakeLinks behave.
struct LinkScript {
  // Zero is the success value: FakeInfoLink reports an open socket after a login only for 0, and
  // the connect dialog fake goes on to the realtime client only when the info connection returned
  // 0.
  int loginResult = 0;
  int versionResult = 0;
  int marketInfoResult = 0;
  std::string notice;
  // Serves as both the answer of the realtime login and the socket state after it, so false gives
  // a client that exists but is closed.
  bool realtimeLogin = true;
  std::uint32_t lastActivity = 0;
  bool slow = false;
};

// One Subscribe call as it was received. A newCount equal to the number of keys means that the
// whole list was sent as new.
struct Subscription {
  std::vector<STKMS> keys;
  int newCount = 0;
};

// Logs the requests and answers from its own copy of the script. Socket state is the one thing a
// call changes: it starts open and follows the result of Login, so a client put in place without a
// login counts as connected.
class FakeInfoLink : public IInfoLink {
 public:
  FakeInfoLink(CallLog& log, const LinkScript& script) : log_(log), script_(script) {}
  // Logging the destruction shows where in the sequence the client is dropped. The log is held by
  // reference and therefore has to outlive the client.
  ~FakeInfoLink() override { log_.push_back("info gone"); }
  int Login(plat::HWND, bool saved) override {
    log_.push_back(saved ? "info login saved" : "info login");
    // Set before returning, so a caller that asks SocketOpen right after a refused login already
    // sees it closed.
    open = script_.loginResult == 0;
    return script_.loginResult;
  }
  int CheckVersion(plat::HWND) override { return Log("version", script_.versionResult); }
  int UpdateMarketInfo(plat::HWND) override { return Log("market info", script_.marketInfoResult); }
  int StartAsync() override { return Log("info async", 1); }
  int SendHeartbeat() override { return Log("info heartbeat", 1); }
  bool SocketOpen() const override { return open; }
  void Abort() override { log_.push_back("info abort"); }
  std::string NoticeText() const override { return script_.notice; }
  void RequestNameTable(int market) override { log_.push_back("name table " + std::to_string(market)); }
  void RequestNews(int older, int category) override {
    log_.push_back("news " + std::to_string(older) + " " + std::to_string(category));
  }
  void RequestSysMessages() override { log_.push_back("system messages"); }
  // The list belongs to this call and is freed when it returns, so the keys are copied out for the
  // test to look at later.
  void RequestStaticInfo(std::unique_ptr<EArray<STKMS>> list) override {
    log_.push_back("statics");
    statics.push_back(Keys(*list));
  }

  bool open = true;
  std::vector<std::vector<STKMS>> statics;

 private:
  // Writes the entry first and then hands back the given result, which lets a scripted failure
  // still leave its trace in the log.
  int Log(const char* what, int result) {
    log_.push_back(what);
    return result;
  }
  CallLog& log_;
  LinkScript script_;
 public:
  void Install() override {}
};

// Keeps every subscription it was sent as well as the latest list, so tests can check the history
// while the frame can read back what is currently subscribed.
class FakeRealtimeLink : public IRealtimeLink {
 public:
  FakeRealtimeLink(CallLog& log, const LinkScript& script) : log_(log), script_(script) {}
  ~FakeRealtimeLink() override { log_.push_back("realtime gone"); }
  bool Login(const std::string&) override {
    log_.push_back("realtime login");
    open = script_.realtimeLogin;
    return script_.realtimeLogin;
  }
  bool StartNotices() override {
    log_.push_back("realtime notices");
    // Succeeds only while the socket is open: after a login scripted to fail, the notices fail
    // too, though the attempt is logged.
    return open;
  }
  void Abort() override { log_.push_back("realtime abort"); }
  int SendHeartbeat() override {
    log_.push_back("realtime heartbeat");
    return 1;
  }
  int Subscribe(std::unique_ptr<EArray<STKMS>> list, int newCount, int) override {
    log_.push_back("subscribe");
    // The keys must be copied before the next line moves the list away, since the pointer is null
    // after the move.
    sent.push_back({Keys(*list), newCount});
    current = std::move(list);
    return 0;
  }
  // Null until the first Subscribe. The returned pointer stays valid only until the next
  // Subscribe, which replaces and frees the list.
  const EArray<STKMS>* Subscription() const override { return current.get(); }
  std::uint32_t LastActivity() const override { return script_.lastActivity; }
  bool SlowNetwork() const override { return script_.slow; }
  bool SocketOpen() const override { return open; }

  bool open = true;
  // The namespace is spelled out because the member function Subscription hides the struct of the
  // same name inside this class.
  std::vector<frametest::Subscription> sent;
  std::unique_ptr<EArray<STKMS>> current;
  // Gives access to this client's own copy, for changing activity time or slowness after it was
  // made; editing the script in FakeLinks would not reach it.
  LinkScript& script() { return script_; }

 private:
  CallLog& log_;
  LinkScript script_;
};

// Makes the clients and counts them, so a reconnect can be told from a client that was kept. Each
// client copies the script at creation, so the script must be set before the connect that should
// use it.
class FakeLinks : public IQuoteLinkFactory {
 public:
  explicit FakeLinks(CallLog& log) : log_(log) {}
  std::unique_ptr<IInfoLink> NewInfoClient() override {
    ++infoMade;
    return std::make_unique<FakeInfoLink>(log_, script);
  }
  std::unique_ptr<IRealtimeLink> NewRealtimeClient() override {
    ++realtimeMade;
    // Remembers the calling thread, so a test can compare it with its own and see whether the
    // client was made on another one. It is stored before the null return and so is known for a
    // refused creation as well.
    realtimeThread = std::this_thread::get_id();
    // The request is already counted here, so realtimeMade rises even when no client comes out.
    if (noRealtime) return nullptr;
    return std::make_unique<FakeRealtimeLink>(log_, script);
  }
  LinkScript script;
  bool noRealtime = false;
  std::thread::id realtimeThread;
  int infoMade = 0;
  int realtimeMade = 0;

 private:
  CallLog& log_;
};

// The log the fake views write to and the name of the next one the page makes.
inline CallLog*& ViewLog() {
  // Being a static of an inline function, this pointer is shared by all sources that include the
  // header. While it is null the fake views log nothing.
  static CallLog* log = nullptr;
  return log;
}
// The view factory signature has no place for a name, so it is passed through this variable. It
// keeps its value until the next assignment, so a view made without setting it takes the previous
// name.
inline std::string& NextViewName() {
  static std::string name;
  return name;
}

// A content view that logs the pane operations the frame calls.
class FakeView : public TChildView {
 public:
  // Copies the attributes when some are given, then forces the kind from the factory's argument,
  // so a null attribute pointer still yields a view of the registered kind.
  FakeView(PaneOwner page, VIEW_ATTR_12* attr, MVCDATA_12* data, EArray<VIEW_ATTR_12>* history, SplitNode* node,
           int kind)
      : TChildView(page, attr, data, history, node), name_(NextViewName()) {
    if (attr) attributes = *attr;
    attributes.kind = static_cast<std::uint16_t>(kind);
  }
  // The entry reads code, market:index, then the two parameters: code 17 for index 1 of market 3
  // with zero parameters by a view named other gives "other cmd 17 3:1 0 0".
  int ViewCommand(int code, STKPTR stock, int p1, std::intptr_t p2) override {
    Log("cmd " + std::to_string(code) + " " + std::to_string(stock.market) + ":" + std::to_string(stock.index) + " " +
        std::to_string(p1) + " " + std::to_string(p2));
    return 0;
  }
  void ApplyColors() override { Log("colors"); }
  // As the views do: no duplicates, at most 256.
  void AddRealtimeCodes(EArray<STKMS>* list) override {
    for (const STKMS& key : codes) {
      // Read anew for each key, so keys added a moment ago count as held: codes with 1:0 twice add
      // it once. The same check drops keys that an earlier view already put into the shared list.
      const std::vector<STKMS> held = Keys(*list);
      if (list->GetCount() < kMaxSubscribed && std::find(held.begin(), held.end(), key) == held.end()) list->Add(key);
    }
  }
  plat::LRESULT WndProc(plat::HWND h, plat::UINT msg, plat::WPARAM w, plat::LPARAM l) override {
    // Just these two messages are logged, to keep ordinary window traffic out of exact log
    // comparisons; every message still goes on to the base class.
    if (msg == WM_INDEX_CHANGED || msg == WM_INDEX_PARAM_CHANGED) Log("message " + std::to_string(msg));
    return TChildView::WndProc(h, msg, w, l);
  }
  void Log(const std::string& what) {
    if (ViewLog()) ViewLog()->push_back(name_ + " " + what);
  }

  std::vector<STKMS> codes;

 private:
  std::string name_;
};

// The sort column and the missing codes are plain fields that a test fills in; the operations only
// leave log entries.
class FakeReport : public FakeView, public ReportFrameOps {
 public:
  using FakeView::FakeView;
  void RepaintGrid() override { Log("grid"); }
  int SortColumn() const override { return sortColumn; }
  void AdvanceSortRequest() override { Log("sort number"); }
  void RefreshSort(bool full) override { Log(full ? "resort full" : "resort"); }
  void RemoveBlockTab(int b) override { Log("remove tab " + std::to_string(b)); }
  void AddMissingStatCodes(EArray<STKMS>* list) override {
    // Adds without a check for duplicates or the limit, unlike AddRealtimeCodes, so a test sees
    // exactly the codes it set.
    for (const STKMS& key : missing) list->Add(key);
  }
  int sortColumn = 0;
  std::vector<STKMS> missing;
 public:
  void SetGridLines(bool) override {}
};

// Stands for both trend and K-line views; the kind in its attributes is what tells them apart.
class FakeChart : public FakeView, public ChartFrameOps, public TrendViewOps {
 public:
  using FakeView::FakeView;
  void RefreshChart() override { Log("reload chart"); }
  void RepaintDetailGrid() override { Log("detail grid"); }
  void SetZoomLevel(int level) override { Log("zoom " + std::to_string(level)); }
  void RecalcAll() override { Log("recalc"); }
  void ToggleTickChart() override {
    // Flips the bit in the real attributes besides logging, so code that reads the flag afterwards
    // sees the new state and a second call restores the old one.
    attributes.viewFlags ^= kViewFlagTickChart;
    Log("tick toggle");
  }
  void ShowHistoryDay(std::uint32_t) override {}
  bool InfoPanelVisible() const override { return true; }
 public:
  void ToggleInfoWindow() override {}
  void RequestData() override {}
};

// Category, text visibility and shown file are set by the test to decide which news notices
// concern this view.
class FakeNews : public FakeView, public NewsFrameOps {
 public:
  using FakeView::FakeView;
  std::uint32_t CategoryFilter() const override { return category; }
  void InsertNewsLine(std::string_view line, std::uint32_t id) override {
    // The line is put in brackets so that leading or trailing blanks and an empty line show in the
    // log. It is copied, because the view it came in may not outlive the call.
    Log("news line " + std::to_string(id) + " [" + std::string(line) + "]");
  }
  void RefreshNewsList() override { Log("news list"); }
  bool TextVisible() const override { return textVisible; }
  std::string ShownFile() const override { return shownFile; }
  void ShowNewsText() override { Log("news text"); }
  std::uint32_t category = 0;
  bool textVisible = false;
  std::string shownFile;
};

class FakeF10 : public FakeView, public F10FrameOps {
 public:
  using FakeView::FakeView;
  void ShowSection(int section) override { Log("section " + std::to_string(section)); }
};

class FakeNotes : public FakeView, public NotesFrameOps {
 public:
  using FakeView::FakeView;
  // Tells which list the view is showing; a test sets noteList to make a notice for a list match
  // or miss this view.
  int ListNumber() const override { return noteList; }
  void LoadNoteList(int list) override { Log("note list " + std::to_string(list)); }
  int noteList = 0;
};

// The fake views for every kind of content view.
inline void RegisterFrameFakeViews(ShellContext& shell) {
  auto make = [](int kind) -> ViewFactory {
    // The kind is captured by value because the factory runs long after make has returned.
    return [kind](TMultiViewMain* page, VIEW_ATTR_12* attr, MVCDATA_12* data, EArray<VIEW_ATTR_12>* history,
                  SplitNode* node) -> TMultiViewChild* {
      switch (kind) {
        case kViewReport: return new FakeReport(page, attr, data, history, node, kind);
        case kViewTrend:
        case kViewKLine: return new FakeChart(page, attr, data, history, node, kind);
        case kViewNews: return new FakeNews(page, attr, data, history, node, kind);
        case kViewF10: return new FakeF10(page, attr, data, history, node, kind);
        case kViewNotes: return new FakeNotes(page, attr, data, history, node, kind);
        // Of the kinds registered below, only the ranking view lands here; it needs no extra
        // operations interface.
        default: return new FakeView(page, attr, data, history, node, kind);
      }
    };
  };
  // The kinds here and in UnregisterFrameFakeViews must stay the same, or a fake factory would
  // remain registered after the test.
  for (int kind : {kViewTrend, kViewKLine, kViewRanking, kViewReport, kViewNews, kViewF10, kViewNotes}) {
    shell.views.Register(kind, make(kind));
  }
}

inline void UnregisterFrameFakeViews(ShellContext& shell) {
  for (int kind : {kViewTrend, kViewKLine, kViewRanking, kViewReport, kViewNews, kViewF10, kViewNotes}) {
    // A null factory replaces each fake one, so pages made later cannot create fake views through
    // this context.
    shell.views.Register(kind, nullptr);
  }
}

// A new initialised pane under the page's last one, showing a fake view of the kind.
template <typename View = FakeView>
View& AddPaneTo(TMultiViewMain& page, const std::string& name, int kind, STKPTR stock = STKPTR(0, 0, 0)) {
  // Needs a page that already has a pane, since the new one is split off from the last. View must
  // match the kind, for instance FakeNews with kViewNews.
  VIEW_ATTR_12 attr(page.Shell().App().Settings());
  attr.kind = static_cast<std::uint16_t>(kind);
  attr.stock.Set(stock);
  // Must come before InsertPane, because the view reads its name in its constructor.
  NextViewName() = name;
  TMultiViewChild* last = page.panes.GetAt(page.panes.GetCount() - 1);
  // Splits the last pane in half, top and bottom. Repeated calls therefore append, and the panes
  // keep the order in which the test adds them.
  TMultiViewChild* pane = page.InsertPane(last->splitNode, &attr, 0.5f, kSplitTopBottom);
  pane->initialised = 1;
  // The cast is to a reference, so a View that does not fit the kind throws std::bad_cast instead
  // of returning a wrong object.
  return dynamic_cast<View&>(*pane);
}

// A window that logs what is sent to it, standing for a data series' subscriber.
class FakeWindow : public plat::WindowProc {
 public:
  FakeWindow(CallLog& log, std::string name) : log_(log), name_(std::move(name)) {
    window_ = plat::CreateMessageWindow(this);
  }
  ~FakeWindow() override { plat::DestroyWindow(window_); }
  plat::LRESULT WndProc(plat::HWND h, plat::UINT msg, plat::WPARAM w, plat::LPARAM l) override {
    // Messages from WM_USER upwards belong to the application; the system's own, such as those of
    // window creation, are left out so they cannot disturb the log.
    if (msg >= plat::WM_USER) log_.push_back(name_ + " message " + std::to_string(msg));
    return plat::DefWindowProc(h, msg, w, l);
  }
  plat::HWND Window() const { return window_; }

 private:
  CallLog& log_;
  std::string name_;
  plat::HWND window_ = 0;
};

// The alarms are two parallel vectors: entry i of fired belongs to entry i of stocks. The count
// comes from stocks alone and the getters check no range, so a test that has conditions read must
// fill both to the same length.
struct FakeAlarms : IAlarmEngine {
  explicit FakeAlarms(CallLog& log) : log(log) {}
  void CheckQuote(const STKPTR& stock, const RealQuote&) override { log.push_back("alarm check " + std::to_string(stock.index)); }
  void ClearFiredMarks() override { log.push_back("alarms cleared"); }
  void Save() override { log.push_back("alarms saved"); }
  void Load() override { log.push_back("alarms loaded"); }
  int AlarmCount() const override { return static_cast<int>(stocks.size()); }
  STKPTR AlarmStock(int i) const override { return stocks[static_cast<std::size_t>(i)]; }
  std::uint32_t FiredConditions(int i) const override { return fired[static_cast<std::size_t>(i)]; }
  void ShowTriggered() override { log.push_back("alarm window"); }
  void ShowAlarmSettings() override { log.push_back("alarm settings"); }
  void ShowAlarmWindow() override { log.push_back("alarm list"); }
  CallLog& log;
  std::vector<STKPTR> stocks;
  std::vector<std::uint32_t> fired;
};

// Positions and condition orders are lists filled by the test. The contract is real state, changed
// by SetTradeContract and read back through TradeContract.
struct FakeTrading : ITradingPanel {
  explicit FakeTrading(CallLog& log) : log(log) {}
  void StopOrderEngine(const STKPTR& stock, const RealQuote&) override {
    log.push_back("stop orders " + std::to_string(stock.index));
  }
  void UpdateOrderPanelQuote(const RealQuote&) override { log.push_back("order panel"); }
  bool SimplePanel() const override { return simple; }
  std::string SimplePriceText() const override { return priceText; }
  void TradeTimerTick() override { log.push_back("trade tick"); }
  void TradeEventDispatcher(plat::WPARAM w, plat::LPARAM l) override {
    log.push_back("trade event " + std::to_string(w) + " " + std::to_string(l));
  }
  void FocusCheck(plat::LPARAM control) override { log.push_back("focus check " + std::to_string(control)); }
  int PositionCount() const override { return static_cast<int>(positions.size()); }
  STKPTR PositionStock(int i) const override { return positions[static_cast<std::size_t>(i)]; }
  int ConditionOrderCount() const override { return static_cast<int>(conditions.size()); }
  STKPTR ConditionOrderStock(int i) const override { return conditions[static_cast<std::size_t>(i)]; }
  // Tradable: index below 10; the panel's contract follows as the order entry leaves it.
  bool SetTradeContract(const STKPTR& stock) override {
    log.push_back("trade contract " + std::to_string(stock.index));
    // A refused stock does not leave the earlier contract in place but resets it to the initial
    // "none" value: index 9 is taken over, index 10 clears the contract and returns false.
    contract = stock.index < 10 ? stock : STKPTR(255, 255, STKPTR::kNone);
    return stock.index < 10;
  }
  bool SetOrderPriceFromChart(const STKPTR& stock, double price, bool buy) override {
    // std::to_string writes six decimals, so a price of 5.5 appears as 5.500000. The call below
    // adds a second entry, "trade contract", and decides the result.
    log.push_back("chart price " + std::to_string(stock.index) + " " + std::to_string(price) + (buy ? " buy" : " sell"));
    return SetTradeContract(stock);
  }
  STKPTR TradeContract() const override { return contract; }
  ITradingKeys* Keys() override { return nullptr; }
  CallLog& log;
  STKPTR contract{255, 255, STKPTR::kNone};
  bool simple = false;
  std::string priceText;
  std::vector<STKPTR> positions, conditions;
 public:
  std::string InvestorId() const override { return {}; }
  void InitTradePanel(int) override {}
  void ShowPanel(bool) override {}
};

// Hidden and without cells by default, so a test about the row has to set visible or cells first.
struct FakeQuoteRow : IQuoteRow {
  explicit FakeQuoteRow(CallLog& log) : log(log) {}
  bool Visible() const override { return visible; }
  int CellCount() const override { return cells; }
  void UpdateCell(const STKPTR& stock) override { log.push_back("row cell " + std::to_string(stock.index)); }
  void Layout(bool keep) override { log.push_back(keep ? "row layout keep" : "row layout"); }
  void Measure() override { log.push_back("row measure"); }
  void SetBackground(std::uint32_t) override { log.push_back("row background"); }
  void Invalidate(bool) override { log.push_back("row repaint"); }
  CallLog& log;
  bool visible = false;
  int cells = 0;
};

// Logs the repaint requests one by one, so a test can tell which part of the bar was refreshed.
struct FakeStatusBar : IStatusBar {
  explicit FakeStatusBar(CallLog& log) : log(log) {}
  void InvalidateLamp() override { log.push_back("lamp"); }
  void InvalidateClock() override { log.push_back("clock"); }
  void InvalidateIndex() override { log.push_back("index panel"); }
  void InvalidatePageName() override { log.push_back("page name"); }
  void SetVisible(bool visible) override { log.push_back(visible ? "status bar shown" : "status bar hidden"); }
  void FrameClosing() override { log.push_back("status bar closing"); }
  CallLog& log;
};

// The entries carry the stock's index and kind but not its market, so stocks of different markets
// with the same index look alike in the log.
struct FakeInfoDialogs : IInfoDialogs {
  explicit FakeInfoDialogs(CallLog& log) : log(log) {}
  void ShowUpdateNotice(std::string_view caption) override { log.push_back("update notice " + std::string(caption)); }
  void ShowSystemMessages() override { log.push_back("system messages window"); }
  void ShowRealtimeMessage(int mode) override { log.push_back("pop-up message " + std::to_string(mode)); }
  void InfoLinkApplyColors() override { log.push_back("info link colors"); }
  void InfoLinkFillList(const STKPTR& stock, int kind) override {
    log.push_back("info link list " + std::to_string(stock.index) + " " + std::to_string(kind));
  }
  void InfoLinkRefreshText(const STKPTR& stock, int kind) override {
    log.push_back("info link text " + std::to_string(stock.index) + " " + std::to_string(kind));
  }
  void PickerFillMarketList() override { log.push_back("picker markets"); }
  void RecreateViewFonts() override { log.push_back("view fonts"); }
  CallLog& log;
 public:
  bool PickerChoose(const zenterm::STKPTR&) override { return false; }
  void ShowInfoLink(const zenterm::STKPTR&, int, int) override {}
  void ShowMessageOfKind(char, std::string_view) override {}
};

// The trading button is the one command logged; the others are accepted silently and leave exact
// log comparisons unaffected.
struct FakeCommands : IShellCommands {
  explicit FakeCommands(CallLog& log) : log(log) {}
  void TradingButton() override { log.push_back("trade button"); }
  CallLog& log;
 public:
  bool FullScreen() const override { return false; }
  void BuildUserBlockMenu() override {}
  void ExitProgram() override {}
  void ToggleFullScreen() override {}
  void TradingItem() override {}
  void QuoteCycling() override {}
  void OpenPageClick() override {}
  void AlarmSettings() override {}
  void SetHint(std::string_view, std::string_view) override {}
  void SetItemCaption(std::string_view, std::string_view) override {}
  void SetPageNumber(int) override {}
  void InfoWindow() override {}
  void CyclePages() override {}
  void RefreshData() override {}
};

// Answers the connect dialog with a result and, for 1, runs the frame's connect path.
struct FakeConnectDialog : IConnectDialog {
  explicit FakeConnectDialog(CallLog& log) : log(log) {}
  int Run(bool reconnecting) override {
    log.push_back(reconnecting ? "dialog reconnect" : "dialog");
    if (result == 1 && frame) {
      // The realtime client is started only once the info server answered 0; otherwise the dialog
      // ends with 2 and result is not used. The fourth argument is the opposite of reconnecting,
      // so it is true just for a first connect.
      if (frame->Connection().ConnectInfoServer(frame->Handle(), 0, reconnecting, !reconnecting, false) != 0) return 2;
      frame->Connection().StartRealtimeClient(0, reconnecting);
    }
    return result;
  }
  CallLog& log;
  int result = 1;
  // While this is null, Run returns result without connecting, which lets a test claim success and
  // put its own clients in place later.
  TMFrame* frame = nullptr;
};

// The indicator library: notes the page count it saw at its load (the page index not loaded yet
// shows the value the test put there) and the window its boxes would belong to.
struct FakeIndexLibrary : IIndexLibrary {
  explicit FakeIndexLibrary(CallLog& log) : log(log) {}
  void Load(plat::HWND owner) override {
    log.push_back("index library load");
    // Taken during the call, because the page index may be loaded afterwards and the value would
    // then no longer show the order of the two loads.
    pageCountAtLoad = pages ? pages->Count() : 0;
    boxOwner = owner;
  }
  void WaitForSave() override { log.push_back("index library save joined"); }
  void RunManagerDialog(plat::HWND owner) override {
    log.push_back("index manager dialog");
    boxOwner = owner;
  }
  std::vector<IndexMenuGroup> IndexMenu() const override { return menu; }
  CallLog& log;
  std::vector<IndexMenuGroup> menu;
  int pageCountAtLoad = 0;
  const PageIndex* pages = nullptr;   // the frame's, set by the fixture
  plat::HWND boxOwner = 0;
 public:
  bool ModifyIndex(plat::HWND, plat::HWND, std::string_view) override { return false; }
  const zenterm::CZkIndexManager* Manager() const override { return nullptr; }
};

}  // namespace zenterm::frametest
