// Pushed returns ("2006" type '3' records, ','-separated, GBK) applied to the main window: the
// returns list's text, the order's row of the ticket's or the agent's order list, and the closing
// order prefilled after an opening fill. A datagram is outside input: each fill counts once (by
// its fill number), filled hands never pass the ordered hands, and the closing ticket is filled
// only after the back end's order list shows the fill. GUI thread only.
#pragma once

#include <deque>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "onlinetrade/entrust/normal_ticket.h"
#include "onlinetrade/protocol/answers_system_base.h"
#include "onlinetrade/protocol/new_function.h"
#include "onlinetrade/protocol/udp_returns.h"

namespace deltrex {

// The returns list's text of a record (GBK); empty for a status without one.
std::string ReturnDisplayText(std::string_view recordGbk);

class ReturnsApply {
 public:
  // The ticket, when given, rebuilds its open/close list for a Shanghai contract it is filled with.
  explicit ReturnsApply(AnswerContext& context, NormalTicket* ticket = nullptr);

  static constexpr TradeView kNormalPage = TradeView::NormalTicket;
  static constexpr TradeView kAgentPage = TradeView::AgentTicket;
  static constexpr std::size_t kMaxWaitingPrefills = 32;

  // chkOpenAutoFitDropParmeter, copied in by the settings page.
  bool PrefillCloseOption = false;

  // TfrmMain.ProcessRealBackRecord: the returns-list text (GBK) of one record.
  std::string ProcessRealBackRecord(std::string_view recordGbk, bool ticketShown);
  // Applies the remembered last return again (the order list now shows its order).
  void UpdateEntrustRow(TradeView page);
  // TfrmMain.UpdateEntrustRow; false when the row is missing or its numbers do not read.
  bool UpdateEntrustRow(std::string_view entrustNo, std::string_view hands, TradeView page, char status);

  // An older back end's type '1' fill of an opening order, which names no order: kept like a type
  // '3' fill until the ticket's order query shows an opening order of that contract and side filled.
  void KeepClosePrefill(const ClosePrefill& p);
  // The back end's rows (GBK, order answer layout) of a ticket order query: confirms the waiting
  // closing prefills whose fill the rows show.
  void OrderListAnswered(const StringList& answerRows);
  // The rows of any order query the back end answered: their orders are known from now on.
  void OrdersListed(const StringList& answerRows);

  // Whether an order list on screen holds the order, or a back end's order list of this session
  // named it.
  bool KnowsOrder(std::string_view entrustNo) const;
  // Run after each order list the back end sends.
  std::function<void()> OnOrdersListed;

  char LastStatus() const { return lastStatus_; }
  const std::string& LastEntrustNo() const { return lastEntrustNo_; }
  std::size_t WaitingPrefills() const { return prefills_.size(); }

 private:
  struct Prefill {
    std::string entrustNo, code, sideWord, amount, price;
    bool shanghai = false;
  };
  void ApplyPrefill(const Prefill& p, std::int64_t confirmedHands);

  AnswerContext& c_;
  NormalTicket* ticket_;
  char lastStatus_ = '\0';
  std::string lastEntrustNo_, lastHands_, lastFillKey_;
  std::set<std::string> countedFills_;
  FieldRowIndex entrustRows_{0, '|', TrimText};   // the ticket's order list by order number
  std::set<std::string, std::less<>> listedOrders_;
  std::deque<Prefill> prefills_;
};

class MainTimer;
// After the order query answers' own handling: the ticket's answers confirm the waiting
// prefills, and every answer frees the replace job whose status query it answers, so the job
// asks again until it sees its old order cancelled.
void RegisterReturnsApplyAnswers(AnswerReception& reception, AnswerContext& context, ReturnsApply& apply,
                                 MainTimer* timer = nullptr);

}  // namespace deltrex
