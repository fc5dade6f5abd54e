/*
 * Exercises how an agent's client groups are loaded, edited and sent, by calling the settings
 * page's handlers and comparing request bodies and model lists. A 5420 answer from LoadAgent or
 * UsualAgent fills the lists, lambdas in dialogs play the user, and host.answer replies to the
 * confirmation. Boxes and sent requests pile up during a test, so the loops clear what they
 * compare.
 */
#include "onlinetrade/entrust/tests/agent_fixture.h"

namespace deltrex::testing {
namespace {

using AgentGroupsTest = AgentTest;

// The rights text is searched for the digit 1: "56" lacks it and sends nothing, while "15" has it
// and sends once for two calls.
TEST_F(AgentGroupsTest, AgentInformationGoesOutOnceAndOnlyWithTheAgentRight) {
  op.ClientKindText = "56";
  groups.RequestAgentInfo();
  EXPECT_TRUE(link.sent.empty());
  EXPECT_FALSE(model.agentOrderPageVisible);

  // Raised again so that the second half does not depend on what the refused call did to the flag.
  state.AgentInfoPending = true;
  op.ClientKindText = "15";
  groups.RequestAgentInfo();
  groups.RequestAgentInfo();
  ASSERT_EQ(Count(5420), 1);
  EXPECT_EQ(LastBody(5420), "0||10001|123456|");
}

// Client 30000 is in a group but not among the clients, so its member row is dropped. The agent's
// own row arrives with password "x" and ends up once, with the login password.
TEST_F(AgentGroupsTest, LoaderDropsStrangersAndKeepsTheAgentOnce) {
  LoadAgent({{"10001", "张三", "x"}, {"20002", "李四", "pw2"}}, {{"1", "一组", "1"}},
            {{"1", "20002", "2"}, {"1", "30000", "5"}, {"1", "10001", "1"}});
  ASSERT_EQ(model.AgentClients.size(), 2u);
  EXPECT_EQ(model.AgentClients[0], "10001|" + G("张三") + "|123456|");
  EXPECT_EQ(model.AgentClients[1], "20002|" + G("李四") + "|pw2|");
  EXPECT_EQ(model.agentClientRows.size(), 2u);
  EXPECT_EQ(model.GroupMembers, (StringList{"1|20002|2|", "1|10001|1|"}));
  EXPECT_EQ(model.groupClientRows, (StringList{"20002|2|", "10001|1|"}));
  EXPECT_TRUE(model.agentOrderPageVisible);
}

// The next id is the highest plus one, not the first gap: 2, 7 and 3 give 8. An id that is no
// number does not count, so "x" alone gives 1.
TEST(AgentGroupIds, NextIdAndIdChecks) {
  EXPECT_EQ(NextGroupId({}), "1");
  EXPECT_EQ(NextGroupId({"2|a|1|", "7|b|2|", "3|c|1|"}), "8");
  EXPECT_EQ(NextGroupId({"x|a|1|"}), "1");
  struct Case {
    const char* id;
    const char* complaint;
  };
  // "ab" gets the complaint for 0 because it reads as no number, and " 7 " still collides with the
  // existing 7 despite its blanks.
  for (const Case& c : {Case{"0", "小组编码不能为0！"}, Case{"ab", "小组编码不能为0！"}, Case{" 7 ", "该小组编码已经存在！"},
                        Case{"8", ""}})
    EXPECT_EQ(GroupIdComplaint(c.id, {"2|a|1|", "7|b|2|"}), c.complaint) << c.id;
}

// Group 1 exists, so 2 is proposed. The chosen type index 1 goes out as mode 2, the last field of
// the body.
TEST_F(AgentGroupsTest, AddingAGroupProposesTheNextIdAndSendsTheDialogsValues) {
  UsualAgent();
  dialogs.group = [](GroupDialog& d) {
    EXPECT_EQ(d.Id, "2");
    EXPECT_FALSE(d.IdEnabled);
    d.Name = G("二组");
    d.TypeIndex = 1;
    return true;
  };
  groups.btnAddGroupClick();
  EXPECT_EQ(LastBody(5421), "0||10001|123456|7|2|" + G("二组") + "|2|");
}

TEST_F(AgentGroupsTest, AddingAMemberWhenAllAreInTheGroupSendsNothing) {
  UsualAgent();
  bool shown = false;
  // The lambda also returns true, so a dialog shown by mistake would be accepted and its request
  // would fail the last check as well.
  dialogs.member = [&](MemberDialog&) { return shown = true; };
  groups.BtnAddClientClick();
  EXPECT_FALSE(shown);
  EXPECT_EQ(host.boxes, (std::vector<std::string>{"没有可增加的客户，已经全部添加！"}));
  EXPECT_TRUE(link.sent.empty());
}

// Client 20002 is already a member, so only 20003 is offered. A text such as "abc" is refused like
// 0.
TEST_F(AgentGroupsTest, MemberNumbersBelowOneAreRefused) {
  LoadAgent({{"20002", "李四", "pw2"}, {"20003", "王五", "pw3"}}, {{"1", "一组", "1"}}, {{"1", "20002", "1"}});
  for (const char* number : {"0", "-2", "abc", "3"}) {
    host.boxes.clear();
    link.sent.clear();
    dialogs.member = [&](MemberDialog& d) {
      EXPECT_EQ(d.Clients, (std::vector<std::string>{"20003 " + G("王五")}));
      d.Number = number;
      return true;
    };
    groups.BtnAddClientClick();
    if (std::string(number) == "3") {
      // After client 20003 come its number 3 and its place 2, behind the one member already there.
      EXPECT_EQ(LastBody(5423), "0||10001|123456|7|1|20003|3|2|");
    } else {
      EXPECT_EQ(host.boxes, (std::vector<std::string>{"基数倍数必须大于0！"})) << number;
      EXPECT_TRUE(link.sent.empty()) << number;
    }
  }
}

// Both back ends get the same new order, 20003 before 20002. The older one takes a single packed
// list of client and place, the newer one a line per member that also carries the number.
TEST_F(AgentGroupsTest, MemberOrderIsSavedByBackEndKindAndItsAnswerEndsTheSave) {
  struct Case {
    const char* version;
    int fn;
    std::string body;
  };
  const std::string head = "0||10001|123456|7|";
  for (const Case& c : {Case{"20050101", 5431, head + "1,20003,1;1,20002,2;|"},
                        Case{"2006", 5424, head + "1|20003|2|1|\r\n" + head + "1|20002|1|2|\r\n"}}) {
    op.ServerVersion = c.version;
    link.sent.clear();
    UsualAgent();
    groups.MemberSelection = {1};
    groups.MemberFocus = 1;
    groups.MoveMembers(true);
    EXPECT_EQ(groups.MemberSelection, (std::vector<int>{0}));
    EXPECT_TRUE(model.agent.settings.saveOrder.Enabled);
    groups.btnSaveOrderClick();
    EXPECT_TRUE(model.MemberOrderSaving);
    EXPECT_EQ(LastBody(c.fn), c.body) << c.version;
    // Until this answer the save counts as running; the 5424 further down must then be applied as
    // an ordinary member change.
    Answer(c.fn, "");
    if (c.fn == 5431) {
      EXPECT_EQ(model.GroupMembers, (StringList{"1|20003|2|", "1|20002|1|"}));
    }
    EXPECT_FALSE(model.MemberOrderSaving) << c.version;
    // The next member change is applied.
    Answer(5424, "0|1|20002|9|\r\n");
    EXPECT_NE(std::find(model.GroupMembers.begin(), model.GroupMembers.end(), "1|20002|9|"), model.GroupMembers.end())
        << c.version;
  }
}

// Mode 1 captions the number as a multiple, mode 2 as the smallest hands. Group 1 has no members
// here, so its list is empty until row 1, which is group 2, is selected.
TEST_F(AgentGroupsTest, GroupChangeOnlyOnTheNewerBackEndAndCaptionFollowsTheMode) {
  LoadAgent({{"20002", "李四", "pw2"}}, {{"1", "一组", "1"}, {"2", "二组", "2"}}, {{"2", "20002", "3"}});
  EXPECT_EQ(groups.RatioCaption, "倍    数");
  EXPECT_TRUE(model.groupClientRows.empty());
  groups.SelectGroup(1);
  EXPECT_EQ(groups.RatioCaption, "最小手数");
  EXPECT_EQ(model.groupClientRows, (StringList{"20002|3|"}));

  op.ServerVersion = "20050101";
  groups.ConfigPageShown();
  EXPECT_FALSE(model.agent.settings.changeGroup.Visible);
  // The dialog would be accepted, so an empty send list shows that the older back end is what
  // stops the change.
  dialogs.group = [](GroupDialog&) { return true; };
  groups.btnModiGroupClick();
  EXPECT_TRUE(link.sent.empty());
  op.ServerVersion = "2006";
  dialogs.group = [](GroupDialog& d) {
    EXPECT_EQ(d.TypeIndex, 1);
    return true;
  };
  groups.btnModiGroupClick();
  EXPECT_EQ(LastBody(5432), "0||10001|123456|7|2|" + G("二组") + "|2|");
}

TEST_F(AgentGroupsTest, DeletingNeedsASelectionAndAYes) {
  // Called before any group is loaded; the complaint it leaves is compared at the end as the first
  // box.
  groups.BtnDeleGroupClick();
  UsualAgent();
  host.answer = kAnswerNo;
  groups.BtnDeleGroupClick();
  EXPECT_TRUE(link.sent.empty());
  host.answer = kAnswerYes;
  groups.BtnDeleGroupClick();
  EXPECT_EQ(LastBody(5422), "0||10001|123456|7|1|");
  groups.BtnDeleClientClick();
  EXPECT_EQ(host.boxes.back(), "没有选择小组客户记录！");
  // Row 1 is the second member, client 20003.
  groups.MemberFocus = 1;
  groups.BtnDeleClientClick();
  EXPECT_EQ(LastBody(5425), "0||10001|123456|7|1|20003|");
  EXPECT_EQ(host.boxes.front(), "没有记录！");
}

}  // namespace
}  // namespace deltrex::testing
