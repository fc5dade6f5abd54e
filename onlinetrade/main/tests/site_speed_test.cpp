// The site speed test against several simulated back ends that answer 5999 when the test lets
// them, timed on a fake clock; the results, the scoring and the best-site choice.
#include "onlinetrade/main/site_speed.h"

#include <gtest/gtest.h>

#include <QPushButton>

#include "onlinetrade/protocol/stored_text.h"
#include "onlinetrade/widgets/new_list.h"
#include "platform/modal_form.h"
#include "platform/profile.h"
#include "platform/testing/msgbox_recorder.h"
#include "platform/testing/test_support.h"
#include "platform/text.h"
#include "sim/deltrex/deltrex_sim.h"

namespace deltrex {
namespace {

// Rows hold GBK text, so literals that go into them are converted; what SpeedRowStatus returns is
// compared as UTF-8.
std::string G(std::string_view utf8) { return plat::Utf8ToGbk(utf8); }

TEST(SiteSpeedText, RequestBodyAndResultTimes) {
  EXPECT_EQ(SpeedRequestBody(0.5), "0.5|");
  EXPECT_EQ(SpeedRequestBody(0.425700000000001), "0.425700000000001|");

  StringList rows = {"1|A|" + G("连接成功") + "|=123(ms)|5||||300|", "2|B|" + G("连接成功") + "|<1(ms)|1||||-1|",
                     "3|C|" + G("连接失败") + "|>99999(ms)|0||||||"};
  // The time is cut out of the shown text: the sign in front and "(ms)" go, so "<1(ms)" counts as
  // 1. The separate time field is empty in these rows.
  std::vector<SiteResult> r = SiteResultsOf(rows);
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].Time, "123");
  EXPECT_EQ(r[1].Time, "1");
  EXPECT_EQ(r[2].Time, "99999");
  EXPECT_EQ(r[0].Count, "5");
  EXPECT_EQ(r[0].ConnectCount, "300");
  EXPECT_EQ(r[1].ConnectCount, "-1");
  EXPECT_EQ(r[1].Name, "B");
}

// The lowest score wins. The expected scores fit time over the slowest usable time plus count over
// limit: in the first case B gets 20/20 + 1/10 = 1.1 and A 10/20 + 5/10 = 1.0, so A wins. 999999
// marks a site that cannot be used, and its time is left out of the division: D gets 30/30 + 3/10
// = 1.3 beside a 99999.
TEST(SiteSpeedScore, FastAndLightSitesWin) {
  struct Case {
    const char* what;
    std::vector<SiteResult> results;
    int winner;
    std::vector<double> scores;
  } cases[] = {
      {"time and load together", {{"20", "1", "10", "B"}, {"10", "5", "10", "A"}}, 1, {1.1, 1.0}},
      {"counts compare as numbers", {{"10", "9", "100", "A"}, {"5", "200", "100", "B"}}, 0, {1.09, 999999}},
      {"no answer, no limit or a zero limit is full",
       {{"99999", "0", "10", "A"}, {"10", "1", "", "B"}, {"10", "1", "0", "C"}, {"30", "3", "10", "D"}},
       3,
       {999999, 999999, 999999, 1.3}},
      {"first of equals", {{"10", "1", "10", "A"}, {"10", "1", "10", "B"}}, 0, {1.1, 1.1}},
      {"nothing answered", {{"99999", "0", "10", "A"}}, 0, {999999}},
  };
  // The first of equal scores is kept, which is also why row 0 is the winner when its only score
  // is 999999.
  for (const Case& c : cases) {
    BestSiteChoice b = ChooseBestSite(c.results);
    EXPECT_FALSE(b.stop) << c.what;
    EXPECT_EQ(b.winner, c.winner) << c.what;
    ASSERT_EQ(b.scores.size(), c.scores.size()) << c.what;
    for (std::size_t i = 0; i < c.scores.size(); ++i) EXPECT_DOUBLE_EQ(b.scores[i], c.scores[i]) << c.what << i;
  }
  EXPECT_EQ(ChooseBestSite({}).winner, -1);
  // A limit of -1 stops the whole choice, although A alone could have won: there is no winner, and
  // the caller learns of it through stop.
  BestSiteChoice old = ChooseBestSite({{"10", "1", "10", "A"}, {"5", "1", "-1", "B"}});
  EXPECT_TRUE(old.stop);
  EXPECT_EQ(old.winner, -1);
}

