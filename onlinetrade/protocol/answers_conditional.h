// Answers 5435 to 5453 and 5458: stop-loss defaults, the stop-loss/take-profit, price-trigger,
// fill-trigger and arbitrage orders the back end keeps, and the batch order list. GUI thread only.
#pragma once

#include "onlinetrade/protocol/answer_reception.h"
#include "onlinetrade/protocol/answers_system_base.h"

namespace deltrex {

class ConditionalPages {
 public:
  virtual ~ConditionalPages() = default;
  virtual void QueryStopOrders() = 0;
  virtual void QueryPriceTriggerOrders() = 0;
  virtual void QueryFillTriggerOrders() = 0;
  virtual void QueryArbitrageOrders() = 0;
  virtual void ShowStopDefaults() = 0;
  virtual void ShowStopOrderDetail() = 0;
};

// The code texts of these lists (GBK); an unknown status code shows the code itself.
std::string KeptOrderStatusText(std::string_view code);
std::string KeptTriggerStatusText(std::string_view code);

class ConditionalAnswers {
 public:
  ConditionalAnswers(AnswerContext context, ConditionalPages& pages) : c_(context), pages_(pages) {}
  void Register(AnswerReception& reception);
  void Handle(TFunctionNumber function);

 private:
  void StopDefaults(TFunctionNumber function, const StringList& rows);
  void ResetStopEditors();

  AnswerContext c_;
  ConditionalPages& pages_;
};

}  // namespace deltrex
