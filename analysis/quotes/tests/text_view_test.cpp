/*
 * Checks the F10 text view's helpers without opening a form: index entries are decoded from bytes
 * built here, entry text is read from a small temporary file, and text conversion, file naming and
 * tab geometry are called as plain functions. The coordinates are the ones the form paints with,
 * so a change of the layout has to be made in both places.
 */
#include "analysis/quotes/text_view.h"

#include <gtest/gtest.h>

#include "analysis/quotes/tests/text_view_fixture.h"

namespace zenterm {
namespace {

using testing::IndexEntry;

TEST(TextViewEntry, FieldsComeFromTheirOffsets) {
  const std::string bytes = IndexEntry("公司概况", "gsgk", 0xFFFFFFFF, 1234, 20120305);
  const F10IndexEntry e(reinterpret_cast<const std::uint8_t*>(bytes.data()));
  EXPECT_FALSE(e.Empty());
  EXPECT_EQ(plat::GbkToUtf8(e.TitleGbk()), "公司概况");
  EXPECT_EQ(e.KeyGbk(), "gsgk");
  EXPECT_EQ(e.Offset(), kWholeTextFile);
  EXPECT_EQ(e.Length(), 1234u);
  EXPECT_EQ(e.Stamp(), 20120305u);
  // A title filling its 64 bytes without a zero stops at the key.
  std::string full = bytes;
  // The title field starts at byte 11, so 64 filled bytes run up to byte 74 and leave no
  // terminator; the reader has to stop by size alone.
  std::memset(full.data() + 11, 'T', 64);
  EXPECT_EQ(F10IndexEntry(reinterpret_cast<const std::uint8_t*>(full.data())).TitleGbk(), std::string(64, 'T'));
  EXPECT_TRUE(F10IndexEntry(reinterpret_cast<const std::uint8_t*>(std::string(256, '\0').data())).Empty());
}

class ReadEntryTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = ::testing::TempDir() + "zen_text_view_test/";
    plat::MakeDirs(dir);
    // The file has 17 bytes: "first" at 0 to 4, a NUL at 5, "second" at 6 to 11, a blank at 12 and
    // "tail" at 13 to 16. The NUL is joined as its own string because a literal converted to
    // std::string would be cut there.
    ASSERT_TRUE(plat::WriteFileAtomic(dir + "t.txt", std::string("first") + std::string(1, '\0') + "second tail"));
  }
  void TearDown() override {
    plat::RemoveFile(dir + "t.txt");
    plat::RemoveDir(dir);
  }
  std::string dir;
};

TEST_F(ReadEntryTextTest, RangesWholeFileAndMissingText) {
  struct Case {
    std::uint32_t offset, length;
    std::string text;
    bool noText;
  } cases[] = {
      {0, 5, "first", false},
      {6, 6, "second", false},
      {kWholeTextFile, 0, std::string("first") + std::string(1, '\0') + "second tail", false},
      {0, 0, "", true},                 // length 0
      {5, 3, std::string(1, '\0') + "se", true},   // starts with NUL
      {13, 100, "tail", false},         // what could be read is shown
      {400, 10, "", true},              // past the end
  };
  for (const Case& c : cases) {
    const std::optional<EntryText> t = ReadEntryText(dir + "t.txt", c.offset, c.length);
    ASSERT_TRUE(t) << c.offset;
    EXPECT_EQ(t->gbk, c.text) << c.offset;
    EXPECT_EQ(t->noText, c.noText) << c.offset;
  }
  // A file that cannot be opened, or an empty path, gives no value at all, unlike the rows above,
  // where noText marks a file that was read.
  EXPECT_FALSE(ReadEntryText(dir + "missing.txt", 0, 5));
  EXPECT_FALSE(ReadEntryText("", 0, 5));
}

TEST(TextViewText, LinesAndLinks) {
  EXPECT_EQ(EntryTextUtf8(plat::Utf8ToGbk("一\r\n二\r三\n四")), "一\n二\n三\n四");
  std::vector<std::string> links;
  const std::string html =
      TextWithLinksHtml("见 http://a.example/x?q=1&r=2，或 HTTPS://b.example 与 ftp://c.example <b>", links);
  // The full-width comma ends the first address because it is not ASCII. Schemes match in either
  // case, while the stored address keeps its own.
  EXPECT_EQ(links, (std::vector<std::string>{"http://a.example/x?q=1&r=2", "HTTPS://b.example"}));
  EXPECT_NE(html.find("<a href=\"0\">http://a.example/x?q=1&amp;r=2</a>"), std::string::npos);
  EXPECT_EQ(html.find("ftp://c.example</a>"), std::string::npos);
  EXPECT_NE(html.find("&lt;b&gt;"), std::string::npos) << "server text is never markup";
  TextWithLinksHtml("http://", links);
  EXPECT_TRUE(links.empty()) << "a scheme alone is no address";
}

TEST(TextViewText, SaveNamesGetTxtWithoutAnExtension) {
  const std::pair<const char*, const char*> cases[] = {
      {"a", "a.txt"},         {"a.doc", "a.doc"},        {"/x.d/a", "/x.d/a.txt"},
      {"C:\\x.d\\a", "C:\\x.d\\a.txt"}, {"/x/a.", "/x/a."}, {"/x/", "/x/.txt"},
  };
  for (const auto& [name, saved] : cases) EXPECT_EQ(WithTextExtension(name), saved) << name;
}

TEST(TextViewTabs, ColumnsAndHits) {
  const std::pair<int, int> widths[] = {{509, 3}, {210, 0}, {100, 0}, {810, 8}, {2000, 8}, {284, 0}, {285, 1}};
  for (const auto& [width, columns] : widths) EXPECT_EQ(TabColumns(width), columns) << width;

  struct Hit {
    int x, y, tab, button;
  } hits[] = {
      {95, 2, 0, 0},    {169, 25, 0, 0},  {170, 10, 1, 0},   {244, 10, 1, 0},   {95, 26, 3, 0},
      {320, 30, -1, 0},                                       // column 3 is not there with 3 columns
      {330, 2, -1, -1}, {389, 25, -1, -1}, {330, 26, -1, 1}, {389, 49, -1, 1}, {330, 50, -1, 0},
      {415, 10, -1, 0}, {95, 1, -1, 0},
  };
  for (const Hit& h : hits) {
    // With 3 columns the tabs end before x 320 and the buttons run from 330 to 414; (95, 26) is
    // the first cell of the second row, hence tab 3.
    EXPECT_EQ(TabAt(h.x, h.y, 3), h.tab) << h.x << "," << h.y;
    EXPECT_EQ(NeighbourButtonAt(h.x, h.y, 3), h.button) << h.x << "," << h.y;
  }
}

}  // namespace
}  // namespace zenterm