TEST(SiteSpeedScore, SiteBoxEntriesMatchByTheirFirstWord) {
  // An entry is known by the word before its first blank, compared without regard to case once the
  // name is trimmed. So "上海" finds entry 0 and not "上海电信" at 2.
  const StringList entries = {G("上海 电信"), "Beijing  unicom", G("上海电信")};
  EXPECT_EQ(FindSiteEntry(entries, G("上海")), 0);
  EXPECT_EQ(FindSiteEntry(entries, " beijing "), 1);
  EXPECT_EQ(FindSiteEntry(entries, G("上海电信")), 2);
  EXPECT_EQ(FindSiteEntry(entries, G("上海 电信")), -1) << "a name with a blank never matches";
}

TEST(SiteSpeedScore, AnOldBackEndStopsThePressAndTurnsTheChoiceOff) {
  plat::testing::TempDir dir;
  const std::string ini = dir / "Deltrex.ini";
  plat::IniWriteString(ini, "Address", "ChooseBestTradeServer", "1");
  plat::testing::MessageBoxRecorder boxes;
  const StringList entries = {"A", "B"};
  // Neither a row nor the -1 for no winner, so a -2 left in place proves that select was not
  // called.
  int selected = -2;
  auto select = [&](int i) { selected = i; };

  bool autoChoose = true;
  EXPECT_TRUE(ApplyBestSiteChoice({{"20", "1", "10", "A"}, {"10", "5", "10", "B"}}, entries, ini, autoChoose, select));
  EXPECT_EQ(selected, 1);
  EXPECT_EQ(boxes.count(), 0u);

  selected = -2;
  EXPECT_TRUE(ApplyBestSiteChoice({}, entries, ini, autoChoose, select)) << "no results yet: the user's choice";
  EXPECT_EQ(selected, -2);

  EXPECT_FALSE(ApplyBestSiteChoice({{"20", "1", "10", "A"}, {"10", "5", "-1", "B"}}, entries, ini, autoChoose, select));
  EXPECT_EQ(selected, -2);
  EXPECT_FALSE(autoChoose);
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_EQ(boxes.last().text, std::string(kBestSiteTooOld));
  EXPECT_EQ(plat::IniGetInt(ini, "Address", "ChooseBestTradeServer", 1), 0);

  // The flag is off by now, so the same -1 neither shows a second box nor holds up the press.
  EXPECT_TRUE(ApplyBestSiteChoice({{"10", "5", "-1", "B"}}, entries, ini, autoChoose, select)) << "once only";
  EXPECT_EQ(boxes.count(), 1u);
}

TEST(SiteSpeedRows, SitesComeFromTheSettingsFile) {
  plat::testing::TempDir dir;
  const std::string ini = dir / "Deltrex.ini";
  plat::IniWriteString(ini, "Address", "IP3", ScrambleStoredText("10.0.0.3", 123456));
  plat::IniWriteString(ini, "Address", "Name3", "电信");
  plat::IniWriteString(ini, "Address", "ServerPort3", "7003");
  // Number 2 has a name but no address and gives no row, so number 3 of the file becomes row 2. A
  // missing port turns into 0, a missing name stays empty.
  plat::IniWriteString(ini, "Address", "Name2", "no address, no site");
  plat::IniWriteString(ini, "Address", "IP1", ScrambleStoredText("10.0.0.1", 654321));
  const StringList rows = ReadSpeedTestRows(ini);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], "1||" + G("断开") + "|>99999(ms)|0|10.0.0.1|0|99999||");
  EXPECT_EQ(rows[1], "2|" + G("电信") + "|" + G("断开") + "|>99999(ms)|0|10.0.0.3|7003|99999||");
}

