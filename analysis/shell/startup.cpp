/*
 * Decides whether the program may go on starting, and tidies its folders when it may. The program
 * path, a folder that cannot be written and an update handed to the updater can each end the
 * start, while low disk space only brings a warning. Old logs and leftover temporary files are
 * removed last, so a start that is given up deletes neither.
 */
#include "analysis/shell/startup.h"

#include <cctype>
#include <string>

#include "analysis/core/file_util.h"
#include "analysis/core/packed_time.h"
#include "analysis/core/user_settings.h"
#include "platform/files.h"
#include "platform/msgbox.h"
#include "platform/private_temp.h"
#include "platform/process.h"
#include "platform/profile.h"
#include "platform/text.h"

namespace zenterm {
namespace {

constexpr std::size_t kLongestProgramPath = 1023;
constexpr int kLogKeepDays = 30;

// The date in a log name between "BROKERLINK" and ".KLG"; false when it is no valid date.
bool LogDate(const std::string& name, CTime64& date) {
  const std::string upper = plat::AsciiUpper(name);
  const std::size_t start = upper.find("BROKERLINK");
  if (start == std::string::npos) return false;
  const std::size_t from = start + 10;
  const std::size_t end = upper.find(".KLG", from);
  // Needs one to eight characters between the two marks; eight digits at most also keep the number
  // below within an unsigned.
  if (end == std::string::npos || end == from || end - from > 8) return false;
  unsigned d = 0;
  for (std::size_t i = from; i < end; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(upper[i]))) return false;
    d = d * 10 + static_cast<unsigned>(upper[i] - '0');
  }
  // BrokerLink20240315.klg gives 20240315, which splits into 2024, 3 and 15.
  const unsigned year = d / 10000, month = d % 10000 / 100, day = d % 100;
  // The month is checked before DaysInMonth is called with it. Up to four digits give year 0 and
  // are refused.
  if (year == 0 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return false;
  date = CTime64(year, month, day);
  return true;
}

}  // namespace

bool CheckProgramPath() {
  const std::string path = plat::ProgramPath();
  // An unknown path is treated like one that is too long: both show the message and stop the
  // start.
  if (!path.empty() && path.size() <= kLongestProgramPath) return true;
  plat::MessageBox(0, "Vexlo大师安装路径太深，无法正常运行。  ", "错误", plat::MB_ICONERROR | plat::MB_TOPMOST);
  return false;
}

bool CheckProgramFolderWritable() {
  // Creating a real file is the test of write access; it is closed and removed again at once.
  const std::string probe = ProgramFile(".\\___wt___.dat");
  const int h = FileOpen(probe.c_str(), "wb");
  if (h > 0) {
    FileClose(h);
    plat::RemoveFile(probe);
    return true;
  }
  plat::MessageBox(0,
                   "由于以下原因，Vexlo大师无法正常运行:\n\n    * 您没有写入Vexlo大师安装目录的权限。\n\n"
                   "解决问题的方法:\n\n    * 重新安装Vexlo大师，并将安装路径设置为“C:\\”、“D:\\”等根目录。\n",
                   "错误", plat::MB_ICONERROR | plat::MB_TOPMOST);
  return false;
}

bool HandOffPendingUpdate() {
  // The default of 0 means that a missing entry counts as no pending update.
  if (plat::IniGetInt(ProgramFile(".\\update\\update.ini"), "Update", "Result", 0) != 1) return false;
  // With no updater to be found the answer is false, and the program starts as usual.
  if (plat::ResolveProgram(".\\Tolmek.exe").empty()) return false;
  const std::string path = plat::ProgramPath();
  // The updater gets the bare file name: /opt/app/zen becomes zen. With no slash, npos + 1 wraps
  // to 0 and the whole path is used.
  const std::string file = path.substr(path.find_last_of('/') + 1);
  return plat::StartProcess(".\\Tolmek.exe", {"-start:" + file}, "", true) != 0;
}

void WarnLowDiskSpace(const UtilSettings& settings, const FreeSpaceQuery& freeSpace) {
  // Windows names the drive; here the folder itself says where the space is short.
  auto check = [&](const std::string& folder, std::uint64_t minimum, const char* text) {
    const std::optional<std::uint64_t> free = freeSpace(folder);
    // When the free space cannot be told there is no warning.
    if (free && *free < minimum) plat::MessageBox(0, folder + text, "警告", plat::MB_ICONWARNING | plat::MB_TOPMOST);
  };
  // Stands for the program's disk, which relies on RunStartupChecks having made the program folder
  // current.
  check(plat::CurrentDir(), kProgramDiskMinimum, "盘剩余空间小于20M，Vexlo大师可能无法正常运行。  ");
  check(settings.userFolder, kUserDiskMinimum, "盘剩余空间小于10M，Vexlo大师可能无法正常运行。  ");
}

int CleanBrokerLogs(const plat::DateTime& today) {
  const CTime64 limit(static_cast<unsigned>(today.year), static_cast<unsigned>(today.month),
                      static_cast<unsigned>(today.day));
  const std::string folder = plat::ProgramDir();
  int removed = 0;
  for (const plat::DirEntry& entry : plat::ListDir(folder, "BrokerLink*.klg")) {
    CTime64 date;
    // Files that fit the pattern but carry no valid date are kept.
    if (entry.isDir || !LogDate(entry.name, date)) continue;
    // Moves the log's date to the last day it is kept: a log of 1 March reaches 31 March, stays on
    // that day and goes on 1 April.
    for (int i = 0; i < kLogKeepDays; ++i) date.NextDay();
    if (date < limit && plat::RemoveFile(folder + entry.name)) ++removed;
  }
  return removed;
}

int RemoveLeftovers(const UtilSettings& settings) {
  int removed = plat::RemoveStaleTempFiles(plat::ProgramDir());
  removed += plat::RemoveStaleTempFiles(ProgramFile("..\\cfg\\"));
  // The user's files and the folders of the trading accounts in it (those that hold a Consign.ini).
  const std::string user = settings.userFolder;
  removed += plat::RemoveStaleTempFiles(user);
  for (const plat::DirEntry& entry : plat::ListDir(user)) {
    // Other subfolders of the user folder are left alone.
    if (entry.isDir && plat::FileExists(user + entry.name + "/Consign.ini")) removed += plat::RemoveStaleTempFiles(user + entry.name);
  }
  // data\<market>\ and the folders of each market.
  removed += plat::RemoveStaleTempFiles(ProgramFile(std::string(kDataRoot) + "data\\"), 2);
  return removed + plat::RemoveStalePrivateTempDirs();
}

bool RunStartupChecks(const UtilSettings& settings, const FreeSpaceQuery& freeSpace, const plat::DateTime& today) {
  if (!CheckProgramPath()) return false;
  // Comes before the update and disk steps, which use a relative program name and the current
  // directory.
  plat::SetCurrentDir(plat::ProgramDir());
  if (!CheckProgramFolderWritable()) return false;
  // False means a successful hand-over here: the updater is running, and this process is not to go
  // on.
  if (HandOffPendingUpdate()) return false;
  WarnLowDiskSpace(settings, freeSpace);
  CleanBrokerLogs(today);
  RemoveLeftovers(settings);
  return true;
}

}  // namespace zenterm
