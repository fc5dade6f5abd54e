// The integrated trading panel: the state machine that walks a trading login (on the login and
// message pages of TradeLoginPage) to the first trading tab, the handler of every trading event the
// library posts, and the panel's placement (docked at the bottom of the frame or floating over it).
//
// The panel is the frame's ITradingPanel and TradingCloseOps, and hands out its order entry as the
// frame's ITradingKeys; the program makes it through FrameEnv::makeTrading. It reaches the frame through TradePanelHost only, so tests give
// it a message-only window and a small fake. GUI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/shell/frame_close.h"
#include "analysis/shell/frame_services.h"
#include "analysis/shell/trading_keys.h"
#include "analysis/trading/condition_editor.h"
#include "analysis/trading/condition_orders.h"
#include "analysis/trading/fill_processing.h"
#include "analysis/trading/login_review.h"
#include "analysis/trading/order_script.h"
#include "analysis/trading/pending_orders.h"
#include "analysis/trading/stop_engine.h"
#include "analysis/trading/trade_bank_events.h"
#include "analysis/trading/trade_bank_tab.h"
#include "analysis/trading/trade_list_views.h"
#include "analysis/trading/trade_columns.h"
#include "analysis/trading/trade_lists.h"
#include "analysis/trading/trade_login_page.h"
#include "analysis/trading/trade_order_panel.h"
#include "platform/wintypes.h"

class QWidget;

namespace zenterm {

class QueryPagePart;

class TMFrame;
class ConditionStopPart;
class TradeNavigation;
class TradeParameters;
class TradeBankPage;
class TradeOrderEntry;
class TradePanelWidgets;
class BankTabWidgets;

// What the panel needs of the main frame.
class TradePanelHost {
 public:
  virtual ~TradePanelHost() = default;
  // The window that receives WM_TRADE_EVENT and WM_FOCUS_CHECK.
  virtual plat::HWND FrameWindow() const = 0;
  // The frame's widget, the panel's parent; null without one (the panel is then a window of its own).
  virtual QWidget* FrameWidget() const = 0;
  // The panel joins or leaves the bars docked at the frame's bottom; the frame lays out again.
  virtual void DockPanel(QWidget* panel, bool docked) = 0;
  virtual void RelayoutFrame() = 0;
  // The 交易 tool button.
  virtual bool TradeButtonDown() const = 0;
  virtual void PressTradeButton() = 0;
  // Releases the button and runs its handler, which hides the panel.
  virtual void ReleaseTradeButton() = 0;
  virtual void SetApplicationTitle(std::string_view utf8) = 0;
  // The docked height read at start-up.
  virtual int DockedHeight() const = 0;
  // The order panels' contract changed: the frame keeps its copy, whose quotes it hands back.
  virtual void SetTradeInstrument(const STKPTR&) = 0;
  // SyncContract: the active pane of the page shows the instrument.
  virtual void ShowInstrument(const STKPTR&) = 0;
  // The system message window of a kind, through the frame's information dialogs.
  virtual void ShowMessageOfKind(char kind, std::string_view captionUtf8) = 0;
};

// The panel states of the login sequence and the trading tabs.
enum TradePanelState : int {
  kStateLoggedOut = 0,
  kStateStatement = 1,
  kStateCustomerText = 2,
  kStateOrders = 3,
  kStateTrades = 4,
  kStatePositions = 5,
  kStateBrokerNote = 7,
  kStateNotice = 8,
  kStateReview = 9,
  kStateTrading = 12,       // F1 交易
  kStateOrderTab = 13,      // F2 当日委托
  kStateTradeTab = 14,      // F3 当日成交
  kStatePositionTab = 15,   // F4 持仓
  kStateQueryTab = 16,      // F6 查询
  kStateBankTab = 17,       // 银期转帐
  kStateScripts = 20,       // order-script progress page
  kStateLogTab = 21,        // F7 事件日志
  kStateConditionTab = 22,  // F5 条件单
};

// The account's trading options (section Script of its Consign.ini, with the program-wide
// fallbacks of ..\cfg\Consign.ini), loaded after each login.
struct TradeSessionSettings {
  int FloatUI = 0;
  int FloatUIAutoHide = 1;
  int QuickDeal = 1;
  int Alpha = 0;
  int SimpleUI = 1;
  int KeyboardOp = 0;
  int DirectCancelOrder = 1;
  int ClickOrderToClose = 1;
  int FastClosePosition = 0;
  int ResetUI = 1;
  int ResetToNow = 0;
  int ResetToOpen = 1;
  int StopLossPrice = 0;
  int StopProfitPrice = 0;
  int StopExpiredDefault = 0;
  int StopTriggerMethodL = 0;
  int StopTriggerMethodP = 1;
  int ReInputOrder = 1;
  int ReInputOrderS = 1;
  int ActionOnLimit = 0;
  int ActionOnLimitS = 0;
  int SyncContract = 1;
  int PlayDealSound = 0;
  std::string DealSound = ".\\成交.wav";
  int Autopending1 = 0;
  int Autopending3 = 1;
  int ManualOffset = 0;
  int TimeOut = 5;
  int TimeOutS = 5;
  int PriceOffset = 0;
  int PriceOffsetS = 0;
  int StopTrigger = 2;
  int StopTriggerP = 1;
  int COExpiredDefault = 0;
  int ExpressOrder = 0;
  int Venture = 1;
};

// Reads the options of an account file, falling back on the program-wide file; tradeSystem is the
// library's trade-system number (not 1: no automatic pending orders whatever the file says).
TradeSessionSettings LoadTradeSessionSettings(const std::string& accountIni, const std::string& programIni,
                                              int tradeSystem);
// PPercent as a share in millionths, clamped to 293023..706977 (not a number: the lower bound).
int ClampPositionShare(const std::string& text);

// Geometry of the panel for one state (client coordinates of Panel7).
struct TradeRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool shown = false;
  bool operator==(const TradeRect&) const = default;
};
struct TradeLayoutInput {
  int state = 0;
  int width = 0, height = 0;
  bool docked = true;
  bool simpleUI = true;
  bool orderPanelHidden = false;
  int treeWidth = 120;     // XPTreeView1
  int tabHeight = 22;      // XPTabControl1
  int closeWidth = 18;     // SpeedButton1
  int hideWidth = 9;       // XPButton48
  int buttonsWidth = 18;   // Panel20
};
struct TradeLayout {
  bool changed = true;     // false: the state lays nothing out
  int orderPanelWidth = 0, orderPanelHeight = 0;
  int tabIndex = -1;       // node of the tree and tab of the strip; -1 none
  TradeRect tree, tabs, loginPage, messagePage, reviewPage, lists, tradesPage, queries, banks, conditions, logs;
  TradeRect mainOrderPanel, simpleOrderPanel, hideButton, buttonColumn;
};
TradeLayout ComputeTradeLayout(const TradeLayoutInput& in);
// The floating frame's hit-test code for a point (WM_NCHITTEST numbers); 1 while docked.
int TradePanelHitTest(int x, int y, int width, int height, bool docked);
// The keypad's ten digits: digit i goes on button order[i]; drawn from a strong random source.
std::array<int, 10> ShuffleKeypad();