// Three simulated back ends whose 5999 answers wait for the test, and a port nobody listens on.
class SpeedRun : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 3; ++i) {
      sim::deltrex::DeltrexSimOptions opt;
      opt.feed_step_ms = 0;
      // B's limit of 0 comes back as -1 in its answer, the value that stops the automatic choice.
      opt.trade.connection_limit = i == 1 ? 0 : 300;
      sims.push_back(std::make_unique<sim::deltrex::DeltrexSim>(opt));
      sims.back()->Trade().HoldSpeedAnswers(true);
      ASSERT_TRUE(sims.back()->Start(0, 0, 0));
    }
    // Opens a listener only to learn a free port number, then closes it, so that connecting to
    // site D fails.
    plat::SOCKET s = plat::ListenLocal(20000, 1, &closedPort);
    plat::SocketClose(s);
  }

  StringList Rows() {
    StringList rows;
    const char* names[] = {"A", "B", "C"};
    for (int i = 0; i < 3; ++i)
      rows.push_back(std::to_string(i + 1) + "|" + names[i] + "|" + G("断开") + "|>99999(ms)|0|127.0.0.1|" +
                     std::to_string(sims[static_cast<std::size_t>(i)]->Trade().Port()) + "|99999||");
    rows.push_back("4|D|" + G("断开") + "|>99999(ms)|0|127.0.0.1|" + std::to_string(closedPort) + "|99999||");
    return rows;
  }

  // The lambdas read the fixture's fields at each call, so changing ticks or timeOfDay later moves
  // the clock of a test already running.
  SpeedClock Clock() {
    return SpeedClock{[this] { return ticks; }, [this] { return timeOfDay; }};
  }

  // Rows move when sorted, so the tests look them up by name. The reference points into the test's
  // own rows or to the static empty string; copy what must outlive a change of the rows, as
  // Release does.
  static const std::string& RowOf(const SiteSpeedTest& t, std::string_view name) {
    for (const std::string& r : t.Rows())
      if (GetField(r, srName) == name) return r;
    static const std::string none;
    return none;
  }

  // Lets one back end answer and waits until its row shows a new time.
  void Release(SiteSpeedTest& t, int sim, std::uint32_t at) {
    ticks = at;
    const char name[2] = {static_cast<char>('A' + sim), 0};
    const std::string before = GetField(RowOf(t, name), srTime);
    sims[static_cast<std::size_t>(sim)]->Trade().HoldSpeedAnswers(false);
    // The wait ends only when the shown time differs from the old one, so a repeated run must give
    // each site a new time, as B has 20 ms and then 5 ms.
    ASSERT_TRUE(plat::testing::PumpUntil([&] { return GetField(RowOf(t, name), srTime) != before; })) << name;
    sims[static_cast<std::size_t>(sim)]->Trade().HoldSpeedAnswers(true);
  }

  // One held answer per back end means that its request has arrived and that none is left over
  // from an earlier round.
  bool AllHeld() {
    for (auto& s : sims)
      if (s->Trade().HeldSpeedAnswers() != 1) return false;
    return true;
  }

  std::vector<std::unique_ptr<sim::deltrex::DeltrexSim>> sims;
  std::uint16_t closedPort = 0;
  std::uint32_t ticks = 1000;
  double timeOfDay = 0.5;
};

