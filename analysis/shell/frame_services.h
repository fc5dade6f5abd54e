// What the main frame uses of its neighbours: the content views on the panes of the current
// page, the price alarms, the trading panel, the quote row, the status bar, the information
// dialogs and the shell commands of the menus. Each is reached through one of these small
// interfaces; one that is not built is simply absent (a null pointer) and the frame skips it.
// GUI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "analysis/core/earray.h"
#include "analysis/core/market_records.h"
#include "platform/wintypes.h"

namespace zenterm {

inline constexpr int kMaxSubscribed = 256;

class ITradingKeys;

// Operations of particular content views that the main frame reaches. A view of the kind
// implements the interface beside its pane operations; the frame finds it with dynamic_cast,
// and a view that lacks one is simply not asked.

// A quote list (TReport).
class ReportFrameOps {
 public:
  virtual ~ReportFrameOps() = default;
  // Invalidates the grid (row 0 is the title row).
  virtual void RepaintGrid() = 0;
  virtual int SortColumn() const = 0;
  // A later sort answer then finds another request number and is ignored.
  virtual void AdvanceSortRequest() = 0;
  virtual void RefreshSort(bool full) = 0;
  virtual void RemoveBlockTab(int block) = 0;
  // Visible rows whose statistics have not arrived, with the rights, duplicate and 256 tests.
  virtual void AddMissingStatCodes(EArray<STKMS>* list) = 0;
  // The grid draws its lines (the menu item 报价网格).
  virtual void SetGridLines(bool) = 0;
};

// A trend/tick or K-line chart (TDrawView and its two views).
class ChartFrameOps {
 public:
  virtual ~ChartFrameOps() = default;
  // Rebuilds the display data from the data series and repaints.
  virtual void RefreshChart() = 0;
  virtual void RepaintDetailGrid() = 0;
  // K-line view only.
  virtual void SetZoomLevel(int level) = 0;
  virtual void RecalcAll() = 0;
  // Asks the information server for the view's data again.
  virtual void RequestData() = 0;
  // Shows or hides the view's information panel.
  virtual void ToggleInfoWindow() = 0;
};

// A news view (TMsgForm).
class NewsFrameOps {
 public:
  virtual ~NewsFrameOps() = default;
  virtual std::uint32_t CategoryFilter() const = 0;   // 0 all
  // A new first line of the list, carrying the news id.
  virtual void InsertNewsLine(std::string_view lineUtf8, std::uint32_t newsId) = 0;
  virtual void RefreshNewsList() = 0;
  virtual bool TextVisible() const = 0;
  virtual std::string ShownFile() const = 0;          // "%08u.txt"
  virtual void ShowNewsText() = 0;
};

// An F10 text view (TTextForm).
class F10FrameOps {
 public:
  virtual ~F10FrameOps() = default;
  virtual void ShowSection(int section) = 0;
};

// A notes view (TZQNote).
class NotesFrameOps {
 public:
  virtual ~NotesFrameOps() = default;
  virtual int ListNumber() const = 0;
  virtual void LoadNoteList(int list) = 0;
};

// The price alarm engine and its windows (TAlarm, TAlarmWin, TAlartfm).
class IAlarmEngine {
 public:
  virtual ~IAlarmEngine() = default;
  virtual void CheckQuote(const STKPTR& stock, const RealQuote& quote) = 0;
  virtual void ClearFiredMarks() = 0;
  virtual void Save() = 0;
  virtual void Load() = 0;
  virtual int AlarmCount() const = 0;
  virtual STKPTR AlarmStock(int i) const = 0;
  virtual std::uint32_t FiredConditions(int i) const = 0;
  // Creates or refreshes the triggered-alarms window and shows it; refreshes the list dialog.
  virtual void ShowTriggered() = 0;
  // The menu commands: the alarm list (预警设置) made once, shown and refreshed; the
  // triggered-alarms window (预警列表) refreshed or made, and shown.
  virtual void ShowAlarmSettings() = 0;
  virtual void ShowAlarmWindow() = 0;
};

// The integrated trading panel and the automatic-order engine.
class ITradingPanel {
 public:
  virtual ~ITradingPanel() = default;
  virtual void StopOrderEngine(const STKPTR& stock, const RealQuote& quote) = 0;
  virtual void UpdateOrderPanelQuote(const RealQuote& quote) = 0;
  // The simple order panel is in use, and the text of its price field.
  virtual bool SimplePanel() const = 0;
  virtual std::string SimplePriceText() const = 0;
  virtual void TradeTimerTick() = 0;
  virtual void TradeEventDispatcher(plat::WPARAM wParam, plat::LPARAM lParam) = 0;
  // WM_FOCUS_CHECK: lParam the control that lost the focus.
  virtual void FocusCheck(plat::LPARAM control) = 0;
  virtual int PositionCount() const = 0;
  virtual STKPTR PositionStock(int i) const = 0;   // market 255: none
  virtual int ConditionOrderCount() const = 0;
  virtual STKPTR ConditionOrderStock(int i) const = 0;
  // Mode 0 resets the panel to its login page (the frame's creation); mode 1 loads the account's
  // settings after a trading login.
  virtual void InitTradePanel(int /*mode*/) = 0;
  // The 交易 button shows or hides the panel.
  virtual void ShowPanel(bool /*shown*/) = 0;
  // The investor of the last trading login (what the panel's layout is saved under); empty before one.
  virtual std::string InvestorId() const = 0;
  // A view's instrument becomes the order panels' contract: true when it is tradable.
  virtual bool SetTradeContract(const STKPTR& /*stock*/) = 0;
  // A chart's depth row: the instrument with the row's price, the pointer on the buy or sell
  // button; false when the instrument is not tradable.
  virtual bool SetOrderPriceFromChart(const STKPTR& /*stock*/, double /*price*/, bool /*buy*/) = 0;
  // The order panels' contract; market 255 when none.
  virtual STKPTR TradeContract() const = 0;
  // What the application's hook drives from the keyboard; null when nothing.
  virtual ITradingKeys* Keys() = 0;
};

// The quote row beside the tool bar.
class IQuoteRow {
 public:
  virtual ~IQuoteRow() = default;
  virtual bool Visible() const = 0;
  virtual int CellCount() const = 0;      // columns times rows
  virtual void UpdateCell(const STKPTR& stock) = 0;
  virtual void Layout(bool keepColumns) = 0;
  // The cell size again from the current fonts (start-up, a new theme).
  virtual void Measure() = 0;
  virtual void SetBackground(std::uint32_t color) = 0;
  virtual void Invalidate(bool erase) = 0;
};

// The status bar panels the frame repaints.
class IStatusBar {
 public:
  virtual ~IStatusBar() = default;
  virtual void InvalidateLamp() = 0;
  virtual void InvalidateClock() = 0;
  virtual void InvalidateIndex() = 0;
  virtual void InvalidatePageName() = 0;
  // Shows or hides the bar (the menu item 状态栏).
  virtual void SetVisible(bool) = 0;
  // The frame closes: the ticker stops and the hint tooltip goes.
  virtual void FrameClosing() = 0;
};

// The message windows of the information views and the instrument picker.
class IInfoDialogs {
 public:
  virtual ~IInfoDialogs() = default;
  // The system message window in update mode showing .\update.txt.
  virtual void ShowUpdateNotice(std::string_view caption) = 0;
  // The 系统消息 command.
  virtual void ShowSystemMessages() = 0;
  // The system message window of a kind ('c' the disclaimer, 'd' the trading notice) with the
  // caption when one is given.
  virtual void ShowMessageOfKind(char /*kind*/, std::string_view /*captionUtf8*/) = 0;
  // A new pop-up message window for .\rtmsg.txt in front (the previous one freed).
  virtual void ShowRealtimeMessage(int mode) = 0;
  // The information-link dialog, when it exists.
  virtual void InfoLinkApplyColors() = 0;
  virtual void InfoLinkFillList(const STKPTR& stock, int kind) = 0;
  virtual void InfoLinkRefreshText(const STKPTR& stock, int kind) = 0;
  // Opens the information-link dialog of list kind for the instrument with the entry selected
  // (made on first use, re-targeted after): a chart's information-mine mark.
  virtual void ShowInfoLink(const STKPTR&, int /*kind*/, int /*entry*/) = 0;
  // The instrument picker, when it is open.
  virtual void PickerFillMarketList() = 0;
  // Sets the open picker's instrument and runs its OK; false when no picker is open.
  virtual bool PickerChoose(const STKPTR&) = 0;
  // Shared view fonts after a font theme change.
  virtual void RecreateViewFonts() = 0;
};

// Menu commands of other parts of the shell that the message map runs.
class IShellCommands {
 public:
  virtual ~IShellCommands() = default;
  // The 交易 tool button's click handler.
  virtual void TradingButton() = 0;

