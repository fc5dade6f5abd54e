/*
 * Keeps the indicator library as one chain of groups, filled from two enciphered files and written
 * back to them. Loading deciphers each file, compiles its image and merges the result into the
 * chain, system groups first, so a lookup from the head meets those first. Saving builds one image
 * per file from the same chain, on the calling thread or on a single worker. The library lock
 * covers the chain during a load or a worker's save; a separate mutex covers the worker's flags,
 * failure message and listener.
 */
#include "analysis/formula/index_manager.h"

#include <system_error>

#include "analysis/core/user_settings.h"
#include "analysis/formula/index_library_file.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "platform/text.h"

namespace zenterm {
namespace {

constexpr char kError[] = "错误";
constexpr char kSaveOpenFailed[] = "保存指标时出现错误：打开文件失败。  ";
constexpr char kSaveWriteFailed[] = "保存指标时出现错误：无法写入文件。  ";
constexpr char kUserLibraryUnreadable[] = "读取自定义指标配置文件时出现错误。  ";

std::string SaveMessage(IndexFileWriteStatus status) {
  return status == IndexFileWriteStatus::NotWritten ? kSaveWriteFailed : kSaveOpenFailed;
}

}  // namespace

std::string ReadFormulaKeySetting(const char* name, const char* defaultKey) {
  const std::string key =
      plat::Utf8ToGbk(plat::IniGetString(ProgramFile("..\\CFG\\SETTING.INI"), "Formula", name, defaultKey));
  // The limit counts GBK bytes after the conversion, so eight Chinese characters fill it and nine,
  // 18 bytes, bring back the default.
  return key.empty() || key.size() > 16 ? defaultKey : key;
}

std::string ReadIndexLibraryKey() { return ReadFormulaKeySetting("LibraryKey", kDefaultIndexLibraryKey); }

IndexLibraryFiles ProgramIndexLibraryFiles(const UtilSettings& settings) {
  return {ProgramFile("..\\cfg\\ZkIndexS.dat"), ProgramFile("..\\cfg\\zkindexs.dat"), UserFile(settings, "zkindexu.dat"),
          ReadIndexLibraryKey()};
}

bool SameIndexName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && plat::AsciiUpper(a) == plat::AsciiUpper(b);
}

bool IndexCompileFailed(const CZkIndex& index) { return index.ErrorText[0] != 0; }

CZkIndexGroup::~CZkIndexGroup() {
  // The groups go one by one rather than by nested destructors.
  std::unique_ptr<CZkIndexGroup> rest = std::move(Next);
  while (rest) rest = std::move(rest->Next);
}

// The indicator must be non-null and have an empty Next: Count rises by exactly one, and IndexAt
// relies on it to skip whole groups.
void CZkIndexGroup::Append(std::unique_ptr<CZkIndex> index) {
  std::unique_ptr<CZkIndex>* end = &Indexes;
  while (*end) end = &(*end)->Next;
  *end = std::move(index);
  ++Count;
}

void CZkIndexGroup::SetChain(std::unique_ptr<CZkIndex> first) {
  Indexes = std::move(first);
  Count = 0;
  for (const CZkIndex* i = Indexes.get(); i; i = i->Next.get()) ++Count;
}

CZkIndexManager::CZkIndexManager(IndexLibraryFiles files, const UtilSettings& theme, ICoreNotices* notices)
    : files_(std::move(files)), theme_(theme), notices_(notices) {}

// The worker uses this object's members, so it must end before they go. A failure message nobody
// took is dropped.
CZkIndexManager::~CZkIndexManager() { (void)WaitForSave(); }

bool CZkIndexManager::Load(plat::HWND owner) {
  EAutoLock lock(lock_);
  groups_.reset();
  systemLoaded_ = false;
  int compileFailures = 0;
  LoadSystemLibrary(owner, compileFailures);
  // The user's own indicators do not depend on the system library: they are read whatever
  // became of it, so that a save cannot lose them.
  const bool userRead = LoadUserLibrary(owner, compileFailures);
  if (compileFailures > 0) {
    WarnUser(notices_, owner, "部分技术分析指标未能导入，这些指标可能是由较新版本的软件所生成。  ", "提示");
  }
  return userRead;
}

