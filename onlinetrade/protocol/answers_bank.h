// Answers of the bank-futures transfer page and the reserved withdrawal page (5401-5405,
// 5501-5505): bank combos and tables, the transfer and its journal, withdrawal limits, kept
// funds, and the reservation list with its boxes.
#pragma once

#include "onlinetrade/protocol/answers_client.h"

namespace deltrex {

// The journal's business text (GBK); a code no table knows shows as it stands.
std::string BankBusinessText(std::string_view code);

void HandleBankAnswer(AnswerContext& c, TFunctionNumber fn);
void RegisterBankAnswers(AnswerReception& reception, AnswerContext& c);

}  // namespace deltrex
