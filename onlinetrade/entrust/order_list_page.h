// The order list under the normal ticket with the returns applied to it, as the main window
// hosts them: the order query answers are routed through the returns so that waiting closing
// prefills are confirmed and the replace jobs' status queries are freed. Build it after the
// account answers are registered (it wraps their handler).
#pragma once

#include "onlinetrade/entrust/order_list.h"
#include "onlinetrade/entrust/returns_apply.h"

namespace deltrex {

struct OrderListPage {
  OrderListPage(AnswerContext& context, AnswerReception& reception, NormalTicket& ticket, MainTimer& timer,
                OrderListHost& host)
      : List(context, host), Returns(context, &ticket) {
    RegisterReturnsApplyAnswers(reception, context, Returns, &timer);
  }

  OrderList List;
  ReturnsApply Returns;
};

}  // namespace deltrex
