/*
 * Builds, checks and sends a two-leg arbitrage order: one contract is bought and another sold in
 * equal hands. The dialog works on form state held in the shared context model, and its field
 * checks either refuse an entry or send a query for that leg. The first leg leads: its side sets
 * the second side and both price kinds, and its hands are copied to the second leg.
 * BtnStopEntrustClick is the last gate before the dialog is accepted. ArbitrageOrders then turns
 * the accepted form into request 5450 for a new order or 5451 for a change.
 */
#include "onlinetrade/entrust/arbitrage.h"

#include "onlinetrade/entrust/normal_ticket.h"
#include "onlinetrade/protocol/answers_system_base.h"
#include "onlinetrade/protocol/new_function.h"
#include "platform/text.h"

namespace deltrex {
namespace {
namespace d = arbitrage;
using M = ArbitrageEntrustDialogModel;
}  // namespace

// Lists are filled before CBoHdChange runs, because it reads their selected codes to build the
// condition label.
ArbitrageEntrustDialog::ArbitrageEntrustDialog(AnswerContext& context, bool modify)
    : KeptOrderDialog(context, context.model.dialogs.arbitrage, TradeDialog::Arbitrage, d::Name, TradeView::Arbitrage),
      Modify(modify) {
  Fill(d::OpenClose, {"1 开仓", "2 平仓", "4 平今仓"});
  Fill(d::Kind, {"1 基差缩小套利", "2 基差扩大套利"});
  for (Field side : {d::Side, d::Side2}) Fill(side, {"1 买入", "2 卖出"});
  for (Field kind : {d::PriceKind, d::PriceKind2}) {
    Fill(kind, {"1 限价", "2 最新价", "3 买入价", "4 卖出价"});
    Lock({kind});
  }
  // The second hands are never typed; they follow the first.
  Lock({d::Amount2});
  for (Field spin : {d::Spread, d::Distance, d::PriceDiff, d::PriceDiff2}) Text(spin) = "0";
  // Today is the earliest date CheckValidDate's message allows.
  Text(d::ValidDate) = std::to_string(c_.host.Today());
  for (Field state : {&M::minOpenHands, &M::secondMinOpenHands, &M::lastPrice, &M::secondLastPrice}) Text(state) = "0";
  CBoHdChange();
  // The side checks run when the focus passes the side lists.
  c_.model.MarkChanged(Dialog(), Ctl(d::Side));
  c_.model.MarkChanged(Dialog(), Ctl(d::Side2));
}

void ArbitrageEntrustDialog::CheckValidDate(bool& ok) { CheckDate(d::ValidDate, "有效日期不能小于当天日期！", ok); }
void ArbitrageEntrustDialog::CheckCode(bool& ok) { CheckContract(d::Code, ok); }
void ArbitrageEntrustDialog::CheckCode2(bool& ok) { CheckContract(d::Code2, ok, &Ctl(&M::secondLegSequences)); }

// Both legs send the same open/close code, as the order has just one. The second leg also hands
// over secondLegSequences, as CheckCode2 does; the first leg passes null.
void ArbitrageEntrustDialog::SendSideCheck(bool second, bool& ok) {
  SendCheck(5201,
            LegPriceBody(second ? &M::secondExchange : &M::exchange, Text(second ? d::Code2 : d::Code), Code(d::OpenClose),
                         Code(second ? d::Side2 : d::Side), Text(second ? &M::secondLastPrice : &M::lastPrice)),
            second ? d::Side2 : d::Side, ok, second ? &Ctl(&M::secondLegSequences) : nullptr);
}

void ArbitrageEntrustDialog::CheckSide(bool& ok) {
  // A sell is matched by a buy on the other contract; each leg trades at the opposite best price.
  const bool sell = Code(d::Side) == "2";
  // Select takes a zero-based index while the codes start at 1. For a sell, index 0 gives "1 买入"
  // on the second leg, index 2 gives "3 买入价" on the first and index 3 gives "4 卖出价" on the second.
  Select(d::Side2, sell ? 0 : 1);
  Select(d::PriceKind, sell ? 2 : 3);
  Select(d::PriceKind2, sell ? 3 : 2);
  SendSideCheck(false, ok);
}

void ArbitrageEntrustDialog::CheckSide2(bool& ok) {
  // CheckSide always sets opposite sides, so equality means a side was changed afterwards. It is
  // refused before any query goes out.
  if (Selected(d::Side2) == Selected(d::Side)) return Fail("买卖方向不能相同！", d::Side2, ok);
  SendSideCheck(true, ok);
}

void ArbitrageEntrustDialog::CheckAmount(bool& ok) {
  long long least = 0;
  if (HandsBelowMinimum(d::Amount, d::OpenClose, &M::minOpenHands, least))
    return Fail("委托手数小于最小开仓量[" + std::to_string(least) + "]！", d::Amount, ok);
  const std::string most = TrimText(Text(&M::maxHands));
  // An empty maximum means no upper limit is tested.
  if (!most.empty() && IntOr(Text(d::Amount), 0) > IntOr(most, 0))
    return Fail("委托手数大于最大开仓量[" + plat::GbkToUtf8(most) + "]！", d::Amount, ok);
  // Copied only once both limits pass, so refused hands do not reach the second leg here.
  Text(d::Amount2) = Text(d::Amount);
}

void ArbitrageEntrustDialog::CheckAmount2(bool& ok) {
  // Both legs trade the same hands, but the first hands were checked before the second contract
  // was known: its minimum and maximum are tested here. The field itself cannot be edited, so a
  // refusal sends the user to the first hands.
  Text(d::Amount2) = Text(d::Amount);
  long long least = 0;
  if (HandsBelowMinimum(d::Amount2, d::OpenClose, &M::secondMinOpenHands, least))
    Fail("委托手数小于最小开仓量[" + std::to_string(least) + "]！", d::Amount, ok);
  const std::string most = TrimText(Text(&M::secondMaxHands));
  // Testing ok first keeps a second message from following the minimum refusal.
  if (ok && !most.empty() && IntOr(Text(d::Amount2), 0) > IntOr(most, 0))
    Fail("委托手数大于最大开仓量[" + plat::GbkToUtf8(most) + "]！", d::Amount, ok);
  if (!ok) c_.model.Focused = Ctl(d::Amount);
}

void ArbitrageEntrustDialog::CboArbitrageChange() { CBoHdChange(); }

void ArbitrageEntrustDialog::CBoHdChange() {
  const bool opening = Code(d::OpenClose) == "1", narrowing = Code(d::Kind) == "1";
  // Opening a narrowing spread or closing a widening one waits for a large spread, so ">="; the
  // other two pairs give "<=". For example, closing (code 2) with kind 1 compares false with true
  // and yields "<=".
  Text(d::ConditionLabel) = opening == narrowing ? ">=" : "<=";
  // The sign was just assigned afresh, so repeated calls do not pile up prefixes. Control texts
  // are GBK, hence the conversion.
  Text(d::ConditionLabel) = plat::Utf8ToGbk("套利价差") + Text(d::ConditionLabel);
}

bool ArbitrageEntrustDialog::BtnStopEntrustClick() {
  // The hands are locked when an order is changed; a new one has its second hands checked.
  bool handsOk = true;
  if (!Modify) CheckAmount2(handsOk);
  if (!handsOk) return false;
  // The price relation below binds opening orders only.
  if (Code(d::OpenClose) != "1") return true;
  const bool firstSells = Code(d::Side) == "2";
  const long long first = IntOr(Text(&M::lastPrice), 0), second = IntOr(Text(&M::secondLastPrice), 0);
  // Prices are regrouped by role, whichever leg sells. With the first leg selling at 3500 and the
  // second at 3480, sell is 3500 and buy 3480: kind 1 passes and kind 2 is refused. Equal prices
  // pass both.
  const long long sell = firstSells ? first : second, buy = firstSells ? second : first;
  const char* text = nullptr;
  if (Code(d::Kind) == "1" && sell < buy)
    text = "重要提示：您设定的该种套利模式卖出合约的价格必须大于等于买入合约的价格！";
  else if (Code(d::Kind) == "2" && buy < sell)
    text = "重要提示：您设定的该种套利模式买入合约的价格必须大于等于卖出合约的价格！";
  if (!text) return true;
  c_.host.CenteredMessageBox(text, BoxType::Information, kButtonsOk);
  c_.model.Focused = Ctl(d::Code);
  return false;
}

void ArbitrageEntrustDialog::FillFrom(std::string_view row) {
  namespace r = arbitrage_row;
  auto f = [&](int n) { return GetField(row, n); };
  Text(d::Code) = f(r::Code);
  SelectBySecondWord(d::Side, f(r::Bs));
  Text(d::Amount) = f(r::Amount);
  SelectByFirstWord(d::PriceKind, f(r::PriceKind));
  Text(d::PriceDiff) = f(r::PriceDiff);
  Text(d::Code2) = f(r::Code2);
  SelectBySecondWord(d::Side2, f(r::Bs2));
  Text(d::Amount2) = f(r::Amount2);
  SelectByFirstWord(d::PriceKind2, f(r::PriceKind2));
  Text(d::PriceDiff2) = f(r::PriceDiff2);
  SelectBySecondWord(d::OpenClose, f(r::Direction));
  Text(d::Spread) = f(r::Spread);
  Text(d::Distance) = f(r::Distance);
  Text(d::ValidDate) = TrimText(f(r::ValidDate));
  CBoHdChange();
  // These are the fields request 5451 does not carry, so editing them would have no effect.
  // Dropping the constructor's side marks afterwards also keeps CheckSide from overwriting the
  // price kinds loaded from the row.
  Lock({d::Kind, d::Code, d::Code2, d::Side, d::Side2, d::Amount, d::Amount2, d::OpenClose});
  // Nothing left to check on the locked sides.
  std::erase_if(c_.model.ChangedMarks, [&](const auto& mark) { return mark.first == Dialog(); });
}

// Nineteen fields in fixed order: seven for each leg, then five shared by the order.
std::string ArbitrageBody(const TROperator& op, ArbitrageEntrustDialog& dlg) {
  return RequestPrefix(op) +
         FieldsRow({dlg.Text(d::Code), dlg.Code(d::Side), dlg.Text(d::Amount), "1", dlg.Code(d::PriceKind), "0",
                    dlg.Text(d::PriceDiff), dlg.Text(d::Code2), dlg.Code(d::Side2), dlg.Text(d::Amount2), "1",
                    dlg.Code(d::PriceKind2), "0", dlg.Text(d::PriceDiff2), dlg.Text(d::Spread), dlg.Text(d::Distance),
                    dlg.Text(d::ValidDate), dlg.Code(d::OpenClose), dlg.Code(d::Kind)}) +
         "\r\n";
}

// The date and serial come from the list row, not the form, and identify the order being changed.
// The row must therefore be the one that filled the dialog.
std::string ArbitrageModifyBody(const TROperator& op, ArbitrageEntrustDialog& dlg, std::string_view row) {
  return RequestPrefix(op) +
         FieldsRow({GetField(row, conditional_row::Date), GetField(row, conditional_row::Serial), dlg.Code(d::PriceKind),
                    "0", dlg.Text(d::PriceDiff), dlg.Code(d::PriceKind2), "0", dlg.Text(d::PriceDiff2),
                    dlg.Text(d::Spread), dlg.Text(d::Distance), dlg.Text(d::ValidDate)}) +
         "\r\n";
}

bool ArbitrageOrders::btnArbitrageEntrustAddClick() {
  ArbitrageEntrustDialog dialog(c_, false);
  if (!host_.ShowArbitrageEntrust(dialog)) return false;
  return SendFollowUp(c_, 5450, ArbitrageBody(c_.op, dialog));
}

bool ArbitrageOrders::btnArbitrageEntrustModiClick() {
  // The row is held as an own copy, so the order named in the request stays the same while the
  // dialog is open.
  const std::optional<std::string> row = lists_.ModifiableRow(ConditionalKind::Arbitrage);
  if (!row) return false;
  ArbitrageEntrustDialog dialog(c_, true);
  dialog.FillFrom(*row);
  if (!host_.ShowArbitrageEntrust(dialog)) return false;
  return SendFollowUp(c_, 5451, ArbitrageModifyBody(c_.op, dialog, *row));
}

}  // namespace deltrex
