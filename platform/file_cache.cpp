#include "platform/file_cache.h"

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <mutex>
#include <string_view>
#include <sys/inotify.h>
#include <unistd.h>
#include <vector>

#include "platform/files.h"

namespace plat {

class FileCache::Impl {
 public:
  static constexpr std::int64_t kRacyNs = 100'000'000;
  static constexpr std::int64_t kRecheckNs = 100'000'000;

  Impl(std::size_t files, std::size_t largestFile)
      : slots_(files > 0 ? files : 1), largestFile_(static_cast<std::int64_t>(largestFile)) {}
  ~Impl() {
    if (notify_ >= 0) ::close(notify_);
  }
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  template <typename Use>
  bool With(const std::string& path, Use use) {
    std::lock_guard lock(mutex_);
    DrainNotices();
    Slot* slot = Find(path);
    if (!slot) {
      Remember(path);
      return false;
    }
    const std::int64_t now = MonotonicNs();
    if (slot->held && slot->wd >= 0 && now - slot->checkedAt < kRecheckNs) {
      slot->lastUse = ++uses_;
      use(slot->bytes.data(), slot->bytes.size());
      return true;
    }
    Identity id;
    if (!IdentityOf(slot->mapped, id) || !(id == slot->id)) {
      Remember(path);
      return false;
    }
    slot->lastUse = ++uses_;
    slot->checkedAt = now;
    if (!slot->held) {
      // Watched before it is read: a change from here on leaves a notice.
      slot->wd = Watch(slot->mapped);
      if (!ReadWhole(slot->mapped, id, slot->bytes)) {
        Remember(path);
        return false;
      }
      slot->held = slot->wd >= 0 || !Racy(id);
    }
    use(slot->bytes.data(), slot->bytes.size());
    if (!slot->held) slot->bytes.clear();
    return true;
  }

 private:
  using Identity = FileIdentity;
  struct Slot {
    std::string path;     // as the store names it
    std::string mapped;   // the file on disk
    Identity id;
    std::string bytes;
    bool held = false;
    int wd = -1;          // the watch of its folder
    std::int64_t checkedAt = 0;
    std::uint64_t lastUse = 0;
  };

  static std::int64_t MonotonicNs() {
    struct timespec ts;
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
  }
  static bool IdentityOf(const std::string& mapped, Identity& id) {
    const std::optional<FileIdentity> found = FileIdentityOf(mapped);
    if (found) id = *found;
    return found.has_value();
  }
  static bool Racy(const Identity& id) { return ChangedWithin(id, kRacyNs); }
  // The whole file, when it is still the file the identity describes.
  bool ReadWhole(const std::string& mapped, const Identity& id, std::string& bytes) const {
    bytes.clear();
    if (id.size > largestFile_) return false;
    auto read = ReadFileBytes(mapped, static_cast<std::uint64_t>(largestFile_));
    Identity after;
    if (!read || static_cast<std::int64_t>(read->size()) != id.size || !IdentityOf(mapped, after) || !(after == id)) {
      return false;
    }
    bytes = std::move(*read);
    return true;
  }
  static std::string_view FolderOf(std::string_view mapped) {
    const std::size_t slash = mapped.rfind('/');
    return slash == std::string_view::npos ? std::string_view(".") : mapped.substr(0, slash + 1);
  }
  static std::string_view NameOf(std::string_view mapped) {
    const std::size_t slash = mapped.rfind('/');
    return slash == std::string_view::npos ? mapped : mapped.substr(slash + 1);
  }

  // A watch of the file's folder, -1 when there can be none.
  int Watch(const std::string& mapped) {
    if (notify_ == -2) notify_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (notify_ < 0) return -1;
    const std::string folder(FolderOf(mapped));
    return ::inotify_add_watch(notify_, folder.c_str(),
                               IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MOVED_FROM |
                                   IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF);
  }
  // Drops every held file that a pending notice concerns (all of them when notices were lost).
  void DrainNotices() {
    if (notify_ < 0) return;
    alignas(struct inotify_event) char buffer[4096];
    for (;;) {
      const ssize_t got = ::read(notify_, buffer, sizeof buffer);
      if (got <= 0) return;   // none pending (EAGAIN), or the instance failed: checked by stat then
      for (ssize_t at = 0; at < got;) {
        const auto* e = reinterpret_cast<const struct inotify_event*>(buffer + at);
        at += static_cast<ssize_t>(sizeof(struct inotify_event) + e->len);
        for (Slot& s : slots_) {
          if (s.path.empty()) continue;
          const bool all = (e->mask & IN_Q_OVERFLOW) != 0;
          const bool folder = s.wd == e->wd && (e->len == 0 || NameOf(s.mapped) == std::string_view(e->name));
          if (all || folder) Drop(s);
        }
      }
    }
  }
  void Drop(Slot& s) {
    const int wd = s.wd;
    s = Slot{};
    if (wd < 0) return;
    for (const Slot& other : slots_) {
      if (other.wd == wd) return;
    }
    ::inotify_rm_watch(notify_, wd);
  }
  Slot* Find(const std::string& path) {
    for (Slot& s : slots_) {
      if (!s.path.empty() && s.path == path) return &s;
    }
    return nullptr;
  }
  // Starts following path again (in the slot used longest ago), when the name the store
  // builds is the file's own name on disk: a name found in another case could come to name
  // another file once one in the exact case appears.
  void Remember(const std::string& path) {
    Slot* slot = Find(path);
    if (!slot) {
      slot = &slots_[0];
      for (Slot& s : slots_) {
        if (s.lastUse < slot->lastUse) slot = &s;
      }
    }
    Drop(*slot);
    std::string mapped = MapPath(path);
    Identity id;
    if (mapped != SlashPath(path) || !IdentityOf(mapped, id)) return;
    slot->path = path;
    slot->mapped = std::move(mapped);
    slot->id = id;
    slot->lastUse = ++uses_;
  }

  std::mutex mutex_;
  std::vector<Slot> slots_;
  const std::int64_t largestFile_;
  std::uint64_t uses_ = 0;
  int notify_ = -2;   // the inotify instance; -2 until first needed, -1 when there is none
};

FileCache::FileCache(std::size_t files, std::size_t largestFile) : impl_(std::make_unique<Impl>(files, largestFile)) {}

FileCache::~FileCache() = default;

bool FileCache::WithBytes(const std::string& path, void (*use)(void*, const char*, std::size_t), void* context) {
  return impl_->With(path, [&](const char* bytes, std::size_t size) { use(context, bytes, size); });
}

}  // namespace plat
