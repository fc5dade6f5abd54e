/*
 * Builds indicator export images in memory, reads them back and checks what survives. Def makes
 * one indicator and TwoGroups packs three of them into two groups; several tests pass those bytes,
 * whole, cut or patched at fixed offsets, to ReadIndexExportImage and look at its status and
 * records. The offsets follow the image layout, so a change of layout has to be carried over to
 * them. The last tests cover the file name extension and the setting that holds the export key.
 */
#include "analysis/formula/dialogs/index_export_file.h"

#include <gtest/gtest.h>

#include <cstring>

#include "analysis/core/tests/settings_fixture.h"
#include "platform/profile.h"
#include "platform/text.h"

namespace zenterm {
namespace {

// A fresh context's colours, for formulas that name no theme colour.
const UtilSettings kTheme;

// SetFormulaText must accept text that does not compile, because one test packs a formula the
// compiler refuses. Every indicator made here has one parameter and a note, so the optional parts
// of a record are filled too.
std::unique_ptr<CZkIndex> Def(const char* name, const char* formula, std::uint32_t flags = 0,
                              const char* password = "") {
  auto index = std::make_unique<CZkIndex>();
  std::strncpy(index->Name, name, sizeof index->Name - 1);
  std::strncpy(index->Password, password, sizeof index->Password - 1);
  std::strncpy(index->Description, "desc", sizeof index->Description - 1);
  CZkIndexParam p;
  std::strcpy(p.Name, "N");
  p.MinValue = 1;
  p.MaxValue = 100;
  p.DefaultValue = p.Value = 5;
  p.Reserved = 1;
  (void)index->AddParam(p);
  EXPECT_TRUE(index->SetFormulaText(formula, std::strlen(formula)));
  index->SetNotes("notes");
  index->Flags = flags;
  return index;
}

// Clearing first matters twice: callers pass an uninitialised buffer and reuse it for a second
// name, and strncpy writes at most 31 bytes, which leaves the last one to memset as the
// terminator.
void Name(char (&field)[32], const char* name) {
  std::memset(field, 0, sizeof field);
  std::strncpy(field, name, sizeof field - 1);
}

std::string TwoGroups() {
  IndexExportImage image;
  char g[32];
  Name(g, "Trend");
  image.AddGroup(g);
  // The indicator is a temporary that dies at the end of this statement, so AddIndex must take
  // what it needs during the call.
  image.AddIndex(*Def("MA2", "M:MA(C,N);", IndexHasPassword, "pw"));
  image.AddIndex(*Def("SYS", "C;", IndexSystemIndex));
  Name(g, "Osc");
  image.AddGroup(g);
  image.AddIndex(*Def("OWN", "O;"));
  return image.Bytes();
}

TEST(IndexExportFile, RecordsComeBackWithTheirGroupsAndEveryField) {
  const IndexExportContents read = ReadIndexExportImage(TwoGroups(), kTheme);
  ASSERT_EQ(read.status, IndexExportReadStatus::Ok);
  ASSERT_EQ(read.records.size(), 3u);
  EXPECT_EQ(read.records[0].group, "Trend");
  EXPECT_EQ(read.records[1].group, "Trend");
  EXPECT_EQ(read.records[2].group, "Osc");
  const CZkIndex& first = *read.records[0].index;
  EXPECT_STREQ(first.Name, "MA2");
  EXPECT_STREQ(first.Password, "pw");
  EXPECT_STREQ(first.Description, "desc");
  EXPECT_EQ(first.Flags, IndexHasPassword);
  ASSERT_EQ(first.ParamCount, 1u);
  EXPECT_EQ(first.Params[0].DefaultValue, 5);
  EXPECT_STREQ(first.FormulaText, "M:MA(C,N);");
  EXPECT_STREQ(first.NotesText, "notes");
  EXPECT_NE(first.Variables, nullptr);   // compiled
  EXPECT_EQ(read.records[1].index->Flags, IndexSystemIndex);   // as stored; the import decides
}

TEST(IndexExportFile, TheHeadDecidesBeforeAnyRecord) {
  const std::string good = TwoGroups();
  std::string version2 = good;
  // The version starts at byte 8, and a higher one is answered with TooNew although everything
  // after the head is still good.
  version2[8] = 2;
  // The 12 bytes of the head stay intact and a single byte 1 stands where the first marker
  // belongs.
  std::string noGroup = good.substr(0, 12) + '\x01';
  struct Case {
    std::string image;
    IndexExportReadStatus status;
  } cases[] = {
      {"", IndexExportReadStatus::BadMagic},
      {"ZkIndex\x01\0\0\0" + good.substr(12), IndexExportReadStatus::BadMagic},
      {version2, IndexExportReadStatus::TooNew},
      {noGroup, IndexExportReadStatus::NoGroup},
      {good.substr(0, 12), IndexExportReadStatus::NoGroup},
  };
  for (const Case& c : cases) {
    const IndexExportContents read = ReadIndexExportImage(c.image, kTheme);
    EXPECT_EQ(read.status, c.status) << c.image.size();
    EXPECT_TRUE(read.records.empty());
  }
}

// Every cut of the file either ends where a marker would follow or is reported as cut short, and
// the records wholly before the cut stand.
TEST(IndexExportFile, EveryCutIsEitherAWholeRecordOrReportedTruncated) {
  const std::string good = TwoGroups();
  const std::size_t full = ReadIndexExportImage(good, kTheme).records.size();
  std::size_t wholeEnds = 0;
  // A cut at 12 leaves the bare head, which is NoGroup and tested above. From 13 on, at least the
  // first marker is present.
  for (std::size_t n = 13; n < good.size(); ++n) {
    const IndexExportContents read = ReadIndexExportImage(good.substr(0, n), kTheme);
    // Even a cut one byte short of the end must lose the last record; a part of it may not be
    // returned.
    ASSERT_LT(read.records.size(), full);
    if (read.status == IndexExportReadStatus::Ok) ++wholeEnds;
    else EXPECT_EQ(read.status, IndexExportReadStatus::Truncated) << n;
  }
  // After each group head and after each record but the last.
  EXPECT_EQ(wholeEnds, 4u);
}

TEST(IndexExportFile, AStoredLengthBeyondTheDataIsATruncationNotARead) {
  std::string image = TwoGroups();
  // The description length of the first record: head 12, marker, group 32, marker, name, password.
  const std::size_t at = 12 + 1 + 32 + 1 + 16 + 32;
  const std::uint32_t huge = 0xFFFFFFF0u;
  // The length field ends at 98. In 32 bits 98 + 0xFFFFFFF0 wraps round to 82, which a check on
  // the sum would let pass, so this value also catches a bound check that overflows.
  std::memcpy(&image[at], &huge, 4);
  EXPECT_EQ(ReadIndexExportImage(image, kTheme).status, IndexExportReadStatus::Truncated);
  image = TwoGroups();
  // Four bytes of length and the four of "desc" come before the count, which puts it at 94 + 8 =
  // 102. A description of another size in Def would move it.
  std::memcpy(&image[at + 4 + 4], &huge, 4);   // the parameter count
  EXPECT_EQ(ReadIndexExportImage(image, kTheme).status, IndexExportReadStatus::Truncated);
}

TEST(IndexExportFile, ARecordThatDoesNotCompileKeepsItsDefinitionAndText) {
  IndexExportImage image;
  char g[32];
  Name(g, "Mine");
  image.AddGroup(g);
  image.AddIndex(*Def("NEW", "X:FUTUREFN(C);"));
  const IndexExportContents read = ReadIndexExportImage(image.Bytes(), kTheme);
  ASSERT_EQ(read.records.size(), 1u);
  const CZkIndex& index = *read.records[0].index;
  EXPECT_STREQ(index.Name, "NEW");
  EXPECT_EQ(index.ParamCount, 1u);
  EXPECT_STREQ(index.FormulaText, "X:FUTUREFN(C);");
  // The failure shows on the indicator itself, while the record still counts as read with its text
  // unchanged.
  EXPECT_TRUE(IndexCompileFailed(index));
}

TEST(IndexExportFile, ANameGetsTheExtensionUnlessItEndsInIt) {
  // The comparison ignores case and the chosen spelling is kept: "a.PIO" stays as it is and does
  // not become "a.PIO.pio".
  const std::pair<const char*, const char*> cases[] = {
      {"/tmp/a", "/tmp/a.pio"}, {"/tmp/a.PIO", "/tmp/a.PIO"}, {"/tmp/a.pio", "/tmp/a.pio"}, {"p", "p.pio"}};
  for (auto [chosen, written] : cases) EXPECT_EQ(ExportFileName(chosen), written);
}

class IndexExportKeyTest : public testing::SettingsFixture {};

TEST_F(IndexExportKeyTest, TheKeyIsItsOwnSettingApartFromTheLibrarys) {
  EXPECT_EQ(ReadIndexExportKey(), kDefaultIndexExportKey);
  EXPECT_NE(std::string(kDefaultIndexExportKey), kDefaultIndexLibraryKey);
  plat::IniWriteString(Cfg("SETTING.INI"), "Formula", "ExportKey", "Shared-Key-2024");
  EXPECT_EQ(ReadIndexExportKey(), "Shared-Key-2024");
  // This text has 17 characters and is not taken, so the default comes back; the 15 characters set
  // before were accepted.
  plat::IniWriteString(Cfg("SETTING.INI"), "Formula", "ExportKey", "seventeen-chars-x");
  EXPECT_EQ(ReadIndexExportKey(), kDefaultIndexExportKey);
}

}  // namespace
}  // namespace zenterm
