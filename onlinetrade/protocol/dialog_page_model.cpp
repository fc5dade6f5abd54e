#include "onlinetrade/protocol/dialog_page_model.h"

#include <utility>

namespace deltrex {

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
  for (const auto& [f, name] : kNames)
    if (f == field) return name;
  return {};
}

}  // namespace deltrex
