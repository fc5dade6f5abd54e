/*
 * Tests the reader of dBase tables on files built byte by byte in memory and written to a
 * temporary folder. BuildDbf lays out header, descriptors and records, and the fixture's Write
 * stores the bytes and returns the path to open. Well-formed tables check lookup by field name,
 * movement between records and the range search. Damaged ones change a few header bytes of a good
 * table, so that each case breaks mainly one rule.
 */
#include "analysis/core/dbf_table.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/files.h"
#include "platform/testing/test_support.h"

namespace zenterm {
namespace {

using plat::testing::TempDir;

// One column: its name, the type letter and the width in bytes that each record gives it.
struct Field {
  const char* name;
  char type;
  int length;
};

// A dBase III table: 32-byte header, descriptors, 0x0D, then records of fixed-width text.
std::string BuildDbf(const std::vector<Field>& fields, const std::vector<std::vector<std::string>>& rows,
                     int claimedRecords = -1) {
  // Starts at 1 for the deletion flag that opens each record. Widths 6 and 10 therefore make
  // records of 17 bytes.
  int recordLength = 1;
  for (const Field& f : fields) recordLength += f.length;
  // 32 bytes of header, 32 per field and the closing 0x0D: two fields give 97.
  int headerLength = 33 + 32 * static_cast<int>(fields.size());
  std::string out(32, '\0');
  out[0] = 3;
  // A negative claim means the true number of rows; another value lets the header disagree with
  // the data.
  std::uint32_t n = claimedRecords < 0 ? static_cast<std::uint32_t>(rows.size()) : claimedRecords;
  std::memcpy(&out[4], &n, 4);
  out[8] = static_cast<char>(headerLength & 0xFF);
  out[9] = static_cast<char>(headerLength >> 8);
  out[10] = static_cast<char>(recordLength & 0xFF);
  out[11] = static_cast<char>(recordLength >> 8);
  for (const Field& f : fields) {
    std::string d(32, '\0');
    // The name has to fit in the 11 bytes before the type letter, which would otherwise overwrite
    // its end.
    std::memcpy(&d[0], f.name, std::strlen(f.name));
    d[11] = f.type;
    d[16] = static_cast<char>(f.length);
    out += d;
  }
  out.push_back('\x0d');
  for (const auto& row : rows) {
    // A blank flag marks the record as not deleted.
    out.push_back(' ');
    for (std::size_t i = 0; i < fields.size(); ++i) {
      std::string cell = row[i];
      // Pads short cells with blanks and cuts long ones, so that the later fields keep their
      // offsets.
      cell.resize(static_cast<std::size_t>(fields[i].length), ' ');
      out += cell;
    }
  }
  return out;
}

const std::vector<Field> kBrokerFields = {{"IDS", 'N', 6}, {"BROKERNAME", 'C', 10}};

class DbfTable : public ::testing::Test {
 protected:
  // The name is the same each time, so a second call replaces the earlier table.
  std::string Write(const std::string& bytes) {
    dir.Write("Brokerlist.dbf", bytes);
    return dir / "Brokerlist.dbf";
  }
  TempDir dir;
};

TEST_F(DbfTable, FieldsAndValuesByNameWithoutRegardToCase) {
  std::string f = Write(BuildDbf(kBrokerFields, {{"   100", "Alpha"}, {"   200", "\xb9\xfa\xcc\xa9"}}));
  TDbfTable t(f.c_str());
  ASSERT_TRUE(t.Open(false));
  EXPECT_TRUE(t.Open(false));   // already open
  EXPECT_EQ(t.GetFieldCount(), 2);
  EXPECT_EQ(t.GetRecordCount(), 2);
  EXPECT_EQ(t.GetFieldInfo(0)->offset, 1u);
  // The flag byte and the six bytes of IDS come first: 1 + 6 = 7.
  EXPECT_EQ(t.GetFieldInfo(1)->offset, 7u);
  EXPECT_EQ(t.FieldIndex("ids"), 0);
  EXPECT_EQ(t.FieldIndex("BrokerName"), 1);
  EXPECT_EQ(t.FieldIndex("none"), -1);
  EXPECT_STREQ(t.GetFieldValue("IDS"), "   100");   // leading blanks kept
  EXPECT_STREQ(t.GetFieldValue("brokername"), "Alpha     ");
  ASSERT_TRUE(t.GoTo(1));
  EXPECT_STREQ(t.GetFieldValue("BROKERNAME"), "\xb9\xfa\xcc\xa9      ");
  EXPECT_EQ(t.GetFieldValue("missing"), nullptr);
  EXPECT_FALSE(t.GoTo(2));
  EXPECT_FALSE(t.GoTo(-1));
  EXPECT_FALSE(t.GetField(2));
  EXPECT_TRUE(t.Close());
  EXPECT_TRUE(t.Close());
  EXPECT_FALSE(t.GoTo(0));
}

TEST_F(DbfTable, LocateFindsTheRangeHoldingTheKey) {
  std::string f = Write(BuildDbf(kBrokerFields, {{"   100", "A"}, {"   200", "B"}, {"   300", "C"}}));
  TDbfTable t(f.c_str());
  ASSERT_TRUE(t.Open(false));
  // The search stops at the first record whose value is above the key and returns the index before
  // it. For 250 it stops at 300, record 2, and returns 1; for 50 it stops at record 0 and returns
  // -1.
  EXPECT_EQ(t.Locate("IDS", 250), 1);
  EXPECT_EQ(t.GetCurrentRecord(), 2);
  EXPECT_EQ(t.Locate("IDS", 50), -1);
  EXPECT_EQ(t.GetCurrentRecord(), 0);
  t.GoTo(1);
  // No value is above 300, so an equal last record is no match. This -1 puts the old position
  // back, unlike the one for 50, which leaves record 0 current.
  EXPECT_EQ(t.Locate("ids", 300), -1);
  EXPECT_EQ(t.GetCurrentRecord(), 1);   // restored
  EXPECT_EQ(t.Locate("nope", 150), -1);
  EXPECT_EQ(t.GetCurrentRecord(), 1);
}

TEST_F(DbfTable, RecordCountIsTheSmallerOfClaimAndFile) {
  std::vector<std::vector<std::string>> rows = {{"1", "a"}, {"2", "b"}, {"3", "c"}};
  // The header claims five records, but the bytes hold three.
  std::string shortFile = BuildDbf(kBrokerFields, rows, 5);
  TDbfTable claimedMore(Write(shortFile).c_str());
  ASSERT_TRUE(claimedMore.Open(false));
  EXPECT_EQ(claimedMore.GetRecordCount(), 3);

  std::string longFile = BuildDbf(kBrokerFields, rows, 2);
  TDbfTable claimedLess(Write(longFile).c_str());
  ASSERT_TRUE(claimedLess.Open(true));
  EXPECT_EQ(claimedLess.GetRecordCount(), 2);
}

TEST_F(DbfTable, MissingAndMalformedFilesFailClearly) {
  TDbfTable missing((dir / "Brokerlist.dbf").c_str());
  EXPECT_FALSE(missing.Open(false));
  EXPECT_FALSE(plat::FileExists(dir / "Brokerlist.dbf"));   // never created

  std::string good = BuildDbf(kBrokerFields, {{"1", "a"}});
  // Alters only the claimed header length, low byte first; the file's contents stay as they were.
  auto withHeaderLength = [&](int n) {
    std::string b = good;
    b[8] = static_cast<char>(n & 0xFF);
    b[9] = static_cast<char>(n >> 8);
    return b;
  };
  std::string zeroRecord = good;
  zeroRecord[10] = zeroRecord[11] = 0;
  std::string fieldTooWide = good;
  fieldTooWide[32 + 32 + 16] = 100;   // BROKERNAME claims 100 bytes of a 17-byte record
  std::string manyFields = withHeaderLength(33 + 32 * 257);
  // Lengthens the file to match its claim of 257 descriptors, so that it is not refused merely for
  // being too short.
  manyFields.resize(33 + 32 * 257, '\0');

  // In order: a file shorter than the header, a header length below the minimum of 33, then the
  // three built above. The last claims a header of 33 + 32 * 20 = 673 bytes in a file of 114.
  for (const std::string& bad : {good.substr(0, 10), withHeaderLength(32), zeroRecord, fieldTooWide, manyFields,
                                 withHeaderLength(33 + 32 * 20)}) {
    TDbfTable t(Write(bad).c_str());
    EXPECT_FALSE(t.Open(false));
    EXPECT_FALSE(t.IsOpen());
    EXPECT_FALSE(t.LastError().empty());
    EXPECT_EQ(t.GetFieldCount(), 0);
  }
  TDbfTable never("x");
  // Closing a table that was never opened counts as success.
  EXPECT_TRUE(never.Close());
}

}  // namespace
}  // namespace zenterm
