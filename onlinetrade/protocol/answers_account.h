// Answers to the account queries (5300-5304): funds labels and ratios, the order, fill, holding
// and fund-journal lists, the cancel-and-replace jobs' statuses, and the paged list refresh that
// every list answer uses.
#pragma once

#include <functional>

#include "onlinetrade/protocol/answers_client.h"

namespace deltrex {

// Rows of a list answer: the first page (Tag 0) replaces the rows, a further page appends and
// scrolls to the end; the selection is kept where it still exists. `add` adds the rows.
void PagedRefresh(SessionModel::List& list, const std::function<void()>& add);

// Code texts (GBK); a code no table knows shows as it stands.
std::string TicketOpenCloseText(std::string_view code);
std::string TicketBuySellText(std::string_view code);
std::string QueryOpenCloseText(std::string_view code);
std::string QueryBuySellText(std::string_view code);
std::string QueryHedgeText(std::string_view code);
// "未知委托" for a source no table knows.
std::string OrderSourceText(std::string_view code);
// Filled value / filled lots / multiplier to four decimals, "0.00" formatted; 0 without fills.
std::string AverageFillPrice(std::string_view filledValue, std::string_view filledLots, std::string_view multiplier);

void HandleAccountAnswer(AnswerContext& c, TFunctionNumber fn);
void RegisterAccountAnswers(AnswerReception& reception, AnswerContext& c);

}  // namespace deltrex
