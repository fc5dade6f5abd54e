// The record files: CRC-32, the header's layout, the check codes and the atomic, locked save.
#include "orderclient/share/record_files.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstring>
#include <string>

#include "platform/files.h"
#include "platform/testing/test_support.h"

namespace corvord {
namespace {

using Mode = TRecordFile::Mode;

// Init, any number of updates and Final must give the CRC of the joined bytes, however they were
// divided. Here nine digits go in as 4 + 5.
TEST(CRC32, RunningFormMatchesZlibWhateverTheSplit) {
  std::uint32_t crc;
  CRC32Init(crc);
  EXPECT_EQ(CRC32Final(crc), 0u);   // the CRC of nothing
  const std::string text = "123456789";
  CRC32Update(crc, text.data(), 4);
  CRC32Update(crc, text.data() + 4, 5);
  EXPECT_EQ(CRC32Final(crc), 0xCBF43926u);   // the check value of CRC-32/ISO-HDLC

  plat::testing::TempDir dir;
  std::string big(200000, '\0');
  // i * 7 alone would repeat every 256 bytes. The shifted term changes the pattern every 512, so a
  // block read twice or skipped changes the CRC.
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 + (i >> 9));
  ASSERT_TRUE(plat::WriteFileAtomic(dir / "f", big));
  // Across several 64 KiB blocks, from an offset.
  const auto expect = crc32(0, reinterpret_cast<const Bytef*>(big.data()) + 1024, static_cast<uInt>(big.size() - 1024));
  EXPECT_EQ(FileCRC32(dir / "f", 1024), expect);
  // A missing file gives 0 without an error, the same value as the CRC of no bytes.
  EXPECT_EQ(FileCRC32(dir / "missing", 0), 0u);
}

// Day 0 is 1899-12-30 and the fraction is the time of day, so adding 0.75 leaves the date text
// unchanged. Parsing accepts a time after the date but refuses days and months that don't exist,
// missing dashes, empty text and stray letters. NaN turns into empty text.
TEST(RecordFileDates, DaysSince1899AndBack) {
  EXPECT_EQ(DateToDays(1899, 12, 30), 0.0);
  EXPECT_EQ(DateToDays(1970, 1, 1), 25569.0);
  EXPECT_EQ(DaysToDateText(DateToDays(2026, 12, 18) + 0.75), "2026-12-18");
  double d = 0;
  EXPECT_TRUE(DateTextToDays("2024-02-29 09:00:00", d));
  EXPECT_EQ(DaysToDateText(d), "2024-02-29");
  for (const char* bad : {"2023-02-29", "2026-13-01", "20261218", "", "2026-1x-01"})
    EXPECT_FALSE(DateTextToDays(bad, d)) << bad;
  EXPECT_EQ(DaysToDateText(std::nan("")), "");
}

class RecordFileTest : public ::testing::Test {
 protected:
  std::string Path() const { return dir / "80001Orders.db"; }
  // A saved file of n records of 744 bytes for server "10.0.0.1", login 2026-12-18, fund
  // date "2026-12-17".
  void Save(int n, const std::string& program = "Corvord 7.5.0.2") {
    TRecordFile f(Path(), Mode::Write);
    // The record size is not stored in the file, so writer and readers alike have to set it before
    // they deal with records.
    f.SetHeaderField(kHdrRecordSize, 744);
    f.SeekData();
    std::uint32_t crc;
    CRC32Init(crc);
    for (int i = 0; i < n; ++i) {
      std::uint8_t rec[744];
      // Each record consists of one repeated letter, 'a' for the first, so a reader can tell from
      // any byte which record it has.
      std::memset(rec, 'a' + i, sizeof rec);
      f.WriteRecord(rec);
      CRC32Update(crc, rec, sizeof rec);
    }
    // The CRC covers the records and is known only after the last one, which is why the header
    // fields are filled in behind them.
    f.SetHeaderField(kHdrCRC, CRC32Final(crc));
    f.SetHeaderField(kHdrMaxStream, 42);
    f.SetHeaderField(kHdrServer, "10.0.0.1");
    f.SetHeaderField(kHdrFundDate, "2026-12-17");
    f.SetHeaderField(kHdrProgram, program);
    f.SetHeaderField(kHdrLoginDate, DateToDays(2026, 12, 18));
    f.SetHeaderField(kHdrFileName, "80001Orders.db");
    f.Close();
  }
  // Expects a match when nothing was altered since Save. The record size must be set first, or
  // Check stops at the length test.
  int CheckAsSaved() {
    TRecordFile f(Path(), Mode::Read);
    f.SetHeaderField(kHdrRecordSize, 744);
    return f.Check("10.0.0.1", "2026-12-18", "2026-12-17");
  }
  // Overwrites bytes in place, so the file keeps its length and a changed record gets past the
  // length test to the CRC.
  void Patch(std::size_t at, const std::string& bytes) {
    std::string all = *plat::ReadFileBytes(Path());
    all.replace(at, bytes.size(), bytes);
    ASSERT_TRUE(plat::WriteFileAtomic(Path(), all));
  }

