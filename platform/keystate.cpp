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

}  // namespace

bool IsKeyDown(int vk) {
  {
    std::lock_guard lock(OverrideMutex());
    if (Override()) return Override()(vk);
  }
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

void SetKeyStateOverride(std::function<bool(int)> isDown) {
  std::lock_guard lock(OverrideMutex());
  Override() = std::move(isDown);
}

}  // namespace plat
