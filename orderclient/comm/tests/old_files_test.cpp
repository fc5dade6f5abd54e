/*
 * Runs the clean-up of old files on real temporary folders and checks both the count it returns
 * and what is left on disk. Age sets the files' dates back, then DeleteOldFiles gets a folder, a
 * pattern, a number of days and the kind of time to go by. The cases cover age, pattern and open
 * files, then links and folder names that must not widen the search, and input for which nothing
 * may be deleted.
 */
#include "orderclient/comm/old_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/testing/test_support.h"

namespace corvord {
namespace {

constexpr const char* kDefaultPattern = R"((\.log$)|(\.png$))";

// Dates the file at local noon of the day that lies days calendar days back.
void Age(const std::string& path, int days) {
  std::int64_t t = plat::UnixNow() - days * 86400LL;
  plat::DateTime d = plat::LocalFromUnix(t);
  // Moves the time to noon, so the age in days does not depend on the hour at which the test runs:
  // 15:20:30 is shifted by -3 hours, -20 minutes and -30 seconds.
  t += (12 - d.hour) * 3600LL - d.minute * 60LL - d.second;
  ASSERT_TRUE(plat::SetFileModifiedTime(path, t));
}

TEST(DeleteOldFiles, ByAgePatternAndUse) {
  plat::testing::TempDir dir;
  struct File {
    const char* name;
    int age;
    bool kept;
  };
  const File files[] = {
      {"old.log", 6, false},
      {"sub/deeper/old.png", 9, false},
      {"young.log", 4, true},
      {"upper.LOG", 6, true},    // the match is case-sensitive
      {"old.log.bak", 6, true},  // "$" anchors at the end
      {"held.log", 6, true},     // open below
      {"data.db", 30, true},
  };
  for (const File& f : files) {
    dir.Write(f.name, "x");
    Age(dir / f.name, f.age);
  }
  // Has to stay open until DeleteOldFiles has run, since the open handle is all that keeps this
  // file.
  std::ifstream holder(dir / "held.log");
  ASSERT_TRUE(holder.is_open());
  EXPECT_TRUE(IsFileInUse(dir / "held.log"));
  EXPECT_FALSE(IsFileInUse(dir / "old.log"));

  // The limit is 5 days, so of the files that match and are not in use, those aged 6 and 9 go and
  // the one aged 4 stays.
  EXPECT_EQ(DeleteOldFiles(dir.path(), kDefaultPattern, 5, FileTimeKind::LastAccess), 2);
  for (const File& f : files) EXPECT_EQ(plat::FileExists(dir / f.name), f.kept) << f.name;
}

TEST(DeleteOldFiles, StaysInsideItsFolder) {
  plat::testing::TempDir outside;
  plat::testing::TempDir dir;
  outside.Write("victim.log", "x");
  Age(outside / "victim.log", 10);
  dir.Write("logs.log/keep.txt", "x");   // a folder whose own name matches
  Age(dir / "logs.log/keep.txt", 10);
  // The file behind both links is old enough and matches, so following either link would delete
  // it. The count of 0 also shows that alias.log, whose own name matches, is left alone.
  std::filesystem::create_directory_symlink(outside.path(), dir / "link");
  std::filesystem::create_symlink(outside / "victim.log", dir / "alias.log");

  EXPECT_EQ(DeleteOldFiles(dir.path(), kDefaultPattern, 5, FileTimeKind::LastWrite), 0);
  EXPECT_TRUE(plat::FileExists(outside / "victim.log"));
  EXPECT_TRUE(plat::FileExists(dir / "logs.log/keep.txt"));

  // The folder's own path is not matched either: only what lies below it.
  plat::testing::TempDir named;
  std::string folder = named / "x.png";
  named.Write("x.png/a.txt", "x");
  Age(folder + "/a.txt", 10);
  EXPECT_EQ(DeleteOldFiles(folder, kDefaultPattern, 5, FileTimeKind::LastWrite), 0);
}

TEST(DeleteOldFiles, NothingForEmptyOrBadPatternOrMissingFolder) {
  plat::testing::TempDir dir;
  dir.Write("old.log", "x");
  Age(dir / "old.log", 10);
  // As a regular expression an empty pattern would match every name, so it has to be handled as
  // "delete nothing".
  EXPECT_EQ(DeleteOldFiles(dir.path(), "", 5, FileTimeKind::LastWrite), 0);
  // An invalid expression gives 0 and lets no exception out, which would fail the test.
  EXPECT_EQ(DeleteOldFiles(dir.path(), "(unclosed", 5, FileTimeKind::LastWrite), 0);
  EXPECT_EQ(DeleteOldFiles(dir / "missing", kDefaultPattern, 5, FileTimeKind::LastWrite), 0);
  EXPECT_TRUE(plat::FileExists(dir / "old.log"));
}

TEST(OldFileHelpers, ListingAndFileTimes) {
  plat::testing::TempDir dir;
  dir.Write("b.txt", "x");
  dir.Write("a/z.txt", "x");
  dir.Write("c.txt", "x");
  std::vector<std::string> list;
  ListFilesRecursive(dir.path(), list);
  ASSERT_EQ(list.size(), 3u);
  // The list comes back sorted by path, not in the order the files were written.
  EXPECT_EQ(list[0], dir / "a/z.txt");
  EXPECT_EQ(list[1], dir / "b.txt");
  EXPECT_EQ(list[2], dir / "c.txt");

  EXPECT_EQ(GetFileTimeOf(dir / "missing", FileTimeKind::Creation), 0);
  Age(dir / "b.txt", 2);
  EXPECT_EQ(GetFileTimeOf(dir / "b.txt", FileTimeKind::LastAccess), plat::FileModifiedTime(dir / "b.txt").value());
}

}  // namespace
}  // namespace corvord
