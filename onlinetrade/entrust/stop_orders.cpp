/*
 * Drives the stop-loss/take-profit dialog and turns an accepted one into a new-order or modify
 * request. StopOrders creates a StopEntrustDialog, which opens itself in the session model, has
 * the host show it, and builds the body from the same controls before the destructor empties them.
 * The field checks read those controls as integers in units of 0.0001, compare them with the
 * contract's tick and limits, and report through Fail. Loss and profit share one code path: an
 * Instruction names the fields, the side on which the trigger must lie and the messages.
 * ShowStopOrderDetail works apart from the dialog, straight from the selected list row.
 */
#include "onlinetrade/entrust/stop_orders.h"

#include <algorithm>

#include "onlinetrade/entrust/normal_ticket.h"
#include "onlinetrade/entrust/order_list.h"
#include "onlinetrade/entrust/stop_defaults.h"
#include "onlinetrade/protocol/packet_header.h"
#include "onlinetrade/protocol/session.h"
#include "platform/text.h"

namespace deltrex {
namespace {

namespace d = stop_dialog;
using M = StopEntrustDialogModel;

std::string G(std::string_view utf8) { return plat::Utf8ToGbk(utf8); }
std::string U(std::string_view gbk) { return plat::GbkToUtf8(gbk); }

// A price field in units of 0.0001: a text that is no number counts as 0; a number that does not
// fit the exact decimal form (too large, too many decimals) is a fault of the field.
enum class Read { Ok, Fault };
Read ReadPrice(std::string_view text, std::int64_t& units) {
  if (ParseFixedPrice(text, units)) return Read::Ok;
  // Both outcomes below leave 0, so callers that ignore the result, such as ShowDiff and
  // ShowStopOrderDetail, still calculate with a defined value.
  units = 0;
  double ignored = 0;
  return TryTextToFloat(TrimText(text), ignored) ? Read::Fault : Read::Ok;
}

// A limit label: its price, or false when it holds none.
bool ReadLimit(std::string_view text, std::int64_t& units) {
  return !TrimText(text).empty() && ParseFixedPrice(text, units);
}

// An index of -1 or past the end gives an empty text, which Buy() then takes as not a buy.
std::string SelectedItem(const SessionModel::Control& c) {
  return c.ItemIndex >= 0 && c.ItemIndex < static_cast<int>(c.Items.size()) ? c.Items[c.ItemIndex] : std::string();
}

// "1 买入" gives "买入"; an item without a blank gives an empty text.
std::string SecondWord(std::string_view item) {
  std::string t = TrimText(item);
  std::size_t blank = t.find(' ');
  return blank == std::string::npos ? std::string() : TrimText(t.substr(blank + 1));
}

// When no item matches, the index keeps its former value; when several match, the last one wins.
// Items and word must both be GBK, since the bytes are compared.
void SelectBySecondWord(SessionModel::Control& c, std::string_view word) {
  const std::string w = TrimText(word);
  for (std::size_t i = 0; i < c.Items.size(); ++i)
    if (SecondWord(c.Items[i]) == w) c.ItemIndex = static_cast<int>(i);
}

}  // namespace

// One of the two closing instructions: its fields and the texts of its checks.
struct StopEntrustDialog::Instruction {
  // Pointers to members of the dialog model, not to one model's controls, so the two static
  // instances serve every dialog.
  StopEntrustField box, trigger, diff, count, price;
  bool below;   // a buy's trigger lies below the order price
  // Both rows hold, in this order: off the tick, wrong side for a buy, wrong side for a sell,
  // below the lower limit, above the upper limit, unreadable. The instances further down fill them
  // by position, so a text moved here must move there too.
  const char *triggerTick, *triggerBuy, *triggerSell, *triggerDown, *triggerUp, *triggerFault;
  const char *priceTick, *priceBuy, *priceSell, *priceDown, *priceUp, *priceFault;
};

namespace {
// Declared ahead because the dialog's methods call them, while the message tables stand after
// those methods.
const StopEntrustDialog::Instruction* LossInstruction();
const StopEntrustDialog::Instruction* ProfitInstruction();
}  // namespace

// Starts as an opening buy with both instructions on, one hand count each. The open/close box is
// disabled here, so the user meets it preset; FillFrom may still select another item.
StopEntrustDialog::StopEntrustDialog(AnswerContext& context, bool modify) : Modify(modify), c_(context) {
  SessionModel& m = c_.model;
  m.OpenDialogs.push_back(TradeDialog::StopOrder);
  SessionModel::Control& side = m.dialogs.stop.side;
  // The digit before the blank is what FirstWord puts into the requests; the word after it is what
  // FillFrom matches a list row by. Both parts have to stay.
  side.Items = {G("1 买入"), G("2 卖出")};
  side.ItemIndex = 0;
  SessionModel::Control& openClose = m.dialogs.stop.openClose;
  openClose.Items = {G("1 开仓"), G("2 平仓"), G("4 平今仓")};
  openClose.ItemIndex = 0;
  openClose.Enabled = false;
  openClose.ButtonFace = true;
  m.dialogs.stop.lossOn.Checked = m.dialogs.stop.profitOn.Checked = true;
  m.dialogs.stop.lossOn.Text = G("止损指令(卖平)");
  m.dialogs.stop.profitOn.Text = G("止赢指令(卖平)");
  Text(&M::lossCount) = Text(&M::profitCount) = "1";
  m.dialogs.stop.lossDiff.Enabled = m.dialogs.stop.profitDiff.Enabled = false;
  // A step of "0" makes Tick() return 0, which switches the tick checks off as long as no real
  // step is known.
  Text(&M::priceStep) = Text(&M::minOpenHands) = "0";
}

// The marks and the focus refer to this dialog's controls and go with them. As the controls are
// emptied here, a request body must be built while the dialog object is still alive.
StopEntrustDialog::~StopEntrustDialog() {
  SessionModel& m = c_.model;
  std::erase(m.OpenDialogs, TradeDialog::StopOrder);
  m.dialogs.stop = {};
  std::erase_if(m.ChangedMarks, [](const auto& mark) { return mark.first == TradeDialog::StopOrder; });
  if (m.Focused.In(m.dialogs.stop)) m.Focused = {};
}

// Everything but code "1" counts as a sell, an empty selection included.
bool StopEntrustDialog::Buy() {
  return FirstWord(SelectedItem(c_.model.dialogs.stop.side)) == "1";
}

// Returns 0 for a step that is unreadable, zero or negative. The checks take a remainder only
// after testing for more than 10 units (0.001), which also keeps them from dividing by zero.
std::int64_t StopEntrustDialog::Tick() {
  std::int64_t tick = 0;
  return ParseFixedPrice(Text(&M::priceStep), tick) && tick > 0 ? tick : 0;
}

// Returns nothing so that a check can leave with "return Fail(...)". The checks only ever clear
// ok, so the caller has to set it to true beforehand.
void StopEntrustDialog::Fail(std::string_view utf8, StopEntrustField field, bool& ok) {
  c_.host.PlaySoundEvent(6);
  c_.host.CenteredMessageBox(utf8, BoxType::Warning, kButtonsOk);
  c_.model.MarkChanged(TradeDialog::StopOrder, Ctl(field));
  ok = false;
}

// An empty code stops before anything is changed or sent. Otherwise the defaults are filled in
// first, then the contract is asked for with 5200; a failed send marks the field without a message
// box.
void StopEntrustDialog::CheckCode(bool& ok) {
  SessionModel& m = c_.model;
  const std::string code = Text(&M::code);
  if (TrimText(code).empty()) return Fail("输入非法不能为空！", &M::code, ok);
  // An active default overwrites hands and both counts, even those the user has already typed.
  if (auto def = ActiveStopDefault(m.stopCodeRows, code)) {
    Text(&M::amount) = def->Hands;
    Text(&M::lossCount) = def->LossCount;
    Text(&M::profitCount) = def->ProfitCount;
  }
  m.CheckedCode = TrimText(code);
  if (!SendFollowUp(c_, 5200, CheckContractBody(c_.op, code))) {
    ok = false;
    c_.host.PlaySoundEvent(6);
    m.MarkChanged(TradeDialog::StopOrder, Ctl(&M::code));
  }
  // The step and smallest hands belong to the code checked before, so they are dropped even when
  // the send failed; otherwise the new contract would be measured by the old one's values.
  Text(&M::priceStep) = Text(&M::minOpenHands) = "0";
  m.RequestPage = TradeView::Tickets;
  m.RequestSubPage = TradeView::StopOrders;
}

// Refuses nothing. The position a buy opens is closed by a sell, so both captions name the side
// opposite to the order's.
void StopEntrustDialog::CheckSide(bool&) {
  const bool buy = Buy();
  Text(&M::lossOn) = G(buy ? "止损指令(卖平)" : "止损指令(买平)");
  Text(&M::profitOn) = G(buy ? "止赢指令(卖平)" : "止赢指令(买平)");
}

// With smallest hands of 5, an amount of 3 is refused and 5 passes.
void StopEntrustDialog::CheckAmount(bool& ok) {
  const long long hands = IntOr(Text(&M::amount), 0);
  const long long least = IntOr(Text(&M::minOpenHands), 0);
  if (hands < least) Fail("委托手数小于最小开仓量[" + std::to_string(least) + "]！", &M::amount, ok);
}

// The local tests run first, from readable to positive to tick to limits, and each failure returns
// at once, so 5201 asks the back end only about a price that passed them all.
void StopEntrustDialog::CheckPrice(bool& ok) {
  std::int64_t p = 0;
  if (ReadPrice(Text(&M::price), p) == Read::Fault)
    return Fail("委托价输入非法！", &M::price, ok);
  if (p <= 0) return Fail("委托价必须大于0！", &M::price, ok);
  // With a step of 0.2 the tick is 2000 units; 3500.1 is 35001000 units and leaves 1000, so it is
  // refused, while 3500.2 leaves 0.
  const std::int64_t tick = Tick();
  if (tick > 10 && p % tick != 0)
    return Fail("委托价输入非法，最小价差为：" + FixedPriceText(tick) + "！", &M::price, ok);
  // A price equal to a limit passes. The upper limit is read only when a lower one is present, so
  // an empty lower label skips both comparisons.
  std::int64_t down = 0, up = 0;
  if (ReadLimit(Text(&M::downLimit), down)) {
    if (p < down) return Fail("委托价小于跌停价:" + U(Text(&M::downLimit)), &M::price, ok);
    if (ReadLimit(Text(&M::upLimit), up) && p > up)
      return Fail("委托价高于涨停价:" + U(Text(&M::upLimit)), &M::price, ok);
  }
  SessionModel& m = c_.model;
  if (!SendFollowUp(c_, 5201,
                    CheckPriceBody(c_.op, Text(&M::code),
                                   FirstWord(SelectedItem(m.dialogs.stop.openClose)),
                                   FirstWord(SelectedItem(m.dialogs.stop.side)),
                                   Text(&M::price), "1"))) {
    ok = false;
    m.MarkChanged(TradeDialog::StopOrder, Ctl(&M::price));
    c_.host.PlaySoundEvent(6);
  }
  m.RequestPage = TradeView::Tickets;
  m.RequestSubPage = TradeView::StopOrders;
}

// Serves four checks: trigger or closing price, of the loss or the profit instruction. An
// unreadable order price is reported on the instruction's field as well, since that is the field
// being checked.
void StopEntrustDialog::CheckRelation(const Instruction& in, bool trigger, bool& ok) {
  const StopEntrustField field = trigger ? in.trigger : in.price;
  const char* fault = trigger ? in.triggerFault : in.priceFault;
  std::int64_t t = 0, p = 0;
  if (ReadPrice(Text(field), t) == Read::Fault || ReadPrice(Text(&M::price), p) == Read::Fault)
    return Fail(fault, field, ok);
  const std::int64_t tick = Tick();
  if (tick > 10 && t % tick > 0)
    return Fail((trigger ? in.triggerTick : in.priceTick) + FixedPriceText(tick) + "！", field, ok);
  // For a buy at 3500 the loss side has below true, so a trigger of 3480 gives p - t = 200000
  // units, which is 20. The profit side has below false and takes t - p, so it needs a trigger
  // above 3500. For a sell both turn round.
  const bool buy = Buy();
  // The distance of the instruction from the order price, positive on its right side.
  const std::int64_t distance = (buy == in.below) ? p - t : t - p;
  // Equality is refused too: trigger and closing price must lie strictly on their side of the
  // order price.
  if (distance <= 0) {
    const char* text = trigger ? (buy ? in.triggerBuy : in.triggerSell) : (buy ? in.priceBuy : in.priceSell);
    return Fail(text, field, ok);
  }
  // Only the trigger has a difference field. It is written before the limits are tested, so it
  // matches the typed trigger even when a limit then refuses it.
  if (trigger) Text(in.diff) = FixedPriceText(distance);
  std::int64_t down = 0, up = 0;
  if (ReadLimit(Text(&M::downLimit), down)) {
    if (t < down) return Fail((trigger ? in.triggerDown : in.priceDown) + U(Text(&M::downLimit)), field, ok);
    if (ReadLimit(Text(&M::upLimit), up) && t > up)
      return Fail((trigger ? in.triggerUp : in.priceUp) + U(Text(&M::upLimit)), field, ok);
  }
}

void StopEntrustDialog::CheckLossTrigger(bool& ok) { CheckRelation(*LossInstruction(), true, ok); }
void StopEntrustDialog::CheckLossPrice(bool& ok) { CheckRelation(*LossInstruction(), false, ok); }
void StopEntrustDialog::CheckProfitTrigger(bool& ok) { CheckRelation(*ProfitInstruction(), true, ok); }
void StopEntrustDialog::CheckProfitPrice(bool& ok) { CheckRelation(*ProfitInstruction(), false, ok); }

// Brings the fields in line with the box, for a click as well as for FillFrom. Switching off
// zeroes trigger and price because the requests carry them regardless of the box; switching on
// again does not bring the old values back.
void StopEntrustDialog::BoxClick(const Instruction& in) {
  SessionModel& m = c_.model;
  StopEntrustDialogModel& dlg = m.dialogs.stop;
  const bool on = (dlg.*in.box).Checked;
  if (!on) Text(in.trigger) = Text(in.price) = "0";
  for (StopEntrustField f : {in.trigger, in.count, in.price}) {
    (dlg.*f).Enabled = on;
    (dlg.*f).ButtonFace = !on;
  }
}

void StopEntrustDialog::CheckBoxLossClick() { BoxClick(*LossInstruction()); }
void StopEntrustDialog::CheckBoxProfitClick() { BoxClick(*ProfitInstruction()); }

// Looks at the two boxes only; the field checks are not repeated here.
bool StopEntrustDialog::BtnStopEntrustClick() {
  SessionModel& m = c_.model;
  if (m.dialogs.stop.lossOn.Checked || m.dialogs.stop.profitOn.Checked) return true;
  c_.host.PlaySoundEvent(6);
  c_.host.CenteredMessageBox("止损止盈至少选择一项！", BoxType::Information, kButtonsOk);
  return false;
}

// A new order starts at the code. For a modify FillFrom has disabled the code, so the focus falls
// on the first trigger whose instruction is on; with neither on it stays where it was.
void StopEntrustDialog::FormActivate() {
  SessionModel& m = c_.model;
  for (StopEntrustField f : {&M::code, &M::lossTrigger, &M::profitTrigger})
    if ((m.dialogs.stop.*f).Enabled) {
      m.Focused = Ctl(f);
      return;
    }
}

// Uses the sign rule of CheckRelation but refuses nothing: a buy at 3500 with a loss trigger of
// 3510 shows a negative difference.
void StopEntrustDialog::ShowDiff(const Instruction& in) {
  std::int64_t t = 0, p = 0;
  ReadPrice(Text(in.trigger), t);
  ReadPrice(Text(&M::price), p);
  Text(in.diff) = FixedPriceText((Buy() == in.below) ? p - t : t - p);
}

// Needs a trigger that parses exactly, unlike ReadPrice, which would take a text without a number
// as 0 and step on from there.
void StopEntrustDialog::Arrow(const Instruction& in, bool diff, bool up) {
  std::int64_t t = 0;
  if (!ParseFixedPrice(Text(in.trigger), t)) {
    c_.host.PlaySoundEvent(6);
    c_.host.CenteredMessageBox(in.triggerFault, BoxType::Warning, kButtonsOk);
    c_.model.MarkChanged(TradeDialog::StopOrder, Ctl(in.trigger));
    c_.model.Focused = Ctl(in.trigger);
    return;
  }
  // The difference's arrows move the trigger the other way.
  const bool raise = diff ? !up : up;
  // Without a known step the tick is 0: the trigger keeps its value and only the difference is
  // worked out anew. Lowering is skipped at 10 units (0.001) or less, so a trigger of 0 does not
  // turn negative.
  const std::int64_t tick = Tick();
  if (raise) t += tick;
  else if (t > 10) t -= tick;
  Text(in.trigger) = FixedPriceText(t);
  c_.model.Focused = Ctl(in.trigger);
  ShowDiff(in);
}

void StopEntrustDialog::UpDownLossClick(bool diff, bool up) { Arrow(*LossInstruction(), diff, up); }
void StopEntrustDialog::UpDownProfitClick(bool diff, bool up) { Arrow(*ProfitInstruction(), diff, up); }

// Relies on the constructor having filled the side and open/close items. The fields taken from the
// order itself are locked, because StopModifyBody sends only the two instructions and the order's
// date and serial.
void StopEntrustDialog::FillFrom(std::string_view row) {
  SessionModel& m = c_.model;
  auto f = [&](int n) { return GetField(row, n); };
  Text(&M::code) = f(stop_row::Code);
  SelectBySecondWord(m.dialogs.stop.openClose, f(stop_row::Direction));
  SelectBySecondWord(m.dialogs.stop.side, f(stop_row::Bs));
  Text(&M::price) = f(stop_row::Price);
  Text(&M::amount) = f(stop_row::Amount);
  StopEntrustDialogModel& dlg = m.dialogs.stop;
  for (StopEntrustField c : {&M::code, &M::openClose, &M::side,
                             &M::price, &M::amount}) {
    (dlg.*c).Enabled = false;
    (dlg.*c).ButtonFace = true;
  }
  struct Fill {
    const Instruction* in;
    int trigger, count, price;
  };
  for (const Fill& x : {Fill{LossInstruction(), stop_row::LossTrigger, stop_row::LossCount, stop_row::LossPrice},
                        Fill{ProfitInstruction(), stop_row::ProfitTrigger, stop_row::ProfitCount, stop_row::ProfitPrice}}) {
    // A trigger above 10 units (0.001) means the instruction is set; "0" or an unreadable text
    // leaves its box off.
    std::int64_t t = 0;
    ReadPrice(f(x.trigger), t);
    Text(x.in->trigger) = f(x.trigger);
    (dlg.*x.in->box).Checked = t > 10;
    // ShowDiff reads the side and order price from the dialog, so both must have been filled
    // before this loop.
    if (t > 10) ShowDiff(*x.in);
    else Text(x.in->diff) = "0";
    Text(x.in->count) = f(x.count);
    Text(x.in->price) = f(x.price);
    // Has to come last: for a box that is off it overwrites the trigger and price just copied from
    // the row with "0".
    BoxClick(*x.in);
  }
}

namespace {
const StopEntrustDialog::Instruction* LossInstruction() {
  static const StopEntrustDialog::Instruction loss{
      &M::lossOn, &M::lossTrigger, &M::lossDiff, &M::lossCount,
      &M::lossPrice, true,
      "止损触发价输入非法，最小价差为：", "止损触发价必须小于委托价！", "止损触发价必须大于委托价！",
      "止损触发价小于跌停价:", "止损触发价高于涨停价:", "止损触发价输入非法！",
      "止损价输入非法，最小价差为：", "止损价必须小于委托价！", "止损价必须大于委托价！",
      "止损价小于跌停价:", "止损价高于涨停价:", "止损价输入非法！"};
  return &loss;
}
const StopEntrustDialog::Instruction* ProfitInstruction() {
  // Against the loss table, below is false and the wrong-side texts change places: a buy is told
  // that the value must be greater than the order price.
  static const StopEntrustDialog::Instruction profit{
      &M::profitOn, &M::profitTrigger, &M::profitDiff, &M::profitCount,
      &M::profitPrice, false,
      "止盈触发价输入非法，最小价差为：", "止盈触发价必须大于委托价！", "止盈触发价必须小于委托价！",
      "止盈触发价小于跌停价:", "止盈触发价高于涨停价:", "止盈触发价输入非法！",
      "止盈价输入非法，最小价差为：", "止盈价必须大于委托价！", "止盈价必须小于委托价！",
      "止盈价小于跌停价:", "止盈价高于涨停价:", "止盈价输入非法！"};
  return &profit;
}
}  // namespace

// --- requests ------------------------------------------------------------------------------

namespace {
// The two instructions as both requests carry them: trigger, count, price kind, price.
std::string InstructionFields(SessionModel& m) {
  // All eight fields go out whether or not a box is ticked; an instruction that is off shows as
  // trigger and price "0", set by BoxClick.
  auto t = [&](StopEntrustField c) -> const std::string& { return (m.dialogs.stop.*c).Text; };
  return FieldsRow({t(&M::lossTrigger), t(&M::lossCount), "1", t(&M::lossPrice),
                    t(&M::profitTrigger), t(&M::profitCount), "1", t(&M::profitPrice)});
}
}  // namespace

std::string StopEntrustBody(const TROperator& op, SessionModel& m, int today) {
  return RequestPrefix(op) +
         FieldsRow({m.dialogs.stop.code.Text,
                    FirstWord(SelectedItem(m.dialogs.stop.openClose)),
                    FirstWord(SelectedItem(m.dialogs.stop.side)),
                    m.dialogs.stop.price.Text,
                    m.dialogs.stop.amount.Text, "1"}) +
         InstructionFields(m) + FieldsRow({std::to_string(today)}) + "\r\n";
}

// Date and serial from the list row identify the order. Code, side, price and amount are not sent,
// so a modify can change the instructions only.
std::string StopModifyBody(const TROperator& op, SessionModel& m, std::string_view row, int today) {
  return RequestPrefix(op) + FieldsRow({GetField(row, conditional_row::Date), GetField(row, conditional_row::Serial)}) +
         InstructionFields(m) + FieldsRow({std::to_string(today)}) + "\r\n";
}

bool StopOrders::Send(TFunctionNumber fn, std::string body) { return SendFollowUp(c_, fn, std::move(body)); }

bool StopOrders::btnStopEntrustAddClick() {
  StopEntrustDialog dialog(c_, false);
  if (!host_.ShowStopEntrust(dialog)) return false;
  // Tested after OK, when the open/close choice is final: with the flag at "1" an opening order is
  // dropped and nothing is sent.
  if (c_.op.BillConfirmFlag == "1" &&
      FirstWord(SelectedItem(c_.model.dialogs.stop.openClose)) == "1") {
    c_.host.CenteredMessageBox("您的最后一次帐单没有确认，只能平仓，不能开仓！", BoxType::Warning, kButtonsOk);
    return false;
  }
  return Send(5438, StopEntrustBody(c_.op, c_.model, c_.host.Today()));
}

bool StopOrders::btnStopEntrustModiClick() {
  // The row is held as a copy, so the request still names the same order if the list changes while
  // the modal dialog is open.
  const std::optional<std::string> row = lists_.ModifiableRow(ConditionalKind::Stop);
  if (!row) return false;
  StopEntrustDialog dialog(c_, true);
  dialog.FillFrom(*row);
  if (!host_.ShowStopEntrust(dialog)) return false;
  return Send(5440, StopModifyBody(c_.op, c_.model, *row, c_.host.Today()));
}

// Without a valid selection the panel keeps what it showed before.
void StopOrders::ShowStopOrderDetail() {
  const ListRows& list = c_.model.stopOrderRows;
  if (list.ItemIndex < 0 || list.ItemIndex >= static_cast<int>(list.Lines.size())) return;
  const std::string& row = list.Lines[list.ItemIndex];
  SessionModel& m = c_.model;
  auto f = [&](int n) { return GetField(row, n); };
  // The row carries the side as a GBK word, not as the digit the dialog items begin with.
  const bool buy = TrimText(f(stop_row::Bs)) == G("买入");
  std::int64_t p = 0;
  ReadPrice(f(stop_row::Price), p);
  // Whole price points between the order price and a trigger, "0" for an instruction not set.
  auto points = [&](std::string_view triggerText, bool below) {
    // Units are divided by 10000 and cut toward zero: a buy at 3500 with a loss trigger of 3479.5
    // is 205000 units apart and shows "20". The threshold of 10 is the one FillFrom uses.
    std::int64_t t = 0;
    ReadPrice(triggerText, t);
    if (t <= 10) return std::string("0");
    return std::to_string(((buy == below) ? p - t : t - p) / 10000);
  };
  m.dialogs.stopLossShown.trigger.Text = f(stop_row::LossTrigger);
  m.dialogs.stopLossShown.diff.Text = points(f(stop_row::LossTrigger), true);
  m.dialogs.stopLossShown.count.Text = TrimText(f(stop_row::LossTrigger)) == "0" ? "0" : f(stop_row::LossCount);
  m.dialogs.stopLossShown.price.Text = f(stop_row::LossPrice);
  m.dialogs.stopProfitShown.trigger.Text = f(stop_row::ProfitTrigger);
  m.dialogs.stopProfitShown.diff.Text = points(f(stop_row::ProfitTrigger), false);
  m.dialogs.stopProfitShown.count.Text = f(stop_row::ProfitCount);
  m.dialogs.stopProfitShown.price.Text = f(stop_row::ProfitPrice);
}

}  // namespace deltrex
