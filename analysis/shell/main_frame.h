// TMFrame: the main window of zenterm. It owns the two quote clients, the market registry and
// the block table, drives the one-second heartbeat (keep-alive, silent reconnection, refresh
// notices, the new trading day), keeps the real-time subscription, and handles the private
// window messages of the client: quotes fan out from here to the panes, the automatic orders,
// the alarms, the data series, the index slots and the quote row.
//
// The logic does not depend on a widget: tests give the frame a message-only window and small
// fakes for its neighbours (FrameEnv); the program gives it a top-level widget window. GUI
// thread only.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analysis/core/market_records.h"
#include "analysis/shell/companion.h"
#include "analysis/shell/core_notice_boxes.h"
#include "analysis/shell/frame_page_glue.h"
#include "analysis/shell/frame_connection.h"
#include "analysis/shell/frame_placement.h"
#include "analysis/shell/frame_services.h"
#include "analysis/shell/line_palette.h"
#include "analysis/shell/page_frame.h"
#include "analysis/shell/quote_links.h"
#include "platform/messages.h"

class QWidget;

namespace zenterm {

class IIndexLibrary;
class MarketRegistry;
class ISmartKB;
class ITradingKeys;
class ShellContext;
class TBlockGroup;
class TMFrame;
class TDataIO;
class TFrameMenus;
class TMultiViewChild;
class TMultiViewMain;
struct QuoteUserInfo;
struct BlockGroupEntry;

// The program's version: V / 10,000,000 . (V mod 10,000,000) / 10,000 . V mod 10,000.
inline constexpr std::uint32_t kZentermVersion = 20000137;
std::string FormatVersion(std::uint32_t version);

// Private messages of the frame (the rest of the register is in zen_messages.h).
enum : plat::UINT {
  kQuoteDataRealtime = 0x10005,   // WM_QUOTE_DATA WPARAM of a real-time quote
  kFrameTimerId = 1,              // Timer1
};

// The neighbours of the frame; every pointer may be null (that part is absent).
struct FrameEnv {
  // The services the frame shares with the rest (settings, block table, page frame); required.
  ShellContext* context = nullptr;
  IQuoteLinkFactory* links = nullptr;
  ILinkConnector* connector = nullptr;
  IConnectDialog* connectDialog = nullptr;
  IAlarmEngine* alarms = nullptr;
  ITradingPanel* trading = nullptr;
  IQuoteRow* quoteRow = nullptr;
  IStatusBar* statusBar = nullptr;
  IInfoDialogs* infoDialogs = nullptr;
  IShellCommands* commands = nullptr;
  ITradingKeys* tradingKeys = nullptr;
  IIndexLibrary* indexLibrary = nullptr;   // loaded before the page index, its save joined at close
  InstrumentPicker* instrumentPicker = nullptr;   // 选择商品 for the views; null without one
  ISmartKB* smartKB = nullptr;   // the keyboard wizard, once made (a window of the frame's)
  // Makes the alarm engine at start-up when none is given (the frame keeps it).
  std::function<std::unique_ptr<IAlarmEngine>(TMFrame& frame)> makeAlarms;
  // Makes the drawing palette on its first use; without it the drawing tools stay disabled.
  LinePaletteFactory makeLinePalette;
  // Makes the trading panel at start-up when none is given (the frame keeps it); without either
  // the 交易 menu item and tool button stay disabled.
  std::function<std::unique_ptr<ITradingPanel>(TMFrame& frame)> makeTrading;
};

// An index instrument of the status bar: "000001" of market 0, "399001" of market 1.
struct IndexSlot {
  std::int32_t index = -1;
  std::uint32_t previousClose = 0;
  std::uint32_t last = 0;
  float amount = 0;
};

// One headline of the news ticker (drawn and dropped by the status bar).
struct NewsTickerItem {
  std::uint32_t width = 0;   // pixels
  std::string headline;      // UTF-8
};

// Check marks of the view menu items and the other start-up choices the menus show.
struct FrameMenuState {
  bool tickFirst = true;        // 闪电图优先(&T)
  bool trendFirst = true;       // 走势图优先(&M)
  bool reportGridding = false;  // 报价网格(&G)
  bool toolBar = true;          // 工具栏(&O)
  bool statusBar = true;        // 状态栏(&S)
  bool autoSavePage = true;     // 自动保存页面(&A)
  bool quoteBoard = false;      // 报价排(&Q)
  bool tradeButtonDown = true;  // the 交易 tool button
  bool alarmsOn = true;         // 预警开关(&O)
  int quoteColumns = 2;
  std::vector<std::string> themeNames;            // 显示风格(&S), tag = position
  std::string menuCaption;                        // the menu bar's caption text
  bool mobileMenu = true;                         // 手机行情
  std::string webMenuName = "网站";
  std::vector<std::pair<std::string, int>> webItems;   // caption, tag
};

// The largest window side a saved setting may ask for: a window's backing image grows with its
// size, so a larger value is no placement at all.
inline constexpr int kLargestWindowSide = 16384;
// The most quote-row columns the settings may give (the frame's width limits them further).
inline constexpr int kLargestQuoteColumns = 64;

// The frame's window placement from [Parameter] WndPos; a size outside 1..kLargestWindowSide
// keeps the frame maximised.
struct WindowPlacement {
  bool maximised = true;
  int left = 0, top = 0, width = 0, height = 0;
};
WindowPlacement ParseWndPos(const std::string& value);

// The connection lamp of the status bar.
struct ConnectionLamp {
  int tag = 0;                  // 0 off; 1..4 phase; -1..-4 congested
  std::string hint = "未联机";
};
// One step of the lamp while both clients exist.
void StepLamp(ConnectionLamp& lamp, bool congested);

class TMFrame : public plat::WindowProc {
 public:
  explicit TMFrame(const FrameEnv& env);
  ~TMFrame() override;
  TMFrame(const TMFrame&) = delete;
  TMFrame& operator=(const TMFrame&) = delete;

