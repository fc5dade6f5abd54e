// Answers to orders and cancellations (5202, 5203, 5457): one order-log line per answer, success
// or failure, the status line, the lists that show the order and the ticket made ready for the
// next order. A log that cannot be written is reported to the program's log and never stops
// the rest of the handling.
#pragma once

#include "onlinetrade/protocol/answers_client.h"

namespace deltrex {

// "YYYY-MM-DD HH:NN:SS" of a date YYYYMMDD and a time of day (fraction of a day).
std::string OrderLogTime(int yyyymmdd, double timeOfDay);

void HandleOrderAnswer(AnswerContext& c, TFunctionNumber fn);
void RegisterOrderAnswers(AnswerReception& reception, AnswerContext& c);

}  // namespace deltrex
