/*
 * Answer handlers draw on these helpers to cut a body into rows, send a follow-up request, turn
 * numbers and times into text and refresh a list that arrives in pages. They keep no state of
 * their own: the operator record, list or combo passed in carries it. BeginPagedRefresh goes
 * before the new rows are added, and its result goes to EndPagedRefresh afterwards, which needs it
 * to choose between the top and the end of the list.
 */
#include "onlinetrade/protocol/answers_system_base.h"

#include <cmath>
#include <cstdio>

#include "onlinetrade/protocol/packet_header.h"
#include "onlinetrade/protocol/session.h"
#include "platform/text.h"

namespace deltrex {

bool ComboItems::Contains(std::string_view item) const {
  for (const std::string& i : Items)
    if (i == item) return true;
  return false;
}

void ComboItems::AddUnique(std::string item) {
  if (!Contains(item)) Items.push_back(std::move(item));
}

bool AnswerFailed(const TROperator& op) { return op.AnswerHeader[hdr::ErrorFlag] != '0'; }

std::string AnswerMessage(const TROperator& op) {
  return TrimText(plat::GbkToUtf8(HeaderField(op.AnswerHeader, hdr::Message, 32)));
}

StringList AnswerRows(std::string_view body) {
  StringList rows;
  for (std::size_t end = body.find("\r\n"); end != std::string_view::npos; end = body.find("\r\n")) {
    // "a\r\nb\r\nc" gives the rows "a" and "b": the unended "c" is dropped, while an empty line
    // between two breaks stays as an empty row.
    rows.emplace_back(body.substr(0, end));
    body.remove_prefix(end + 2);
  }
  return rows;
}

std::string RequestPrefix(const TROperator& op) {
  return std::to_string(op.OperatorNo) + '|' + op.OperatorPassword + '|' + std::to_string(op.ClientNo) + '|' +
         op.TradePassword + '|';
}

bool SendFollowUp(AnswerContext& c, TFunctionNumber function, std::string body) {
  SetRequestFunction(c.op, function);
  c.op.RequestBody = std::move(body);
  c.op.ReadyToSend = true;
  return c.session.SendRequest();
}

std::string LogTimeStamp(int yyyymmdd, double timeOfDay) {
  // Rounding to milliseconds first keeps a fraction that lies a hair under a whole second from
  // showing the second before it.
  long long ms = std::llround(timeOfDay * 86400000.0);
  int s = static_cast<int>(ms / 1000 % 86400);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", yyyymmdd / 10000, yyyymmdd / 100 % 100,
                yyyymmdd % 100, s / 3600, s / 60 % 60, s % 60);
  return buf;
}

bool BeginPagedRefresh(ListRows& list) {
  bool first = list.Tag == 0;
  if (first) list.Lines.clear();
  return first;
}

void EndPagedRefresh(ListRows& list, bool firstPage) {
  if (!list.Lines.empty()) {
    if (list.ItemIndex < 0 || list.ItemIndex >= static_cast<int>(list.Lines.size())) list.ItemIndex = 0;
    list.ScrolledToEnd = !firstPage;
  } else {
    list.ItemIndex = -1;
  }
  list.Tag = 0;
}

std::string GbkText(std::string_view utf8) { return plat::Utf8ToGbk(utf8); }

std::string FieldsRow(std::initializer_list<std::string_view> fields) {
  std::string out;
  for (std::string_view f : fields) (out += f) += '|';
  return out;
}

std::string TrimText(std::string_view text) { return std::string(plat::Trim(text)); }

std::string FirstWord(std::string_view text) {
  std::string t = TrimText(text);
  return t.substr(0, t.find(' '));
}

long long IntOr(std::string_view text, long long def) {
  std::string t = TrimText(text);
  // At most 18 characters pass, so the value fits a long long and std::stoll below cannot throw
  // for overflow.
  if (t.empty() || t.size() > 18) return def;
  std::size_t i = t[0] == '-' || t[0] == '+' ? 1 : 0;
  if (i == t.size()) return def;
  for (std::size_t k = i; k < t.size(); ++k)
    if (t[k] < '0' || t[k] > '9') return def;
  return std::stoll(t);
}

std::string ShortFloatText(double x) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15g", x);
  return buf;
}

std::string AmountStatusText(std::string_view amount, std::string_view filled, std::string_view cancelled) {
  if (filled.empty()) return {};
  double a = TextToFloat(amount, 0), f = TextToFloat(filled, 0), c = TextToFloat(cancelled, 0);
  // The order of the tests decides: of 5 lots, 2 filled and 3 cancelled give "部成", because the
  // filled lots are tested before the cancelled ones.
  if (f == a) return GbkText("已成");
  if (f > 0) return GbkText("部成");
  if (c == a) return GbkText("已撤");
  if (c > 0) return GbkText("部撤");
  return GbkText("未报");
}

}  // namespace deltrex
