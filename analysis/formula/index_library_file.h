// The library file: the plain image of a chain of indicator groups and its enciphered form.
//
// Plain image (little-endian, no padding): "ZkIndex" (7 bytes), u32 version 1, then groups to the
// end: a 32-byte name, per indicator a marker byte 1, name[16], password[32], u32 length and
// description, u32 count and that many 72-byte parameter records, u32 length and formula, u32
// length and notes, u32 flags; a marker byte 0 ends the group. On disk the image is enciphered
// whole in CDesEnc's file form; the plain image only ever lies in the process's private
// temporary folder, and a file is replaced through a temporary file and a rename.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "analysis/formula/index_manager.h"

namespace zenterm {

// The image of the groups with the indicators whose SystemIndex flag is systemIndexes; every
// group is written, one without such indicators with its name and end marker alone.
std::string BuildIndexLibraryImage(const CZkIndexGroup* groups, bool systemIndexes);

enum class IndexImageStatus {
  Ok,
  BadHead,   // not "ZkIndex" version 1
  Damaged,   // a length or marker that the bytes left cannot hold
};

struct IndexImageContents {
  IndexImageStatus status = IndexImageStatus::Ok;
  std::unique_ptr<CZkIndexGroup> groups;   // in file order; nothing unless Ok
  int compileFailures = 0;                 // indicators kept uncompiled
};

// Reads every group of the image and compiles each formula (no instrument check) over the theme.
// An indicator whose formula does not compile keeps its stored definition and text and the
// compiler's error. Nothing is read past the image: a damaged image gives no groups.
IndexImageContents ReadIndexLibraryImage(std::string_view image, const UtilSettings& theme);

// Links the groups at the end of the chain; with join, a group whose name the chain already
// holds (any letter case) gives that group its indicators instead.
void MergeIndexGroups(std::unique_ptr<CZkIndexGroup>& chain, std::unique_ptr<CZkIndexGroup> groups, bool join);

enum class IndexFileWriteStatus {
  Ok,
  NotOpened,     // no private temporary file could be made for the plain image
  NotWritten,    // the plain image could not be written
  NotReplaced,   // it could not be enciphered or put in place of the file
};
// Enciphers the image under the key and puts it in place of path (a temporary file beside it,
// then a rename). On failure the old file stays.
IndexFileWriteStatus WriteIndexLibraryFile(const std::string& path, std::string_view image, const std::string& keyText);

enum class IndexFileReadStatus {
  Ok,
  Missing,      // no such file
  NoRoom,       // no private temporary folder to decipher it in
  Unreadable,   // not a file of this key's form
};
struct IndexFileRead {
  IndexFileReadStatus status = IndexFileReadStatus::Missing;
  std::string image;
};
// Deciphers the file into its plain image (at most kMaxIndexImageBytes).
IndexFileRead ReadIndexLibraryFile(const std::string& path, const std::string& keyText);
inline constexpr std::uint64_t kMaxIndexImageBytes = 64ull << 20;

// Renames a file this program cannot read to path + ".bad", so that the next save, which writes a
// new one, does not destroy what it held.
void SetUnreadFileAside(const std::string& path);

}  // namespace zenterm
