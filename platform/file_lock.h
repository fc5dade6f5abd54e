// Stands in for the share modes of CreateFile that deny others write access (FILE_SHARE_READ
// without FILE_SHARE_WRITE): an advisory lock between programs on a hidden lock file beside the
// file it guards (".NAME.lock"), which stays when the lock goes.
#pragma once

#include <memory>
#include <string_view>

namespace plat {

class FileShareLock {
 public:
  // Shared: a reader that denies writers; Exclusive: a writer that denies everyone else.
  enum class Kind { Shared, Exclusive };
  // Never waits: nullptr when a conflicting lock is held (by any program, this one included) or
  // the lock file cannot be made.
  static std::unique_ptr<FileShareLock> Acquire(std::string_view path, Kind kind);
  ~FileShareLock();
  FileShareLock(const FileShareLock&) = delete;
  FileShareLock& operator=(const FileShareLock&) = delete;

 private:
  explicit FileShareLock(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace plat
