/*
 * Checks how bills, their confirmation, contract codes and margins turn from answers into lists, a
 * saved file and follow-up requests. Bills and margins come in pages: an answer that is not the
 * last sends the request for the next page itself, so the tests feed answers in order and read the
 * requests with TakeSent, which also empties the queue. BillMemoFilter and ProductContracts are
 * tested directly, and the last test runs the handlers against a simulated back end.
 */
#include "onlinetrade/protocol/answers_bill.h"

#include <filesystem>

#include "onlinetrade/protocol/tests/answers_system_fixture.h"
#include "platform/files.h"
#include "platform/testing/test_support.h"

namespace deltrex {
namespace {

using testing::G;
using testing::U;
namespace fs = std::filesystem;

// Fixes the current day, since contract years are worked out from it; a test may set another date.
struct FakeBillPages : BillPages {
  int Today() override { return today; }
  int today = 20261218;
};

class BillAnswersTest : public testing::FamilyAnswersTest {
 protected:
  BillAnswersTest() {
    answers.Register(reception);
    // A folder of this test's own: test programs run side by side.
    timer.ProgramDir = programDir.path().substr(0, programDir.path().size() - 1);
  }
  static std::string Page(std::string_view client, std::string_view page, std::string_view piece,
                          std::string_view key = "20261218") {
    // The fields are client, page, day or month, an empty one and the text. Page e marks the last
    // piece; a number means that more follows.
    return std::string(client) + "|" + std::string(page) + "|" + std::string(key) + "||" + std::string(piece) + "|\r\n";
  }
  plat::testing::TempDir programDir;
  FakeBillPages pages;
  BillAnswers answers{Context(), pages};
};

TEST(BillMemo, BlankRunsEscapesAndFormFeeds) {
  // Leading blank lines vanish and a later run of blank lines becomes one; lines of spaces count
  // as blank.
  EXPECT_EQ(BillMemoFilter({"", " ", "A", "", "  ", "B"}), (StringList{"A", "", "B"}));
  // The form feed line disappears, and an escape with the four characters after it turns into 30
  // spaces, leaving efg. The literal is split after \x1B because the letters a to f are hex digits
  // and would be read as part of the escape.
  EXPECT_EQ(BillMemoFilter({"A", "\x0C", "\x1B" "abcdefg", "", ""}),
            (StringList{"A", std::string(30, ' ') + "efg", ""}));
}

TEST_F(BillAnswersTest, ABillOfThreePagesIsAskedPageByPageAndSavedOnce) {
  // Pages 1 and 2 each cause a request for the following page (field 5) and page e causes none,
  // hence two requests for three answers.
  Answer(5306, Page("10001", "1", "\r\n\r\nA\r\n"));
  Answer(5306, Page("10001", "2", "\r\n\r\nB"));
  Answer(5306, Page("10001", "e", "\r\nC"));
  auto sent = TakeSent();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].second, "0||10001|123456|0|2|0|20261218|10001|123456|");
  EXPECT_EQ(GetField(sent[1].second, 5), "3");
  // The pieces are joined before they are split into lines, so a line break may fall at a page
  // edge. BillLines and the file keep the blank lines; the memo gets the filtered text.
  EXPECT_EQ(timer.BillLines, (StringList{"", "", "A", "", "", "B", "C"}));
  EXPECT_EQ(model.reports.daily, (StringList{"A", "", "B", "C"}));
  EXPECT_TRUE(model.BillBuffer.empty());
  EXPECT_TRUE(model.reports.canConfirm && model.reports.canPrint);
  EXPECT_FALSE(model.reports.canPrintMonthly);
  auto saved = plat::ReadFileBytes(timer.ProgramDir + "/10001/最近帐单.PRN");
  ASSERT_TRUE(saved);
  EXPECT_EQ(*saved, "\r\n\r\nA\r\n\r\n\r\nB\r\nC\r\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(timer.ProgramDir + "/10001"), fs::directory_iterator()), 1);

  // A bill fetched for confirmation goes to the timer's window, not to the memo.
  timer.BillForConfirm = true;
  model.reports.daily.clear();
  Answer(5306, Page("10001", "e", "X"));
  EXPECT_TRUE(timer.ShowBillFlag);
  EXPECT_FALSE(timer.BillForConfirm);
  EXPECT_TRUE(model.reports.daily.empty());
}

TEST_F(BillAnswersTest, ABillThatNeverEndsStopsAtItsLimit) {
  const std::string piece(90000, 'x');
  std::size_t asked = 0;
  // One page more than fits: each page within kMaxBillBytes asks for the next, and the one that
  // passes the limit asks for nothing, empties the buffer and shows a red line.
  for (int page = 1; page <= static_cast<int>(kMaxBillBytes / piece.size()) + 1; ++page) {
    reception.HandleAnswerData(testing::AnswerPacket(5306, Page("10001", std::to_string(page), piece), '0'), 0);
    asked += TakeSent().size();
  }
  EXPECT_EQ(asked, kMaxBillBytes / piece.size());
  EXPECT_TRUE(model.BillBuffer.empty());
  EXPECT_EQ(model.statusHint.Color, TextColor::Red);
}

TEST_F(BillAnswersTest, ABillOfAnotherClientIsAskedAgainForTheChosenOne) {
  model.agentOrderPageVisible = true;
  model.AgentClients = {"10001|a|123456|", "10002|b|222222|"};
  model.reports.dailyClient = "10002 " + G("李四");
  model.system.statementDay.Text = "20261217";
  model.reports.canQuery = false;
  Answer(5306, Page("10001", "e", "not this one"));
  auto sent = TakeSent();
  ASSERT_EQ(sent.size(), 1u);
  // The user's own login comes first; the last two fields are the chosen client and the password
  // stored for it in AgentClients.
  EXPECT_EQ(sent[0].second, "0||10001|123456|0|0|0|20261217|10002|222222|");
  EXPECT_TRUE(model.reports.daily.empty());
  EXPECT_FALSE(model.reports.canQuery);
  Answer(5306, "", true, "没有帐单");
  EXPECT_TRUE(model.reports.canQuery);
}

TEST_F(BillAnswersTest, AMonthlyBillOfAnotherClientIsAskedAgainForItsMonth) {
  model.reports.dailyShown = false;
  model.reports.monthlyClient = "10002";
  model.system.statementDay.Text = "20261217";
  model.system.statementMonth.Text = "202611";
  Answer(5306, Page("10001", "e", "not this one", "202611"));
  auto sent = TakeSent();
  ASSERT_EQ(sent.size(), 1u);
  // The month replaces the day as key, and fields 4 and 6 are 1 where a daily request has 0.
  EXPECT_EQ(sent[0].second, "0||10001|123456|1|0|1|202611|10001|123456|");
}

TEST_F(BillAnswersTest, Confirmation) {
  Answer(5307, "");
  EXPECT_TRUE(timer.BillConfirmedFlag);
  EXPECT_EQ(op.BillConfirmFlag, "2");
  timer.BillConfirmedFlag = false;
  op.ServerVersion = "2005";
  // A refusal saying that the bill is already confirmed counts as a confirmation and raises no
  // box, unlike the other refusal below.
  Answer(5307, "", true, "帐单已经确认");
  EXPECT_TRUE(timer.BillConfirmedFlag);
  EXPECT_EQ(op.BillConfirmFlag, "0");
  EXPECT_EQ(model.statusHint.Text, "帐单已确认！");
  Answer(5307, "", true, "系统忙");
  EXPECT_EQ(host.boxes, (std::vector<std::string>{"系统忙"}));
}

TEST(ProductContracts, MonthsYearsParityAndNames) {
  struct Case {
    const char* row;
    int today;
    StringList contracts;
  } cases[] = {
      {"上海|cu|铜|1,3,5|4||", 20240415, {"cu2405|铜05月", "cu2501|铜01月", "cu2503|铜03月", "cu2505|铜05月"}},
      {"郑州|SR|白糖|1,3,5|4|区分|3", 20240415,
       {"SR405|白糖双05", "SR501|白糖单01", "SR503|白糖单03", "SR505|白糖单05"}},
      {"大连|m|豆粕一号|1,,12|2||", 20241201, {"m2412|豆粕一号12", "m2501|豆粕一号01"}},
      {"中金|IF|股指|x,13|5||", 20240415, {}},
  };
  // Contracts are taken from the current month on until the wanted count is reached: from April
  // 2024, months 1, 3, 5 and count 4 give 2405, 2501, 2503, 2505. In the third row December itself
  // still counts. Empty, non-numeric and out-of-range months are skipped. With 区分 the name tells
  // even years (双) from odd ones (单).
  for (const Case& c : cases) {
    StringList want;
    for (const std::string& s : c.contracts) want.push_back(G(s));
    EXPECT_EQ(ProductContracts(G(c.row), c.today), want) << c.row;
  }
  // The count is part of the row, so the cap is what bounds the list when it is huge.
  EXPECT_EQ(ProductContracts(G("上海|cu|铜|1|999999999||"), 20240415).size(),
            static_cast<std::size_t>(kMaxContractsPerProduct));
}

TEST_F(BillAnswersTest, ContractCodesFillTheListsOnce) {
  pages.today = 20240415;
  model.pickedQuoteCodes.Lines = {G("cu2405|铜05月")};
  model.quotesShanghai.fontColor = 0xFF;
  const std::string body = G("上海|cu|铜|1,3,5|4||\r\n郑州|SR|白糖|5|2||3\r\n其他|zz|z|5|1||\r\n");
  for (int i = 0; i < 2; ++i) Answer(5308, body);
  // Four cu, two SR and one zz contract make seven; the one already picked is left out, and the
  // second, identical answer adds nothing.
  EXPECT_EQ(model.unpickedQuoteCodes.Lines.size(), 6u);
  ASSERT_EQ(model.quotesShanghai.rows.Lines.size(), 4u);
  EXPECT_EQ(model.quotesShanghai.rows.Lines[0], G("cu2405|铜05月") + "|-|-|-|-|-|-|-|-|-|-|-|-|-|");
  ASSERT_EQ(model.quotesZhengzhou.rows.Lines.size(), 2u);
  EXPECT_EQ(model.quotesZhengzhou.rows.Lines[0], G("SR405|白糖05月") + "|-|-|-|-|-|-|-|-|-|-|-|-|-|-|");
  EXPECT_EQ(model.quotesZhengzhou.rows.Lines[1], G("SR505|白糖05月") + "|-|-|-|-|-|-|-|-|-|-|-|-|-|");
  const auto& flash = model.quotesShanghai.flashes.back();
  EXPECT_EQ(flash.row, 3);
  EXPECT_EQ(flash.column, 14);
  EXPECT_EQ(flash.fontColor, 0xFFu);
}

TEST_F(BillAnswersTest, MarginsPageByPage) {
  timer.MarginListTag = 10;
  std::string row(24, '|');
  auto margin = [&](const char* code, const char* active, const char* ratio, const char* next) {
    std::vector<std::string> f(25);
    f[0] = code, f[1] = G("铜"), f[2] = "3", f[4] = active, f[5] = "5", f[8] = "10", f[11] = "1", f[14] = "500";
    // Field 4 decides whether the row is listed, field 16 is a fraction shown as a percentage
    // (0.125 becomes 12.5%), and field 24 names the page to ask for next.
    f[16] = ratio, f[24] = next;
    std::string r;
    for (const auto& v : f) r += v + "|";
    return r + "\r\n";
  };
  // cu2702 has 0 in field 4, so two rows remain. The 7 of the last row goes into the next request,
  // and MarginListTag keeps its 10 while that page is awaited.
  Answer(5309, margin("cu2701", "1", "0.08", "") + margin("cu2702", "0", "0.1", "") + margin("cu2703", "1", "0.125", "7"));
  ASSERT_EQ(model.marginRows.Lines.size(), 2u);
  EXPECT_EQ(model.marginRows.Lines[0], G("上海|cu2701|铜|5|10|1|500|8%|"));
  EXPECT_EQ(GetField(model.marginRows.Lines[1], 7), "12.5%");
  auto sent = TakeSent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].second, "0||10001|123456|||0|7|");
  EXPECT_EQ(timer.MarginListTag, 10);
  // The further page is appended; a back end naming the same page again is not asked again.
  Answer(5309, margin("cu2704", "1", "0.1", "7"));
  EXPECT_EQ(model.marginRows.Lines.size(), 3u);
  EXPECT_TRUE(TakeSent().empty());
  EXPECT_EQ(timer.MarginListTag, 0);
}

}  // namespace
}  // namespace deltrex


