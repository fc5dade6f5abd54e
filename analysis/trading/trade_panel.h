// The integrated trading panel: the state machine that walks a trading login (on the login and
// message pages of TradeLoginPage) to the first trading tab, the dispatch of every trading event the
// library posts, and the panel's placement (docked at the bottom of the frame or floating over it).
//
// The panel is the frame's ITradingPanel and TradingCloseOps, and hands out its order entry as the
// frame's ITradingKeys; the program makes it through FrameEnv::makeTrading. It reaches the frame through TradePanelHost only, so tests give
// it a message-only window and a small fake; the trading library it binds and trades through is
// handed in (the program's, a test's). GUI thread only.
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
#include "analysis/trading/trade_lists_part.h"
#include "analysis/trading/trade_login_page.h"
#include "analysis/trading/trade_order_panel.h"
#include "platform/wintypes.h"

class QWidget;

namespace zenterm {

class QueryPagePart;
class TradeSessionFlow;
class TradeLibrary;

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
  // The frame's keyboard flags, raised while the panel's dialogs run.
  virtual InputState& Input() = 0;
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
  TTradePanel(TradePanelHost& host, TradeLibrary& library);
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
  TradeLibrary& Library() override { return library_; }
  void RefreshOrderList() override;
  void LogPendingSettings() override;

  // What the order scripts use of the panel: their progress on the message page, their settings.
  OrderScriptHost& Scripts() const;

  // ---- Login page and the login sequence
  // The login and message pages, whose buttons run the sequence's steps.
  TradeLoginPage& LoginPage() { return *login_; }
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
  int SplitterHeight() const;
  QWidget* Widget() const;
  // The least time between two trading queries (QueryInterval of the program-wide Consign.ini).
  void SetQueryInterval(unsigned ms) { queryIntervalMs_ = ms; }
  // The account's trading options, as loaded at login or applied from the parameters dialog.
  const TradeSessionSettings& SessionOptions() const { return settings; }

 private:
  TradingTables tables;   // the session's; reached through SessionTables()
  // 查可开 of the active panel without the user (its answer brings the funds behind it), or the
  // funds alone when the panel has nothing to ask for.
  void AskFundsAgain();
  // The panels' openable volume and funds are out of date (all: the session's hints too).
  void ForgetFundsFigures(bool all);
  void ApplyLayout(const TradeLayout& layout);
  // The splitter shows above the docked panel, 22 pixels high while the trade link is down.
  void ShowSplitter();

  TradePanelHost& host_;
  TradeLibrary& library_;
  std::unique_ptr<TradePanelWidgets> w_;
  // Loaded at login; written besides only by the float button and the parameters dialog.
  TradeSessionSettings settings;
  class LoginGlue;
  std::shared_ptr<LoginGlue> loginGlue_;
  std::unique_ptr<TradeLoginPage> login_;
  // The login and message pages in the panel, before its other pages.
  void BuildLoginPage();
  int state_ = kStateLoggedOut;
  bool docked_ = true;
  int collapseTag_ = 0;
  int tabIndex_ = -1;
  int floatLeft_ = 0, floatTop_ = 0, floatWidth_ = 0, floatHeight_ = 0;
  bool refreshChain_ = false;   // 刷新 is running: orders, then fills, then positions
  bool fundsAfterRefresh_ = false;   // the running refresh ends with the funds asked again
  int timerCalls_ = 0;
  int scriptFailures_ = 0;      // order scripts that failed in the running pass
  OrderScriptSettings scriptSettings_;
  class ScriptGlue;
  mutable std::shared_ptr<ScriptGlue> scriptGlue_;
  bool hostSet_ = false;
  int positionListShare_ = 500000;   // the position list's share of the lists area, in millionths
  unsigned queryIntervalMs_ = 10000;

  // ---- Order entry: the order panels, the quick-deal strip and their keys (trade_order_entry_panel.cpp)
 public:
  TradeOrderEntry& OrderEntry() const;
 private:
  class OrderEntryGlue;
  mutable std::shared_ptr<OrderEntryGlue> orderEntry_;

  // ---- Orders, fills, positions and funds
 public:
  int TradeSystemNumber() const;

 private:
  TakenFills takenFills_;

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

  // ---- The lists and the answers that fill them (trade_lists_part_panel.cpp)
 public:
  TradeListsPart& ListsPart() const;
  // The session's orders, fills, positions and automatic orders.
  TradingTables& SessionTables() { return tables; }
  const TradingTables& SessionTables() const { return tables; }

 private:
  class ListsGlue;
  mutable std::shared_ptr<ListsGlue> lists_;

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

  // ---- The login and query sequence (trade_session_flow_panel.cpp)
 public:
  TradeSessionFlow& Session() const;
 private:
  class SessionGlue;
  mutable std::shared_ptr<SessionGlue> session_;

  // ---- Query page (trade_query_page_panel.cpp)
 public:
  QueryPagePart& Queries() const;
 private:
  class QueryPageGlue;
  mutable std::shared_ptr<QueryPageGlue> queryPage_;
};

// The program's factory for the frame: binds nothing yet (the panel binds `library` when it is
// set up) and gives the frame its trading panel.
std::unique_ptr<ITradingPanel> MakeTradePanel(TMFrame& frame, TradeLibrary& library);

}  // namespace zenterm
