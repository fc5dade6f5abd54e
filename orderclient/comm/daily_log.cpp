/*
 * Appends timed lines to a log file named after the day and the process. WriteDailyLog builds the
 * line first, then takes the lock, under which it compares today's name with that of the open file
 * and reopens when they differ. Handle, name and folder are one shared state, which the test hook
 * changes under the same lock.
 */
#include "orderclient/comm/daily_log.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/filehandle.h"
#include "platform/sync.h"
#include "platform/text.h"

namespace corvord {
namespace {

struct DailyLogState {
  plat::CriticalSection lock;
  std::string folder = "./";
  std::string name;   // the file open now, empty when none
  int handle = -1;
};

// Never destroyed: objects that log from their destructors may outlive any static of this file.
// The system closes the handle when the process ends; every line is written through at once.
DailyLogState& State() {
  static DailyLogState* s = new DailyLogState;
  return *s;
}

// The caller holds the lock. Clearing the name makes the next line see a difference and open its
// file again.
void CloseCurrent(DailyLogState& s) {
  if (s.handle >= 0) plat::FileHandleClose(s.handle);
  s.handle = -1;
  s.name.clear();
}

// Keeps the last two digits: 2010 gives "10", 7 gives "07".
std::string TwoDigits(int v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d", v % 100);
  return buf;
}

}  // namespace

int CurrentProcessId() {
  static const int pid = [] {
    std::error_code ec;
    // On Linux this link's target is the process id in decimal.
    auto self = std::filesystem::read_symlink("/proc/self", ec);
    if (ec) return 0;
    try {
      return std::stoi(self.filename().string());
    } catch (const std::exception&) {
      return 0;
    }
  }();
  return pid;
}

std::string DailyLogFileName(const plat::DateTime& day, int pid) {
  return "./" + TwoDigits(day.year) + TwoDigits(day.month) + TwoDigits(day.day) + "_" + std::to_string(pid) +
         ".log";
}

void WriteDailyLog(const std::exception* e, std::string_view text) {
  plat::DateTime now = plat::LocalNow();
  std::string line = "[" + TwoDigits(now.hour) + ":" + TwoDigits(now.minute) + ":" + TwoDigits(now.second) + "." +
                     std::to_string(plat::TickCount() % 1000) + "]";
  line += text;
  if (e) {
    line += "          ";
    line += e->what();
    line += "\r\n\r\n";
  } else {
    line += "\r\n";
  }

  DailyLogState& s = State();
  plat::AutoLock hold(s.lock);
  std::string name = DailyLogFileName(now, CurrentProcessId());
  // True on the first line, after a change of day and after a failed open, which leaves the name
  // empty so that the following line tries again.
  if (name != s.name) {
    CloseCurrent(s);
    // Drops the leading "./" of the name; the folder takes its place.
    std::string path = s.folder + name.substr(2);
    int h = plat::FileHandleOpen(path, false, true, plat::FileDisposition::OpenAlways);
    if (h >= 0) {
      s.handle = h;
      s.name = name;
    }
  }
  if (s.handle < 0 || plat::FileHandleSeek(s.handle, 0, plat::FILE_END) < 0) {
    std::fputs(line.c_str(), stderr);
    return;
  }
  std::string gbk = plat::Utf8ToGbk(line);
  if (plat::FileHandleWrite(s.handle, gbk.data(), gbk.size()) != static_cast<std::int64_t>(gbk.size()))
    std::fputs(line.c_str(), stderr);
}

namespace testhooks {
std::string SetDailyLogFolder(std::string folder) {
  DailyLogState& s = State();
  plat::AutoLock hold(s.lock);
  CloseCurrent(s);
  std::string before = std::move(s.folder);
  s.folder = folder.empty() ? "./" : std::move(folder);
  return before;
}
}  // namespace testhooks

}  // namespace corvord
