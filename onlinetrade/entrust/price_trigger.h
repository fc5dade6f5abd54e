// Price-triggered orders: the dialog "行情触发委托" as a model over the SessionModel's
// m.dialogs.priceTrigger (where the code check's answer puts the contract's limits
// and smallest opening hands), its field checks, and the new-order (5442) and modify (5443)
// requests. GUI thread only.
#pragma once

#include <string>
#include <string_view>

#include "onlinetrade/entrust/price_trigger_common.h"

namespace deltrex {

namespace price_trigger {
inline constexpr std::string_view Name = "frmPriceSpringEntrust";
using M = PriceSpringEntrustDialogModel;
inline constexpr PriceSpringEntrustField Code = &M::code, PriceType = &M::priceKind,
                                         Compare = &M::compare, ComparePrice = &M::comparePrice,
                                         Count = &M::count, ValidDate = &M::validUntil;
inline constexpr PriceSpringEntrustField Side = &M::side, OpenClose = &M::openClose,
                                         Amount = &M::amount,
                                         LimitPrice = &M::limitPrice;
inline constexpr PriceSpringEntrustField DownLimited = &M::downLimit, UpLimited = &M::upLimit,
                                         MinAmount = &M::minOpenHands;
}  // namespace price_trigger

// Columns of a row of dxTreeListPriceSpringEntrust.
namespace price_trigger_row {
inline constexpr int Code = 4, Bs = 5, Direction = 6, Amount = 7, PriceType = 8, PriceMode = 9, ComparePrice = 10,
                     Count = 11, SpringPrice = 13, ValidDate = 16;
}

class PriceSpringEntrustDialog : public KeptOrderDialog<PriceSpringEntrustDialogModel> {
 public:
  PriceSpringEntrustDialog(AnswerContext& context, bool modify);

  const bool Modify;

  // The input-field registry's checks.
  void CheckCode(bool& ok);
  void CheckTriggerPrice(bool& ok);
  void CheckValidDate(bool& ok);
  void CheckLimitPrice(bool& ok);
  void CheckAmount(bool& ok);

  // Filled from a row of the list for a modify.
  void FillFrom(std::string_view row);

 private:
  // The Yes/No questions of a price outside the limits; false when the user said No.
  bool AcceptOutsideLimits(std::int64_t price);
  void Refused(Field field, bool& ok);
};

class TriggerOrderHost {
 public:
  virtual ~TriggerOrderHost() = default;
  // Each shows its dialog modally; true for OK.
  virtual bool ShowPriceSpringEntrust(PriceSpringEntrustDialog& dialog) = 0;
};

// The new-order body, also sent from the holdings page.
std::string PriceSpringBody(const TROperator& op, PriceSpringEntrustDialog& d);
std::string PriceSpringModifyBody(const TROperator& op, PriceSpringEntrustDialog& d, std::string_view row);

class PriceSpringOrders {
 public:
  PriceSpringOrders(AnswerContext& context, ConditionalLists& lists, TriggerOrderHost& host)
      : c_(context), lists_(lists), host_(host) {}

  bool btnPriceSpringEntrustAddClick();
  bool btnPriceSpringEntrustModiClick();
  // OK of a shown dialog: the statement gate, then 5442.
  bool SendNew(PriceSpringEntrustDialog& dialog);

 private:
  AnswerContext& c_;
  ConditionalLists& lists_;
  TriggerOrderHost& host_;
};

}  // namespace deltrex
