/*
 * Holds an advisory flock on a hidden sibling of the guarded file for as long as the returned
 * object lives. Acquire maps the path, opens or creates the lock file and hands the descriptor to
 * the object, whose destructor closes it and so drops the lock.
 */
#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/files.h"

namespace plat {

std::unique_ptr<FileShareLock> FileShareLock::Acquire(std::string_view path, Kind kind) {
  std::string target = MapPath(path);
  auto slash = target.rfind('/');
  std::string dir = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  // For "cfg/a.ini" this gives "cfg/.a.ini.lock"; a bare "a.ini" gives ".a.ini.lock" in the
  // current folder.
  std::string lockPath = dir + "." + name + ".lock";
  int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return nullptr;
  // flock locks belong to the open file, so two opens in one process exclude each other too.
  int op = (kind == Kind::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB;
  int rc;
  do {
    rc = ::flock(fd, op);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    ::close(fd);
    return nullptr;
  }
  return std::unique_ptr<FileShareLock>(new FileShareLock(fd));
}

FileShareLock::~FileShareLock() { ::close(fd_); }

}  // namespace plat
