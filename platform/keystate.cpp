#include "platform/keystate.h"

#include <atomic>
#include <mutex>

#include "platform/vkeys.h"

namespace plat {
namespace {

std::mutex& OverrideMutex() {
  static std::mutex m;
  return m;
}
std::function<bool(int)>& Override() {
  static std::function<bool(int)> f;
  return f;
}
// Keyboards start with Num Lock on; key events from the GUI keep it current.
std::atomic<bool> numLock{true};
// What the GUI layer saw of each key: -1 nothing (ask Qt), 0 up, 1 down. What it saw wins:
// Qt's own idea of the modifiers lags behind synthesised input.
std::atomic<int> seen[256];
struct SeenInit {
  SeenInit() {
    for (auto& k : seen) k = -1;
  }
} seenInit;

// A key was seen since the last ForgetKeysDown: every window that a modal one blocks or frees
// forgets, and most find nothing to forget.
std::atomic<bool> anySeen{false};

std::atomic<KeyQuery> liveQuery{nullptr};

}  // namespace

bool IsKeyDown(int vk) {
  {
    std::lock_guard lock(OverrideMutex());
    if (Override()) return Override()(vk);
  }
  if (vk >= 0 && vk < 256 && seen[vk].load() >= 0) return seen[vk].load() == 1;
  KeyQuery query = liveQuery.load();
  return query ? query(vk) : false;
}

bool IsNumLockOn() {
  {
    std::lock_guard lock(OverrideMutex());
    if (Override()) return Override()(VK_NUMLOCK);
  }
  return numLock.load();
}

bool IsCapsLockOn() {
  {
    std::lock_guard lock(OverrideMutex());
    if (Override()) return Override()(VK_CAPITAL);
  }
  KeyQuery query = liveQuery.load();
  return query ? query(VK_CAPITAL) : false;
}

void SetNumLockState(bool on) { numLock = on; }

void SetKeySeenDown(int vk, bool down) {
  if (vk >= 0 && vk < 256) {
    seen[vk] = down ? 1 : 0;
    anySeen = true;
  }
}

void ForgetKeysDown() {
  if (!anySeen.exchange(false)) return;
  for (auto& k : seen) k = -1;
}

void LetGoKeysSeenDown() {
  if (!anySeen.load()) return;
  for (auto& k : seen)
    if (k.load() == 1) k = 0;
}

void SetLiveKeyQuery(KeyQuery query) { liveQuery = query; }

void SetKeyStateOverride(std::function<bool(int)> isDown) {
  std::lock_guard lock(OverrideMutex());
  Override() = std::move(isDown);
}

}  // namespace plat