void CZkIndexManager::LoadSystemLibrary(plat::HWND owner, int& compileFailures) {
  const IndexFileRead file = ReadIndexLibraryFile(files_.systemFile, files_.keyText);
  if (file.status != IndexFileReadStatus::Ok) {
    TellUser(notices_, owner, "读取系统指标配置文件时出现错误，请重新安装本软件。  ", kError);
    return;
  }
  IndexImageContents contents = ReadIndexLibraryImage(file.image, theme_);
  if (contents.status != IndexImageStatus::Ok) {
    TellUser(notices_, owner, "系统指标配置文件出错，请重新安装本软件。  ", kError);
    return;
  }
  compileFailures += contents.compileFailures;
  MergeIndexGroups(groups_, std::move(contents.groups), false);
  // Set only after a full read, because Save rewrites the system file only when this is true; the
  // early returns above leave it false.
  systemLoaded_ = true;
}

bool CZkIndexManager::LoadUserLibrary(plat::HWND owner, int& compileFailures) {
  const IndexFileRead file = ReadIndexLibraryFile(files_.userFile, files_.keyText);
  switch (file.status) {
    case IndexFileReadStatus::Missing:
      return false;   // no user library yet
    case IndexFileReadStatus::NoRoom:
      // Nothing was learnt about the file itself here, so it keeps its name, unlike the unreadable
      // one below.
      TellUser(notices_, owner, kUserLibraryUnreadable, kError);
      return false;
    case IndexFileReadStatus::Unreadable:
      SetUnreadFileAside(files_.userFile);
      TellUser(notices_, owner, kUserLibraryUnreadable, kError);
      return false;
    case IndexFileReadStatus::Ok:
      break;
  }
  IndexImageContents contents = ReadIndexLibraryImage(file.image, theme_);
  if (contents.status != IndexImageStatus::Ok) {
    SetUnreadFileAside(files_.userFile);
    // A file of another kind or version is refused without a word, a damaged one is not.
    if (contents.status == IndexImageStatus::Damaged) TellUser(notices_, owner, kUserLibraryUnreadable, kError);
    return false;
  }
  compileFailures += contents.compileFailures;
  // A joined group may hold both kinds of indicator; Save parts them again by the SystemIndex
  // flag, not by the group they sit in.
  MergeIndexGroups(groups_, std::move(contents.groups), true);
  return true;
}

std::string CZkIndexManager::Save() {
  // A system library that could not be read is left as it is rather than replaced by an empty one.
  if (systemLoaded_) {
    const IndexFileWriteStatus status =
        WriteIndexLibraryFile(files_.systemSaveFile, BuildIndexLibraryImage(groups_.get(), true), files_.keyText);
    if (status != IndexFileWriteStatus::Ok) return SaveMessage(status);
  }
  const IndexFileWriteStatus status =
      WriteIndexLibraryFile(files_.userFile, BuildIndexLibraryImage(groups_.get(), false), files_.keyText);
  return status == IndexFileWriteStatus::Ok ? std::string() : SaveMessage(status);
}

bool CZkIndexManager::SaveAsync() {
  std::lock_guard guard(saveMutex_);
  // Set before the running check so that a busy worker finds it on its next pass; requests made
  // during one save collapse into a single further save.
  savePending_ = true;
  if (saveRunning_) return true;
  // A worker that is not running has left its loop; joining it takes no time.
  if (saveThread_.joinable()) saveThread_.join();
  try {
    // The new worker first waits for the mutex held here, so it cannot reach its exit test before
    // saveRunning_ is set below.
    saveThread_ = std::thread([this] { SaveWorker(); });
  } catch (const std::system_error&) {
    savePending_ = false;
    return false;
  }
  saveRunning_ = true;
  return true;
}

