/*
 * Installs itself as the platform's handler for escaped exceptions and puts the previous handler
 * back when destroyed. For each exception it finds the day's log path, creates the folder if
 * needed, appends one line and then shows the box. The folder can change while the handler is
 * installed, because the path is built anew each time.
 */
#include "onlinetrade/main/program_exceptions.h"

#include <QApplication>

#include <cstdio>
#include <utility>

#include "platform/clock.h"
#include "platform/filehandle.h"
#include "platform/files.h"
#include "platform/msgbox.h"
#include "platform/text.h"

namespace deltrex {
namespace {

std::string Day(const plat::DateTime& t) {
  char day[16];
  std::snprintf(day, sizeof day, "%04d-%02d-%02d", t.year, t.month, t.day);
  return day;
}

// One whole line per write, so a second program on the same folder never splits it.
void AppendLine(const std::string& path, const std::string& line) {
  int h = plat::FileHandleOpen(path, false, true, plat::FileDisposition::OpenAlways);
  // A log that can't be opened loses its line quietly; Handle still goes on to the box.
  if (h < 0) return;
  if (plat::FileHandleSeek(h, 0, plat::FILE_END) >= 0) plat::FileHandleWrite(h, line.data(), line.size());
  plat::FileHandleClose(h);
}

}  // namespace

ProgramExceptions::ProgramExceptions(std::string folder) : folder_(std::move(folder)) {
  // The handler captures this, so the object must stay at its address until the destructor takes
  // the handler out.
  previous_ = plat::SetExceptionHandler([this](const plat::EscapedException& e) { Handle(e); });
}

ProgramExceptions::~ProgramExceptions() { plat::SetExceptionHandler(std::move(previous_)); }

void ProgramExceptions::SetFolder(std::string folder) { folder_ = std::move(folder); }

std::string ProgramExceptions::LogPath() const {
  std::string folder = folder_.empty() ? plat::ProgramDir() : folder_;
  if (folder.back() != '/') folder += '/';
  return folder + Day(plat::LocalNow()) + "error.log";
}

void ProgramExceptions::Handle(const plat::EscapedException& e) const {
  const plat::DateTime t = plat::LocalNow();
  char time[16];
  std::snprintf(time, sizeof time, " %02d:%02d:%02d->", t.hour, t.minute, t.second);
  const std::string path = LogPath();
  const std::size_t slash = path.rfind('/');
  // The folder is made at the first exception, not when it is set.
  if (slash != std::string::npos && !plat::DirExists(path.substr(0, slash))) plat::MakeDirs(path.substr(0, slash));
  const std::string window = e.window.empty() ? "-" : e.window;
  // The log line is converted to GBK, while the box below gets the text unconverted.
  AppendLine(path, plat::Utf8ToGbk(Day(t) + time + window + " (" + e.receiverClass + "): " + e.text) + "\r\n");
  plat::MessageBox(0, e.text, QApplication::applicationName().toStdString(), plat::MB_OK | plat::MB_ICONSTOP);
}

// "/app" and client 7 give "/app/7/Log/"; an empty programDir gives the relative "7/Log/".
std::string ClientLogFolder(const std::string& programDir, int clientNo) {
  std::string dir = programDir;
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir + std::to_string(clientNo) + "/Log/";
}

}  // namespace deltrex
