/*
 * Implements what the dialogs for orders kept at the back end have in common. Constructing a
 * KeptOrderDialog enters it among the model's open dialogs, and destroying it takes it out again
 * together with its control values, marks and focus. In between, a field check either fails
 * locally through Fail or goes out through SendCheck, which also sets the page and sub-page for
 * the answer. Prices are compared as integers of 0.0001, and list items are read by their leading
 * code.
 */
#include "onlinetrade/entrust/price_trigger_common.h"

#include <algorithm>
#include <cmath>

#include "onlinetrade/entrust/normal_ticket.h"
#include "onlinetrade/entrust/order_list.h"
#include "onlinetrade/protocol/packet_header.h"
#include "onlinetrade/protocol/session.h"
#include "platform/text.h"

namespace deltrex {

bool TriggerPriceUnits(std::string_view text, std::int64_t& units) {
  if (ParseFixedPrice(text, units)) return true;
  double v = 0;
  // The bound keeps the product below inside a signed 64-bit integer: 9e14 times 10000 is 9e18,
  // and the type ends near 9.22e18. On this path a value is rounded to the nearest unit, so
  // 3.50004 gives 35000.
  if (!TryTypedNumber(text, v) || std::fabs(v) >= 9e14) return false;
  units = std::llround(v * 10000);
  return true;
}

std::string ComparisonCode(std::string_view text) {
  static constexpr std::string_view kTexts[] = {">=", "<=", "=", ">", "<"};
  const std::string t = TrimText(text);
  // The code is the one-based place in kTexts: ">=" gives "1" and ">" gives "4". Reordering the
  // table would change the codes.
  for (std::size_t i = 0; i < std::size(kTexts); ++i)
    if (t == kTexts[i]) return std::to_string(i + 1);
  return {};
}


bool StatementRefusesOpening(AnswerContext& c, std::string_view openCloseCode) {
  if (!(c.op.BillConfirmFlag == "1" && openCloseCode == "1")) return false;
  c.host.CenteredMessageBox("您的最后一次帐单没有确认，只能平仓，不能开仓！", BoxType::Warning, kButtonsOk);
  return true;
}

template <class Model>
KeptOrderDialog<Model>::KeptOrderDialog(AnswerContext& context, Model& controls, TradeDialog dialog,
                                        std::string_view name, TradeView subPage)
    : c_(context), controls_(controls), name_(name), dialog_(dialog), subPage_(subPage) {
  c_.model.OpenDialogs.push_back(dialog_);
}

template <class Model>
KeptOrderDialog<Model>::~KeptOrderDialog() {
  SessionModel& m = c_.model;
  std::erase(m.OpenDialogs, dialog_);
  // controls_ refers into the model, so this empties the controls in place, and the reference
  // still serves the focus test below.
  controls_ = {};
  std::erase_if(m.ChangedMarks, [&](const auto& mark) { return mark.first == dialog_; });
  if (m.Focused.In(controls_)) m.Focused = {};
}

template <class Model>
std::string KeptOrderDialog<Model>::Selected(Field combo) {
  const SessionModel::Control& c = Ctl(combo);
  // A selection outside the list, such as -1, gives an empty text instead of an access past the
  // end.
  return c.ItemIndex >= 0 && c.ItemIndex < static_cast<int>(c.Items.size()) ? c.Items[c.ItemIndex] : std::string();
}

template <class Model>
std::string KeptOrderDialog<Model>::Code(Field combo) { return FirstWord(Selected(combo)); }

template <class Model>
void KeptOrderDialog<Model>::Fill(Field combo, std::initializer_list<const char*> itemsUtf8) {
  SessionModel::Control& c = Ctl(combo);
  c.Items.clear();
  for (const char* item : itemsUtf8) c.Items.push_back(plat::Utf8ToGbk(item));
  c.ItemIndex = 0;
}

template <class Model>
void KeptOrderDialog<Model>::SelectBySecondWord(Field combo, std::string_view wordGbk) {
  SessionModel::Control& c = Ctl(combo);
  const std::string w = TrimText(wordGbk);
  for (std::size_t i = 0; i < c.Items.size(); ++i) {
    const std::string item = TrimText(c.Items[i]);
    const std::size_t blank = item.find(' ');
    // Compares all that follows the first blank, so "开仓" finds "1 开仓". Without a match the
    // selection stays as it was; of several matches the last one wins.
    if (blank != std::string::npos && TrimText(item.substr(blank + 1)) == w) c.ItemIndex = static_cast<int>(i);
  }
}

template <class Model>
void KeptOrderDialog<Model>::SelectByFirstWord(Field combo, std::string_view word) {
  SessionModel::Control& c = Ctl(combo);
  const std::string w = TrimText(word);
  for (std::size_t i = 0; i < c.Items.size(); ++i)
    if (FirstWord(c.Items[i]) == w) c.ItemIndex = static_cast<int>(i);
}

template <class Model>
void KeptOrderDialog<Model>::Lock(std::initializer_list<Field> controls) {
  for (Field name : controls) {
    Ctl(name).Enabled = false;
    Ctl(name).ButtonFace = true;
  }
}

template <class Model>
void KeptOrderDialog<Model>::Fail(std::string_view utf8, Field control, bool& ok) {
  c_.host.PlaySoundEvent(6);
  c_.host.CenteredMessageBox(utf8, BoxType::Warning, kButtonsOk);
  c_.model.MarkChanged(dialog_, Ctl(control));
  // The flag is only ever lowered here, so a caller can pass one flag through several checks and
  // set it to true beforehand.
  ok = false;
}

template <class Model>
void KeptOrderDialog<Model>::SendCheck(TFunctionNumber fn, std::string body, Field markControl, bool& ok,
                                       ControlState* secondLegSequences) {
  // Sequence numbers are appended, each closed by '|', so requests 17 and 18 leave "17|18|" in the
  // control. A refused send adds nothing.
  if (!SendFollowUp(c_, fn, std::move(body))) {
    ok = false;
    c_.host.PlaySoundEvent(6);
    c_.model.MarkChanged(dialog_, Ctl(markControl));
  } else if (secondLegSequences) {
    // The answer carries the request's sequence number; the code check answers look it up here.
    secondLegSequences->Text += TrimText(HeaderField(c_.op.RequestHeader, hdr::SequenceNo, 4)) + '|';
  }
  c_.model.RequestPage = TradeView::Tickets;
  c_.model.RequestSubPage = subPage_;
}

template <class Model>
void KeptOrderDialog<Model>::CheckContract(Field codeControl, bool& ok, ControlState* secondLegSequences) {
  const std::string code = Text(codeControl);
  if (TrimText(code).empty()) return Fail("输入非法不能为空！", codeControl, ok);
  c_.model.CheckedCode = TrimText(code);
  SendCheck(5200, CheckContractBody(c_.op, code), codeControl, ok, secondLegSequences);
}

template <class Model>
bool KeptOrderDialog<Model>::HandsBelowMinimum(Field amountControl, Field openCloseCombo, Field legMinimum,
                                               long long& minimum) {
  // The contract check gives the opening minimum only (its next field is the opening maximum),
  // so a close is never refused for its size.
  minimum = Code(openCloseCombo) == "1" ? IntOr(Text(legMinimum), 0) : 0;
  return IntOr(Text(amountControl), 0) < minimum;
}

template <class Model>
int KeptOrderDialog<Model>::OutsideLimits(std::int64_t price, Field downLabel, Field upLabel) {
  std::int64_t limit = 0;
  // An empty limit-down label switches off both tests, and a label that does not read skips its
  // own. With limits of 3.6 and 4.4, which are 36000 and 44000 units, a price of 35000 gives -1
  // and one of exactly 44000 gives 0.
  if (TrimText(Text(downLabel)).empty()) return 0;
  if (TriggerPriceUnits(Text(downLabel), limit) && price < limit) return -1;
  if (TriggerPriceUnits(Text(upLabel), limit) && price > limit) return 1;
  return 0;
}

template <class Model>
std::string KeptOrderDialog<Model>::LegPriceBody(Field legExchType, std::string_view code, std::string_view openClose,
                                                 std::string_view side, std::string_view price) {
  std::string exch = TrimText(Text(legExchType));
  if (exch.empty()) exch = c_.op.CurrentExchType;
  return RequestPrefix(c_.op) + FieldsRow({exch, code, openClose, side, price, "1"});
}

template <class Model>
void KeptOrderDialog<Model>::CheckDate(Field picker, std::string_view utf8, bool& ok) {
  // Dates written as YYYYMMDD sort like numbers, so a plain comparison is enough. Text that does
  // not read counts as 0 and fails.
  if (IntOr(Text(picker), 0) < c_.host.Today()) Fail(utf8, picker, ok);
}

// The member templates are defined in this source file, so each dialog model needs its
// instantiation here and the matching extern declaration in the header, or linking fails.
template class KeptOrderDialog<PriceSpringEntrustDialogModel>;
template class KeptOrderDialog<BusinSpringEntrustDialogModel>;
template class KeptOrderDialog<ArbitrageEntrustDialogModel>;

}  // namespace deltrex
