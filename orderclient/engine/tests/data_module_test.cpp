// The data module's start-up folders, its shut-down order and the once-a-day log cleanup.
#include "orderclient/engine/data_module.h"

#include <gtest/gtest.h>

#include "orderclient/engine/testing/quiet_hosts.h"
#include "orderclient/engine/tests/recording_ui.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "platform/testing/test_support.h"

namespace corvord {
namespace {

using plat::testing::TempDir;

// Records the calls that the data module makes on its host as short texts in steps, so the tests
// can compare their order as plain strings. One object serves as both the module's host and the
// upgrade host. The tests build a TDM over a temporary folder and look at the folders, links and
// files it leaves; several effects come from its constructor or destructor, so the scope of dm
// decides when they happen. configFile must be set before a shut-down whose sound step is checked,
// because that step reads the cleanup date from it.
struct RecordingHost : corvord::testing::QuietDataModuleHost, UpgradeHost {
  std::vector<std::string> steps;
  std::string configFile;
  void SaveLocalData() override { steps.push_back("save"); }
  void AddReturnMsg(const std::string& text) override { steps.push_back("msg " + text); }
  void FreeAutoEngines() override { steps.push_back("engines"); }
  void WireLink(int kind, TCommClientE&) override { steps.push_back("wire " + std::to_string(kind)); }
  void PlayEventSound(int event, bool sync) override {
    // By the time the exit sound plays the cleanup has run.
    bool cleaned = !plat::IniGetString(configFile, "DelLog", "DelDate", "").empty();
    steps.push_back("sound " + std::to_string(event) + (sync ? " sync" : "") + (cleaned ? " cleaned" : ""));
  }
  bool AskBeginUpgrade(const std::string&, const std::string&) override { return false; }
  bool CloseOtherInstances(const std::string&) override { return false; }
  void Message(const std::string&, int) override {}
  void InstallUpdate(const std::string&) override {}
};

// The temporary folder is the module's root, so each test has its own Config.ini, Data and Log.
TDMOptions OptionsFor(const TempDir& dir) { return {dir.path(), false, false}; }

TEST(DataModule, WithoutConfigTheFoldersAreThoseOfTheDefaults) {
  TempDir dir;
  RecordingHost host;
  testing::RecordingUi ui;
  TDM dm(host, host, ui, OptionsFor(dir));
  // The default is written "Data\\" in the settings; the module hands it out with a forward slash,
  // below the root.
  EXPECT_EQ(dm.DataFolder(), dir.path() + "Data/");
  EXPECT_EQ(dm.LogFolder(), dir.path() + "Log/");
  EXPECT_EQ(dm.StyleFolder(), dir.path() + "InterfaceStyle/");
  EXPECT_TRUE(plat::DirExists(dm.DataFolder()));
  EXPECT_TRUE(plat::DirExists(dm.LogFolder()));
  EXPECT_EQ(dm.Config().Title, "Corvane下单");
  EXPECT_EQ(ui.title, "Corvane下单");   // the caption of the program's boxes
  EXPECT_EQ(dm.Config().TradeSleep, 50);
  EXPECT_EQ(dm.AccountState(), '0');
}

// A save killed half-way leaves ".NAME.tmpXXXXXX" beside the record file; the next start removes
// it and keeps every other file.
TEST(DataModule, StartRemovesTheLeftoversOfInterruptedSaves) {
  TempDir dir;
  // The pattern needs the leading dot and characters after ".tmp"; the root folder is swept as
  // well as Data.
  const char* leftovers[] = {"Data/.Orders.db.tmpA1b2C3", "Data/.Contracts.db.tmpzz99yy", ".Config.ini.tmpQ1w2E3"};
  // Near misses: a real record file, a name that ends at ".tmp", and one without the leading dot.
  const char* kept[] = {"Data/Orders.db", "Data/.Orders.db.tmp", "Data/notes.tmpA1b2C3"};
  for (const char* f : leftovers) {
    dir.Write(f, "old copy");
    // Both groups get the same age of two minutes, so only the name can decide what is removed.
    ASSERT_TRUE(plat::SetFileModifiedTime(dir / f, plat::UnixNow() - 120));
  }
  for (const char* f : kept) {
    dir.Write(f, "x");
    ASSERT_TRUE(plat::SetFileModifiedTime(dir / f, plat::UnixNow() - 120));
  }
  RecordingHost host;
  testing::RecordingUi ui;
  // The constructor does the removal; no further call is needed before the checks.
  TDM dm(host, host, ui, OptionsFor(dir));
  for (const char* f : leftovers) EXPECT_FALSE(plat::FileExists(dir / f)) << f;
  for (const char* f : kept) EXPECT_TRUE(plat::FileExists(dir / f)) << f;
}

TEST(DataModule, ShutDownRunsInItsOrder) {
  TempDir dir;
  RecordingHost host;
  // PlayEventSound looks here for the cleanup's DelDate, so it has to be set before dm is
  // destroyed.
  host.configFile = dir / "Config.ini";
  {
    // Declared before dm and thus destroyed after it, so the module can still use it while
    // shutting down.
    testing::RecordingUi ui;
    TDM dm(host, host, ui, OptionsFor(dir));
    // The message at exit names this user.
    dm.SetLogin("80001", '8');
  }
  // An ASSERT, since the lines below index the steps.
  ASSERT_EQ(host.steps.size(), 4u);
  EXPECT_EQ(host.steps[0], "save");
  EXPECT_EQ(host.steps[1].rfind("msg 客户80001于", 0), 0u) << host.steps[1];
  // The text must end with these words: the bytes from their last occurrence to the end equal
  // their own length. What stands between the user and them is left open.
  EXPECT_EQ(host.steps[1].size() - host.steps[1].rfind("退出系统"), std::string("退出系统").size());
  EXPECT_EQ(host.steps[2], "engines");
  // The order on exit: save, message, engines, then the sound. "cleaned" shows that the log
  // cleanup had written its date before the sound, which is played synchronously.
  EXPECT_EQ(host.steps[3], "sound 11 sync cleaned");
}

TEST(DataModule, CreateLinkReplacesTheLinkOfItsKind) {
  TempDir dir;
  RecordingHost host;
  testing::RecordingUi ui;
  TDM dm(host, host, ui, OptionsFor(dir));
  dm.CreateLink("127.0.0.1", 1, kLinkTrade, "", 0, 0, "", "");
  // Used for the null check only; the next CreateLink of this kind replaces the link, so the
  // pointer must not be used after it.
  TCommClientE* first = dm.Link(kLinkTrade);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(dm.TradeHost(), "127.0.0.1");
  dm.CreateLink("localhost", 2, kLinkTrade, "127.0.0.1", 3, 5, "proxy", "proxy123");
  // The second call names a proxy, so the class of the link proves the replacement.
  EXPECT_NE(dynamic_cast<TCommClientProxySocks*>(dm.Link(kLinkTrade)), nullptr);
  EXPECT_EQ(dm.TradeHost(), "localhost");
  dm.CreateLink("127.0.0.1", 4, kLinkDepth, "", 0, 0, "", "");
  EXPECT_NE(dm.Link(kLinkDepth), nullptr);
  // A depth link does not stand in for a quote link.
  EXPECT_EQ(dm.Link(kLinkQuote), nullptr);
  dm.CreateLink("127.0.0.1", 4, 7, "", 0, 0, "", "");   // no such kind: nothing happens
  // Each link made is wired anew, the replacement included; kind 7 adds no step.
  EXPECT_EQ(host.steps, (std::vector<std::string>{"wire 1", "wire 1", "wire 3"}));
}

class OldLogs : public ::testing::Test {
 protected:
  // A file below the folder whose date lies days back.
  void Aged(const std::string& relative, int days) {
    dir.Write(relative, "x");
    // The extra hour keeps a file clear of the day limit: 10 days become 867600 seconds.
    plat::SetFileModifiedTime(dir / relative, plat::UnixNow() - days * 86400LL - 3600);
  }
  bool Exists(const std::string& relative) { return plat::FileExists(dir / relative); }
  TempDir dir;
  RecordingHost host;
};

TEST_F(OldLogs, PersonalUsersKeepThirtyDaysOthersFive) {
  struct Case {
    char userType;
    bool keepsTenDayOld;
  } cases[] = {{'8', true}, {'9', true}, {'2', false}, {'4', false}};
  for (const Case& c : cases) {
    // The previous round already ran the cleanup and stored its date; without this reset
    // DeleteOldLogs would return -1 in every later round.
    plat::IniDeleteSection(dir / "Config.ini", "DelLog");
    Aged("Log/old.log", 10);
    Aged("Log/older.png", 40);
    // As old as older.png but of another type, so it shows that the default pattern limits the
    // cleanup by name.
    Aged("Log/keep.txt", 40);
    testing::RecordingUi ui;
    TDM dm(host, host, ui, OptionsFor(dir));
    // Comes before the cleanup, since the user type sets the days kept: 10 days survive a limit of
    // 30 but not one of 5, and 40 days survive neither.
    dm.SetLogin("a", c.userType);
    EXPECT_GE(dm.DeleteOldLogs(), 1) << c.userType;
    EXPECT_EQ(Exists("Log/old.log"), c.keepsTenDayOld) << c.userType;
    EXPECT_FALSE(Exists("Log/older.png")) << c.userType;
    EXPECT_TRUE(Exists("Log/keep.txt")) << c.userType;
  }
}

TEST_F(OldLogs, RunsOnceADayAndOnlyInTheLogFolder) {
  Aged("Log/a.log", 40);
  Aged("Data/b.log", 40);
  Aged("c.log", 40);
  // A pattern that matches every name, so only the folder can protect b.log and c.log.
  plat::IniWriteString(dir / "Config.ini", "DelLog", "RegEx", ".*");
  testing::RecordingUi ui;
  TDM dm(host, host, ui, OptionsFor(dir));
  EXPECT_EQ(dm.DeleteOldLogs(), 1);
  EXPECT_FALSE(Exists("Log/a.log"));
  EXPECT_TRUE(Exists("Data/b.log"));
  EXPECT_TRUE(Exists("c.log"));
  Aged("Log/d.log", 40);
  // -1 means that the cleanup did not run, as opposed to a count of deleted files.
  EXPECT_EQ(dm.DeleteOldLogs(), -1);   // the second exit of the day
  EXPECT_TRUE(Exists("Log/d.log"));
}

}  // namespace
}  // namespace corvord
