#include "platform/files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

#include "platform/clock.h"
#include "platform/private_temp.h"
#include "platform/profile.h"
#include "platform/process.h"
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

// The last name of a path whose folder exists as written, alone or after "..".
TEST(Files, MapPathFindsTheLastNameInAFolderWrittenAsItIs) {
  TempDir t;
  t.Write("cfg/user/HotKey.ini", "y");
  t.Write("cfg/Page.ppg", "p");
  const struct {
    std::string asked, mapped;
  } cases[] = {
      {"cfg\\user\\HOTKEY.INI", "cfg/user/HotKey.ini"},
      {"cfg\\user\\..\\page.PPG", "cfg/user/../Page.ppg"},
      {"cfg\\user\\zkpage3.ppg", "cfg/user/zkpage3.ppg"},            // not there: as written
      {"cfg\\user\\HotKey.ini\\x.ini", "cfg/user/HotKey.ini/x.ini"},  // under a file: as written
      {"CFG\\user\\hotkey.ini", "cfg/user/HotKey.ini"},              // a folder's case differs
  };
  for (const auto& c : cases) EXPECT_EQ(plat::MapPath(t.path() + c.asked), t.path() + c.mapped) << c.asked;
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

// A deferred replacement is on disk for every reader at once; its flush comes with the next
// FlushDeferredWrites, once for each file however often it was written, and never again.
TEST(Files, DeferredWriteReplacesAtOnceAndFlushesLater) {
  TempDir t;
  plat::FlushDeferredWrites();   // what an earlier test of this process left
  const std::string a = t / "nametbl.shf", b = t / "sub/nametbl.dce", gone = t / "gone.dat";
  ASSERT_TRUE(plat::WriteFileAtomic(a, "old contents"));
  ASSERT_TRUE(plat::MakeDirs(t / "sub"));
  ASSERT_TRUE(plat::WriteFileAtomicDeferred(a, "new"));
  ASSERT_TRUE(plat::WriteFileAtomicDeferred(a, "newer"));
  ASSERT_TRUE(plat::WriteFileAtomicDeferred(b, "dce"));
  ASSERT_TRUE(plat::WriteFileAtomicDeferred(gone, "x"));
  ASSERT_TRUE(plat::RemoveFile(gone));
  EXPECT_EQ(plat::ReadFileBytes(a), "newer");
  EXPECT_EQ(plat::ReadFileBytes(b), "dce");
  EXPECT_EQ(plat::ListDir(t.path()).size(), 2u);   // no temporary file stays
  EXPECT_EQ(plat::FlushDeferredWrites(), 2);
  EXPECT_EQ(plat::FlushDeferredWrites(), 0);
  // A folder that is missing fails as the flushed write does.
  EXPECT_FALSE(plat::WriteFileAtomicDeferred(t / "none/x.dat", "x"));
  EXPECT_EQ(plat::FlushDeferredWrites(), 0);
}

// A program that flushes its writes itself: every replacement, a settings file's included,
// is whole at once and waits for the next FlushDeferredWrites; switched off, the writes flush
// at once again.
TEST(Files, WritesFlushedLaterWaitForTheProgramsFlush) {
  TempDir t;
  plat::FlushDeferredWrites();
  const std::string ini = t / "SETTING.INI", data = t / "real.shf";
  plat::SetFlushWritesLater(true);
  ASSERT_TRUE(plat::WriteFileAtomic(data, "quotes"));
  ASSERT_TRUE(plat::IniWriteString(ini, "Parameter", "LastTheme", "2"));
  EXPECT_EQ(plat::ReadFileBytes(data), "quotes");
  EXPECT_EQ(plat::IniGetString(ini, "Parameter", "LastTheme", ""), "2");
  EXPECT_EQ(plat::ListDir(t.path()).size(), 2u);
  EXPECT_EQ(plat::FlushDeferredWrites(), 2);
  plat::SetFlushWritesLater(false);
  ASSERT_TRUE(plat::WriteFileAtomic(data, "more quotes"));
  EXPECT_EQ(plat::FlushDeferredWrites(), 0);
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

// The temporary files of interrupted saves go, when nobody has written them for a minute; any
// other name stays.
TEST(Files, StaleTemporaryFilesOfSavesGo) {
  plat::testing::TempDir tmp;
  struct Case {
    const char* file;
    bool old;
    bool kept;
  };
  const Case cases[] = {
      {".SETTING.INI.tmpA1b2C3", true, false}, {"sub/.blocks.ini.tmpzzzzzz", true, false},
      {".SETTING.INI.tmpA1b2C4", false, true}, {"SETTING.INI.tmpA1b2C3", true, true},
      {"..tmpA1b2C3", true, true},             {".a.tmpA1b2C", true, true},
      {".a.tmpA1b2C3x", true, true},           {".a.tmpA1/2C3", true, true},
      {"sub/deeper/.a.tmpA1b2C3", true, true},   // below the depth asked for
  };
  for (const Case& c : cases) {
    tmp.Write(c.file, "x");
    if (c.old) {
      ASSERT_TRUE(plat::SetFileModifiedTime(tmp.path() + c.file, plat::UnixNow() - 61));
    }
  }
  ASSERT_TRUE(plat::MakeDirs(tmp.path() + ".d.tmpA1b2C3"));
  ASSERT_TRUE(plat::SetFileModifiedTime(tmp.path() + ".d.tmpA1b2C3", plat::UnixNow() - 61));
  EXPECT_EQ(plat::RemoveStaleTempFiles(tmp.path(), 1), 2);
  for (const Case& c : cases) EXPECT_EQ(plat::FileExists(tmp.path() + c.file), c.kept) << c.file;
  EXPECT_TRUE(plat::DirExists(tmp.path() + ".d.tmpA1b2C3"));
}

// Private temporary folders of ended processes go with their files; those of live processes stay.
TEST(Files, PrivateTemporaryFoldersOfEndedProcessesGo) {
  // A runtime folder of the test's own: other tests' starts sweep the shared one meanwhile.
  plat::testing::TempDir run;
  plat::RemovePrivateTempDir();
  const char* oldRuntime = std::getenv("XDG_RUNTIME_DIR");
  const std::string savedRuntime = oldRuntime ? oldRuntime : "";
  ::setenv("XDG_RUNTIME_DIR", run.path().c_str(), 1);
  const int child = ::fork();
  if (child == 0) ::_exit(0);
  ASSERT_GT(child, 0);
  ASSERT_TRUE(plat::WaitProcess(child, 10000));
  const std::string runtime = plat::UserRuntimeDir();
  const std::string ended = runtime + "tmp-" + std::to_string(child);
  const std::string live = runtime + "tmp-" + std::to_string(::getppid());
  ASSERT_TRUE(plat::MakeDirs(ended));
  ASSERT_TRUE(plat::WriteFileAtomic(ended + "/1.tmp", "answer"));
  ASSERT_TRUE(plat::MakeDirs(live));
  const std::string mine = plat::PrivateTempDir();
  ASSERT_FALSE(mine.empty());
  ASSERT_TRUE(plat::WriteFileAtomic(mine + "2.tmp", "drop"));

  EXPECT_GE(plat::RemoveStalePrivateTempDirs(), 1);
  EXPECT_FALSE(plat::DirExists(ended));
  EXPECT_TRUE(plat::DirExists(live));
  EXPECT_TRUE(plat::FileExists(mine + "2.tmp"));

  // The process's own folder goes with it (at exit, or when asked), files and all.
  plat::RemovePrivateTempDir();
  EXPECT_FALSE(plat::DirExists(mine));
  EXPECT_EQ(plat::PrivateTempDir(), mine) << "made again when next asked for";
  plat::RemovePrivateTempDir();
  if (oldRuntime) {
    ::setenv("XDG_RUNTIME_DIR", savedRuntime.c_str(), 1);
  } else {
    ::unsetenv("XDG_RUNTIME_DIR");
  }
}

}  // namespace
