/*
 * Provides path mapping, folder services and whole-file reads and writes on top of the system
 * calls. Most calls that take a path send it through MapPath first, so callers may use
 * backslashes, a drive letter or the wrong case. Both atomic writes meet in ReplaceFile, which
 * fills a temporary file and renames it over the target; they differ in whether the flush happens
 * there or waits in a shared set for FlushDeferredWrites. The program folder override and the
 * rename hook share one mutex, the deferred set has its own, and the switch between the two ways
 * of writing is an atomic flag.
 */
#include "platform/files.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/time.h>
#include <ctime>
#include <unistd.h>

#include "platform/filehandle.h"
#include "platform/text.h"

namespace plat {
namespace {

// One mutex guards both the program folder override and the rename hook. These are function-local
// statics so that they exist on first use, even from another file's static initialisation.
std::mutex& OverrideMutex() {
  static std::mutex m;
  return m;
}
std::string& ProgramDirOverride() {
  static std::string s;
  return s;
}
std::function<void(const std::string&)>& BeforeRenameHook() {
  static std::function<void(const std::string&)> h;
  return h;
}

std::string WithSlash(std::string s) {
  if (s.empty() || s.back() != '/') s.push_back('/');
  return s;
}

bool StatPath(const std::string& p, struct stat& st) { return ::stat(p.c_str(), &st) == 0; }

bool Exists(const std::string& p) {
  struct stat st;
  return StatPath(p, st);
}

// Finds the entry of dir whose name equals name without regard to ASCII case.
std::optional<std::string> FindNoCase(const std::string& dir, const std::string& name) {
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return std::nullopt;
  std::vector<std::string> hits;
  while (dirent* e = ::readdir(d)) {
    if (Utf8EqualNoCase(e->d_name, name)) hits.emplace_back(e->d_name);
  }
  ::closedir(d);
  if (hits.empty()) return std::nullopt;
  // readdir gives no fixed order, so sorting makes the choice repeatable: with "Setting.ini" and
  // "setting.ini" both present, the capital sorts first and wins.
  std::sort(hits.begin(), hits.end());
  return hits.front();
}

// A rename is recorded in the folder, not in the file, so flushing the file alone does not make
// its new name last through a system crash.
bool FsyncDir(const std::string& dir) {
  int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return false;
  ::fsync(fd);
  ::close(fd);
  return true;
}

}  // namespace

std::string ProgramPath() {
  char buf[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  // readlink writes no terminating zero, so the string is built from the returned length.
  return std::string(buf, static_cast<std::size_t>(n));
}

std::string ProgramDir() {
  {
    std::lock_guard lock(OverrideMutex());
    if (!ProgramDirOverride().empty()) return ProgramDirOverride();
  }
  std::string p = ProgramPath();
  auto pos = p.rfind('/');
  if (pos == std::string::npos) return "./";
  return p.substr(0, pos + 1);
}

void SetProgramDirOverride(std::string dir) {
  std::lock_guard lock(OverrideMutex());
  ProgramDirOverride() = dir.empty() ? std::string() : WithSlash(std::move(dir));
}

std::string CurrentDir() {
  char buf[PATH_MAX];
  if (!::getcwd(buf, sizeof buf)) return "./";
  return WithSlash(buf);
}

bool SetCurrentDir(std::string_view path) { return ::chdir(MapPath(path).c_str()) == 0; }

std::string UserConfigDir() {
  const char* x = std::getenv("XDG_CONFIG_HOME");
  // Only an absolute value counts; a relative one is passed over and HOME is tried next.
  if (x && *x == '/') return WithSlash(x);
  const char* home = std::getenv("HOME");
  if (home && *home) return WithSlash(std::string(home) + "/.config");
  return "/tmp/";
}

std::string UserRuntimeDir() {
  const char* x = std::getenv("XDG_RUNTIME_DIR");
  std::string dir;
  if (x && *x == '/' && DirExists(x)) {
    dir = WithSlash(x) + "zenterm";
  } else {
    dir = "/tmp/zen-" + std::to_string(::getuid());
  }
  ::mkdir(dir.c_str(), 0700);
  // The result of mkdir is not looked at because the folder may exist already; what stands there
  // now decides. lstat does not follow links, so a link in the folder's place is refused, and the
  // caller gets an empty string.
  struct stat st;
  // Refuse a folder that someone else owns or others can enter.
  if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return {};
  if ((st.st_mode & 0077) != 0) ::chmod(dir.c_str(), 0700);
  return WithSlash(dir);
}

std::string TempDir() {
  const char* t = std::getenv("TMPDIR");
  if (t && *t == '/') return WithSlash(t);
  return "/tmp/";
}

// Unlike MapPath this keeps a drive letter and the given case: "C:\\a\/b" becomes "C:/a/b".
std::string SlashPath(std::string_view path) {
  std::string out;
  out.reserve(path.size());
  for (char c : path) {
    const bool separator = c == '\\' || c == '/';
    if (separator && !out.empty() && out.back() == '/') continue;
    out.push_back(separator ? '/' : c);
  }
  return out;
}

std::string MapPath(std::string_view windowsPath) {
  std::string p(windowsPath);
  std::replace(p.begin(), p.end(), '\\', '/');
  // "C:\Data\a" becomes "/Data/a", while "C:a" becomes the relative path "a".
  if (p.size() >= 2 && p[1] == ':' && std::isalpha(static_cast<unsigned char>(p[0]))) p.erase(0, 2);
  // Collapse repeated separators.
  std::string q;
  for (char c : p) {
    if (c == '/' && !q.empty() && q.back() == '/') continue;
    q.push_back(c);
  }
  // The exact spelling wins whenever it exists, and costs one stat instead of a folder search.
  if (q.empty() || Exists(q)) return q;

  // A name missing from a folder that exists as written (a file not made yet, mostly): only that
  // name is looked up, the folder's components need no check of their own.
  const std::size_t slash = q.find_last_of('/');
  if (slash != std::string::npos && slash + 1 < q.size()) {
    const std::string dir = q.substr(0, slash + 1);
    const std::string name = q.substr(slash + 1);
    struct stat st;
    // The dot names are left to the walk below, as are paths that end in a slash, since those have
    // no last name to look up here.
    if (name != "." && name != ".." && StatPath(dir, st) && S_ISDIR(st.st_mode)) {
      const std::optional<std::string> hit = FindNoCase(dir, name);
      return hit ? dir + *hit : q;
    }
  }

  bool absolute = q.front() == '/';
  bool trailing = q.size() > 1 && q.back() == '/';
  std::vector<std::string> parts;
  std::size_t start = absolute ? 1 : 0;
  // Cuts the path into its names and skips empty pieces; the leading and trailing slashes were
  // noted above and are put back during the walk.
  while (start <= q.size()) {
    std::size_t end = q.find('/', start);
    if (end == std::string::npos) end = q.size();
    if (end > start) parts.push_back(q.substr(start, end - start));
    start = end + 1;
  }
  std::string out = absolute ? "/" : "";
  bool found = true;
  // Rebuilds the path from the left, correcting one name at a time. If the disk holds /srv/Data,
  // then "/SRV/data/new/LOG" becomes "/srv/Data/new/LOG": the first two names are found without
  // regard to case, "new" has no match, and from there on nothing more is looked up.
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    std::string candidate = out + part;
    if (found && part != "." && part != ".." && !Exists(candidate)) {
      auto hit = FindNoCase(out, part);
      if (hit) {
        candidate = out + *hit;
      } else {
        found = false;   // the rest is new: keep it as written
      }
    }
    out = candidate;
    if (i + 1 < parts.size() || trailing) out.push_back('/');
  }
  return out;
}

// stat follows links, so a link to a regular file counts as a file, and a link whose target is
// gone does not.
bool FileExists(std::string_view path) {
  struct stat st;
  return StatPath(MapPath(path), st) && S_ISREG(st.st_mode);
}

bool DirExists(std::string_view path) {
  struct stat st;
  return StatPath(MapPath(path), st) && S_ISDIR(st.st_mode);
}

std::optional<std::uint64_t> FileSizeOf(std::string_view path) {
  struct stat st;
  if (!StatPath(MapPath(path), st) || !S_ISREG(st.st_mode)) return std::nullopt;
  return static_cast<std::uint64_t>(st.st_size);
}

bool MakeDirs(std::string_view path) {
  std::string p = MapPath(path);
  if (p.empty()) return false;
  if (DirExists(p)) return true;
  std::string cur;
  std::size_t i = 0;
  if (p[0] == '/') { cur = "/"; i = 1; }
  // Makes the folders from the top down, since mkdir needs the parent to exist: "a/b" makes "a",
  // then "a/b".
  while (i <= p.size()) {
    std::size_t end = p.find('/', i);
    if (end == std::string::npos) end = p.size();
    if (end > i) {
      cur += p.substr(i, end - i);
      // EEXIST is accepted because upper folders are normally there. It is also the answer when a
      // plain file has the name, which is why the final DirExists decides the result.
      if (::mkdir(cur.c_str(), 0755) != 0 && errno != EEXIST) return false;
      cur.push_back('/');
    }
    i = end + 1;
  }
  return DirExists(p);
}

bool RemoveFile(std::string_view path) { return ::unlink(MapPath(path).c_str()) == 0; }
bool RemoveDir(std::string_view path) { return ::rmdir(MapPath(path).c_str()) == 0; }

bool RenameFile(std::string_view from, std::string_view to) {
  // rename works only within one file system; between two it fails and the source stays where it
  // is.
  return ::rename(MapPath(from).c_str(), MapPath(to).c_str()) == 0;
}

bool CopyFileTo(std::string_view from, std::string_view to, bool failIfExists) {
  std::string dst = MapPath(to);
  if (failIfExists && Exists(dst)) return false;
  auto bytes = ReadFileBytes(from);
  if (!bytes) return false;
  // The copy appears under its name only when complete. An existing target keeps its own
  // permissions; those of the source are not carried over.
  return WriteFileAtomic(dst, *bytes);
}

std::optional<std::string> ReadFileBytes(std::string_view path, std::uint64_t maxBytes) {
  std::string p = MapPath(path);
  int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  std::string out;
  char buf[65536];
  while (out.size() < maxBytes) {
    // The last read is cut to what the limit leaves: with maxBytes 70000 the loop asks for 65536
    // bytes and then for 4464. A longer file is returned cut off at the limit.
    std::size_t want = std::min<std::uint64_t>(sizeof buf, maxBytes - out.size());
    ssize_t n = ::read(fd, buf, want);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return out;
}

namespace {

std::mutex& DeferredMutex() {
  static std::mutex m;
  return m;
}
// Holds mapped target paths. As a set it merges repeats, so a file replaced ten times between two
// flushes is flushed once.
std::set<std::string>& DeferredFlushes() {
  static std::set<std::string> paths;
  return paths;
}

// The temporary file beside the target, written (and flushed when asked) and renamed over it.
bool ReplaceFile(const std::string& target, std::string_view bytes, bool flush) {
  auto slash = target.rfind('/');
  std::string dir = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  // Keeps the old file's permissions; new files get the usual 0644 less umask.
  std::string tmp;
  // The temporary file lies in the target's own folder because the rename below has to stay within
  // one file system.
  int fd = FileHandleCreateTemp(target, tmp);
  if (fd < 0) return false;
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  bool ok = true;
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) { ok = false; break; }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  // The data must reach the disk before the rename does; otherwise a system crash could leave the
  // new name on a file without its contents.
  if (ok && flush && ::fsync(fd) != 0) ok = false;
  // close can report a write error that came late, so its result counts too. On any error the
  // temporary file is removed and the target stays untouched.
  if (::close(fd) != 0) ok = false;
  if (!ok) {
    ::unlink(tmp.c_str());
    return false;
  }
  {
    // The hook is copied under the lock and called outside it, so a hook that itself sets the hook
    // or asks for ProgramDir does not deadlock.
    std::function<void(const std::string&)> hook;
    {
      std::lock_guard lock(OverrideMutex());
      hook = BeforeRenameHook();
    }
    if (hook) hook(tmp);
  }
  if (::rename(tmp.c_str(), target.c_str()) != 0) {
    ::unlink(tmp.c_str());
    return false;
  }
  if (flush) FsyncDir(dir);
  return true;
}

std::atomic<bool>& FlushWritesLater() {
  static std::atomic<bool> later{false};
  return later;
}

}  // namespace

bool WriteFileAtomic(std::string_view path, std::string_view bytes) {
  // Relaxed order is enough, as the flag publishes no other data; a write already under way keeps
  // the mode it read here.
  if (FlushWritesLater().load(std::memory_order_relaxed)) return WriteFileAtomicDeferred(path, bytes);
  return ReplaceFile(MapPath(path), bytes, true);
}

void SetFlushWritesLater(bool later) { FlushWritesLater().store(later, std::memory_order_relaxed); }

bool WriteFileAtomicDeferred(std::string_view path, std::string_view bytes) {
  const std::string target = MapPath(path);
  if (!ReplaceFile(target, bytes, false)) return false;
  std::lock_guard lock(DeferredMutex());
  // Recorded only after the rename. If the path went in earlier, a flush on another thread could
  // take it out while the old file was still in place, and the new one would never be flushed.
  DeferredFlushes().insert(target);
  return true;
}

int FlushDeferredWrites() {
  std::set<std::string> paths;
  {
    std::lock_guard lock(DeferredMutex());
    // Swapping empties the shared set in one short step, so writers on other threads do not wait
    // for the disk work below.
    paths.swap(DeferredFlushes());
  }
  int flushed = 0;
  std::set<std::string> dirs;
  for (const std::string& path : paths) {
    // A file replaced again since is flushed as it is now; one removed since has nothing to keep.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    if (::fsync(fd) == 0) ++flushed;
    ::close(fd);
    const auto slash = path.rfind('/');
    // Folders are gathered and flushed after the files, once each however many files they hold.
    dirs.insert(slash == std::string::npos ? std::string() : path.substr(0, slash + 1));
  }
  for (const std::string& dir : dirs) FsyncDir(dir);
  return flushed;
}

namespace {

// The seconds are widened before multiplying so that the product is made in 64 bits: 2 s and 5 ns
// give 2000000005.
std::int64_t Nanoseconds(const timespec& t) { return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec; }

}  // namespace

std::optional<FileIdentity> FileIdentityOf(const std::string& systemPath) {
  struct stat st;
  if (::stat(systemPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                      static_cast<std::int64_t>(st.st_size), Nanoseconds(st.st_mtim), Nanoseconds(st.st_ctim)};
}

bool ChangedWithin(const FileIdentity& id, std::int64_t windowNs) {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  // The later of the two times counts, because a program can set the modification time back but
  // not the change time. A time ahead of the clock gives a negative age and so counts as recent
  // for a positive window.
  return Nanoseconds(now) - std::max(id.modifiedNs, id.changedNs) < windowNs;
}

namespace {

constexpr std::int64_t kStaleTempSeconds = 60;

// ".NAME.tmpXXXXXX" with six letters or digits, as the temporary files beside a target are named.
bool IsTempFileName(const std::string& name) {
  constexpr std::size_t kSuffix = 10;   // ".tmp" and six characters
  // The shortest name accepted has 12 characters: the dot, one character of NAME and the suffix.
  // In ".a.tmpAb12Cd" the suffix starts at index 2.
  if (name.size() < 2 + kSuffix || name[0] != '.') return false;
  const std::size_t at = name.size() - kSuffix;
  if (name.compare(at, 4, ".tmp") != 0) return false;
  for (std::size_t i = at + 4; i < name.size(); ++i) {
    if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
  }
  return true;
}

}  // namespace

int RemoveStaleTempFiles(std::string_view dir, int depth) {
  const std::string base = WithSlash(MapPath(dir));
  DIR* d = ::opendir(base.c_str());
  if (!d) return 0;
  // Names are only collected while the folder is being read. Deleting and descending wait until it
  // is closed, so the listing does not change underneath and nested calls do not pile up open
  // folders.
  std::vector<std::string> stale, folders;
  const std::int64_t now = static_cast<std::int64_t>(::time(nullptr));
  while (dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    struct stat st;
    // lstat describes a link itself, so a link to a folder is neither entered nor removed. Folders
    // of other users are skipped along with everything below them.
    if (::lstat((base + name).c_str(), &st) != 0 || st.st_uid != ::getuid()) continue;
    if (S_ISDIR(st.st_mode)) {
      folders.push_back(name);
    } else if (S_ISREG(st.st_mode) && IsTempFileName(name) && now - st.st_mtime >= kStaleTempSeconds) {
      stale.push_back(name);
    }
  }
  ::closedir(d);
  int removed = 0;
  // Only deletions that succeed are counted; a file that another process removed first adds
  // nothing.
  for (const std::string& name : stale) removed += ::unlink((base + name).c_str()) == 0;
  if (depth > 0) {
    for (const std::string& name : folders) removed += RemoveStaleTempFiles(base + name, depth - 1);
  }
  return removed;
}

std::optional<std::uint64_t> FreeDiskSpace(std::string_view path) {
  struct statvfs sv;
  std::string p = MapPath(path);
  if (p.empty()) p = ".";
  if (::statvfs(p.c_str(), &sv) != 0) return std::nullopt;
  // Counts the blocks open to ordinary users, in units of f_frsize: 1000 blocks of 4096 bytes give
  // 4096000. The cast keeps the product in 64 bits.
  return static_cast<std::uint64_t>(sv.f_bavail) * sv.f_frsize;
}

bool WildcardMatch(std::string_view pattern, std::string_view name) {
  // "*.*" matches names without a dot too, as the platform's listing does.
  if (pattern == "*.*") return true;
  // Iterative glob with backtracking on the last '*'.
  std::size_t p = 0, n = 0, star = std::string_view::npos, mark = 0;
  // Folds only A to Z, so the bytes of other UTF-8 characters are compared exactly.
  auto fold = [](char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
  };
  // A '*' first takes nothing and grows by one byte at each mismatch. With "*.ini" and "a.b.ini"
  // the first dot matches but 'b' is not 'i', so matching restarts one byte further on until the
  // '*' covers "a.b" and the rest fits.
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || fold(pattern[p]) == fold(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // The name is used up here, so what remains of the pattern may only be stars, which match
  // nothing; anything else means no match.
  return p == pattern.size();
}

std::vector<DirEntry> ListDir(std::string_view dir, std::string_view pattern) {
  std::vector<DirEntry> out;
  std::string d = MapPath(dir);
  if (d.empty()) d = ".";
  DIR* h = ::opendir(d.c_str());
  if (!h) return out;
  std::string base = WithSlash(d);
  while (dirent* e = ::readdir(h)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    if (!WildcardMatch(pattern, name)) continue;
    struct stat st;
    // Follows links, so a link is listed with the kind and size of its target. One whose target is
    // gone is left out, as is an entry deleted since it was read.
    if (::stat((base + name).c_str(), &st) != 0) continue;
    DirEntry de;
    de.name = name;
    de.isDir = S_ISDIR(st.st_mode);
    de.size = de.isDir ? 0 : static_cast<std::uint64_t>(st.st_size);
    de.modified = st.st_mtime;
    out.push_back(std::move(de));
  }
  ::closedir(h);
  // Sorts by byte value, so "Zoo" comes before "apple".
  std::sort(out.begin(), out.end(), [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
  return out;
}

std::optional<std::int64_t> FileModifiedTime(std::string_view path) {
  struct stat st;
  if (!StatPath(MapPath(path), st)) return std::nullopt;
  return static_cast<std::int64_t>(st.st_mtime);
}

bool SetFileModifiedTime(std::string_view path, std::int64_t seconds) {
  struct timeval tv[2];
  tv[0].tv_sec = static_cast<time_t>(seconds);
  tv[0].tv_usec = 0;
  // Access time and modification time are both set to the same whole second.
  tv[1] = tv[0];
  return ::utimes(MapPath(path).c_str(), tv) == 0;
}

namespace testhooks {
void SetBeforeRenameHook(std::function<void(const std::string&)> hook) {
  std::lock_guard lock(OverrideMutex());
  // An empty function removes the hook. A write that has already copied the old one still calls
  // it.
  BeforeRenameHook() = std::move(hook);
}
}  // namespace testhooks

}  // namespace plat
