#include "platform/files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/testing/test_support.h"

namespace {

using plat::testing::TempDir;

TEST(Files, MapPathFindsComponentsWhoseCaseDiffers) {
  TempDir t;
  t.Write("prog/../cfg/setting.ini", "x");
  t.Write("cfg/user/HotKey.ini", "y");
  EXPECT_EQ(plat::MapPath(t.path() + "prog\\..\\CFG\\SETTING.INI"), t.path() + "prog/../cfg/setting.ini");
  EXPECT_EQ(plat::MapPath(t.path() + "CFG\\USER\\hotkey.INI"), t.path() + "cfg/user/HotKey.ini");
  // New names keep the case they were given; the existing prefix is still found.
  EXPECT_EQ(plat::MapPath(t.path() + "CFG\\New\\Page.ppg"), t.path() + "cfg/New/Page.ppg");
}

TEST(Files, RelativeWindowsPathsResolveAgainstTheCurrentFolder) {
  TempDir t;
  t.Write("cfg/SETTING.INI", "x");
  t.Write("bin/placeholder", "");
  std::string old = plat::CurrentDir();
  ASSERT_TRUE(plat::SetCurrentDir(t.path() + "bin"));
  EXPECT_EQ(plat::MapPath("..\\CFG\\setting.ini"), "../cfg/SETTING.INI");
  EXPECT_TRUE(plat::FileExists("..\\cfg\\setting.INI"));
  EXPECT_EQ(plat::MapPath(".\\server.ini"), "./server.ini");
  plat::SetCurrentDir(old);
}

TEST(Files, AtomicWriteReplacesAndLeavesNoTemporaryFiles) {
  TempDir t;
  std::string f = t / "data.bin";
  ASSERT_TRUE(plat::WriteFileAtomic(f, "old contents"));
  ASSERT_TRUE(plat::WriteFileAtomic(f, "new"));
  EXPECT_EQ(*plat::ReadFileBytes(f), "new");
  EXPECT_EQ(plat::ListDir(t.path()).size(), 1u);
}

TEST(FilesDeathTest, CrashBeforeRenameLeavesTheOldFile) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TempDir t;
  std::string f = t / "SETTING.INI";
  ASSERT_TRUE(plat::WriteFileAtomic(f, "[Parameter]\r\nLastTheme=1\r\n"));
  EXPECT_EXIT(
      {
        plat::testhooks::SetBeforeRenameHook([](const std::string&) { _exit(7); });
        plat::WriteFileAtomic(f, "half");
      },
      ::testing::ExitedWithCode(7), "");
  EXPECT_EQ(*plat::ReadFileBytes(f), "[Parameter]\r\nLastTheme=1\r\n");
}

TEST(Files, MakeDirsListingAndWildcards) {
  TempDir t;
  ASSERT_TRUE(plat::MakeDirs(t.path() + "a\\b\\c"));
  EXPECT_TRUE(plat::DirExists(t.path() + "a/b/c"));
  EXPECT_TRUE(plat::MakeDirs(t.path() + "a/b/c"));
  t.Write("logs/20260101.log", "1");
  t.Write("logs/20260102.LOG", "22");
  t.Write("logs/readme.txt", "3");
  auto logs = plat::ListDir(t.path() + "logs", "*.log");
  ASSERT_EQ(logs.size(), 2u);
  EXPECT_EQ(logs[0].name, "20260101.log");
  EXPECT_EQ(logs[1].size, 2u);
  EXPECT_EQ(plat::ListDir(t.path() + "logs", "*.*").size(), 3u);

  struct Case { const char* pattern; const char* name; bool match; };
  for (const Case& c : {Case{"*.ppg", "ZKPAGE1.PPG", true}, Case{"zkpage?.ppg", "zkpage12.ppg", false},
                        Case{"*", "", true}, Case{"a*b*c", "axxbyyc", true}, Case{"a*b*c", "axxbyy", false},
                        Case{"*.*", "noext", true}}) {
    EXPECT_EQ(plat::WildcardMatch(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
  }
}

TEST(Files, TimesSizesAndFreeSpace) {
  TempDir t;
  std::string f = t / "x.dat";
  ASSERT_TRUE(plat::WriteFileAtomic(f, "12345"));
  EXPECT_EQ(plat::FileSizeOf(f), 5u);
  ASSERT_TRUE(plat::SetFileModifiedTime(f, 1700000000));
  EXPECT_EQ(plat::FileModifiedTime(f), 1700000000);
  EXPECT_FALSE(plat::FileModifiedTime(t / "missing").has_value());
  EXPECT_GT(plat::FreeDiskSpace(t.path()).value_or(0), 0u);
  EXPECT_TRUE(plat::CopyFileTo(f, t / "y.dat", true));
  EXPECT_FALSE(plat::CopyFileTo(f, t / "y.dat", true));
}

}  // namespace
