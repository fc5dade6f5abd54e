// The statement page and the must-confirm statement window over the bill answers: request
// bodies, date checks, the fetch in parts into the saved files, the display filter, the
// confirmation with the certificate re-check, saving, printing to PDF, the monitoring-centre
// address and the batch confirmation.
#include "onlinetrade/main/statement_pages.h"

#include <filesystem>

#include "onlinetrade/protocol/tests/answers_system_fixture.h"
#include "platform/files.h"
#include "platform/printer.h"
#include "platform/shell_open.h"

namespace deltrex {
namespace {

namespace fs = std::filesystem;
using testing::G;

// Each test gets a fresh program directory with a folder for client 10001, and bill answers
// registered with the reception, so that Answer() with 5306 or 5307 reaches them.
class StatementTest : public testing::FamilyAnswersTest {
 protected:
  StatementTest() {
    timer.ProgramDir = dir.path();
    plat::MakeDirs(dir.path() + "/10001");
    op.LastTradeDate = "20261217";
    bills.Register(reception);
  }
  std::string Prn(const char* name) { return dir.path() + "/10001/" + name; }
  // A statement part as the back end writes it: client, part, key, (unused), text.
  static std::string Part(std::string client, std::string part, std::string key, std::string text) {
    // Part("10001", "0", "20261217", "x") gives "10001|0|20261217||x|"; the empty field between
    // key and text has to stay, since the text is read by its position.
    return client + '|' + part + '|' + key + "||" + text + '|';
  }

