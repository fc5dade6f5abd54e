// The stop-loss defaults page: adding, modifying in place, cancelling, deleting and the query
// once per login.
#include "onlinetrade/entrust/stop_defaults.h"

#include "onlinetrade/entrust/tests/conditional_fixture.h"

namespace deltrex {
namespace {

using testing::G;
// Follows the stop-loss defaults page from button to request to reply. The fixture shows the page
// and answers its query with two rows, so each page test starts with cu2701 selected and nothing
// editable. Saving goes out as 5435 for both a new and a modified row, and deleting as 5436; the
// list changes when the reply arrives. Each request body starts with this prefix.
constexpr char kPrefix[] = "0||10001|123456|";

class StopDefaultsTest : public testing::WithConditionalPages<testing::TicketTest> {
 protected:
  StopDefaultsTest() {
    model.ActivePage = TradeView::Settings;
    defaults.SettingsPageShown();
    // The list keeps reply fields 1, 2, 3, 5 and 9: code, active (1) or not (2), hands, loss ticks
    // and profit ticks. The first row thus becomes cu2701|1|5|3|4|.
    Reply("0|cu2701|1|5||3||||4|\r\n0|m2701|2|1||1||||1|\r\n");
  }
  ListRows& Codes() { return model.stopCodeRows; }
};

TEST_F(StopDefaultsTest, TheQueryRunsOncePerLoginAndShowsTheFirstRow) {
  // The constructor has already shown the page once, so this second showing must not add another
  // 5437.
  defaults.SettingsPageShown();
  EXPECT_EQ(Bodies(5437), (std::vector<std::string>{std::string(kPrefix) + "\r\n"}));
  EXPECT_EQ(Codes().Lines, (StringList{"cu2701|1|5|3|4|", "m2701|2|1|1|1|"}));
  EXPECT_EQ(model.dialogs.stopDefaultsCode.Text, "cu2701");
  EXPECT_EQ(model.stopDefaults.amount, 5);
  EXPECT_EQ(model.stopDefaults.profitTicks, 4);
  EXPECT_FALSE(model.stopDefaults.editable);
}

TEST_F(StopDefaultsTest, AddingAKnownCodeIsRefusedAndANewOneAppended) {
  // The first press only opens an empty entry and turns the button into 确认; the next press saves.
  defaults.btnStopEntrustConfigAddClick();
  EXPECT_TRUE(defaults.CodeEnabled());
  EXPECT_EQ(model.stopDefaults.addCaption, "确认");
  EXPECT_TRUE(model.dialogs.stopDefaultsCode.Text.empty());
  model.dialogs.stopDefaultsCode.Text = "m2701";
  defaults.btnStopEntrustConfigAddClick();
  EXPECT_EQ(host.boxes, (std::vector<std::string>{"该代码设置已经存在！"}));
  EXPECT_TRUE(Bodies(5435).empty());

  model.dialogs.stopDefaultsCode.Text = "SR701";
  model.stopDefaults.codes.ItemIndex = 1;
  model.stopDefaults.amount = 7;
  defaults.btnStopEntrustConfigAddClick();
  EXPECT_EQ(Bodies(5435), (std::vector<std::string>{std::string(kPrefix) + "SR701|2|7|1|1|1|0|0|1|1|0|\r\n"}));
  // The reply names only the code, so the appended row is built from the values entered, and it
  // becomes the selected one.
  Reply("0|SR701|\r\n");
  EXPECT_EQ(Codes().Lines.back(), "SR701|2|7|1|1|");
  EXPECT_EQ(Codes().ItemIndex, 2);
  EXPECT_EQ(model.stopDefaults.addCaption, "增加");
}

TEST_F(StopDefaultsTest, ModifyReplacesTheRowInPlaceAndCancelShowsTheRowAgain) {
  defaults.btnStopEntrustConfigModiClick();
  EXPECT_FALSE(defaults.CodeEnabled());
  EXPECT_TRUE(model.stopDefaults.editable);
  model.stopDefaults.lossTicks = 9;
  // While editing, this same button cancels: the typed 9 is dropped and the row's own 3 comes
  // back.
  defaults.btnStopEntrustConfigModiClick();   // 取消
  EXPECT_FALSE(model.stopDefaults.editable);
  EXPECT_EQ(model.stopDefaults.lossTicks, 3);
  EXPECT_EQ(model.dialogs.stopDefaultsCode.Text, "cu2701");

  defaults.btnStopEntrustConfigModiClick();
  model.stopDefaults.codes.ItemIndex = 1;
  model.stopDefaults.lossTicks = 9;
  defaults.btnStopEntrustConfigAddClick();   // 确认: the code is known, but this is a modify
  EXPECT_TRUE(host.boxes.empty());
  ASSERT_EQ(Bodies(5435).size(), 1u);
  // The reply replaces row 0 where it stands, so the order of the list and the selection are kept.
  Reply("0|cu2701|\r\n");
  EXPECT_EQ(Codes().Lines, (StringList{"cu2701|2|5|9|4|", "m2701|2|1|1|1|"}));
  EXPECT_EQ(Codes().ItemIndex, 0);
}

TEST_F(StopDefaultsTest, DeleteAsksForTheSelectedCodeAndAnEmptyListHasNothing) {
  host.answer = kAnswerYes;
  Codes().ItemIndex = 1;
  defaults.btnStopEntrustConfigDeleClick();
  EXPECT_EQ(Bodies(5436), (std::vector<std::string>{std::string(kPrefix) + "m2701|\r\n"}));
  Reply("0|m2701|\r\n");
  EXPECT_EQ(Codes().Lines, (StringList{"cu2701|1|5|3|4|"}));

  host.boxes.clear();
  Codes().Lines.clear();
  defaults.btnStopEntrustConfigDeleClick();
  EXPECT_EQ(host.boxes, (std::vector<std::string>{"没有记录！"}));
  // Still the one request from before: an empty list is refused without sending.
  EXPECT_EQ(Bodies(5436).size(), 1u);
}

TEST(ActiveStopDefault, OnlyAnActiveRowOfTheCodeCounts) {
  ListRows list;
  list.Lines = {"CU2701|1|5|3|4|", "m2701|2|9|9|9|"};
  // Spaces around the code and its case are ignored. M2701 below does find its row, but the 2 in
  // the second field makes it inactive, so it gives nothing.
  auto found = ActiveStopDefault(list, " cu2701 ");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->Hands, "5");
  EXPECT_FALSE(ActiveStopDefault(list, "M2701"));
  EXPECT_FALSE(ActiveStopDefault(list, "a2701"));
}

}  // namespace
}  // namespace deltrex
