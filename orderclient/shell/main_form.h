// The order terminal's main window: the quote boards chosen by the market tabs, the order
// ticket in its fixed panel, one list window at a time chosen by the list tabs, the menus of
// every action, the two bars at the bottom with the link state, the exchange clock and the
// funds, the tray icon for new messages and the terminal lock. Closing it ends the program.
#pragma once

#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "orderclient/engine/receive_path.h"
#include "orderclient/engine/record_store.h"
#include "orderclient/shell/grid_style.h"
#include "orderclient/shell/main_actions.h"
#include "orderclient/shell/main_engine.h"
#include "orderclient/shell/main_status.h"
#include "orderclient/shell/main_tabs.h"
#include "orderclient/shell/tray_icon.h"

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QSplitter;
class QTabBar;
class QTimer;
class QVBoxLayout;

namespace corvord {

// The windows the main window hosts, made by the program; a missing maker leaves its action
// disabled. Made windows are owned by the parent given.
struct MainWindowParts {
  using Maker = std::function<QWidget*(QWidget* parent)>;
  Maker orderTicket;     // in the ticket panel
  Maker generalTicket;   // a window of its own
  Maker futuresBoard, cmbBoard;
  // The list windows shown in the list panel, by action name ("actConsignIfor" ...).
  std::map<std::string, Maker> lists;
  // Modal dialogs by action name ("actDownSet" ...): run with the main window as parent.
  std::map<std::string, std::function<void(QWidget* parent)>> dialogs;
  // The ticket and list behaviours the window calls.
  std::function<void()> clearTickets;          // both tickets clear their input
  std::function<void(QWidget* list)> clearFilter;   // a list window's filter is cleared
  std::function<void(QWidget* list)> refreshList;   // a list window's rows are reloaded on show
  std::function<void(QWidget* ticket)> focusTicket;
  std::function<void(bool show)> showDepth;    // the futures board's depth panel
  // The quote of a board's focused row (nullptr when none).
  std::function<RecSingleQuote*(QWidget* board)> focusedSingleQuote;
  std::function<RecCmbQuote*(QWidget* board)> focusedCmbQuote;
  // The messages list reloads as new messages are checked.
  std::function<void()> newMessages;
  // The boards' and orders list's looks for the grid style dialog, and where its looks go.
  GridStyleSetup::Hooks gridStyle;
  // --- quote boards: a copy-data block the engine was given, by its id ---
  std::function<void(unsigned long kind)> copyDataDone;
  // --- end of quote boards ---
};

// It is also the data module's view of the lists: a data refresh reloads the current one.
class TfrmMain : public QMainWindow, public TradingDataViews {
 public:
  // exitCode receives the program's exit code once a close was confirmed.
  TfrmMain(MainEngine& engine, MainWindowParts parts, std::function<void(int exitCode)> exitCode = {},
           QWidget* parent = nullptr);
  ~TfrmMain() override;

  // Shared with the hosted windows.
  int GetMarketTabIndex() const;
  // Both nullptr first; then the combination board's focused quote when the market tab is not
  // 0, else the futures board's.
  void GetSelectedQuote(RecSingleQuote*& single, RecCmbQuote*& cmb) const;
  void SetDownPanelVisible(bool open);
  void ShowCmbDownOrder();
  void ApplyHotkeyStyle(int style);
  void SetSwitchDownShortCut(ShortCut sc);
  void SetShowShortCut(bool on);
  // A closed list window leaves the main window itself as the current one.
  QWidget* CurrentListForm() const { return currentListForm_ ? currentListForm_.data() : const_cast<TfrmMain*>(this); }
  QWidget* ActiveQuoteBoard() const { return activeQuoteBoard_; }
  // --- quote boards: the board clicked last is the active one ---
  void SetActiveQuoteBoard(QWidget* board) { activeQuoteBoard_ = board; }
  // --- end of quote boards ---
  QWidget* CurrentTicket() const { return currentTicket_; }
  void SetCurrentTicket(QWidget* ticket) { currentTicket_ = ticket; }
  const std::vector<std::string>& CodeList() const { return codeList_; }
  const std::vector<std::string>& CutValues() const { return cutValues_; }
  // --- option dialogs: the lists they edit ---
  void SetCodeList(std::vector<std::string> lines) { codeList_ = std::move(lines); }
  void SetCutValues(std::vector<std::string> lines) {
    cutValues_ = std::move(lines);
    engine_.SetShortCodes(cutValues_);
  }
  // --- end of option dialogs ---

  void RefreshCurrentList() override;
  bool CurrentIsWorkingOrders() override;
  // The second list stands docked beside the working orders, which reload it with their own rows.
  void RefreshSecondList(int) override {}

  // Bars and notifications.
  void ShowStateInfo(const std::string& text);
  void SetHoldVolText(const std::string& text);
  void SetHoldVolVisible(bool visible);
  void UpdateLinkState();
  void UpdateFundsBar();
  void CheckNewMessages();
  // An order record's echo code, shown by its dictionary text.
  void ShowOrderEcho(const std::string& echoCode);
  void StopParkCycleOnOpen();
  void SetTrayAlert(bool on);
  void PopNextMessage();
  void OnLinkState(plat::WPARAM up, plat::LPARAM link);
  void TimerTimer();

