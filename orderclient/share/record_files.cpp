/*
 * Stores fixed-size records behind a header area and checks on reading that they are whole and
 * belong to the login. The constructor takes the lock, then opens the file for reading or starts
 * an image of the new file in memory, which Close writes out in one go. The record size is not
 * stored, so the owner sets kHdrRecordSize before reading, writing, counting or checking. The CRC
 * is not computed on writing either: the owner sets kHdrCRC, and Check compares it with the CRC of
 * the bytes from the data offset on. The CRC and date helpers above the class serve these checks.
 */
#include "orderclient/share/record_files.h"

#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "orderclient/comm/daily_log.h"
#include "platform/clock.h"
#include "platform/file_lock.h"
#include "platform/filehandle.h"
#include "platform/files.h"
#include "platform/text.h"

namespace corvord {

// ---- CRC-32

// zlib keeps its running value complemented; the running form here is the raw register.
void CRC32Init(std::uint32_t& crc) { crc = 0xFFFFFFFFu; }

void CRC32Update(std::uint32_t& crc, const void* bytes, std::size_t n) {
  auto p = static_cast<const Bytef*>(bytes);
  // zlib takes and returns the complemented value, so the register is inverted on the way in and
  // out; the start value 0xFFFFFFFF becomes zlib's 0. With n of 0 the loop does not run and the
  // register stays as it was.
  uLong c = ~crc & 0xFFFFFFFFu;
  while (n > 0) {
    // zlib's length is a uInt, which a size_t may exceed, so long input goes in pieces of at most
    // 1 GiB.
    const uInt part = static_cast<uInt>(std::min<std::size_t>(n, 1u << 30));
    c = crc32(c, p, part);
    p += part;
    n -= part;
  }
  crc = ~static_cast<std::uint32_t>(c);
}

std::uint32_t CRC32Final(std::uint32_t crc) { return ~crc; }

std::uint32_t FileCRC32(std::string_view path, std::int64_t offset) {
  std::uint32_t crc;
  CRC32Init(crc);
  // The file is opened anew by path, which leaves the read position of a TRecordFile on the same
  // file alone.
  const int h = plat::FileHandleOpen(path, true, false, plat::FileDisposition::OpenExisting);
  if (h < 0) return 0;
  if (plat::FileHandleSeek(h, offset, plat::FILE_BEGIN) >= 0) {
    static constexpr std::size_t kBlock = 65536;
    auto block = std::make_unique<std::uint8_t[]>(kBlock);
    for (;;) {
      const std::int64_t n = plat::FileHandleRead(h, block.get(), kBlock);
      if (n <= 0) break;
      CRC32Update(crc, block.get(), static_cast<std::size_t>(n));
    }
  }
  plat::FileHandleClose(h);
  return CRC32Final(crc);
}

// ---- dates

namespace {

// The day number of 1970-01-01 counted from 1899-12-30; it links the 1970-based day counts below
// to the stored dates.
constexpr std::int64_t kDaysFrom1899To1970 = 25569;

std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // The year is counted from March, so the leap day falls at its end and January and February
  // belong to the year before.
  y -= m <= 2;
  // Rounds down for negative years too, which keeps yoe within 0 to 399.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // The fraction gives the days before each month counted from March: 0 for March, 31 for April,
  // 61 for May.
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era of 400 years has 146097 days, and 719468 moves day 0 to 1970-01-01. For 2000-03-01 era
  // is 5 and doe is 0, so the result is 730485 - 719468 = 11017.
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Takes the leap days out before dividing by 365. On the last day of an era, doe 146096, this is
  // (146096 - 100 + 4 - 1) / 365 = 399; a plain division would give 400.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<std::int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  // January and February go back to the following calendar year.
  y += m <= 2;
}

}  // namespace

double DateToDays(int year, int month, int day) {
  return static_cast<double>(DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) +
                             kDaysFrom1899To1970);
}

std::string DaysToDateText(double days) {
  // A damaged file may hold anything here; such a date matches no login.
  if (!std::isfinite(days) || std::fabs(days) > 3.0e6) return {};
  std::int64_t y;
  unsigned m, d;
  // floor drops the time of day on both sides of zero: 36586.75 gives 2000-03-01, and -0.25 gives
  // 1899-12-29, where a plain cast would give the 30th.
  CivilFromDays(static_cast<std::int64_t>(std::floor(days)) - kDaysFrom1899To1970, y, m, d);
  char b[32];
  std::snprintf(b, sizeof b, "%04lld-%02u-%02u", static_cast<long long>(y), m, d);
  return b;
}