  // What the frame shares with the rest of the program.
  ShellContext& Context() const { return context_; }

  // ---- Window
  // The frame's window: a top-level widget window, or (widget false) a message-only window.
  bool CreateFrameWindow(bool widget);
  plat::HWND Handle() const { return hwnd_; }
  QWidget* Widget() const;
  plat::LRESULT WndProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) override;
  // Its size and place on the screen.
  FramePlacement& Placement() { return placement_; }

  // ---- Close: the question (false keeps the frame), then the close handler, which ends the
  // trading and quote links and writes the saved state before the window goes.
  bool FormCloseQuery();
  void FormClose();

  // ---- Construction and start-up settings
  // The creation handler; false when the user chose to quit in the login dialog.
  bool FormCreate();
  void ReadRefreshIntervals();
  // Skin colours: background, hot background, border, control border.
  std::array<std::uint32_t, 4> SkinColors() const { return skin_; }

  // ---- Message map
  void OnQuoteData(plat::WPARAM wParam, plat::LPARAM lParam);
  void OnInfoData(plat::WPARAM wParam, plat::LPARAM lParam);

  // ---- Subscription
  void UpdateQuoteSubscription(bool diff);

  // ---- Timer, connection and reconnection
  void Timer1Timer();
  // The two quote clients, the login and the reconnection.
  FrameConnection& Connection() { return connection_; }
  const FrameConnection& Connection() const { return connection_; }
  // To every initialised pane that shows a view, last pane first.
  void BroadcastViewCommand(int code, const STKPTR& stock, int p1, std::intptr_t p2);
  bool HasMarketRight(std::uint32_t market, std::uint32_t group) const;
  bool HasInfoRight(std::uint32_t category) const;

  // ---- Commands and view navigation
  // Runs command 1-82 of the hot-key table on the page; 0, 83 and up and negatives do nothing.
  void ExecCommand(std::int8_t command);
  // Shows the active pane's instrument in chart period 0-14.
  void SwitchPeriod(int code);
  // Brings up a quote list of the block (-1: none in particular); the quote-list pane or null.
  TMultiViewChild* ShowBlockQuotes(int block);
  // The commands' key texts into the frame's captions and hints, then into every pane.
  void UpdateHotkeyCaptions();
  // The frame's WM_ACTIVATE and WM_NCMOUSEMOVE, passed on to the active pane.
  plat::LRESULT WMActivate(plat::HWND hwnd, plat::WPARAM wParam, plat::LPARAM lParam);
  void WMNCMouseMove();

  // ---- Application message hook: every queued message of the GUI thread passes it first.
  void AppMessage(plat::MSG& msg, bool& handled);
  void InstallAppMessageHook();

  // ---- Companion messenger
  CompanionLink& Companion() { return companion_; }

  // ---- State other parts read and set
  TDataIO* DataIO() const { return dataIO_.get(); }
  void SetDataIO(std::unique_ptr<TDataIO> io);
  TBlockGroup* Blocks() const { return blocks_.get(); }
  // The page window: made by the show handler, or given (tests).
  TMultiViewMain* Page() const { return page_; }
  void SetPage(TMultiViewMain* page) { page_ = page; }
  // Makes the page the frame's own page window; returns the previous own one (null when the
  // frame did not own it).
  std::unique_ptr<TMultiViewMain> AdoptPage(std::unique_ptr<TMultiViewMain> page);
  // The menus, the tool bar and their commands.
  TFrameMenus* Menus() const { return menus_.get(); }
  // The neighbours handed in; the late ones (the connect dialog, and the quote row and the
  // status bar made once the frame's window exists) are plugged in here.
  FrameEnv& Env() { return env_; }
  IShellCommands* Commands() const { return env_.commands; }
  ITradingKeys* TradingKeys() const { return env_.tradingKeys; }
  ITradingPanel* Trading() const { return env_.trading; }
  IInfoDialogs* InfoDialogs() const { return env_.infoDialogs; }
  // What the pages and their views ask of the frame.
  FramePageGlue& PageGlue() { return pageGlue_; }

