/*
 * Turns clicks on the agent's settings page into requests that add, change, delete or reorder
 * groups and their members. A click handler reads the selected group or member from the shared
 * SessionModel, checks it, asks the host for a dialog or a yes where needed, and sends a body that
 * begins with AgentPrefix. Only MoveMembers edits rows on the click itself; the other clicks leave
 * the lists as they are and just send. MemberSelection and MemberFocus are row numbers into
 * groupClientRows, so ShowGroupMembers trims them after it refills that list.
 */
#include "onlinetrade/entrust/agent_groups.h"

#include <algorithm>

#include "onlinetrade/protocol/answers_client.h"
#include "onlinetrade/protocol/packet_header.h"
#include "onlinetrade/protocol/session.h"
#include "platform/text.h"

namespace deltrex {
namespace {

std::string G(std::string_view utf8) { return plat::Utf8ToGbk(utf8); }

}  // namespace

// Gaps are not filled: ids 1, 3 and 7 give 8. Since top starts at 0, a list without a positive id
// gives 1, just as an empty one does.
std::string NextGroupId(const StringList& groupRows) {
  if (groupRows.empty()) return "1";
  long long top = 0;
  for (const std::string& r : groupRows) top = std::max(top, IntOr(GetField(r, 0), 0));
  return std::to_string(top + 1);
}

// Text that is no number reads as 0 and gets the same complaint as 0. After that ids are compared
// as trimmed text without case, not as numbers, so "07" and "7" count as different.
std::string GroupIdComplaint(std::string_view id, const StringList& groupRows) {
  if (IntOr(id, 0) == 0) return "小组编码不能为0！";
  std::string want = TrimText(id);
  for (const std::string& r : groupRows) {
    std::string have = TrimText(GetField(r, 0));
    if (have.size() == want.size() &&
        std::equal(have.begin(), have.end(), want.begin(), [](char a, char b) { return std::tolower(a) == std::tolower(b); }))
      return "该小组编码已经存在！";
  }
  return {};
}

long long MemberNumber(std::string_view text) { return IntOr(text, 0); }

// Ends with '|' so that callers can append their first own field directly.
std::string AgentPrefix(const TROperator& op) { return RequestPrefix(op) + std::to_string(op.AgentInfoNo) + '|'; }

// Sends positions and not the members' numbers: group 3 with clients A and B adds "3,A,1;3,B,2;"
// and a closing '|' behind the prefix.
std::string MemberOrderBody(const TROperator& op, std::string_view group,
                            const std::vector<std::pair<std::string, std::string>>& members) {
  std::string body = AgentPrefix(op);
  int position = 0;
  for (const auto& [client, number] : members)
    body += std::string(group) + ',' + client + ',' + std::to_string(++position) + ';';
  return body + '|';
}

// Here the prefix is repeated per member and the number goes along with the position, in the same
// form BtnModiClientClick uses to change one member. No members give an empty body.
std::string MemberLinesBody(const TROperator& op, std::string_view group,
                            const std::vector<std::pair<std::string, std::string>>& members) {
  std::string body;
  int position = 0;
  for (const auto& [client, number] : members)
    body += AgentPrefix(op) + FieldsRow({group, client, number, std::to_string(++position)}) + "\r\n";
  return body;
}

bool AgentGroups::Send(TFunctionNumber fn, std::string body) { return SendFollowUp(c_, fn, std::move(body)); }

void AgentGroups::Info(std::string_view utf8) { c_.host.CenteredMessageBox(utf8, BoxType::Information, kButtonsOk); }

bool AgentGroups::Yes(std::string_view utf8) {
  return c_.host.CenteredMessageBox(utf8, BoxType::Information, kButtonsYesNo) == kAnswerYes;
}

void AgentGroups::MarkGroupBox() { c_.model.MarkChanged(TradeView::AgentTicket, c_.model.agent.ticket.group); }

// The pending flag is cleared before the rights are tested, so a login without '1' in
// ClientKindText uses up the request too and later calls return at once.
void AgentGroups::RequestAgentInfo() {
  if (!c_.state.AgentInfoPending) return;
  c_.state.AgentInfoPending = false;
  if (c_.op.ClientKindText.find('1') == std::string::npos) return;
  Send(5420, RequestPrefix(c_.op));
}

void AgentGroups::SelectGroup(int row) {
  c_.model.groupRows.ItemIndex = row;
  ShowGroupMembers();
}

// A selection outside the list falls back to the first group, or to -1 when there are no groups.
// The member rows built here hold the client in field 0 and the number in field 1, which the
// handlers below rely on.
void AgentGroups::ShowGroupMembers() {
  SessionModel& m = c_.model;
  ListRows& groups = m.groupRows;
  m.groupClientRows.clear();
  const int n = static_cast<int>(groups.Lines.size());
  if ((groups.ItemIndex < 0 || groups.ItemIndex >= n) && n > 0) groups.ItemIndex = 0;
  if (groups.ItemIndex >= 0 && groups.ItemIndex < n) {
    const std::string& g = groups.Lines[groups.ItemIndex];
    for (const std::string& r : m.GroupMembers)
      if (GetField(r, 0) == GetField(g, 0)) m.groupClientRows.push_back(FieldsRow({GetField(r, 1), GetField(r, 2)}));
    RatioCaption = GetField(g, 3) == "1" ? "倍    数" : "最小手数";
  } else {
    groups.ItemIndex = -1;
  }
  const int rows = static_cast<int>(m.groupClientRows.size());
  // Rows selected in a longer list would point past the new one. For an empty list rows is 0, so
  // the focus ends at -1, meaning none.
  std::erase_if(MemberSelection, [&](int r) { return r < 0 || r >= rows; });
  if (MemberFocus >= rows) MemberFocus = rows - 1;
}

void AgentGroups::ConfigPageShown() {
  if (c_.op.ServerVersion != "2006") c_.model.agent.settings.changeGroup.Visible = false;
}

// Returns a copy of the row, with an empty text for no selection; complain false keeps it quiet,
// as saving the order needs.
std::string AgentGroups::SelectedGroup(bool complain) {
  const ListRows& groups = c_.model.groupRows;
  if (groups.Lines.empty()) {
    if (complain) Info("没有代理小组记录！");
    return {};
  }
  if (groups.ItemIndex < 0 || groups.ItemIndex >= static_cast<int>(groups.Lines.size())) {
    if (complain) Info("没有选择代理小组记录！");
    return {};
  }
  return groups.Lines[groups.ItemIndex];
}

// The focused row wins, and the first selected row is used just when there is no focus.
// MoveMembers leaves the selection in ascending order, so that is then the topmost one.
int AgentGroups::SelectedMember(bool complain) {
  const StringList& members = c_.model.groupClientRows;
  if (members.empty()) {
    if (complain) Info("没有小组客户记录！");
    return -1;
  }
  int at = MemberFocus;
  if (at < 0 && !MemberSelection.empty()) at = MemberSelection.front();
  if (at < 0 || at >= static_cast<int>(members.size())) {
    if (complain) Info("没有选择小组客户记录！");
    return -1;
  }
  return at;
}

void AgentGroups::btnAddGroupClick() {
  GroupDialog d;
  // The id is worked out here and locked in the dialog, so the user can change the name and type
  // but not produce a duplicate of a listed id.
  d.Id = NextGroupId(c_.model.groupRows.Lines);
  d.IdEnabled = false;
  if (!host_.ShowGroupDialog(d)) return;
  Send(5421, AgentPrefix(c_.op) + FieldsRow({d.Id, d.Name, d.ModeCode()}));
}

void AgentGroups::btnModiGroupClick() {
  if (c_.op.ServerVersion != "2006") return;
  std::string row = SelectedGroup(true);
  if (row.empty()) return;
  GroupDialog d;
  d.Id = GetField(row, 0);
  d.Name = GetField(row, 1);
  d.IdEnabled = false;
  // The row carries the mode as GBK text, so the literal is converted before comparing. Other text
  // selects index 0, which ModeCode sends as "1".
  d.TypeIndex = GetField(row, 2) == G("按总数下单") ? 1 : 0;
  if (!host_.ShowGroupDialog(d)) return;
  Send(5432, AgentPrefix(c_.op) + FieldsRow({d.Id, d.Name, d.ModeCode()}));
  MarkGroupBox();
}

void AgentGroups::BtnDeleGroupClick() {
  const ListRows& groups = c_.model.groupRows;
  if (groups.Lines.empty()) return Info("没有记录！");
  if (groups.ItemIndex < 0 || groups.ItemIndex >= static_cast<int>(groups.Lines.size())) return Info("没有选择记录！");
  // Copied before the question, so the request names the row that was selected when the user
  // clicked.
  std::string id = GetField(groups.Lines[groups.ItemIndex], 0);
  if (!Yes("是否真的要删除？")) return;
  Send(5422, AgentPrefix(c_.op) + FieldsRow({id}));
}

void AgentGroups::BtnAddClientClick() {
  std::string group = SelectedGroup(true);
  if (group.empty()) return;
  const SessionModel& m = c_.model;
  MemberDialog d;
  for (const std::string& client : m.agentClientRows) {
    std::string no = GetField(client, 0);
    // Clients already in the group are not offered, so positions in d.Clients differ from those in
    // agentClientRows. That is why the choice is read back below as the first word of its text.
    if (FindRowByField(m.groupClientRows, 0, '|', no) >= 0) continue;
    d.Clients.push_back(no + ' ' + GetField(client, 1));
  }
  if (d.Clients.empty()) return Info("没有可增加的客户，已经全部添加！");
  if (!host_.ShowMemberDialog(d)) return;
  if (MemberNumber(d.Number) < 1) return Info("基数倍数必须大于0！");
  std::string client = d.ClientIndex >= 0 && d.ClientIndex < static_cast<int>(d.Clients.size())
                           ? FirstWord(d.Clients[d.ClientIndex])
                           : std::string();
  // The new member goes to the end: in a group of three it is sent with position 4.
  Send(5423, AgentPrefix(c_.op) + FieldsRow({GetField(group, 0), client, TrimText(d.Number),
                                             std::to_string(m.groupClientRows.size() + 1)}));
  MarkGroupBox();
}

void AgentGroups::BtnModiClientClick() {
  std::string group = SelectedGroup(true);
  if (group.empty()) return;
  int at = SelectedMember(true);
  if (at < 0) return;
  const std::string member = c_.model.groupClientRows[at];
  std::string client = GetField(member, 0);
  MemberDialog d;
  int r = FindRowByField(c_.model.agentClientRows, 0, '|', client);
  d.Clients = {client + ' ' + (r >= 0 ? GetField(c_.model.agentClientRows[r], 1) : std::string())};
  d.ClientEnabled = false;
  d.Number = GetField(member, 1);
  if (!host_.ShowMemberDialog(d)) return;
  if (MemberNumber(d.Number) <= 0) return Info("基数倍数必须大于0！");
  // The position repeats the member's present place, counted from 1, so changing the number does
  // not move it: row 0 is sent as 1.
  Send(5424, AgentPrefix(c_.op) + FieldsRow({GetField(group, 0), client, TrimText(d.Number), std::to_string(at + 1)}) +
                 "\r\n");
  MarkGroupBox();
}

void AgentGroups::BtnDeleClientClick() {
  std::string group = SelectedGroup(true);
  if (group.empty()) return;
  int at = SelectedMember(true);
  if (at < 0) return;
  std::string client = GetField(c_.model.groupClientRows[at], 0);
  if (!Yes("是否真的要删除？")) return;
  Send(5425, AgentPrefix(c_.op) + FieldsRow({GetField(group, 0), client}));
  MarkGroupBox();
}

// With A B C D and B, C selected, moving up swaps B with A and then C with A, giving B C A D. Just
// groupClientRows changes; ShowGroupMembers refills from GroupMembers, so an order not yet saved
// is lost on such a refill.
void AgentGroups::MoveMembers(bool up) {
  StringList& rows = c_.model.groupClientRows;
  const int n = static_cast<int>(rows.size());
  std::vector<bool> selected(static_cast<std::size_t>(n), false);
  for (int r : MemberSelection)
    if (r >= 0 && r < n) selected[static_cast<std::size_t>(r)] = true;
  // Walking from the end the rows move toward: a selected row at that end stays, and the
  // rows behind it stop there too.
  for (int step = 0; step < n; ++step) {
    int i = up ? step : n - 1 - step;
    int j = up ? i - 1 : i + 1;
    if (!selected[static_cast<std::size_t>(i)] || j < 0 || j >= n || selected[static_cast<std::size_t>(j)]) continue;
    std::swap(rows[static_cast<std::size_t>(i)], rows[static_cast<std::size_t>(j)]);
    // The mark and the focus travel with the row, so the next selected row sees its new neighbour
    // correctly.
    selected[static_cast<std::size_t>(j)] = true;
    selected[static_cast<std::size_t>(i)] = false;
    if (MemberFocus == i) MemberFocus = j;
  }
  MemberSelection.clear();
  for (int i = 0; i < n; ++i)
    if (selected[static_cast<std::size_t>(i)]) MemberSelection.push_back(i);
  c_.model.agent.settings.saveOrder.Enabled = true;
}

void AgentGroups::btnSaveOrderClick() {
  std::string group = SelectedGroup(false);
  if (group.empty()) return;
  std::vector<std::pair<std::string, std::string>> members;
  for (const std::string& r : c_.model.groupClientRows) members.emplace_back(GetField(r, 0), GetField(r, 1));
  // Set before the send so that it already stands when the answer is handled. The button stays off
  // until MoveMembers changes the order again.
  c_.model.MemberOrderSaving = true;
  c_.model.agent.settings.saveOrder.Enabled = false;
  const std::string id = GetField(group, 0);
  if (c_.op.ServerVersion == "2006") Send(5424, MemberLinesBody(c_.op, id, members));
  else Send(5431, MemberOrderBody(c_.op, id, members));
}

}  // namespace deltrex