  // Declared first, so the directory is destroyed after the members below that may still use its
  // files.
  plat::testing::TempDir dir;
  struct DayPages : BillPages {
    // A fixed day, one after the last trade date, keeps the results independent of the real clock.
    int Today() override { return 20261218; }
  } billPages;
  // Takes billPages by reference, so billPages has to be declared before it.
  BillAnswers bills{Context(), billPages};
  StatementPages pages{Context()};
};

TEST_F(StatementTest, QueriesCheckTheirDatesAndSendTheKindAndClient) {
  struct Case {
    bool month;
    const char* text;
    const char* body;   // after the prefix; null: refused with the box
  } cases[] = {{false, "20261217", "0|0|0|20261217|10001|123456|"},
               {false, "20260230", nullptr},
               {false, "2026121", nullptr},
               {false, "202612170", nullptr},
               {true, "202612", "1|0|1|202612|10001|123456|"},
               {true, "202613", nullptr},
               {true, "2026-1", nullptr}};
  for (const Case& c : cases) {
    host.boxes.clear();
    // Set before each case, so that the false expected after a refused daily query can only come
    // from that refusal.
    model.reports.canConfirm = true;
    const bool sent = c.month ? pages.QueryMonth(c.text) : pages.QueryDay(c.text);
    auto out = TakeSent();
    EXPECT_EQ(sent, c.body != nullptr) << c.text;
    if (c.body) {
      ASSERT_EQ(out.size(), 1u);
      EXPECT_EQ(out[0].first, 5306);
      EXPECT_EQ(out[0].second, RequestPrefix(op) + c.body);
      Answer(5306, "", true, "x");   // frees the session for the next case
    } else {
      EXPECT_TRUE(out.empty());
      ASSERT_EQ(host.boxes.size(), 1u);
      EXPECT_EQ(host.boxes[0], c.month ? "日期输入非法，请按正确格式输入[YYYYMM]" : "日期输入非法，请按正确格式输入[YYYYMMDD]");
      // A refusal must leave the matching query available, so that the user can correct the date
      // and try again.
      EXPECT_TRUE(c.month ? model.reports.canQueryMonthly : model.reports.canQuery);
      // Only the daily query is checked for withdrawing the confirmation; the monthly cases make
      // no claim about it.
      if (!c.month) EXPECT_FALSE(model.reports.canConfirm);
    }
  }
}

TEST_F(StatementTest, PartsAreJoinedUntilTheLastAndShownThroughTheFilter) {
  ASSERT_TRUE(pages.QueryDay("20261217"));
  TakeSent();
  // The part field "0" is not the end marker, so the answer must trigger a request for the next
  // part and leave no file behind yet.
  Answer(5306, Part("10001", "0", "20261217", G("\r\n\r\n客户帐单\r\n\r\n\r\n")));
  auto next = TakeSent();
  ASSERT_EQ(next.size(), 1u);
  // The second field has moved from 0 to 1, which asks for the following part; kind, date and
  // client stay the same.
  EXPECT_EQ(next[0].second, RequestPrefix(op) + "0|1|0|20261217|10001|123456|");
  EXPECT_FALSE(fs::exists(Prn(kDailyStatementFile)));
  // Part "e" ends the statement. The literal is split after \x1B because a hex escape swallows
  // every hex digit that follows, and "abcd" would be read as part of it.
  Answer(5306, Part("10001", "e", "20261217", "\x1B" "abcdTITLE\r\n\x0C" "page\r\nend"));
  EXPECT_TRUE(TakeSent().empty());
  ASSERT_TRUE(fs::exists(Prn(kDailyStatementFile)));

  // The model is emptied first, so what appears afterwards must have been filled in by
  // ShowClientReport.
  model.reports.daily.clear();
  model.reports.canPrint = model.reports.canConfirm = false;
  pages.ShowClientReport();
  // The filter drops the leading blank lines and cuts the run of blank lines after the heading to
  // one. The escape line loses its first five characters and gets 30 spaces instead, and the form
  // feed line disappears whole.
  const StringList expected = {G("客户帐单"), "", std::string(30, ' ') + "TITLE", "end"};
  EXPECT_EQ(model.reports.daily, expected);
  EXPECT_TRUE(model.reports.canPrint && model.reports.canSave &&
              model.reports.canConfirm);
  EXPECT_FALSE(model.reports.canPrintMonthly);

  // A one-part monthly statement is saved at once, in its own file.
  ASSERT_TRUE(pages.QueryMonth("202611"));
  TakeSent();
  Answer(5306, Part("10001", "e", "202611", "month"));
  // The part came without a line end, and the saved file has one added.
  EXPECT_EQ(plat::ReadFileBytes(Prn(kMonthlyStatementFile)), "month\r\n");
  pages.ShowClientReport();
  EXPECT_TRUE(model.reports.canPrintMonthly);

}

TEST_F(StatementTest, AnAnswerForAnotherClientIsAskedAgainOnlyAFewTimes) {
  ASSERT_TRUE(pages.QueryDay("20261217"));
  TakeSent();
  int asked = 0;
  // Ten is only a stop for the loop: it normally leaves at the first answer that brings no new
  // request, and the count is then compared with kMaxBillRestarts.
  for (int i = 0; i < 10; ++i) {
    Answer(5306, Part("777", "e", "20261217", "other"));
    const auto sent = TakeSent();
    if (sent.empty()) break;
    // A restart asks again from part 0 for the client's own number, not for the 777 of the answer.
    EXPECT_EQ(sent[0].second, RequestPrefix(op) + "0|0|0|20261217|10001|123456|");
    ++asked;
  }
  EXPECT_EQ(asked, kMaxBillRestarts);
  EXPECT_FALSE(model.statusHint.Text.empty());
  EXPECT_TRUE(model.reports.canQuery);
  EXPECT_FALSE(fs::exists(Prn(kDailyStatementFile)));
}

TEST_F(StatementTest, ConfirmationChecksTheCertificateAndCountsARepeatAsSuccess) {
  op.CertificateRequired = true;
  CertRecheck check = CertRecheck::OtherOwner;
  // Captures check by reference, so assigning a new value below changes what the next confirmation
  // sees.
  auto recheck = [&] { return check; };
  EXPECT_FALSE(pages.ConfirmFromPage(recheck));
  EXPECT_EQ(host.boxes, (std::vector<std::string>{"证书错误,请退出重新登录！"}));
  check = CertRecheck::Failed;
  EXPECT_FALSE(pages.ConfirmFromPage(recheck));
  EXPECT_TRUE(TakeSent().empty());
  // The count is still 1 from the other-owner case: a failed re-check stops the confirmation
  // without a box of its own and without a request.
  EXPECT_EQ(host.boxes.size(), 1u);

  check = CertRecheck::Ok;
  ASSERT_TRUE(pages.ConfirmFromPage(recheck));
  auto out = TakeSent();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].first, 5307);
  EXPECT_EQ(out[0].second, RequestPrefix(op) + "20261217|True|10001|123456|");