void CZkIndexManager::SaveWorker() {
  for (;;) {
    std::function<void()> listener;
    {
      std::lock_guard guard(saveMutex_);
      // Finding no request and clearing saveRunning_ happen under one hold of the mutex. Were they
      // apart, SaveAsync could rely on a worker that has already decided to leave, and its request
      // would be lost.
      if (!savePending_) {
        saveRunning_ = false;
        return;
      }
      savePending_ = false;
    }
    std::string failure;
    {
      EAutoLock lock(lock_);
      failure = Save();
    }
    {
      std::lock_guard guard(saveMutex_);
      if (failure.empty()) {
        // A later success wipes an earlier failure nobody took, since the library has now been
        // written.
        saveFailure_.reset();
      } else {
        saveFailure_ = std::move(failure);
      }
      // Copied out and called without the mutex, so the listener can call TakeSaveFailure, which
      // locks the same non-recursive mutex.
      listener = saveListener_;
    }
    if (listener) listener();
  }
}

std::optional<std::string> CZkIndexManager::WaitForSave() {
  std::thread worker;
  {
    std::lock_guard guard(saveMutex_);
    // The thread is moved out and joined without the mutex, because the worker needs that mutex to
    // finish.
    worker = std::move(saveThread_);
  }
  if (worker.joinable()) worker.join();
  return TakeSaveFailure();
}

std::optional<std::string> CZkIndexManager::TakeSaveFailure() {
  std::lock_guard guard(saveMutex_);
  std::optional<std::string> failure = std::move(saveFailure_);
  // Moving from an optional leaves it engaged, so without the reset the same failure would be
  // reported twice.
  saveFailure_.reset();
  return failure;
}

void CZkIndexManager::SetSaveListener(std::function<void()> listener) {
  std::lock_guard guard(saveMutex_);
  saveListener_ = std::move(listener);
}

CZkIndex* CZkIndexManager::FindIndex(std::string_view name) const {
  for (const CZkIndexGroup* g = groups_.get(); g; g = g->Next.get()) {
    for (CZkIndex* index = g->Indexes.get(); index; index = index->Next.get()) {
      if (SameIndexName(plat::FieldToString(index->Name, sizeof index->Name), name)) return index;
    }
  }
  return nullptr;
}

bool CZkIndexManager::LoadIndex(std::string_view name, CZkIndex& target) const {
  const CZkIndex* source = FindIndex(name);
  if (!source) {
    target.SetError("指标未定义", 0, 0);
    return false;
  }
  target.AssignAndCompile(*source, theme_);
  // A copy without a formula is not compiled; it has no program all the same.
  if (!source->FormulaText || !source->FormulaText[0]) target.SetError("指标公式不能为空。", 0, 0);
  return !IndexCompileFailed(target);
}

CZkIndex* CZkIndexManager::IndexAt(std::uint32_t n) const {
  for (const CZkIndexGroup* g = groups_.get(); g; g = g->Next.get()) {
    if (n < g->Count) {
      CZkIndex* index = g->Indexes.get();
      for (; index && n > 0; --n) index = index->Next.get();
      return index;
    }
    // n is at least Count here, so the unsigned subtraction cannot wrap. With groups of 3 and 2
    // indicators, n = 4 becomes 1 and picks the second indicator of the second group.
    n -= g->Count;
  }
  return nullptr;
}

CZkIndexGroup* CZkIndexManager::FindGroup(std::string_view name) const {
  for (CZkIndexGroup* g = groups_.get(); g; g = g->Next.get()) {
    if (SameIndexName(plat::FieldToString(g->Name, sizeof g->Name), name)) return g;
  }
  return nullptr;
}

std::unique_ptr<CZkIndexGroup> CZkIndexManager::RemoveGroup(const CZkIndexGroup* group) {
  for (std::unique_ptr<CZkIndexGroup>* link = &groups_; *link; link = &(*link)->Next) {
    if (link->get() == group) {
      // Taken out before the link is overwritten; moving its Next into the link then keeps the
      // groups behind it and leaves the removed one unchained.
      std::unique_ptr<CZkIndexGroup> gone = std::move(*link);
      *link = std::move(gone->Next);
      return gone;
    }
  }
  return nullptr;
}

void CZkIndexManager::AddGroup(std::unique_ptr<CZkIndexGroup> group) {
  std::unique_ptr<CZkIndexGroup>* end = &groups_;
  while (*end) end = &(*end)->Next;
  *end = std::move(group);
}

}  // namespace zenterm
