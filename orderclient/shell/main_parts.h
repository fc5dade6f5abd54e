// The program's windows around the main window: the order ticket in its panel, the general
// ticket, the batch-group, modify-price and cancel-by-number windows, every list window by the
// action of its tab, and the dialogs; with the main window seen as the lists' and the tickets'
// host, and the engine's ticket hints, ticket fills and modify requests routed to them.
// Main thread only.
#pragma once

#include <QPointer>
#include <QSplitter>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "orderclient/engine/order_work.h"
#include "orderclient/engine/quote_binding.h"
#include "orderclient/engine/receive_path.h"
#include "orderclient/shell/main_actions.h"
#include "orderclient/shell/main_form.h"
#include "orderclient/windows/general_ticket_engine.h"
#include "orderclient/windows/list_host.h"
#include "orderclient/windows/list_panels.h"
#include "orderclient/windows/list_window_kinds.h"
#include "orderclient/windows/order_ticket_kit.h"
#include "orderclient/windows/statement_window.h"

class QPlainTextEdit;
class QDateEdit;

namespace corvord {

class ShellWiring;
class TCmbDownOrder_Form;
class TfrmBank;
class DataModuleBankLink;
struct GeneralTicketHost;

// The list tabs' actions and the list window each opens.
struct ListKindAction {
  const char* action;
  ListKind kind;
};
std::span<const ListKindAction> ListKindActions();

// A list window in the main window's list panel: its grids in one widget that owns the window.
class TListPane : public QWidget {
 public:
  TListPane(std::unique_ptr<TFatherForm> form, QWidget* parent);
  ~TListPane() override;
  TFatherForm& Form() { return *form_; }
  // The filter bar above the grids; the footer, filter text and gauge below them.
  const ListPanels& Panels() const { return panels_; }
  // The window's closing steps (its grid layouts saved), run as the pane goes.
  std::function<void()> OnClose;

  // A popup item of the window's grids with its short-cut (0: none); an empty caption is a
  // separator. It runs on the grid clicked or typed into.
  struct MenuItem {
    std::string caption;
    ShortCut key = 0;
    std::function<void(plat::TreeList& grid)> run;
    // Offered only while this holds (none: always); a check item when `checked` is set.
    std::function<bool()> shown;
    std::function<bool()> checked;
    bool Offered() const { return !shown || shown(); }
  };
  void SetMenu(std::vector<MenuItem> items);
  const std::vector<MenuItem>& Menu() const { return menu_; }
  // The items of that caption take another short-cut (the options dialog changed it).
  void SetMenuKey(const std::string& caption, ShortCut key);
  // Runs the item of the short-cut on the grid; false when none has it.
  bool RunKey(ShortCut key, plat::TreeList& grid);
  // The window's own grids move into the area (the dock beside the working orders) and come back
  // into this pane when it is shown again.
  void LendGrids(QWidget& area);
  void TakeBackGrids();
  // A window made anew for every opening goes once it is put out of view.
  bool CloseOnHide = false;

 protected:
  void hideEvent(QHideEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  std::vector<QWidget*> BottomPanels() const;

  std::unique_ptr<TFatherForm> form_;
  ListPanels panels_;
  std::vector<MenuItem> menu_;
  QPointer<QWidget> lentTo_;
};

// The statement window in the list panel: the day, "查询(&F)", "保存(&S)" and the statement's
// text; it queries again each time it comes into view.
class TStatementPane : public QWidget {
 public:
  TStatementPane(ListEngine& engine, StatementPort& port, QWidget* parent);
  ~TStatementPane() override;
  TBalanceFind_Form& Form() { return form_; }
  void ShowStatement(const TBalance& statement);
  // The memo follows the window's text.
  void SyncView();
  QDateEdit* eDate;
  QPlainTextEdit* moBalanceView;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  TBalanceFind_Form form_;
};

// Draws a dictionary column's codes as their dictionary texts, coloured by what they mean.
void SetDictColumns(plat::TreeList& grid);

// Tab-separated rows of the grid's columns in the user's order (visible ones only when asked),
// the caption line first; GBK as the other programs read it.
std::string GridText(const plat::TreeList& grid, bool visibleOnly);

class MainWindowKit : public ListHost, public TicketHost, public BindTickets {
 public:
  MainWindowKit(TDM& dm, ShellWiring& wiring);
  ~MainWindowKit() override;
  MainWindowKit(const MainWindowKit&) = delete;
  MainWindowKit& operator=(const MainWindowKit&) = delete;

