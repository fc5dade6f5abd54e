// Fill-triggered orders: the dialog "成交触发委托" (a first order placed at once and a second one
// the back end places when the first is filled) as a model over the SessionModel's
// m.dialogs.fillTrigger, its field checks for both legs and the new-pair request
// (5446). The second leg's check answers are matched by their sequence numbers. GUI thread only.
#pragma once

#include <string>
#include <string_view>

#include "onlinetrade/entrust/price_trigger.h"

namespace deltrex {

namespace fill_trigger {
inline constexpr std::string_view Name = "frmBusinSpringEntrust";
using M = BusinSpringEntrustDialogModel;
inline constexpr BusinSpringEntrustField Code = &M::code, Side = &M::side, OpenClose = &M::openClose,
                                         Amount = &M::amount, Price = &M::price;
inline constexpr BusinSpringEntrustField Code2 = &M::secondCode, Side2 = &M::secondSide, OpenClose2 = &M::secondOpenClose,
                                         Amount2 = &M::secondAmount, LimitPrice = &M::secondLimitPrice;
}  // namespace fill_trigger

class BusinSpringEntrustDialog : public KeptOrderDialog<BusinSpringEntrustDialogModel> {
 public:
  explicit BusinSpringEntrustDialog(AnswerContext& context);

  void CheckCode(bool& ok);
  void CheckAmount(bool& ok);
  void CheckPrice(bool& ok);
  void CheckCode2(bool& ok);
  void CheckAmount2(bool& ok);
  void CheckPrice2(bool& ok);

 private:
  // The price tests and the 5201 of one leg.
  void CheckLegPrice(bool second, bool& ok);
};

class FillTriggerHost {
 public:
  virtual ~FillTriggerHost() = default;
  virtual bool ShowBusinSpringEntrust(BusinSpringEntrustDialog& dialog) = 0;
};

std::string BusinSpringBody(const TROperator& op, BusinSpringEntrustDialog& d);

class BusinSpringOrders {
 public:
  BusinSpringOrders(AnswerContext& context, FillTriggerHost& host) : c_(context), host_(host) {}
  bool btnBusinSpringEntrustAddClick();

 private:
  AnswerContext& c_;
  FillTriggerHost& host_;
};

}  // namespace deltrex
