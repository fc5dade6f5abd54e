#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "analysis/quotes/report.h"
#include "analysis/quotes/report_print.h"
#include "analysis/shell/maker_name.h"

namespace zenterm {
namespace {

TEST(ReportRules, HiddenCodesMatchWholeItemsOnly) {
  struct Case {
    const char* value;
    const char* code;
    bool hidden;
  } cases[] = {
      {"600000,600001", "600000", true},  {"600000,600001", "600001", true}, {"600000,600001", "60000", false},
      {"A600000", "600000", false},       {"600000A,x", "600000", false},    {"x,600000", "600000", true},
      {"", "600000", false},              {"600000", "", false},             {"60000,600000", "600000", true},
  };
  for (const Case& c : cases) EXPECT_EQ(CodeListed(c.value, c.code), c.hidden) << c.value << " / " << c.code;
}

TEST(ReportRules, HidingACodeTwiceWritesItOnceAndStaysBelowTheLimit) {
  EXPECT_EQ(WithCodeListed("", "cu0601"), "cu0601");
  EXPECT_EQ(WithCodeListed("cu0601", "al0601"), "cu0601,al0601");
  EXPECT_EQ(WithCodeListed("cu0601,al0601", "al0601"), "cu0601,al0601");
  const std::string full(4090, 'x');
  EXPECT_EQ(WithCodeListed(full, "cu0601"), full) << "a value reaching 4096 bytes is left as it was";
}

TEST(ReportRules, TheChangeClockWrapsAndKeepsAChangeFreshForSixteenTicks) {
  EXPECT_EQ(NextChangeClock(64998), 64999);
  EXPECT_EQ(NextChangeClock(64999), 0);
  const std::uint16_t stamp = 64995;
  std::uint16_t clock = stamp;
  int freshTicks = 0;
  while (ChangeIsFresh(clock, stamp) && freshTicks < 100) {
    clock = NextChangeClock(clock);
    ++freshTicks;
  }
  EXPECT_EQ(clock, 11) << "a change at 64995 stays fresh until tick 11";
  EXPECT_EQ(freshTicks, kFreshTicks);
  EXPECT_TRUE(ChangeIsFresh(10, stamp));
  EXPECT_FALSE(ChangeIsFresh(11, stamp));
}

TEST(ReportRules, RowAndPageMovesWrapAround) {
  EXPECT_EQ(RowAfterDown(10, 10), 1) << "Down on the last row selects the first data row";
  EXPECT_EQ(RowAfterDown(3, 10), 4);
  EXPECT_EQ(RowAfterUp(1, 10), 10);
  EXPECT_EQ(RowAfterUp(5, 10), 4);
  struct Case {
    bool down;
    int top, row;
    PageMove expected;
  } cases[] = {
      {true, 1, 3, {5, 7}},     // next page, same distance from the top
      {true, 5, 6, {7, 8}},     // not past the last full page
      {true, 7, 10, {1, 4}},    // at the end: back to the first page
      {false, 7, 8, {3, 4}},    // previous page
      {false, 2, 2, {1, 1}},    // not above the first data row
      {false, 1, 2, {7, 8}},    // at the top: the last page
  };
  for (const Case& c : cases) {
    const PageMove m = c.down ? PageDownMove(c.top, c.row, 10, 4) : PageUpMove(c.top, c.row, 10, 4);
    EXPECT_EQ(m.topRow, c.expected.topRow) << c.down << " " << c.top;
    EXPECT_EQ(m.row, c.expected.row) << c.down << " " << c.top;
  }
}

TEST(ReportRules, ProductJumpsPickTheBusiestContractOfTheNeighbouringGroup) {
  const std::vector<ProductRow> rows = {
      {"cu0601", 10}, {"cu0602", 50}, {"al0601", 5},  {"al0602", 40},
      {"al0603", 40}, {"ru0601", 1},  {"ru0621", 99}, {"ru0603", 2},
  };
  struct Case {
    int current;
    bool forward;
    int expected;
  } cases[] = {
      {0, true, 3},   // cu -> al: al0602 and al0603 tie, the earlier wins
      {3, true, 7},   // al -> ru: ru0621 (fifth byte 2) never wins
      {6, true, 1},   // from the last group back to the first
      {5, false, 4},  // ru -> al going back: on a tie the later row
      {1, false, 7},  // from the first group to the last
  };
  for (const Case& c : cases) EXPECT_EQ(ProductJump(rows, c.current, c.forward), c.expected) << c.current;
}

TEST(ReportRules, AListOpensAtMostSixtyFourTabsOfExistingBlocks) {
  std::vector<std::uint16_t> ids(70);
  std::iota(ids.begin(), ids.end(), 0);
  EXPECT_EQ(OpenTabs(ids.data(), 70, [](int) { return true; }).size(), 64u);
  const std::vector<std::uint16_t> kept = OpenTabs(ids.data(), 70, [](int id) { return id % 2 == 0; });
  EXPECT_EQ(kept.size(), 32u) << "ids of deleted blocks are skipped among the first 64";
  EXPECT_EQ(kept.back(), 62);
  EXPECT_EQ(BlockTabTitle("上海A股市场"), "上海A股");
  EXPECT_EQ(BlockTabTitle("市场一"), "市场一");
}

TEST(ReportPrint, NoticeLineCarriesTheYearAndTheMaker) {
  EXPECT_EQ(ReportNoticeLine(2026), std::string("(C) 2026 ") + kMakerCompany);
}

}  // namespace
}  // namespace zenterm