  // Handlers the numbered commands and the message hook run; the frame's menus own them.
  virtual void TradingItem() = 0;       // Vexlo大师交易: toggles the 交易 button, then its handler
  virtual void QuoteCycling() = 0;      // 循环报价
  virtual void ToggleFullScreen() = 0;  // 全屏显示 (toggles)
  virtual bool FullScreen() const = 0;
  virtual void CyclePages() = 0;        // 页面循环; Shift held: backwards
  virtual void RefreshData() = 0;       // 数据刷新
  virtual void InfoWindow() = 0;        // 信息窗口
  virtual void ExitProgram() = 0;       // 退出系统
  virtual void AlarmSettings() = 0;     // 预警设置
  virtual void OpenPageClick() = 0;     // the page SetPageNumber left
  virtual void SetPageNumber(int /*page*/) = 0;
  virtual void BuildUserBlockMenu() = 0;  // 自选板块, after the user blocks changed
  // Texts of the frame's menu items and tool-button hints, by their form names.
  virtual void SetItemCaption(std::string_view /*item*/, std::string_view /*textUtf8*/) = 0;
  virtual void SetHint(std::string_view /*control*/, std::string_view /*textUtf8*/) = 0;
};

// The login and connect dialog. Runs modally; 1 connected, 2 cancelled, 3 offline browsing.
// While it runs it calls back the frame's ConnectInfoServer and StartRealtimeClient.
//
// ConnectInfoServer's results: 0 logged in, 1 the server cannot be reached, 2 the data server
// behind it cannot be reached, kConnectUpdaterStarted the updater took over (the dialog ends and
// the program with it); anything else is a refused or failed login already told to the user,
// after which the dialog is idle again for another try. kConnectCancelled: the dialog's Cancel
// gave the login up (CancelLogin), and nothing was told.
inline constexpr int kConnectUpdaterStarted = -1;
inline constexpr int kConnectCancelled = -2;
class IConnectDialog {
 public:
  virtual ~IConnectDialog() = default;
  virtual int Run(bool reconnecting) = 0;
};

}  // namespace zenterm
