// The query page: the dates each tab proposes, the statement kind, the printout's pages and the
// password change's checks.
#include "analysis/core/market_registry.h"
#include "analysis/trading/trade_query_page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/core/user_settings.h"
#include "analysis/trading/trade_adapter.h"
#include "analysis/trading/trade_library.h"

namespace zenterm {
namespace {

// Going back past the first of a month adds that month's predecessor: 5 March less 6 is -1, plus
// 28 gives 27 February 2007, while the 29 days of 2008 give the 28th. 3 January less 6 is -3, plus
// 31 gives 28 December of the year before. Text that is not a full, valid date, such as seven
// digits or month 13, comes back unchanged.
TEST(QueryPageDates, CalendarDaysBeforeCrossMonthsAndYears) {
  struct Case {
    const char* date;
    int days;
    const char* expected;
  } cases[] = {
      {"20070305", 6, "20070227"},   // no leap day
      {"20080305", 6, "20080228"},   // 29 February counts
      {"20070305", 30, "20070203"},
      {"20070103", 6, "20061228"},
      {"20070315", 0, "20070315"},
      {"", 6, ""},                   // no trading date: nothing proposed
      {"2007030", 6, "2007030"},
      {"20071340", 6, "20071340"},
  };
  for (const Case& c : cases) EXPECT_EQ(DaysBefore(c.date, c.days), c.expected) << c.date << " - " << c.days;
}

// One model passes through the tabs in turn, so each call must also undo what the previous tab
// left, such as the old result, shown fields and the password page.
TEST(QueryPageTabs, EachTabProposesItsFields) {
  QueryPageModel page;
  page.result = "old";
  // History proposes the trading day and 6 days before it, a span of seven days counted
  // inclusively.
  PrepareQueryTab(page, kQueryHistory, "20070305", true);
  EXPECT_EQ(page.startDate, "20070227");
  EXPECT_EQ(page.endDate, "20070305");
  EXPECT_EQ(page.label6, "起始日期:");
  EXPECT_EQ(page.label16, "结束日期:");
  EXPECT_TRUE(page.startShown && page.endShown);
  EXPECT_FALSE(page.radiosShown);
  EXPECT_FALSE(page.cfmmcShown);
  EXPECT_EQ(page.result, "");
  EXPECT_EQ(page.hint, "日期格式为YYYYMMDD，如20070801。");

  // Money flow reaches back 30 days instead of 6, hence 20070203.
  PrepareQueryTab(page, kQueryMoneyFlow, "20070305", true);
  EXPECT_EQ(page.startDate, "20070203");

  // The last argument tells whether the centre's statement is offered; the same tab with false
  // hides it again.
  PrepareQueryTab(page, kQueryStatement, "20070305", true);
  EXPECT_TRUE(page.cfmmcShown);
  EXPECT_FALSE(page.startShown);
  EXPECT_TRUE(page.endShown && page.radiosShown);
  EXPECT_FALSE(page.monthly);
  // The proposed date stays empty on purpose: as the hint says, an empty date asks for the current
  // day.
  EXPECT_EQ(page.endDate, "");
  EXPECT_EQ(page.label16, "查询日期:");
  EXPECT_EQ(page.hint, "日期格式为YYYYMMDD，如20070801。不填日期则查询当日。");
  PrepareQueryTab(page, kQueryStatement, "20070305", false);
  EXPECT_FALSE(page.cfmmcShown);

  PrepareQueryTab(page, kQueryFunds, "20070305", true);
  EXPECT_EQ(page.startDate, "20070305");
  EXPECT_EQ(page.label6, "查询日期:");
  EXPECT_TRUE(page.startShown);
  EXPECT_FALSE(page.endShown || page.radiosShown || page.passwordPage);

  PrepareQueryTab(page, kQueryPositions, "20070305", true);
  EXPECT_FALSE(page.startShown || page.endShown || page.radiosShown);
  EXPECT_EQ(page.hint, "");

  PrepareQueryTab(page, kQueryPassword, "20070305", true);
  EXPECT_TRUE(page.passwordPage);
  PrepareQueryTab(page, kQueryFunds, "20070305", true);
  EXPECT_FALSE(page.passwordPage);
}

// A day typed as YYYYMMDD does not fit a month query in YYYYMM, so switching the kind drops the
// typed 20070301 and changes label and hint with it.
TEST(QueryPageTabs, StatementKindEmptiesTheDateAndSaysItsFormat) {
  QueryPageModel page;
  PrepareQueryTab(page, kQueryStatement, "20070305", false);
  page.endDate = "20070301";
  ChooseStatementKind(page, true);
  EXPECT_EQ(page.endDate, "");
  EXPECT_EQ(page.label16, "查询月份:");
  EXPECT_EQ(page.hint, "月份格式为YYYYMM，如200708。不填月份则查询当月。");
  EXPECT_EQ(page.hintColor, kQueryBlue);
  ChooseStatementKind(page, false);
  EXPECT_EQ(page.label16, "查询日期:");
  EXPECT_EQ(page.hint, "日期格式为YYYYMMDD，如20070801。不填日期则查询当日。");
}

TEST(QueryPagePrinting, LinesBreakOntoNewPagesAtTheBottomMargin) {
  // Page 1000 high: lines may reach 800. A short line 100 high takes 120 units.
  std::vector<std::pair<int, int>> lines(7, {50, 100});
  // The first line starts at 200 and each takes 1.2 times its height. The fifth starts at 680 and
  // ends at 780, still above 800; a sixth at 800 would run past the limit, so it opens page 1 at
  // 200 again.
  const auto places = PlacePrintLines(lines, 1200, 1000);
  const int expectedY[] = {200, 320, 440, 560, 680, 200, 320};
  const int expectedPage[] = {0, 0, 0, 0, 0, 1, 1};
  ASSERT_EQ(places.size(), 7u);
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(places[i].y, expectedY[i]) << i;
    EXPECT_EQ(places[i].page, expectedPage[i]) << i;
  }
}

TEST(QueryPagePrinting, WideAndOversizedLines) {
  // Twice the printable width wraps into (2 + 1.2) line heights; a line taller than any page
  // still goes on a fresh one, once.
  const auto places = PlacePrintLines({{2000, 100}, {10, 100}, {10, 5000}, {10, 100}}, 1200, 1000);
  ASSERT_EQ(places.size(), 4u);
  EXPECT_EQ(places[0].y, 200);
  EXPECT_EQ(places[1].y, 520);
  EXPECT_EQ(places[2].page, 1);
  EXPECT_EQ(places[2].y, 200);
  EXPECT_EQ(places[3].page, 2);
  EXPECT_EQ(places[3].y, 200);
  EXPECT_TRUE(PlacePrintLines({}, 1200, 1000).empty());
}

// The library's ChangePassword, recorded.
struct PasswordCall {
  int kind;
  // Copies, not pointers: the page empties its fields after the call, and the test still has to
  // see what was sent.
  std::string current, fresh;
};
// These globals outlive a test, so SetUp must reset them or one test would see another's calls and
// result.
std::vector<PasswordCall> g_passwordCalls;
int g_passwordResult = 0;
int FakeChangePassword(int kind, const char* current, const char* fresh) {
  g_passwordCalls.push_back({kind, current, fresh});
  return g_passwordResult;
}

// The order string notes callbacks as letters, which lets a test check their sequence as well as
// their number.
class FakePasswordHost : public PasswordPageHost {
 public:
  int ShowBox(std::string_view text, std::string_view caption, unsigned) override {
    boxes.emplace_back(text);
    captions.emplace_back(caption);
    return 1;
  }
  void ReturnFocus() override { order += "R"; }
  void FocusCurrentPassword() override { order += "F"; }
  std::vector<std::string> boxes, captions;
  std::string order;
};

class PasswordChangeTest : public ::testing::Test {
 protected:
  // The fake is installed after Clear, so that clearing the library cannot remove it.
  void SetUp() override {
    tradeLibrary.Clear();
    tradeLibrary.Table().ChangePassword = FakeChangePassword;
    g_passwordCalls.clear();
    g_passwordResult = 0;
  }
  void TearDown() override { tradeLibrary.Clear(); }
  UtilSettings settings;  // no user folder
  MarketRegistry markets;   // no markets loaded
  // Built from settings and markets, so it must stay declared after them.
  TradeLibrary tradeLibrary{settings, markets};
  FakePasswordHost host;
};

// The checks run in the order kind, current, new, repeat, and the first failure ends with -1 and
// one box. Only a mismatch empties the two new fields, including "new" against "neW", as the
// comparison respects case; the earlier failures keep what was typed.
TEST_F(PasswordChangeTest, FieldChecksStopBeforeTheLibrary) {
  struct Case {
    PasswordFields fields;
    const char* box;
    const char* freshAfter;
    const char* repeatAfter;
  } cases[] = {
      {{-1, "a", "b", "b"}, "请选择要修改的密码的类型。  ", "b", "b"},
      {{0, "", "b", "b"}, "请输入当前密码。  ", "b", "b"},
      {{1, "a", "", ""}, "请输入新密码。  ", "", ""},
      {{0, "a", "new", ""}, "两次输入的新密码不一致，请重新输入。  ", "", ""},
      {{0, "a", "new", "neW"}, "两次输入的新密码不一致，请重新输入。  ", "", ""},
  };
  // The reference is not const because the check edits the fields it is given.
  for (Case& c : cases) {
    host = FakePasswordHost{};
    EXPECT_EQ(ChangePasswordFromPage(c.fields, tradeLibrary.Table(), host), -1) << c.box;
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0], c.box);
    EXPECT_EQ(host.captions[0], "错误");
    EXPECT_EQ(c.fields.fresh, c.freshAfter);
    EXPECT_EQ(c.fields.repeat, c.repeatAfter);
    // Focus goes back to the page first and then to the current password; the other way round, the
    // second step could take it away from the field.
    EXPECT_EQ(host.order, "RF");
  }
  EXPECT_TRUE(g_passwordCalls.empty());
}

