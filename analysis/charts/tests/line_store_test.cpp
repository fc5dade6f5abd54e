// The line and reference-line files: both record layouts byte by byte, the instrument-and-period
// replacement that keeps every other record, foreign files moved aside instead of deleted, short
// and over-long counts, and the K-line view's lines through the file (129 records load 128).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "analysis/charts/draw_tool.h"
#include "analysis/charts/line_store.h"
#include "analysis/charts/testing/kline_view_builder.h"
#include "analysis/core/app_context.h"
#include "analysis/core/user_settings.h"
#include "analysis/shell/shell_context.h"
#include "platform/files.h"
#include "platform/testing/test_support.h"
#include "platform/text.h"

namespace zenterm {
namespace {

// Makes a record with fixed times, values and font, so the tests vary just the fields that decide
// matching, the tool and the pane.
LKEEPER Record(std::string_view folder, std::string_view code, std::int32_t cycle, std::uint16_t kind,
               std::string_view index = "K") {
  LKEEPER r;
  // Clears the bytes no assignment below reaches as well, such as offsets 46 and 47; the layout
  // test compares a whole record with memcmp.
  std::memset(&r, 0, sizeof r);
  plat::CopyToField(r.indexName, sizeof r.indexName, index);
  r.cycle = cycle;
  plat::CopyToField(r.folder, sizeof r.folder, folder);
  plat::CopyToField(r.code, sizeof r.code, code);
  r.kind = kind;
  r.time[0] = MakePackedTime(2010, 3, 1);
  r.time[1] = MakePackedTime(2010, 4, 1);
  r.value[0] = 3400.5f;
  r.value[1] = 3600.25f;
  r.fontHeight = 15;
  r.color = 0x00FF00;
  plat::CopyToField(r.fontName, sizeof r.fontName, "Tahoma");
  return r;
}

// Reads a value by copying its bytes, since fields in the file are not aligned: the first time
// lies at byte 46. The caller keeps offset plus size within the string.
template <typename T>
T At(const std::string& bytes, std::size_t offset) {
  T v;
  std::memcpy(&v, bytes.data() + offset, sizeof v);
  return v;
}

class LineStore : public ::testing::Test {
 protected:
  std::string Path(const char* name) const { return tmp.path() + name; }
  plat::testing::TempDir tmp;
};

// The file is a 4-byte mark, a 4-byte count and then 356 bytes a record, so two records make 720
// bytes. The offsets are written out as numbers so that a change to the struct cannot silently
// change the files users already have.
TEST_F(LineStore, LineFileLayout) {
  const std::string bytes = BuildLineFile({Record("SHFE", "cu1005", 8, kToolGolden), Record("dce", "a1005", 5, 1)});
  ASSERT_EQ(bytes.size(), 8u + 2 * 356);
  EXPECT_EQ(bytes.substr(0, 4), "ZSL6");
  EXPECT_EQ(At<std::uint32_t>(bytes, 4), 2u);
  const std::size_t r = 8;
  EXPECT_EQ(std::string(bytes.data() + r, 1), "K");
  EXPECT_EQ(At<std::int32_t>(bytes, r + 16), 8);
  EXPECT_EQ(plat::FieldToString(bytes.data() + r + 20, 9), "SHFE");
  // Seven bytes hold six characters and the terminator, and the 2-byte kind follows at once at 36.
  EXPECT_EQ(plat::FieldToString(bytes.data() + r + 29, 7), "cu1005");
  EXPECT_EQ(At<std::uint16_t>(bytes, r + 36), kToolGolden);
  // Offset 38 is no multiple of four: the times follow the kind without padding, so the struct has
  // to stay packed.
  EXPECT_EQ(At<std::uint32_t>(bytes, r + 38), MakePackedTime(2010, 3, 1));
  EXPECT_EQ(At<std::uint32_t>(bytes, r + 42), MakePackedTime(2010, 4, 1));
  EXPECT_EQ(At<float>(bytes, r + 48), 3400.5f);
  EXPECT_EQ(At<float>(bytes, r + 52), 3600.25f);
  EXPECT_EQ(At<std::int32_t>(bytes, r + 312), 15);
  EXPECT_EQ(At<std::uint32_t>(bytes, r + 316), 0x00FF00u);
  EXPECT_EQ(plat::FieldToString(bytes.data() + r + 324, 32), "Tahoma");

  const auto parsed = ParseLineFile(bytes);
  ASSERT_TRUE(parsed);
  ASSERT_EQ(parsed->size(), 2u);
  // The second record starts at 8 + 356 = 364 and must come back byte for byte.
  EXPECT_EQ(std::memcmp(&(*parsed)[1], bytes.data() + 8 + 356, 356), 0);
}

TEST_F(LineStore, CountsAreBoundedByTheBytes) {
  std::string bytes = BuildLineFile({Record("a", "b", 8, 1), Record("a", "b", 8, 2)});
  struct Case {
    std::uint32_t count;
    std::size_t cut;
    // The result is the smaller of the stored count and the whole records present. Cutting 100 of
    // 712 bytes leaves 612, one record; cutting 456 leaves 256, none. The largest count also
    // checks that multiplying it by 356 does not wrap into a small size.
    std::size_t expected;
  } cases[] = {{2, 0, 2}, {1, 0, 1}, {1000000, 0, 2}, {2, 100, 1}, {0xFFFFFFFF, 356 + 100, 0}};
  for (const Case& c : cases) {
    std::string b = bytes.substr(0, bytes.size() - c.cut);
    // Overwrites the count after the mark, leaving the records as they were.
    std::memcpy(b.data() + 4, &c.count, 4);
    const auto parsed = ParseLineFile(b);
    ASSERT_TRUE(parsed) << c.count;
    EXPECT_EQ(parsed->size(), c.expected) << c.count << " cut " << c.cut;
  }
  // A mark without a count gives no result at all, which callers can tell from an empty list.
  EXPECT_FALSE(ParseLineFile("ZSL6"));
  // The other file's mark is refused even with a count of zero. The length 8 is passed because the
  // zero bytes would otherwise end the string.
  EXPECT_FALSE(ParseLineFile(std::string("ZSR1\0\0\0\0", 8)));
}

// A record is 160 bytes: folder and code in the first 16, then 16 bytes of decimals, one for each
// line, then 16 doubles from offset 32.
TEST_F(LineStore, RefLineRecordLayout) {
  const StoreKey key{"SHFE", "cu1005"};
  const RefLineRecord three = MakeRefLineRecord(key, {{2, 10.5}, {0, 20}, {3, -1.25}});
  const std::string bytes = BuildRefLineFile({three});
  ASSERT_EQ(bytes.size(), 8u + 160);
  EXPECT_EQ(bytes.substr(0, 4), "ZSR1");
  EXPECT_EQ(plat::FieldToString(bytes.data() + 8, 9), "SHFE");
  EXPECT_EQ(plat::FieldToString(bytes.data() + 17, 7), "cu1005");
  EXPECT_EQ(static_cast<std::uint8_t>(bytes[8 + 16]), 2);
  EXPECT_EQ(static_cast<std::uint8_t>(bytes[8 + 18]), 3);
  EXPECT_EQ(At<double>(bytes, 8 + 32 + 8), 20.0);
  // The fourth value slot, at 32 + 3 x 8, ends the list of three. Eight FF bytes read as a double
  // are a NaN, so no finite value can be taken for the end.
  EXPECT_EQ(bytes.substr(8 + 32 + 24, 8), std::string(8, '\xFF'));
  EXPECT_EQ(RefLinesOf(three), (std::vector<std::pair<int, double>>{{2, 10.5}, {0, 20}, {3, -1.25}}));

  std::vector<std::pair<int, double>> sixteen;
  for (int i = 0; i < 16; ++i) sixteen.emplace_back(i, i * 1.5);
  const RefLineRecord full = MakeRefLineRecord(key, sixteen);
  EXPECT_EQ(RefLinesOf(full), sixteen) << "sixteen values carry no terminator";
  // A seventeenth value has no slot and is left out; the first sixteen stay.
  sixteen.emplace_back(1, 99.0);
  EXPECT_EQ(RefLinesOf(MakeRefLineRecord(key, sixteen)).size(), 16u);
}

TEST_F(LineStore, ReplacingKeepsOtherInstrumentsAndPeriods) {
  const std::string path = Path("linerec.dat");
  const StoreKey cu{"SHFE", "cu1005"};
  // Four records, of which the first and the last belong to the day chart of cu1005; the second
  // differs in period and the third in folder.
  ASSERT_TRUE(plat::WriteFileAtomic(path, BuildLineFile({Record("SHFE", "CU1005", 8, 1), Record("SHFE", "cu1005", 5, 2),
                                                         Record("DCE", "cu1005", 8, 3), Record("shfe", "cu1005", 8, 4)})));
  // Matching is case-insensitive: both day records of cu1005 are the chart's.
  EXPECT_EQ(LoadStoredLines(path, cu, 8).size(), 2u);

  // Both matching records go, the others keep their order and the new one is added at the end,
  // giving the kinds 2, 3 and golden section.
  ASSERT_TRUE(ReplaceStoredLines(path, cu, 8, {Record("SHFE", "cu1005", 8, kToolGolden)}));
  auto all = ParseLineFile(*plat::ReadFileBytes(path));
  ASSERT_TRUE(all);
  ASSERT_EQ(all->size(), 3u);
  EXPECT_EQ((*all)[0].kind, 2);
  EXPECT_EQ((*all)[1].kind, 3);
  EXPECT_EQ((*all)[2].kind, kToolGolden);

  // Deleting every line leaves only the others.
  ASSERT_TRUE(ReplaceStoredLines(path, cu, 8, {}));
  all = ParseLineFile(*plat::ReadFileBytes(path));
  ASSERT_EQ(all->size(), 2u);
  ASSERT_TRUE(ReplaceStoredLines(path, cu, 5, {}));
  ASSERT_TRUE(ReplaceStoredLines(path, {"DCE", "cu1005"}, 8, {}));
  // Once the last record is gone the file remains as a bare header with count zero, which still
  // parses.
  EXPECT_EQ(*plat::ReadFileBytes(path), std::string("ZSL6\0\0\0\0", 8));
}

// Loading is what moves a foreign file: afterwards the path is free, and the next save starts a
// new file there instead of overwriting the old content.
TEST_F(LineStore, ForeignFilesAreMovedAsideNeverDeleted) {
  // One different character in the mark is enough to make the file foreign.
  const std::string foreign = "ZSL5 every instrument's lines of an older program";
  struct Case {
    const char* name;
    bool refLines;
  } cases[] = {{"linerec.dat", false}, {"RefLine.dat", true}};
  for (const Case& c : cases) {
    const std::string path = Path(c.name);
    ASSERT_TRUE(plat::WriteFileAtomic(path, foreign));
    const StoreKey key{"SHFE", "cu1005"};
    // The two loaders report nothing found differently, one with an empty optional and the other
    // with an empty list, hence the branches.
    if (c.refLines) {
      EXPECT_FALSE(LoadStoredRefLines(path, key));
      EXPECT_FALSE(plat::FileExists(path));
      ASSERT_TRUE(ReplaceStoredRefLines(path, key, MakeRefLineRecord(key, {{1, 2.0}})));
      EXPECT_EQ(ParseRefLineFile(*plat::ReadFileBytes(path))->size(), 1u);
    } else {
      EXPECT_TRUE(LoadStoredLines(path, key, 8).empty());
      EXPECT_FALSE(plat::FileExists(path));
      ASSERT_TRUE(ReplaceStoredLines(path, key, 8, {Record("SHFE", "cu1005", 8, 1)}));
      EXPECT_EQ(ParseLineFile(*plat::ReadFileBytes(path))->size(), 1u);
    }
    EXPECT_EQ(plat::ReadFileBytes(AsidePath(path)).value_or(""), foreign) << c.name;
    // A second foreign file keeps the first one set aside.
    ASSERT_TRUE(plat::WriteFileAtomic(path, "junk"));
    if (c.refLines) {
      EXPECT_FALSE(LoadStoredRefLines(path, {"SHFE", "cu1005"}));
    } else {
      EXPECT_TRUE(LoadStoredLines(path, {"SHFE", "cu1005"}, 8).empty());
    }
    EXPECT_EQ(plat::ReadFileBytes(AsidePath(path)).value_or(""), foreign) << c.name;
    // The aside name is taken already, so the second file gets the same name with 1 appended.
    EXPECT_EQ(plat::ReadFileBytes(AsidePath(path) + "1").value_or(""), "junk") << c.name;
  }
}

TEST_F(LineStore, RefLinesReplaceOnlyTheFirstRecordOfTheInstrument) {
  const std::string path = Path("RefLine.dat");
  const StoreKey cu{"SHFE", "cu1005"};
  const StoreKey al{"SHFE", "al1005"};
  // Two records of cu1005 with one of al1005 between them; the values 1, 5 and 2 tell which record
  // was read.
  ASSERT_TRUE(plat::WriteFileAtomic(path, BuildRefLineFile({MakeRefLineRecord(cu, {{1, 1.0}}), MakeRefLineRecord(al, {{1, 5.0}}),
                                                            MakeRefLineRecord(cu, {{1, 2.0}})})));
  EXPECT_EQ(RefLinesOf(*LoadStoredRefLines(path, {"shfe", "CU1005"})).at(0).second, 1.0);
  // Passing no record deletes the first match, which brings the second one, with value 2, into
  // view. Line records differ here: replacing those removes every match.
  ASSERT_TRUE(ReplaceStoredRefLines(path, cu, std::nullopt));
  EXPECT_EQ(RefLinesOf(*LoadStoredRefLines(path, cu)).at(0).second, 2.0);
  EXPECT_EQ(RefLinesOf(*LoadStoredRefLines(path, al)).at(0).second, 5.0);
  EXPECT_FALSE(LoadStoredRefLines(path, {"SHFE", "zn1005"}));
}

// The view's lines through the user folder's files.
class LineStoreView : public LineStore {
 private:
  // Declared before the shell and the builder, which are built on it, so it is destroyed after
  // them.
  ScopedContext<AppContext> app_;

