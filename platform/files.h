// Stands in for the platform's file, folder and path services (GetModuleFileName, CreateDirectory,
// FindFirstFile, GetDiskFreeSpaceEx, MoveFileEx, file times) and maps the Windows-style paths the programs use.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// Folder of the running program, ending in '/'.
std::string ProgramDir();
// Full path of the running program.
std::string ProgramPath();
// Tests and tools may pretend the program lies elsewhere (empty resets).
void SetProgramDirOverride(std::string dir);

// Current folder, ending in '/'.
std::string CurrentDir();
bool SetCurrentDir(std::string_view path);

// The user's configuration folder (XDG_CONFIG_HOME or ~/.config), ending in '/'.
std::string UserConfigDir();
// A private per-user runtime folder (XDG_RUNTIME_DIR or /tmp/zen-<uid>), 0700, ending in '/'.
std::string UserRuntimeDir();
// The temporary folder (TMPDIR or /tmp), ending in '/'.
std::string TempDir();

// The path with every '\' made '/' and repeated separators collapsed, without looking at the
// disk: paths built from Windows-style settings ("..\user") then have one spelling.
std::string SlashPath(std::string_view path);

// Maps a path as the programs write it ("..\CFG\SETTING.INI", ".\server.ini",
// "C:\data\x") to a Linux path: '\' becomes '/', a drive letter is dropped,
// and every component of the path that exists on disk is found even when its
// case differs; components that do not exist keep the case they were given.
std::string MapPath(std::string_view windowsPath);

bool FileExists(std::string_view path);   // a regular file
bool DirExists(std::string_view path);
std::optional<std::uint64_t> FileSizeOf(std::string_view path);

// Creates the folder and every missing parent. True when it exists afterwards.
bool MakeDirs(std::string_view path);

bool RemoveFile(std::string_view path);
bool RemoveDir(std::string_view path);   // empty folders only
// Renames, replacing an existing target.
bool RenameFile(std::string_view from, std::string_view to);
// Copies a file; with failIfExists an existing target is left alone and false returned.
bool CopyFileTo(std::string_view from, std::string_view to, bool failIfExists);

// Reads a whole file (up to maxBytes). nullopt when it cannot be opened.
std::optional<std::string> ReadFileBytes(std::string_view path, std::uint64_t maxBytes = 1ull << 30);

// Replaces a file atomically: writes a temporary file beside it, flushes it and
// renames it over the old one, so a crash leaves either the old or the new file.
bool WriteFileAtomic(std::string_view path, std::string_view bytes);
// The same replacement without waiting for the disk: readers see the new file at once, and the
// flush of the file and its folder waits for FlushDeferredWrites. A crash of the system before
// that may leave the old file (or, on file systems that do not order the rename after the data,
// an empty one); a crash of the program loses nothing.
bool WriteFileAtomicDeferred(std::string_view path, std::string_view bytes);
// Flushes to disk what WriteFileAtomicDeferred wrote since the last call; how many files.
int FlushDeferredWrites();
// With true, WriteFileAtomic replaces files as WriteFileAtomicDeferred does, for a program
// that calls FlushDeferredWrites itself (on a timer and when it ends), so that no write waits
// for the disk on the thread that makes it. Off unless a program turns it on.
void SetFlushWritesLater(bool later);

// Removes what a killed process left of WriteFileAtomic and FileHandleCreateTemp in the folder
// (and in its subfolders down to depth levels): regular files of this user named ".NAME.tmpXXXXXX"
// that nobody has written for a minute (a live writer renames its file at once). No other file
// and no folder is touched. How many went.
int RemoveStaleTempFiles(std::string_view dir, int depth = 0);

// Bytes available to the user on the file system that holds path.
std::optional<std::uint64_t> FreeDiskSpace(std::string_view path);

struct DirEntry {
  std::string name;
  bool isDir = false;
  std::uint64_t size = 0;
  std::int64_t modified = 0;   // seconds since 1970 UTC
};

// Entries of a folder whose names match the pattern ('*' and '?', case-insensitive), sorted by name.
// "." and ".." are never listed.
std::vector<DirEntry> ListDir(std::string_view dir, std::string_view pattern = "*");
bool WildcardMatch(std::string_view pattern, std::string_view name);

// What tells one state of a file from another: device and inode tell a replaced file apart, and
// the change time moves with every write and rename and no program can set it back.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = -1;
  std::int64_t modifiedNs = 0;
  std::int64_t changedNs = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};
// The identity of a regular file, by its path on this system (as MapPath gives it); nullopt when
// there is no such file.
std::optional<FileIdentity> FileIdentityOf(const std::string& systemPath);
// True when the file was written or changed less than windowNs ago: a write within the same tick
// of a coarse file-system clock could then still leave its identity unchanged.
bool ChangedWithin(const FileIdentity& id, std::int64_t windowNs);

// Modification time in seconds since 1970 UTC; nullopt when missing.
std::optional<std::int64_t> FileModifiedTime(std::string_view path);
bool SetFileModifiedTime(std::string_view path, std::int64_t seconds);

namespace testhooks {
// Called by WriteFileAtomic after the temporary file is complete and before the rename.
void SetBeforeRenameHook(std::function<void(const std::string& tempPath)> hook);
}

}  // namespace plat
