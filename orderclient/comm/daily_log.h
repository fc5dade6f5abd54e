// The daily log of the trading engine: one text file per day and process in the current folder,
// to which every class of the communication layer writes its failures. Safe from any thread.
#pragma once

#include <exception>
#include <string>
#include <string_view>

#include "platform/clock.h"

namespace corvord {

// Appends "[hh:mm:ss.t]text" (t the tick count modulo 1000) to today's log; with an exception
// the line goes on with ten blanks and its message, and an empty line follows. The text is UTF-8;
// the file holds GBK. When the file cannot be opened the line goes to standard error instead:
// the log never stops the trading program.
void WriteDailyLog(const std::exception* e, std::string_view text);
inline void WriteDailyLog(std::string_view text) { WriteDailyLog(nullptr, text); }
inline void WriteDailyLog(const std::exception& e, std::string_view text) { WriteDailyLog(&e, text); }

// The engine's soft assertion: logs the text when the condition is false, never stops the caller.
inline void LogIfFalse(bool condition, std::string_view text) {
  if (!condition) WriteDailyLog(nullptr, text);
}

// "./yymmdd_pid.log" for a day and process: the name the log of that day takes.
std::string DailyLogFileName(const plat::DateTime& day, int pid);

// This process's id, as the log names show it.
int CurrentProcessId();

namespace testhooks {
// Tests put the daily logs into a folder of their own (ending in '/'); empty restores "./".
// The file open at the time is closed. The folder used before.
std::string SetDailyLogFolder(std::string folder);
}  // namespace testhooks

}  // namespace corvord