bool DateTextToDays(std::string_view text, double& days) {
  // The length is tested first, as the fixed positions are read without further checks. Text after
  // the tenth character is ignored.
  if (text.size() < 10 || text[4] != '-' || text[7] != '-') return false;
  auto num = [&](std::size_t from, std::size_t n, int& out) {
    out = 0;
    for (std::size_t i = from; i < from + n; ++i) {
      if (text[i] < '0' || text[i] > '9') return false;
      out = out * 10 + (text[i] - '0');
    }
    return true;
  };
  int y, m, d;
  if (!num(0, 4, y) || !num(5, 2, m) || !num(8, 2, d) || m < 1 || m > 12 || d < 1) return false;
  static constexpr int kMonthDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  // The table allows 29 days in February, so 2023-02-29 passes the first test and fails the
  // second. days is written only on success.
  if (d > kMonthDays[m - 1] || (m == 2 && d == 29 && !leap)) return false;
  days = DateToDays(y, m, d);
  return true;
}

// ---- the header

namespace {

template <int N>
void PutText(std::uint8_t* p, const ShortText<N>& t) {
  const std::string_view v = t.view();
  // A length byte, then the characters; the rest of the field keeps the zeros the caller filled
  // in.
  p[0] = static_cast<std::uint8_t>(v.size());
  std::memcpy(p + 1, v.data(), v.size());
}
template <int N>
void GetText(const std::uint8_t* p, ShortText<N>& t) {
  // A length byte of 200 in a field of 16 yields 16 characters, so the copy stays within the
  // field.
  t.assign(std::string_view(reinterpret_cast<const char*>(p + 1), std::min<std::size_t>(p[0], N)));
}
void PutU32(std::uint8_t* p, std::uint32_t v) {
  // Lowest byte first whatever the machine's own order: 0x01020304 is stored as 04 03 02 01.
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
std::uint32_t GetU32(const std::uint8_t* p) {
  std::uint32_t v = 0;
  // Widened to unsigned before the shift, since a byte promoted to int would reach the sign bit at
  // 24.
  for (int i = 0; i < 4; ++i) v |= std::uint32_t{p[i]} << (8 * i);
  return v;
}

// Each text takes its width plus the length byte, so kAtFileName is 0 + 50 + 1 = 51. The last text
// ends at 193 and the date begins at 200. These offsets are the file format: moving one makes
// existing files unreadable.
enum : int { kAtProgram = 0, kAtFileName = 51, kAtVersion = 102, kAtServer = 119, kAtAddress = 136, kAtMac = 153,
             kAtFundDate = 172, kAtLoginDate = 200, kAtCRC = 208, kAtMaxStream = 212 };

std::string NameOf(const std::string& path) {
  const auto slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A text as the header would keep it: GBK, cut to the width without splitting a character.
template <int N>
ShortText<N> AsStored(std::string_view utf8) {
  return ShortText<N>(plat::Utf8ToGbk(utf8));
}

}  // namespace

void WriteRecordFileHeader(const RecordFileHeader& h, std::uint8_t (&out)[kRecordHeaderStored]) {
  // Cleared first, so that text tails, the gap before the date and the bytes from 216 on are zero
  // and not stack contents.
  std::memset(out, 0, sizeof out);
  PutText(out + kAtProgram, h.Program);
  PutText(out + kAtFileName, h.FileName);
  PutText(out + kAtVersion, h.Version);
  PutText(out + kAtServer, h.Server);
  PutText(out + kAtAddress, h.Address);
  PutText(out + kAtMac, h.Mac);
  PutText(out + kAtFundDate, h.FundDate);
  // The date is stored as the bit pattern of the double, low half first, and so comes back
  // exactly.
  const auto date = std::bit_cast<std::uint64_t>(h.LoginDate);
  PutU32(out + kAtLoginDate, static_cast<std::uint32_t>(date));
  PutU32(out + kAtLoginDate + 4, static_cast<std::uint32_t>(date >> 32));
  PutU32(out + kAtCRC, h.CRC);
  PutU32(out + kAtMaxStream, static_cast<std::uint32_t>(h.MaxStream));
}

void ReadRecordFileHeader(const std::uint8_t (&in)[kRecordHeaderStored], RecordFileHeader& h) {
  GetText(in + kAtProgram, h.Program);
  GetText(in + kAtFileName, h.FileName);
  GetText(in + kAtVersion, h.Version);
  GetText(in + kAtServer, h.Server);
  GetText(in + kAtAddress, h.Address);
  GetText(in + kAtMac, h.Mac);
  GetText(in + kAtFundDate, h.FundDate);
  h.LoginDate = std::bit_cast<double>(std::uint64_t{GetU32(in + kAtLoginDate)} |
                                      std::uint64_t{GetU32(in + kAtLoginDate + 4)} << 32);
  h.CRC = GetU32(in + kAtCRC);
  h.MaxStream = static_cast<std::int32_t>(GetU32(in + kAtMaxStream));
}

// ---- TRecordFile

TRecordFile::TRecordFile(std::string path, Mode mode) : path_(std::move(path)), mode_(mode) {
  using Kind = plat::FileShareLock::Kind;
  // Locked before the file is opened and measured, so a writer that honours the lock cannot change
  // it in between.
  lock_ = plat::FileShareLock::Acquire(path_, mode == Mode::Read ? Kind::Shared : Kind::Exclusive);
  if (!lock_) throw RecordFileError("文件" + path_ + "无法打开或正被其他程序使用");
  if (mode == Mode::Read) {
    handle_ = plat::FileHandleOpen(path_, true, false, plat::FileDisposition::OpenExisting);
    if (handle_ < 0) throw RecordFileError("无法打开文件" + path_);
    size_ = plat::FileHandleSize(handle_);
  } else {
    // The owner always rewrites the whole file: it starts empty.
    content_.assign(kRecordDataOffset, '\0');
  }
  ReadHeader();
}

TRecordFile::~TRecordFile() {
  try {
    // An exception must not leave a destructor. After an explicit Close this call does nothing.
    Close();
  } catch (const std::exception& e) {
    WriteDailyLog(e, "TRecordFile.Destroy");
  }
}

void TRecordFile::ReadHeader() {
  const std::int64_t size = FileSize();
  header_ = RecordFileHeader{};
  if (mode_ == Mode::Read && size >= kRecordDataOffset) {
    std::uint8_t stored[kRecordHeaderStored];
    if (plat::FileHandleSeek(handle_, 0, plat::FILE_BEGIN) != 0 ||
        plat::FileHandleRead(handle_, stored, sizeof stored) != kRecordHeaderStored)
      throw RecordFileError("无法读取文件" + path_);
    ReadRecordFileHeader(stored, header_);
    // Not stored: unknown until the owner sets it.
    header_.RecordSize = 0;
  } else {
    const plat::DateTime now = plat::LocalNow();
    // A new file, or one too short for a header, gets today's date as its login date.
    header_.LoginDate = DateToDays(now.year, now.month, now.day);
  }
  header_.HeaderSize = kRecordHeaderStored;
  header_.DataOffset = kRecordDataOffset;
  header_.Version = "1.00";
  header_.Flag = 0;
  SeekData();
}

void TRecordFile::SetHeaderField(int kind, std::string_view text) {
  switch (kind) {
    case kHdrProgram: header_.Program = AsStored<50>(text); break;
    case kHdrFileName: header_.FileName = AsStored<50>(text); break;
    case kHdrServer: header_.Server = AsStored<16>(text); break;
    case kHdrAddress: header_.Address = AsStored<16>(text); break;
    case kHdrMac: header_.Mac = AsStored<18>(text); break;
    case kHdrFundDate: header_.FundDate = AsStored<20>(text); break;
    default: break;
  }
}

void TRecordFile::SetHeaderField(int kind, double value) {
  switch (kind) {
    case kHdrLoginDate: header_.LoginDate = value; break;
    // Passing through a 64-bit integer lets a CRC kept as a signed number work too: -1 becomes
    // 0xFFFFFFFF, while casting a negative double straight to unsigned is undefined.
    case kHdrCRC: header_.CRC = static_cast<std::uint32_t>(static_cast<std::int64_t>(value)); break;
    case kHdrMaxStream: header_.MaxStream = static_cast<std::int32_t>(value); break;
    case kHdrRecordSize: header_.RecordSize = static_cast<std::uint16_t>(value); break;
    default: break;
  }
}

void TRecordFile::SeekData() {
  if (mode_ == Mode::Write) {
    // The content is not cut: records written from here overwrite the old ones in place, and those
    // beyond stay.
    writeAt_ = kRecordDataOffset;
    return;
  }
  readBuffer_.clear();
  readAt_ = 0;
  filePos_ = kRecordDataOffset;
}

void TRecordFile::WriteRecord(const void* bytes) {
  if (mode_ != Mode::Write || closed_) throw RecordFileError("文件" + path_ + "不可写");
  // The caller's buffer must hold RecordSize bytes, which starts out as 0xFFFF, so the real size
  // has to be set first.
  const std::size_t n = header_.RecordSize;
  if (content_.size() < writeAt_ + n) content_.resize(writeAt_ + n);
  std::memcpy(content_.data() + writeAt_, bytes, n);
  writeAt_ += n;
}

bool TRecordFile::ReadRecord(void* bytes) {
  const std::size_t n = header_.RecordSize;
  // 0 and 0xFFFF both mean that the record size has not been set.
  if (mode_ != Mode::Read || closed_ || n == 0 || n == 0xFFFF) return false;
  auto* out = static_cast<char*>(bytes);
  std::size_t got = 0;
  // A record may straddle two blocks. With records of 100 bytes, 655 fit into 65536 and leave 36;
  // the next call copies those, refills the buffer and takes the other 64.
  while (got < n) {
    if (readAt_ == readBuffer_.size()) {
      readBuffer_.resize(65536);
      if (plat::FileHandleSeek(handle_, filePos_, plat::FILE_BEGIN) != filePos_) return false;
      const std::int64_t r = plat::FileHandleRead(handle_, readBuffer_.data(), readBuffer_.size());
      if (r <= 0) {
        readBuffer_.clear();
        readAt_ = 0;
        return false;
      }
      readBuffer_.resize(static_cast<std::size_t>(r));
      readAt_ = 0;
      filePos_ += r;
    }
    const std::size_t take = std::min(n - got, readBuffer_.size() - readAt_);
    std::memcpy(out + got, readBuffer_.data() + readAt_, take);
    readAt_ += take;
    got += take;
  }
  return true;
}

std::int64_t TRecordFile::FileSize() const {
  return mode_ == Mode::Read ? size_ : static_cast<std::int64_t>(content_.size());
}

int TRecordFile::RecordCount() const {
  const std::int64_t data = FileSize() - header_.DataOffset;
  const std::int64_t size = header_.RecordSize;
  // The zero test guards the division. With records of 100 bytes, a file of 1324 bytes holds 3,
  // one of 1024 holds 0, and one of 1274 gives -1.
  if (size == 0 || data < 0 || data % size != 0) return -1;
  return static_cast<int>(data / size);
}

int TRecordFile::Check(std::string_view server, std::string_view loginDate, std::string_view fundDate) const {
  if (FileSize() == 0) return kCheckEmpty;
  // A file shorter than its header area has no whole records either.
  if (RecordCount() < 0) return kCheckBadLength;
  // The length tests come first because this one reads the whole data area.
  if (FileCRC32(path_, header_.DataOffset) != header_.CRC) return kCheckBadCRC;
  // The stored texts were cut to their width; a longer given text is compared as it was stored.
  if (header_.Server != AsStored<16>(server)) return kCheckOtherServer;
  if (header_.FundDate != AsStored<20>(fundDate)) return kCheckOtherFundDate;
  // Compared as text, so a time of day in the stored value makes no difference.
  if (DaysToDateText(header_.LoginDate) != loginDate) return kCheckOtherLoginDate;
  // A file copied or renamed from another is told by the name kept in its header.
  if (header_.FileName != AsStored<50>(NameOf(path_))) return kCheckOtherName;
  return kCheckMatches;
}

void TRecordFile::Close() {
  if (closed_) return;
  // Set before the work, so that after a failed write the destructor does not try again.
  closed_ = true;
  if (mode_ == Mode::Read) {
    plat::FileHandleClose(handle_);
    handle_ = -1;
    lock_.reset();
    return;
  }
  std::uint8_t stored[kRecordHeaderStored];
  // The header goes in last, so a CRC and highest stream number set after the records still reach
  // the file.
  WriteRecordFileHeader(header_, stored);
  std::memcpy(content_.data(), stored, sizeof stored);
  const bool ok = plat::WriteFileAtomic(path_, content_);
  content_.clear();
  content_.shrink_to_fit();
  // Released after the replacement and before the throw, so others get at the file even when the
  // write failed.
  lock_.reset();
  if (!ok) throw RecordFileError("无法写入文件" + path_);
}

}  // namespace corvord
