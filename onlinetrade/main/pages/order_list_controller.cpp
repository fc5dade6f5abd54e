/*
 * Passes the user's actions on the two order lists to OrderListPage's List, and return records to
 * its Returns. A double click or a navigation item first copies the widget's selection into the
 * model, then runs the list's handler, then syncs the window from the model. The ticket's list and
 * the order query page's list share this path, but each has its own state in the model.
 */
#include "onlinetrade/main/pages/order_list_controller.h"

#include <QAbstractItemView>
#include <QObject>

#include <utility>

#include "onlinetrade/entrust/order_list_page.h"
#include "onlinetrade/main/client_settings.h"
#include "onlinetrade/main/focus_menu.h"
#include "onlinetrade/main/pages/page_frame.h"
#include "onlinetrade/protocol/session_model.h"
#include "onlinetrade/widgets/new_list.h"

namespace deltrex {

OrderListController::OrderListController(PageFrame& frame, OrderListControllerHost& host)
    : frame_(frame), host_(host), orderListSteps_(frame), signals_(std::make_unique<QObject>()) {
  // The page takes a reference to orderListSteps_, which is declared earlier and so is already
  // built. The host must be able to supply its reception, ticket and timer at this point.
  orderList_ = std::make_unique<OrderListPage>(frame_.Context(), host_.Reception(), host_.Ticket(), host_.Timer(),
                                               orderListSteps_);
  const ClientSettings& settings = frame_.Settings();
  orderList_->List.DoubleClickConfirm = settings.DoubleClickWithdrw;
  orderList_->List.FillTicketAfterCancel = settings.WithdrwEntrust;
  orderList_->Returns.PrefillCloseOption = settings.bOpenAutoFitDropParmeter;
  ConnectDoubleClicks();
}

OrderListController::~OrderListController() { signals_.reset(); }

void OrderListController::OrderListItem(FocusMenuItem item) {
  SessionModel& m = frame_.Model();
  OrderList& list = orderList_->List;
  const bool query = m.ActivePage == TradeView::OrderQuery;
  // Needed for the query page too, although its rows go unused below: the call also sets the
  // state's Selected.
  const std::vector<int> rows = query ? TakeOrderListSelection(FrameList::OrderQuery, m.bank.query.orders)
                                      : TakeOrderListSelection(FrameList::Orders, m.ticket.orders.rows);
  if (item == FocusMenuItem::CancelAll) {
    if (query) list.btnWidthdrwAllClick();
    else list.mnuEntrustDelAllClick();
  } else if (item == FocusMenuItem::ModifyPrice) {
    if (query) list.QueryEntrustModiPriceClick();
    else list.mnuEntrustModiPriceClick();
  } else if (item == FocusMenuItem::Cancel) {
    if (query) host_.DeleteOnQueryOrderList();
    else list.dxTreeListEntrustKeyDown(OrderList::Key::Delete, false, rows);
  }
  frame_.SyncFromModel();
}

void OrderListController::ConnectDoubleClicks() {
  SessionModel& m = frame_.Model();
  for (auto [id, state] : {std::pair{FrameList::Orders, &m.ticket.orders.rows},
                           {FrameList::OrderQuery, &m.bank.query.orders}})
    if (TCustomNewList* orders = frame_.List(id))
      QObject::connect(orders, &QAbstractItemView::doubleClicked, signals_.get(), [this, &m, id = id, state = state] {
        // Called for its effect on Selected; the returned rows are not needed. The state's address
        // then tells which list was clicked.
        TakeOrderListSelection(id, *state);
        if (state == &m.ticket.orders.rows) orderList_->List.dxTreeListEntrustDblClick();
        else orderList_->List.QueryEntrustDblClick(host_.QueryEntrustHistory());
        frame_.SyncFromModel();
      });
}

std::vector<int> OrderListController::TakeOrderListSelection(FrameList id, ListState& state) {
  TCustomNewList* orders = frame_.List(id);
  if (!orders) return {};
  std::vector<int> rows = orders->SelectedRows();
  const int focused = orders->FocusedRow();
  // The focused row wins if it is selected, otherwise the first selected row, otherwise -1. With
  // rows 2 and 5 selected, focus on 5 gives 5 and focus on 4 gives 2. Without a list widget the
  // state keeps its old value.
  state.Selected = orders->IsRowSelected(focused) ? focused : rows.empty() ? -1 : rows.front();
  return rows;
}

std::string OrderListController::ProcessRealBackRecord(std::string_view recordGbk) {
  return orderList_->Returns.ProcessRealBackRecord(recordGbk, host_.NormalTicketShown());
}

void OrderListController::UpdateEntrustRow(TradeView ticket) { orderList_->Returns.UpdateEntrustRow(ticket); }

void OrderListController::QueryTodayEntrust() { orderList_->List.QueryTodayEntrust(); }

void OrderListController::ClearRequestPage() {
  SessionModel& m = frame_.Model();
  m.RequestPage = TradeView::None;
  m.RequestSubPage = TradeView::None;
}

}  // namespace deltrex
