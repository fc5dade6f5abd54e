// The upgrade check against the simulated update servers: the second server taking over, the
// URL swap, signature and name checks, download without a key, and what the user is told.
#include "orderclient/engine/upgrade_check.h"

#include <gtest/gtest.h>

#include "orderclient/comm/thread_pool.h"
#include "orderclient/engine/tests/link_test_support.h"
#include "orderclient/engine/tests/recording_ui.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "platform/testing/test_support.h"
#include "sim/corvord/upgrade_server.h"
#include "sim/proxies.h"

namespace corvord {
namespace {

using plat::testing::TempDir;

TEST(UpgradeRules, VersionsAndNames) {
  struct V {
    const char *a, *b;
    int cmp;
  } versions[] = {{"7.5.0.3", "7.5.0.2", 1}, {"7.5.0.10", "7.5.0.9", 1}, {"7.5", "7.5.0.0", 0},
                  {"7.4.9.9", "7.5", -1},    {"x", "7.5", -1},           {"8", "", 1}};
  for (const V& v : versions) EXPECT_EQ(CompareVersions(v.a, v.b), v.cmp) << v.a << " " << v.b;
  for (const char* ok : {"CvTrade-7.5.0.3.upd", "a.sig"}) EXPECT_TRUE(IsBareFileName(ok)) << ok;
  // The file name is appended to the update folder, so anything that could lead out of it is
  // refused: separators of both kinds, a drive letter, the parent folder. Empty names and control
  // characters are refused too.
  for (const char* bad : {"", "../x", "a/b", "a\\b", "C:x", "..", "a\nb"}) EXPECT_FALSE(IsBareFileName(bad)) << bad;
  // The other keys are well formed, so the file name is the only reason for the refusal.
  EXPECT_FALSE(ParseUpdateInfo("[Update]\r\nVersion=1\r\nFile=../x\r\nSize=1\r\nSignature=x.sig\r\nSha256=" +
                               std::string(64, 'a')));
  // Bare line feeds are accepted, the Version of another section is ignored, and an upper-case
  // hash comes back in lower case, so later comparisons need one spelling only.
  auto info = ParseUpdateInfo("[Other]\nVersion=9\n[Update]\nVersion=1.2\nFile=u.upd\nSize=12\nSignature=u.sig\nSha256=" +
                              std::string(64, 'A'));
  ASSERT_TRUE(info);
  EXPECT_EQ(info->Version, "1.2");
  EXPECT_EQ(info->Size, 12u);
  EXPECT_EQ(info->Sha256, std::string(64, 'a'));
}

TEST(UpgradeRules, KeySpellingsOfTheServers) {
  for (const char* sig : {"Signature", "SignatureFile", "SIGNATUREFILE"})
    for (const char* sha : {"Sha256", "SHA256"}) {
      auto info = ParseUpdateInfo(std::string("[Update]\nVersion=1.2\nFile=u.upd\nSize=12\n") + sig + "=u.sig\n" + sha +
                                  "=" + std::string(64, 'b'));
      ASSERT_TRUE(info) << sig << " " << sha;
      EXPECT_EQ(info->Signature, "u.sig");
      EXPECT_EQ(info->Sha256, std::string(64, 'b'));
    }
}

// Stands in for the user: it answers at once with the preset flags and records what it was asked,
// told and given to install. Both kinds of question go into asked, in the order they came.
struct FakeHost : UpgradeHost {
  bool answerOk = true;
  bool instancesClosed = true;
  std::vector<std::string> asked, messages, installed;
  bool AskBeginUpgrade(const std::string& caption, const std::string& text) override {
    asked.push_back(caption + "|" + text);
    return answerOk;
  }
  bool CloseOtherInstances(const std::string& question) override {
    asked.push_back(question);
    return instancesClosed;
  }
  // The kind is put in front as a digit, so one string comparison checks both kind and text.
  void Message(const std::string& text, int kind) override { messages.push_back(std::to_string(kind) + text); }
  void InstallUpdate(const std::string& staged) override { installed.push_back(staged); }
};

class Upgrade : public ::testing::Test {
 protected:
  void SetUp() override {
    // The server has to run before the settings are written, because they hold its addresses and
    // its key.
    ASSERT_TRUE(server.Start(0, 0));
    ini = dir / "Config.ini";
    plat::IniWriteString(ini, "Update", "UpdateUrl1", server.FirstInfoUrl());
    plat::IniWriteString(ini, "Update", "UpdateUrl2", server.SecondInfoUrl());
    plat::IniWriteString(ini, "Update", "PublicKey", server.PublicKeyHex());
    server.SetUpdate("7.5.0.3", "CvTrade-7.5.0.3.upd", {'n', 'e', 'w'});
  }
  TUpgradeCheck Check(const char* version = "7.5.0.2") {
    return TUpgradeCheck(host, ini, dir / "Update/", version, "Corvane下单");
  }
  // Reads the address through a new check, so the result is what was saved to the settings and not
  // what the check under test holds in memory.
  std::string Url(int which) { return TUpgradeCheck(host, ini, "", "", "").ReadUrl(which); }

