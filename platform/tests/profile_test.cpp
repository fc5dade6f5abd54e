/*
 * Checks reading and writing of INI files against exact bytes on disk. Text goes in and out as
 * UTF-8 while the file holds GBK, and lookups ignore case and surrounding blanks. Single calls
 * such as IniGetString work on a file path and share a parse cache; IniFile instead gathers edits
 * until Save. The cache tests change files outside the API and compare the parse counter before
 * and after, while the rewrite tests compare whole files to show that untouched lines and line
 * ends survive.
 */
#include "platform/profile.h"

#include <gtest/gtest.h>

#include <climits>
#include <fstream>

#include "platform/files.h"
#include "platform/testing/test_support.h"
#include "platform/text.h"

namespace {

using plat::testing::TempDir;

TEST(Profile, MissingFileReadsAsDefaults) {
  TempDir t;
  EXPECT_EQ(plat::IniGetString(t / "none.ini", "Server", "Address", "127.0.0.1"), "127.0.0.1");
  EXPECT_EQ(plat::IniGetInt(t / "none.ini", "Server", "Port", 13152), 13152);
  EXPECT_TRUE(plat::IniSectionNames(t / "none.ini").empty());
}

TEST(Profile, ChineseNamesRoundTripAndFileIsGbk) {
  TempDir t;
  std::string f = t / "blocks.ini";
  ASSERT_TRUE(plat::IniWriteString(f, "自选板块", "名称", "我的板块"));
  ASSERT_TRUE(plat::IniWriteString(f, "Font0", "FONT01", "0,19,黑体"));
  EXPECT_EQ(plat::IniGetString(f, "自选板块", "名称", ""), "我的板块");
  EXPECT_EQ(plat::IniGetString(f, "font0", "font01", ""), "0,19,黑体");
  std::string disk = *plat::ReadFileBytes(f);
  // The name is found as its GBK bytes, two for each character, which shows that the UTF-8 given
  // above was converted on writing.
  EXPECT_NE(disk.find("[\xD7\xD4\xD1\xA1\xB0\xE5\xBF\xE9]"), std::string::npos);   // [自选板块] in GBK
  EXPECT_NE(disk.find("\xC3\xFB\xB3\xC6=\xCE\xD2\xB5\xC4\xB0\xE5\xBF\xE9\r\n"), std::string::npos);
}

TEST(Profile, CaseInsensitiveTrimmedQuotedAndIntegers) {
  TempDir t;
  std::string f = t / "SETTING.INI";
  t.Write("SETTING.INI",
          "; comment\r\n[Parameter]\r\n  ZoomLevel =  24  \r\nMaxDataRecords=0x100\r\nNeg=-5\r\n"
          "Text = \" padded \"\r\nJunk=abc\r\n[parameter]\r\nZoomLevel=99\r\n");
  // Blanks around the section name and its case are ignored. The later [parameter] holds 99, but
  // its lines do not add to or replace those of the first section.
  EXPECT_EQ(plat::IniGetInt(f, " PARAMETER ", "zoomlevel", 16), 24);   // the first section of the name wins
  EXPECT_EQ(plat::IniGetInt(f, "Parameter", "MaxDataRecords", 0), 256);
  EXPECT_EQ(plat::IniGetInt(f, "Parameter", "Neg", 0), -5);
  // A key that exists with text that is no number reads as 0. The default of 7 is for a missing
  // key.
  EXPECT_EQ(plat::IniGetInt(f, "Parameter", "Junk", 7), 0);
  // Blanks around a value are trimmed, but those inside quotes stay, and the quotes themselves are
  // removed.
  EXPECT_EQ(plat::IniGetString(f, "Parameter", "Text", ""), " padded ");
  // Names keep the spelling and order of the file. ZoomLevel appears once, from the first section.
  EXPECT_EQ(plat::IniKeyNames(f, "parameter"),
            (std::vector<std::string>{"ZoomLevel", "MaxDataRecords", "Neg", "Text", "Junk"}));
}

// The digits are taken modulo 2^32, the sign applied, and the result read as a signed 32-bit
// number. So 4294967295 is 0xFFFFFFFF and reads as -1, and with a minus sign it becomes 1. For
// hexadecimal, 0x123456789 loses its top digit and leaves 0x23456789.
TEST(Profile, IntegersKeepTheirLow32BitsWithoutOverflow) {
  TempDir t;
  struct Case {
    const char* text;
    int value;
  };
  const Case cases[] = {
      {"2147483647", INT_MAX},
      {"-2147483648", INT_MIN},
      {"2147483648", INT_MIN},
      {"4294967295", -1},
      {"-4294967295", 1},
      {"4294967296", 0},
      {"99999999999", 1215752191},             // 99999999999 mod 2^32
      {"123456789012345678901234567890", 1312754386},
      {"0xFFFFFFFF", -1},
      {"-0x80000000", INT_MIN},
      {"0x123456789", 0x23456789},
  };
  std::string body = "[N]\r\n";
  for (std::size_t i = 0; i < std::size(cases); ++i) body += "k" + std::to_string(i) + "=" + cases[i].text + "\r\n";
  t.Write("n.ini", body);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    // The default of 7 is no expected value in the table, so a key that was not found cannot pass
    // by chance.
    EXPECT_EQ(plat::IniGetInt(t / "n.ini", "N", "k" + std::to_string(i), 7), cases[i].value) << cases[i].text;
  }
}

