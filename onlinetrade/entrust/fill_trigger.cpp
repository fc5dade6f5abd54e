/*
 * Checks the two legs of an order pair and sends both as one 5446 request. The constructor fills
 * the choices of both legs, and the field checks then run leg by leg, with CheckLegPrice serving
 * both by choosing its fields from a flag. The second leg's contract and price checks also pass
 * secondLegSequences, which keeps their answers apart from the first leg's. The add click shows
 * the dialog through the host and builds the request from what the dialog then holds.
 */
#include "onlinetrade/entrust/fill_trigger.h"

#include "onlinetrade/entrust/normal_ticket.h"
#include "platform/text.h"

namespace deltrex {
namespace {
namespace d = fill_trigger;
using M = BusinSpringEntrustDialogModel;
std::string U(std::string_view gbk) { return plat::GbkToUtf8(gbk); }
}  // namespace

BusinSpringEntrustDialog::BusinSpringEntrustDialog(AnswerContext& context)
    : KeptOrderDialog(context, context.model.dialogs.fillTrigger, TradeDialog::FillTrigger, d::Name, TradeView::FillTrigger) {
  for (Field side : {d::Side, d::Side2}) Fill(side, {"1 买入", "2 卖出"});
  for (Field hd : {d::OpenClose, d::OpenClose2}) Fill(hd, {"1 开仓", "2 平仓", "4 平今仓"});
  Text(&M::minOpenHands) = Text(&M::secondMinOpenHands) = "0";
}

void BusinSpringEntrustDialog::CheckCode(bool& ok) { CheckContract(d::Code, ok); }
void BusinSpringEntrustDialog::CheckCode2(bool& ok) { CheckContract(d::Code2, ok, &Ctl(&M::secondLegSequences)); }

void BusinSpringEntrustDialog::CheckAmount(bool& ok) {
  long long least = 0;
  if (HandsBelowMinimum(d::Amount, d::OpenClose, &M::minOpenHands, least))
    Fail("委托手数小于最小开仓量[" + std::to_string(least) + "]！", d::Amount, ok);
}

void BusinSpringEntrustDialog::CheckAmount2(bool& ok) {
  long long least = 0;
  if (HandsBelowMinimum(d::Amount2, d::OpenClose2, &M::secondMinOpenHands, least))
    Fail("委托手数小于最小委托量[" + std::to_string(least) + "]！", d::Amount2, ok);
}

// The local tests come first and the 5201 last, so a price refused here sends nothing.
void BusinSpringEntrustDialog::CheckLegPrice(bool second, bool& ok) {
  const Field field = second ? d::LimitPrice : d::Price;
  const Field down = second ? &M::secondDownLimit : &M::downLimit;
  const Field up = second ? &M::secondUpLimit : &M::upLimit;
  std::int64_t p = 0;
  // A text that is no price counts as 0. Zero skips the limit test, yet the text still goes out in
  // the 5201 as typed. A negative price is refused for the first leg only.
  if (!TriggerPriceUnits(Text(field), p)) p = 0;
  if (!second && p < 0) return Fail("委托价不能小于0！", field, ok);
  if (p != 0) {
    const int outside = OutsideLimits(p, down, up);
    if (outside < 0) return Fail("委托价小于跌停价:" + U(Text(down)), field, ok);
    if (outside > 0) return Fail("委托价高于涨停价:" + U(Text(up)), field, ok);
  }
  SendCheck(5201,
            LegPriceBody(second ? &M::secondExchange : &M::exchange, Text(second ? d::Code2 : d::Code),
                         Code(second ? d::OpenClose2 : d::OpenClose),
                         Code(second ? d::Side2 : d::Side), Text(field)),
            field, ok, second ? &Ctl(&M::secondLegSequences) : nullptr);
}

void BusinSpringEntrustDialog::CheckPrice(bool& ok) { CheckLegPrice(false, ok); }
void BusinSpringEntrustDialog::CheckPrice2(bool& ok) { CheckLegPrice(true, ok); }

// Fifteen fields in fixed positions, first leg before second; the constants belong to the row and
// must keep their places.
std::string BusinSpringBody(const TROperator& op, BusinSpringEntrustDialog& dlg) {
  return RequestPrefix(op) +
         FieldsRow({dlg.Text(d::Code), dlg.Code(d::OpenClose), dlg.Code(d::Side), dlg.Text(d::Amount),
                    dlg.Text(d::Price), "1", "0", dlg.Text(d::Code2), dlg.Code(d::OpenClose2), dlg.Code(d::Side2),
                    dlg.Text(d::Amount2), "1", "1", dlg.Text(d::LimitPrice), "0"}) +
         "\r\n";
}

// False means that nothing was sent because the dialog or the opening test stopped it, or that the
// send itself failed.
bool BusinSpringOrders::btnBusinSpringEntrustAddClick() {
  BusinSpringEntrustDialog dialog(c_);
  if (!host_.ShowBusinSpringEntrust(dialog)) return false;
  if (StatementRefusesOpening(c_, dialog.Code(d::OpenClose))) return false;
  return SendFollowUp(c_, 5446, BusinSpringBody(c_.op, dialog));
}

}  // namespace deltrex
