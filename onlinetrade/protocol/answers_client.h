// Answers to the client checks and password changes (5100-5103), and what every answer family of
// the main window shares: the context it works in, the answer's flag, message and rows, and the
// sends it makes at once. Handlers write the main window's model; no widgets. GUI thread only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "onlinetrade/protocol/answer_reception.h"
#include "onlinetrade/protocol/main_timer.h"
#include "onlinetrade/protocol/session.h"

namespace deltrex {

// What the handlers work on; the program keeps it as long as the reception holds the handlers.
struct AnswerContext {
  TROperator& op;
  SessionModel& model;
  SessionHost& host;
  MainTimerState& state;
  TradeSession& session;
};

char AnswerErrorFlag(const TROperator& op);
inline bool AnswerOk(const TROperator& op) { return AnswerErrorFlag(op) == '0'; }
// The header's message (UTF-8, blanks trimmed).
std::string AnswerMessage(const TROperator& op);
// The rows of a body ended by CR LF; a last part without CR LF is no row.
std::vector<std::string> AnswerRows(std::string_view body);
// The first row, or the whole body when it holds no CR LF.
std::string FirstAnswerRow(std::string_view body);
std::string TrimText(std::string_view text);
// The first blank-separated word.
std::string FirstWord(std::string_view text);
// The first word of a combo's selected item, or of its text when none is selected.
std::string SelectedWord(const SessionModel::Control& combo);
// A number from an answer as an int: truncated, held at the int range's ends, 0 for NaN.
int ClampToInt(double x);
// Operator number, operator password, client number and trading password, each followed by '|'.
std::string RequestPrefix(const TROperator& op);
// Sends a request at once (the ready flag set first); false when the session refused it.
bool SendNow(AnswerContext& c, TFunctionNumber fn, std::string body);
// True when the request went out from `page`/`sub` and both are still the active pages.
bool AskedFrom(const SessionModel& m, std::string_view page, std::string_view sub);
// A status line text (UTF-8) through ShowStatus.
void ShowStatusText(SessionModel& m, char kind, std::string text);

// 5100-5103.
void HandleClientCheckAnswer(AnswerContext& c, TFunctionNumber fn);
void RegisterClientCheckAnswers(AnswerReception& reception, AnswerContext& c);

}  // namespace deltrex
