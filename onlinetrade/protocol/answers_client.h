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

char AnswerErrorFlag(const TROperator& op);
inline bool AnswerOk(const TROperator& op) { return AnswerErrorFlag(op) == '0'; }
// The first row, or the whole body when it holds no CR LF.
std::string FirstAnswerRow(std::string_view body);
// The first word of a combo's selected item, or of its text when none is selected.
std::string SelectedWord(const SessionModel::Control& combo);
// A number from an answer as an int: truncated, held at the int range's ends, 0 for NaN.
int ClampToInt(double x);
// Sends a request at once (the ready flag set first); false when the session refused it.
bool SendNow(AnswerContext& c, TFunctionNumber fn, std::string body);
// True when the request went out from `page`/`sub` and both are still the active pages.
bool AskedFrom(const SessionModel& m, TradeView page, TradeView sub);
// A status line text (UTF-8) through ShowStatus.
void ShowStatusText(SessionModel& m, char kind, std::string text);
// Overwrites a secret's bytes before it is let go.
void WipeText(std::string& secret);

// 5100-5103.
void HandleClientCheckAnswer(AnswerContext& c, TFunctionNumber fn);
void RegisterClientCheckAnswers(AnswerReception& reception, AnswerContext& c);

}  // namespace deltrex