namespace deltrex {
namespace {

// The bill and the contract parameters from the simulated back end, every page asked for by
// the answers themselves.
using SimBill = testing::SimAnswersTest;

TEST_F(SimBill, TheBillAndAllMarginPagesArrive) {
  plat::testing::TempDir programDir;
  timer.ProgramDir = programDir.path().substr(0, programDir.path().size() - 1);
  ASSERT_TRUE(LogIn(10001, "123456"));
  FakeBillPages pages;
  BillAnswers answers{Context(), pages};
  answers.Register(reception);
  const std::string path = timer.ProgramDir + "/10001/最近帐单.PRN";
  // The file is written after the last page, so its presence shows that the whole chain of
  // requests has run.
  ASSERT_TRUE(Ask(5306, "0|0|0|20261218|", [&] { return plat::FileExists(path); }));
  EXPECT_EQ(plat::GbkToUtf8(*plat::ReadFileBytes(path)), sim_->GetBook().FindAccount(10001)->bill);
  EXPECT_FALSE(model.reports.daily.empty());

  std::size_t active = 0;
  for (const auto& c : sim_->GetBook().Contracts()) active += c.active && !c.name.empty();
  ASSERT_GT(active, 20u);
  timer.MarginListTag = 10;
  ASSERT_TRUE(Ask(5309, "||0||\r\n", [&] { return model.marginRows.Lines.size() == active; }));
  EXPECT_EQ(timer.MarginListTag, 0);
}

}  // namespace
}  // namespace deltrex