TEST_F(SpeedRun, EachSiteIsTimedOnItsOwnConnectionAndTheFastestSortsFirst) {
  SiteSpeedTest t(Rows(), Clock());
  ASSERT_TRUE(t.Start());
  EXPECT_TRUE(t.Running());
  EXPECT_EQ(SpeedRowStatus(t.Rows()[0]), "正在连接...");
  EXPECT_FALSE(t.TimerTick()) << "still connecting";
  ASSERT_TRUE(plat::testing::PumpUntil([&] { return AllHeld() && !t.Running(); }));
  EXPECT_EQ(SpeedRowStatus(RowOf(t, "A")), "连接成功");
  EXPECT_EQ(SpeedRowStatus(RowOf(t, "D")), "连接失败");

  Release(t, 2, 1000);   // C in the same millisecond
  Release(t, 0, 1010);   // A after 10 ms
  Release(t, 1, 1020);   // B after 20 ms, without a limit
  EXPECT_EQ(GetField(RowOf(t, "C"), srTime), "<1(ms)");
  EXPECT_EQ(GetField(RowOf(t, "C"), srTime2), "1");
  EXPECT_EQ(GetField(RowOf(t, "A"), srTime), "=10(ms)");
  EXPECT_EQ(GetField(RowOf(t, "A"), srConnectCount), "300");
  EXPECT_NE(GetField(RowOf(t, "A"), srCount), "");
  EXPECT_EQ(GetField(RowOf(t, "B"), srTime), "=20(ms)");
  EXPECT_EQ(GetField(RowOf(t, "B"), srConnectCount), "-1");
  EXPECT_EQ(GetField(RowOf(t, "D"), srTime), ">99999(ms)");

  ASSERT_TRUE(t.TimerTick());
  std::vector<std::string> order;
  for (const std::string& r : t.Rows()) order.push_back(GetField(r, srNo) + GetField(r, srName));
  EXPECT_EQ(order, (std::vector<std::string>{"1C", "2A", "3B", "4D"}));

  // "重新测速" reaches every site at its new place; answers in another order, across midnight.
  timeOfDay = 0.99999;
  ASSERT_TRUE(t.Start());
  ASSERT_TRUE(plat::testing::PumpUntil([&] { return AllHeld() && !t.Running(); }));
  for (auto& s : sims) {
    // Two requests each, one per round, although the sort has moved the rows in between.
    std::vector<int> req = s->Trade().Requests();
    EXPECT_EQ(std::count(req.begin(), req.end(), 5999), 2);
  }
  EXPECT_EQ(GetField(RowOf(t, "B"), srTime2), "20") << "kept until answered";
  timeOfDay = 0.00001;
  // The sends went out at 1020, the tick left by the last Release, so 1025 gives 5 ms. Times come
  // from the tick count, and the time of day jumping back from 0.99999 to 0.00001 does not disturb
  // them.
  Release(t, 1, 1025);   // B 5 ms after the sends
  Release(t, 2, 1040);   // C 20 ms
  Release(t, 0, 1041);   // A 21 ms
  EXPECT_EQ(GetField(RowOf(t, "B"), srTime), "=5(ms)");
  EXPECT_EQ(GetField(RowOf(t, "C"), srTime), "=20(ms)");
  EXPECT_EQ(GetField(RowOf(t, "A"), srTime), "=21(ms)");
  ASSERT_TRUE(t.TimerTick());
  order.clear();
  for (const std::string& r : t.Rows()) order.push_back(GetField(r, srName));
  EXPECT_EQ(order, (std::vector<std::string>{"B", "C", "A", "D"}));

  // B reports no limit: the automatic choice stops there and is switched off.
  plat::testing::TempDir dir;
  plat::testing::MessageBoxRecorder boxes;
  bool autoChoose = true;
  int selected = -2;
  EXPECT_FALSE(ApplyBestSiteChoice(SiteResultsOf(t.Rows()), {"A", "B", "C", "D"}, dir / "Deltrex.ini", autoChoose,
                                   [&](int i) { selected = i; }));
  EXPECT_FALSE(autoChoose);
  EXPECT_EQ(selected, -2);
  EXPECT_EQ(plat::IniGetString(dir / "Deltrex.ini", "Address", "ChooseBestTradeServer", ""), "0");
}

TEST_F(SpeedRun, TheHiddenRunReadsOnItsFourthTickUnlessItsTestWasTaken) {
  plat::testing::MessageBoxRecorder boxes;
  BestSiteRun run([&] { return std::make_unique<SiteSpeedTest>(Rows(), Clock()); });
  // The first tick creates the test through the factory and starts it, the next two only count,
  // and the fourth collects the results, answered or not.
  EXPECT_FALSE(run.Tick());
  ASSERT_TRUE(plat::testing::PumpUntil([&] { return AllHeld(); }));
  EXPECT_FALSE(run.Tick());
  EXPECT_FALSE(run.Tick());
  EXPECT_TRUE(run.Tick());
  EXPECT_TRUE(run.Done());
  ASSERT_EQ(run.Results().size(), 4u);
  EXPECT_EQ(run.Results()[0].Name, "A");
  EXPECT_EQ(run.Results()[0].Time, "99999") << "nobody answered yet";

  BestSiteRun taken([&] { return std::make_unique<SiteSpeedTest>(Rows(), Clock()); });
  taken.Tick();
  // Ownership leaves the run, so closing the window may destroy the test while the run goes on
  // counting; its fourth tick then ends without results.
  std::unique_ptr<SiteSpeedTest> shown = taken.TakeTest();
  ASSERT_NE(shown, nullptr);
  shown.reset();   // the window closed
  for (int i = 0; i < 2; ++i) EXPECT_FALSE(taken.Tick());
  EXPECT_TRUE(taken.Tick());
  EXPECT_TRUE(taken.Results().empty());
  EXPECT_EQ(taken.TakeTest(), nullptr);

  BestSiteRun none([] { return std::make_unique<SiteSpeedTest>(StringList{}); });
  none.Tick();
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_EQ(boxes.last().text, "没有设置服务器！");
}

}  // namespace
}  // namespace deltrex