  sim::EventLog log;
  sim::corvord::UpgradeServer server{log};
  TempDir dir;
  std::string ini;
  FakeHost host;
};

TEST_F(Upgrade, TheSecondServerAnswersAndBecomesTheFirst) {
  server.SetFirstHostDown(true);
  const std::string first = server.FirstInfoUrl(), second = server.SecondInfoUrl();
  auto check = Check();
  EXPECT_EQ(check.Run(first), UpgradeOutcome::Installed);
  // The server that answered moves to first place and the silent one to second, so the next check
  // starts with the one that works.
  EXPECT_EQ(Url(1), second);
  EXPECT_EQ(Url(2), first);
  ASSERT_EQ(host.installed.size(), 1u);
  EXPECT_EQ(host.installed[0], dir / "Update/CvTrade-7.5.0.3.upd");
  EXPECT_EQ(plat::ReadFileBytes(host.installed[0]).value_or(""), "new");
  // Two questions in this order: whether to upgrade, then whether to close the other running
  // instances.
  ASSERT_EQ(host.asked.size(), 2u);
  EXPECT_EQ(host.asked[0], "升级提示 - Corvane下单|　【Corvane下单】已经有新版本推出，\r按确定升级到新版本！");
  EXPECT_EQ(host.asked[1], "　　【Corvane下单】同时运行了多个实例，\r您确定都要关闭吗？否则无法完成升级！");
}

TEST_F(Upgrade, TheCheckGoesThroughTheSocksProxy) {
  sim::ProxyServers proxies(log, sim::ProxyOptions{.socks5_auth = sim::Socks5Auth::UserPassword});
  ASSERT_TRUE(proxies.Start(0, 0, 0, 0));
  // A wrong password at the proxy leaves both servers unreachable: the check did go through it.
  for (const char* password : {"wrong", "proxy123"}) {
    auto check = Check();
    check.SetTimeoutMs(3000);
    check.SetProxy(plat::HttpProxy{"127.0.0.1", proxies.Socks5Port(), "proxy", password});
    const bool right = std::string(password) == "proxy123";
    EXPECT_EQ(check.Run(server.FirstInfoUrl()), right ? UpgradeOutcome::Installed : UpgradeOutcome::Unreachable)
        << password;
    EXPECT_EQ(host.installed.size(), right ? 1u : 0u);
  }
}

// The data module's check follows the trade link: through its proxy while the trade link goes
// through one (here one that refuses the credentials), directly once the trade link is made
// direct again, whatever link the depth quotes take.
TEST_F(Upgrade, TheDataModulesCheckTakesThePathOfTheTradeLink) {
  InitThreadPool(8);
  sim::ProxyServers proxies(log, sim::ProxyOptions{.socks5_auth = sim::Socks5Auth::UserPassword});
  ASSERT_TRUE(proxies.Start(0, 0, 0, 0));
  testing::LinkHost linkHost;
  testing::RecordingUi ui;
  TDM dm(linkHost, linkHost, ui, TDMOptions{dir.path(), false, false});
  dm.Upgrader().SetTimeoutMs(3000);
  struct Step {
    int kind;
    bool proxied;
    UpgradeOutcome outcome;   // the host declines an update it is offered
  };
  // The last step puts only the depth link behind the refusing proxy. The trade link is still
  // direct from the step before, so the update is offered; a check that followed the newest link
  // would end as unreachable.
  const Step steps[] = {
      {kLinkTrade, true, UpgradeOutcome::Unreachable},
      {kLinkTrade, false, UpgradeOutcome::Declined},
      {kLinkDepth, true, UpgradeOutcome::Declined},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(std::to_string(s.kind) + (s.proxied ? " proxied" : " direct"));
    // An empty proxy address with port 0 makes a direct link, and creating a link of the same kind
    // again replaces the path the check takes.
    dm.CreateLink("127.0.0.1", 2000, s.kind, s.proxied ? "127.0.0.1" : "", s.proxied ? proxies.Socks5Port() : 0, 5,
                  s.proxied ? "proxy" : "", s.proxied ? "wrong" : "");
    EXPECT_EQ(dm.Upgrader().Run(server.FirstInfoUrl()), s.outcome);
  }
}

TEST_F(Upgrade, AnUpdateOfTheFirstServerKeepsTheOrder) {
  auto check = Check();
  EXPECT_EQ(check.Run(server.FirstInfoUrl()), UpgradeOutcome::Installed);
  EXPECT_EQ(Url(1), server.FirstInfoUrl());
}

TEST_F(Upgrade, FaultsInstallNothing) {
  struct Case {
    const char* name;
    bool badSignature, unsafeName, noKey, declined, instancesRunning;
    UpgradeOutcome outcome;
    // Whether the file is in the update folder afterwards, which shows the order of the steps. A
    // declined upgrade leaves none, as the question comes before the download; with other
    // instances running the file is there, as that question comes after it. A file with a bad
    // signature is not kept.
    bool staged;
  } cases[] = {
      {"bad signature", true, false, false, false, false, UpgradeOutcome::BadFile, false},
      {"unsafe name", false, true, false, false, false, UpgradeOutcome::Unreachable, false},
      {"no key", false, false, true, false, false, UpgradeOutcome::DownloadedOnly, true},
      {"declined", false, false, false, true, false, UpgradeOutcome::Declined, false},
      {"other instances", false, false, false, false, true, UpgradeOutcome::InstancesRunning, true},
  };
  for (const Case& c : cases) {
    // The pass without a key leaves its file behind, and the declined pass after it expects none.
    plat::RemoveFile(dir / "Update/CvTrade-7.5.0.3.upd");
    server.SetBadSignature(c.badSignature);
    server.SetUnsafeName(c.unsafeName);
    plat::IniWriteString(ini, "Update", "PublicKey", c.noKey ? "" : server.PublicKeyHex());
    // Clears the recorded calls and puts both answers back to yes before this case changes them.
    host = FakeHost{};
    host.answerOk = !c.declined;
    host.instancesClosed = !c.instancesRunning;
    auto check = Check();
    EXPECT_EQ(check.Run(server.FirstInfoUrl()), c.outcome) << c.name;
    EXPECT_TRUE(host.installed.empty()) << c.name;
    EXPECT_EQ(plat::FileExists(dir / "Update/CvTrade-7.5.0.3.upd"), c.staged) << c.name;
  }
  server.SetBadSignature(false);
  server.SetUnsafeName(false);
}

TEST_F(Upgrade, NoUpdateAndUnreachableServersSpeakOnlyToTheUserWhoAsked) {
  // Tag 1 marks a check the user asked for, and its result is told; with tag 0 the same outcome
  // stays silent.
  for (int tag : {0, 1}) {
    host = FakeHost{};
    auto current = Check("7.5.0.3");
    current.SetTag(tag);
    EXPECT_EQ(current.Run(server.FirstInfoUrl()), UpgradeOutcome::NoUpdate);
    EXPECT_EQ(host.messages, tag ? std::vector<std::string>{"0当前程序已是最新版本，无需升级！"} : std::vector<std::string>{});
  }
  server.Stop();
  for (int tag : {0, 1}) {
    host = FakeHost{};
    auto check = Check();
    check.SetTimeoutMs(2000);
    check.SetTag(tag);
    EXPECT_EQ(check.Run(server.FirstInfoUrl()), UpgradeOutcome::Unreachable);
    EXPECT_EQ(host.messages,
              tag ? std::vector<std::string>{"1连接升级服务器失败，请从公司网站直接下载安装包！"} : std::vector<std::string>{});
  }
}

TEST_F(Upgrade, AThreadedCheckAsksOnTheMainThread) {
  auto check = Check();
  check.Start(server.FirstInfoUrl());
  // The check runs on a thread of its own but puts its questions on the main thread, so they are
  // answered only while this one pumps. A plain sleep here would never see the check finish.
  EXPECT_TRUE(plat::testing::PumpUntil([&] { return check.LastOutcome() == UpgradeOutcome::Installed; }, 10000));
  check.Abort();
}

// Ending the program while the check waits for the main thread neither hangs nor asks.
TEST_F(Upgrade, AbortWhileTheCheckWaitsForTheMainThread) {
  auto check = Check();
  check.Start(server.FirstInfoUrl());
  // Sleeping does not pump, so the question stays unanswered. If the check is slower than this and
  // has not got that far, the expectations below hold all the same.
  plat::SleepMs(300);   // the check is at its question, waiting for the main thread
  // Called on the very thread the check is waiting for, so it must release that wait; otherwise
  // each would wait for the other.
  check.Abort();
  EXPECT_TRUE(host.installed.empty());
  EXPECT_NE(check.LastOutcome(), UpgradeOutcome::Installed);
}

}  // namespace
}  // namespace corvord
