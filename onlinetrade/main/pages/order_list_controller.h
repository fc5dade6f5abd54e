// The order list under the normal ticket with the returns applied to it: cancels, re-pricing and
// the double clicks on the ticket's and the order query page's lists, the navigation's order-list
// items, and the re-pricing dialog "撤单改价" with the contract steps it asks for.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "onlinetrade/entrust/order_list.h"
#include "onlinetrade/entrust/order_list_page.h"
#include "onlinetrade/main/pages/frame_lists.h"

class QObject;

namespace deltrex {

enum class FocusMenuItem;

class AnswerReception;
class MainTimer;
class NormalTicket;
class PageFrame;
struct ListState;

// What the order list needs of the window and of the other pages.
class OrderListControllerHost {
 public:
  virtual AnswerReception& Reception() = 0;
  virtual MainTimer& Timer() = 0;
  virtual NormalTicket& Ticket() = 0;
  virtual bool NormalTicketShown() = 0;
  // The order query page: its own delete of the selected orders, and whether it shows history.
  virtual void DeleteOnQueryOrderList() = 0;
  virtual bool QueryEntrustHistory() = 0;

 protected:
  ~OrderListControllerHost() = default;
};

class OrderListController {
 public:
  // After the ticket: the list, the returns applied to it, the lists' double clicks.
  OrderListController(PageFrame& frame, OrderListControllerHost& host);
  ~OrderListController();
  OrderListController(const OrderListController&) = delete;
  OrderListController& operator=(const OrderListController&) = delete;

  OrderListPage& OrderListOfTicket() { return *orderList_; }
  // The re-pricing dialog and contract steps the order list asks for.
  OrderListHost& OrderListDialogs() { return orderListSteps_; }
  std::string ProcessRealBackRecord(std::string_view recordGbk);
  void UpdateEntrustRow(TradeView ticket);
  void QueryTodayEntrust();
  void ClearRequestPage();
  // "=", Del, "-" of the navigation: each order list cancels its own rows, the order query
  // page's or the ticket's.
  void OrderListItem(FocusMenuItem item);

 private:
  // The re-pricing dialog "撤单改价" over the list's dialog state, and the contract steps.
  class OrderListSteps : public OrderListHost {
   public:
    explicit OrderListSteps(PageFrame& frame) : frame_(frame) {}
    bool ContractSteps(std::string_view codeGbk, double& minOpenAmount, double& priceStep) override;
    bool ShowModiPrice(ModiPriceDialog& dialog) override;

   private:
    PageFrame& frame_;
  };
  void ConnectDoubleClicks();
  // The order list's selection as the user left it, into the model; the selected rows in order.
  std::vector<int> TakeOrderListSelection(FrameList id, ListState& state);

  PageFrame& frame_;
  OrderListControllerHost& host_;
  OrderListSteps orderListSteps_;
  std::unique_ptr<OrderListPage> orderList_;
  // The context of the lists' connections: gone before the members they use.
  std::unique_ptr<QObject> signals_;
};

}  // namespace deltrex
