/*
 * Gives the process one folder, tmp- and its pid under the user's runtime folder, made on first
 * request and remembered in OwnDir under DirMutex. An exit handler removes it; folders that
 * outlived their process are found by the pid in their name and removed by a sweep that works
 * without the shared state.
 */
#include "platform/private_temp.h"

#include <cstdlib>
#include <dirent.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/checked_number.h"
#include "platform/files.h"
#include "platform/process.h"

namespace plat {
namespace {

constexpr char kPrefix[] = "tmp-";

std::mutex& DirMutex() {
  static std::mutex m;
  return m;
}
std::string& OwnDir() {
  static std::string dir;
  return dir;
}

// Removes the files in the folder (it holds no folders of ours) and then the folder; only a
// folder of this user, never through a link.
bool RemoveFolder(const std::string& dir) {
  // lstat sees a link itself, not its target, as long as the path has no trailing slash; callers
  // pass it without one.
  struct stat st;
  if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return false;
  if (DIR* d = ::opendir(dir.c_str())) {
    std::vector<std::string> names;
    while (dirent* e = ::readdir(d)) {
      const std::string name = e->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(d);
    for (const std::string& name : names) ::unlink((dir + "/" + name).c_str());
  }
  return ::rmdir(dir.c_str()) == 0;
}

void RemoveAtExit() { RemovePrivateTempDir(); }

}  // namespace

std::string PrivateTempDir() {
  std::lock_guard lock(DirMutex());
  std::string& dir = OwnDir();
  if (!dir.empty()) return dir;
  const std::string runtime = UserRuntimeDir();
  if (runtime.empty()) return dir;
  const std::string mine = runtime + kPrefix + std::to_string(::getpid());
  ::mkdir(mine.c_str(), 0700);
  struct stat st;
  // mkdir may have failed because the folder exists, left by an earlier process with this pid; it
  // is taken over if it is a real folder of this user.
  if (::lstat(mine.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return dir;
  if ((st.st_mode & 0077) != 0) ::chmod(mine.c_str(), 0700);
  dir = mine + "/";
  static std::once_flag atExit;
  // Registered once, and after both statics exist, so the handler runs before OwnDir's string is
  // destroyed.
  std::call_once(atExit, [] { std::atexit(&RemoveAtExit); });
  return dir;
}

void RemovePrivateTempDir() {
  std::lock_guard lock(DirMutex());
  std::string& dir = OwnDir();
  if (dir.empty()) return;
  RemoveFolder(dir.substr(0, dir.size() - 1));
  dir.clear();
}

int RemoveStalePrivateTempDirs() {
  const std::string runtime = UserRuntimeDir();
  if (runtime.empty()) return 0;
  DIR* d = ::opendir(runtime.c_str());
  if (!d) return 0;
  std::vector<int> gone;
  while (dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    // sizeof counts the closing null, so it is 5 here: names run from 5 to 14 characters, that is
    // 1 to 10 digits.
    if (name.rfind(kPrefix, 0) != 0 || name.size() == sizeof kPrefix - 1 || name.size() > sizeof kPrefix + 9) continue;
    const std::string digits = name.substr(sizeof kPrefix - 1);
    if (digits.find_first_not_of("0123456789") != std::string::npos) continue;
    const int pid = LeadingInteger<int>(digits);
    if (pid > 0 && pid != ::getpid() && !ProcessExists(pid)) gone.push_back(pid);
  }
  ::closedir(d);
  int removed = 0;
  for (int pid : gone) removed += RemoveFolder(runtime + kPrefix + std::to_string(pid));
  return removed;
}

}  // namespace plat