TEST(Profile, CrLfAndCrAloneEndLinesAndRewritesKeepTheFilesOwnEnds) {
  struct Case {
    const char* what;
    std::string before, after;
  };
  // A new line takes the line end the file already uses, and a last line without one is completed
  // first. With no line end to go by, as in a bare [A], CR LF is used.
  const Case cases[] = {
      {"CR LF", "[A]\r\nk1=1\r\nk2=2\r\n", "[A]\r\nk1=1\r\nk2=2\r\nk3=3\r\n"},
      {"LF", "[A]\nk1=1\nk2=2\n", "[A]\nk1=1\nk2=2\nk3=3\n"},
      {"CR alone", "[A]\rk1=1\rk2=2\r", "[A]\rk1=1\rk2=2\rk3=3\r"},
      {"CR alone, no end on the last line", "[A]\rk1=1\rk2=2", "[A]\rk1=1\rk2=2\rk3=3\r"},
      {"no line end at all", "[A]", "[A]\r\nk3=3\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir t;
    const std::string f = t / "e.ini";
    t.Write("e.ini", c.before);
    // The bare [A] is exactly 3 characters long and has no keys to read.
    if (c.before.size() > 3) {
      EXPECT_EQ(plat::IniGetString(f, "A", "k2", ""), "2");
      EXPECT_EQ(plat::IniKeyNames(f, "A"), (std::vector<std::string>{"k1", "k2"}));
    }
    // Written after the reads above, so the new key is added to a file that has already been
    // parsed.
    ASSERT_TRUE(plat::IniWriteString(f, "A", "k3", "3"));
    EXPECT_EQ(*plat::ReadFileBytes(f), c.after);
  }
}

TEST(Profile, DefaultsLoseTheirTrailingBlanks) {
  TempDir t;
  t.Write("d.ini", "[A]\r\nk=v\r\n");
  struct Case {
    const char* def;
    const char* expected;
  };
  // Trailing spaces and tabs go, leading ones stay: "a b \t " becomes "a b", while "  abc" is
  // unchanged. The three ways to miss a key below must treat the default alike.
  for (const Case& c : {Case{"abc  ", "abc"}, Case{"a b \t ", "a b"}, Case{"  abc", "  abc"}, Case{"   ", ""}}) {
    SCOPED_TRACE(c.def);
    EXPECT_EQ(plat::IniGetString(t / "none.ini", "A", "k", c.def), c.expected);   // no file
    EXPECT_EQ(plat::IniGetString(t / "d.ini", "B", "k", c.def), c.expected);      // no section
    EXPECT_EQ(plat::IniGetString(t / "d.ini", "A", "x", c.def), c.expected);      // no key
  }
}

TEST(Profile, EqualsSignFirstIsThePairOfTheEmptyKey) {
  TempDir t;
  const std::string f = t / "k.ini";
  t.Write("k.ini", "[A]\r\n = empty key \r\nk=v\r\n");
  EXPECT_EQ(plat::IniGetString(f, "A", "", "d"), "empty key");
  // A key of blanks is trimmed to nothing and so names the same pair.
  EXPECT_EQ(plat::IniGetString(f, "A", " ", "d"), "empty key");
  EXPECT_EQ(plat::IniReadSection(f, "A"), (plat::IniPairs{{"", "empty key"}, {"k", "v"}}));
  ASSERT_TRUE(plat::IniWriteString(f, "A", "", "new"));
  // The pair is replaced where it stands, and the blanks around the old key and value are not
  // kept.
  EXPECT_EQ(*plat::ReadFileBytes(f), "[A]\r\n=new\r\nk=v\r\n");
}

TEST(Profile, DeletesInAMissingFileLeaveAnEmptyFile) {
  struct Case {
    const char* what;
    // A plain function pointer is enough, since the lambdas below capture nothing.
    bool (*remove)(const std::string& file);
  };
  const Case cases[] = {
      {"key", [](const std::string& f) { return plat::IniDeleteKey(f, "A", "k"); }},
      {"section", [](const std::string& f) { return plat::IniDeleteSection(f, "A"); }},
      {"batch", [](const std::string& f) {
         plat::IniFile ini(f);
         ini.DeleteKey("A", "k");
         return ini.Save();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir t;
    const std::string f = t / "gone.ini";
    ASSERT_TRUE(c.remove(f));
    // Comparing the optional with an empty string also proves that the file now exists: a missing
    // file would give no value at all.
    EXPECT_EQ(plat::ReadFileBytes(f), std::string());
    // An existing file without the key is left as it is.
    t.Write("kept.ini", "; only a comment\n");
    ASSERT_TRUE(c.remove(t / "kept.ini"));
    EXPECT_EQ(plat::ReadFileBytes(t / "kept.ini"), "; only a comment\n");
  }
}

// Another program changes the file behind the parse cache, keeping its size and its
// modification time; every such change is read.
TEST(Profile, AFileChangedBehindTheCacheIsReadAgain) {
  // Both versions of the file get this same time, so a cache that compared just size and time
  // would return the old value.
  constexpr std::int64_t kStamp = 1330000000;
  struct Case {
    const char* what;
    void (*change)(const TempDir& t, const std::string& f);
  };
  const Case cases[] = {
      {"replaced by a copy that keeps its timestamp",
       [](const TempDir& t, const std::string& f) {
         t.Write("copy.ini", "[A]\r\nk=2\r\n");
         plat::SetFileModifiedTime(t / "copy.ini", kStamp);
         // A failed ASSERT here leaves the lambda alone; the test goes on to the read after it.
         ASSERT_TRUE(plat::RenameFile(t / "copy.ini", f));
       }},
      {"rewritten in place",
       [](const TempDir&, const std::string& f) {
         std::fstream file(f, std::ios::in | std::ios::out | std::ios::binary);
         // Offset 7 is the value: [A] takes bytes 0 to 2, CR LF 3 and 4, and k= 5 and 6.
         file.seekp(7);
         file.put('2');
         // Closed before the time is set, as a later flush would move the modification time again.
         file.close();
         plat::SetFileModifiedTime(f, kStamp);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir t;
    const std::string f = t / "c.ini";
    t.Write("c.ini", "[A]\r\nk=1\r\n");
    plat::SetFileModifiedTime(f, kStamp);
    // This read fills the cache. Without it, the read after the change would have nothing stale to
    // return.
    ASSERT_EQ(plat::IniGetInt(f, "A", "k", 0), 1);
    c.change(t, f);
    EXPECT_EQ(plat::IniGetInt(f, "A", "k", 0), 2);
  }
}

// A settings file written a moment ago (the stamp of such a file does not vouch for its
// contents) is parsed once while its bytes stay the same, and every change, through the program
// or on disk, is read at the next call, again once.
TEST(Profile, ARecentFileIsParsedOnceAndEveryChangeIsRead) {
  struct Case {
    const char* what;
    void (*change)(const TempDir& t, const std::string& f);
  };
  const Case cases[] = {
      {"written through the program", [](const TempDir&, const std::string& f) { plat::IniWriteInt(f, "A", "k", 2); }},
      {"written on disk, same size", [](const TempDir& t, const std::string&) { t.Write("c.ini", "[A]\r\nk=2\r\n"); }},
      {"rewritten in place",
       [](const TempDir&, const std::string& f) {
         // The stream is flushed and closed when the lambda returns, before the reads that follow.
         std::fstream file(f, std::ios::in | std::ios::out | std::ios::binary);
         file.seekp(7);
         file.put('2');
       }},
      {"replaced by another file",
       [](const TempDir& t, const std::string& f) {
         t.Write("copy.ini", "[A]\r\nk=2\r\nj=3\r\n");
         ASSERT_TRUE(plat::RenameFile(t / "copy.ini", f));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir t;
    const std::string f = t / "c.ini";
    t.Write("c.ini", "[A]\r\nk=1\r\n");
    // The counter runs on across cases, so differences are compared and not its absolute value.
    const std::uint64_t before = plat::testhooks::IniParseCount();
    for (int i = 0; i < 20; ++i) ASSERT_EQ(plat::IniGetInt(f, "A", "k", 0), 1);
    EXPECT_EQ(plat::testhooks::IniParseCount() - before, 1u);
    c.change(t, f);
    // Taken after the change, so any parse the write itself needs is not counted. The twenty reads
    // below must then cost exactly one.
    const std::uint64_t changed = plat::testhooks::IniParseCount();
    for (int i = 0; i < 20; ++i) ASSERT_EQ(plat::IniGetInt(f, "A", "k", 0), 2);
    EXPECT_EQ(plat::testhooks::IniParseCount() - changed, 1u);
  }
}

TEST(Profile, AFileTooLargeToReadWholeIsNeverRewritten) {
  TempDir t;
  const std::string f = t / "big.ini";
  // The filler is 16 MiB of semicolons, one long comment line, so the file has 16777216 + 10
  // bytes. The key stands at the very start, where a partial read still finds it.
  const std::string bytes = "[A]\r\nk=1\r\n" + std::string(16u << 20, ';');
  t.Write("big.ini", bytes);
  EXPECT_EQ(plat::IniGetInt(f, "A", "k", 0), 1);
  // A rewrite from partly read contents would cut off the rest of the file, so both changes are
  // refused and the size stays as it was.
  EXPECT_FALSE(plat::IniWriteString(f, "A", "k", "2"));
  EXPECT_FALSE(plat::IniDeleteSection(f, "A"));
  EXPECT_EQ(plat::FileSizeOf(f), bytes.size());
}

TEST(Profile, WritesKeepOtherLinesAndDeleteKeysAndSections) {
  TempDir t;
  std::string f = t / "x.ini";
  t.Write("x.ini", "; keep me\r\n[A]\r\nk1=1\r\n\r\n[B]\r\nk=2\r\n");
  ASSERT_TRUE(plat::IniWriteString(f, "a", "K2", "two"));
  ASSERT_TRUE(plat::IniWriteString(f, "A", "k1", "one"));
  // K2 goes after the last key of [A] and before the blank line, so the gap ahead of [B] remains.
  // New keys keep the spelling given, and existing headers keep theirs.
  EXPECT_EQ(*plat::ReadFileBytes(f), "; keep me\r\n[A]\r\nk1=one\r\nK2=two\r\n\r\n[B]\r\nk=2\r\n");
  ASSERT_TRUE(plat::IniDeleteKey(f, "A", "K1"));
  ASSERT_TRUE(plat::IniDeleteSection(f, "b"));
  // Deleting [B] takes its header and keys. The blank line above it belongs to [A] and stays.
  EXPECT_EQ(*plat::ReadFileBytes(f), "; keep me\r\n[A]\r\nK2=two\r\n\r\n");
  EXPECT_EQ(plat::IniSectionNames(f), std::vector<std::string>{"A"});
}

TEST(Profile, WholeSections) {
  TempDir t;
  std::string f = t / "s.ini";
  ASSERT_TRUE(plat::IniWriteSection(f, "RIGHT", {{"1", "电信,1.2.3.4"}, {"2", "网通,5.6.7.8"}}));
  // Writing a section replaces all of it: key 2 from the first call must be gone.
  ASSERT_TRUE(plat::IniWriteSection(f, "RIGHT", {{"1", "only"}}));
  EXPECT_EQ(plat::IniReadSection(f, "right"), (plat::IniPairs{{"1", "only"}}));

  // Plain lines without keys, as older files hold them.
  t.Write("old.ini", plat::Utf8ToGbk("[板块]\r\n  SHFE cu0601 \r\n; note\r\n\r\n01  cu0602\r\nK=v\r\n[B]\r\nx\r\n"));
  // Lines come back trimmed at both ends, without comments and blank lines, and end at the next
  // header. Blanks inside a line are kept, as in 01  cu0602, and a pair like K=v is returned as
  // plain text.
  EXPECT_EQ(plat::IniReadSectionLines(t / "old.ini", "板块"),
            (std::vector<std::string>{"SHFE cu0601", "01  cu0602", "K=v"}));
  EXPECT_TRUE(plat::IniReadSectionLines(t / "old.ini", "none").empty());
}

TEST(Profile, MalformedFilesReadAsFarAsTheyMakeSense) {
  TempDir t;
  std::string junk;
  // The factor is odd, so each run of 256 steps gives all 256 byte values once, including NUL,
  // brackets and line ends. The junk is the same in each run of the test.
  for (int i = 0; i < 4096; ++i) junk.push_back(static_cast<char>((i * 7919) & 0xFF));
  std::string longLine(200000, 'x');
  t.Write("bad.ini", junk + "\n" + longLine + "\n[Server]\nAddress=1.2.3.4\n[Broken\nPort=9\nno equals sign\n");
  std::string f = t / "bad.ini";
  EXPECT_EQ(plat::IniGetString(f, "Server", "Address", ""), "1.2.3.4");
  // "[Broken" is not a header: its lines stay in [Server].
  EXPECT_EQ(plat::IniGetInt(f, "Server", "Port", 0), 9);
  // The rewrite has to carry the junk and the 200000 character line along with the changed value.
  ASSERT_TRUE(plat::IniWriteString(f, "Server", "Address", "5.6.7.8"));
  EXPECT_EQ(plat::IniGetString(f, "Server", "Address", ""), "5.6.7.8");
  // The junk before the first section survives the rewrite byte for byte.
  EXPECT_EQ(plat::ReadFileBytes(f)->substr(0, 100), junk.substr(0, 100));
}

TEST(Profile, BatchEditsWriteOnce) {
  TempDir t;
  std::string f = t / "b.ini";
  {
    plat::IniFile ini(f);
    for (int i = 1; i <= 64; ++i) ini.SetInt("Color0", "COLOR" + std::to_string(i), i * 1000);
    // SetInt changes the copy in memory. Nothing is on disk until Save.
    EXPECT_FALSE(plat::FileExists(f));
    ASSERT_TRUE(ini.Save());
  }
  EXPECT_EQ(plat::IniGetInt(f, "color0", "color64", 0), 64000);
}

}  // namespace