  int reconnectBudget = -1;
  bool closing = false;
  bool quoteCycling = false;
  FrameMenuState menu;
  ConnectionLamp lamp;
  std::array<char, 8> lampLabel{};
  IndexSlot indexSlots[2];
  STKPTR tradeInstrument;
  BlockGroupEntry* quoteRowBlock = nullptr;
  int quoteRowBlockId = -1;
  std::int32_t clockMinutes = 0;
  std::int32_t previousClock = 0;
  std::deque<NewsTickerItem> newsTicker;
  int tradePanelHeight = 214;

  // Timer state.
  std::uint32_t tickCounter = 0;
  std::int32_t nameTableCountdown = 0;
  std::uint32_t sortTime = 30, pageTime = 15, refreshTime = 30;
  std::uint32_t lastSortTick = 0, lastPageTick = 0, lastRefreshTick = 0;

 private:
  void FormCreateSettings();
  // The show handler's part of the start: the start page and the system-messages request.
 public:
  void FormShow();

 private:
  void ReadIndexSlots();
  void LoadQuoteRowBlock(const std::string& name);
  void NewTradingDayCheck();
  void RebindMarkets01();
  void ShowVersionNotice();
  // The client's private messages; false for any other.
  bool OnClientMessage(plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam);
  void OnLinkEvent(plat::WPARAM wParam, plat::LPARAM lParam);
  void OnSettingsChanged(plat::LPARAM lParam);
  void OnNewsFlash(const void* record);
  void OnLinkCharts(plat::HWND sender);
  void OnBlockDeleted(int block);
  void LampOff();
  // The inherited window procedure.
  plat::LRESULT DefaultProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam);
  // The [Parameter] settings of the user's SETTING.INI written at close.
  void SaveParameterSettings(bool directBySell);
  // Panes from the last to the first; fn gets each.
  template <typename Fn>
  void ForEachPane(Fn fn);

  friend class FrameConnectionLinks;

  FrameEnv env_;
  ShellContext& context_;
  FramePageGlue pageGlue_;
  CompanionLink companion_;
  std::unique_ptr<FrameConnectionHost> connectionHost_;
  FrameConnection connection_;
  std::unique_ptr<FramePlacementHost> placementHost_;
  FramePlacement placement_;
  plat::HWND hwnd_ = 0;
  bool widget_ = false;
  std::unique_ptr<QWidget> window_;
  std::array<std::uint32_t, 4> skin_{};
  CoreNoticeBoxes noticeBoxes_;   // before the store that reports to it
  std::unique_ptr<TDataIO> dataIO_;
  std::unique_ptr<TBlockGroup> blocks_;
  std::unique_ptr<IAlarmEngine> alarms_;
  std::unique_ptr<ITradingPanel> trading_;
  std::unique_ptr<TMultiViewMain> ownPage_;
  TMultiViewMain* page_ = nullptr;
  std::unique_ptr<TFrameMenus> menus_;
  bool hookInstalled_ = false;
  plat::PreDispatchHook previousHook_;
  // A close is under way (its question may be up): further closes are the same one.
  bool closeRunning_ = false;
  // The start ended at the login, before it read the state the close writes back: that close
  // leaves the saved state as it was.
  bool startEndedAtLogin_ = false;
  // The stores' quote files still hold the quotes the start cleared: the first tick of the main
  // timer rewrites them, after the start page is on screen (each write waits for the disk).
  bool quoteFilesDue_ = false;
};

// Empties the quotes and static records of every group of the first count markets, and rewrites
// their quote files unless writeFiles is false (then WriteQuoteFiles does later).
void ClearQuotesAndStatics(const MarketRegistry& markets, int count, bool writeFiles = true);
void WriteQuoteFiles(const MarketRegistry& markets, int count);

// The logged-in quote account's user name (GBK).
std::string QuoteUserName(const QuoteUserInfo& user);

// What the frame's connections reach of it.
std::unique_ptr<FrameConnectionHost> MakeFrameConnectionHost(TMFrame& frame);
// What the frame's placement reaches of it.
std::unique_ptr<FramePlacementHost> MakeFramePlacementHost(const TMFrame& frame);

}  // namespace zenterm
