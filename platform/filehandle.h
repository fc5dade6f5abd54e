// Stands in for the platform's handle-based file calls: CreateFile, ReadFile, WriteFile, SetFilePointer,
// GetFileSize, SetEndOfFile, FlushFileBuffers and CloseHandle, on integer handles.
//
// Handles are above 0; -1 means not open. Paths are Windows-style paths (see MapPath). Files are
// always shared for reading and writing (the platform has no share modes here).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

enum class FileDisposition {
  OpenExisting,   // fail when the file is missing
  OpenAlways,     // open, or create when missing; never truncates
  CreateAlways,   // create, or empty an existing file
};

enum FileSeekOrigin : int { FILE_BEGIN = 0, FILE_CURRENT = 1, FILE_END = 2 };

// Opens a regular file; -1 when refused (folders are refused too).
int FileHandleOpen(std::string_view path, bool read, bool write, FileDisposition disposition);

// Creates a new empty file with a unique name beside path (same folder, hidden
// name) for writing; its path goes to tempPath. -1 when refused.
int FileHandleCreateTemp(std::string_view path, std::string& tempPath);

bool FileHandleClose(int handle);

// Reads up to n bytes, stopping early only at the end of the file. -1 on failure.
std::int64_t FileHandleRead(int handle, void* buffer, std::size_t n);
// Writes all n bytes. The count written, which is below n only on failure; -1 when nothing could be written.
std::int64_t FileHandleWrite(int handle, const void* buffer, std::size_t n);

// Moves the file pointer; the new position from the start, -1 on failure.
std::int64_t FileHandleSeek(int handle, std::int64_t distance, FileSeekOrigin origin);
std::int64_t FileHandleSize(int handle);
// Makes the current position the end of the file.
bool FileHandleSetEnd(int handle);
// Forces the written data to the disk.
bool FileHandleFlush(int handle);

}  // namespace plat
