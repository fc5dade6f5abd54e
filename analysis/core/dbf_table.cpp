/*
 * Loads a whole table into memory, then serves it through two copies: GoTo copies one record out
 * of the loaded block, and GetField copies one field of that record into a zero-terminated value
 * buffer. Open has to succeed before either works. The pointer GetFieldValue returns is into that
 * shared buffer, so the next field read or Locate overwrites the text and Close ends its use.
 */
#include "analysis/core/dbf_table.h"

#include <cstdlib>
#include <cstring>

#include "analysis/core/file_util.h"
#include "platform/text.h"

namespace zenterm {

TDbfTable::TDbfTable(const char* fileName) {
  if (fileName) fileName_.assign(fileName, strnlen(fileName, 259));
}

TDbfTable::~TDbfTable() { Close(); }

// Close leaves error_ alone, so the reason outlives the cleanup of a half-read table.
bool TDbfTable::Fail(const char* why) {
  error_ = why;
  Close();
  return false;
}

bool TDbfTable::Open(bool keepOpen) {
  if (open_) return true;
  error_.clear();
  // Read-only: a missing table is reported, never created.
  handle_ = FileOpen(fileName_.c_str(), "rb");
  if (handle_ <= 0) return Fail("cannot open the table file");
  if (FileRead(handle_, &header_, sizeof header_, 1) != sizeof header_) return Fail("header cut short");
  if (header_.headerLength < 33) return Fail("header length below 33 bytes");
  if (header_.recordLength == 0) return Fail("record length 0");
  recordLength_ = header_.recordLength;

  // 32 bytes of file header and one closing byte surround the 32-byte descriptors: a header length
  // of 97 gives 2 fields.
  int count = (header_.headerLength - 33) / 32;
  if (count > kMaxFields) return Fail("more than 256 fields");
  std::int64_t size = FileGetSize(handle_);
  std::int64_t available = size > header_.headerLength ? size - header_.headerLength : 0;
  std::int64_t records = available / recordLength_;
  // The header's count is only an upper limit; whole records present in the file decide. With 53
  // bytes behind the header and records of 20, 2 are loaded even if the header says 3.
  if (records > header_.recordCount) records = header_.recordCount;

  descriptors_.assign(static_cast<std::size_t>(count), DbfFieldDescriptor{});
  std::size_t descriptorBytes = sizeof(DbfFieldDescriptor) * descriptors_.size();
  if (FileSeek(handle_, 32, FILE_BEGIN) != 32 ||
      FileRead(handle_, descriptors_.data(), descriptorBytes, 1) != descriptorBytes) {
    return Fail("field descriptors cut short");
  }
  records_.assign(static_cast<std::size_t>(records * recordLength_), '\0');
  if (FileSeek(handle_, header_.headerLength, FILE_BEGIN) != header_.headerLength ||
      FileRead(handle_, records_.data(), records_.size(), 1) != records_.size()) {
    return Fail("records cut short");
  }
  recordCount_ = static_cast<int>(records);
  recordBuffer_.assign(static_cast<std::size_t>(recordLength_ + 256), '\0');
  // A field length fits in one byte, so the extra 256 bytes leave room for the terminator GetField
  // adds.
  valueBuffer_.assign(static_cast<std::size_t>(recordLength_ + 256), '\0');
  if (!keepOpen) {
    FileClose(handle_);
    handle_ = -1;
  }

  std::uint32_t offset = 1;   // behind the deletion flag
  for (int i = 0; i < count; ++i) {
    DbfFieldDescriptor& d = descriptors_[static_cast<std::size_t>(i)];
    // This check keeps the copy in GetField inside the record.
    if (offset + d.length > static_cast<std::uint32_t>(recordLength_)) return Fail("a field lies beyond the record");
    // The stored offset is replaced by a running sum: lengths 8 and 10 give offsets 1 and 9.
    d.offset = offset;
    auto f = std::make_unique<TDbfField>();
    f->descriptor = d;
    std::memcpy(f->name, d.name, sizeof d.name);
    f->name[11] = '\0';
    f->type = d.type;
    f->offset = offset;
    f->length = d.length;
    f->decimals = d.decimals;
    fields_[i] = std::move(f);
    offset += d.length;
  }
  fieldCount_ = count;
  open_ = true;
  current_ = -1;
  // GoTo refuses while open_ is false, hence the order. In an empty table it fails, and the
  // zero-filled record buffer makes fields read as empty text.
  if (!GoTo(0)) current_ = 0;
  return true;
}

bool TDbfTable::Close() {
  if (handle_ > 0) FileClose(handle_);
  handle_ = -1;
  // Every slot is reset, since an Open that fails midway has filled some while fieldCount_ is
  // still 0.
  for (auto& f : fields_) f.reset();
  descriptors_.clear();
  records_.clear();
  recordBuffer_.clear();
  valueBuffer_.clear();
  fieldCount_ = 0;
  recordCount_ = 0;
  current_ = 0;
  open_ = false;
  return true;
}

const TDbfField* TDbfTable::GetFieldInfo(int index) const {
  return index >= 0 && index < fieldCount_ ? fields_[index].get() : nullptr;
}

int TDbfTable::FieldIndex(const char* name) const {
  if (!name) return -1;
  for (int i = 0; i < fieldCount_; ++i) {
    if (plat::AsciiUpper(fields_[i]->name) == plat::AsciiUpper(name)) return i;
  }
  return -1;
}

bool TDbfTable::GoTo(int record) {
  if (!open_ || record < 0 || record >= recordCount_) return false;
  std::memcpy(recordBuffer_.data(), records_.data() + static_cast<std::size_t>(record) * recordLength_,
              static_cast<std::size_t>(recordLength_));
  current_ = record;
  return true;
}

bool TDbfTable::GetField(int field) {
  const TDbfField* f = GetFieldInfo(field);
  if (!f || !open_) return false;
  std::memcpy(valueBuffer_.data(), recordBuffer_.data() + f->offset, f->length);
  valueBuffer_[f->length] = '\0';
  return true;
}

const char* TDbfTable::GetFieldValue(const char* name) {
  if (!GetField(FieldIndex(name))) return nullptr;
  return valueBuffer_.data();
}

int TDbfTable::Locate(const char* name, long key) {
  int field = FieldIndex(name);
  if (field < 0 || !open_) return -1;
  int previous = current_;
  for (int i = 0; i < recordCount_; ++i) {
    GoTo(i);
    GetField(field);
    // For values 10, 20, 30 and key 20 this returns 1 with record 2 current. Key 5 returns -1 with
    // record 0 current.
    if (std::strtol(valueBuffer_.data(), nullptr, 10) > key) return i - 1;
  }
  // Only the record is restored; the value buffer keeps the last field scanned.
  GoTo(previous);
  return -1;
}

}  // namespace zenterm
