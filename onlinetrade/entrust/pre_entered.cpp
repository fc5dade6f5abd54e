/*
 * Keeps orders typed in ahead of time in a text file and sends, revokes or edits them later. The
 * file holds codes, while the list on screen holds the matching GBK words. An order's number is
 * the place of its line in the file counted from 1, so lines are changed in place and never taken
 * out here. Sending remembers the request's sequence number, and the 5202 answer carrying that
 * number marks the line as sent or unsent again. The list is a filtered copy that
 * LoadPreEntrustList rebuilds from the file.
 */
#include "onlinetrade/entrust/pre_entered.h"

#include <cmath>
#include <cstdio>

#include "onlinetrade/entrust/normal_ticket.h"
#include "onlinetrade/protocol/answers_order.h"
#include "onlinetrade/protocol/packet_header.h"
#include "onlinetrade/protocol/session.h"
#include "onlinetrade/protocol/stored_text.h"
#include "platform/files.h"
#include "platform/checked_number.h"
#include "platform/text.h"

namespace deltrex {
namespace {

// Rows, file lines and ticket texts are GBK, message boxes take UTF-8, so literals compared with a
// field go through G and fields quoted in a box go through U.
std::string G(std::string_view utf8) { return plat::Utf8ToGbk(utf8); }
std::string U(std::string_view gbk) { return plat::GbkToUtf8(gbk); }

// The file holds one small line per order of one day.
constexpr std::uint64_t kMaxFileBytes = 16u << 20;

struct CodeText {
  const char* code;
  const char* text;   // UTF-8
};
// The order inside these tables matters: ToCode falls back to the last entry, so an unknown side
// becomes 2, an unknown open/close word 4, an unknown hedge word 0 and an unknown status 3.
constexpr CodeText kBs[] = {{"1", "买入"}, {"2", "卖出"}};
constexpr CodeText kHd[] = {{"1", "开仓"}, {"2", "平仓"}, {"4", "平今仓"}};
constexpr CodeText kHedge[] = {{"1", "投机"}, {"0", "套保"}};
constexpr CodeText kStatus[] = {{"1", "未发送"}, {"2", "已发送"}, {"3", "作废"}};

template <std::size_t N>
std::string ToText(const CodeText (&table)[N], std::string_view code) {
  for (const CodeText& c : table)
    if (code == c.code) return G(c.text);
  // An unknown code is shown as it stands.
  return std::string(code);
}
// The code of a shown text; the table's last code for any other text.
template <std::size_t N>
std::string ToCode(const CodeText (&table)[N], std::string_view text) {
  std::string t = TrimText(text);
  for (const CodeText& c : table)
    if (t == G(c.text)) return c.code;
  return table[N - 1].code;
}
// Tells a real table word from one that ToCode would quietly turn into its fallback;
// PreEntrustOrderBody asks this before it builds an order.
template <std::size_t N>
bool Known(const CodeText (&table)[N], std::string_view text) {
  std::string t = TrimText(text);
  for (const CodeText& c : table)
    if (t == G(c.text)) return true;
  return false;
}

std::vector<std::string> Fields13(std::string_view line) {
  std::vector<std::string> f;
  for (std::string_view x : SplitFields(line)) f.emplace_back(x);
  // Short lines are padded with empty fields and longer ones cut, so indexing with any of the 13
  // field positions is valid afterwards.
  f.resize(13);
  return f;
}
std::string Join(const std::vector<std::string>& f) {
  std::string out;
  for (const std::string& x : f) (out += x) += '|';
  return out;
}

std::string TimeOfDayText(double fraction) {
  // The fraction is part of a day: 0.75 gives 64800 seconds and 18:00:00. Rounding can reach 86400
  // just before midnight, and the clamp keeps that at 23:59:59 instead of 24:00:00.
  long long secs = std::llround(fraction * 86400);
  secs = secs < 0 ? 0 : secs > 86399 ? 86399 : secs;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", secs / 3600, secs / 60 % 60, secs % 60);
  return buf;
}

}  // namespace

std::vector<std::string> ReadPreEntrustLines(const std::string& path) {
  std::vector<std::string> lines;
  std::optional<std::string> bytes = plat::ReadFileBytes(path, kMaxFileBytes);
  if (!bytes) return lines;
  std::string_view rest = *bytes;
  while (!rest.empty()) {
    std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Blank lines are kept, because an order is found by the position of its line; dropping one
    // would shift the orders after it. The line break at the end of the file adds no extra line,
    // since rest is empty by then.
    lines.emplace_back(line);
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return lines;
}

bool WritePreEntrustLines(const std::string& path, const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& l : lines) (bytes += l) += "\r\n";
  return plat::WriteFileAtomic(path, bytes);
}

// File form to list form. Number, price, amount, time and the other fields pass unchanged, and
// PreEntrustLineOf turns the four coded fields back.
std::string PreEntrustRowOf(std::string_view line) {
  std::vector<std::string> f = Fields13(line);
  f[pre_field::Bs] = ToText(kBs, f[pre_field::Bs]);
  f[pre_field::Hd] = ToText(kHd, f[pre_field::Hd]);
  f[pre_field::Hedge] = ToText(kHedge, f[pre_field::Hedge]);
  f[pre_field::Status] = ToText(kStatus, f[pre_field::Status]);
  return Join(f);
}

std::string PreEntrustLineOf(std::string_view row) {
  std::vector<std::string> f = Fields13(row);
  f[pre_field::Bs] = ToCode(kBs, f[pre_field::Bs]);
  f[pre_field::Hd] = ToCode(kHd, f[pre_field::Hd]);
  f[pre_field::Hedge] = ToCode(kHedge, f[pre_field::Hedge]);
  f[pre_field::Status] = ToCode(kStatus, f[pre_field::Status]);
  return Join(f);
}

// Takes a row in list form, not a file line, since Known compares with the words. An empty result
// means refusal, with the UTF-8 reason in why when the caller gave one; SendRow relies on that.
std::string PreEntrustOrderBody(const TROperator& op, std::string_view row, std::string* why) {
  std::vector<std::string> f = Fields13(row);
  const char* complaint = nullptr;
  if (!Known(kBs, f[pre_field::Bs])) complaint = "预委托买卖方向错误";
  else if (!Known(kHd, f[pre_field::Hd])) complaint = "预委托开平仓方向错误";
  else if (!Known(kHedge, f[pre_field::Hedge])) complaint = "预委托投机、套保设置错误";
  if (complaint) {
    if (why) *why = complaint;
    return {};
  }
  return RequestPrefix(op) +
         FieldsRow({f[pre_field::Exchange], f[pre_field::Account], f[pre_field::Code], ToCode(kHd, f[pre_field::Hd]),
                    ToCode(kBs, f[pre_field::Bs]), RemoveCommas(f[pre_field::Price]),
                    RemoveCommas(f[pre_field::Amount]), "0", ToCode(kHedge, f[pre_field::Hedge]), "2", "1",
                    TrimText(f[pre_field::No])});
}

std::optional<unsigned> PreEntrustCellColor(std::string_view line, std::string_view cell, bool focused) {
  // Colours are written blue, green, red from the high byte down, so 0xFF0000 is blue. The status
  // colours the whole line first, and a side or open/close cell then overrides it: in a sent order
  // the buy cell is green and the rest purple, apart from the open/close cell.
  if (focused) return std::nullopt;
  std::optional<unsigned> color;
  if (line.find(G("已发送")) != std::string_view::npos) color = 0x800080u;   // purple
  else if (line.find(G("作废")) != std::string_view::npos) color = 0x0000FFu;   // red
  const std::string t = TrimText(cell);
  if (t == G("买入")) color = 0x008000u;                                      // green
  else if (t == G("卖出")) color = 0xFF0000u;                                 // blue
  else if (t == G("开仓")) color = 0x008080u;                                 // olive
  else if (t == G("平仓") || t == G("平今仓")) color = 0x800000u;             // navy
  return color;
}

// --- the model -----------------------------------------------------------------------------

PreEnteredOrders::PreEnteredOrders(AnswerContext& context, std::string filePath)
    : c_(context), path_(std::move(filePath)) {
  SessionModel::Control& bs = c_.model.ticket.pre.side;
  // Items begin with the file's code, which Word cuts off: "2 卖出" gives "2". An item without its
  // leading code would put the wrong value into the file and into the price check.
  if (bs.Items.empty()) bs.Items = {G("1 买入"), G("2 卖出")}, bs.ItemIndex = 0;
  SessionModel::Control& hd = c_.model.ticket.pre.openClose;
  if (hd.Items.empty()) hd.Items = {G("1 开仓"), G("2 平仓"), G("4 平今仓")}, hd.ItemIndex = 0;
  std::string& selectAll = c_.model.ticket.pre.selectAll.Text;
  if (selectAll.empty()) selectAll = G("全部选中");
}

bool PreEnteredOrders::Send(TFunctionNumber fn, std::string body) { return SendFollowUp(c_, fn, std::move(body)); }

void PreEnteredOrders::Box(std::string_view utf8, BoxType type) {
  c_.host.CenteredMessageBox(utf8, type, kButtonsOk);
}

// Callers that have already played the sound before their box pass false, so it isn't heard twice;
// a failed send shows no box here and passes true.
void PreEnteredOrders::Refuse(const TicketField& control, bool sound) {
  if (sound) c_.host.PlaySoundEvent(6);
  c_.model.MarkChanged(TradeView::PreEntered, control);
}

std::string PreEnteredOrders::Word(const SessionModel::Control& c) {
  // With nothing selected the code is an empty string, not an out-of-range read.
  if (c.ItemIndex < 0 || c.ItemIndex >= static_cast<int>(c.Items.size())) return {};
  return FirstWord(c.Items[c.ItemIndex]);
}

void PreEnteredOrders::FocusFirstField() {
  // The first field is the one whose TabOrder is 0, not the first of the table, so the focus
  // follows a changed tab order.
  for (const TicketField& f : kPreEntrustFields)
    if (c_.model.ticket[f].TabOrder == 0) {
      c_.model.FocusIfEnabled(f);
      return;
    }
}

// --- the ticket ----------------------------------------------------------------------------

bool PreEnteredOrders::CheckPreEntrustCode() {
  const std::string code = TrimText(c_.model.ticket.pre.code.Text);
  if (code.empty()) {
    c_.host.PlaySoundEvent(6);
    Box("输入非法不能为空！");
    Refuse(pre_ticket::Code, false);
    return false;
  }
  // The checked code and the asking page are set before the request goes out, so they already
  // stand when its answer is handled.
  c_.model.CheckedCode = code;
  c_.model.RequestPage = TradeView::PreEntered;
  c_.model.RequestSubPage = TradeView::None;
  if (!Send(5200, RequestPrefix(c_.op) + c_.model.ticket.pre.code.Text + '|')) {
    Refuse(pre_ticket::Code, true);
    return false;
  }
  // Read after Send has succeeded, when the request header carries the number of this check.
  c_.model.PreCodeCheckSequence = TrimText(HeaderField(c_.op.RequestHeader, hdr::SequenceNo, 4));
  return true;
}

bool PreEnteredOrders::CheckPreEntrustPrice() {
  const std::string text = TrimText(c_.model.ticket.pre.price.Text);
  double price = 0;
  if (!TryTypedNumber(text, price)) {
    c_.host.PlaySoundEvent(6);
    Box("委托价输入非法!");
    Refuse(pre_ticket::Price, false);
    return false;
  }
  // When the price comes before the code in the tab order, the code may not be entered yet, so the
  // check ends with the number test and neither limits nor 5201 are used.
  if (c_.model.ticket.pre.price.TabOrder < c_.model.ticket.pre.code.TabOrder) return true;
  const TicketModel& t = c_.model.ticket;
  const std::string up = TrimText(t.pre.upLimit.Text), down = TrimText(t.pre.downLimit.Text);
  // Price 0 and a missing or zero upper limit skip the comparison. With limits 3000 and 3300, a
  // price of 3310 is refused as above the upper one and 3300 still passes.
  if (price != 0 && !up.empty() && up != "0") {
    std::string complaint;
    if (price < TextToFloat(down, 0)) complaint = "委托价小于跌停价:" + U(down);
    else if (price > TextToFloat(up, 0)) complaint = "委托价高于涨停价:" + U(up);
    if (!complaint.empty()) {
      c_.host.PlaySoundEvent(6);
      Box(complaint);
      Refuse(pre_ticket::Price, false);
      return false;
    }
  }
  c_.model.RequestPage = TradeView::PreEntered;
  c_.model.RequestSubPage = TradeView::None;
  // The 5201 body names open/close before side, the reverse of the order in a file line. A ticked
  // hedge box is 0 and an unticked one 1, as in kHedge.
  std::string body = RequestPrefix(c_.op) + FieldsRow({c_.op.CurrentExchType, TrimText(t.pre.code.Text),
                                                       Word(t.pre.openClose), Word(t.pre.side),
                                                       text, t.pre.hedge.Checked ? "0" : "1"});
  if (!Send(5201, std::move(body))) {
    Refuse(pre_ticket::Price, true);
    return false;
  }
  return true;
}

void PreEnteredOrders::BtnPreEntrustClick() {
  const std::string openClose = Word(c_.model.ticket.pre.openClose);
  // While the last bill is unconfirmed, opening orders are refused before anything is written;
  // closing ones go on.
  if (c_.op.BillConfirmFlag == "1" && openClose == "1") {
    Box("您的最后一次帐单没有确认，只能平仓，不能开仓！");
    return;
  }
  const std::string amount = TrimText(c_.model.ticket.pre.amount.Text);
  const char* complaint = nullptr;
  // Text that is no whole number becomes -1 and so shares the complaint for negative amounts; the
  // limit of 12 characters keeps the value far inside long long.
  long long hands = IntOr(amount, -1);
  if (amount.empty()) complaint = "请输入委托手数！";
  else if (hands < 0 || amount.size() > 12) complaint = "请正确输入委托手数！";
  else if (hands == 0) complaint = "委托手数必须大于0！";
  if (complaint) {
    Box(complaint);
    c_.model.FocusIfEnabled(pre_ticket::Amount);
    return;
  }
  std::vector<std::string> lines = ReadPreEntrustLines(path_);
  TicketModel& t = c_.model.ticket;
  // The new number is the line count plus one: after four lines the order gets 5 and sits at index
  // 4. Side, open/close, status and hedge are stored as codes, the amount with thousands
  // separators, which RemoveCommas strips when the order is sent. The order starts as unsent and
  // not chosen.
  lines.push_back(Join({G("☆"), std::to_string(lines.size() + 1), t.pre.code.Text, Word(t.pre.side),
                        openClose, t.pre.price.Text, FormatGroupedInt(static_cast<double>(hands)), "1",
                        t.pre.hedge.Checked ? "0" : "1", TimeOfDayText(c_.host.TimeOfDay()),
                        c_.op.CurrentExchType, t.pre.account.Text, "0"}));
  if (!WritePreEntrustLines(path_, lines)) {
    // The fields keep their text after a failed write, so the order can be entered again without
    // retyping.
    c_.host.Log("pre-entered orders: the file could not be written");
    return;
  }
  LoadPreEntrustList();
  for (ControlState* f : {&t.pre.maxAmount, &t.pre.bar.maxAmount, &t.pre.code, &t.pre.amount,
                          &t.pre.price})
    f->Text.clear();
  FocusFirstField();
}

void PreEnteredOrders::BrnPreEntrustCancelClick() {
  TicketModel& t = c_.model.ticket;
  for (ControlState* f : {&t.pre.code, &t.pre.amount, &t.pre.price}) f->Text.clear();
  FocusFirstField();
}

// --- the list ------------------------------------------------------------------------------

void PreEnteredOrders::LoadPreEntrustList() {
  // Selection and scroll position are carried over by row index, so after filtering the same index
  // can hold another order; an index past the new end falls back to the first row.
  SessionModel::List& list = Rows();
  int remembered = list.Selected < 0 ? 0 : list.Selected;
  int top = list.TopRow;
  list.Rows.clear();
  const TicketModel& t = c_.model.ticket;
  const bool showSent = t.pre.showSent.Checked, showRevoked = t.pre.showCancelled.Checked;
  for (const std::string& line : ReadPreEntrustLines(path_)) {
    // The filter reads the file's codes, before PreEntrustRowOf turns them into words. Hidden
    // lines make row index and file index differ: with order 1 sent and hidden, row 0 is order 2,
    // which is line index 1. That is why the code below goes through the number field.
    const std::string status = GetField(line, pre_field::Status);
    if (status == "2" && !showSent) continue;
    if (status == "3" && !showRevoked) continue;
    list.Rows.push_back(PreEntrustRowOf(line));
  }
  if (list.Rows.empty()) {
    list.Selected = -1;
    return;
  }
  list.Selected = remembered < static_cast<int>(list.Rows.size()) ? remembered : 0;
  list.TopRow = top;
}

bool PreEnteredOrders::SetPreEntrustStatus(char status, int lineIndex) {
  // Reads the file afresh, changes one field and writes it all back. The list isn't touched, so
  // callers reload it when the change should show. A row without a usable number arrives here as
  // index -1 and is refused.
  std::vector<std::string> lines = ReadPreEntrustLines(path_);
  if (lineIndex < 0 || lineIndex >= static_cast<int>(lines.size())) return false;
  SetFieldInPlace(lines[lineIndex], std::string(1, status), pre_field::Status);
  return WritePreEntrustLines(path_, lines);
}

bool PreEnteredOrders::Sendable(const std::string& row) const {
  // Works on the list's words. A revoked order is never sendable, and a sent one is while the
  // resend box is ticked.
  const std::string status = TrimText(GetField(row, pre_field::Status));
  if (status == G("未发送")) return true;
  return status == G("已发送") && c_.model.ticket.pre.allowResend.Checked;
}

std::string PreEnteredOrders::AnswerSequence() const {
  // Trimmed like the keys of sent_, so that both sides of the lookup compare equal.
  return TrimText(HeaderField(c_.op.AnswerHeader, hdr::SequenceNo, 4));
}

bool PreEnteredOrders::SendPreEntrust(int index) {
  const SessionModel::List& list = Rows();
  if (index < 0 || index >= static_cast<int>(list.Rows.size())) return false;
  // SendRow gets a copy, because its boxes may let an answer in that reloads the list and destroys
  // the row it refers to.
  return SendRow(std::string(list.Rows[index]));
}

bool PreEnteredOrders::SendRow(const std::string& row) {
  std::string why;
  // Body and status are checked before the log is written, so a refused row leaves no record in
  // the order log.
  std::string body = PreEntrustOrderBody(c_.op, row, &why);
  if (body.empty()) {
    Box(why);
    return false;
  }
  if (!Sendable(row)) {
    Box("预委托状态已经为『" + U(TrimText(GetField(row, pre_field::Status))) + "』！");
    return false;
  }
  auto f = [&](int n) { return GetField(row, n); };
  const std::string hd = TrimText(f(pre_field::Hd));
  std::string record;
  for (const std::string& x :
       {OrderLogTime(c_.host.Today(), c_.host.TimeOfDay()), std::to_string(c_.op.ClientNo), G("发送预委托"),
        f(pre_field::Account), QuoteExchangeName(f(pre_field::Exchange)), f(pre_field::Code), hd,
        G(TrimText(f(pre_field::Bs)) == G("买入") ? "买" : "卖"), TrimText(f(pre_field::Hedge)),
        RemoveCommas(f(pre_field::Price)), RemoveCommas(f(pre_field::Amount))})
    (record += x) += '|';
  // Written before the request goes out, so it is there even when the send fails.
  WriteOrderLog(c_.state.ProgramDir, c_.op.ClientNo, TradingDay(c_.op, c_.host.Today()), record,
                [this](const std::string& w) { c_.host.Log("order log: " + w); });
  c_.model.RequestPage = TradeView::PreEntered;
  c_.model.RequestSubPage = TradeView::None;
  if (!Send(5202, std::move(body))) return false;
  // Ties the sequence number of this request to the order's number, so that OrderAnswered can find
  // the line even if the list was reloaded or filtered differently meanwhile. A failed send leaves
  // no entry.
  sent_[TrimText(HeaderField(c_.op.RequestHeader, hdr::SequenceNo, 4))] =
      static_cast<int>(IntOr(f(pre_field::No), 0));
  return true;
}

bool PreEnteredOrders::SendRun(const std::vector<int>& rows, std::string_view refusedPrefix) {
  // The rows as they are now: an answer arriving while a box shows reloads the list.
  const std::vector<std::string> snapshot = Rows().Rows;
  for (int i : rows) {
    const std::string& row = snapshot[i];
    // A row that can't be sent is reported and skipped, while a failure in SendRow ends the run.
    // Orders sent before that failure stay sent.
    if (!Sendable(row)) {
      Box(std::string(refusedPrefix) + "预委托状态已经为『" + U(TrimText(GetField(row, pre_field::Status))) + "』！");
      continue;
    }
    if (!SendRow(row)) return false;
    ++c_.model.PreEntrustSendTotal;
    c_.model.ticket.orders.returnWait.Enabled = true;
    c_.model.ticket.orders.returnWait.Tag = 0;
    // Until its answer comes the order is marked 3, which Sendable refuses even with resending
    // allowed, so it can't go out twice. OrderAnswered then replaces the mark with 2 or 1.
    SetPreEntrustStatus('3', static_cast<int>(IntOr(GetField(row, pre_field::No), 0)) - 1);
  }
  return true;
}

void PreEnteredOrders::mnuPreEntrustSingelSendClick() {
  // Both counters start at zero for each run: SendRun only adds to the total, and a leftover count
  // would hide the message below.
  c_.model.PreEntrustSentCount = c_.model.PreEntrustSendTotal = 0;
  std::vector<int> chosen;
  const std::vector<std::string>& rows = Rows().Rows;
  for (int i = 0; i < static_cast<int>(rows.size()); ++i)
    if (TrimText(GetField(rows[i], pre_field::Chosen)) == "1") chosen.push_back(i);
  if (!SendRun(chosen, "选中笔")) return;
  // A total of 0 covers both no chosen row and chosen rows that were all refused.
  if (c_.model.PreEntrustSendTotal > 0) LoadPreEntrustList();
  else
    Box("请选中可以发送的预埋单,勾选\"允许再次发送\"可以发送已经发送过的预埋单", BoxType::Information);
}

void PreEnteredOrders::mnuPreEntrustAllSendClick() {
  if (Rows().Rows.empty()) {
    Box("没有预委托纪录");
    return;
  }
  c_.model.PreEntrustSentCount = c_.model.PreEntrustSendTotal = 0;
  // Takes the rows on display, so orders hidden by the filter are not part of the run; displayed
  // ones that can't be sent each bring a box.
  std::vector<int> all(Rows().Rows.size());
  for (int i = 0; i < static_cast<int>(all.size()); ++i) all[i] = i;
  if (!SendRun(all, "有一笔")) return;
  LoadPreEntrustList();
}

void PreEnteredOrders::mnuPreEntrustSingelRevokeClick() {
  const SessionModel::List& list = Rows();
  if (list.Rows.empty()) return Box("没有预委托纪录");
  if (list.Selected < 0 || list.Selected >= static_cast<int>(list.Rows.size())) return Box("没有选择预委托纪录");
  const std::string row = list.Rows[list.Selected];
  if (TrimText(GetField(row, pre_field::Status)) == G("作废")) return Box("预委托状态已经为『作废』！");
  // Changes the file only and sends nothing to the back end. Unlike the command for all rows, this
  // one also accepts an order already marked as sent.
  SetPreEntrustStatus('3', static_cast<int>(IntOr(GetField(row, pre_field::No), 0)) - 1);
  LoadPreEntrustList();
}

void PreEnteredOrders::mnuPreEntrustAllRevokeClick() {
  const SessionModel::List& list = Rows();
  if (list.Rows.empty()) return Box("没有预委托纪录");
  if (list.Selected < 0 || list.Selected >= static_cast<int>(list.Rows.size())) return Box("没有选择预委托纪录");
  // All changes are collected in one copy of the file and written once at the end; rows whose
  // number has no line are passed over.
  std::vector<std::string> lines = ReadPreEntrustLines(path_);
  bool any = false;
  for (const std::string& row : list.Rows) {
    if (TrimText(GetField(row, pre_field::Status)) != G("未发送")) continue;
    long long at = IntOr(GetField(row, pre_field::No), 0) - 1;
    if (at < 0 || at >= static_cast<long long>(lines.size())) continue;
    SetFieldInPlace(lines[at], "3", pre_field::Status);
    any = true;
  }
  if (!any) return Box("已发送和作废的预埋单不能作废！");
  if (!WritePreEntrustLines(path_, lines)) c_.host.Log("pre-entered orders: the file could not be written");
  LoadPreEntrustList();
}

// Replaces the file line of a displayed row; false when the file has no such line.
bool PreEnteredOrders::RewriteRow(int row, std::vector<std::string>& lines) {
  // Changes just the caller's lines and writes nothing, so btnSelectAllClick can convert many rows
  // and save them in one go.
  const std::string& r = Rows().Rows[row];
  long long at = IntOr(GetField(r, pre_field::No), 0) - 1;
  if (at < 0 || at >= static_cast<long long>(lines.size())) return false;
  lines[at] = PreEntrustLineOf(r);
  return true;
}

void PreEnteredOrders::dxTreeListPreEntrustClick(bool inChooseColumn) {
  SessionModel::List& list = Rows();
  if (list.Rows.empty()) return Box("列表框内没有数据！");
  if (!inChooseColumn || list.Selected < 0 || list.Selected >= static_cast<int>(list.Rows.size())) return;
  std::string& row = list.Rows[list.Selected];
  bool chosen = TrimText(GetField(row, pre_field::Chosen)) == "1";
  // The star is what the user sees, the 0 or 1 in the last field is what sending reads; both must
  // change together. They also go to the file, otherwise the next reload would bring back the old
  // choice.
  SetFieldInPlace(row, G(chosen ? "☆" : "★"), pre_field::Choose);
  SetFieldInPlace(row, chosen ? "0" : "1", pre_field::Chosen);
  std::vector<std::string> lines = ReadPreEntrustLines(path_);
  if (RewriteRow(list.Selected, lines) && !WritePreEntrustLines(path_, lines))
    c_.host.Log("pre-entered orders: the file could not be written");
}

void PreEnteredOrders::btnSelectAllClick() {
  std::string& selectAll = c_.model.ticket.pre.selectAll.Text;
  // The button's text is the state: while it offers to select all, a click chooses the rows and
  // turns the text into the offer to clear them, and the next click does the reverse.
  const bool choose = selectAll == G("全部选中");
  selectAll = G(choose ? "全部清除" : "全部选中");
  const std::string value = choose ? "1" : "0";
  if (SaveSelectAll) SaveSelectAll(value);
  std::vector<std::string> lines = ReadPreEntrustLines(path_);
  SessionModel::List& list = Rows();
  for (int i = 0; i < static_cast<int>(list.Rows.size()); ++i) {
    SetFieldInPlace(list.Rows[i], G(choose ? "★" : "☆"), pre_field::Choose);
    SetFieldInPlace(list.Rows[i], value, pre_field::Chosen);
    RewriteRow(i, lines);
  }
  // Without this test a click with no order file yet would create an empty one.
  if (plat::FileExists(path_) && !WritePreEntrustLines(path_, lines))
    c_.host.Log("pre-entered orders: the file could not be written");
}

void PreEnteredOrders::dxTreeListPreEntrustDblClick(const std::function<bool(PreEntrustModifyDialog&)>& show) {
  SessionModel::List& list = Rows();
  if (list.Rows.empty()) return Box("列表框内没有数据！");
  if (list.Selected < 0 || list.Selected >= static_cast<int>(list.Rows.size())) return;
  if (TrimText(GetField(list.Rows[list.Selected], pre_field::Status)) == G("作废")) return Box("作废的单子不能修改！");
  const int at = list.Selected;
  PreEntrustModifyDialog dialog(c_, list.Rows[at]);
  if (!show || !show(dialog)) return;
  // The list may have been reloaded while the dialog was open: the row is found by its number.
  const std::string number = GetField(dialog.ModifiedRow(0), pre_field::No);
  std::string row = dialog.ModifiedRow(c_.host.TimeOfDay());
  SessionModel::List& now = Rows();
  for (std::string& r : now.Rows)
    if (GetField(r, pre_field::No) == number) r = row;
  std::vector<std::string> lines = ReadPreEntrustLines(path_);
  long long line = IntOr(number, 0) - 1;
  if (line < 0 || line >= static_cast<long long>(lines.size())) return;
  // The row goes back to codes first, as the file never holds the list's words for side,
  // open/close, hedge and status.
  lines[line] = PreEntrustLineOf(row);
  if (!WritePreEntrustLines(path_, lines)) c_.host.Log("pre-entered orders: the file could not be written");
}

// --- the modify dialog ---------------------------------------------------------------------

PreEntrustModifyDialog::PreEntrustModifyDialog(AnswerContext& context, std::string row)
    : c_(context), row_(std::move(row)) {
  auto f = [&](int n) { return TrimText(GetField(row_, n)); };
  Code = f(pre_field::Code);
  // Words that match none of the choices end on the last one, as in ToCode: sell, close today and
  // hedge.
  SideIndex = f(pre_field::Bs) == G("买入") ? 0 : 1;
  const std::string hd = f(pre_field::Hd);
  OpenCloseIndex = hd == G("开仓") ? 0 : hd == G("平仓") ? 1 : 2;
  Price = f(pre_field::Price);
  Amount = f(pre_field::Amount);
  Hedge = f(pre_field::Hedge) != G("投机");
  // Tick and limits of an earlier contract must not be applied to this one. An empty tick also
  // tells PriceButton that the contract hasn't been checked yet.
  for (ControlState* c : {&Model().tick, &Model().upLimit, &Model().downLimit}) c->Text.clear();
  c_.model.OpenDialogs.push_back(TradeDialog::ModifyPreEntered);
}

PreEntrustModifyDialog::~PreEntrustModifyDialog() {
  auto& open = c_.model.OpenDialogs;
  // Takes out one entry, the counterpart of the one the constructor added, and stops there because
  // erase invalidates the iterator.
  for (auto it = open.begin(); it != open.end(); ++it)
    if (*it == TradeDialog::ModifyPreEntered) {
      open.erase(it);
      break;
    }
}

void PreEntrustModifyDialog::Box(std::string_view utf8, BoxType type, Field focus) {
  c_.host.CenteredMessageBox(utf8, type, kButtonsOk);
  if (focus != Field::None) Focused = focus;
}

void PreEntrustModifyDialog::PriceExit() {
  if (TrimText(Code).empty()) return Box("输入非法不能为空！", BoxType::Warning);
  c_.model.CheckedCode = TrimText(Code);
  c_.model.RequestPage = TradeView::PreEntered;
  c_.model.RequestSubPage = TradeView::None;
  SendFollowUp(c_, 5200, CheckContractBody(c_.op, Code));
}

void PreEntrustModifyDialog::PriceButton(bool up) {
  // Asks for the contract's tick when none is known. If it is still empty below, the step counts
  // as 0 and the price keeps its value. With a tick of 0.2, 3000.2 goes up to 3000.4.
  if (Model().tick.Text.empty()) PriceExit();
  double price = 0;
  if (!TryTypedNumber(Price, price)) {
    c_.host.PlaySoundEvent(6);
    return Box("委托价输入非法！", BoxType::Warning);
  }
  double tick = TextToFloat(Model().tick.Text, 0);
  Price = ShortFloatText(up ? price + tick : price - tick);
}

void PreEntrustModifyDialog::AmountButton(bool up) {
  const std::string amount = TrimText(Amount);
  if (amount.empty()) return;
  long long hands = IntOr(amount, -1);
  // A number with a minus sign passes for the up button alone, since down requires more than 0: 1
  // goes down to 0, and 0 is then refused.
  bool number = amount.size() <= 12 && (hands >= 0 || (amount[0] == '-' && IntOr(amount.substr(1), -1) >= 0));
  if (!number || (!up && hands <= 0)) {
    c_.host.PlaySoundEvent(6);
    return Box("委托手数非法！", BoxType::Warning);
  }
  Amount = std::to_string(up ? hands + 1 : hands - 1);
}

void PreEntrustModifyDialog::AmountEnter() {
  const std::string amount = TrimText(Amount);
  // Only warns and changes nothing. 0 passes here and is refused by Confirm.
  if (amount.empty() || amount.size() > 12 || IntOr(amount, -1) < 0) Box("手数输入非法！", BoxType::Information);
}

bool PreEntrustModifyDialog::Confirm() {
  const std::string code = TrimText(Code), amount = TrimText(Amount), price = TrimText(Price);
  if (code.empty()) return Box("代码不能位空！", BoxType::Information, Field::Code), false;
  if (amount.empty() || amount.size() > 12 || IntOr(amount, -1) < 0)
    return Box("手数输入非法！", BoxType::Information, Field::Amount), false;
  if (IntOr(amount, -1) == 0) return Box("手数不能为零！", BoxType::Information, Field::Amount), false;
  std::string& tick = Model().tick.Text;
  // tick is a reference, so the default stays in the model. It equals one ten-thousandth, the unit
  // used below, so the multiple test then lets through any price that isn't below it.
  if (tick.empty()) tick = "0.0001";
  double p = 0;
  // An empty price or 0 skips the number and tick tests. 0 is still held against the limits
  // further down, while an empty price isn't.
  if (!price.empty() && price != "0") {
    // The bound keeps the price times 10000 at or below 1e16, well inside long long.
    if (!TryTypedNumber(price, p) || std::fabs(p) > 1e12) return Box("价格输入非法！", BoxType::Warning, Field::Price), false;
    // Compared in ten-thousandths, so that a price of 3000.2 is a whole number of 0.2 ticks.
    const long long p4 = plat::RoundToIntegerClamped<long long>(p * 10000),
                    t4 = plat::RoundToIntegerClamped<long long>(TextToFloat(tick, 0) * 10000);
    // Negative prices end here too, as they are below any positive tick.
    if (t4 > 0 && p4 < t4)
      return Box("委托价格小于该合约最小价差！\r\n合约" + U(code) + "最小价差：" + U(tick), BoxType::Warning, Field::Price),
             false;
    // t4 is tested first, so the remainder is never taken by zero. With a tick of 0.2, 3000.3 is
    // 30003000 against 2000, leaves 1000 and is refused.
    if (t4 <= 0 || p4 % t4 != 0)
      return Box("委托价格应为该合约最小价差:" + U(tick) + "的整倍数！", BoxType::Warning, Field::Price), false;
  }
  const std::string up = TrimText(Model().upLimit.Text), down = TrimText(Model().downLimit.Text);
  // Without a price there is nothing to hold against the limits.
  if (!up.empty() && !down.empty() && !price.empty()) {
    if (p > TextToFloat(up, 0)) return Box("价格超过涨停价:" + U(up), BoxType::Warning, Field::Price), false;
    if (p < TextToFloat(down, 0)) return Box("价格低于跌停价:" + U(down), BoxType::Warning, Field::Price), false;
  }
  return true;
}

std::string PreEntrustModifyDialog::ModifiedRow(double timeOfDay) const {
  // Starts from the row as it was opened, so number, status, exchange, account and choice are
  // kept; the edited fields and the time are replaced, in the list's words.
  std::vector<std::string> f = Fields13(row_);
  f[pre_field::Code] = Code;
  f[pre_field::Bs] = G(SideIndex == 0 ? "买入" : "卖出");
  f[pre_field::Hd] = G(OpenCloseIndex == 0 ? "开仓" : OpenCloseIndex == 1 ? "平仓" : "平今仓");
  f[pre_field::Price] = TrimText(Price);
  f[pre_field::Amount] = TrimText(Amount);
  f[pre_field::Hedge] = G(Hedge ? "套保" : "投机");
  f[pre_field::Time] = TimeOfDayText(timeOfDay);
  return Join(f);
}

// --- answers -------------------------------------------------------------------------------

void PreEnteredOrders::StatusNamedByAnswer(int number, char status) {
  // An answer to an order still listed in sent_ is left to OrderAnswered. That one erases the
  // entry, so for the same answer this method has to come first.
  if (sent_.count(AnswerSequence())) return;
  SetPreEntrustStatus(status, number - 1);
}

void PreEnteredOrders::OrderAnswered(TFunctionNumber fn) {
  if (fn != 5202) return;
  auto it = sent_.find(AnswerSequence());
  // Answers whose sequence number wasn't recorded by SendRow are not for this list and change
  // nothing.
  if (it == sent_.end()) return;
  int number = it->second;
  // The entry goes with the first answer, so a second one with the same number can't change the
  // status again.
  sent_.erase(it);
  // A refused order was not placed: it may be sent again.
  SetPreEntrustStatus(AnswerOk(c_.op) ? '2' : '1', number - 1);
  LoadPreEntrustList();
}

}  // namespace deltrex
