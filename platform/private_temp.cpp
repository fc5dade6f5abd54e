#include "platform/private_temp.h"

#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files.h"

namespace plat {

std::string PrivateTempDir() {
  static std::once_flag once;
  static std::string dir;
  std::call_once(once, [] {
    const std::string runtime = UserRuntimeDir();
    if (runtime.empty()) return;
    const std::string mine = runtime + "tmp-" + std::to_string(::getpid());
    ::mkdir(mine.c_str(), 0700);
    struct stat st;
    if (::lstat(mine.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return;
    if ((st.st_mode & 0077) != 0) ::chmod(mine.c_str(), 0700);
    dir = mine + "/";
  });
  return dir;
}

}  // namespace plat