  struct Case {
    const char* version;
    bool failed;
    const char* message;
    const char* state;
  } cases[] = {{"2006", false, "", "2"},
               {"2005", false, "", "0"},
               {"2006", true, "[1]帐单已经确认", "2"},
               {"2006", true, "密码错误", "1"}};
  for (const Case& c : cases) {
    op.ServerVersion = c.version;
    op.BillConfirmFlag = "1";
    // State, flag and boxes are reset for each case, since an earlier success would otherwise hide
    // a later failure.
    timer.BillConfirmedFlag = false;
    host.boxes.clear();
    Answer(5307, "", c.failed, c.message);
    EXPECT_EQ(op.BillConfirmFlag, c.state) << c.message;
    EXPECT_EQ(timer.BillConfirmedFlag, std::string(c.state) != "1") << c.message;
    EXPECT_EQ(host.boxes.size(), std::string(c.state) == "1" ? 1u : 0u) << c.message;
  }
}

TEST_F(StatementTest, TheStatementWindowMustBeConfirmedBeforeItClosesQuietly) {
  // Lines that are empty or hold only spaces count as no statement, so there is nothing to confirm
  // and OK stays disabled.
  BillConfirmWindow empty(Context(), {"", "  "});
  EXPECT_FALSE(empty.OkEnabled());
  EXPECT_FALSE(empty.OkClick({}));

  op.BillConfirmFlag = "1";
  BillConfirmWindow w(Context(), {G("帐单")});
  EXPECT_TRUE(w.OkEnabled());
  EXPECT_EQ(w.Title(), "客户最近交易日帐单『注意：必须确认才能下单』");
  // This is the reply the fake host gives to the question. No keeps the window open, while Yes
  // lets it close even though the bill is unconfirmed.
  host.answer = kAnswerNo;
  EXPECT_FALSE(w.CanClose());
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0], "帐单还没确认，如果退出则不能下开仓单！\n是否真的退出？");
  host.answer = kAnswerYes;
  EXPECT_TRUE(w.CanClose());

  ASSERT_TRUE(w.OkClick({}));
  auto out = TakeSent();
  ASSERT_EQ(out.size(), 1u);
  // Here client and password come before the date, unlike the page's request, which puts the date
  // and the certificate field first.
  EXPECT_EQ(out[0].second, "0||10001|123456|20261217|False|");
  // The tick reports false while the 5307 answer is outstanding. After the answer it reports true,
  // shows the success box and leaves BillConfirmedFlag cleared, so one confirmation is announced
  // once.
  EXPECT_FALSE(w.TimerTick());
  Answer(5307, "");
  host.boxes.clear();
  EXPECT_TRUE(w.TimerTick());
  EXPECT_EQ(host.boxes, (std::vector<std::string>{"帐单确认成功！"}));
  EXPECT_FALSE(timer.BillConfirmedFlag);
  host.boxes.clear();
  // Once confirmed, the window closes without asking.
  EXPECT_TRUE(w.CanClose());
  EXPECT_TRUE(host.boxes.empty());
}

