/*
 * Exercises the checks made before the client opens, on temporary program and user folders. Free
 * space and the current day are passed in and message boxes are recorded, so limits can be tested
 * to the byte and to the day. RunStartupChecks ties the parts together: a pending update comes
 * first and ends the run with false once the installer starts, otherwise the other checks follow
 * and it returns true. Some checks are also called on their own.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "analysis/core/tests/settings_fixture.h"
#include "analysis/shell/startup.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "platform/testing/msgbox_recorder.h"

namespace zenterm::frametest {

using namespace zenterm::testing;
namespace {

class StartupTest : public SettingsFixture {
 protected:
  // The program folder is prog/bin below the temporary root; an empty name gives the folder itself
  // with its slash.
  std::string Prog(const std::string& name) const { return tmp.path() + "prog/bin/" + name; }
  static plat::DateTime Day(int year, int month, int day) {
    plat::DateTime t;
    t.year = year;
    t.month = month;
    t.day = day;
    return t;
  }
  // Free space of the program folder and of the user folder.
  FreeSpaceQuery Space(std::optional<std::uint64_t> program, std::optional<std::uint64_t> user) {
    // Captures the two sizes by value, since the query outlives this call. The user folder is
    // compared first and wins if both paths are equal; a folder that is neither yields nullopt,
    // the same as an unknown size.
    return [=, this](const std::string& folder) {
      return folder == Context().Settings().userFolder ? user : folder == plat::CurrentDir() ? program : std::nullopt;
    };
  }
  static constexpr std::uint64_t kMiB = 1 << 20;
};

TEST_F(StartupTest, PendingUpdateGoesToTheInstallerBeforeAnythingElse) {
  tmp.Write("prog/bin/update/update.ini", "[Update]\r\nResult=1\r\n");
  tmp.Write("prog/bin/BrokerLink20000101.klg", "old");
  plat::testing::MessageBoxRecorder boxes;
  // One byte free is below both limits, so the run that goes on brings up the two disk-space
  // boxes.
  EXPECT_TRUE(RunStartupChecks(Context().Settings(), Space(1, 1), Day(2024, 2, 1))) << "no installer: the client starts";
  EXPECT_EQ(boxes.count(), 2u);

  // The old log is written again so that its survival below speaks for the second run alone.
  // update.ini is not rewritten: the run without an installer leaves the update pending.
  tmp.Write("prog/bin/BrokerLink20000101.klg", "old");
  // A script plays the installer and writes its arguments to started.txt beside itself. It needs
  // the permissions set below to be launched.
  tmp.Write("prog/bin/Tolmek.exe", "#!/bin/sh\necho \"$@\" > \"$(dirname \"$0\")/started.txt\"\n");
  std::filesystem::permissions(Prog("Tolmek.exe"), std::filesystem::perms::owner_all);
  EXPECT_FALSE(RunStartupChecks(Context().Settings(), Space(1, 1), Day(2024, 2, 1)));
  EXPECT_EQ(boxes.count(), 2u) << "no disk-space box once the installer took over";
  EXPECT_TRUE(plat::FileExists(Prog("BrokerLink20000101.klg"))) << "no log touched";
  // The installer runs as its own process, and the shell creates started.txt empty before echo
  // fills it, so the wait is for a size above zero and not for the file.
  ASSERT_TRUE(plat::testing::PumpUntil([&] { return plat::FileSizeOf(Prog("started.txt")).value_or(0) > 0; }));
  const std::string path = plat::ProgramPath();
  // The argument carries the program's file name without its folder; the newline comes from echo.
  EXPECT_EQ(*plat::ReadFileBytes(Prog("started.txt")), "-start:" + path.substr(path.rfind('/') + 1) + "\n");
}

TEST_F(StartupTest, DiskSpaceWarnings) {
  struct Case {
    std::optional<std::uint64_t> program, user;
    std::vector<std::string> shown;
  };
  const std::string programFolder = tmp.path() + "prog/bin/";
  const std::string warn20 = programFolder + "盘剩余空间小于20M，Vexlo大师可能无法正常运行。  ";
  const std::string warn10 = Context().Settings().userFolder + "盘剩余空间小于10M，Vexlo大师可能无法正常运行。  ";
  // Both limits are strict: exactly 20 MiB and 10 MiB pass, one byte less than 10 MiB warns. The
  // program folder's box comes first, and an unknown size gives no box.
  const Case cases[] = {
      {15 * kMiB, 15 * kMiB, {warn20}},
      {20 * kMiB, 10 * kMiB - 1, {warn10}},
      {1, 1, {warn20, warn10}},
      {std::nullopt, std::nullopt, {}},
      {20 * kMiB, 10 * kMiB, {}},
  };
  // Space hands out the program figure for the current directory, so it has to be set before the
  // first case.
  plat::SetCurrentDir(programFolder);
  for (const Case& c : cases) {
    plat::testing::MessageBoxRecorder boxes;
    WarnLowDiskSpace(Context().Settings(), Space(c.program, c.user));
    std::vector<std::string> shown;
    for (const plat::MessageBoxRequest& box : boxes.shown()) {
      EXPECT_EQ(box.caption, "警告");
      EXPECT_EQ(box.flags, plat::MB_ICONWARNING | plat::MB_TOPMOST);
      shown.push_back(box.text);
    }
    EXPECT_EQ(shown, c.shown);
  }
}

TEST_F(StartupTest, BrokerLogsOlderThanThirtyDaysGo) {
  // A log qualifies by the prefix, a valid eight-digit date and .klg, in either letter case. XYZ,
  // month 13, a missing date and .txt stay.
  const char* files[] = {"BrokerLink20240101.klg", "BrokerLink20240102.klg", "brokerlink20231231.KLG",
                         "BrokerLinkXYZ.klg",      "BrokerLink20241301.klg", "BrokerLink.klg",
                         "BrokerLink20240101.txt"};
  for (const char* f : files) tmp.Write(std::string("prog/bin/") + f, "log");
  // A directory with an old date in its name has to stay, since the clean-up removes files.
  ASSERT_TRUE(plat::MakeDirs(Prog("BrokerLink20000101.klg")));

  // January 1 is 30 days back and stays, December 31 is 31 days back and goes. One day later
  // January 1 is over the limit and January 2 has reached 30.
  EXPECT_EQ(CleanBrokerLogs(Day(2024, 1, 31)), 1);
  EXPECT_TRUE(plat::FileExists(Prog("BrokerLink20240101.klg"))) << "30 days old stays";
  EXPECT_FALSE(plat::FileExists(Prog("brokerlink20231231.KLG")));

  EXPECT_EQ(CleanBrokerLogs(Day(2024, 2, 1)), 1);
  EXPECT_FALSE(plat::FileExists(Prog("BrokerLink20240101.klg"))) << "31 days old goes";
  std::map<std::string, bool> kept;
  // Keyed by name, so the order of the listing does not matter.
  for (const plat::DirEntry& e : plat::ListDir(Prog(""), "*")) kept[e.name] = e.isDir;
  EXPECT_EQ(kept, (std::map<std::string, bool>{{"BrokerLink.klg", false},
                                                {"BrokerLink20000101.klg", true},
                                                {"BrokerLink20240101.txt", false},
                                                {"BrokerLink20240102.klg", false},
                                                {"BrokerLink20241301.klg", false},
                                                {"BrokerLinkXYZ.klg", false}}));
}

// A kill during a save leaves its temporary file beside the file: the next start removes those
// of the program's folders, and nothing else.
TEST_F(StartupTest, LeftoversOfInterruptedSavesGoAtTheStart) {
  const std::string user = Context().Settings().userFolder;
  // The substr below is right only if the user folder lies under the temporary root; otherwise the
  // cases would name wrong paths.
  ASSERT_EQ(user.rfind(tmp.path(), 0), 0u);
  const std::string userPart = user.substr(tmp.path().size());
  struct Case {
    std::string file;   // below the test's root
    bool old;
    bool kept;
  };
  // A leftover starts with a dot and ends in .tmp plus six letters or digits: .notes.tmp lacks the
  // six, and AB-123 has a hyphen. Age counts too, because a fresh file may belong to a save still
  // running.
  const Case cases[] = {
      {"prog/bin/.SERVER.INI.tmpA1b2C3", true, false},
      {"prog/CFG/.dsinfo.dat.tmpZZ9x0q", true, false},
      {userPart + ".SETTING.INI.tmpq8R2s1", true, false},
      {userPart + "8001/.Consign.ini.tmp000000", true, false},
      {"prog/data/shfe/.cu0000.day.tmpaBcDeF", true, false},
      {userPart + ".SETTING.INI.tmpq8R2s2", false, true},   // being written now
      {userPart + "SETTING.INI.tmpq8R2s1", true, true},     // not our name
      {userPart + ".notes.tmp", true, true},
      {userPart + ".x.tmpAB-123", true, true},
      {userPart + "elsewhere/.a.tmpA1b2C3", true, true},   // no account folder
  };
  // 8001 gets a Consign.ini, which elsewhere lacks; the leftover in the first folder goes, the one
  // in the second stays.
  tmp.Write(userPart + "8001/Consign.ini", "[UI]\r\n");
  for (const Case& c : cases) {
    tmp.Write(c.file, "half a file");
    if (c.old) {
      ASSERT_TRUE(plat::SetFileModifiedTime(tmp.path() + c.file, plat::UnixNow() - 120));
    }
  }
  // No recorder is active here, so a terabyte free on both sides keeps the disk check quiet.
  EXPECT_TRUE(RunStartupChecks(Context().Settings(), Space(1ull << 40, 1ull << 40), Day(2024, 2, 1)));
  for (const Case& c : cases) EXPECT_EQ(plat::FileExists(tmp.path() + c.file), c.kept) << c.file;
}

TEST_F(StartupTest, AnUnwritableProgramFolderIsTold) {
  EXPECT_TRUE(CheckProgramFolderWritable());
  EXPECT_FALSE(plat::FileExists(Prog("___wt___.dat"))) << "the probe is removed";
  // A folder below a plain file cannot be written by anyone, root included.
  tmp.Write("plain", "x");
  plat::SetProgramDirOverride(tmp.path() + "plain/bin");
  plat::testing::MessageBoxRecorder boxes;
  EXPECT_FALSE(CheckProgramFolderWritable());
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_EQ(boxes.last().caption, "错误");
  EXPECT_EQ(boxes.last().flags, plat::MB_ICONERROR | plat::MB_TOPMOST);
  EXPECT_NE(boxes.last().text.find("您没有写入Vexlo大师安装目录的权限。"), std::string::npos);
}

}  // namespace
}  // namespace zenterm::frametest
