// The lists' buttons and menus, the stop dialog of a position, the columns' widths, the averages
// after a single-position answer, and the scrolling to a contract's positions.
#include <QApplication>
#include <QTreeWidget>
#include <algorithm>
#include <cstring>
#include <utility>
#include <string>

#include "analysis/controls/xp_list_view.h"
#include "analysis/trading/contract_table.h"
#include "analysis/trading/stop_order_dialog.h"
#include "analysis/trading/trade_library.h"
#include "analysis/trading/trade_list_draw.h"
#include "analysis/trading/trade_list_layout.h"
#include "analysis/trading/trade_lists_part.h"
#include "analysis/trading/trade_condition_stops.h"
#include "analysis/trading/trade_order_entry.h"
#include "analysis/trading/trade_panel.h"
#include "analysis/trading/trade_query_page.h"

namespace zenterm {

// The actions fetch the views and the selected rows when they run, not when they are wired, so
// each works on the selection at the moment of the click. They hold this part by pointer, so it
// must outlive their use.
void TradeListsPart::WireListActions(TradeListViews& l) {
  TradeListActions& a = l.actions;
  a.OnOrderRadioClick = [this] { OnOrderRadioClick(); };
  a.RefreshOrders = [this] { RefreshLists(true); };
  a.RefreshPositions = [this] { RefreshLists(true); };
  a.CancelSelected = [this] { OnOrderCancelClick(Views().SelectedOrders(tables_.orders)); };
  a.CancelAll = [this] { host_.CancelAllOrders(); };
  a.ModifySelected = [this] { ModifyOrders(Views().SelectedOrders(tables_.orders)); };
  a.CloseSelectedOrders = [this] { OnQuickOpClick(false, QuickOp::Close, Views().SelectedOrders(tables_.orders)); };
  a.ReverseSelectedOrders = [this] { OnQuickOpClick(false, QuickOp::Reverse, Views().SelectedOrders(tables_.orders)); };
  a.LockSelectedOrders = [this] { OnQuickOpClick(false, QuickOp::Lock, Views().SelectedOrders(tables_.orders)); };
  a.CloseSelectedPositions = [this] { OnQuickOpClick(true, QuickOp::Close, Views().SelectedPositions()); };
  a.ReverseSelectedPositions = [this] { OnQuickOpClick(true, QuickOp::Reverse, Views().SelectedPositions()); };
  a.LockSelectedPositions = [this] { OnQuickOpClick(true, QuickOp::Lock, Views().SelectedPositions()); };
  a.StopsOfSelectedPosition = [this] { OpenStopDialogForSelection(); };
  a.OpenParameters = [this] { host_.OpenOptionsLink(); };
  a.OpenHelp = [this] { host_.OpenHelpLink(); };
  // A double click first selects the row under the pointer.
  l.XPListView1().OnLButtonDblClk = [this](int, int) {
    OrderRowDoubleClicked(Views().OrderIndexOfRow(Views().XPListView1().ItemIndex(), tables_.orders));
  };
  l.XPListView3().OnLButtonDblClk = [this](int, int) { PositionRowDoubleClicked(Views().XPListView3().ItemIndex()); };
  // A row the trader selects carries its contract into the active order panel; the lists'
  // own rebuilds move no contract.
  auto carry = [this](TXPListView& list, bool caption) {
    // The inner lambda refers to the view itself, not to the parameter, and stays usable after
    // carry is gone. The flag tells where the contract code stands: in the caption for positions,
    // in the first sub-item for the other two lists.
    list.OnSelectItem = [this, &list, caption](TObject*, TListItem* item, bool selected) {
      if (!selected || !item || !list.Tree()->hasFocus()) return;
      host_.OrderEntry().CarryContract(caption ? item->Caption() : item->SubItem(0));
    };
  };
  carry(l.XPListView1(), false);
  carry(l.XPListView2(), false);
  carry(l.XPListView3(), true);
  // A left press in the 止损止盈 column opens the row's stop dialog, once the press is over.
  static constexpr int kStopColumn = 9;
  QTreeWidget* positions = l.XPListView3().Tree();
  QObject::connect(positions, &QTreeWidget::itemPressed, positions, [this, positions](QTreeWidgetItem* item, int column) {
    // The comparison is with the whole button state, so a left press while another button is held
    // does not open the dialog.
    if (!item || column != kStopColumn || QApplication::mouseButtons() != Qt::LeftButton) return;
    // The row number is taken now because the item may be gone by the time the queued call runs.
    // Queuing lets the press handler return before the dialog starts its own event loop, and the
    // call is dropped if the tree is destroyed first.
    const int row = positions->indexOfTopLevelItem(item);
    QMetaObject::invokeMethod(positions, [this, row] { OpenStopDialogFor({row}); }, Qt::QueuedConnection);
  });
}

// 止损止盈 of the position list: the stop-loss/take-profit dialog for the first of the rows, its
// list reloaded by the stop engine while it shows, the rows' marks set after it.
void TradeListsPart::OpenStopDialogFor(const std::vector<int>& rows) {
  // Adapts this part to the interface StopButtonClick works through: it gets the rows, positions
  // and contracts as arguments and comes back here for message boxes, the focus, the dialog and
  // the marks. A local class may use the private members of the part.
  class Opener final : public StopOpenerHost {
   public:
    explicit Opener(TradeListsPart& lists) : p_(lists) {}
    int ShowBox(std::string_view text, std::string_view caption, unsigned flags) override {
      return p_.host_.ShowBox(text, caption, flags);
    }
    void ReturnFocus() override { p_.host_.ReturnFocus(); }
    void RunStopDialog(InvestorPosition_Lite& position, double priceTick) override {
      // The session points at the live position table, stop engine, library and input of this part
      // and its host and owns none of them, so they must last as long as the dialog.
      StopDialogSession session;
      session.positions = &p_.tables_.positions;
      session.log = &p_.host_.Stops();
      session.library = &p_.host_.Library();
      session.accountDir = p_.host_.Library().AccountDir();
      session.tradeDate = p_.host_.Library().TradeDateNumber();
      session.expiredDefault = p_.host_.SessionSettings().StopExpiredDefault;
      session.input = &p_.host_.Input();
      TSetStopOrderDlg dialog(p_.host_.DialogParent(), std::move(session), p_.host_.Library().Markets());
      dialog.Setup(position, priceTick);
      // Registered after Setup, so the stop engine sees a dialog that is ready. The pointer is
      // cleared as soon as Execute returns, because the dialog is a local object and dies at the
      // end of this method.
      p_.host_.Stops().openStopDialog = &dialog;
      (void)dialog.Execute();
      p_.host_.Stops().openStopDialog = nullptr;
    }
    void SetStopMark(int row, bool marked) override { p_.host_.Stops().SetStopMark(row, marked); }

   private:
    TradeListsPart& p_;
  } opener(*this);
  StopButtonClick(tables_.positions, rows, host_.Library().Contracts(), opener);
}

namespace {

template <typename Visit>
void EachListColumn(TradeListViews& l, Visit visit) {
  for (auto [list, view] : {std::pair{TradeList::Orders, &l.XPListView1()}, std::pair{TradeList::Trades, &l.XPListView2()},
                            std::pair{TradeList::Positions, &l.XPListView3()}}) {
    // Bounded by both the view and the column table, so a view with fewer columns, or extra ones
    // the table lacks, is not indexed past either end. Saving and restoring share this walk, so a
    // width returns to the column it came from.
    const int count = std::min(view->ColumnCount(), int(TradeColumns(list).size()));
    for (int k = 0; k < count; ++k) visit(*view->Column(k), TradeColumnIndex(list, k));
  }
}

}  // namespace

TradeColumnWidths TradeListsPart::ListColumnWidths() {
  // Entries whose column is not visited stay at 0.
  TradeColumnWidths widths{};
  EachListColumn(Views(), [&](TListColumn& c, int entry) { widths[std::size_t(entry)] = c.Width(); });
  return widths;
}

void TradeListsPart::ApplyColumnWidths(const TradeColumnWidths& widths) {
  // A negative stored width becomes 0; the entries must be in the order ListColumnWidths wrote
  // them.
  EachListColumn(Views(), [&](TListColumn& c, int entry) { c.SetWidth(std::max(0, widths[std::size_t(entry)])); });
}

void TradeListsPart::ShowPositionRow(const STKPTR& stock) {
  // The qualification is needed because the member of the same name hides the free function.
  zenterm::ShowPositionRow(Views().XPListView3(), tables_.positions, stock);
}

void TradeListsPart::UpdatePositionAverages(const CZentrikPositionField& answer) {
  const std::string code(answer.ContractCode, strnlen(answer.ContractCode, sizeof answer.ContractCode));
  const CContractInfo* c = host_.Library().FindContract(code);
  // An unknown contract counts as having no close-today orders; the null pointer passed on then
  // makes the update return -1. The exchange code is copied with a bounded length so that the
  // callee gets a terminated string.
  const bool closeToday = c && NeedCloseToday(host_.Library().Table(), std::string(c->ExchangeCode, strnlen(c->ExchangeCode, sizeof c->ExchangeCode)).c_str());
  const int row = zenterm::UpdatePositionAverages(tables_.positions, tables_.trades, answer, c, closeToday);
  TXPListView& list = Views().XPListView3();
  // The new averages are already in the table at this point. Row numbers match between table and
  // list only while both have the same count, so otherwise no cells are written here.
  if (row < 0 || list.ItemCount() != tables_.positions.GetCount()) return;
  const std::vector<std::string> cells = PositionRowCells(host_.Library(), tables_.positions.GetData()[row], host_.TradeSystemNumber());
  // Only the cells with averages and profit are rewritten, which keeps the row, its selection and
  // the scroll position; a cell's index in cells equals its column.
  for (int column = 5; column <= 8; ++column) TradeListViews::SetCell(list, row, column, cells[std::size_t(column)]);
}

}  // namespace zenterm
