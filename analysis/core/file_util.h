// The foundation's file layer: integer handles opened with an fopen-like mode text.
//
// Opening for writing never truncates: a writer that replaces a whole file sets its
// end after writing (FileSetEnd). Handles at or below 0 mean not open. Paths are
// Windows-style paths ("..\cfg\x", "%sSETTING.INI" with the user folder).
#pragma once

#include <cstddef>
#include <cstdint>

namespace zenterm {

enum : int { FILE_BEGIN = 0, FILE_CURRENT = 1, FILE_END = 2 };

// Mode: first character 'r' read, 'w' write, 'a' append (write, positioned at the
// end), anything else read; '+' as second character reads and writes; 'b' is
// accepted and ignored. Reading alone needs an existing file; writing opens or
// creates it. -1 when path or mode is null, the path empty, or the open refused.
int FileOpen(const char* path, const char* mode);
void FileClose(int handle);
// The new position from the start; -1 on failure.
std::int64_t FileSeek(int handle, std::int64_t distance, int origin);
// Reads size x count bytes at the current position; returns the bytes read (not elements), 0 on failure.
std::size_t FileRead(int handle, void* buffer, std::size_t size, std::size_t count);
// Returns the bytes written, 0 on failure.
std::size_t FileWrite(int handle, const void* buffer, std::size_t size, std::size_t count);
// Size in bytes; -1 on failure.
std::int64_t FileGetSize(int handle);
// Moves to offset from the start and makes it the end of the file; returns offset, negative on failure.
std::int64_t FileSetEnd(int handle, std::int64_t offset);

// Creates the folder and every missing parent. True when the folder exists
// afterwards; false for a path of 1020 characters or more.
bool MakeDirs(const char* path);

}  // namespace zenterm
