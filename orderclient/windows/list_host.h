// What the list windows need around them: the engine's tables, lock and order work; the main
// window that hosts them (the current list window, dictionary columns, the order ticket and the
// general ticket, switching to another list, the state line); and the questions they ask the user.
// The main window and the data module implement these; tests give their own. Main thread only.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "orderclient/engine/order_work.h"
#include "orderclient/engine/quote_records.h"
#include "orderclient/engine/trade_tables.h"

namespace plat {
class TreeList;
}

namespace corvord {

class TFatherForm;
class TAutoSpread;

// The engine as the lists see it.
class ListEngine {
 public:
  virtual ~ListEngine() = default;
  virtual TTradeTables& Tables() = 0;
  // The one lock that guards the engine's maps.
  virtual std::recursive_mutex& DataLock() = 0;
  virtual TOrderWork& Work() = 0;
  // User type of the login ('2', '3', '4' traders; '8', '9' personal users).
  virtual char UserType() = 0;
  virtual RecSingleQuote* SingleQuote(std::string_view code) = 0;
  virtual RecCmbQuote* CmbQuote(std::string_view leg1, std::string_view leg2) = 0;
  // Where the grid layout files live (ending in '/').
  virtual std::string StyleFolder() = 0;
  // Config.ini of the program (the positions window keeps its tab there).
  virtual std::string ConfigFile() = 0;
  // --- spread engine of the combination orders list ---
  // The session's spread engine; nullptr below protocol 2.2 or before login.
  virtual TAutoSpread* Spread() = 0;
  // --- end of spread engine of the combination orders list ---
};

// The order ticket's fields the lists fill.
class OrderTicketPort {
 public:
  virtual ~OrderTicketPort() = default;
  virtual void SetDirect(char direct) = 0;
  virtual void SetCustomer(const std::string& account) = 0;
  virtual void SetContract(const std::string& code) = 0;
  virtual void SetVolume(const std::string& text) = 0;
  virtual void SetPrice(const std::string& text) = 0;
  virtual void SetOffset(char offset) = 0;
  // The condition box: checked with trigger condition, mode and price text, or unchecked.
  virtual void SetCondition(bool on, char condition, char mode, const std::string& priceText) = 0;
  virtual void ContractChanged() = 0;
  virtual void FocusItem(int index) = 0;
  virtual std::string PriceText() = 0;
  // The ticket's first input takes the focus.
  virtual void FocusFirstInput() = 0;
  virtual std::int32_t Volume() = 0;
};

// The general (combination) ticket's fields the lists fill.
class GeneralTicketPort {
 public:
  virtual ~GeneralTicketPort() = default;
  virtual void SetVolume(const std::string& text) = 0;
  virtual void SetCustomer(const std::string& account) = 0;
  virtual void SetOrderType(int orderType, double stopLossPrice) = 0;
  virtual void SetDirect(char direct) = 0;
  virtual void SetOffset(char offset) = 0;
  virtual void SetStopPrice(const std::string& text) = 0;
  virtual void SetPrice(const std::string& text) = 0;
  virtual void SetLeg1(const std::string& code) = 0;
  virtual void SetLeg2(const std::string& code) = 0;
  virtual void SetMatchCondition(char condition) = 0;
  virtual void OrderTypeChanged() = 0;
  virtual void FocusPrice() = 0;
  virtual std::int32_t Volume() = 0;
};

// The five choices of the query dialog ("查询"): item indexes of the three lists and the texts.
struct QueryChoice {
  int exchange = 0;   // 0 全部, 1 郑交所 ... 5 中金所
  std::string contract;
  int direct = 0;     // 0 全部, 1 买入, 2 卖出
  int offset = 0;     // 0 全部, 1 开仓, 2 平今, 3 平仓
  std::string operatorNo;
};

// The main window and the dialogs as the lists see them.
class ListHost {
 public:
  virtual ~ListHost() = default;
  // The list window the main window shows now; nullptr when none.
  virtual TFatherForm* CurrentListForm() = 0;
  // Lets every dictionary column of the grid draw its dictionary text.
  virtual void SetDictColumns(plat::TreeList& grid) = 0;
  // The orders window's grid look onto another grid; nothing while that window does not exist.
  virtual void CopyGridStyle(plat::TreeList& grid) = 0;
  virtual bool MainVisible() = 0;
  // "委托信息" (the orders window to the front) and "所有挂单".
  virtual void ShowOrdersWindow() = 0;
  virtual void ShowWorkingOrdersWindow() = 0;
  virtual void ShowStateInfo(const std::string& text) = 0;
  // nullptr while the ticket does not exist.
  virtual OrderTicketPort* OrderTicket() = 0;
  // Shows the general ticket and hands it; nullptr when it cannot be shown.
  virtual GeneralTicketPort* ShowGeneralTicket() = 0;
  // "按系统号撤单" opened modally.
  virtual void ShowCancelBySysNo() = 0;
  // The query dialog opened modally; operatorRow: whether it offers the operator row. Nothing on
  // Cancel.
  virtual std::optional<QueryChoice> AskQuery(bool operatorRow) = 0;
  // The program's message box with one OK button.
  virtual void Inform(const std::string& text) = 0;
  // The save dialog's file for an export of the grid, empty when cancelled.
  virtual bool ExportGrid(const plat::TreeList& grid, bool visibleOnly, const std::string& proposedName) = 0;
  // Whether Ctrl is held now.
  virtual bool CtrlDown() = 0;
  // "设置列头显示": the column header dialog for the grid, modal (columns of Tag 1000 not offered).
  virtual void ShowColumnHeads(plat::TreeList& grid) = 0;
  // --- transfer window ---
  // The order ticket's panel shown again (the transfer window closes it while it is shown).
  virtual void SetDownPanelVisible(bool visible) = 0;
  // --- end of transfer window ---

  // --- double-list docking of the working-orders window ---
  // The orders (0), fills (1) or positions (2) window that the main window owns; made on first
  // use when `make` is set, else nullptr while it does not exist.
  virtual TFatherForm* DoubleListWindow(int kind, bool make) = 0;
  // Reparents the form's own widget (not a copy) into the splitter at the right of the
  // working-orders list, `width` pixels wide; nullptr takes the docked form out and hides the
  // splitter.
  virtual void DockBesideWorkingOrders(TFatherForm* form, int width) = 0;
  // The width of the main window's client area (the default right width is half of it).
  virtual int MainClientWidth() = 0;
  // The main window's reference to the list window is cleared when that window closes.
  virtual void ListWindowClosed(TFatherForm* form) = 0;
  // --- end of double-list docking of the working-orders window ---
};

}  // namespace corvord
