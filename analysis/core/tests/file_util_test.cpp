/*
 * Checks the file functions on real files in a temporary directory, mainly where they depart from
 * C stdio: "wb" and "w+" keep the old contents, and reads and writes return bytes, not items.
 * Contents are read back after FileClose.
 */
#include "analysis/core/file_util.h"

#include <gtest/gtest.h>

#include "platform/files.h"
#include "platform/testing/test_support.h"

namespace zenterm {
namespace {

using plat::testing::TempDir;

TEST(FileUtil, WritingNeverTruncatesUntilTheEndIsSet) {
  TempDir t;
  std::string f = t / "data.bin";
  t.Write("data.bin", std::string(100, 'x'));
  int h = FileOpen(f.c_str(), "wb");
  ASSERT_GT(h, 0);
  // Ten bytes land on the first ten of the hundred, so the size stays 100 until FileSetEnd cuts
  // the file to 10.
  EXPECT_EQ(FileWrite(h, "0123456789", 1, 10), 10u);
  EXPECT_EQ(FileGetSize(h), 100);
  EXPECT_EQ(FileSetEnd(h, 10), 10);
  EXPECT_EQ(FileGetSize(h), 10);
  FileClose(h);
  EXPECT_EQ(*plat::ReadFileBytes(f), "0123456789");
}

TEST(FileUtil, ModesDecideReadingWritingCreatingAndPosition) {
  TempDir t;
  std::string missing = t / "missing.dat";
  EXPECT_EQ(FileOpen(missing.c_str(), "rb"), -1);
  EXPECT_FALSE(plat::FileExists(missing));
  int h = FileOpen(missing.c_str(), "r+b");   // reading with writing creates
  ASSERT_GT(h, 0);
  EXPECT_EQ(FileGetSize(h), 0);
  FileClose(h);
  EXPECT_TRUE(plat::FileExists(missing));

  t.Write("a.txt", "abc");
  std::string a = t / "a.txt";
  h = FileOpen(a.c_str(), "a");
  ASSERT_GT(h, 0);
  // One item of two bytes returns 2, where fwrite would return 1.
  EXPECT_EQ(FileWrite(h, "de", 2, 1), 2u);
  FileClose(h);
  EXPECT_EQ(*plat::ReadFileBytes(a), "abcde");

  char buf[8] = {};
  h = FileOpen(a.c_str(), "rb");
  EXPECT_EQ(FileWrite(h, "x", 1, 1), 0u);   // read-only handle
  FileClose(h);
  h = FileOpen(a.c_str(), "x");   // unknown modes read
  EXPECT_EQ(FileRead(h, buf, 1, 5), 5u);
  FileClose(h);
  h = FileOpen(a.c_str(), "w+");
  // Reading "ab" leaves the position at 2, so the write that follows replaces "c" and gives
  // "abZde".
  EXPECT_EQ(FileRead(h, buf, 1, 2), 2u);
  EXPECT_EQ(FileWrite(h, "Z", 1, 1), 1u);
  FileClose(h);
  EXPECT_EQ(*plat::ReadFileBytes(a), "abZde");

  EXPECT_EQ(FileOpen(nullptr, "rb"), -1);
  EXPECT_EQ(FileOpen("", "rb"), -1);
  EXPECT_EQ(FileOpen(a.c_str(), nullptr), -1);
  FileClose(-1);
  FileClose(0);
}

TEST(FileUtil, ReadCountsBytesAndSeekReportsThePosition) {
  TempDir t;
  t.Write("n.bin", std::string(20, 'n'));
  std::string f = t / "N.BIN";   // found whatever the case
  int h = FileOpen(f.c_str(), "rb");
  ASSERT_GT(h, 0);
  EXPECT_EQ(FileSeek(h, -6, FILE_END), 14);
  char buf[12];
  // Asks for 4 * 3 = 12 bytes at position 14 of 20; the 6 that remain are read, though they are no
  // whole number of items.
  EXPECT_EQ(FileRead(h, buf, 4, 3), 6u);
  EXPECT_EQ(FileSeek(h, 0, FILE_CURRENT), 20);
  EXPECT_EQ(FileRead(-1, buf, 4, 3), 0u);
  EXPECT_EQ(FileSetEnd(h, 4), -1);   // read-only
  FileClose(h);
}

TEST(FileUtil, MakeDirsCreatesEveryLevelAndRefusesOverlongPaths) {
  TempDir t;
  std::string old = plat::CurrentDir();
  // The relative paths below need this. The directory belongs to the whole process, so it is put
  // back before going on.
  ASSERT_TRUE(plat::SetCurrentDir(t.path()));
  EXPECT_TRUE(MakeDirs("one\\two\\three"));
  EXPECT_TRUE(plat::DirExists(t / "one/two/three"));
  EXPECT_TRUE(MakeDirs("one\\two\\three\\"));
  plat::SetCurrentDir(old);

  EXPECT_FALSE(MakeDirs((t.path() + std::string(1020, 'a')).c_str()));
  t.Write("file", "x");
  EXPECT_FALSE(MakeDirs((t / "file/sub").c_str()));   // a file is in the way: reported, not hidden
}

}  // namespace
}  // namespace zenterm