TEST_F(StatementTest, SavingWritesTheMemoAsGbkTextAndPrintingNeedsAPrinter) {
  model.reports.daily = {G("帐单一"), "two"};
  EXPECT_EQ(StatementPages::ProposedSaveName("20261217"), "帐单20261217.txt");
  // The extension typed by the user is replaced: out.doc is written as out.txt, and the returned
  // name is the one really used.
  const std::string saved = pages.SaveAs(dir.path() + "/out.doc", true);
  EXPECT_EQ(saved, dir.path() + "/out.txt");
  EXPECT_EQ(plat::ReadFileBytes(saved), G("帐单一") + "\r\ntwo\r\n");

  EXPECT_FALSE(pages.CheckPrinterInstalled({}));
  EXPECT_EQ(host.boxes, (std::vector<std::string>{"请检查打印机是否安装好！"}));
  EXPECT_TRUE(pages.CheckPrinterInstalled({"pdf"}));

  plat::Printer printer;
  const std::string pdf = dir.path() + "/bill.pdf";
  printer.SetOutputFile(pdf);
  StringList lines(150, G("帐单行 0123456789"));
  ASSERT_TRUE(PrintStatement(printer, lines, "打印帐单"));
  auto bytes = plat::ReadFileBytes(pdf);
  ASSERT_TRUE(bytes);
  // rfind with position 0 can match only at the very start, so this checks that the file begins
  // with the PDF signature.
  EXPECT_EQ(bytes->rfind("%PDF", 0), 0u);
}

TEST_F(StatementTest, TheMonitoringCentreAddressIsEncodedAndNeverLogged) {
  std::vector<std::string> opened;
  // Takes the place of the desktop's opener, so no browser starts and the addresses can be
  // compared.
  plat::testhooks::SetDesktopOpener([&](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  op.MarginCentreAddress = "https://centre.example";
  timer.MarginCentreMode = "0";
  // Mode "0" opens nothing, mode "1" opens the login address with its parameters, and mode "2"
  // opens the bare address, which is why two entries are expected from three calls.
  EXPECT_FALSE(pages.OpenMonitorCentre());
  timer.MarginCentreMode = "1";
  timer.MarginCentreCompany = "0001";
  timer.MarginCentreKeyId = "k y";
  // Unencoded, the "&" and "=" would split the password into a further parameter; they must arrive
  // as %26 and %3D.
  timer.MarginCentrePassword = "p&w=1";
  EXPECT_TRUE(pages.OpenMonitorCentre());
  timer.MarginCentreMode = "2";
  EXPECT_TRUE(pages.OpenMonitorCentre());
  // The opener refers to the local vector, so it is removed before the test ends.
  plat::testhooks::SetDesktopOpener({});
  EXPECT_EQ(opened, (std::vector<std::string>{
                        "https://centre.example/loginByKey.do?companyID=0001&userid=10001&keyid=k%20y&passwd=p%26w%3D1",
                        "https://centre.example"}));
  EXPECT_TRUE(timer.MarginCentreOpened);
  for (const std::string& l : host.logs) EXPECT_EQ(l.find("p&w"), std::string::npos);
}

TEST_F(StatementTest, BatchConfirmationConfirmsEachAgentClientInTurn) {
  model.agentOrderPageVisible = true;
  // The first and third fields of an entry are the client and password that appear in that
  // client's request.
  model.AgentClients = {"c1|A|p1|", "c2|B|p2|"};
  model.orderClientIds.Items = {"c1 A", "c2 B"};
  pages.StartBatchConfirm({});
  std::vector<std::string> bodies;
  // Each request is answered before the next step, so the batch can move on; the loop ends when a
  // step reports that nothing is left.
  while (pages.BatchConfirmStep()) {
    for (auto& s : TakeSent()) bodies.push_back(s.second);
    Answer(5307, "");
  }
  EXPECT_FALSE(pages.BatchRunning());
  EXPECT_EQ(bodies, (std::vector<std::string>{RequestPrefix(op) + "20261217|False|c1|p1|",
                                              RequestPrefix(op) + "20261217|False|c2|p2|"}));
}

}  // namespace
}  // namespace deltrex
