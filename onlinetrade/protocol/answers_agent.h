// Answers 5420 to 5432: the agent's clients, groups and members, agent orders with their list,
// cancellations, largest amounts and order details. GUI thread only.
#pragma once

#include "onlinetrade/protocol/answer_reception.h"
#include "onlinetrade/protocol/answers_system_base.h"

namespace deltrex {

// What these answers ask of the agent page and its neighbours.
class AgentPages {
 public:
  virtual ~AgentPages() = default;
  // The window's day (YYYYMMDD), under which the order log is kept.
  virtual int Today() = 0;
  virtual void ShowGroupMembers() = 0;
  virtual void QueryAgentOrders() = 0;
  virtual void CheckAgentOrderPrice() = 0;
  virtual void AgentOrderPriceChanged() = 0;
  // The batch ticket's list (5458), asked again after a batch cancel.
  virtual void QueryBatchEntrust() = 0;
  // The input-field registry's change mark, and the focus.
  virtual void MarkFieldChanged(const ControlState& field) = 0;
  virtual void Focus(const ControlState& field) = 0;
  // The text of the last transfer, handed over once and then gone (shown after an agent order list).
  virtual std::string TakeBankResultText() = 0;
  // Adds the detail rows (prefixed) to the open detail window; false when it is not open.
  virtual bool AddToOpenEntrustDetail(const StringList& rows, bool enableModiPrice) = 0;
};

class AgentAnswers {
 public:
  AgentAnswers(AnswerContext context, AgentPages& pages) : c_(context), pages_(pages) {}
  void Register(AnswerReception& reception);
  void Handle(TFunctionNumber function);

 private:
  void AgentInfo(const StringList& rows);
  void AddGroups(const StringList& rows);
  void RemoveGroups(const StringList& rows);
  void UpdateMember(const StringList& rows);
  void AgentOrder(const StringList& rows);
  void AgentCancel(const StringList& rows);
  void AgentOrderList(const StringList& rows);
  void MaxAmounts(const StringList& rows);
  void EntrustDetail(const StringList& rows);
  void MemberOrder();
  void UpdateGroups(const StringList& rows);
  void WriteLog(const std::string& record);

  AnswerContext c_;
  AgentPages& pages_;
};

// "按基数下单" for mode "1", else "按总数下单" (GBK).
std::string AgentModeText(std::string_view mode);

// Every "client=password" pair of the text with its password replaced by "********".
std::string MaskClientPasswords(std::string text);

}  // namespace deltrex
