#include "onlinetrade/protocol/dialog_page_model.h"

#include <cstddef>
#include <utility>

namespace deltrex {
namespace {

template <class Field, std::size_t N>
std::string_view NameIn(const std::pair<Field, std::string_view> (&names)[N], Field field) {
  for (const auto& [f, name] : names)
    if (f == field) return name;
  return {};
}

}  // namespace

std::string_view ControlName(StopEntrustField field) {
  using M = StopEntrustDialogModel;
  static const std::pair<StopEntrustField, std::string_view> kNames[] = {
      {&M::CheckBoxLoss, "CheckBoxLoss"},
      {&M::CheckBoxProfit, "CheckBoxProfit"},
      {&M::EdtStopEntrustCode, "EdtStopEntrustCode"},
      {&M::CBoStopEntrustBs, "CBoStopEntrustBs"},
      {&M::CBoStopEntrustHd, "CBoStopEntrustHd"},
      {&M::EdtStopEntrustAmount, "EdtStopEntrustAmount"},
      {&M::EdtStopEntrustPrice, "EdtStopEntrustPrice"},
      {&M::EdtLossSpringPrice, "EdtLossSpringPrice"},
      {&M::SpinEdtStopLossDiff, "SpinEdtStopLossDiff"},
      {&M::SpinEdtStopLossCount, "SpinEdtStopLossCount"},
      {&M::EdtStopLossEntrustPrice, "EdtStopLossEntrustPrice"},
      {&M::EdtProfitSpringPrice, "EdtProfitSpringPrice"},
      {&M::SpinEdtStopProfitDiff, "SpinEdtStopProfitDiff"},
      {&M::SpinEdtStopProfitCount, "SpinEdtStopProfitCount"},
      {&M::EdtStopProfitEntrustPrice, "EdtStopProfitEntrustPrice"},
      {&M::lblEnableBalaStop, "lblEnableBalaStop"},
      {&M::lblDownLimitedStop, "lblDownLimitedStop"},
      {&M::lblUpLimitedStop, "lblUpLimitedStop"},
      {&M::lblMaxAmountStop, "lblMaxAmountStop"},
      {&M::PriceStep, "PriceStep"},
      {&M::MinAmount, "MinAmount"},
  };
  return NameIn(kNames, field);
}

std::string_view ControlName(PriceSpringEntrustField field) {
  using M = PriceSpringEntrustDialogModel;
  static const std::pair<PriceSpringEntrustField, std::string_view> kNames[] = {
      {&M::EdtPriceSpringEntrustCode, "EdtPriceSpringEntrustCode"},
      {&M::CboPriceSpringType, "CboPriceSpringType"},
      {&M::CboCompare, "CboCompare"},
      {&M::EdtComparePrice, "EdtComparePrice"},
      {&M::SpinEdtPriceSpringCount, "SpinEdtPriceSpringCount"},
      {&M::DateTimePickerValid, "DateTimePickerValid"},
      {&M::CBoPriceSpringEntrustBs, "CBoPriceSpringEntrustBs"},
      {&M::CBoPriceSpringEntrustHd, "CBoPriceSpringEntrustHd"},
      {&M::EdtPriceSpringEntrustAmount, "EdtPriceSpringEntrustAmount"},
      {&M::EdtPriceSpringLimitedPrice, "EdtPriceSpringLimitedPrice"},
      {&M::lblEnableBala, "lblEnableBala"},
      {&M::lblDownLimited, "lblDownLimited"},
      {&M::lblUpLimited, "lblUpLimited"},
      {&M::lblMaxAmount, "lblMaxAmount"},
      {&M::PriceStep, "PriceStep"},
      {&M::MinAmount, "MinAmount"},
      {&M::MaxAmount, "MaxAmount"},
  };
  return NameIn(kNames, field);
}

std::string_view ControlName(BusinSpringEntrustField field) {
  using M = BusinSpringEntrustDialogModel;
  static const std::pair<BusinSpringEntrustField, std::string_view> kNames[] = {
      {&M::EdtCode, "EdtCode"},
      {&M::CBoBs, "CBoBs"},
      {&M::CBoHd, "CBoHd"},
      {&M::EdtAmount, "EdtAmount"},
      {&M::EdtPrice, "EdtPrice"},
      {&M::EdtCode2, "EdtCode2"},
      {&M::CBoBs2, "CBoBs2"},
      {&M::CBoHd2, "CBoHd2"},
      {&M::EdtAmount2, "EdtAmount2"},
      {&M::EdtLimitedPrice, "EdtLimitedPrice"},
      {&M::lblEnableBala, "lblEnableBala"},
      {&M::lblDownLimited, "lblDownLimited"},
      {&M::lblUpLimited, "lblUpLimited"},
      {&M::lblMaxAmount, "lblMaxAmount"},
      {&M::lblEnableBala2, "lblEnableBala2"},
      {&M::lblDownLimited2, "lblDownLimited2"},
      {&M::lblUpLimited2, "lblUpLimited2"},
      {&M::lblMaxAmount2, "lblMaxAmount2"},
      {&M::ExchType, "ExchType"},
      {&M::PriceStep, "PriceStep"},
      {&M::MinAmount, "MinAmount"},
      {&M::MaxAmount, "MaxAmount"},
      {&M::ExchType2, "ExchType2"},
      {&M::PriceStep2, "PriceStep2"},
      {&M::MinAmount2, "MinAmount2"},
      {&M::MaxAmount2, "MaxAmount2"},
      {&M::SecondLegSequences, "SecondLegSequences"},
  };
  return NameIn(kNames, field);
}

std::string_view ControlName(ArbitrageEntrustField field) {
  using M = ArbitrageEntrustDialogModel;
  static const std::pair<ArbitrageEntrustField, std::string_view> kNames[] = {
      {&M::CBoHd, "CBoHd"},
      {&M::CboArbitrage, "CboArbitrage"},
      {&M::lblSpringPriceDiff, "lblSpringPriceDiff"},
      {&M::SpinEdtProfitPriceDiff, "SpinEdtProfitPriceDiff"},
      {&M::SpinEdtUpdownPriceDiff, "SpinEdtUpdownPriceDiff"},
      {&M::DateTimePickerValid, "DateTimePickerValid"},
      {&M::EdtCode, "EdtCode"},
      {&M::CBoBs, "CBoBs"},
      {&M::EdtAmount, "EdtAmount"},
      {&M::CboSpringPriceType, "CboSpringPriceType"},
      {&M::SpinEdtPriceDiff, "SpinEdtPriceDiff"},
      {&M::EdtCode2, "EdtCode2"},
      {&M::CBoBs2, "CBoBs2"},
      {&M::EdtAmount2, "EdtAmount2"},
      {&M::CboSpringPriceType2, "CboSpringPriceType2"},
      {&M::SpinEdtPriceDiff2, "SpinEdtPriceDiff2"},
      {&M::lblWarning, "lblWarning"},
      {&M::lblEnableBala, "lblEnableBala"},
      {&M::lblDownLimited, "lblDownLimited"},
      {&M::lblUpLimited, "lblUpLimited"},
      {&M::lblMaxAmount, "lblMaxAmount"},
      {&M::lblDownLimited2, "lblDownLimited2"},
      {&M::lblUpLimited2, "lblUpLimited2"},
      {&M::lblMaxAmount2, "lblMaxAmount2"},
      {&M::EdtPrice, "EdtPrice"},
      {&M::ExchType, "ExchType"},
      {&M::PriceStep, "PriceStep"},
      {&M::MinAmount, "MinAmount"},
      {&M::MaxAmount, "MaxAmount"},
      {&M::LastPriceInt, "LastPriceInt"},
      {&M::ExchType2, "ExchType2"},
      {&M::PriceStep2, "PriceStep2"},
      {&M::MinAmount2, "MinAmount2"},
      {&M::MaxAmount2, "MaxAmount2"},
      {&M::LastPriceInt2, "LastPriceInt2"},
      {&M::SecondLegSequences, "SecondLegSequences"},
  };
  return NameIn(kNames, field);
}

}  // namespace deltrex
