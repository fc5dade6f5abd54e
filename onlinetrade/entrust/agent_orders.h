// The agent ticket of the order page: the check of every agent client's password, orders for one
// client or for a group (5426), the field checks (5200, 5201, 5429), the agent order list (5428)
// with paging, its cancels (5427) and the order detail request (5430). A plain model over the
// main window's SessionModel; texts of controls are GBK, messages UTF-8. The clients' passwords
// stay in memory: they go only into the request bodies that need them and are masked in the
// order log. GUI thread only.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "onlinetrade/entrust/agent_groups.h"

namespace deltrex {

// Columns of a row of the agent order list.
namespace agent_row {
inline constexpr int Serial = 0, Group = 1, Client = 2, Mode = 3, Code = 4, Bs = 5, Hd = 6, Price = 7, Amount = 8,
                     Filled = 9, Cancelled = 10, Hedge = 11, Batch = 12, Status = 13;
}

// Hands of every member of a group order, in member order: mode "1" the number times the
// hands, mode "2" the hands shared by the numbers, the remainder to the last member.
std::vector<long long> SplitGroupAmount(const std::vector<long long>& numbers, std::string_view mode,
                                        long long amount);
// A whole number of hands greater than 0, or -1.
long long PositiveHands(std::string_view text);
// The complaint of the amount check (UTF-8), empty when it passes; an empty amount becomes "1".
// `unit` is the group's order unit (empty: none).
std::string AgentAmountComplaint(std::string& amount, bool groupMode, std::string_view unit);

struct AgentOrderFields {
  std::string Group = "0", Client = "0", Code, OpenClose, Side, Price, Amount, Hedge = "1", Mode = "2";
  // "client=password," for every client the order is placed for.
  std::string Passwords;
};
// The 5426 body: fifteen fields, each followed by '|', then CR LF.
std::string AgentOrderBody(const TROperator& op, const AgentOrderFields& f);
// The order detail query (5430) of any special order list.
std::string OrderDetailBody(const TROperator& op, std::string_view date, std::string_view serial,
                            std::string_view kind);

class AgentTicket : public AgentPages {
 public:
  AgentTicket(AnswerContext& context, AgentGroups& groups);

  // Options from the client's settings.
  // "代理委托上海大连价格遇零转换为涨跌停", read where the client's settings keep it; null: off.
  const bool* ZeroPriceToLimit = nullptr;
  bool KeepLastOrder = false;      // bCombineOrderNotClearLastOrderData
  // Time of the last key-driven query, shared with the other lists; negative: none.
  double* LastKeyQuery = &ownLastKeyQuery_;

  bool GroupMode() const;

  // The agent page became the active order page: the client or group box is marked for a new
  // check, and the first visit starts the client check.
  void TicketPageShown();
  // Client check.
  void StartClientCheck();
  void CboCombineEntrustCheckClientIdChange();
  void btnCombineClientCheckClick();
  void btnCombineClientCheckSkipClick();
  // What the check password edit shows: the password is never displayed.
  std::string CheckPasswordDisplay() const;

  void mnuSwitchClientOrGroupClick();

  // Input checks, in tab order.
  void CheckAgentGroup(bool& ok);
  void CheckAgentClient(bool& ok);
  void CheckAgentContract(bool& ok);
  void CheckAgentAmount(bool& ok);
  void CheckAgentOrderPrice(bool& ok);
  void EdtCombineEntrustCodeExit();
  void ComboBoxCombineEntrustHdChange();

  // The member detail of a group order (UTF-8); empty after a complaint shown.
  std::string GroupAmountDetail(bool confirmation);
  void btnCombineMaxAmountDetailClick();
  void BtnCombineEntrustClick();
  void BrnCombineEntrustCancelClick();

  // Agent order list.
  void QueryAgentOrders() override;
  enum class Key { Down, PageDown, Delete, Space, Other };
  void dxTreeListCombineEntrustKeyDown(Key key, bool lastRowFocused, const std::vector<int>& selected);
  void CancelSelected(const std::vector<int>& selected);
  // "全部撤单" on the agent page.
  void CancelAll();
  // The detail request of the order page shown; true when it went out.
  bool mnuCombineEntrustDetailClick();
  // The date and serial of a selected row of another special order list (its page fills them);
  // the agent list's own are today and the batch number.
  std::function<bool(TradeView page, const std::string& row, std::string& date, std::string& serial)>
      DetailKeyOf;

  // What the agent answers ask of the page.
  // The session's day, which names the order log the ticket's own lines go to.
  int Today() override { return c_.host.Today(); }
  void ShowGroupMembers() override { groups_.ShowGroupMembers(); }
  void QueryBatchEntrust() override { c_.host.QueryBatchEntrust(); }
  std::string TakeBankResultText() override { return std::exchange(c_.model.BankResultText, {}); }
  void CheckAgentOrderPrice() override {
    bool ok = true;
    CheckAgentOrderPrice(ok);
  }
  void AgentOrderPriceChanged() override;
  void MarkFieldChanged(const ControlState& field) override { c_.model.MarkChanged(TradeView::AgentTicket, field); }
  void Focus(const ControlState& field) override { c_.model.FocusIfEnabled(field); }
  bool AddToOpenEntrustDetail(const StringList& rows, bool enableModiPrice) override {
    return OnDetailRows && OnDetailRows(rows, enableModiPrice);
  }
  // Set while the detail window is open: takes the rows of a detail answer.
  std::function<bool(const StringList&, bool)> OnDetailRows;

 private:
  bool Send(TFunctionNumber fn, std::string body);
  void Box(std::string_view utf8, BoxType type);
  void Refuse(const ControlState& control);
  void AskFromTicket();
  std::string SelectedWord(const ControlState& combo);
  std::string GroupWord();
  std::string ClientWord();
  std::string PasswordOf(std::string_view client) const;
  std::string HedgeFlag() { return a_.ticket.hedge.Checked ? "2" : "1"; }
  // Members of a group with an agent client row: (client, number).
  std::vector<std::pair<std::string, long long>> Members(std::string_view group) const;
  std::string GroupMode(std::string_view group) const;
  void DropClient(const std::string& item);
  void EndClientCheck();
  void WriteLog(const std::string& record);
  bool CancelRow(const std::string& row);

  AnswerContext& c_;
  AgentModel& a_;
  AgentGroups& groups_;
  double ownLastKeyQuery_ = -1;
};

// Registers the agent answers so that they act on the ticket and its settings page; a 5431
// answer ends the member-order save, and passwords echoed in an order answer are masked.
class AgentAnswersOnPage {
 public:
  AgentAnswersOnPage(AnswerReception& reception, AnswerContext& context, AgentTicket& ticket);

 private:
  AgentAnswers answers_;
};

}  // namespace deltrex
