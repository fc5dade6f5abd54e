// The indicator export file (".pio"): indicators passed between installations.
//
// Plain image (little-endian): "ZiOutprt" (8 bytes), u32 version 1, then groups: a marker byte 0
// and a 32-byte name, followed by its indicators, each a marker byte 1 (any non-zero value on
// reading) and the record of the library files (name[16], password[32], u32 length and
// description, u32 count and 72-byte parameters, u32 length and formula, u32 length and notes,
// u32 flags). No count and no end marker: the data ends after the last record. On disk the image
// is enciphered whole in CDesEnc's file form under the export key, which is not the library's.
// Texts are GBK.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/formula/index_manager.h"

namespace zenterm {

// The export key when the installation names none (16 characters: triple DES). Every
// installation that exchanges files must use the same.
inline constexpr char kDefaultIndexExportKey[] = "Zo7pQx2Rk9Vn4Ts1";
// [Formula] ExportKey of the program's ..\CFG\SETTING.INI; the default when missing or not 1 to
// 16 characters.
std::string ReadIndexExportKey();

// The plain image as the export writes it: the head first, then group heads and records.
class IndexExportImage {
 public:
  IndexExportImage();
  void AddGroup(const char (&name)[32]);
  void AddIndex(const CZkIndex& index);
  const std::string& Bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

enum class IndexExportReadStatus {
  Ok,
  BadMagic,    // "指标导出文件格式不正确。  "
  TooNew,      // version not 1
  NoGroup,     // the first marker is not a group's: nothing to import
  Truncated,   // the data ends inside a group head or a record; the records before it stand
};

// One record of the file, with the name of the group it stands in.
struct IndexExportRecord {
  std::string group;                 // GBK, at most 31 bytes
  std::unique_ptr<CZkIndex> index;   // compiled; one that does not compile keeps its text and error
};

struct IndexExportContents {
  IndexExportReadStatus status = IndexExportReadStatus::Ok;
  std::vector<IndexExportRecord> records;
};

// Reads every record of the image, compiled over the theme; no length reaches past the bytes left.
IndexExportContents ReadIndexExportImage(std::string_view image, const UtilSettings& theme);

// The file name the export writes: ".pio" appended unless it ends so (any letter case).
std::string ExportFileName(std::string_view chosen);

}  // namespace zenterm
