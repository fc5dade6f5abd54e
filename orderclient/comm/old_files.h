// The cleanup of old log and data files: files below a folder whose path matches a pattern and
// whose date lies a number of days back are deleted, unless a program holds them open.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace corvord {

// Which date of a file counts. Linux keeps no creation time this code can read, and access
// times are not kept reliably (noatime, relatime), so every kind gives the last write.
enum class FileTimeKind { Creation = 0, LastAccess = 1, LastWrite = 2 };

// The file's date of the kind, in seconds since 1970 UTC; 0 when the file cannot be read.
std::int64_t GetFileTimeOf(std::string_view path, FileTimeKind kind);

// True when some process of this user holds the file open (this one included).
bool IsFileInUse(std::string_view path);

// Appends the path of every file below the folder, depth first, each folder's entries by name;
// a subfolder is entered where its name comes. Symbolic links are neither listed nor followed.
void ListFilesRecursive(std::string_view folder, std::vector<std::string>& list);

// Deletes each file below the folder whose path below the folder matches the PCRE2 pattern
// (case-sensitive, found anywhere) and whose date of the kind lies at least days calendar days
// before today, unless it is in use. Nothing happens for an empty or invalid pattern or a
// missing folder; failed deletions are skipped. How many files went.
int DeleteOldFiles(std::string_view folder, std::string_view pattern, int days, FileTimeKind kind);

}  // namespace corvord
