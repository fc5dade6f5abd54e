// Arbitrage orders: the dialog "套利委托" (two opposite legs the back end sends when their
// spread reaches the set value) as a model over the SessionModel's m.dialogs.arbitrage,
// its checks, the condition label, the price-order test of the
// confirm button, and the new (5450) and modify (5451) requests. GUI thread only.
#pragma once

#include <string>
#include <string_view>

#include "onlinetrade/entrust/price_trigger_common.h"

namespace deltrex {

namespace arbitrage {
inline constexpr std::string_view Name = "frmArbitrageEntrust";
using M = ArbitrageEntrustDialogModel;
inline constexpr ArbitrageEntrustField OpenClose = &M::openClose, Kind = &M::kind,
                                       Spread = &M::profitDiff, Distance = &M::limitDiff,
                                       ValidDate = &M::validUntil, ConditionLabel = &M::condition;
inline constexpr ArbitrageEntrustField Code = &M::code, Side = &M::side, Amount = &M::amount,
                                       PriceKind = &M::priceKind, PriceDiff = &M::priceDiff;
inline constexpr ArbitrageEntrustField Code2 = &M::secondCode, Side2 = &M::secondSide, Amount2 = &M::secondAmount,
                                       PriceKind2 = &M::secondPriceKind, PriceDiff2 = &M::secondPriceDiff;
}  // namespace arbitrage

// Columns of a row of dxTreeListArbitrage.
namespace arbitrage_row {
inline constexpr int Direction = 4, Code = 6, Bs = 7, Amount = 8, PriceDiff = 9, Code2 = 10, Bs2 = 11, Amount2 = 12,
                     PriceDiff2 = 13, Spread = 14, Distance = 15, ValidDate = 22, PriceKind = 23, PriceKind2 = 24;
}

class ArbitrageEntrustDialog : public KeptOrderDialog<ArbitrageEntrustDialogModel> {
 public:
  ArbitrageEntrustDialog(AnswerContext& context, bool modify);

  const bool Modify;

  void CheckValidDate(bool& ok);
  void CheckCode(bool& ok);
  void CheckSide(bool& ok);
  void CheckAmount(bool& ok);
  // The second hands (the first hands copied) against the second contract's limits.
  void CheckAmount2(bool& ok);
  void CheckCode2(bool& ok);
  void CheckSide2(bool& ok);
  // Open/close or kind changed: the condition label follows.
  void CboArbitrageChange();
  void CBoHdChange();
  // True when the dialog may close with OK.
  bool BtnStopEntrustClick();

  void FillFrom(std::string_view row);

 private:
  void SendSideCheck(bool second, bool& ok);
};

class ArbitrageHost {
 public:
  virtual ~ArbitrageHost() = default;
  virtual bool ShowArbitrageEntrust(ArbitrageEntrustDialog& dialog) = 0;
};

std::string ArbitrageBody(const TROperator& op, ArbitrageEntrustDialog& d);
std::string ArbitrageModifyBody(const TROperator& op, ArbitrageEntrustDialog& d, std::string_view row);

class ArbitrageOrders {
 public:
  ArbitrageOrders(AnswerContext& context, ConditionalLists& lists, ArbitrageHost& host)
      : c_(context), lists_(lists), host_(host) {}
  bool btnArbitrageEntrustAddClick();
  bool btnArbitrageEntrustModiClick();

 private:
  AnswerContext& c_;
  ConditionalLists& lists_;
  ArbitrageHost& host_;
};

}  // namespace deltrex
