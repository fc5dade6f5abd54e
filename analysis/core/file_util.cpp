/*
 * Puts argument checks and fopen-like modes in front of the platform's file handles. FileOpen
 * turns the mode into access flags and a disposition, and the other calls work on the handle it
 * returns. A negative platform count becomes 0 in FileRead and FileWrite.
 */
#include "analysis/core/file_util.h"

#include <cstring>

#include "platform/filehandle.h"
#include "platform/files.h"

namespace zenterm {

int FileOpen(const char* path, const char* mode) {
  if (!path || !*path || !mode) return -1;
  char kind = mode[0];
  // The '+' counts only right after the first letter: "r+b" reads and writes, "rb+" only reads.
  bool plus = kind != '\0' && mode[1] == '+';
  bool read = true;
  bool write = false;
  bool append = false;
  switch (kind) {
    case 'w': case 'W': read = plus; write = true; break;
    case 'a': case 'A': read = plus; write = true; append = true; break;
    default: write = plus; break;   // 'r' and anything else read
  }
  // Write access decides this, so "r+" also creates a missing file.
  auto disposition = write ? plat::FileDisposition::OpenAlways : plat::FileDisposition::OpenExisting;
  int h = plat::FileHandleOpen(path, read, write, disposition);
  // The position is set once, at opening; a later FileSeek moves it away from the end.
  if (h > 0 && append) plat::FileHandleSeek(h, 0, plat::FILE_END);
  return h;
}

void FileClose(int handle) {
  if (handle > 0) plat::FileHandleClose(handle);
}

std::int64_t FileSeek(int handle, std::int64_t distance, int origin) {
  auto o = origin == FILE_CURRENT ? plat::FILE_CURRENT : (origin == FILE_END ? plat::FILE_END : plat::FILE_BEGIN);
  return plat::FileHandleSeek(handle, distance, o);
}

std::size_t FileRead(int handle, void* buffer, std::size_t size, std::size_t count) {
  // The division catches a size x count that would wrap to a small number; testing count first
  // avoids dividing by zero.
  if (!buffer || (count != 0 && size > SIZE_MAX / count)) return 0;
  std::int64_t n = plat::FileHandleRead(handle, buffer, size * count);
  return n < 0 ? 0 : static_cast<std::size_t>(n);
}

std::size_t FileWrite(int handle, const void* buffer, std::size_t size, std::size_t count) {
  if (!buffer || (count != 0 && size > SIZE_MAX / count)) return 0;
  std::int64_t n = plat::FileHandleWrite(handle, buffer, size * count);
  return n < 0 ? 0 : static_cast<std::size_t>(n);
}

std::int64_t FileGetSize(int handle) { return plat::FileHandleSize(handle); }

std::int64_t FileSetEnd(int handle, std::int64_t offset) {
  // The end is set at the current position, so the seek must land exactly on offset first.
  if (offset < 0 || plat::FileHandleSeek(handle, offset, plat::FILE_BEGIN) != offset) return -1;
  return plat::FileHandleSetEnd(handle) ? offset : -1;
}

bool MakeDirs(const char* path) {
  if (!path || !*path || std::strlen(path) >= 1020) return false;
  return plat::MakeDirs(path);
}

}  // namespace zenterm
