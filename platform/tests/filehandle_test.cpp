/*
 * Exercises the integer file handles: how a file is opened or created, how the position moves, and
 * how a temporary file becomes the final one. An open gives a positive handle or -1, and the read,
 * write and close calls refuse 0 or -1 as tried here.
 */
#include "platform/filehandle.h"

#include <gtest/gtest.h>

#include "platform/files.h"
#include "platform/testing/test_support.h"

namespace {

using plat::FileDisposition;
using plat::testing::TempDir;

TEST(FileHandle, DispositionsCreateOnlyWhenAskedAndTruncateOnlyWhenAsked) {
  TempDir t;
  std::string f = t / "a.bin";
  EXPECT_EQ(plat::FileHandleOpen(f, true, false, FileDisposition::OpenExisting), -1);
  EXPECT_EQ(plat::FileHandleOpen(f, true, false, FileDisposition::OpenAlways), -1);   // reading never creates
  EXPECT_FALSE(plat::FileExists(f));

  int h = plat::FileHandleOpen(f, false, true, FileDisposition::OpenAlways);
  ASSERT_GT(h, 0);
  EXPECT_EQ(plat::FileHandleWrite(h, "0123456789", 10), 10);
  plat::FileHandleClose(h);

  // OpenAlways keeps the contents of an existing file and starts at position 0, so writing "ab"
  // replaces the first two bytes and leaves the other eight.
  h = plat::FileHandleOpen(f, true, true, FileDisposition::OpenAlways);
  ASSERT_GT(h, 0);
  EXPECT_EQ(plat::FileHandleSize(h), 10);
  EXPECT_EQ(plat::FileHandleWrite(h, "ab", 2), 2);
  plat::FileHandleClose(h);
  EXPECT_EQ(*plat::ReadFileBytes(f), "ab23456789");

  h = plat::FileHandleOpen(f, false, true, FileDisposition::CreateAlways);
  ASSERT_GT(h, 0);
  EXPECT_EQ(plat::FileHandleSize(h), 0);
  plat::FileHandleClose(h);

  EXPECT_EQ(plat::FileHandleOpen(t.path(), true, false, FileDisposition::OpenExisting), -1);   // a folder
}

TEST(FileHandle, ReadSeekAndSetEnd) {
  TempDir t;
  t.Write("d/X.DAT", "abcdefghij");
  // The folder and file are spelled in another case and with a backslash, and the existing file is
  // still found.
  int h = plat::FileHandleOpen(t.path() + "D\\x.dat", true, true, FileDisposition::OpenExisting);
  ASSERT_GT(h, 0);
  char buf[16] = {};
  // Four bytes before the end of a 10-byte file is position 6, so the next read gets 4 bytes
  // although 16 were asked for, and the one after it gets 0.
  EXPECT_EQ(plat::FileHandleSeek(h, -4, plat::FILE_END), 6);
  EXPECT_EQ(plat::FileHandleRead(h, buf, sizeof buf), 4);
  EXPECT_EQ(std::string(buf, 4), "ghij");
  EXPECT_EQ(plat::FileHandleRead(h, buf, sizeof buf), 0);
  EXPECT_EQ(plat::FileHandleSeek(h, 3, plat::FILE_BEGIN), 3);
  EXPECT_EQ(plat::FileHandleSeek(h, 2, plat::FILE_CURRENT), 5);
  // Cuts the file at the current position, which is 3 + 2 = 5.
  EXPECT_TRUE(plat::FileHandleSetEnd(h));
  EXPECT_EQ(plat::FileHandleSize(h), 5);
  EXPECT_EQ(plat::FileHandleSeek(h, -1, plat::FILE_BEGIN), -1);
  EXPECT_TRUE(plat::FileHandleClose(h));
  EXPECT_EQ(*plat::ReadFileBytes(t / "d/X.DAT"), "abcde");

  EXPECT_EQ(plat::FileHandleRead(-1, buf, 1), -1);
  EXPECT_EQ(plat::FileHandleWrite(0, buf, 1), -1);
  EXPECT_FALSE(plat::FileHandleClose(-1));
}

TEST(FileHandle, TempFileLiesBesideTheTarget) {
  TempDir t;
  std::string tmp;
  int h = plat::FileHandleCreateTemp(t / "out.dat", tmp);
  ASSERT_GT(h, 0);
  // Lying in the target's folder, the temporary file can be renamed over it without crossing file
  // systems.
  EXPECT_EQ(tmp.rfind(t.path(), 0), 0u);
  EXPECT_NE(tmp, t / "out.dat");
  EXPECT_EQ(plat::FileHandleWrite(h, "xyz", 3), 3);
  EXPECT_TRUE(plat::FileHandleFlush(h));
  plat::FileHandleClose(h);
  ASSERT_TRUE(plat::RenameFile(tmp, t / "out.dat"));
  EXPECT_EQ(*plat::ReadFileBytes(t / "out.dat"), "xyz");
}

}  // namespace
