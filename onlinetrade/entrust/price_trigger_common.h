// What the dialogs of the trigger orders the back end keeps share (price-triggered,
// fill-triggered and arbitrage): their controls in the SessionModel under "<dialog>.<control>",
// the failure of a field check, the contract and price checks they send, the matching of a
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

class KeptOrderDialog {
 public:
  // Opens the dialog `name` in the model; `subPage` routes the answers of its checks.
  KeptOrderDialog(AnswerContext& context, std::string_view name, std::string_view subPage);
  ~KeptOrderDialog();
  KeptOrderDialog(const KeptOrderDialog&) = delete;
  KeptOrderDialog& operator=(const KeptOrderDialog&) = delete;

  // Controls by their short name ("EdtCode").
  std::string Key(std::string_view control) const { return name_ + '.' + std::string(control); }
  SessionModel::Control& Ctl(std::string_view control) { return c_.model.Ctl(Key(control)); }
  std::string& Text(std::string_view control) { return Ctl(control).Text; }
  // The first word of a list's selected item ("1" of "1 开仓").
  std::string Code(std::string_view combo);
  std::string Selected(std::string_view combo);
  void Select(std::string_view combo, int index) { Ctl(combo).ItemIndex = index; }
  const std::string& Name() const { return name_; }

 protected:
  void Fill(std::string_view combo, std::initializer_list<const char*> itemsUtf8);
  void SelectBySecondWord(std::string_view combo, std::string_view wordGbk);
  void SelectByFirstWord(std::string_view combo, std::string_view word);
  // Disabled and greyed.
  void Lock(std::initializer_list<std::string_view> controls);
  // Sound 6, the warning, the field marked for a new check, `ok` false.
  void Fail(std::string_view utf8, std::string_view control, bool& ok);
  // The request of a field check; a refused send fails the field without a box. A second leg's
  // request is remembered by its sequence number, so that its answer finds its leg.
  void SendCheck(TFunctionNumber fn, std::string body, std::string_view markControl, bool& ok, bool secondLeg = false);
  // 5200 for the code in `codeControl`; an empty code fails the field.
  void CheckContract(std::string_view codeControl, bool& ok, bool secondLeg = false);
  // Whole hands of a field against the leg's opening minimum; closing has no minimum of its own.
  bool HandsBelowMinimum(std::string_view amountControl, std::string_view openCloseCombo, std::string_view leg,
                         long long& minimum);
  // A price's distance from the leg's limit labels: -1 below limit-down, 1 above limit-up.
  int OutsideLimits(std::int64_t price, std::string_view downLabel, std::string_view upLabel);
  // 5201 of one leg, on the exchange its contract check answered (the session's when unknown).
  std::string LegPriceBody(std::string_view leg, std::string_view code, std::string_view openClose,
                           std::string_view side, std::string_view price);
  // "YYYYMMDD" of the date picker before today fails with `utf8`.
  void CheckDate(std::string_view picker, std::string_view utf8, bool& ok);

  AnswerContext& c_;

 private:
  const std::string name_;
  const std::string subPage_;
};

}  // namespace deltrex
