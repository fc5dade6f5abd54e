/*
 * Maps a pointer to member of one of four dialog models to the text name of the control or value
 * it stands for. The type of the pointer picks the ControlName overload; each overload holds its
 * own table and leaves the search to NameIn. Only pointers to members are compared, so no dialog
 * object is needed. A field without a row gives an empty name, so a field added to a model needs a
 * row here as well.
 */
#include "onlinetrade/protocol/dialog_page_model.h"

#include <cstddef>
#include <utility>

namespace deltrex {
namespace {

// Taking the table by array reference lets N be deduced, so tables of different lengths share one
// linear search. The view returned points at a string literal and stays valid for the whole run.
template <class Field, std::size_t N>
std::string_view NameIn(const std::pair<Field, std::string_view> (&names)[N], Field field) {
  for (const auto& [f, name] : names)
    if (f == field) return name;
  return {};
}

}  // namespace

// Each field of the model has a row, the last two included, which hold contract values rather than
// input. The loss and profit rows mirror each other: lossTrigger gives "EdtLossSpringPrice" and
// profitTrigger "EdtProfitSpringPrice".
std::string_view ControlName(StopEntrustField field) {
  using M = StopEntrustDialogModel;
  // Being static, the table is set up once and shared by all calls.
  static const std::pair<StopEntrustField, std::string_view> kNames[] = {
      {&M::lossOn, "CheckBoxLoss"},
      {&M::profitOn, "CheckBoxProfit"},
      {&M::code, "EdtStopEntrustCode"},
      {&M::side, "CBoStopEntrustBs"},
      {&M::openClose, "CBoStopEntrustHd"},
      {&M::amount, "EdtStopEntrustAmount"},
      {&M::price, "EdtStopEntrustPrice"},
      {&M::lossTrigger, "EdtLossSpringPrice"},
      {&M::lossDiff, "SpinEdtStopLossDiff"},
      {&M::lossCount, "SpinEdtStopLossCount"},
      {&M::lossPrice, "EdtStopLossEntrustPrice"},
      {&M::profitTrigger, "EdtProfitSpringPrice"},
      {&M::profitDiff, "SpinEdtStopProfitDiff"},
      {&M::profitCount, "SpinEdtStopProfitCount"},
      {&M::profitPrice, "EdtStopProfitEntrustPrice"},
      {&M::available, "lblEnableBalaStop"},
      {&M::downLimit, "lblDownLimitedStop"},
      {&M::upLimit, "lblUpLimitedStop"},
      {&M::maxHands, "lblMaxAmountStop"},
      {&M::priceStep, "PriceStep"},
      {&M::minOpenHands, "MinAmount"},
  };
  return NameIn(kNames, field);
}

// Names such as "lblEnableBala", "PriceStep" and "DateTimePickerValid" also occur in other
// dialogs' tables, so a name identifies a control only together with its model.
std::string_view ControlName(PriceSpringEntrustField field) {
  using M = PriceSpringEntrustDialogModel;
  static const std::pair<PriceSpringEntrustField, std::string_view> kNames[] = {
      {&M::code, "EdtPriceSpringEntrustCode"},
      {&M::priceKind, "CboPriceSpringType"},
      {&M::compare, "CboCompare"},
      {&M::comparePrice, "EdtComparePrice"},
      {&M::count, "SpinEdtPriceSpringCount"},
      {&M::validUntil, "DateTimePickerValid"},
      {&M::side, "CBoPriceSpringEntrustBs"},
      {&M::openClose, "CBoPriceSpringEntrustHd"},
      {&M::amount, "EdtPriceSpringEntrustAmount"},
      {&M::limitPrice, "EdtPriceSpringLimitedPrice"},
      {&M::available, "lblEnableBala"},
      {&M::downLimit, "lblDownLimited"},
      {&M::upLimit, "lblUpLimited"},
      {&M::maxHands, "lblMaxAmount"},
      {&M::priceStep, "PriceStep"},
      {&M::minOpenHands, "MinAmount"},
      {&M::maxOpenHands, "MaxAmount"},
  };
  return NameIn(kNames, field);
}

// Most names of the second leg are those of the first with a "2" added, but secondLimitPrice is
// "EdtLimitedPrice" and secondLegSequences has no digit. The names therefore cannot be built by
// rule and have to be listed.
std::string_view ControlName(BusinSpringEntrustField field) {
  using M = BusinSpringEntrustDialogModel;
  static const std::pair<BusinSpringEntrustField, std::string_view> kNames[] = {
      {&M::code, "EdtCode"},
      {&M::side, "CBoBs"},
      {&M::openClose, "CBoHd"},
      {&M::amount, "EdtAmount"},
      {&M::price, "EdtPrice"},
      {&M::secondCode, "EdtCode2"},
      {&M::secondSide, "CBoBs2"},
      {&M::secondOpenClose, "CBoHd2"},
      {&M::secondAmount, "EdtAmount2"},
      {&M::secondLimitPrice, "EdtLimitedPrice"},
      {&M::available, "lblEnableBala"},
      {&M::downLimit, "lblDownLimited"},
      {&M::upLimit, "lblUpLimited"},
      {&M::maxHands, "lblMaxAmount"},
      {&M::secondAvailable, "lblEnableBala2"},
      {&M::secondDownLimit, "lblDownLimited2"},
      {&M::secondUpLimit, "lblUpLimited2"},
      {&M::secondMaxHands, "lblMaxAmount2"},
      {&M::exchange, "ExchType"},
      {&M::priceStep, "PriceStep"},
      {&M::minOpenHands, "MinAmount"},
      {&M::maxOpenHands, "MaxAmount"},
      {&M::secondExchange, "ExchType2"},
      {&M::secondPriceStep, "PriceStep2"},
      {&M::secondMinOpenHands, "MinAmount2"},
      {&M::secondMaxOpenHands, "MaxAmount2"},
      {&M::secondLegSequences, "SecondLegSequences"},
  };
  return NameIn(kNames, field);
}

// Both legs share one openClose row and one available row, so there is no "CBoHd2" or
// "lblEnableBala2" here, unlike in the fill-trigger table above. The rows from price to the end
// are values kept with the dialog, not widgets, yet they are looked up in the same way.
std::string_view ControlName(ArbitrageEntrustField field) {
  using M = ArbitrageEntrustDialogModel;
  static const std::pair<ArbitrageEntrustField, std::string_view> kNames[] = {
      {&M::openClose, "CBoHd"},
      {&M::kind, "CboArbitrage"},
      {&M::condition, "lblSpringPriceDiff"},
      {&M::profitDiff, "SpinEdtProfitPriceDiff"},
      {&M::limitDiff, "SpinEdtUpdownPriceDiff"},
      {&M::validUntil, "DateTimePickerValid"},
      {&M::code, "EdtCode"},
      {&M::side, "CBoBs"},
      {&M::amount, "EdtAmount"},
      {&M::priceKind, "CboSpringPriceType"},
      {&M::priceDiff, "SpinEdtPriceDiff"},
      {&M::secondCode, "EdtCode2"},
      {&M::secondSide, "CBoBs2"},
      {&M::secondAmount, "EdtAmount2"},
      {&M::secondPriceKind, "CboSpringPriceType2"},
      {&M::secondPriceDiff, "SpinEdtPriceDiff2"},
      {&M::warning, "lblWarning"},
      {&M::available, "lblEnableBala"},
      {&M::downLimit, "lblDownLimited"},
      {&M::upLimit, "lblUpLimited"},
      {&M::maxHands, "lblMaxAmount"},
      {&M::secondDownLimit, "lblDownLimited2"},
      {&M::secondUpLimit, "lblUpLimited2"},
      {&M::secondMaxHands, "lblMaxAmount2"},
      {&M::price, "EdtPrice"},
      {&M::exchange, "ExchType"},
      {&M::priceStep, "PriceStep"},
      {&M::minOpenHands, "MinAmount"},
      {&M::maxOpenHands, "MaxAmount"},
      {&M::lastPrice, "LastPriceInt"},
      {&M::secondExchange, "ExchType2"},
      {&M::secondPriceStep, "PriceStep2"},
      {&M::secondMinOpenHands, "MinAmount2"},
      {&M::secondMaxOpenHands, "MaxAmount2"},
      {&M::secondLastPrice, "LastPriceInt2"},
      {&M::secondLegSequences, "SecondLegSequences"},
  };
  return NameIn(kNames, field);
}

}  // namespace deltrex