namespace deltrex {
namespace {

TEST_F(SpeedRun, AnswersAreReadUnderEitherCipherAndRefusedOtherwise) {
  plat::testing::MessageBoxRecorder boxes;
  auto opt = sims[0]->Trade().Options();
  opt.answer_cipher = '1';
  opt.compression = sim::deltrex::Compression::Always;
  sims[0]->Trade().SetOptions(opt);
  opt = sims[1]->Trade().Options();
  // B answers under a cipher the client refuses, which raises the one message box awaited below.
  opt.answer_cipher = '0';
  sims[1]->Trade().SetOptions(opt);
  sims[2]->Trade().ScriptAnswer(5999, sim::deltrex::Answer{'1', "busy", "0.5|1|300|"});
  for (auto& s : sims) s->Trade().HoldSpeedAnswers(false);

  SiteSpeedTest t(Rows(), Clock());
  ASSERT_TRUE(t.Start());
  ASSERT_TRUE(plat::testing::PumpUntil([&] { return GetField(RowOf(t, "A"), srTime2) != "99999" && boxes.count() == 1; }));
  EXPECT_EQ(GetField(RowOf(t, "A"), srTime), "<1(ms)") << "DES and inflated";
  EXPECT_EQ(GetField(RowOf(t, "A"), srConnectCount), "300");
  EXPECT_EQ(boxes.last().text, "不支持该种加密方式");
  // Nothing signals that a row stays unchanged, so late answers of B and C get 100 ms to show up.
  plat::testing::PumpFor(100);
  EXPECT_EQ(GetField(RowOf(t, "B"), srTime), ">99999(ms)");
  EXPECT_EQ(GetField(RowOf(t, "C"), srTime), ">99999(ms)") << "a refused 5999 changes nothing";
  EXPECT_EQ(GetField(RowOf(t, "C"), srConnectCount), "");
  EXPECT_TRUE(t.TimerTick());
  EXPECT_EQ(GetField(t.Rows()[0], srName), "A");
}

TEST_F(SpeedRun, TheWindowShowsTheHiddenTestAndPicksTheSelectedSite) {
  BestSiteRun run([&] { return std::make_unique<SiteSpeedTest>(Rows(), Clock()); });
  run.Tick();
  std::string picked;
  // Runs inside ShowSpeedTestWindow, where the user would be at the form. It captures locals by
  // reference, so it must be replaced before the test ends.
  plat::ModalFormResponder previous = plat::SetModalFormResponder([&](QDialog& d) {
    auto& form = static_cast<TfrmTestConnect&>(d);
    EXPECT_FALSE(form.btnTest->isEnabled()) << "the hidden test goes on in the window";
    EXPECT_TRUE(plat::testing::PumpUntil([&] { return AllHeld() && !form.Test().Running(); }));
    Release(form.Test(), 1, 1003);
    // Called directly instead of waiting for the timer. After it the rows are sorted and shown in
    // the list, and the button is enabled again.
    form.tmrEnableTimer();
    EXPECT_TRUE(form.btnTest->isEnabled());
    EXPECT_EQ(form.NewListServer->Lines(), form.Test().Rows());
    EXPECT_EQ(GetField(form.NewListServer->Lines()[0], srName), "B");
    // One band over the list's columns, its caption shown above them.
    EXPECT_EQ(form.NewListServer->BandCount(), 1);
    EXPECT_EQ(form.NewListServer->Band(0).caption, "交易服务器测速列表");
    EXPECT_TRUE(form.NewListServer->BandsShown());
    form.btnOkClick();
    return form.result();
  });
  EXPECT_EQ(ShowSpeedTestWindow(&run, "", [&](const std::string& name) { picked = name; }), plat::mrOk);
  plat::SetModalFormResponder(previous);
  EXPECT_EQ(picked, "B") << "no row selected: the first, the fastest";
  // With the tick before the window these make four, the number at which the run ends.
  for (int i = 0; i < 3; ++i) run.Tick();
  EXPECT_TRUE(run.Done());
  EXPECT_TRUE(run.Results().empty()) << "the window had the test";
}

}  // namespace
}  // namespace deltrex