TEST_F(PasswordChangeTest, AcceptedChangeEmptiesTheFieldsAndWaitsForTheEvent) {
  PasswordFields f{1, "old", "new", "new"};
  EXPECT_EQ(ChangePasswordFromPage(f, tradeLibrary.Table(), host), 0);
  ASSERT_EQ(g_passwordCalls.size(), 1u);
  EXPECT_EQ(g_passwordCalls[0].kind, 1);
  EXPECT_EQ(g_passwordCalls[0].current, "old");
  EXPECT_EQ(g_passwordCalls[0].fresh, "new");
  // A result of 0 only means the request was accepted, so no box announces success at this point.
  EXPECT_TRUE(host.boxes.empty());
  EXPECT_TRUE(f.current.empty() && f.fresh.empty() && f.repeat.empty());
  EXPECT_EQ(host.order, "RF");
}

TEST_F(PasswordChangeTest, RefusedChangeShowsTheCodeAndLongPasswordsAreCut) {
  g_passwordResult = -3;
  PasswordFields f{0, std::string(100, 'x'), "n", "n"};
  EXPECT_EQ(ChangePasswordFromPage(f, tradeLibrary.Table(), host), -3);
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0], "修改密码失败 (-3) 。  ");
  ASSERT_EQ(g_passwordCalls.size(), 1u);
  // The library receives the first 63 of the 100 characters, without a message about the cut.
  EXPECT_EQ(g_passwordCalls[0].current, std::string(63, 'x'));
  // The fields are emptied after a refusal too, once the library has been asked.
  EXPECT_TRUE(f.current.empty());
}

}  // namespace
}  // namespace zenterm
