#include "platform/keystate.h"

#include <QGuiApplication>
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

}  // namespace

bool IsKeyDown(int vk) {
  {
    std::lock_guard lock(OverrideMutex());
    if (Override()) return Override()(vk);
  }
  if (vk >= 0 && vk < 256 && seen[vk].load() >= 0) return seen[vk].load() == 1;
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
  switch (vk) {
    case VK_CONTROL: case VK_LCONTROL: case VK_RCONTROL:
      return QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier;
    case VK_SHIFT: case VK_LSHIFT: case VK_RSHIFT:
      return QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier;
    case VK_MENU: case VK_LMENU: case VK_RMENU:
      return QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier;
    case VK_LBUTTON:
      return QGuiApplication::mouseButtons() & Qt::LeftButton;
    case VK_RBUTTON:
      return QGuiApplication::mouseButtons() & Qt::RightButton;
    case VK_MBUTTON:
      return QGuiApplication::mouseButtons() & Qt::MiddleButton;
    default:
      return false;
  }
}

bool IsNumLockOn() {
  {
    std::lock_guard lock(OverrideMutex());
    if (Override()) return Override()(VK_NUMLOCK);
  }
  return numLock.load();
}

void SetNumLockState(bool on) { numLock = on; }

void SetKeySeenDown(int vk, bool down) {
  if (vk >= 0 && vk < 256) seen[vk] = down ? 1 : 0;
}

void ForgetKeysDown() {
  for (auto& k : seen) k = -1;
}

void SetKeyStateOverride(std::function<bool(int)> isDown) {
  std::lock_guard lock(OverrideMutex());
  Override() = std::move(isDown);
}

}  // namespace plat
