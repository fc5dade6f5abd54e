// What the dialogs of the trigger orders the back end keeps share (price-triggered,
// fill-triggered and arbitrage): their controls in the SessionModel's m.dialogs, by field, the
// failure of a field check, the contract and price checks they send, the matching of a
// second leg's answers by the request's sequence number, and the order requests. Control texts
// are GBK, box texts UTF-8. GUI thread only.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "onlinetrade/entrust/conditional_lists.h"

namespace deltrex {

// A price in units of 0.0001; false when the text is no number or too large for the units.
bool TriggerPriceUnits(std::string_view text, std::int64_t& units);
// The comparison code the back end knows for ">=", "<=", "=", ">", "<"; empty for any other text.
std::string ComparisonCode(std::string_view text);

// An unconfirmed last statement allows closing only: warns and answers true for an opening order.
bool StatementRefusesOpening(AnswerContext& c, std::string_view openCloseCode);

// `Model` is the dialog's struct in m.dialogs; its controls are reached by pointer to member.
template <class Model>
class KeptOrderDialog {
 public:
  using Field = ControlState Model::*;

  // Opens `dialog` (its controls known as `name`) over `controls` in the model; `subPage` routes
  // the answers of its checks. Closing forgets the controls.
  KeptOrderDialog(AnswerContext& context, Model& controls, TradeDialog dialog, std::string_view name,
                  TradeView subPage);
  ~KeptOrderDialog();
  KeptOrderDialog(const KeptOrderDialog&) = delete;
  KeptOrderDialog& operator=(const KeptOrderDialog&) = delete;

  Model& Controls() { return controls_; }
  ControlState& Ctl(Field control) { return controls_.*control; }
  std::string& Text(Field control) { return Ctl(control).Text; }
  // The first word of a list's selected item ("1" of "1 开仓").
  std::string Code(Field combo);
  std::string Selected(Field combo);
  void Select(Field combo, int index) { Ctl(combo).ItemIndex = index; }
  const std::string& Name() const { return name_; }
  TradeDialog Dialog() const { return dialog_; }

 protected:
  void Fill(Field combo, std::initializer_list<const char*> itemsUtf8);
  void SelectBySecondWord(Field combo, std::string_view wordGbk);
  void SelectByFirstWord(Field combo, std::string_view word);
  // Disabled and greyed.
  void Lock(std::initializer_list<Field> controls);
  // Sound 6, the warning, the field marked for a new check, `ok` false.
  void Fail(std::string_view utf8, Field control, bool& ok);
  // The request of a field check; a refused send fails the field without a box. A second leg's
  // request is remembered by its sequence number in `secondLegSequences`, so that its answer
  // finds its leg.
  void SendCheck(TFunctionNumber fn, std::string body, Field markControl, bool& ok,
                 ControlState* secondLegSequences = nullptr);
  // 5200 for the code in `codeControl`; an empty code fails the field.
  void CheckContract(Field codeControl, bool& ok, ControlState* secondLegSequences = nullptr);
  // Whole hands of a field against the leg's opening minimum; closing has no minimum of its own.
  bool HandsBelowMinimum(Field amountControl, Field openCloseCombo, Field legMinimum, long long& minimum);
  // A price's distance from the leg's limit labels: -1 below limit-down, 1 above limit-up.
  int OutsideLimits(std::int64_t price, Field downLabel, Field upLabel);
  // 5201 of one leg, on the exchange its contract check answered (the session's when unknown).
  std::string LegPriceBody(Field legExchType, std::string_view code, std::string_view openClose,
                           std::string_view side, std::string_view price);
  // "YYYYMMDD" of the date picker before today fails with `utf8`.
  void CheckDate(Field picker, std::string_view utf8, bool& ok);

  AnswerContext& c_;

 private:
  Model& controls_;
  const std::string name_;
  const TradeDialog dialog_;
  const TradeView subPage_;
};

extern template class KeptOrderDialog<PriceSpringEntrustDialogModel>;
extern template class KeptOrderDialog<BusinSpringEntrustDialogModel>;
extern template class KeptOrderDialog<ArbitrageEntrustDialogModel>;

}  // namespace deltrex
