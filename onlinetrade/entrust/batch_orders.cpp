/*
 * Turns the ticket's texts into a queue of "hands|price" lines and feeds it to the back end one
 * request at a time. BtnBatchOkClick checks the inputs, builds the queue through PlanBatch, asks
 * for confirmation, locks the fields and calls TmrBatchTimer; later ticks take the next line from
 * the front. Two values pace the sending: awaiting_, which OrderAnswered clears, and the model's
 * BatchNo, which is 0 before the first order and -1 while its number is outstanding. Whether a
 * batch is running is read from the timer control that Lock switches. Stop leaves the queue alone,
 * so the paths that abandon a batch empty orders_ and reset BatchNo before calling it.
 */
#include "onlinetrade/entrust/batch_orders.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

#include "onlinetrade/protocol/answers_order.h"
#include "onlinetrade/protocol/packet_header.h"
#include "onlinetrade/protocol/session.h"
#include "onlinetrade/protocol/stored_text.h"
#include "platform/checked_number.h"
#include "platform/text.h"

namespace deltrex {
namespace {

// Literals here are UTF-8, so one that is stored in a control, compared with a control's text or
// logged goes through G first; message box texts stay as they are.
std::string G(std::string_view utf8) { return plat::Utf8ToGbk(utf8); }
std::string U(std::string_view gbk) { return plat::GbkToUtf8(gbk); }

// The ticket's inputs, locked while a batch sends.
constexpr ControlState TicketModel::Batch::*kFields[] = {
    &TicketModel::Batch::code,   &TicketModel::Batch::side,  &TicketModel::Batch::openClose,
    &TicketModel::Batch::amount, &TicketModel::Batch::price, &TicketModel::Batch::count,
    &TicketModel::Batch::priceStep, &TicketModel::Batch::interval};


// An empty field reads as 0, as before; anything but a plainly typed number is refused.
bool TypedOrEmpty(std::string_view text, double& value) {
  // Set first, because the empty case returns before the parse that would fill it.
  value = 0;
  return TrimText(text).empty() || TryTypedNumber(text, value);
}

// Four-decimal fixed point, as prices and limits are compared.
long long Fixed4(double x) { return plat::RoundToIntegerClamped<long long>(x * 10000); }

}  // namespace

// Two tests in this order: the total must cover the minimum for each order, then be a multiple of
// it. With a minimum of 5 and 3 orders, 12 hands fail the first (12 < 15), 17 fail the second (17
// % 5 = 2) and 20 pass. The product is computed as long long so that it cannot overflow an int,
// and the test for a positive minimum keeps the remainder from dividing by zero.
std::string BatchSplitComplaint(long long hands, int count, int minimum) {
  std::string m = std::to_string(minimum);
  if (hands < static_cast<long long>(minimum) * count) return "委托手数不够分配,最小下单手数『" + m + "』！";
  if (minimum > 0 && hands % minimum != 0) return "委托手数分配后不符合最小下单手数『" + m + "』要求！";
  return {};
}

// Integer division rounds the equal share down to a multiple of the minimum, and the last order
// takes what is left, so the parts add up to the total. 100 hands in 3 orders with a minimum of
// 10: 100 / 30 = 3, each = 30, giving 30, 30 and 40. A count of 0 or less gives an empty list.
std::vector<long long> SplitBatchHands(long long hands, int count, int minimum) {
  std::vector<long long> out;
  if (count <= 0) return out;
  long long m = minimum > 0 ? minimum : 1;
  long long each = m * (hands / (m * count));
  for (int i = 0; i + 1 < count; ++i) out.push_back(each);
  out.push_back(hands - each * (count - 1));
  return out;
}

bool StepFitsTick(std::string_view step, double tick) {
  double s = 0;
  // The bound keeps s * 1e6 within 1e15, far inside long long, which is why the rounded step is
  // dereferenced below without a test while the tick's is checked.
  if (!TryTextToFloat(step, s) || std::fabs(s) > 1e9) return false;
  const auto t = plat::RoundToInteger<long long>(tick * 1e6);
  if (!t || *t <= 0) return false;
  // The sign does not matter and a step of 0 fits. With a tick of 0.2, -0.4 gives -400000 % 200000
  // = 0 and fits; 0.3 leaves 100000 and is refused.
  return *plat::RoundToInteger<long long>(s * 1e6) % *t == 0;
}

// Multiplied from the start price instead of added up order by order, so rounding errors do not
// accumulate; order 0 gets the plain price.
std::string SteppedPrice(double price, double step, int i) { return ShortFloatText(price + step * i); }

// 100 hands at 3500 with step 2, 3 orders and a minimum of 10 become 30 at 3500, 30 at 3502 and 40
// at 3504. LastPrice is overwritten on each round and so ends as the final order's price, which
// BtnBatchOkClick tests against the limits. The numbers shown to the user start at 1, the step
// index at 0.
BatchPlan PlanBatch(double price, double step, long long hands, int count, int minimum) {
  BatchPlan plan;
  std::vector<long long> split = SplitBatchHands(hands, count, minimum);
  for (int i = 0; i < static_cast<int>(split.size()); ++i) {
    std::string p = SteppedPrice(price, step, i);
    std::string h = std::to_string(split[i]);
    plan.Orders.push_back(h + '|' + p);
    char no[16];
    std::snprintf(no, sizeof no, "%2d", i + 1);
    if (i > 0) plan.Confirmation += "\r\n";
    plan.Confirmation += std::string("第『") + no + "』笔委托手数：" + h + "，委托价格：" + p;
    plan.LastPrice = p;
  }
  return plan;
}

std::string BatchOrderBody(const TROperator& op, std::string_view code, std::string_view openClose,
                           std::string_view side, std::string_view price, std::string_view hands, int batchNo) {
  std::string no = std::to_string(batchNo);
  return RequestPrefix(op) +
         FieldsRow({op.CurrentExchType, "", code, openClose, side, price, hands, "0", "1", "2", no});
}

// --- the ticket ----------------------------------------------------------------------------

BatchTicket::BatchTicket(AnswerContext& context) : c_(context) {
  // Items and defaults are filled only where the model has none, so a ticket built over a model
  // already in use keeps its choices. The first word of an item is the code that goes into
  // requests, the second the text for the order log; Word() relies on that layout.
  SessionModel::Control& bs = c_.model.ticket.batch.side;
  if (bs.Items.empty()) bs.Items = {G("1 买入"), G("2 卖出")}, bs.ItemIndex = 0;
  SessionModel::Control& hd = c_.model.ticket.batch.openClose;
  if (hd.Items.empty()) hd.Items = {G("1 开仓"), G("2 平仓"), G("4 平今仓")}, hd.ItemIndex = 0;
  if (T().batch.count.Text.empty()) T().batch.count.Text = "1";
  if (T().batch.interval.Text.empty()) T().batch.interval.Text = "0";
  if (T().batch.priceStep.Text.empty()) T().batch.priceStep.Text = "0";
  // Sending() reads this flag, so a new ticket starts as not sending.
  c_.model.ticket.batch.timer.Enabled = false;
  T().batch.send.Text = G("确认");
  T().batch.stop.Text = G("取消");
}

bool BatchTicket::Send(TFunctionNumber fn, std::string body) { return SendFollowUp(c_, fn, std::move(body)); }

void BatchTicket::Warn(std::string_view utf8, bool sound) {
  if (sound) c_.host.PlaySoundEvent(6);
  c_.host.CenteredMessageBox(utf8, BoxType::Warning, kButtonsOk);
}

void BatchTicket::Refuse(const TicketField& control) {
  c_.model.MarkChanged(TradeView::BatchOrders, control);
  c_.model.FocusIfEnabled(control);
}

// Called before each Send in this class, so that the model already names this page when the
// request goes out.
void BatchTicket::AskFromTicket() {
  c_.model.RequestPage = TradeView::Tickets;
  c_.model.RequestSubPage = TradeView::BatchOrders;
}

// For "1 买入", word 0 is "1" and word 1 is "买入". No selection, or an index beyond the list, gives
// an empty string.
std::string BatchTicket::Word(const SessionModel::Control& c, int word) {
  if (c.ItemIndex < 0 || c.ItemIndex >= static_cast<int>(c.Items.size())) return {};
  return TrimText(GetField(TrimText(c.Items[c.ItemIndex]), word, ' '));
}

// The minimum hands of an order. The contract check gives the opening minimum; its next field
// is the largest opening order, so closing orders need one hand at least.
int BatchTicket::Minimum() {
  if (Word(T().batch.openClose, 0) != "1") return 1;
  // 0 while the field holds no number. BatchSplitComplaint then skips its multiple test and
  // SplitBatchHands counts in single hands.
  return static_cast<int>(IntOr(T().batch.lots.minAmount.Text, 0));
}

long long BatchTicket::Hands() {
  double typed = 0;
  return TypedOrEmpty(T().batch.amount.Text, typed) ? plat::FloatToIntegerClamped<long long>(typed) : 0;
}

// The fallback of 0 is refused by StepFitsTick, so BtnBatchOkClick does not get past its step test
// until a tick is known.
double BatchTicket::Tick() { return TextToFloat(T().batch.lots.tick.Text, 0); }

// The lower limit stands for both: while it is empty, no limits are known and the price passes.
// Comparing in ten-thousandths keeps binary noise out, so 0.1 + 0.2 against a limit of 0.3 is 3000
// against 3000, and a price equal to a limit passes. `control` is the field to mark and focus, not
// necessarily the one holding the price: BtnBatchOkClick passes the step field.
bool BatchTicket::PriceWithinLimits(double price, const TicketField& control, std::string_view prefixDown,
                                    std::string_view prefixUp) {
  const std::string& down = T().batch.downLimit.Text;
  const std::string& up = T().batch.upLimit.Text;
  if (down.empty()) return true;
  std::string complaint;
  if (Fixed4(price) < Fixed4(TextToFloat(down, 0))) complaint = std::string(prefixDown) + U(down);
  else if (Fixed4(price) > Fixed4(TextToFloat(up, 0))) complaint = std::string(prefixUp) + U(up);
  if (complaint.empty()) return true;
  Warn(complaint, true);
  Refuse(control);
  return false;
}

// --- field checks --------------------------------------------------------------------------

bool BatchTicket::CheckBatchContract() {
  // True means only that the 5200 request went out. The contract's values come with the answer, so
  // they may still be missing right after this returns.
  const std::string code = TrimText(T().batch.code.Text);
  if (code.empty()) {
    Warn("输入非法不能为空！", true);
    Refuse(batch_ticket::Code);
    return false;
  }
  c_.model.CheckedCode = code;
  AskFromTicket();
  if (!Send(5200, RequestPrefix(c_.op) + T().batch.code.Text + '|')) {
    c_.host.PlaySoundEvent(6);
    Refuse(batch_ticket::Code);
    return false;
  }
  return true;
}

bool BatchTicket::CheckBatchPrice() {
  const std::string text = TrimText(T().batch.price.Text);
  double price = 0;
  if (!TypedOrEmpty(text, price)) {
    Warn("委托价输入非法！", true);
    Refuse(batch_ticket::Price);
    return false;
  }
  if (price < 0) {
    Warn("委托价不能小于0！", true);
    Refuse(batch_ticket::Price);
    return false;
  }
  // A price of 0, which includes an empty field, skips the limits but is still sent with the 5201
  // request below.
  if (price != 0 && !PriceWithinLimits(price, batch_ticket::Price, "委托价小于跌停价:", "委托价高于涨停价:"))
    return false;
  AskFromTicket();
  std::string body = RequestPrefix(c_.op) + FieldsRow({c_.op.CurrentExchType, TrimText(T().batch.code.Text),
                                                       Word(T().batch.openClose, 0),
                                                       Word(T().batch.side, 0), text, "1"});
  if (!Send(5201, std::move(body))) {
    c_.host.PlaySoundEvent(6);
    Refuse(batch_ticket::Price);
    return false;
  }
  return true;
}

// The first failing test supplies the only complaint: not a number, below the minimum, above the
// maximum. The lower bound depends on the open/close choice: with an opening minimum of 5, 3 hands
// are refused for an opening order but pass that bound for a closing one. An empty maximum means
// no upper bound.
bool BatchTicket::CheckBatchAmount() {
  double typed = 0;
  const bool number = TypedOrEmpty(T().batch.amount.Text, typed);
  const long long hands = plat::FloatToIntegerClamped<long long>(typed);
  int minimum = Minimum();
  std::string complaint;
  if (!number) {
    complaint = "委托手数输入非法！";
  } else if (hands < minimum) {
    complaint = "委托手数小于最小开仓量[" + std::to_string(minimum) + "]！";
  } else {
    const std::string max = TrimText(T().batch.maxAmount.Text);
    if (!max.empty() && hands > TextToFloat(max, 0)) complaint = "委托手数大于最大开仓量[" + U(max) + "]！";
  }
  if (complaint.empty()) return true;
  Warn(complaint, true);
  Refuse(batch_ticket::Amount);
  return false;
}

bool BatchTicket::CheckBatchSplit() {
  const long long hands = Hands();
  // This clamp only keeps the cast to int in range; the limit of 1 to kMaxBatchCount is applied in
  // BtnBatchOkClick.
  const int count = static_cast<int>(std::clamp<long long>(IntOr(T().batch.count.Text, 1), INT_MIN, INT_MAX));
  std::string complaint = BatchSplitComplaint(hands, count, Minimum());
  if (complaint.empty()) return true;
  Warn(complaint, true);
  Refuse(batch_ticket::Count);
  return false;
}

// Tests the starting price, not the stepped ones; the last of those is tested in BtnBatchOkClick.
// An unreadable price passes here because CheckBatchPrice reports it.
bool BatchTicket::CheckBatchStepPrice() {
  double price = 0;
  if (!TypedOrEmpty(T().batch.price.Text, price) || price == 0) return true;
  return PriceWithinLimits(price, batch_ticket::Price, "委托价小于跌停价:", "委托价高于涨停价:");
}

void BatchTicket::UpDownStopLossClick(bool up) {
  double step = 0;
  if (!TryTypedNumber(T().batch.priceStep.Text, step)) {
    Warn("每笔价差输入不合法！", true);
    c_.model.FocusIfEnabled(batch_ticket::PriceStep);
    return;
  }
  step += up ? Tick() : -Tick();
  // Adding ticks in binary can leave a tiny remainder where the step should cancel out; anything
  // under 0.0001 becomes a plain 0. With a tick of 0.2, three clicks down from 0.4 give 0.2, 0 and
  // -0.2.
  if (step != 0 && std::fabs(step) < 0.0001) step = 0;
  T().batch.priceStep.Text = ShortFloatText(step);
  c_.model.FocusIfEnabled(batch_ticket::PriceStep);
}

// --- sending -------------------------------------------------------------------------------

void BatchTicket::Lock(bool sending) {
  // The stop button stays usable during a batch and only changes its caption, which
  // BtnBatchCancelClick reads to tell stopping from clearing. The timer flag set at the end is
  // what makes Sending() true.
  for (ControlState TicketModel::Batch::*f : kFields) (T().batch.*f).Enabled = !sending;
  c_.model.ticket.batch.send.Enabled = !sending;
  T().batch.send.Text = G(sending ? "委托中..." : "确认");
  T().batch.stop.Text = G(sending ? "停止" : "取消");
  c_.model.ticket.batch.timer.Enabled = sending;
}

// Side and open/close keep their selection.
void BatchTicket::ClearTicket() {
  for (ControlState* f : {&T().batch.code, &T().batch.amount, &T().batch.price})
    f->Text.clear();
  T().batch.count.Text = "1";
  T().batch.priceStep.Text = "0";
  T().batch.interval.Text = "0";
}

// KeepLastOrder preserves the inputs only when the caller passes keepOption; MayLeave passes
// false, so leaving the page clears the ticket whatever the option says. The focus moves only
// while the batch page is showing, so a batch that ends in the background does not pull it away
// from another page.
void BatchTicket::Stop(bool keepOption) {
  Lock(false);
  awaiting_ = false;
  if (!(keepOption && KeepLastOrder)) ClearTicket();
  if (c_.model.ActivePage == TradeView::Tickets && c_.model.ActiveEntrustPage == TradeView::BatchOrders)
    c_.model.FocusIfEnabled(batch_ticket::Code);
}

bool BatchTicket::Sending() const {
  return c_.model.ticket.batch.timer.Enabled;
}

// A failed write only reaches the host's log through the callback; callers are not told and carry
// on.
void BatchTicket::WriteLog(const std::string& record) {
  WriteOrderLog(c_.state.ProgramDir, c_.op.ClientNo, TradingDay(c_.op, c_.host.Today()), record,
                [this](const std::string& why) { c_.host.Log("order log: " + why); });
}

void BatchTicket::BtnBatchOkClick() {
  if (Sending()) return;
  const std::string stepText = TrimText(T().batch.priceStep.Text);
  double step = 0;
  if (!TryTypedNumber(stepText, step)) {
    Warn("每笔价差输入不合法！", true);
    Refuse(batch_ticket::PriceStep);
    return;
  }
  double price = 0, typedHands = 0;
  if (!TypedOrEmpty(T().batch.price.Text, price)) {
    Warn("委托价输入非法！", true);
    Refuse(batch_ticket::Price);
    return;
  }
  if (!TypedOrEmpty(T().batch.amount.Text, typedHands)) {
    Warn("委托手数输入非法！", true);
    Refuse(batch_ticket::Amount);
    return;
  }
  if (!StepFitsTick(stepText, Tick())) {
    Warn("每笔价差输入不合法！", false);
    return;
  }
  const long long hands = plat::FloatToIntegerClamped<long long>(typedHands);
  // The spin edit's range.
  const int count = static_cast<int>(std::clamp<long long>(IntOr(T().batch.count.Text, 1), 1, kMaxBatchCount));
  if (std::string why = BatchSplitComplaint(hands, count, Minimum()); !why.empty()) {
    Warn(why, true);
    Refuse(batch_ticket::Count);
    return;
  }
  BatchPlan plan = PlanBatch(price, step, hands, count, Minimum());
  // Stored before the remaining tests and the question. If one of them ends the click, the queue
  // stays behind unsent, since the timer is off, and the next click that gets this far replaces
  // it.
  orders_ = plan.Orders;
  count_ = count;
  c_.model.BatchNo = 0;
  awaiting_ = false;
  // Without a lower limit PriceWithinLimits would pass any price, so the batch is not offered for
  // confirmation at all.
  if (T().batch.downLimit.Text.empty()) return;
  // The step is constant, so the prices between the first and the last order lie between those
  // two, and testing the last covers the far end.
  const std::string last = "最后一笔委托价『" + plan.LastPrice + "』";
  if (!PriceWithinLimits(TextToFloat(plan.LastPrice, 0), batch_ticket::PriceStep, last + "小于跌停价:",
                         last + "高于涨停价:"))
    return;
  if (c_.host.CenteredMessageBox(plan.Confirmation + "\r\n是否确认此批量委托？", BoxType::Information,
                                 kButtonsYesNo) != kAnswerYes)
    return;

  // One record stands for the whole batch, with the undivided hands and the starting price. It is
  // written before the first send, so a batch stopped halfway is still logged as it was confirmed.
  std::vector<std::string> f = {OrderLogTime(c_.host.Today(), c_.host.TimeOfDay()),
                                std::to_string(c_.op.ClientNo),
                                G("批量委托"),
                                QuoteExchangeName(c_.op.CurrentExchType),
                                TrimText(T().batch.code.Text),
                                Word(T().batch.openClose, 1),
                                Word(T().batch.side, 1),
                                G("投机"),
                                TrimText(T().batch.price.Text),
                                std::to_string(hands),
                                G("拆分笔数：") + std::to_string(count),
                                G("每笔价差：") + stepText};
  std::string record;
  for (std::size_t i = 0; i < f.size(); ++i) record += (i ? "|" : "") + f[i];
  WriteLog(record);

  Lock(true);
  int seconds = static_cast<int>(IntOr(T().batch.interval.Text, 0));
  // An interval below 1 second becomes 100 ms, 3 becomes 3000. This is the shortest gap between
  // orders, since a tick that finds an answer outstanding sends nothing.
  c_.model.ticket.batch.timer.Tag = seconds < 1 ? 100 : seconds * 1000;
  // Sends the first order at once instead of after one interval. It must follow Lock(true),
  // because the timer method returns at once when no batch is running.
  TmrBatchTimer();
}

void BatchTicket::TmrBatchTimer() {
  // Covers a tick that still arrives after Stop has switched the timer off.
  if (!Sending()) return;
  // Each order waits for the answer to the one before: the first brings the batch number, and a
  // refused order must stop the batch before the next goes out.
  if (c_.model.BatchNo < 0 || awaiting_) return;
  if (!orders_.empty()) {
    const std::string& line = orders_.front();
    std::string body = BatchOrderBody(c_.op, TrimText(T().batch.code.Text), Word(T().batch.openClose, 0),
                                      Word(T().batch.side, 0), GetField(line, 1), GetField(line, 0), c_.model.BatchNo);
    AskFromTicket();
    // A refused send keeps its order for the next tick: no order of the batch is lost.
    if (Send(5457, std::move(body))) {
      // The body above already carries 0 as the first order's number. From here -1 holds back
      // further ticks until the model has a number for the later orders to carry.
      if (c_.model.BatchNo == 0) c_.model.BatchNo = -1;
      awaiting_ = true;
      orders_.erase(orders_.begin());
    }
  }
  // Planned minus remaining gives the number sent: 5 planned with 3 left shows 2. Once the queue
  // is empty the ticket is unlocked without waiting for the last order's answer.
  if (!orders_.empty()) {
    T().batch.status.Text =
        G("发送状态：已经发送") + std::to_string(count_ - static_cast<int>(orders_.size()));
    return;
  }
  Stop(true);
  T().batch.status.Text = G("发送状态：发送完成");
}

void BatchTicket::OrderAnswered(TFunctionNumber fn) {
  // Answers to other requests are reported here too and must not release the next order.
  if (fn != 5457) return;
  awaiting_ = false;
  if (AnswerOk(c_.op)) {
    // The list answer that follows shows the batch's result.
    // Handed over once: an answer without a row sets no new status to show.
    if (c_.model.ticket.batch.send.Tag == 1) {
      c_.model.ticket.batch.send.Tag = 0;
      c_.model.batchSendAwaited = 1;
      c_.model.SecondStatus = c_.model.BatchStatus;
    }
  } else if (c_.model.BatchNo < 0) {
    c_.model.BatchNo = 0;
  }
}

void BatchTicket::BtnBatchCancelClick() {
  // The caption that Lock sets decides between the two uses of this button. Stopping drops only
  // the orders still queued; those already sent are not withdrawn here and need the cancel in the
  // batch list.
  if (T().batch.stop.Text == G("停止")) {
    orders_.clear();
    c_.model.BatchNo = 0;
    Stop(true);
    return;
  }
  ClearTicket();
  if (c_.model.ActivePage == TradeView::Tickets && c_.model.ActiveEntrustPage == TradeView::BatchOrders)
    c_.model.FocusIfEnabled(batch_ticket::Code);
}

bool BatchTicket::MayLeave(bool entrustPages) {
  if (!Sending()) return true;
  if (!(entrustPages && AllowPageChange) &&
      c_.host.CenteredMessageBox("正在进行批量委托，是否要停止？", BoxType::Information, kButtonsYesNo) != kAnswerYes)
    return false;
  orders_.clear();
  c_.model.BatchNo = 0;
  Stop(false);
  return true;
}

// --- the batch list ------------------------------------------------------------------------

void BatchTicket::QueryBatchEntrust() {
  c_.model.batchOrderRows.Tag = 0;
  // Copied as the query goes out; a later click on the box reaches this copy only with the next
  // query.
  c_.model.batchCancellableOnly = c_.model.ticket.batch.cancellableOnly.Checked;
  AskFromTicket();
  Send(5458, RequestPrefix(c_.op) + "0|");
}

void BatchTicket::btnBatchEntrustWitdrwClick() {
  const ListRows& list = c_.model.batchOrderRows;
  if (list.Lines.empty()) {
    Warn("没有委托记录！", false);
    return;
  }
  if (list.ItemIndex < 0 || list.ItemIndex >= static_cast<int>(list.Lines.size())) {
    Warn("没有选择记录！", false);
    return;
  }
  if (c_.host.CenteredMessageBox("是否真的要撤消该委托？", BoxType::Information, kButtonsYesNo) != kAnswerYes) return;
  // A copy, so the log fields read after the send do not depend on what happens to the list
  // meanwhile.
  const std::string row = list.Lines[list.ItemIndex];
  AskFromTicket();
  // The record below is written only when the cancel request went out.
  if (!Send(5427, RequestPrefix(c_.op) + FieldsRow({TrimText(GetField(row, 0)), "6"}))) return;
  std::string side;
  // Drops blanks inside the text as well, which trimming the ends would leave.
  for (char ch : GetField(row, 2))
    if (ch != ' ') side += ch;
  std::vector<std::string> f = {OrderLogTime(c_.host.Today(), c_.host.TimeOfDay()),
                                std::to_string(c_.op.ClientNo),
                                G("批量委托"),
                                QuoteExchangeName(c_.op.CurrentExchType),
                                GetField(row, 1),
                                G("撤单(") + GetField(row, 3) + ")",
                                side,
                                GetField(row, 6),
                                GetField(row, 4),
                                GetField(row, 5)};
  std::string record;
  for (const std::string& x : f) record += x + '|';
  WriteLog(record);
}

}  // namespace deltrex