class TTradePanel : public ITradingPanel,
                    public TradingCloseOps,
                    public virtual PendingOrderHost {
 public:
  explicit TTradePanel(TradePanelHost& host);
  ~TTradePanel() override;
  TTradePanel(const TTradePanel&) = delete;
  TTradePanel& operator=(const TTradePanel&) = delete;

  // ---- ITradingPanel
  void StopOrderEngine(const STKPTR& stock, const RealQuote& quote) override;
  void UpdateOrderPanelQuote(const RealQuote& quote) override;
  bool SimplePanel() const override { return settings.SimpleUI != 0; }
  std::string SimplePriceText() const override;
  void TradeTimerTick() override;
  void TradeEventDispatcher(plat::WPARAM wParam, plat::LPARAM lParam) override;
  void FocusCheck(plat::LPARAM control) override;
  int PositionCount() const override { return tables.positions.GetCount(); }
  STKPTR PositionStock(int i) const override;
  int ConditionOrderCount() const override { return tables.conditionOrders.GetCount(); }
  STKPTR ConditionOrderStock(int i) const override;
  void InitTradePanel(int mode) override;
  void ShowPanel(bool shown) override;
  std::string InvestorId() const override;
  bool SetTradeContract(const STKPTR& stock) override;
  bool SetOrderPriceFromChart(const STKPTR& stock, double price, bool buy) override;
  STKPTR TradeContract() const override;
  ITradingKeys* Keys() override;

  // ---- TradingCloseOps
  std::string EndTrading() override;
  TradePanelLayout PanelLayout() const override;
  int LoginState() const override { return state_; }
  bool FloatUI() const override { return settings.FloatUI != 0; }

  // ---- PendingOrderHost
  plat::HWND BoxOwner() const override { return host_.FrameWindow(); }
  void RefreshOrderList() override { OnOrderRadioClick(); }
  void LogPendingSettings() override;

  // What the order scripts use of the panel: their progress on the message page, their settings.
  OrderScriptHost& Scripts() const;

  // ---- Login page and the login sequence
  // The login and message pages, whose buttons run the sequence's steps.
  TradeLoginPage& LoginPage() { return *login_; }
  const TradeLoginPage& LoginPage() const { return *login_; }
  void OnTradeCloseClick(bool fromExitButton);   // 关闭 / 退出
  void OnTradeFloatClick(bool byUser);
  // 确认 of the login-time review page: trading starts with the automatic orders on.
  void ConfirmLoginReview();
  // Lays the panel out for its state; byProgram: the program asks (the order panel gets the focus).
  void LayOutForState(bool byProgram);
  // "<": collapses or shows the order panel; a collapse hands the keyboard to the page's list.
  void ToggleOrderPanel();

  // ---- State
  int State() const { return state_; }
  void SetState(int state) { state_ = state; }
  // The state the order-script page returns to.
  void SetSavedState(int state) { savedState_ = state; }
  bool ReloginInProgress() const { return relogin_; }
  bool AutoOrdersEnabled() const { return autoOrders_; }
  int ConnectionState() const { return connection_; }
  int SplitterHeight() const;
  std::uint32_t LoginDigits() const { return loginDigits_; }
  QWidget* Widget() const;
  TradeLayout CurrentLayout() const;
  std::uint32_t Generation() const { return generation_; }
  // The least time between two trading queries (QueryInterval of the program-wide Consign.ini).
  void SetQueryInterval(unsigned ms) { queryIntervalMs_ = ms; }
  TradeSessionSettings settings;
  TradingTables tables;

 private:
  // Handlers of the events of the login sequence and the connection.
  void OnConnectionState(std::intptr_t value);
  void OnServerIndex(int index);
  void OnStatement(bool error, const char* payload);
  void OnStatementConfirmed(bool error, const char* text);
  void OnContract(bool error, const void* record);
  void OnLogin(bool error, const CZentrikLoginField* login);
  void OnBrokerNotice(bool error);
  void OnPrompt(const char* text);
  void OnInformation(std::intptr_t value);
  // Ends a session that failed during the login sequence, with its text on the login page.
  void EndSessionWith(std::string_view text);
  // Posts WM_TRADE_EVENT with the code to the frame as the current login's event.
  void PostSelf(std::uint32_t code);
  void PostLoginMarker();
  void StartTradeQuery();
  // A list query of the login sequence: its failure ends the session in that state.
  void StartListQuery(int result, int loginState, const char* what, const char* progress);
  // The sequence waits on the login page for the library's next answer.
  void WaitOnLoginPage(std::string_view text);
  static std::string FailureText(const char* what, int result);
  // Ends the library's session: automatic orders off, the adapter finalised, the contracts freed.
  void FinishSession();
  void StartPositionQuery();
  int WaitForLibrary() const;
  void StartOrderQuery();
  // The line came back: orders, fills and positions as after 刷新, then the funds.
  void RequeryAfterReconnect();
  // 查可开 of the active panel without the user (its answer brings the funds behind it), or the
  // funds alone when the panel has nothing to ask for.
  void AskFundsAgain();
  // The panels' openable volume and funds are out of date (all: the session's hints too).
  void ForgetFundsFigures(bool all);
  bool NeedsLoginReview() const { return HasAutomaticItems(tables); }
  // The pending, condition and preset orders of the account, after its contract list.
  void LoadAccountOrders(const std::string& account);
  // 登录: the library's login with the page's server, account and password.
  void Login();
  // 确认 of the message page: the next step of the sequence.
  void NextStep();
  // The login page's notice link: the disclaimer, or the trading notice titled with its text.
  void ShowNotice();
  // The server list of the bound library, with the one chosen last time selected.
  void FillServerList(const std::string& section);
  void WriteTradeLog(char kind, std::string_view text);
  void ApplyLayout(const TradeLayout& layout);
  // The splitter shows above the docked panel, 22 pixels high while the trade link is down.
  void ShowSplitter();
  std::string UserConsign() const;
  std::string TradeSystemSection() const;

  TradePanelHost& host_;
  std::unique_ptr<TradePanelWidgets> w_;
  class LoginGlue;
  std::shared_ptr<LoginGlue> loginGlue_;
  std::unique_ptr<TradeLoginPage> login_;
  // The login and message pages in the panel, before its other pages.
  void BuildLoginPage();
  int state_ = kStateLoggedOut;
  int savedState_ = 0;          // where the script page returns to
  bool relogin_ = false;
  bool autoOrders_ = false;
  int connection_ = 0;          // the trade link; below 0 down: -1 reconnecting, -2 dropped, else the re-login failed
  std::uint32_t loginDigits_ = 0;
  bool docked_ = true;
  int collapseTag_ = 0;
  int tabIndex_ = -1;
  int floatLeft_ = 0, floatTop_ = 0, floatWidth_ = 0, floatHeight_ = 0;
  bool refreshChain_ = false;   // 刷新 is running: orders, then fills, then positions
  bool fundsAfterRefresh_ = false;   // the running refresh ends with the funds asked again
  int timerCalls_ = 0;
  std::string investor_;        // of the last login, for the layout file
  int scriptFailures_ = 0;      // order scripts that failed in the running pass
  OrderScriptSettings scriptSettings_;
  class ScriptGlue;
  mutable std::shared_ptr<ScriptGlue> scriptGlue_;
  // The posted record of the event being handled, handed back once (ReturnRecord).
  void* pendingRecord_ = nullptr;
  void ReturnRecord();
  // The session's password for a silent re-login, held in memory only; wiped after use.
  std::string reloginPassword_;
  // What the login button asked to remember, written only once that login succeeds, so a
  // refused try never replaces the account that worked.
  struct LoginChoice {
    int server = -1;
    bool saveAccount = false;
    std::string account;   // GBK
  };
  std::optional<LoginChoice> loginChoice_;
  void RememberLoginChoice();
  // Events of earlier logins are dropped: the generation of the current login, learnt from the
  // first event after the marker posted before TradeInitialize.
  static constexpr std::uint32_t kNoGeneration = 0xFFFFFFFFu;
  std::uint32_t generation_ = kNoGeneration;
  std::uint32_t markerSerial_ = 0;
  bool learnGeneration_ = false;
  bool hostSet_ = false;
  int positionListShare_ = 500000;   // the position list's share of the lists area, in millionths
  int orderTag_ = 10;                // the cancellable filters of F1 (tens) and F2 (units)
  unsigned queryIntervalMs_ = 10000;

  // ---- Order entry: the order panels, the quick-deal strip and their keys (trade_order_entry_panel.cpp)
 public:
  TradeOrderEntry& OrderEntry() const;
 private:
  class OrderEntryGlue;
  mutable std::shared_ptr<OrderEntryGlue> orderEntry_;

  // ---- List actions and queries (trade_order_panel_wiring.cpp)
 public:
  void OnOrderCancelClick(const std::vector<int>& selected);
  void ModifyOrders(const std::vector<int>& selected);   // 改单
  // A double click on a row of the order list (the order behind it) or of the position list.
  void OrderRowDoubleClicked(int index);
  void PositionRowDoubleClicked(int index);
  // 快捷平仓/反手/锁仓 of the position list (positions) or the order page.
  void OnQuickOpClick(bool positions, QuickOp op, const std::vector<int>& selected);
  // 刷新 of the order, trade and position pages (byUser: the button, else the orders only).
  void RefreshLists(bool byUser);
  // 止损止盈 of the position list and its menu: the stop dialog for the selected position.
  void OpenStopDialogForSelection() { OpenStopDialogFor(Lists().SelectedPositions()); }
  // The widths of the orders, trades and positions lists' columns, and setting them.
  TradeColumnWidths ListColumnWidths();
  void ApplyColumnWidths(const TradeColumnWidths& widths);
  void OpenStopDialogFor(const std::vector<int>& rows);
 private:
  // A row of the lists: its contract into the order panels, its double click, its stop column.
  void WireListRows();

  // ---- Orders, fills, positions and funds
 public:
  // The order, fill and position lists, made inside the lists area and the trade page at first use.
  TradeListViews& Lists();
  void OnOrderRadioClick();   // rebuilds the order list for its filter
  // F1 and F2 each keep their filter (the tens and units digit of the order tag): the page shown takes its own.
  void FollowOrderTag();
  // The position list rebuilt with the subscription renewed.
  void PositionsChanged();
  // The periodic single-position refresh of TradeTimerTick.
  void RefreshFlaggedPositions();
  int TradeSystemNumber() const;

 private:
  void OnOrderAnswer(bool error, const void* record);      // 13
  void OnTradeAnswer(bool error, const void* record);      // 12
  void OnOrderChanged(const void* record);                 // 21
  void OnNewFill(const void* record, bool own);            // 22; own: made from an order push
  void OnPositionAnswer(bool error, const void* record);   // 11
  void OnSinglePosition(bool error, const void* record);   // 16
  void OnReport(bool error, const void* record);           // 10
  void OnMaxVolume(bool error, const void* record);        // 15
  void OnOrderRefused(bool error, const void* record);     // 6
  void OnCancelRefused(bool error, const void* record);    // 7
  void OnPasswordChanged(bool error, std::intptr_t value); // 14
  void ShowOrderBox(std::string_view text, const char* caption, unsigned icon);
  // Hooks of the automatic-order engine.
  void ProcessFill(const Trade_Lite& fill);
  TodayOpenFn TodayOpenPart() const;
  // After a box: the keyboard goes back to the order panel, the tree or the tab strip.
  void ReturnFocusAfterBox();
  std::unique_ptr<TradeListViews> lists_;
  // The order, fill and position lists show their query ran out of memory instead of their hint.
  bool ordersTag_ = false, tradesTag_ = false, positionsTag_ = false;
  TakenFills takenFills_;
  int refreshCounter_ = 0;

  // Bank transfer and margin-monitoring-centre events
 public:
  // The bank page's handlers over the session's banks; made on first use.
  TradeBankEvents& BankEvents();
 private:
  class BankGlue;
  std::shared_ptr<BankGlue> bankGlue_;
  std::shared_ptr<TradeBankEvents> bankEvents_;

  // Trading parameters (trade_params_dialog_panel.cpp)
 public:
  TradeParameters& Parameters() const;
 private:
  class ParametersGlue;
  mutable std::shared_ptr<ParametersGlue> parameters_;
  // What the dialog's 确定 changed from `before` acts in the panel now.
  void ApplyParameters(const TradeSessionSettings& before);

  // ---- Condition orders, event log, login-time review and the stop engine (trade_panel_conditions.cpp)
 public:
  ConditionStopPart& Stops() const;
  // A modal box over the frame; the button pressed.
  int ShowBox(std::string_view text, std::string_view caption, unsigned flags);

 private:
  class StopsGlue;
  mutable std::shared_ptr<StopsGlue> stops_;
  void BuildConditionPages();

  // ---- List drawing, layout, menus and position averages (trade_list_layout_panel.cpp)
 public:
  // The order panels took a contract: its position rows scroll into view.
  void ShowPositionRow(const STKPTR& stock);
  // A single-position answer: the averages and money cells of the row it settles.
  void UpdatePositionAverages(const CZentrikPositionField& answer);
 private:
  // The list pages' buttons and menus run the panel's handlers.
  void WireListActions(TradeListViews& lists);
 public:

  // ---- Function tree, tab strip and the keyboard's way back (trade_navigation_panel.cpp)
 public:
  TradeNavigation& Navigation() const;
  // The keyboard back to the panel after a box (the navigation's rule).
  void ReturnFocusToPanel();

 private:
  class NavigationGlue;
  mutable std::shared_ptr<NavigationGlue> navigation_;

  // ---- Bank transfer page (trade_bank_tab_panel.cpp)
 public:
  TradeBankPage& BankPage() const;
 private:
  class BankPageGlue;
  mutable std::shared_ptr<BankPageGlue> bankPage_;

  // ---- Query page (trade_query_page_panel.cpp)
 public:
  QueryPagePart& Queries() const;
 private:
  class QueryPageGlue;
  mutable std::shared_ptr<QueryPageGlue> queryPage_;
};

// The program's factory for the frame: binds nothing yet (the panel binds the library when it is
// set up) and gives the frame its trading panel.
std::unique_ptr<ITradingPanel> MakeTradePanel(TMFrame& frame);

}  // namespace zenterm