  // A key of the window: the enabled action of the short-cut runs; true when one did.
  bool HandleShortCut(ShortCut sc);
  // Runs an action by name as its menu item or short-cut would.
  bool Execute(const std::string& actionName);
  bool ActionEnabled(const std::string& actionName) const;
  void TabListChange();
  void TabMarketChange(int index);
  void TabListDoubleClick(int index);
  // "系统帮助": opens [Exterior] HelpPath of the program folder; false (nothing) when it is missing.
  bool ShowHelp();
  const ListTabs& Tabs() const { return tabs_; }
  // --- hosted windows: the actions' check states they read ---
  const MainActions& Actions() const { return actions_; }
  // --- end of hosted windows ---
  const MainStatus& Status() const { return status_; }
  TTrayIconEx* Tray() const { return tray_.get(); }
  plat::HWND Handle() const;
  // The lock, with the window that asks for the password (tests answer it).
  void actSysLockExecute();
  std::function<int(QDialog&)> runModal;

  // The close question and the closing steps; true when the window may close.
  bool FormCloseQuery();
  // The desktop ends the session: the closing steps without the question, once.
  void EndSession();

  TMainTabBar *TabMarket, *TabList;
  QWidget *panMenu, *panMarket, *panList, *panDown, *TradeStateBar, *MoneyBar;
  QSplitter* Splitter;
  QLabel* Img;
  QLabel *stInfor, *stHoldVol, *sbTradeState, *stMoney;
  QTimer* Timer;

 protected:
  void closeEvent(QCloseEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void moveEvent(QMoveEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  class Relay;
  void BuildWidgets();
  void BuildMenus();
  void FormCreate();
  void FormShow();
  void LoadUserFiles();
  void SaveUserFiles();
  void LoadLayout();
  void SaveLayout();
  void ApplyBars();
  void ApplyOrderPanel();
  void ApplyMarketVisible(bool moveWindow);
  void UpdateCaption();
  void SyncActions();
  void SyncTabs();
  void ShowInPanel(const std::string& actionName, bool withTab);
  // Ctrl+Up and Ctrl+Down between the order ticket and the current list's filter bar.
  void MoveFocusUp();
  void MoveFocusDown();
  QWidget* FilterBarOf(QWidget* list) const;
  bool IsHostedForm(QWidget* w) const;
  // Steps after a confirmed close or a restart: the lists and layout saved, the exit code set.
  void RunClose();
  void EndForRestart();
  std::string Ini(const char* section, const char* key, const std::string& def) const;
  int IniInt(const char* section, const char* key, int def) const;
  bool IniBool(const char* section, const char* key, bool def) const;
  void SetIni(const char* section, const char* key, const std::string& value) const;

  MainEngine& engine_;
  MainWindowParts parts_;
  std::function<void(int)> exitCode_;
  std::string configFile_, dataFolder_;
  MainActions actions_;
  ListTabs tabs_{actions_};
  MainStatus status_;
  MessageQueue queue_;
  std::unique_ptr<TTrayIconEx> tray_;
  std::unique_ptr<Relay> relay_;
  std::map<std::string, QAction*> qactions_;
  std::map<std::string, QMenu*> menus_;
  // Hosted windows clear their slot when they close.
  std::map<std::string, QPointer<QWidget>> slots_;
  QPointer<QWidget> orderTicket_, generalTicket_, futuresBoard_, cmbBoard_;
  QPointer<QWidget> currentListForm_, activeQuoteBoard_, currentTicket_;
  std::vector<std::string> codeList_, cutValues_;
  int marketHeight_ = 300;
  int clockTicks_ = 0;
  bool syncing_ = false;
  bool helpHooked_ = false;
  bool closeConfirmed_ = false;
  bool shownOnce_ = false;
};

// The receive path's view of the windows: the main window takes the order echoes, the funds bar
// and the exchange states; everything else goes on to the list windows' views when given.
class MainTradeViews : public TradeViews {
 public:
  MainTradeViews(TfrmMain& main, TradeViews* lists = nullptr) : main_(main), lists_(lists ? lists : &NoTradeViews()) {}
  void ShowOrder(TOrderRec& order) override { lists_->ShowOrder(order); }
  void ShowOrderEcho(TOrderRec& order) override;
  FillTab FillsTab() override { return lists_->FillsTab(); }
  void ShowFill(TOrderRec& rec) override { lists_->ShowFill(rec); }
  void ShowClose(TOrderRec& rec) override { lists_->ShowClose(rec); }
  void ShowPosition(TOrderRec& rec) override { lists_->ShowPosition(rec); }
  void RefreshHoldVol() override { lists_->RefreshHoldVol(); }
  void ShowFunds(TMoney& rec) override { lists_->ShowFunds(rec); }
  void RefreshFundsBar() override;
  void RefreshExchangeStates() override;
  void ShowStatement(TBalance& statement) override { lists_->ShowStatement(statement); }
  void ReloadReturnMsgs() override { lists_->ReloadReturnMsgs(); }
  bool ReceiveBankPackage(TISO8583Package& pkg) override { return lists_->ReceiveBankPackage(pkg); }

 private:
  TfrmMain& main_;
  TradeViews* lists_;
};

}  // namespace corvord
