// The lists of the orders the back end keeps and triggers for the client (stop-loss/take-profit,
// price-triggered, fill-triggered, arbitrage): first and next page queries, the list keys,
// cancelling as a state change to "4", the modify precondition and the cell colours. Rows are
// the GBK texts the conditional answers write into the SessionModel lists. GUI thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "onlinetrade/protocol/answers_system_base.h"
#include "onlinetrade/protocol/session_model.h"

namespace deltrex {

class AgentTicket;

enum class ConditionalKind { Stop, PriceSpring, BusinSpring, Arbitrage };

struct ConditionalKindInfo {
  TradeView page;          // sub-page of the order page
  TFunctionNumber query, stateChange;
  const char* detailCode;  // kind code of the order detail request
  bool suffixOnFirst, suffixOnNext;   // the session suffix ends the page queries
  const char *noRows, *noSelection, *question;   // cancel texts (UTF-8)
  ListRows SessionModel::*rows;
};
const ConditionalKindInfo& KindInfo(ConditionalKind kind);

// The first four fields of every conditional row.
namespace conditional_row {
inline constexpr int Date = 0, Serial = 1, Status = 2, Trigger = 3;
}

// Bodies (GBK, each field followed by '|').
std::string ConditionalQueryBody(const TROperator& op, ConditionalKind kind);
std::string ConditionalNextPageBody(const TROperator& op, ConditionalKind kind, int today, std::string_view lastRow);
std::string ConditionalStateBody(const TROperator& op, std::string_view row);

// The font colour (a TColor, 0x00BBGGRR) of a cell of these lists, or none for the list's own.
std::optional<unsigned> ConditionalCellColor(std::string_view cellGbk, std::string_view statusGbk, bool focused);

class ConditionalLists {
 public:
  explicit ConditionalLists(AnswerContext& context) : c_(context) {}

  static constexpr int kDown = 40, kPageDown = 34, kDelete = 46, kSpace = 32;

  ListRows& Rows(ConditionalKind kind) { return c_.model.*(KindInfo(kind).rows); }
  // First page: the list is emptied by the answer, newest orders first.
  bool Query(ConditionalKind kind);
  // The list's key handler; true when the key was taken.
  bool KeyDown(ConditionalKind kind, int key);
  // Cancel of the selected order after the user agreed; false when nothing was sent.
  bool Cancel(ConditionalKind kind);
  // The selected row when it may still be changed; else the reason is shown and nothing returned.
  std::optional<std::string> ModifiableRow(ConditionalKind kind);

  // The order detail command (5430 for the selected row); connected by the main window.
  std::function<void(ConditionalKind)> OnOrderDetail;

 private:
  bool Send(TFunctionNumber fn, std::string body);
  int Box(std::string_view utf8, unsigned buttons = kButtonsOk);

  AnswerContext& c_;
};

// The detail command of the four lists is the agent ticket's order detail: 5430 with the kind's
// code under the selected row's date and serial. Keeps a key lookup the ticket already has.
void ConnectOrderDetail(ConditionalLists& lists, AgentTicket& ticket);

}  // namespace deltrex
