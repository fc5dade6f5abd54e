// The local record files of the trading day (Orders.db, Contracts.db, Covers.db): a 1024-byte
// header area, of which the first 256 bytes are stored, followed by fixed-size records, with the
// CRC-32 of the records and the texts that tell whether the file still belongs to the current
// login. A file is replaced as a whole when written (a temporary file renamed over it), so a
// program that dies while saving leaves the previous file; readers and the writer of one file keep
// each other out with an advisory lock, as the files' deny-write share mode did.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "orderclient/share/trading_records.h"

namespace plat {
class FileShareLock;
}

namespace corvord {

// The CRC-32 of zlib and PKZIP in its running form: start, feed, finish.
void CRC32Init(std::uint32_t& crc);
void CRC32Update(std::uint32_t& crc, const void* bytes, std::size_t n);
std::uint32_t CRC32Final(std::uint32_t crc);
// The CRC of the file's bytes from offset to its end, read in blocks of 64 KiB; 0 (the CRC of
// nothing) when the file cannot be opened.
std::uint32_t FileCRC32(std::string_view path, std::int64_t offset);

// Dates as the files keep them: days since 1899-12-30 in a double.
double DateToDays(int year, int month, int day);
// "YYYY-MM-DD" of the day part.
std::string DaysToDateText(double days);
// A "YYYY-MM-DD" text (or longer, the date first) as days; false when it is not a date.
bool DateTextToDays(std::string_view text, double& days);

// Header fields by the numbers the owner sets them with.
enum RecordHeaderKind : int {
  kHdrProgram = 0,     // program file and version
  kHdrFileName = 1,
  kHdrVersion = 2,     // always "1.00"
  kHdrLoginDate = 3,
  kHdrCRC = 4,
  kHdrMaxStream = 5,   // highest stream number among the records
  kHdrRecordSize = 6,  // in memory only
  kHdrHeaderSize = 7,  // in memory only
  kHdrFlag = 8,        // in memory only
  kHdrDataOffset = 9,  // in memory only
  kHdrServer = 10,
  kHdrAddress = 11,
  kHdrMac = 12,
  kHdrFundDate = 13,
};

inline constexpr int kRecordHeaderStored = 256;
inline constexpr int kRecordDataOffset = 1024;

// The header record; the texts are GBK.
struct RecordFileHeader {
  ShortText<50> Program;
  ShortText<50> FileName;
  ShortText<16> Version;
  ShortText<16> Server;
  ShortText<16> Address;
  ShortText<18> Mac;
  ShortText<20> FundDate;
  double LoginDate = 0;
  std::uint32_t CRC = 0;
  std::int32_t MaxStream = 0;
  std::uint16_t RecordSize = 0xFFFF;
  std::uint32_t HeaderSize = kRecordHeaderStored;
  std::uint8_t Flag = 0;
  std::uint32_t DataOffset = kRecordDataOffset;
};

void WriteRecordFileHeader(const RecordFileHeader& h, std::uint8_t (&out)[kRecordHeaderStored]);
// Every text's length byte is held to its width: the bytes come from a file.
void ReadRecordFileHeader(const std::uint8_t (&in)[kRecordHeaderStored], RecordFileHeader& h);

// Open, lock, read and write failures.
class RecordFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What Check answers.
enum : int {
  kCheckMatches = 0,
  kCheckBadLength = 1,
  kCheckBadCRC = 2,
  kCheckOtherServer = 3,
  kCheckOtherFundDate = 4,
  kCheckOtherLoginDate = 5,
  kCheckOtherName = 6,
  kCheckEmpty = 255,
};

class TRecordFile {
 public:
  // Read: the stored file, others may read it too but nobody write it. Write: a new content
  // that replaces the file at Close; nobody else may read or write it meanwhile. Raises
  // RecordFileError when the file cannot be opened or is locked by another.
  enum class Mode { Read, Write };
  TRecordFile(std::string path, Mode mode);
  // Closes; a failure of a write then goes to the daily log (call Close to see it).
  ~TRecordFile();
  TRecordFile(const TRecordFile&) = delete;
  TRecordFile& operator=(const TRecordFile&) = delete;

  const RecordFileHeader& Header() const { return header_; }
  // Texts (UTF-8) are cut to their field's width; numbers of text kinds are ignored and the
  // other way round. Kinds 2, 7, 8 and 9 are fixed.
  void SetHeaderField(int kind, std::string_view text);
  void SetHeaderField(int kind, double value);

  // Back to the first record.
  void SeekData();
  // One record of the record size at the current position (write mode).
  void WriteRecord(const void* bytes);
  // The next record (read mode); false at the end.
  bool ReadRecord(void* bytes);

  std::int64_t FileSize() const;
  // (file size - data offset) / record size; -1 when that is not a whole number.
  int RecordCount() const;
  // 0 when the file is whole and belongs to the login (server, "YYYY-MM-DD" login date, fund
  // date); otherwise the code of the first failing test (see the enum above).
  int Check(std::string_view server, std::string_view loginDate, std::string_view fundDate) const;

  // Writes the header; in write mode the file is replaced now. Raises RecordFileError when the
  // replacement fails; the old file then stays as it was.
  void Close();

 private:
  void ReadHeader();

  std::string path_;
  Mode mode_;
  RecordFileHeader header_;
  std::unique_ptr<plat::FileShareLock> lock_;
  int handle_ = -1;               // read mode
  std::int64_t size_ = 0;         // read mode: the file's size
  std::string readBuffer_;        // read mode: a block of the file
  std::size_t readAt_ = 0;
  std::int64_t filePos_ = 0;      // read mode: where readBuffer_ ends in the file
  std::string content_;           // write mode: the whole new file
  std::size_t writeAt_ = 0;
  bool closed_ = false;
};

}  // namespace corvord
