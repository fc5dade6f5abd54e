// The online upgrade page over the system answers: versions, the page lock around a download
// and its release on every ending, then one signed and one tampered download from the
// simulated back end.
#include "onlinetrade/main/upgrade_page.h"

#include <filesystem>

#include "onlinetrade/protocol/answers_system.h"
#include "onlinetrade/protocol/tests/answers_system_fixture.h"
#include "platform/files.h"

namespace deltrex {
namespace {

namespace fs = std::filesystem;

// Records the upgrade program's start and the window's closing instead of doing them.
struct LauncherPages : testing::QuietSystemPages {
  bool StartUpgradeProgram(const std::string& dir, std::string&) override {
    started.push_back(dir);
    return true;
  }
  void CloseMainWindow() override { ++closes; }
  std::vector<std::string> started;
  int closes = 0;
};

TEST(UpgradeVersions, CompareNumerically) {
  struct Case {
    const char* a;
    const char* b;
    int order;
  } cases[] = {{"6.1.10.0", "6.1.9.0", 1}, {"6.1.3", "6.1.3.0", 0}, {"6.01.3", "6.1.3", 0},
               {"5.9", "6.0", -1},         {"", "0", 0},             {"6.1.3.0042", "6.1.3.42", 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(CompareVersions(c.a, c.b), c.order) << c.a << " " << c.b;
    EXPECT_EQ(CompareVersions(c.b, c.a), -c.order) << c.a << " " << c.b;
  }
}

class UpgradePageTest : public testing::FamilyAnswersTest {
 protected:
  UpgradePageTest() {
    timer.ProgramDir = dir.path();
    answers.Register(reception);
  }
  // The login answer's offered version, in place before the page exists.
  AnswerContext Offered(std::string version) {
    op.ServerClientVersion = std::move(version);
    return Context();
  }
  plat::testing::TempDir dir;
  LauncherPages launcher;
  SystemAnswers answers{Context(), launcher};
  UpgradePage page{Offered("6.1.2.0"), "6.1.3.0"};
};

TEST_F(UpgradePageTest, VersionsAndTheLockAroundADownload) {
  EXPECT_EQ(page.OfferedVersion(), "6.1.2.0");
  EXPECT_EQ(page.CompareOffered(), -1);
  ASSERT_TRUE(page.btnQueryVerClick());
  auto out = TakeSent();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0], (std::pair<int, std::string>{9001, RequestPrefix(op)}));
  Answer(9001, " 6.1.10.0 |\r\n");
  EXPECT_EQ(page.OfferedVersion(), "6.1.10.0");
  EXPECT_EQ(page.CompareOffered(), 1);
  EXPECT_EQ(page.LocalVersion(), "6.1.3.0");

  // Sizes 10, 0 and 20: two rows, the zero-size file never asked for.
  ASSERT_TRUE(page.btnDownloadClick());
  EXPECT_FALSE(model.pagesEnabled);
  EXPECT_EQ(TakeSent().at(0).first, 9002);
  Answer(9002, "a.txt|10|20261218|\r\nzero.txt|0|20261218|\r\nb.txt|20|20261218|\r\n");
  EXPECT_EQ(model.download.files.Lines.size(), 2u);
  EXPECT_EQ(model.download.fileCount, 2);
  out = TakeSent();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].second, RequestPrefix(op) + "a.txt|");
  // Each ending gives the pages back and says why.
  Answer(9003, "", true, "文件不存在");
  EXPECT_TRUE(model.pagesEnabled);
  EXPECT_FALSE(model.statusHint.Text.empty());

  struct Case {
    const char* list;
    bool failed;
  } endings[] = {{"", false}, {"zero.txt|0|d|\r\n", false}, {"", true}};
  for (const Case& c : endings) {
    model.statusHint.Text.clear();
    ASSERT_TRUE(page.btnDownloadClick());
    TakeSent();
    Answer(9002, c.list, c.failed, c.failed ? "无权限" : "");
    EXPECT_TRUE(model.pagesEnabled) << c.list;
    EXPECT_FALSE(model.statusHint.Text.empty()) << c.list;
    EXPECT_TRUE(TakeSent().empty());
  }
  EXPECT_EQ(page.LocalVersion(), "6.1.3.0");
  EXPECT_TRUE(launcher.started.empty());
}

TEST_F(UpgradePageTest, TheSpeedLabelIsCappedAndKeepsItsNumberOnAnInstantFile) {
  struct Case {
    double seconds;   // between asking for a 1024-byte file and its arrival
    const char* label;
  } cases[] = {{1 / 612.3, "500 kb/s"}, {0.08, "12.50 kb/s"}, {0.0000001, "12.50 kb/s"}, {2, "0.50 kb/s"}};
  for (const Case& c : cases) {
    ASSERT_TRUE(page.btnDownloadClick());
    Answer(9002, "f.bin|1024|d|\r\n");
    TakeSent();
    host.now += c.seconds / 86400;
    Answer(9003, std::string(1024, 'x'));
    EXPECT_EQ(model.download.speedText, c.label) << c.seconds;
  }
}

TEST_F(UpgradePageTest, ARefusedRequestLeavesThePagesUsable) {
  link.connected = false;
  EXPECT_FALSE(page.btnDownloadClick());
  EXPECT_TRUE(model.pagesEnabled);
}

// One signed and one tampered set from the simulated back end, started from the page.
class UpgradePageSim : public testing::SimAnswersTest {
 protected:
  void SetUp() override {
    SimAnswersTest::SetUp();
    timer.ProgramDir = dir.path();
    ASSERT_TRUE(LogIn(10001, "123456"));
  }
  bool Download(std::string key) {
    SystemAnswers answers{Context(), launcher, std::move(key)};
    answers.Register(reception);
    UpgradePage page{Context(), "1.0.0.1"};
    return page.btnDownloadClick() && plat::testing::PumpUntil([&] { return model.pagesEnabled; });
  }
  plat::testing::TempDir dir;
  LauncherPages launcher;
};

TEST_F(UpgradePageSim, OnlyASetCheckingAgainstTheKeyStartsTheUpgrade) {
  std::string tampered = sim_->Upgrades().PublicKey();
  tampered[5] = static_cast<char>(tampered[5] ^ 0x20);
  ASSERT_TRUE(Download(tampered));
  EXPECT_TRUE(launcher.started.empty());
  EXPECT_EQ(launcher.closes, 0);
  ASSERT_TRUE(Download(""));
  EXPECT_TRUE(launcher.started.empty());
  EXPECT_FALSE(host.boxes.empty());   // told that the files are only kept

  ASSERT_TRUE(Download(sim_->Upgrades().PublicKey()));
  EXPECT_EQ(launcher.started, (std::vector<std::string>{dir.path()}));
  EXPECT_EQ(launcher.closes, 1);
  EXPECT_TRUE(fs::exists(dir.path() + "/DownLoad/Deltrex.exe"));
}

}  // namespace
}  // namespace deltrex
