#include "platform/profile.h"

#include <gtest/gtest.h>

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
  EXPECT_NE(disk.find("[\xD7\xD4\xD1\xA1\xB0\xE5\xBF\xE9]"), std::string::npos);   // [自选板块] in GBK
  EXPECT_NE(disk.find("\xC3\xFB\xB3\xC6=\xCE\xD2\xB5\xC4\xB0\xE5\xBF\xE9\r\n"), std::string::npos);
}

TEST(Profile, CaseInsensitiveTrimmedQuotedAndIntegers) {
  TempDir t;
  std::string f = t / "SETTING.INI";
  t.Write("SETTING.INI",
          "; comment\r\n[Parameter]\r\n  ZoomLevel =  24  \r\nMaxDataRecords=0x100\r\nNeg=-5\r\n"
          "Text = \" padded \"\r\nJunk=abc\r\n[parameter]\r\nZoomLevel=99\r\n");
  EXPECT_EQ(plat::IniGetInt(f, " PARAMETER ", "zoomlevel", 16), 24);   // the first section of the name wins
  EXPECT_EQ(plat::IniGetInt(f, "Parameter", "MaxDataRecords", 0), 256);
  EXPECT_EQ(plat::IniGetInt(f, "Parameter", "Neg", 0), -5);
  EXPECT_EQ(plat::IniGetInt(f, "Parameter", "Junk", 7), 0);
  EXPECT_EQ(plat::IniGetString(f, "Parameter", "Text", ""), " padded ");
  EXPECT_EQ(plat::IniKeyNames(f, "parameter"),
            (std::vector<std::string>{"ZoomLevel", "MaxDataRecords", "Neg", "Text", "Junk"}));
}

TEST(Profile, WritesKeepOtherLinesAndDeleteKeysAndSections) {
  TempDir t;
  std::string f = t / "x.ini";
  t.Write("x.ini", "; keep me\r\n[A]\r\nk1=1\r\n\r\n[B]\r\nk=2\r\n");
  ASSERT_TRUE(plat::IniWriteString(f, "a", "K2", "two"));
  ASSERT_TRUE(plat::IniWriteString(f, "A", "k1", "one"));
  EXPECT_EQ(*plat::ReadFileBytes(f), "; keep me\r\n[A]\r\nk1=one\r\nK2=two\r\n\r\n[B]\r\nk=2\r\n");
  ASSERT_TRUE(plat::IniDeleteKey(f, "A", "K1"));
  ASSERT_TRUE(plat::IniDeleteSection(f, "b"));
  EXPECT_EQ(*plat::ReadFileBytes(f), "; keep me\r\n[A]\r\nK2=two\r\n\r\n");
  EXPECT_EQ(plat::IniSectionNames(f), std::vector<std::string>{"A"});
}

TEST(Profile, WholeSections) {
  TempDir t;
  std::string f = t / "s.ini";
  ASSERT_TRUE(plat::IniWriteSection(f, "RIGHT", {{"1", "电信,1.2.3.4"}, {"2", "网通,5.6.7.8"}}));
  ASSERT_TRUE(plat::IniWriteSection(f, "RIGHT", {{"1", "only"}}));
  EXPECT_EQ(plat::IniReadSection(f, "right"), (plat::IniPairs{{"1", "only"}}));

  // Plain lines without keys, as older files hold them.
  t.Write("old.ini", plat::Utf8ToGbk("[板块]\r\n  SHFE cu0601 \r\n; note\r\n\r\n01  cu0602\r\nK=v\r\n[B]\r\nx\r\n"));
  EXPECT_EQ(plat::IniReadSectionLines(t / "old.ini", "板块"),
            (std::vector<std::string>{"SHFE cu0601", "01  cu0602", "K=v"}));
  EXPECT_TRUE(plat::IniReadSectionLines(t / "old.ini", "none").empty());
}

TEST(Profile, MalformedFilesReadAsFarAsTheyMakeSense) {
  TempDir t;
  std::string junk;
  for (int i = 0; i < 4096; ++i) junk.push_back(static_cast<char>((i * 7919) & 0xFF));
  std::string longLine(200000, 'x');
  t.Write("bad.ini", junk + "\n" + longLine + "\n[Server]\nAddress=1.2.3.4\n[Broken\nPort=9\nno equals sign\n");
  std::string f = t / "bad.ini";
  EXPECT_EQ(plat::IniGetString(f, "Server", "Address", ""), "1.2.3.4");
  // "[Broken" is not a header: its lines stay in [Server].
  EXPECT_EQ(plat::IniGetInt(f, "Server", "Port", 0), 9);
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
    EXPECT_FALSE(plat::FileExists(f));
    ASSERT_TRUE(ini.Save());
  }
  EXPECT_EQ(plat::IniGetInt(f, "color0", "color64", 0), 64000);
}

}  // namespace