  plat::testing::TempDir dir;
};

TEST_F(RecordFileTest, NewFileIsTheHeaderAreaAlone) {
  Save(0);
  EXPECT_EQ(plat::FileSizeOf(Path()), 1024u);
  TRecordFile f(Path(), Mode::Read);
  // No records means the CRC of nothing, 0, so the file passes Check.
  EXPECT_EQ(f.Header().CRC, 0u);
  f.SetHeaderField(kHdrRecordSize, 744);
  EXPECT_EQ(f.RecordCount(), 0);
  EXPECT_EQ(f.Check("10.0.0.1", "2026-12-18", "2026-12-17"), kCheckMatches);
}

TEST_F(RecordFileTest, HeaderBytesAndRecordsReadBack) {
  Save(3, std::string(60, 'P'));
  const std::string all = *plat::ReadFileBytes(Path());
  ASSERT_EQ(all.size(), 1024u + 744 * 3);
  // Texts are stored as a length byte followed by a field of fixed width: the program text has its
  // length at 0 and its characters at 1 to 50.
  EXPECT_EQ(all[0], 50);                           // the program text cut to 50
  EXPECT_EQ(all.substr(1, 50), std::string(50, 'P'));
  // The literal is split because a \x escape takes in every hex digit after it and would swallow
  // the "1" of "1.00".
  EXPECT_EQ(all.substr(102, 5), std::string("\x04" "1.00"));
  EXPECT_EQ(all.substr(119, 9), std::string("\x08" "10.0.0.1"));
  EXPECT_EQ(all.substr(256, 768), std::string(768, '\0'));   // nothing stored past 256
  EXPECT_EQ(all[1024], 'a');

  TRecordFile f(Path(), Mode::Read);
  EXPECT_EQ(f.Header().RecordSize, 0);   // not stored: unknown until set
  EXPECT_EQ(f.Header().MaxStream, 42);
  EXPECT_EQ(f.Header().Program.view(), std::string(50, 'P'));
  f.SetHeaderField(kHdrRecordSize, 744);
  EXPECT_EQ(f.RecordCount(), 3);
  std::uint8_t rec[744];
  for (char c : {'a', 'b', 'c'}) {
    ASSERT_TRUE(f.ReadRecord(rec));
    EXPECT_EQ(rec[0], c);
    EXPECT_EQ(rec[743], c);
  }
  // After the third record the file is at its end, and reading reports that by returning false.
  EXPECT_FALSE(f.ReadRecord(rec));
}

TEST_F(RecordFileTest, CheckGivesTheFirstFailingTest) {
  // Each case damages one thing in a freshly saved file. An appended byte leaves 2233 bytes of
  // data, no multiple of 744. The changed record byte lies in the second record and keeps the
  // length, so only the CRC gives it away. The others hit one character of a header text.
  struct Case {
    const char* what;
    std::size_t at;          // the byte changed, or npos for a byte appended
    std::string bytes;
    int code;
  } cases[] = {
      {"one byte appended", std::string::npos, "x", kCheckBadLength},
      {"one record byte changed", 1024 + 744 + 5, "Z", kCheckBadCRC},
      {"the server text changed", 120, "2", kCheckOtherServer},
      {"the fund date changed", 173 + 9, "8", kCheckOtherFundDate},
      {"the file name changed", 52, "9", kCheckOtherName},
  };
  for (const Case& c : cases) {
    Save(3);
    ASSERT_EQ(CheckAsSaved(), kCheckMatches) << c.what;
    if (c.at == std::string::npos) {
      ASSERT_TRUE(plat::WriteFileAtomic(Path(), *plat::ReadFileBytes(Path()) + c.bytes));
    } else {
      Patch(c.at, c.bytes);
    }
    EXPECT_EQ(CheckAsSaved(), c.code) << c.what;
  }
  Save(3);
  {
    TRecordFile f(Path(), Mode::Read);
    EXPECT_EQ(f.Check("10.0.0.1", "2026-12-18", "2026-12-17"), kCheckBadLength) << "record size not set";
    f.SetHeaderField(kHdrRecordSize, 744);
    EXPECT_EQ(f.Check("10.0.0.1", "2026-12-19", "2026-12-17"), kCheckOtherLoginDate);
    EXPECT_EQ(f.Check("10.0.0.1", "2026-12-18", "2026-12-17"), kCheckMatches);
  }
  ASSERT_TRUE(plat::WriteFileAtomic(Path(), ""));
  // An empty file still opens; it is Check that reports it, even with no record size set.
  TRecordFile empty(Path(), Mode::Read);
  EXPECT_EQ(empty.Check("10.0.0.1", "2026-12-18", "2026-12-17"), kCheckEmpty);
}

TEST_F(RecordFileTest, LongServerNameMatchesAsStored) {
  // The server field holds 16 characters, so "trade.example-br" is what gets stored. Check has to
  // cut its argument the same way, or a long name would never match its own file. A name shorter
  // than 16 must still differ.
  const std::string host = "trade.example-broker.com.cn";
  {
    TRecordFile f(Path(), Mode::Write);
    f.SetHeaderField(kHdrRecordSize, 744);
    f.SetHeaderField(kHdrServer, host);
    f.SetHeaderField(kHdrFileName, "80001Orders.db");
    f.SetHeaderField(kHdrLoginDate, DateToDays(2026, 12, 18));
    f.Close();
  }
  TRecordFile f(Path(), Mode::Read);
  f.SetHeaderField(kHdrRecordSize, 744);
  EXPECT_EQ(f.Header().Server.size(), 16);
  EXPECT_EQ(f.Check(host, "2026-12-18", ""), kCheckMatches);
  EXPECT_EQ(f.Check("trade.example-brokerX", "2026-12-18", ""), kCheckMatches);   // same first 16
  EXPECT_EQ(f.Check("trade.example", "2026-12-18", ""), kCheckOtherServer);
}

// A length byte larger than its field must not make a text run into its neighbours. The program
// text ends where its characters end, although its length claims 255, and the server text stops at
// 16, although the S bytes go on past its field.
TEST_F(RecordFileTest, DamagedLengthBytesAreHeldToTheirWidth) {
  Save(0);
  Patch(0, "\xFF");                              // program text claims 255 bytes
  Patch(119, "\xC8" + std::string(30, 'S'));     // server text claims 200, over the next field
  TRecordFile f(Path(), Mode::Read);
  EXPECT_EQ(f.Header().Program.view(), "Corvord 7.5.0.2");
  EXPECT_EQ(f.Header().FileName.view(), "80001Orders.db");
  EXPECT_EQ(f.Header().Server.view(), std::string(16, 'S'));
}

TEST_F(RecordFileTest, CrashBetweenWriteAndRenameLeavesTheOldFile) {
  Save(2);
  const std::string before = *plat::ReadFileBytes(Path());
  struct Crash {};
  // The hook runs once the new content is written but not yet renamed, so throwing there stands in
  // for a crash at that point.
  plat::testhooks::SetBeforeRenameHook([](const std::string&) { throw Crash{}; });
  EXPECT_THROW(Save(5), Crash);
  // The hook is global and would make later saves throw too, so it is removed before anything
  // else.
  plat::testhooks::SetBeforeRenameHook(nullptr);
  EXPECT_EQ(*plat::ReadFileBytes(Path()), before);
  // Opening the file again also shows that the failed save left no lock behind.
  EXPECT_EQ(CheckAsSaved(), kCheckMatches);
}

TEST_F(RecordFileTest, ReaderAndWriterKeepEachOtherOut) {
  Save(1);
  {
    // Two readers may hold the file together, but while either does, a writer is refused with an
    // exception.
    TRecordFile reader(Path(), Mode::Read);
    TRecordFile secondReader(Path(), Mode::Read);
    EXPECT_THROW(TRecordFile(Path(), Mode::Write), RecordFileError);
  }
  TRecordFile writer(Path(), Mode::Write);
  EXPECT_THROW(TRecordFile(Path(), Mode::Write), RecordFileError);
  EXPECT_THROW(TRecordFile(Path(), Mode::Read), RecordFileError);
  // Close ends the writer's hold, though the object lives on to the end of the test.
  writer.Close();
  EXPECT_NO_THROW(TRecordFile(Path(), Mode::Read));
  EXPECT_THROW(TRecordFile(dir / "missing.db", Mode::Read), RecordFileError);
}

}  // namespace
}  // namespace corvord
