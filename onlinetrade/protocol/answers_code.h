// Answers to the contract and price checks of the tickets and order dialogs (5200, 5201, 5455):
// the asking ticket gets funds, limits, prices and lot limits, its code in the exchange's letter
// case, and a field to check again when the back end refused. A dialog takes an answer only
// while the model lists it as open; its controls are its model's fields.
#pragma once

#include "onlinetrade/protocol/answers_client.h"

namespace deltrex {

void HandleCodeCheckAnswer(AnswerContext& c, TFunctionNumber fn);
void RegisterCodeCheckAnswers(AnswerReception& reception, AnswerContext& c);

}  // namespace deltrex
