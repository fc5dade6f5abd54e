// TDbfTable: reads a dBase III table whole into memory and gives access to one current
// record and its fields by name. The file is opened read-only and never changed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zenterm {

#pragma pack(push, 1)
// Field descriptor as stored (32 bytes); the 4 bytes at 12 hold the field's offset in memory.
struct DbfFieldDescriptor {
  char name[11];
  char type;
  std::uint32_t offset;
  std::uint8_t length;
  std::uint8_t decimals;
  std::uint8_t reserved[14];
};
// The first 16 bytes of the file.
struct DbfHeader {
  std::uint8_t version;
  std::uint8_t updated[3];
  std::uint32_t recordCount;
  std::uint16_t headerLength;
  std::uint16_t recordLength;
  std::uint8_t reserved[4];
};
#pragma pack(pop)
static_assert(sizeof(DbfFieldDescriptor) == 32);
static_assert(sizeof(DbfHeader) == 16);

struct TDbfField {
  DbfFieldDescriptor descriptor;
  char name[12];
  char type;
  std::uint32_t offset;   // in the record, behind the deletion flag
  std::uint32_t length;
  std::uint8_t decimals;
};

class TDbfTable {
 public:
  static constexpr int kMaxFields = 256;

  explicit TDbfTable(const char* fileName);
  ~TDbfTable();
  TDbfTable(const TDbfTable&) = delete;
  TDbfTable& operator=(const TDbfTable&) = delete;

  // Reads the table; true also when it is already open. With keepOpen the file stays open
  // (read-only) until Close. False, with LastError set, for a missing or malformed file.
  bool Open(bool keepOpen);
  // Always true; harmless when nothing is open.
  bool Close();
  bool IsOpen() const { return open_; }
  const std::string& LastError() const { return error_; }

  int GetFieldCount() const { return fieldCount_; }
  int GetRecordCount() const { return recordCount_; }
  int GetCurrentRecord() const { return current_; }
  const TDbfField* GetFieldInfo(int index) const;

  // Index of the first field named so, without regard to case; -1 when none.
  int FieldIndex(const char* name) const;
  // Makes that record current; false when not open or out of range.
  bool GoTo(int record);
  // Copies the field of the current record into the value buffer, untrimmed.
  bool GetField(int field);
  // The value buffer after GetField on the named field; null when there is no such field.
  const char* GetFieldValue(const char* name);
  // Index before the first record whose field, read as a decimal integer, exceeds key; that
  // record becomes current. -1 when the field is missing (nothing changes) or no record
  // exceeds key (the previous current record is restored).
  int Locate(const char* name, long key);

 private:
  bool Fail(const char* why);

  std::string fileName_;
  int handle_ = -1;
  int current_ = 0;
  DbfHeader header_{};
  std::vector<DbfFieldDescriptor> descriptors_;
  std::vector<char> records_;
  std::vector<char> recordBuffer_;
  std::vector<char> valueBuffer_;
  bool open_ = false;
  std::unique_ptr<TDbfField> fields_[kMaxFields];
  int fieldCount_ = 0;
  int recordLength_ = 0;
  int recordCount_ = 0;
  std::string error_;
};

}  // namespace zenterm
