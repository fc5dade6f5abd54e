/*
 * Runs the entry of orders that fire on a market price, from filling the dialog to sending the
 * new-order or modify request. Dialog fields live in the shared SessionModel, so the answer to the
 * contract check can put in the price limits and minimum hands that the later field checks read.
 * PriceSpringOrders builds the dialog, has the host show it modally, and turns its fields into a
 * request body only after OK. A modify also fills the dialog from the chosen row first, and takes
 * the order's date and serial from that row.
 */
#include "onlinetrade/entrust/price_trigger.h"

#include <algorithm>
#include <cmath>

#include "onlinetrade/protocol/answers_system_base.h"
#include "onlinetrade/protocol/new_function.h"
#include "platform/text.h"

namespace deltrex {
namespace {
namespace d = price_trigger;
// Field texts are GBK while the message literals are UTF-8, so a field must pass through here
// before being joined to a message.
std::string U(std::string_view gbk) { return plat::GbkToUtf8(gbk); }
}  // namespace

// MinAmount starts at "0" because the fields outlive the dialog in the session model; a minimum
// left from an earlier contract would otherwise still apply. For a modify, FillFrom must run
// afterwards, since it replaces the defaults for count and date.
PriceSpringEntrustDialog::PriceSpringEntrustDialog(AnswerContext& context, bool modify)
    : KeptOrderDialog(context, context.model.dialogs.priceTrigger, TradeDialog::PriceTrigger, d::Name, TradeView::PriceTrigger),
      Modify(modify) {
  Fill(d::PriceType, {"1 最新价", "2 买入价", "3 卖出价"});
  Ctl(d::PriceType).ButtonFace = true;
  Fill(d::Compare, {">=", "<=", ">", "<"});
  Fill(d::Side, {"1 买入", "2 卖出"});
  Fill(d::OpenClose, {"1 开仓", "2 平仓", "4 平今仓"});
  Text(d::Count) = "1";
  Text(d::ValidDate) = std::to_string(c_.host.Today());
  Text(d::MinAmount) = "0";
}

void PriceSpringEntrustDialog::CheckCode(bool& ok) { CheckContract(d::Code, ok); }

bool PriceSpringEntrustDialog::AcceptOutsideLimits(std::int64_t price) {
  // The sign tells which limit was crossed: negative below the lower, positive above the upper, 0
  // for no question at all.
  const int side = OutsideLimits(price, d::DownLimited, d::UpLimited);
  if (side == 0) return true;
  const std::string text = (side < 0 ? "委托价小于跌停价:" + U(Text(d::DownLimited))
                                     : "委托价高于涨停价:" + U(Text(d::UpLimited))) + ",是否继续？";
  return c_.host.CenteredMessageBox(text, BoxType::Warning, kButtonsYesNo) == kAnswerYes;
}

// No to a limit question: the price is checked again and keeps the focus.
void PriceSpringEntrustDialog::Refused(Field field, bool& ok) {
  c_.model.MarkChanged(Dialog(), Ctl(field));
  c_.model.Focused = Ctl(field);
  ok = false;
}

void PriceSpringEntrustDialog::CheckTriggerPrice(bool& ok) {
  double v = 0;
  const std::string typed = TrimText(Text(d::ComparePrice));
  const bool number = TryTypedNumber(typed, v);
  // Text that is no typed number but still converts to a float gets the "illegal" message, as does
  // a magnitude of 9e18 or more. Text that fails both conversions counts as 0 and is refused by
  // the next check. So "0.5" truncates to 0 and is refused, while "1.5" passes.
  if ((!number && TryTextToFloat(typed, v)) || (number && std::fabs(v) >= 9e18))
    return Fail("触发价输入非法！", d::ComparePrice, ok);
  // Only the whole part counts: a trigger below 1 is refused.
  if ((number ? std::trunc(v) : 0) <= 0) return Fail("触发价必须大于0", d::ComparePrice, ok);
  std::int64_t p = 0;
  // A price that cannot be turned into units skips the limit question and is accepted here.
  if (TriggerPriceUnits(Text(d::ComparePrice), p) && !AcceptOutsideLimits(p)) Refused(d::ComparePrice, ok);
}

void PriceSpringEntrustDialog::CheckValidDate(bool& ok) { CheckDate(d::ValidDate, "有效期限不能小于当前日期！", ok); }

// The local checks come first, so 5455 goes out only for a positive price that is within the
// limits or confirmed by the user. Unlike the trigger price, a fraction such as 0.5 passes the
// positive test.
void PriceSpringEntrustDialog::CheckLimitPrice(bool& ok) {
  double v = 0;
  if (!TryTypedNumber(Text(d::LimitPrice), v) || !(v > 0)) return Fail("触发价必须大于0！", d::LimitPrice, ok);
  std::int64_t p = 0;
  if (TriggerPriceUnits(Text(d::LimitPrice), p) && !AcceptOutsideLimits(p)) return Refused(d::LimitPrice, ok);
  std::string body = RequestPrefix(c_.op) + FieldsRow({c_.op.CurrentExchType, Text(d::Code), Code(d::OpenClose),
                                                        Code(d::Side), Text(d::LimitPrice), "1"});
  SendCheck(5455, std::move(body), d::LimitPrice, ok);
}

void PriceSpringEntrustDialog::CheckAmount(bool& ok) {
  long long least = 0;
  if (HandsBelowMinimum(d::Amount, d::OpenClose, d::MinAmount, least))
    Fail("委托手数小于最小委托量[" + std::to_string(least) + "]！", d::Amount, ok);
}

void PriceSpringEntrustDialog::FillFrom(std::string_view row) {
  namespace r = price_trigger_row;
  auto f = [&](int n) { return GetField(row, n); };
  Text(d::Code) = f(r::Code);
  SelectBySecondWord(d::OpenClose, f(r::Direction));
  SelectBySecondWord(d::Side, f(r::Bs));
  Text(d::Amount) = f(r::Amount);
  Text(d::ValidDate) = TrimText(f(r::ValidDate));
  SelectBySecondWord(d::PriceType, f(r::PriceType));
  // The row may carry "=", which the list does not offer; it stays locked and is sent as it is.
  SessionModel::Control& compare = Ctl(d::Compare);
  const std::string mode = TrimText(f(r::PriceMode));
  auto at = std::find(compare.Items.begin(), compare.Items.end(), mode);
  // insert may reallocate the items, so its returned iterator replaces the old one before the
  // index is computed. With the four standard items, "=" lands at index 4.
  if (at == compare.Items.end()) at = compare.Items.insert(compare.Items.end(), mode);
  compare.ItemIndex = static_cast<int>(at - compare.Items.begin());
  Text(d::ComparePrice) = f(r::ComparePrice);
  Text(d::Count) = f(r::Count);
  Text(d::LimitPrice) = f(r::SpringPrice);
  // Price type, trigger price, count and valid date stay editable.
  Lock({d::Code, d::OpenClose, d::Side, d::Amount, d::LimitPrice, d::Compare});
}

std::string PriceSpringBody(const TROperator& op, PriceSpringEntrustDialog& dlg) {
  return RequestPrefix(op) +
         FieldsRow({dlg.Text(d::Code), dlg.Code(d::OpenClose), dlg.Code(d::Side), dlg.Text(d::Amount), "1",
                    dlg.Code(d::PriceType), ComparisonCode(dlg.Selected(d::Compare)), dlg.Text(d::ComparePrice),
                    dlg.Text(d::Count), "1", dlg.Text(d::LimitPrice), "0", dlg.Text(d::ValidDate)}) +
         "\r\n";
}

// The order is identified by date and serial from the row; contract, side, open/close and amount
// are not sent, which is why the dialog locks them.
std::string PriceSpringModifyBody(const TROperator& op, PriceSpringEntrustDialog& dlg, std::string_view row) {
  return RequestPrefix(op) +
         FieldsRow({GetField(row, conditional_row::Date), GetField(row, conditional_row::Serial), dlg.Code(d::PriceType),
                    ComparisonCode(dlg.Selected(d::Compare)), dlg.Text(d::ComparePrice), dlg.Text(d::Count), "1",
                    dlg.Text(d::LimitPrice), "0", dlg.Text(d::ValidDate)}) +
         "\r\n";
}

bool PriceSpringOrders::SendNew(PriceSpringEntrustDialog& dialog) {
  // Tested before the body is built; a refusal sends nothing and returns false.
  if (StatementRefusesOpening(c_, dialog.Code(d::OpenClose))) return false;
  return SendFollowUp(c_, 5442, PriceSpringBody(c_.op, dialog));
}

bool PriceSpringOrders::btnPriceSpringEntrustAddClick() {
  PriceSpringEntrustDialog dialog(c_, false);
  if (!host_.ShowPriceSpringEntrust(dialog)) return false;
  return SendNew(dialog);
}

bool PriceSpringOrders::btnPriceSpringEntrustModiClick() {
  // The row is held as an own copy, so the date and serial sent after the modal dialog belong to
  // the order it was filled from.
  const std::optional<std::string> row = lists_.ModifiableRow(ConditionalKind::PriceSpring);
  if (!row) return false;
  PriceSpringEntrustDialog dialog(c_, true);
  dialog.FillFrom(*row);
  if (!host_.ShowPriceSpringEntrust(dialog)) return false;
  return SendFollowUp(c_, 5443, PriceSpringModifyBody(c_.op, dialog, *row));
}

}  // namespace deltrex