 protected:
  void SetUp() override {
    saved = app_.Get().Settings().userFolder;
    // The view finds its files through this setting, so it has to point at the temporary folder
    // before a test loads or saves.
    app_.Get().Settings().userFolder = tmp.path();
    ASSERT_NE(builder.library, nullptr);
  }
  void TearDown() override { app_.Get().Settings().userFolder = saved; }
  std::string saved;
  ShellContext shell{app_.Get()};
  testing::KLineViewBuilder builder{shell};
};

TEST_F(LineStoreView, OneHundredTwentyNineRecordsLoadOneHundredTwentyEight) {
  TTechForm& view = builder.Make(200, 800, 400);
  // The key is asked from the view, so the records match the instrument it really shows.
  const StoreKey key = view.LineFiles().Key();
  EXPECT_EQ(key.code, "cu1005");
  std::vector<LKEEPER> records;
  for (int i = 0; i < 129; ++i) records.push_back(Record(key.folder, key.code, kCycleDay, kToolSegment));
  records.push_back(Record(key.folder, key.code, kCycleDay, kToolDeleteLine));   // makes no line
  records.push_back(Record(key.folder, key.code, kCycleDay, kToolSegment, "GONE"));  // no such pane
  ASSERT_TRUE(plat::WriteFileAtomic(tmp.path() + "linerec.dat", BuildLineFile(records)));
  view.LineFiles().Load();
  EXPECT_EQ(view.DrawnLines().lines.size(), 128u);
  // The count is held beside the list and must agree with its size.
  EXPECT_EQ(view.DrawnLines().count, 128u);
  EXPECT_EQ(view.DrawnLines().lines[0]->Anchors[1].time, MakePackedTime(2010, 4, 1));
  EXPECT_EQ(view.DrawnLines().lines[0]->State, 1);
}

// Text is UTF-8 in memory and GBK in the file: these three characters take 9 bytes in the one and
// 6 in the other.
TEST_F(LineStoreView, TextLinesKeepTheirTextInGbkOnDisk) {
  TTechForm& view = builder.Make(200, 800, 400);
  std::unique_ptr<TLine> text = CreateDrawTool(kToolText, view.Shell().App().Settings());
  std::strcpy(text->Text, "支撑位");
  text->Context.Pane = 1;
  text->Anchors[0].time = MakePackedTime(2010, 5, 3);
  text->Anchors[0].price = 12.5f;
  // A line added by hand needs the count set as well, since the list does not update it.
  view.DrawnLines().lines.push_back(std::move(text));
  view.DrawnLines().count = 1;
  view.LineFiles().Save();

  const auto stored = LoadStoredLines(tmp.path() + "linerec.dat", view.LineFiles().Key(), kCycleDay);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(plat::FieldToString(stored[0].text, sizeof stored[0].text), plat::Utf8ToGbk("支撑位"));
  // The file stores an indicator's name instead of the pane number; loading looks the name up
  // again and gets back pane 1.
  EXPECT_EQ(plat::FieldToString(stored[0].indexName, 16), "VOL") << "the pane's first indicator names it";

  view.LineFiles().Load();
  // Still one line: loading replaces the lines in memory instead of adding to them.
  ASSERT_EQ(view.DrawnLines().lines.size(), 1u);
  EXPECT_STREQ(view.DrawnLines().lines[0]->Text, "支撑位");
  EXPECT_EQ(view.DrawnLines().lines[0]->Context.Pane, 1u);
  EXPECT_EQ(view.DrawnLines().lines[0]->Anchors[0].price, 12.5f);
}

TEST_F(LineStoreView, ReferenceLinesOfTheMainIndicator) {
  TTechForm& view = builder.Make(200, 800, 400);
  CZkIndex& main = *view.Panes().primary[0];
  main.RefLineCount = 0;
  main.AddRefLine(3500.0, 1);
  main.AddRefLine(3600.0, 2);
  view.LineFiles().SaveRefLines();
  // Emptied before loading, so the two lines checked next can have come from the file alone.
  main.RefLineCount = 0;
  view.LineFiles().LoadRefLines();
  ASSERT_EQ(main.RefLineCount, 2u);
  EXPECT_EQ(main.RefLines[1].Value, 3600.0);
  EXPECT_EQ(main.RefLines[1].Decimals, 2);

  // No lines: the record goes, and loading leaves none.
  main.RefLineCount = 0;
  view.LineFiles().SaveRefLines();
  // A line put in after saving shows that loading clears the list when the file has no record,
  // rather than leaving it alone.
  main.AddRefLine(1.0, 0);
  view.LineFiles().LoadRefLines();
  EXPECT_EQ(main.RefLineCount, 0u);
}

}  // namespace
}  // namespace zenterm
