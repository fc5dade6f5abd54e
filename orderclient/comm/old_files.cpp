/*
 * Deletes aged files below a folder. DeleteOldFiles compiles the pattern, collects the files with
 * Walk and drops candidates test by test: the path pattern, the age in local calendar days, then
 * whether a process holds the file open. The open-file test comes last because it needs a scan of
 * /proc, whose result is reused for the rest of the run.
 */
#include "orderclient/comm/old_files.h"

// PCRE2 needs the width defined before its header is included; 8 makes the pcre2_ names work on
// bytes.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <system_error>

#include "orderclient/comm/daily_log.h"
#include "platform/clock.h"
#include "platform/files.h"

namespace corvord {
namespace {

namespace fs = std::filesystem;

// Days since 1970-01-01 of a calendar date.
std::int64_t DayNumber(int y, int m, int d) {
  // Years are counted from March, which puts a leap day at the end of its year, so January and
  // February belong to the year before. 1970-01-01 gives y 1969, era 4, yoe 369, doy 306 and doe
  // 135080; 4 * 146097 + 135080 - 719468 is 0.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// Local midnight separates the days, not 24 hours: 23:50 and 00:10 the next morning are one day
// apart.
std::int64_t LocalDayOf(std::int64_t unixSeconds) {
  plat::DateTime t = plat::LocalFromUnix(unixSeconds);
  return DayNumber(t.year, t.month, t.day);
}

void Walk(const fs::path& dir, std::vector<std::string>& list) {
  std::error_code ec;
  std::vector<fs::directory_entry> entries;
  for (fs::directory_iterator it(dir, fs::directory_options::skip_permission_denied, ec), end; !ec && it != end;
       it.increment(ec))
    entries.push_back(*it);
  // directory_iterator promises no order, so the entries are gathered and sorted before anything
  // is listed or entered.
  std::sort(entries.begin(), entries.end(),
            [](const fs::directory_entry& a, const fs::directory_entry& b) { return a.path().filename() < b.path().filename(); });
  for (const fs::directory_entry& e : entries) {
    std::error_code sec;
    // Tested first because is_directory and is_regular_file follow links, and a link to a parent
    // folder could lead the walk in a circle.
    if (e.is_symlink(sec)) continue;
    if (e.is_directory(sec))
      Walk(e.path(), list);
    else if (e.is_regular_file(sec))
      list.push_back(e.path().string());
  }
}

// Every file some process of this user holds open, by its resolved path.
std::set<std::string> OpenFiles() {
  std::set<std::string> open;
  std::error_code ec;
  for (fs::directory_iterator proc("/proc", ec), end; !ec && proc != end; proc.increment(ec)) {
    const std::string name = proc->path().filename().string();
    if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
    // The inner loop has its own error code: a process whose fd folder cannot be read is passed
    // over without ending the outer loop.
    std::error_code fec;
    for (fs::directory_iterator fd(proc->path() / "fd", fec), fend; !fec && fd != fend; fd.increment(fec)) {
      std::error_code lec;
      fs::path target = fs::read_symlink(fd->path(), lec);
      if (!lec) open.insert(target.string());
    }
  }
  return open;
}

std::string Resolved(std::string_view path) {
  std::error_code ec;
  fs::path p = fs::canonical(fs::path(plat::MapPath(path)), ec);
  // An empty result means the path could not be resolved; IsFileInUse then answers false.
  return ec ? std::string() : p.string();
}

struct CodeFree {
  void operator()(pcre2_code* c) const { pcre2_code_free(c); }
};
struct MatchDataFree {
  void operator()(pcre2_match_data* m) const { pcre2_match_data_free(m); }
};

}  // namespace

std::int64_t GetFileTimeOf(std::string_view path, FileTimeKind /*kind*/) {
  return plat::FileModifiedTime(path).value_or(0);
}

bool IsFileInUse(std::string_view path) {
  std::string resolved = Resolved(path);
  return !resolved.empty() && OpenFiles().count(resolved) != 0;
}

void ListFilesRecursive(std::string_view folder, std::vector<std::string>& list) {
  Walk(fs::path(plat::MapPath(folder)), list);
}

int DeleteOldFiles(std::string_view folder, std::string_view pattern, int days, FileTimeKind kind) {
  if (pattern.empty() || !plat::DirExists(folder)) return 0;
  int error = 0;
  PCRE2_SIZE offset = 0;
  std::unique_ptr<pcre2_code, CodeFree> code(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), 0,
                                                           &error, &offset, nullptr));
  if (!code) {
    WriteDailyLog("DeleteOldFiles 正则表达式错误:" + std::string(pattern));
    return 0;
  }
  std::unique_ptr<pcre2_match_data, MatchDataFree> match(pcre2_match_data_create_from_pattern(code.get(), nullptr));

  fs::path root(plat::MapPath(folder));
  std::vector<std::string> files;
  Walk(root, files);
  const std::int64_t today = LocalDayOf(plat::UnixNow());
  std::optional<std::set<std::string>> open;   // read once, when a file is old enough
  int deleted = 0;
  for (const std::string& path : files) {
    // Only the part below the folder is matched: the folder's own name must not pick files.
    std::error_code ec;
    std::string below = fs::path(path).lexically_relative(root).generic_string();
    if (below.empty() || below.starts_with("..")) continue;
    int rc = pcre2_match(code.get(), reinterpret_cast<PCRE2_SPTR>(below.data()), below.size(), 0, 0, match.get(), nullptr);
    if (rc < 0) continue;
    std::int64_t when = GetFileTimeOf(path, kind);
    // With days 3, a file written two days ago stays and one written three days ago goes, whatever
    // the hour.
    if (when == 0 || today - LocalDayOf(when) < days) continue;
    if (!open) open = OpenFiles();
    if (open->count(Resolved(path))) continue;
    if (fs::remove(path, ec) && !ec) ++deleted;
  }
  return deleted;
}

}  // namespace corvord
