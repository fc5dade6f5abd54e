// Stands in for the platform's process services: CreateProcess, WaitForSingleObject and
// GetExitCodeProcess on a started program.
// Programs are always started from an argument vector, never through a shell.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// The program file a Windows program name stands for (".\Rasgun.exe", "Tolmek.exe", "..\CFG\x.exe",
// "/opt/x/prog"): '\' becomes '/', a relative name is taken from the program folder, case is
// looked up, and a name ending in ".exe" is found with or without that suffix. Empty when no
// executable file is there.
std::string ResolveProgram(std::string_view windowsName);

// Splits a command line as the platform's programs read theirs: blanks separate arguments,
// double quotes keep blanks, a backslash escapes a quote only directly before it.
std::vector<std::string> SplitCommandLine(std::string_view commandLine);

// Starts the program (resolved as above) with the arguments in workDir (empty: the current
// folder). Returns the process id, or 0 with *error saying why ("program not found: ...").
// A detached process belongs to nobody: it cannot be waited for and leaves nothing behind.
int StartProcess(std::string_view program, const std::vector<std::string>& args, std::string_view workDir,
                 bool detached, std::string* error = nullptr);
// Starts the program detached with its standard input, output and error on /dev/null: nothing
// it prints reaches this program's streams. The process id, or 0 as above.
int StartQuietProcess(std::string_view program, const std::vector<std::string>& args, std::string* error = nullptr);
// The same for a command line whose first part names the program.
int StartCommandLine(std::string_view commandLine, std::string_view workDir, bool detached,
                     std::string* error = nullptr);

// Waits up to timeoutMs (-1: for ever) for a program started here without detaching; true once
// it has ended, with its exit code (128 + the signal number when a signal ended it).
bool WaitProcess(int pid, int timeoutMs, int* exitCode = nullptr);
// True while a process with this id exists.
bool ProcessExists(int pid);

// The processes of this user (this one excluded) whose program file is programPath, as the
// system names it (symbolic links resolved on both sides), by id. Stands in for a process
// snapshot filtered by the first module's file name.
std::vector<int> ListProcessesOfProgram(std::string_view programPath);
// Ends a process of this user: asks it to stop, forces it after timeoutMs, and waits until it
// is gone (a child of ours counts as gone once it is a zombie). False when it still runs or
// belongs to another user.
bool EndProcess(int pid, int timeoutMs);
// Starts this program again, detached, with the arguments, in the current folder; the caller
// then ends itself. The new process id, 0 on failure.
int RestartSelf(const std::vector<std::string>& args, std::string* error = nullptr);

namespace testhooks {
// Takes every program start (this program's restart included) instead of the system; gets the
// resolved program and its arguments and returns the process id to report (0: refused). Empty
// restores real starts.
void SetProcessStarter(std::function<int(const std::string& path, const std::vector<std::string>& args)> starter);
}

}  // namespace plat
