/*
 * Wraps file descriptors as integer handles above 0. Both calls that make a handle turn the given
 * path into a system path first and pass the new descriptor through AboveZero, so the other calls
 * can refuse 0 and below before asking the system. Reads, writes and seeks move one file position
 * per handle, and FileHandleSetEnd takes that position as the new length. The caller owns a handle
 * until it is passed to FileHandleClose.
 */
#include "platform/filehandle.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/files.h"

namespace plat {
namespace {

// Callers treat 0 as "not open", so a descriptor that happens to be 0 moves up.
int AboveZero(int fd) {
  if (fd != 0) return fd;
  // Asks for the lowest free descriptor from 1 up and keeps close-on-exec set. When none is free
  // the result is -1, which callers pass on as an ordinary failure.
  int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 1);
  ::close(fd);
  return moved;
}

bool IsRegular(int fd) {
  struct stat st;
  return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

int FileHandleOpen(std::string_view path, bool read, bool write, FileDisposition disposition) {
  if (path.empty() || (!read && !write)) return -1;
  int flags = O_CLOEXEC;
  flags |= read && write ? O_RDWR : (write ? O_WRONLY : O_RDONLY);
  if (disposition != FileDisposition::OpenExisting) {
    // Both creating dispositions need write access, so a read-only request is refused before the
    // disk is touched.
    if (!write) return -1;
    flags |= O_CREAT;
    if (disposition == FileDisposition::CreateAlways) flags |= O_TRUNC;
  }
  std::string p = MapPath(path);
  int fd;
  do {
    fd = ::open(p.c_str(), flags, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  // A folder can be opened for reading, so the kind is checked on the descriptor itself, which
  // speaks for the very file that was opened.
  if (!IsRegular(fd)) {
    ::close(fd);
    return -1;
  }
  return AboveZero(fd);
}

int FileHandleCreateTemp(std::string_view path, std::string& tempPath) {
  std::string target = MapPath(path);
  auto slash = target.rfind('/');
  std::string dir = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  std::string tmpl = dir + "." + name + ".tmpXXXXXX";
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  // mkostemp overwrites the six X characters in place, so it needs a writable, zero-terminated
  // buffer; the final name is read back from it below.
  buf.push_back('\0');
  int fd = ::mkostemp(buf.data(), O_CLOEXEC);
  if (fd < 0) return -1;
  // Give the new file the usual permissions (mkstemp makes it 0600).
  struct stat st;
  if (::stat(target.c_str(), &st) == 0) {
    ::fchmod(fd, st.st_mode & 07777);
  } else {
    // umask has no form that only reads, so the old mask is swapped out and put straight back. A
    // mask of 022 gives the file 0644.
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
  }
  tempPath.assign(buf.data());
  return AboveZero(fd);
}

bool FileHandleClose(int handle) { return handle > 0 && ::close(handle) == 0; }

std::int64_t FileHandleRead(int handle, void* buffer, std::size_t n) {
  if (handle <= 0) return -1;
  auto* p = static_cast<char*>(buffer);
  std::size_t done = 0;
  while (done < n) {
    ssize_t r = ::read(handle, p + done, n - done);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return -1;
    if (r == 0) break;
    done += static_cast<std::size_t>(r);
  }
  return static_cast<std::int64_t>(done);
}

std::int64_t FileHandleWrite(int handle, const void* buffer, std::size_t n) {
  if (handle <= 0) return -1;
  auto* p = static_cast<const char*>(buffer);
  std::size_t done = 0;
  while (done < n) {
    ssize_t r = ::write(handle, p + done, n - done);
    if (r < 0 && errno == EINTR) continue;
    // Bytes already written are reported rather than hidden: if 10 of 16 go through before an
    // error, the result is 10.
    if (r <= 0) return done == 0 ? -1 : static_cast<std::int64_t>(done);
    done += static_cast<std::size_t>(r);
  }
  return static_cast<std::int64_t>(done);
}

std::int64_t FileHandleSeek(int handle, std::int64_t distance, FileSeekOrigin origin) {
  if (handle <= 0) return -1;
  int whence = origin == FILE_CURRENT ? SEEK_CUR : (origin == FILE_END ? SEEK_END : SEEK_SET);
  off_t r = ::lseek(handle, static_cast<off_t>(distance), whence);
  return r < 0 ? -1 : static_cast<std::int64_t>(r);
}

std::int64_t FileHandleSize(int handle) {
  struct stat st;
  if (handle <= 0 || ::fstat(handle, &st) != 0) return -1;
  return static_cast<std::int64_t>(st.st_size);
}

// A position past the old end lengthens the file, and the gap reads as zeros.
bool FileHandleSetEnd(int handle) {
  if (handle <= 0) return false;
  off_t pos = ::lseek(handle, 0, SEEK_CUR);
  if (pos < 0) return false;
  int r;
  do {
    r = ::ftruncate(handle, pos);
  } while (r != 0 && errno == EINTR);
  return r == 0;
}

bool FileHandleFlush(int handle) { return handle > 0 && ::fsync(handle) == 0; }

}  // namespace plat
