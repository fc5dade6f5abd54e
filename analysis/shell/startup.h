// The start of zenterm: the checks on the program folder, the hand-over of a pending update to
// the installer, the disk-space warnings and the clean-up of old brokerage logs, then the main
// frame and the message loop. The settings object (TUtilData) exists already and has made the
// program folder the current folder.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/clock.h"

namespace zenterm {

struct UtilSettings;

inline constexpr char kProgramTitle[] = "Vexlo大师";
inline constexpr std::uint64_t kProgramDiskMinimum = 20ull << 20;
inline constexpr std::uint64_t kUserDiskMinimum = 10ull << 20;

// False (after telling the user) when the program's path cannot be had or is too long.
bool CheckProgramPath();
// False (after telling the user) when no file can be written in the program folder.
bool CheckProgramFolderWritable();
// With [Update] Result = 1 in .\update\update.ini and the installer .\Tolmek.exe present:
// starts it with "-start:" and the program's file name; true when it took over.
bool HandOffPendingUpdate();
// Warns when the program folder's volume has less than 20 MiB free, then when the user
// folder's has less than 10 MiB. A failed query shows nothing.
using FreeSpaceQuery = std::function<std::optional<std::uint64_t>(const std::string& folder)>;
void WarnLowDiskSpace(const UtilSettings& settings, const FreeSpaceQuery& freeSpace);
// Deletes the brokerage logs "BrokerLink<yyyymmdd>.klg" of the program folder that are more
// than 30 days older than today; how many went.
int CleanBrokerLogs(const plat::DateTime& today);

// Removes what a killed run left of the program's own: temporary files of interrupted saves in the
// program, configuration, user and market data folders, and private temporary folders of ended
// processes. How many files and folders went.
int RemoveLeftovers(const UtilSettings& settings);

// Steps before the main frame; false when the program ends here.
bool RunStartupChecks(const UtilSettings& settings, const FreeSpaceQuery& freeSpace, const plat::DateTime& today);

}  // namespace zenterm
