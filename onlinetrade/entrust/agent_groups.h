// The agent's settings page: its groups of clients and their members, kept with the back end
// (5420 to 5425, 5431, 5432). A plain model over the main window's SessionModel; the two small
// dialogs are asked of the host. Rows are GBK, '|' separated. GUI thread only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "onlinetrade/protocol/answers_agent.h"

namespace deltrex {

// The input-field registry's key of the agent ticket.
inline constexpr std::string_view kAgentTicketKey = "frmMainCombineEntrust";

// TfrmCombineGroup ("增加代理交易小组").
struct GroupDialog {
  std::string Id, Name;   // GBK
  int TypeIndex = 0;      // 0 "1 按基数下单", 1 "2 按总数下单"
  bool IdEnabled = true;
  std::string ModeCode() const { return TypeIndex == 1 ? "2" : "1"; }
};

// TfrmCombineClients ("代理小组客户").
struct MemberDialog {
  std::vector<std::string> Clients;   // "client name" (GBK)
  int ClientIndex = 0;
  bool ClientEnabled = true;
  std::string Number;
};

class AgentGroupsHost {
 public:
  virtual ~AgentGroupsHost() = default;
  // Show the dialog modally; true for OK.
  virtual bool ShowGroupDialog(GroupDialog& dialog) = 0;
  virtual bool ShowMemberDialog(MemberDialog& dialog) = 0;
};

// "1" for no groups, else the largest id (non-numbers count as 0) plus 1.
std::string NextGroupId(const StringList& groupRows);
// The group dialog's id check: a complaint (UTF-8), empty when the id may be used.
std::string GroupIdComplaint(std::string_view id, const StringList& groupRows);
// A member number as the OK handlers read it: the integer, 0 when the text is none.
long long MemberNumber(std::string_view text);
// Request prefix of the agent's requests: the four login fields and the agent number.
std::string AgentPrefix(const TROperator& op);
// The member order of a group, (client, number) in screen order: one 5431 body, or the
// CR LF-ended 5424 lines a "2006" back end takes.
std::string MemberOrderBody(const TROperator& op, std::string_view group,
                            const std::vector<std::pair<std::string, std::string>>& members);
std::string MemberLinesBody(const TROperator& op, std::string_view group,
                            const std::vector<std::pair<std::string, std::string>>& members);

class AgentGroups {
 public:
  AgentGroups(AnswerContext& context, AgentGroupsHost& host) : c_(context), host_(host) {}

  // The first caller after login sends 5420 when the rights allow agent trading.
  void RequestAgentInfo();
  // Refills the member list of the selected group and the number column's caption.
  void ShowGroupMembers();
  void SelectGroup(int row);
  // The settings page became active: the group change button exists only on "2006" back ends.
  void ConfigPageShown();

  void btnAddGroupClick();
  void BtnDeleGroupClick();
  void btnModiGroupClick();
  void BtnAddClientClick();
  void BtnModiClientClick();
  void BtnDeleClientClick();
  // BitBtn3 (up) and BitBtn4 (down): the selected members move one place on screen.
  void MoveMembers(bool up);
  void btnSaveOrderClick();

  // Selection of the member list (rows of the model's dxTreeListGroupClients).
  std::vector<int> MemberSelection;
  int MemberFocus = -1;
  // Caption of the member number column.
  std::string RatioCaption = "倍    数";

 private:
  bool Send(TFunctionNumber fn, std::string body);
  void Info(std::string_view utf8);
  bool Yes(std::string_view utf8);
  // The selected group's row, or an empty text after the group complaints.
  std::string SelectedGroup(bool complain);
  int SelectedMember(bool complain);
  void MarkGroupBox();

  AnswerContext& c_;
  AgentGroupsHost& host_;
};

}  // namespace deltrex
