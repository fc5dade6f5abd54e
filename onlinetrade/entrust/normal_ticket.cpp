/*
 * Drives the normal order ticket on the session's model and sends its checks and orders to the
 * back end. BtnNormalEntrustClick validates the whole ticket, copies it into a Waiting and sends
 * either one order or, for items 5 and 6, the closes that CompositeOrders works out. A reverse
 * open is finished by OrderAnswered, which sends the opening order once all the closes are
 * accepted. Send records the sequence number of each accepted request, and these numbers link
 * answers to requests.
 */
#include "onlinetrade/entrust/normal_ticket.h"

#include <algorithm>
#include <cmath>

#include "onlinetrade/protocol/answers_order.h"
#include "onlinetrade/protocol/packet_header.h"
#include "onlinetrade/protocol/session.h"
#include "onlinetrade/protocol/stored_text.h"
#include "platform/profile.h"
#include "platform/checked_number.h"
#include "platform/text.h"

namespace deltrex {
namespace {

// Literals in this source are UTF-8 and the ticket's lists hold GBK, so a word has to pass through
// here before it is stored in or compared with an item.
std::string G(std::string_view utf8) { return plat::Utf8ToGbk(utf8); }
bool Contains(std::string_view text, std::string_view utf8) { return text.find(G(utf8)) != std::string_view::npos; }

// A whole number as the amount field must hold one: optional sign, digits only.
bool ParseInt(std::string_view text, long long& value) {
  std::string t = TrimText(text);
  std::size_t i = (!t.empty() && (t[0] == '-' || t[0] == '+')) ? 1 : 0;
  // At most 15 digits, which std::stoll can always hold, so the conversion cannot overflow. "-3"
  // gives i = 1 and one digit; "-" alone or an empty text stops here. On false, value is left as
  // it was.
  if (i == t.size() || t.size() - i > 15) return false;
  for (std::size_t k = i; k < t.size(); ++k)
    if (t[k] < '0' || t[k] > '9') return false;
  value = std::stoll(t.substr(i));
  if (t[0] == '-') value = -value;
  return true;
}
bool ParseNumber(std::string_view text, double& value) {
  return TryTypedNumber(text, value);
}
// A price as the ticket writes it back: no trailing zeros.
std::string PriceText(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.4f", v);
  return TrimDecimalZeros(buf);
}

}  // namespace

std::string CheckContractBody(const TROperator& op, std::string_view code) {
  return RequestPrefix(op) + std::string(code) + '|';
}

std::string CheckPriceBody(const TROperator& op, std::string_view code, std::string_view openClose,
                           std::string_view side, std::string_view price, std::string_view hedgeFlag) {
  std::string body = RequestPrefix(op);
  for (std::string_view f : {std::string_view(op.CurrentExchType), code, openClose, side, price, hedgeFlag})
    body += std::string(f) + '|';
  return body;
}

std::string EntrustConfirmBody(const TROperator& op, std::string_view code, std::string_view openClose,
                               std::string_view side, std::string_view price, std::string_view amount,
                               std::string_view hedgeFlag) {
  // Exchange and fund account stay empty: the back end takes them from the contract.
  std::string body = RequestPrefix(op) + "||";
  for (std::string_view f : {code, openClose, side, price, amount, std::string_view("0"), hedgeFlag,
                             std::string_view("2")})
    body += std::string(f) + '|';
  // The last field has no closing bar. Code AB12, open, buy, price 3500 and 2 hands with hedge
  // flag 1 end the body as ||AB12|1|1|3500|2|0|1|2|1.
  return body + "1";
}

NormalTicket::NormalTicket(AnswerContext& context) : c_(context), m_(context.model) {
  SessionModel::Control& side = m_.ticket.normal.side;
  // The order of the items matters: ComboBoxNormalEntrustBsKeyPress turns key 1 into index 0 and
  // key 2 into index 1.
  if (side.Items.empty()) side.Items = {G("1 买入"), G("2 卖出")};
  RebuildOpenCloseList();
}

std::string NormalTicket::SelectedItem(const TicketField& combo) {
  const SessionModel::Control& c = m_.ticket[combo];
  if (c.ItemIndex < 0 || c.ItemIndex >= static_cast<int>(c.Items.size())) return {};
  return c.Items[c.ItemIndex];
}

void NormalTicket::MarkTicket() {
  m_.RequestPage = TradeView::Tickets;
  m_.RequestSubPage = TradeView::NormalTicket;
}

// The sequence number is read back from the request header after the session has taken the
// request. Callers use lastSequences_.back() straight after a true result; after false it still
// holds the number of an earlier request, or nothing.
bool NormalTicket::Send(TFunctionNumber fn, std::string body) {
  if (!SendFollowUp(c_, fn, std::move(body))) return false;
  lastSequences_.push_back(HeaderField(c_.op.RequestHeader, hdr::SequenceNo, 4));
  return true;
}

void NormalTicket::Refuse(std::string_view utf8Box, const TicketField& markField) {
  c_.host.PlaySoundEvent(6);
  c_.host.CenteredMessageBox(utf8Box, BoxType::Warning, kButtonsOk);
  m_.MarkChanged(TradeView::NormalTicket, markField);
}

void NormalTicket::ErrorStatus(const TicketField& focus, std::string utf8) {
  m_.FocusIfEnabled(focus);
  ShowStatusText(m_, '1', std::move(utf8));
}

void NormalTicket::ValidateNormalEntrustCode(bool& ok) {
  const std::string code = m_.ticket.normal.code.Text;
  if (TrimText(code).empty()) {
    Refuse("合约代码输入非法不能为空！", ticket::Code);
    ok = false;
    return;
  }
  m_.CheckedCode = TrimText(code);
  if (!Send(5200, CheckContractBody(c_.op, code))) {
    ok = false;
    c_.host.PlaySoundEvent(6);
    m_.MarkChanged(TradeView::NormalTicket, ticket::Code);
  } else {
    // Both numbers being equal means that the code check is the latest request of the ticket.
    // CheckNormalEntrustPrice tests exactly this to hold the price check back until the code's
    // answer is there.
    m_.NormalTicketSequence = lastSequences_.back();
    m_.NormalCodeCheckSequence = m_.NormalTicketSequence;
    c_.state.NormalCodeCheckSent();
  }
  MarkTicket();
  m_.agent.ticket.maxHands.Text.clear();
  m_.ticket.normal.bar.maxAmount.Text.clear();
}

void NormalTicket::CheckNormalEntrustCode() {
  if (TrimText(m_.ticket.normal.code.Text).empty()) return;
  bool ok = true;
  ValidateNormalEntrustCode(ok);
}

void NormalTicket::ValidateNormalEntrustSide(bool& ok) {
  if (m_.ticket.normal.side.ItemIndex >= 0) return;
  ok = false;
  ErrorStatus(ticket::Side, "请选择买卖方向！");
}

// Works in three steps: make a number of the text, compare it with the price limits, then ask the
// back end with request 5201. ok is only ever set to false, so the caller has to start with true.
void NormalTicket::CheckNormalEntrustPrice(PriceSender sender, bool& ok) {
  std::string& price = m_.ticket.normal.price.Text;
  double value = 0;
  if (!ParseNumber(price, value)) {
    if (sender == PriceSender::None) {
      // Asked by the code answer with a price that is no number yet: nothing to check.
      if (!TrimText(price).empty()) return;
    } else if (TrimText(price).empty()) {
      price = "0";
    } else {
      Refuse("委托价输入非法！", ticket::Price);
      ok = false;
      return;
    }
    value = 0;
  }
  // With the price ahead of the code in the tab order, the price is entered before its contract,
  // so there is nothing yet to check it against.
  if (m_.ticket.normal.price.TabOrder < m_.ticket.normal.code.TabOrder) return;
  if (sender != PriceSender::PriceEdit && sender != PriceSender::QuoteList && value != 0) {
    const std::string up = TrimText(m_.ticket.normal.upLimit.Text), down = TrimText(m_.ticket.normal.downLimit.Text);
    double upValue = 0, downValue = 0;
    if (!up.empty() && up != "0") {
      bool refused = false;
      std::string box;
      // With limits 3400 and 3900, a price of 3300 is refused by the first test and 4000 by the
      // second. A limit that is not a number or not above 0.0001 counts as absent.
      if (ParseNumber(down, downValue) && value < downValue && downValue > 0.0001) {
        refused = true;
        box = "委托价小于跌停价:" + plat::GbkToUtf8(m_.ticket.normal.downLimit.Text);
      } else if (ParseNumber(up, upValue) && value > upValue && upValue > 0.0001) {
        refused = true;
        box = "委托价高于涨停价:" + plat::GbkToUtf8(m_.ticket.normal.upLimit.Text);
      }
      if (refused) {
        c_.host.PlaySoundEvent(6);
        c_.host.CenteredMessageBox(box, BoxType::Warning, kButtonsOk);
        price.clear();
        m_.ticket.normal.amount.Text.clear();
        ok = false;
        m_.MarkChanged(TradeView::NormalTicket, ticket::Price);
        return;
      }
    }
  }
  const std::string openClose = FirstWord(SelectedItem(ticket::OpenClose));
  // 5 and 6 stand for several orders and are never sent as a code themselves, so there is no
  // single check to ask for.
  if (openClose == "5" || openClose == "6") return;
  // The code's check is still out: its answer brings the limits the price is judged by, and the
  // price stays marked for the next field's walk.
  if (sender != PriceSender::None && !m_.NormalCodeCheckSequence.empty() &&
      m_.NormalCodeCheckSequence == m_.NormalTicketSequence) {
    m_.MarkChanged(TradeView::NormalTicket, ticket::Price);
    return;
  }
  const std::string side = FirstWord(SelectedItem(ticket::Side));
  const std::string hedge = m_.ticket.normal.hedge.Checked ? "0" : "1";
  if (!Send(5201, CheckPriceBody(c_.op, m_.ticket.normal.code.Text, openClose, side, price, hedge))) {
    ok = false;
    m_.MarkChanged(TradeView::NormalTicket, ticket::Price);
    c_.host.PlaySoundEvent(6);
  } else {
    m_.NormalTicketSequence = lastSequences_.back();
  }
  MarkTicket();
}

void NormalTicket::LogOrder(const Waiting& w, const Order& o) {
  std::string record = OrderLogTime(c_.host.Today(), c_.host.TimeOfDay()) + '|';
  for (const std::string& f : {std::to_string(c_.op.ClientNo), w.account, QuoteExchangeName(w.exchange), w.code,
                               o.logOpenClose, w.sideWord, w.hedgeWord, w.price, o.amount})
    record += f + '|';
  if (o.logEndsTwice) record += '|';
  WriteOrderLog(c_.state.ProgramDir, c_.op.ClientNo, TradingDay(c_.op, c_.host.Today()), record,
                [this](const std::string& why) { c_.host.Log(why); });
}

bool NormalTicket::SendOrder(const Waiting& w, const Order& o) {
  // A request the session refused never reaches the log.
  if (!Send(5202, EntrustConfirmBody(c_.op, w.code, o.openClose, w.side, w.price, o.amount, w.hedgeFlag)))
    return false;
  LogOrder(w, o);
  return true;
}

// Splits a reverse open (5) or a close of older and today's hands (6) into closing orders against
// the opposite holding. False means that nothing was sent and that the ticket is unlocked again.
bool NormalTicket::CompositeOrders(const Waiting& w, bool reverse) {
  const std::string opposite = G(w.side == "1" ? "卖" : "买");
  const SessionModel::List& holds = m_.ticket.orders.holdings;
  const std::string* row = nullptr;
  for (const std::string& r : holds.Rows)
    if (GetField(r, Columns.Code) == w.code && GetField(r, Columns.Bs).find(opposite) != std::string::npos) {
      row = &r;
      break;
    }
  long long amount = 0;
  ParseInt(w.amount, amount);
  // Reads through row, so it may only be called once row is known to be set; the || below sees to
  // that. Commas are removed before the conversion: 1,200 is read as 1200.
  auto number = [&](int column) {
    return plat::FloatToIntegerClamped<long long>(TextToFloat(RemoveCommas(GetField(*row, column)), 0));
  };
  if (!row || number(Columns.TotalEnableAmount) < amount) {
    c_.host.CenteredMessageBox("可用持仓不足！", BoxType::Warning, kButtonsOk);
    c_.state.CanPlaceNormalOrder = true;
    return false;
  }
  std::vector<Order> closes;
  auto close = [&](const char* code, long long hands, const char* wordUtf8) {
    closes.push_back({code, std::to_string(hands), reverse ? G(wordUtf8) : std::string(code), false});
  };
  // Exchange 3 keeps today's hands apart from older ones and closes them with code 4 instead of 2.
  // On the others a single close with code 2 covers the whole amount.
  if (TrimText(GetField(*row, Columns.ExchType)) != "3") {
    close("2", amount, "平仓");
    closes.back().logEndsTwice = reverse;
  } else {
    long long today = number(Columns.TodayOpenEnableAmount);
    if (today >= amount) {
      close("4", amount, "平今仓");
    } else {
      // Today's hands go first. For 5 hands with 3 opened today, this sends 3 with code 4 and 2
      // with code 2; with none opened today all 5 go out with code 2. The max keeps a negative
      // figure from raising the second amount.
      if (today > 0) close("4", today, "平今仓");
      close("2", amount - std::max(today, 0LL), "平仓");
    }
  }
  Waiting open = w;
  for (const Order& o : closes) {
    if (!SendOrder(w, o)) return true;
    if (reverse) open.closeSequences.push_back(lastSequences_.back());
  }
  if (reverse) {
    // The opening order waits for the back end to accept every close: a refused close must not
    // leave the position doubled.
    open.has = true;
    waiting_ = std::move(open);
  }
  return true;
}

// With clicked false the lock CanPlaceNormalOrder is not consulted, and a final price that cannot
// be read ends the call without a message.
void NormalTicket::BtnNormalEntrustClick(bool clicked) {
  if (clicked && !c_.state.CanPlaceNormalOrder) return;
  const std::string openClose = FirstWord(SelectedItem(ticket::OpenClose));
  if (c_.op.BillConfirmFlag == "1" && openClose == "1") {
    c_.host.CenteredMessageBox("您的最后一次帐单没有确认，只能平仓，不能开仓！", BoxType::Warning, kButtonsOk);
    return;
  }
  const std::string amountText = TrimText(m_.ticket.normal.amount.Text);
  if (amountText.empty()) return ErrorStatus(ticket::Amount, "请输入委托手数！");
  const std::string sideItem = SelectedItem(ticket::Side);
  if (sideItem.empty()) return ErrorStatus(ticket::Side, "请选择买卖方向！");
  long long amount = 0;
  if (!ParseInt(amountText, amount)) return ErrorStatus(ticket::Amount, "委托手数输入非法！");
  if (amount <= 0) return ErrorStatus(ticket::Amount, "委托手数不能小于等于零！");
  std::string price = TrimText(m_.ticket.normal.price.Text);
  double value = 0;
  if (!price.empty() && !ParseNumber(price, value)) {
    m_.FocusIfEnabled(ticket::Price);
    c_.host.CenteredMessageBox("价格输入非法", BoxType::Warning, kButtonsOk);
    return;
  }
  if (value < 0) return ErrorStatus(ticket::Price, "委托价格不能小于零！");
  const std::string& exch = c_.op.CurrentExchType;
  // A zero or empty price means market price. With the option on, exchanges 2 and 3 get the limit
  // price instead: a buy with an upper limit of 3900 goes out at 3900, a sell takes the lower
  // limit. Exchange 3 refuses the order when no usable limit is found; elsewhere an empty text
  // goes out as 0.
  if (value == 0) {
    if (m_.ticket.normal.zeroForLimitPrice.Visible && Options.ShdlShijiaOn && (exch == "2" || exch == "3")) {
      price = TrimText(Contains(sideItem, "买") ? m_.ticket.normal.upLimit.Text : m_.ticket.normal.downLimit.Text);
      if (!ParseNumber(price, value)) value = 0;
    }
    if ((price.empty() || value == 0) && exch == "3") {
      m_.FocusIfEnabled(ticket::Price);
      c_.host.CenteredMessageBox("当前合约不允许市价委托！", BoxType::Warning, kButtonsOk);
      return;
    }
    if (price.empty()) price = "0";
  }
  if (!ParseNumber(price, value)) {
    if (clicked) ErrorStatus(ticket::Price, "委托价格输入非法！");
    return;
  }
  // Asked once the price is final, so that the box shows the order as it will go out.
  if (Options.EntrustHintOn && c_.host.CenteredMessageBox(ConfirmText(sideItem, amount, price), BoxType::Information,
                                                          kButtonsYesNo) != kAnswerYes)
    return;

  // Locks the ticket before the first request goes out, so that a second click cannot send the
  // order twice.
  c_.state.CanPlaceNormalOrder = false;
  m_.ActiveEntrustHoldPage = TradeView::TicketOrders;
  // The order is copied out of the ticket, because the opening part of a reverse open is sent
  // later from this copy, when the fields may already show something else.
  Waiting w;
  w.code = m_.ticket.normal.code.Text;
  w.side = FirstWord(sideItem);
  w.sideWord = GetField(sideItem, 1, ' ');
  w.price = price;
  w.amount = std::to_string(amount);
  bool hedge = m_.ticket.normal.hedge.Checked;
  w.hedgeFlag = hedge ? "0" : "1";
  w.hedgeWord = G(hedge ? "套保" : "投机");
  w.account = m_.agent.orderPageAccount.Text;
  w.exchange = exch;
  if (openClose == "1" || openClose == "2" || openClose == "4") {
    Order o{openClose, w.amount, GetField(SelectedItem(ticket::OpenClose), 1, ' '), false};
    if (!SendOrder(w, o)) {
      c_.state.CanPlaceNormalOrder = true;
      return;
    }
  } else if (openClose == "5" || openClose == "6") {
    waiting_ = {};
    if (!CompositeOrders(w, openClose == "5")) return;
  } else {
    return;
  }
  MarkTicket();
  m_.ticket.orders.returnWait.Enabled = true;
  m_.ticket.orders.returnWait.Tag = 0;
  m_.OrderJustSent = true;
}

std::string NormalTicket::ConfirmText(std::string_view sideItem, long long amount, std::string_view price) {
  const std::string openClose = SelectedItem(ticket::OpenClose);
  double value = 0;
  const bool market = !ParseNumber(price, value) || value == 0;
  return "确认下单？\n" + plat::GbkToUtf8(TrimText(m_.ticket.normal.code.Text)) + " " +
         plat::GbkToUtf8(GetField(sideItem, 1, ' ')) + " " + plat::GbkToUtf8(GetField(openClose, 1, ' ')) + " " +
         std::to_string(amount) + "手 价格：" + (market ? std::string("市价") : std::string(price));
}

// Only answers to the closes listed in closeSequences count here. With two closes pending, the
// first accepted answer removes its number and waits, and the second sends the opening order. An
// answer that comes twice is ignored, as its number has been erased.
void NormalTicket::OrderAnswered(TFunctionNumber fn) {
  if (fn != 5202 || !waiting_.has) return;
  const std::string seq = HeaderField(c_.op.AnswerHeader, hdr::SequenceNo, 4);
  auto& pending = waiting_.closeSequences;
  auto at = std::find(pending.begin(), pending.end(), seq);
  if (at == pending.end()) return;
  if (!AnswerOk(c_.op)) {
    c_.host.Log("reverse open: a closing order was refused, the opening order is not sent");
    waiting_ = {};
    return;
  }
  pending.erase(at);
  if (!pending.empty()) return;
  Waiting w = std::move(waiting_);
  // A moved-from Waiting still has its flag set, so it is reset before the next answer can look at
  // it.
  waiting_ = {};
  if (!SendOrder(w, Order{"1", w.amount, G("开仓"), true})) return;
  c_.state.CanPlaceNormalOrder = false;
  MarkTicket();
}

void NormalTicket::BrnNormalEntrustCancelClick() {
  // The code must be emptied before the call below: ClearContractFigures looks at it and clears
  // the hint panel's figures only when it is empty.
  for (const TicketField& f : {ticket::Code, ticket::Amount, ticket::Price}) m_.ticket[f].Text.clear();
  ClearContractFigures();
  for (const TicketField& f : kNormalTicketFields)
    if (m_.ticket[f].TabOrder == 0) {
      m_.FocusIfEnabled(f);
      break;
    }
}

void NormalTicket::ComboBoxNormalEntrustCodeChange(const TicketField& control) {
  if (control == ticket::Code) {
    ClearContractFigures();
  } else if (control == ticket::Side) {
    const std::string side = SelectedItem(ticket::Side);
    TextColor color = Contains(side, "买") ? TextColor::Red : Contains(side, "卖") ? TextColor::Green : TextColor::Black;
    if (color != TextColor::Black)
      for (const TicketField& f : kNormalTicketFields) m_.ticket[f].Color = color;
    m_.Focused = m_.ticket[ticket::Side];
  }
  m_.MarkChanged(TradeView::NormalTicket, control);
}

// What a code change leaves of the last contract: no price, no limits, no best prices. With no
// code at all the hint panel's figures of that contract go as well, as no answer will replace them.
void NormalTicket::ClearContractFigures() {
  m_.ticket.normal.price.Text.clear();
  TicketModel& t = m_.ticket;
  for (ControlState* l : {&t.normal.downLimit, &t.normal.upLimit, &t.normal.bidPrice, &t.normal.askPrice,
                          &t.normal.bidVolume, &t.normal.askVolume, &t.normal.lastPrice, &t.normal.maxOrderAmount})
    l->Text.clear();
  m_.ticket.normal.maxAmount.Text.clear();
  if (TrimText(t.normal.code.Text).empty())
    for (ControlState* l : {&t.normal.bar.lastPrice, &t.normal.bar.limits, &t.normal.bar.maxAmount}) l->Text.clear();
}

// Only exchange 3 offers items 4 and 6, which close today's hands. An unknown exchange leaves the
// list as it is.
void NormalTicket::RebuildOpenCloseList() {
  const std::string& exch = c_.op.CurrentExchType;
  std::vector<std::string> items;
  if (exch == "1" || exch == "2" || exch == "4" || exch.empty()) {
    items = {G("1 开仓"), G("2 平仓")};
    if (Options.ShowDropOpen) items.push_back(G("5 反向开仓"));
  } else if (exch == "3") {
    items = {G("1 开仓"), G("2 平仓"), G("4 平今仓")};
    if (Options.ShowDropOpen) items.push_back(G("5 反向开仓"));
    if (Options.ShowDropTodayDrop) items.push_back(G("6 平仓+平今"));
  } else {
    return;
  }
  SessionModel::Control& box = m_.ticket.normal.openClose;
  int previous = box.ItemIndex;
  box.Items = std::move(items);
  // The index, not the word, carries over to the new list; one past the end falls back to 0, and
  // -1 stays unselected.
  if (previous >= static_cast<int>(box.Items.size())) box.ItemIndex = 0;
}

void NormalTicket::ComboBoxNormalEntrustCodeEnter(const TicketField& control) {
  RebuildOpenCloseList();
  if (control == ticket::Price) m_.MarkChanged(TradeView::NormalTicket, ticket::Price);
}

void NormalTicket::ComboBoxNormalEntrustBsKeyPress(char key) {
  if (key != '1' && key != '2') return;
  m_.ticket.normal.side.ItemIndex = key - '1';
  ComboBoxNormalEntrustCodeChange(ticket::Side);
}

void NormalTicket::CodeEnterPressed() {
  c_.state.QuoteCodesChanged = true;
  if (!Options.AutoOrderToHoldOn) return;
  m_.KeepFailureOnce = true;
  m_.ActiveEntrustHoldPage = TradeView::TicketHoldings;
  c_.host.QueryHold();
}

void NormalTicket::ComboBoxNormalEntrustHdExit() {
  // CompositeOrders takes the hands it can close from the holdings list, so the list is queried as
  // soon as 5 or 6 has been chosen, before the order is confirmed.
  const std::string code = FirstWord(SelectedItem(ticket::OpenClose));
  if (code == "5" || code == "6") c_.host.QueryHold();
}

void NormalTicket::UpDownPriceClick(bool up) {
  std::string& text = m_.ticket.normal.price.Text;
  // The spin's Tag holds the tick in hundredths: 20 means a step of 0.2.
  const double tick = m_.ticket.normal.priceSpin.Tag / 100.0;
  if (TrimText(text).empty()) text = PriceText(tick);
  double v = 0;
  if (!ParseNumber(text, v)) {
    Refuse("委托价输入非法！1", ticket::Price);
    m_.FocusIfEnabled(ticket::Price);
    return;
  }
  if (up) {
    text = PriceText(v + tick);
  } else if (v > 0.01) {
    double next = v - tick;
    // Going down stops at 0: from 0.5 a tick of 0.2 gives 0.3, while from 0.2 the rest is below
    // 0.01 and is written as 0.
    text = next < 0.01 ? "0" : PriceText(next);
  }
  m_.FocusIfEnabled(ticket::Price);
}

void NormalTicket::UpDownAmountClick(bool up) {
  std::string& text = m_.ticket.normal.amount.Text;
  if (TrimText(text).empty()) text = "0";
  long long v = 0;
  if (!ParseInt(text, v)) {
    Refuse("委托价手数非法！", ticket::Amount);
    m_.FocusIfEnabled(ticket::Amount);
    return;
  }
  const long long step = m_.ticket.normal.amountSpin.Tag;
  if (v >= 0) {
    if (up) {
      text = std::to_string(v + step);
    } else if (v > 1) {
      // From 3 with a step of 5 the amount becomes 0, not -2. At 1 or 0 the down button changes
      // nothing, and a negative amount is left alone in both directions.
      text = std::to_string(std::max(v - step, 0LL));
    }
  }
  m_.FocusIfEnabled(ticket::Amount);
}

void NormalTicket::CheckBoxSHowHedgeClick(bool shown) {
  m_.ticket.normal.hedge.Visible = shown;
  m_.ticket.pre.hedge.Visible = shown;
}

void NormalTicket::CheckBoxShowDropOpenClick(bool on) {
  Options.ShowDropOpen = on;
  ComposedOpenCloseList();
}

void NormalTicket::CheckBoxShowDropTodayDropClick(bool on) {
  Options.ShowDropTodayDrop = on;
  ComposedOpenCloseList();
}

// Offers the items whatever the exchange, and selects the first. Entering a field calls
// RebuildOpenCloseList, which cuts the list back to what the current exchange allows.
void NormalTicket::ComposedOpenCloseList() {
  SessionModel::Control& box = m_.ticket.normal.openClose;
  box.Items = {G("1 开仓"), G("2 平仓"), G("4 平今仓")};
  if (Options.ShowDropOpen) box.Items.push_back(G("5 反向开仓"));
  if (Options.ShowDropTodayDrop) box.Items.push_back(G("6 平仓+平今"));
  box.ItemIndex = 0;
}

// Options are kept per client, in a folder named by the client number below the program's. The
// callers set the option in memory first, so after a failed write, which is only logged, it still
// applies to this session.
void NormalTicket::WriteOption(std::string_view key, bool on) {
  std::string dir = c_.state.ProgramDir;
  if (!dir.empty() && dir.back() != '/') dir += '/';
  const std::string file = dir + std::to_string(c_.op.ClientNo) + "/HalvixNormal.ini";
  if (!plat::IniWriteString(file, "configs", key, on ? "1" : "0"))
    c_.host.Log("ticket option not saved: " + std::string(key));
}

void NormalTicket::chkShowDefauBuySalClick(bool on) {
  Options.ShowDefaultBSOn = on;
  m_.DefaultSideOption = on;
  WriteOption("showDefaultBS", on);
}

void NormalTicket::chkShdlshijiaClick(bool on) {
  Options.ShdlShijiaOn = on;
  WriteOption("bShdlshijia", on);
}

void NormalTicket::chkAutoorderToHoldClick(bool on) {
  Options.AutoOrderToHoldOn = on;
  WriteOption("bAutoOrderToHold", on);
}

void NormalTicket::chkNotClearlastOrderDataClick(bool on) {
  Options.NotClearLastOrderDataOn = on;
  m_.KeepLastOrderData = on;
  WriteOption("bNotClearLastOrderData", on);
}

void RegisterNormalTicketAnswers(AnswerReception& reception, AnswerContext& context, NormalTicket& ticket) {
  // context and ticket are captured by reference and must outlive the handler. OrderAnswered comes
  // second because it may send a request of its own, which should start only after the answer has
  // been handled.
  reception.SetHandler(AnswerFamily::OrderConfirm, [&context, &ticket](TFunctionNumber fn) {
    HandleOrderAnswer(context, fn);
    ticket.OrderAnswered(fn);
  });
}

}  // namespace deltrex
