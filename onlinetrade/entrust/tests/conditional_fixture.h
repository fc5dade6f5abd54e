// The conditional order pages over the ticket fixture: the conditional answers reach the lists,
// the defaults and the stop orders as the main window connects them; the stop-loss dialog is
// "shown" by a script the test sets. Logged in with the trading password; session suffix "7".
#pragma once

#include <functional>

#include "onlinetrade/entrust/conditional_lists.h"
#include "onlinetrade/entrust/stop_defaults.h"
#include "onlinetrade/entrust/stop_orders.h"
#include "onlinetrade/entrust/tests/ticket_fixture.h"
#include "onlinetrade/protocol/answers_conditional.h"

namespace deltrex::testing {

template <class Base>
class WithConditionalPages : public Base {
 protected:
  struct PagesHost : ConditionalPages, StopOrderHost {
    explicit PagesHost(WithConditionalPages& t) : t_(t) {}
    void QueryStopOrders() override { t_.lists.Query(ConditionalKind::Stop); }
    void QueryPriceTriggerOrders() override { t_.lists.Query(ConditionalKind::PriceSpring); }
    void QueryFillTriggerOrders() override { t_.lists.Query(ConditionalKind::BusinSpring); }
    void QueryArbitrageOrders() override { t_.lists.Query(ConditionalKind::Arbitrage); }
    void ShowStopDefaults() override { t_.defaults.ShowStopDefaults(); }
    void ShowStopOrderDetail() override { t_.orders.ShowStopOrderDetail(); }
    bool ShowStopEntrust(StopEntrustDialog& d) override {
      ++shown;
      return onShow ? onShow(d) : false;
    }
    std::function<bool(StopEntrustDialog&)> onShow;
    int shown = 0;

   private:
    WithConditionalPages& t_;
  };

  WithConditionalPages() {
    this->op.PasswordKind = 1;
    this->op.PasswordChangeTail = "7";
    answers.Register(this->reception);
    this->Pages(TradeView::Tickets, TradeView::StopOrders);
  }
  // A 5439 answer row: status and trigger codes, side, order price and the two triggers.
  static std::string StopRow(std::string_view serial, std::string_view status = "1", std::string_view trigger = "1",
                             std::string_view side = "1", std::string_view price = "3000",
                             std::string_view loss = "2990", std::string_view profit = "3010") {
    return FieldsRow({"0", "20261218", serial, status, trigger, "cu2701", "1", side, price, "2", "1", "0", "0", loss,
                      "3", "1", "2980", profit, "4", "1", "3020", "20261218", ""}) +
           "\r\n";
  }
  std::vector<std::string> Bodies(int fn) const {
    std::vector<std::string> out;
    for (const auto& [f, body] : this->Sent())
      if (f == fn) out.push_back(body);
    return out;
  }

  ConditionalLists lists{this->ctx};
  StopDefaults defaults{this->ctx};
  PagesHost pages{*this};
  StopOrders orders{this->ctx, lists, pages};
  ConditionalAnswers answers{this->ctx, pages};
};

}  // namespace deltrex::testing
