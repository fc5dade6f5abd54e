// What the answer handlers of the agent, conditional, system and bill families share: the rows
// of a main-window list or combo as the pages show them, the answer's rows, the paged refresh of
// a list, the follow-up request and the status texts derived from order amounts.
// Rows are GBK; status and label texts are UTF-8.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "onlinetrade/protocol/new_function.h"
#include "onlinetrade/protocol/row_list.h"
#include "onlinetrade/protocol/trade_defs.h"

namespace deltrex {

struct SessionModel;
struct MainTimerState;
class SessionHost;
class TradeSession;

// A list of the main window as its row texts. `Tag` 0 makes the next list answer a first page
// (the rows are replaced); the sender of a further page sets it.
struct ListRows {
  RowList Lines;
  int Tag = 0;
  int ItemIndex = -1;
  bool ScrolledToEnd = false;   // false: the top rows show
};

// A combo box: its items (GBK, "number name") and the selected one.
struct ComboItems {
  StringList Items;
  int ItemIndex = -1;
  bool Contains(std::string_view item) const;
  void AddUnique(std::string item);
};

// What a handler of these families works on; the program owns every part.
struct AnswerContext {
  TROperator& op;
  SessionModel& model;
  SessionHost& host;
  MainTimerState& state;
  TradeSession& session;
};

bool AnswerFailed(const TROperator& op);
// The back end's message of the answer (UTF-8, trimmed).
std::string AnswerMessage(const TROperator& op);
// The rows of an answer body: each ended by CR LF (a last row without one is not a row).
StringList AnswerRows(std::string_view body);
// Standard request prefix: operator number, operator password, client number, trading password.
std::string RequestPrefix(const TROperator& op);
// Sends a follow-up request with the ready flag set; false when the session refused it.
bool SendFollowUp(AnswerContext& c, TFunctionNumber function, std::string body);
// "YYYY-MM-DD HH:NN:SS" of a date YYYYMMDD and a time of day (fraction of a day).
std::string LogTimeStamp(int yyyymmdd, double timeOfDay);

// Paged refresh: a first page (Tag 0) empties the list; End selects the remembered row (row 0
// past the end), shows the top (first page) or the last rows (further page) and clears the Tag.
bool BeginPagedRefresh(ListRows& list);
void EndPagedRefresh(ListRows& list, bool firstPage);

std::string GbkText(std::string_view utf8);
// The fields, each followed by '|'.
std::string FieldsRow(std::initializer_list<std::string_view> fields);
std::string TrimText(std::string_view text);
// The first blank-separated word, trimmed.
std::string FirstWord(std::string_view text);
// A number the whole text spells (blanks around allowed), else def.
long long IntOr(std::string_view text, long long def);
// The text of a number as the pages write floats: at most 15 significant digits, no trailing zeros.
std::string ShortFloatText(double x);
// "已成", "部成", "已撤", "部撤" or "未报" (GBK) from the amount, filled and cancelled lots;
// empty when the filled field is empty.
std::string AmountStatusText(std::string_view amount, std::string_view filled, std::string_view cancelled);

}  // namespace deltrex