  // The makers for the main window; they need Attach before the window runs them.
  MainWindowParts Parts();
  // Connects the window and the engine's calls to the windows; nullptr disconnects them (before
  // the window goes).
  void Attach(TfrmMain* main);
  // The list windows' part of the receive path's views: MainTradeViews' second argument.
  TradeViews& ListViews();

  TDownOrder_Form* Ticket() const { return ticket_; }
  TCmbDownOrder_Form* GeneralTicket() const;
  TFatherForm* ListWindow(ListKind kind) const;
  // "按系统号撤单" of the orders, working-orders and general query windows takes this short-cut.
  void SetSysNoShortCut(int code);
  OrderTicketKit& TicketKit() { return kit_; }
  TdmGeneralEngine& GeneralTicketEngine() { return generalEngine_; }

  // ListHost
  TFatherForm* CurrentListForm() override;
  void SetDictColumns(plat::TreeList& grid) override { corvord::SetDictColumns(grid); }
  void CopyGridStyle(plat::TreeList& grid) override;
  bool MainVisible() override;
  void ShowOrdersWindow() override;
  void ShowWorkingOrdersWindow() override;
  void ShowStateInfo(const std::string& text) override;
  OrderTicketPort* OrderTicket() override;
  GeneralTicketPort* ShowGeneralTicket() override;
  void ShowCancelBySysNo() override;
  std::optional<QueryChoice> AskQuery(bool operatorRow) override;
  void Inform(const std::string& text) override;
  bool ExportGrid(const plat::TreeList& grid, bool visibleOnly, const std::string& proposedName) override;
  bool CtrlDown() override;
  void SetDownPanelVisible(bool visible) override;
  TFatherForm* DoubleListWindow(int kind, bool make) override;
  void DockBesideWorkingOrders(TFatherForm* form, int width) override;
  int MainClientWidth() override;
  void ListWindowClosed(TFatherForm* form) override;
  void ShowColumnHeads(plat::TreeList& grid) override;

  // The transfer and statement windows while they exist; the splitter of the working-orders
  // list that holds a docked window.
  TfrmBank* BankWindow() const;
  TStatementPane* StatementWindow() const { return statement_; }
  QSplitter* DockSplitter() const { return dockSplitter_; }

  // TicketHost
  bool OrderBarShown() override;
  void RunAction(const std::string& caption) override;
  void SetHoldVolText(const std::string& text) override;
  void SetHoldVolVisible(bool visible) override;
  void TicketEntered() override;
  // The quote boards show the ticket's contract (set by the boards; empty: nothing to show).
  void ShowContract(const std::string& code) override;
  void SetContractShower(std::function<void(const std::string& code)> show) { showContract_ = std::move(show); }

  // BindTickets
  std::string TicketAccount() override;
  void FillOrderTicket(const TISO8583Package& pkg, bool combination) override;

 private:
  class TicketPort;
  class GeneralPort;
  class WorkWindows;
  class Lists;
  QWidget* MakeList(ListKind kind, QWidget* parent);
  QWidget* MakeBank(QWidget* parent);
  void AddDockSplitter(TListPane& pane);
  TListPane* PaneOf(const TFatherForm* form) const;
  GeneralTicketHost MakeGeneralHost();
  void SetHint(const std::string& text, bool combination);

  TDM& dm_;
  ShellWiring& wiring_;
  OrderTicketKit kit_;
  TdmGeneralEngine generalEngine_;
  DataModuleListEngine listEngine_;
  MainActions captions_;
  TfrmMain* main_ = nullptr;
  QPointer<TDownOrder_Form> ticket_;
  QPointer<TCmbDownOrder_Form> general_;
  std::map<ListKind, QPointer<TListPane>> panes_;
  std::unique_ptr<TicketPort> ticketPort_;
  std::unique_ptr<GeneralPort> generalPort_;
  std::unique_ptr<WorkWindows> workWindows_;
  std::unique_ptr<Lists> listViews_;
  std::unique_ptr<DataModuleBankLink> bankLink_;
  DataModuleStatementPort statementPort_;
  QPointer<TListPane> bank_;
  QPointer<TStatementPane> statement_;
  QPointer<QSplitter> dockSplitter_;
  QPointer<QWidget> dockArea_;
  QPointer<TListPane> docked_;
  std::function<void(const std::string&)> showContract_;
};

}  // namespace corvord
