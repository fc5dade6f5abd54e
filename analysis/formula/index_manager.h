// The indicator library: named groups of compiled indicators read at start-up from the system
// library (the installation's cfg folder) and the user's own library (the user folder), both
// enciphered whole; written back to both files by a save worker. Charts take private copies by
// name (LoadIndex); the manager and editor dialogs change the groups while holding Lock().
//
// Threads: the GUI thread loads, looks up and changes; the one save worker writes the files
// under Lock(). Lookups take no lock: the only other thread reads the library, never changes it.
// The library reports what the user must hear through the notices it is given, on the thread
// that called Load or WaitForSave; the save worker itself tells nobody and keeps its result.
//
// Texts in groups and indicators are GBK, as the files hold them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "analysis/core/core_notices.h"
#include "analysis/core/locks.h"
#include "analysis/formula/indicator.h"
#include "platform/wintypes.h"

namespace zenterm {

// The key text of both library files when the installation names none (16 characters: triple
// DES). The shipped system library is written with it.
inline constexpr char kDefaultIndexLibraryKey[] = "ZnTk5Frm8LbQ2w7H";
// The installation's library key: [Formula] LibraryKey of the program's ..\CFG\SETTING.INI; the
// default when missing or not 1 to 16 characters.
std::string ReadIndexLibraryKey();
// A key of [Formula] in the program's SETTING.INI as GBK; the default when it is missing, empty or
// longer than the 16 characters a key holds.
std::string ReadFormulaKeySetting(const char* name, const char* defaultKey);

// One named group of the library.
class CZkIndexGroup {
 public:
  CZkIndexGroup() = default;
  // Destroys the indicators and the groups after this one.
  ~CZkIndexGroup();
  CZkIndexGroup(const CZkIndexGroup&) = delete;
  CZkIndexGroup& operator=(const CZkIndexGroup&) = delete;

  // Links the indicator at the end of the chain.
  void Append(std::unique_ptr<CZkIndex> index);
  // Makes first the chain; Count becomes its length.
  void SetChain(std::unique_ptr<CZkIndex> first);

  char Name[32] = {};   // compared without regard to ASCII case
  std::unique_ptr<CZkIndex> Indexes;
  std::uint32_t Count = 0;
  std::unique_ptr<CZkIndexGroup> Next;
};

struct UtilSettings;

// Where the library lives: the system file, the user's file and the key of both.
struct IndexLibraryFiles {
  std::string systemFile;      // read from here
  std::string systemSaveFile;  // written here (the same file, found whatever its letter case)
  std::string userFile;
  std::string keyText;
};
// The program's: "..\cfg\ZkIndexS.dat", the user folder's "zkindexu.dat", ReadIndexLibraryKey().
IndexLibraryFiles ProgramIndexLibraryFiles(const UtilSettings& settings);

// Indicator and group names (GBK) compare without regard to ASCII letter case.
bool SameIndexName(std::string_view a, std::string_view b);

// A library indicator whose stored formula does not compile (a newer program's functions, an
// empty formula): it keeps its stored definition and text, and the compiler's message.
bool IndexCompileFailed(const CZkIndex& index);

class CZkIndexManager {
 public:
  // Formulas compile over the theme, which outlives the library. notices may be null: the
  // messages then go to the error output.
  CZkIndexManager(IndexLibraryFiles files, const UtilSettings& theme, ICoreNotices* notices);
  // Waits for a running save, then destroys the groups.
  ~CZkIndexManager();
  CZkIndexManager(const CZkIndexManager&) = delete;
  CZkIndexManager& operator=(const CZkIndexManager&) = delete;

  // Reads the system library, then the user's, into an empty library (what it held goes) and
  // compiles every formula. True when the user library was read. Messages go to the notices
  // with owner as their window.
  bool Load(plat::HWND owner = 0);

  // Writes both files now, on the calling thread; the caller holds Lock() or no save runs.
  // Empty on success, else the message for the user.
  std::string Save();
  // Starts the save worker, which takes Lock() and saves; a save asked for while one runs is
  // made once more after it. False when no thread could be started.
  bool SaveAsync();
  // Waits for the save worker (never while holding Lock()). The message of a failed save not
  // taken yet, if any.
  std::optional<std::string> WaitForSave();
  // The message of a failed save not reported yet; taking it marks it reported.
  std::optional<std::string> TakeSaveFailure();
  // Called on the save worker after each save, outside Lock(); it may only hand the news on.
  void SetSaveListener(std::function<void()> listener);

  // The first indicator of that name (GBK, any ASCII letter case), groups and chains in order.
  CZkIndex* FindIndex(std::string_view name) const;
  // Gives target a compiled copy of the library indicator. False with the target's error
  // "指标未定义" when there is none, and false with the compiler's error when its formula does
  // not compile.
  bool LoadIndex(std::string_view name, CZkIndex& target) const;
  // The n-th indicator counting through the groups; null past the end or when a chain is
  // shorter than its Count.
  CZkIndex* IndexAt(std::uint32_t n) const;
  CZkIndexGroup* FindGroup(std::string_view name) const;
  void AddGroup(std::unique_ptr<CZkIndexGroup> group);
  // Unlinks the group from the chain and hands it over, its Next empty; null when not linked.
  std::unique_ptr<CZkIndexGroup> RemoveGroup(const CZkIndexGroup* group);

  CZkIndexGroup* Groups() const { return groups_.get(); }
  // The colours a draw statement's theme entry takes when its formula compiles.
  const UtilSettings& Theme() const { return theme_; }
  // Guards the groups against the save worker.
  ECriticalSection& Lock() { return lock_; }

 private:
  void LoadSystemLibrary(plat::HWND owner, int& compileFailures);
  bool LoadUserLibrary(plat::HWND owner, int& compileFailures);
  void SaveWorker();

  IndexLibraryFiles files_;
  const UtilSettings& theme_;
  ICoreNotices* notices_;
  std::unique_ptr<CZkIndexGroup> groups_;
  ECriticalSection lock_;
  // A save never replaces a system library that could not be read with an empty one.
  bool systemLoaded_ = false;

  std::mutex saveMutex_;   // guards what follows
  std::thread saveThread_;
  bool saveRunning_ = false;
  bool savePending_ = false;
  std::optional<std::string> saveFailure_;
  std::function<void()> saveListener_;
};

}  // namespace zenterm
