/*
 * Builds the requests of the four trigger-order lists and handles their keys, cancels and cell
 * colours. The kKinds table holds the request numbers, texts and row list of each kind, and the
 * functions reach it through KindInfo. Query and KeyDown ask for pages and set the list's Tag,
 * Cancel turns the selected row into a state change, and ModifiableRow decides whether a row may
 * still be edited. Rows are GBK while the literals here are UTF-8, so status words pass through
 * G() before they are compared.
 */
#include "onlinetrade/entrust/conditional_lists.h"

#include "onlinetrade/entrust/agent_orders.h"
#include "onlinetrade/protocol/packet_header.h"
#include "onlinetrade/protocol/session.h"
#include "platform/text.h"

namespace deltrex {
namespace {

std::string G(std::string_view utf8) { return plat::Utf8ToGbk(utf8); }

// KindInfo indexes this table with the enum value, so the entries must stay in the order of
// ConditionalKind.
constexpr ConditionalKindInfo kKinds[] = {
    {TradeView::StopOrders, 5439, 5441, "2", true, false, "没有止损止盈委托记录！",
     "没有选择止损止盈委托记录！", "是否真的要撤消该止损止盈委托？", &SessionModel::stopOrderRows},
    {TradeView::PriceTrigger, 5445, 5444, "3", true, true, "没有行情触发委托记录！",
     "没有选择行情触发委托记录！", "是否真的要撤消该行情触发委托？", &SessionModel::priceTriggerRows},
    {TradeView::FillTrigger, 5449, 5448, "4", false, false, "没有委托记录！",
     "没有选择委托记录！", "是否真的要撤消该触发委托？", &SessionModel::fillTriggerRows},
    {TradeView::Arbitrage, 5453, 5452, "5", false, false, "没有委托记录！",
     "没有选择委托记录！", "是否真的要撤消该触发委托？", &SessionModel::arbitrageRows},
};

bool HasSelection(const ListRows& list) {
  return list.ItemIndex >= 0 && list.ItemIndex < static_cast<int>(list.Lines.size());
}

}  // namespace

const ConditionalKindInfo& KindInfo(ConditionalKind kind) { return kKinds[static_cast<int>(kind)]; }

std::string ConditionalQueryBody(const TROperator& op, ConditionalKind kind) {
  std::string body = RequestPrefix(op) + FieldsRow({"19900101", "29900101", "99999999", "2"});
  // The suffix depends on kind and page: stop orders carry it on the first page only, price
  // triggers on both, the other two kinds on neither.
  if (KindInfo(kind).suffixOnFirst) body += FieldsRow({op.PasswordChangeTail});
  return body;
}

// The date and serial of lastRow mark where the next page continues, so it has to be the last row
// already in the list.
std::string ConditionalNextPageBody(const TROperator& op, ConditionalKind kind, int today, std::string_view lastRow) {
  std::string body = RequestPrefix(op) + FieldsRow({std::to_string(today), GetField(lastRow, conditional_row::Date),
                                                    GetField(lastRow, conditional_row::Serial), "2"});
  if (KindInfo(kind).suffixOnNext) body += FieldsRow({op.PasswordChangeTail});
  return body;
}

std::string ConditionalStateBody(const TROperator& op, std::string_view row) {
  return RequestPrefix(op) +
         FieldsRow({GetField(row, conditional_row::Date), GetField(row, conditional_row::Serial), "4"}) + "\r\n";
}

// The order of the tests decides: a row whose status is "取消" is red in each column, even in a cell
// reading "买入". Red sits in the low byte, so 0x0000FF is red and 0xFF0000 is blue.
std::optional<unsigned> ConditionalCellColor(std::string_view cellGbk, std::string_view statusGbk, bool focused) {
  if (focused) return std::nullopt;
  const std::string status = TrimText(statusGbk);
  if (status == G("取消")) return 0x0000FFu;
  if (status == G("结束")) return 0x000080u;
  const std::string cell = TrimText(cellGbk);
  if (cell == G("买入")) return 0x008000u;
  if (cell == G("卖出")) return 0xFF0000u;
  if (cell == G("开仓")) return 0x008080u;
  if (cell == G("平仓") || cell == G("平今仓")) return 0x800000u;
  return std::nullopt;
}

bool ConditionalLists::Send(TFunctionNumber fn, std::string body) { return SendFollowUp(c_, fn, std::move(body)); }

int ConditionalLists::Box(std::string_view utf8, unsigned buttons) {
  return c_.host.CenteredMessageBox(utf8, BoxType::Information, buttons);
}

bool ConditionalLists::Query(ConditionalKind kind) {
  Rows(kind).Tag = 0;
  return Send(KindInfo(kind).query, ConditionalQueryBody(c_.op, kind));
}

bool ConditionalLists::KeyDown(ConditionalKind kind, int key) {
  ListRows& list = Rows(kind);
  if (!HasSelection(list)) return false;
  if (key == kDown || key == kPageDown) {
    // Paging starts only from the last row: with 20 rows, Down at index 18 is left to the list and
    // at index 19 asks for more.
    if (list.ItemIndex != static_cast<int>(list.Lines.size()) - 1) return false;
    // Query leaves 0 here for a first page; 10 marks a following page and is set before the
    // request goes out.
    list.Tag = 10;
    const int day = TradingDay(c_.op, c_.host.Today());
    Send(KindInfo(kind).query, ConditionalNextPageBody(c_.op, kind, day, list.Lines.back()));
    return true;
  }
  if (key == kDelete) {
    // Delete counts as taken even when PasswordKind blocks the cancel.
    if (c_.op.PasswordKind == 1) Cancel(kind);
    return true;
  }
  if (key == kSpace) {
    if (OnOrderDetail) OnOrderDetail(kind);
    return true;
  }
  return false;
}

bool ConditionalLists::Cancel(ConditionalKind kind) {
  const ConditionalKindInfo& info = KindInfo(kind);
  const ListRows& list = Rows(kind);
  if (list.Lines.empty()) return Box(info.noRows), false;
  if (!HasSelection(list)) return Box(info.noSelection), false;
  // A copy, so the request still names the order the user was asked about if the list changes
  // while the question is open.
  const std::string row = list.Lines[list.ItemIndex];
  const std::string status = TrimText(GetField(row, conditional_row::Status));
  if (status == G("异常")) return Box("该状态无须再撤消！"), false;
  if (status == G("已成") || status == G("部撤") || status == G("已撤")) return Box("该状态不允许撤消！"), false;
  if (Box(info.question, kButtonsYesNo) != kAnswerYes) return false;
  return Send(info.stateChange, ConditionalStateBody(c_.op, row));
}

std::optional<std::string> ConditionalLists::ModifiableRow(ConditionalKind kind) {
  const ListRows& list = Rows(kind);
  if (list.Lines.empty()) return Box("没有记录！"), std::nullopt;
  if (!HasSelection(list)) return Box("没有选择记录！"), std::nullopt;
  const std::string& row = list.Lines[list.ItemIndex];
  const char* verb = kind == ConditionalKind::Arbitrage ? "取消" : "修改";
  // Both conditions must hold: the trigger field reads "未触发" and the status reads "运行中". The first
  // one that fails picks the message.
  if (TrimText(GetField(row, conditional_row::Trigger)) != G("未触发"))
    return Box(std::string("该委托已经触发,不能") + verb + "！"), std::nullopt;
  const std::string status = TrimText(GetField(row, conditional_row::Status));
  if (status != G("运行中"))
    return Box("该委托状态已经『" + plat::GbkToUtf8(status) + "』,不能" + verb + "！"), std::nullopt;
  return row;
}

void ConnectOrderDetail(ConditionalLists& lists, AgentTicket& ticket) {
  // The ticket is captured by reference, so it must outlive the callback stored in lists.
  lists.OnOrderDetail = [&ticket](ConditionalKind) { ticket.mnuCombineEntrustDetailClick(); };
  // The earlier lookup is moved into the new one and still answers for pages outside kKinds; a
  // page found in kKinds never reaches it.
  auto previous = std::move(ticket.DetailKeyOf);
  ticket.DetailKeyOf = [previous](TradeView page, const std::string& row, std::string& date,
                                  std::string& serial) {
    for (const ConditionalKindInfo& info : kKinds) {
      if (page != info.page) continue;
      date = TrimText(GetField(row, conditional_row::Date));
      serial = TrimText(GetField(row, conditional_row::Serial));
      return !date.empty() && !serial.empty();
    }
    return previous && previous(page, row, date, serial);
  };
}

}  // namespace deltrex
