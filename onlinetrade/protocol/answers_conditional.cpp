/*
 * Turns the back end's answers about conditional orders, stop-loss defaults and the batch list
 * into list rows and status texts in the session model. An accepted add or change stores its
 * message in SecondStatus, raises a flag and queries the list anew; the list answer that follows
 * refills the rows, clears the flag and shows the message. Tables say which answer field goes into
 * which column and how its code is worded. List rows carry GBK text while status texts are UTF-8,
 * so field values are converted on their way into a status.
 */
#include "onlinetrade/protocol/answers_conditional.h"

#include <cmath>

#include "onlinetrade/protocol/main_timer.h"
#include "platform/checked_number.h"
#include "platform/text.h"

namespace deltrex {
namespace {

// How a list column comes from an answer field.
enum class Code { Plain, Status, Trigger, OpenClose, BuySell, BuySell2, PriceKind, Compare, OrderPrice, Arbitrage };
struct Column {
  int field;
  Code code = Code::Plain;
};
using Layout = std::vector<Column>;

// Codes count from 1 and must be a single character, so "02" is not taken for 2. An empty entry
// holds the place of a code without a text: in the open/close list "2" gives " 平仓", while "3"
// meets the empty entry and falls to other, as "0" and "5" do.
std::string Pick(std::string_view code, std::initializer_list<const char*> texts, const char* other = "未知") {
  long long n = IntOr(code, 0);
  if (code.size() == 1 && n >= 1 && n <= static_cast<long long>(texts.size()) && texts.begin()[n - 1][0])
    return GbkText(texts.begin()[n - 1]);
  return GbkText(other);
}

// A number too big for any integer shows as it came: its integer part is itself.
std::string IntegerPartText(std::string_view field) {
  const double v = TextToFloat(field, 0);
  if (const auto n = plat::FloatToInteger<long long>(v)) return std::to_string(*n);
  return TrimText(field);
}

std::string CodeText(Code code, std::string_view v) {
  switch (code) {
    case Code::Plain:
      return std::string(v);
    case Code::Status:
      return KeptOrderStatusText(v);
    case Code::Trigger:
      return KeptTriggerStatusText(v);
    case Code::OpenClose:
      return Pick(v, {"开仓", " 平仓", "", " 平今仓"});
    case Code::BuySell:
      return Pick(v, {"买入", " 卖出"});
    case Code::BuySell2:
      return Pick(v, {"买入", "  卖出"});
    case Code::PriceKind:
      return Pick(v, {"最新价", "买入价", "卖出价"});
    case Code::Compare:
      return Pick(v, {">=", "<=", "=", ">", "<"});
    case Code::OrderPrice:
      return Pick(v, {"限价", "最新价", "买入价", "卖出价"});
    case Code::Arbitrage:
      return Pick(v, {"基差缩小套利", "  基差扩大套利"});
  }
  return {};
}

const Layout& LayoutOf(TFunctionNumber fn) {
  using C = Code;
  // The order of the entries is the order of the columns and need not follow the field numbers:
  // here field 7, buy or sell, stands before field 6, open or close.
  static const Layout stop = {{1}, {2}, {3, C::Status}, {4, C::Trigger}, {5}, {7, C::BuySell}, {6, C::OpenClose},
                              {8}, {9}, {11}, {12}, {22}, {13}, {17}, {14}, {15}, {16}, {18}, {19}, {20}, {21}, {10}};
  static const Layout price = {{1}, {2}, {3, C::Status}, {4, C::Trigger}, {5}, {7, C::BuySell}, {6, C::OpenClose},
                               {8}, {10, C::PriceKind}, {11, C::Compare}, {12}, {13}, {14, C::OrderPrice}, {15}, {16},
                               {18}, {17}, {9}};
  static const Layout fill = {{1}, {2}, {3, C::Status}, {4, C::Trigger}, {5}, {7, C::BuySell}, {6, C::OpenClose},
                              {8}, {9}, {12}, {13}, {14}, {16, C::BuySell}, {15, C::OpenClose}, {17}, {20}, {22},
                              {19, C::OrderPrice}, {21}, {10}, {18}};
  static const Layout arbitrage = {{1}, {2}, {3, C::Status}, {4, C::Trigger}, {23, C::OpenClose},
                                   {24, C::Arbitrage}, {5}, {6, C::BuySell}, {7}, {11}, {12}, {13, C::BuySell2},
                                   {14}, {18}, {19}, {20}, {22}, {23}, {10}, {17}, {8}, {15}, {21}, {9}, {16}};
  switch (fn) {
    case 5439:
      return stop;
    case 5445:
      return price;
    case 5449:
      return fill;
    default:
      return arbitrage;
  }
}

// One accepted add, change or status change: its message, the answer field with the number that
// ends the message, the flag to raise and the query to send. The number is in field 1 for a new
// order and in field 2 for a change to an existing one.
struct AddAnswer {
  TFunctionNumber fn;
  const char* text;
  int field;
  int SessionModel::*tag;
  void (ConditionalPages::*query)();
};

const AddAnswer* AddAnswerOf(TFunctionNumber fn) {
  using P = ConditionalPages;
  static const AddAnswer table[] = {
      {5438, "止损止盈委托成功，组合流水号：", 1, &SessionModel::stopAddAwaited, &P::QueryStopOrders},
      {5440, "修改止损止盈委托成功，组合流水号：", 2, &SessionModel::stopAddAwaited, &P::QueryStopOrders},
      {5441, "修改止损止盈委托状态成功，组合流水号：", 2, &SessionModel::stopAddAwaited, &P::QueryStopOrders},
      {5442, "行情触发委托成功，组合流水号：", 1, &SessionModel::priceTriggerAddAwaited,
       &P::QueryPriceTriggerOrders},
      {5443, "行情触发委托修改成功，组合流水号：", 2, &SessionModel::priceTriggerAddAwaited,
       &P::QueryPriceTriggerOrders},
      {5444, "修改行情触发委托状态成功，组合流水号：", 2, &SessionModel::priceTriggerAddAwaited,
       &P::QueryPriceTriggerOrders},
      {5446, "成交触发委托成功，组合流水号：", 1, &SessionModel::fillTriggerAddAwaited,
       &P::QueryFillTriggerOrders},
      {5447, "成交触发委托修改成功，组合流水号：", 2, &SessionModel::fillTriggerAddAwaited,
       &P::QueryFillTriggerOrders},
      {5448, "成交触发委托修改成功，组合流水号：", 2, &SessionModel::fillTriggerAddAwaited,
       &P::QueryFillTriggerOrders},
      {5450, "套利委托成功，组合流水号：", 1, &SessionModel::arbitrageAddAwaited, &P::QueryArbitrageOrders},
      {5451, "套利委托修改成功，组合流水号：", 2, &SessionModel::arbitrageAddAwaited, &P::QueryArbitrageOrders},
      {5452, "套利委托修改成功，组合流水号：", 2, &SessionModel::arbitrageAddAwaited, &P::QueryArbitrageOrders},
  };
  for (const AddAnswer& a : table)
    if (a.fn == fn) return &a;
  return nullptr;
}

}  // namespace

std::string KeptOrderStatusText(std::string_view code) {
  static const char* t[] = {"运行中", "已成", "部撤", "已撤", "异常"};
  long long n = IntOr(code, 0);
  return code.size() == 1 && n >= 1 && n <= 5 ? GbkText(t[n - 1]) : std::string(code);
}

std::string KeptTriggerStatusText(std::string_view code) {
  static const char* t[] = {"未触发", "部分触发", "全部触发", "未知"};
  long long n = IntOr(code, 0);
  return code.size() == 1 && n >= 1 && n <= 4 ? GbkText(t[n - 1]) : std::string(code);
}

// The handler keeps a pointer to this object, so the object must live as long as the reception can
// call it.
void ConditionalAnswers::Register(AnswerReception& reception) {
  reception.SetHandler(AnswerFamily::Conditional, [this](TFunctionNumber fn) { Handle(fn); });
}

void ConditionalAnswers::Handle(TFunctionNumber fn) {
  if (AnswerFailed(c_.op)) return;
  SessionModel& m = c_.model;
  const StringList rows = AnswerRows(c_.op.AnswerBody);
  if (const AddAnswer* a = AddAnswerOf(fn)) {
    if (rows.empty()) return;
    // Kept for now, not shown: the list answer shows it once the rows are there. Message and flag
    // must both be in place before the query goes out, since that answer looks at both.
    m.SecondStatus = {'2', a->text + plat::GbkToUtf8(GetField(rows[0], a->field))};
    m.*(a->tag) = 1;
    (pages_.*(a->query))();
    return;
  }
  if (fn >= 5435 && fn <= 5437) return StopDefaults(fn, rows);
  ListRows* list = nullptr;
  int* tag = nullptr;
  switch (fn) {
    case 5439:
      list = &m.stopOrderRows, tag = &m.stopAddAwaited;
      break;
    case 5445:
      list = &m.priceTriggerRows, tag = &m.priceTriggerAddAwaited;
      break;
    case 5449:
      list = &m.fillTriggerRows, tag = &m.fillTriggerAddAwaited;
      break;
    case 5453:
      list = &m.arbitrageRows, tag = &m.arbitrageAddAwaited;
      break;
    case 5458:
      list = &m.batchOrderRows, tag = &m.batchSendAwaited;
      break;
    default:
      return;
  }
  // Every list answer replaces a first page, the batch list's too: rows are never listed twice.
  const bool first = BeginPagedRefresh(*list);
  for (const std::string& r : rows) {
    auto f = [&](int n) { return GetField(r, n); };
    if (fn == 5458) {
      // The batch list has no layout because its status comes from fields 8, 9 and 10 together,
      // which a single Column cannot express. With batchCancellableOnly set, rows in none of the
      // three named states are dropped.
      const std::string status = AmountStatusText(f(8), f(9), f(10));
      if (m.batchCancellableOnly && status != GbkText("未报") && status != GbkText("部撤") && status != GbkText("部成"))
        continue;
      list->Lines.push_back(FieldsRow({f(1), f(3), CodeText(Code::BuySell, f(5)), CodeText(Code::OpenClose, f(4)),
                                 IntegerPartText(f(7)), f(8),
                                 GbkText(f(6) == "1" ? "投机" : "套保"), status}));
      continue;
    }
    std::string line;
    // Each column ends with '|', the last one too, so an empty field keeps its place. A stop order
    // with "A", "B" and "2" in fields 1 to 3 starts as "A|B|已成|".
    for (const Column& col : LayoutOf(fn)) (line += CodeText(col.code, f(col.field))) += '|';
    list->Lines.push_back(std::move(line));
  }
  EndPagedRefresh(*list, first);
  // The flag says that a message is waiting. Clearing it makes the message appear once; a later
  // refresh of the same list leaves the status line alone.
  if (*tag == 1) {
    *tag = 0;
    ShowStatus(m, m.SecondStatus);
  }
  if (fn == 5458) list->ScrolledToEnd = false;
  if (fn == 5439) pages_.ShowStopOrderDetail();
}

// Callers must be done with the editors first, since the code is emptied and the three numbers go
// back to 1. The chosen entry becomes the first, or -1 when there are no codes.
void ConditionalAnswers::ResetStopEditors() {
  SessionModel& m = c_.model;
  m.stopDefaults.editable = false;
  m.stopDefaults.addCaption = "增加";
  m.stopDefaults.modifyCaption = "修改";
  m.dialogs.stopDefaultsCode.Text.clear();
  m.stopDefaults.amount = m.stopDefaults.lossTicks = m.stopDefaults.profitTicks = 1;
  m.stopDefaults.codes.ItemIndex = m.stopDefaults.codes.Items.empty() ? -1 : 0;
}

// 5437 brings the whole list, 5435 confirms a saved entry and 5436 a deleted one. The last two
// change only the matching row instead of asking for the list again.
void ConditionalAnswers::StopDefaults(TFunctionNumber fn, const StringList& rows) {
  SessionModel& m = c_.model;
  ListRows& list = m.stopCodeRows;
  if (fn == 5437) {
    // The defaults are listed afresh: a repeated query lists each code once.
    list.Lines.clear();
    for (const std::string& r : rows)
      list.Lines.push_back(FieldsRow({GetField(r, 1), GetField(r, 2), GetField(r, 3), GetField(r, 5), GetField(r, 9)}));
    if (list.ItemIndex >= static_cast<int>(list.Lines.size())) list.ItemIndex = list.Lines.empty() ? -1 : 0;
    c_.state.EntrustDetailRows.clear();
    pages_.ShowStopDefaults();
    return;
  }
  if (rows.empty()) return;
  const std::string code = GetField(rows[0], 1);
  // Negative when the code is not listed: a saved entry is then added at the end, and a deletion
  // removes nothing.
  int at = FindRowByField(list.Lines, 0, '|', code);
  if (fn == 5435) {
    ShowStatus(m, {'2', "维护止损止盈参数成功"});
    const ComboItems& cb = m.stopDefaults.codes;
    const std::string def =
        cb.ItemIndex >= 0 && cb.ItemIndex < static_cast<int>(cb.Items.size()) ? FirstWord(cb.Items[cb.ItemIndex]) : "";
    // The row is built from the editors, not from the answer, so ResetStopEditors may run only
    // afterwards.
    std::string row =
        FieldsRow({m.dialogs.stopDefaultsCode.Text, def, std::to_string(m.stopDefaults.amount),
                   std::to_string(m.stopDefaults.lossTicks), std::to_string(m.stopDefaults.profitTicks)});
    if (at >= 0) {
      list.Lines[at] = std::move(row);
      list.ItemIndex = at;
    } else {
      list.Lines.push_back(std::move(row));
      list.ItemIndex = static_cast<int>(list.Lines.size()) - 1;
      list.ScrolledToEnd = true;
    }
  } else {
    ShowStatus(m, {'2', "删除止损止盈参数成功"});
    if (at >= 0) list.Lines.erase(list.Lines.begin() + at);
    // With three rows and the last one chosen, index 2, a deletion leaves two rows and moves the
    // choice to 1. Deleting the sole row gives -1, no choice.
    if (list.ItemIndex >= static_cast<int>(list.Lines.size())) list.ItemIndex = static_cast<int>(list.Lines.size()) - 1;
  }
  ResetStopEditors();
  pages_.ShowStopDefaults();
}

}  // namespace deltrex
