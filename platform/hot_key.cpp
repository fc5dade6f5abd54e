#include "platform/hot_key.h"

#include <map>
#include <mutex>
#include <string>
#include <tuple>

#include "platform/messages.h"
#include "platform/text.h"

namespace plat {
namespace {

struct Atom {
  std::string name;   // ASCII-lowered
  int count = 0;
};

struct Key {
  HWND hwnd = 0;
  int id = 0;
};

struct Table {
  std::mutex lock;
  std::map<ATOM, Atom> atoms;
  std::map<std::pair<UINT, UINT>, Key> keys;   // (modifiers, vk) -> holder
  bool available = false;
};

Table& T() {
  static Table t;
  return t;
}

constexpr UINT kModifierMask = MOD_ALT | MOD_CONTROL | MOD_SHIFT | MOD_WIN;

}  // namespace

ATOM GlobalAddAtom(std::string_view name) {
  if (name.empty()) return 0;
  std::string key = AsciiLower(std::string(name));
  std::lock_guard g(T().lock);
  ATOM next = 0xC000;
  for (auto& [atom, a] : T().atoms) {
    if (a.name == key) {
      ++a.count;
      return atom;
    }
    if (atom == next) ++next;
  }
  if (next == 0) return 0;   // wrapped: every value taken
  T().atoms[next] = Atom{key, 1};
  return next;
}

bool GlobalDeleteAtom(ATOM atom) {
  std::lock_guard g(T().lock);
  auto it = T().atoms.find(atom);
  if (it == T().atoms.end()) return false;
  if (--it->second.count == 0) T().atoms.erase(it);
  return true;
}

bool GlobalHotKeysAvailable() {
  std::lock_guard g(T().lock);
  return T().available;
}

void SetGlobalHotKeysAvailable(bool available) {
  std::lock_guard g(T().lock);
  T().available = available;
  if (!available) T().keys.clear();
}

bool RegisterHotKey(HWND hwnd, int id, UINT modifiers, UINT vk) {
  if (!IsWindow(hwnd)) return false;
  std::lock_guard g(T().lock);
  if (!T().available) return false;
  auto combo = std::make_pair(modifiers & kModifierMask, vk);
  auto it = T().keys.find(combo);
  if (it != T().keys.end() && IsWindow(it->second.hwnd)) return false;
  for (auto k = T().keys.begin(); k != T().keys.end(); ++k)
    if (k->second.hwnd == hwnd && k->second.id == id) {
      T().keys.erase(k);
      break;
    }
  T().keys[combo] = Key{hwnd, id};
  return true;
}

bool UnregisterHotKey(HWND hwnd, int id) {
  std::lock_guard g(T().lock);
  for (auto k = T().keys.begin(); k != T().keys.end(); ++k)
    if (k->second.hwnd == hwnd && k->second.id == id) {
      T().keys.erase(k);
      return true;
    }
  return false;
}

bool HotKeyPressed(UINT modifiers, UINT vk) {
  Key holder;
  {
    std::lock_guard g(T().lock);
    auto it = T().keys.find({modifiers & kModifierMask, vk});
    if (it == T().keys.end()) return false;
    holder = it->second;
  }
  LPARAM l = MAKELPARAM(static_cast<std::uint16_t>(modifiers & kModifierMask), static_cast<std::uint16_t>(vk));
  return PostMessage(holder.hwnd, WM_HOTKEY, static_cast<WPARAM>(holder.id), l);
}

}  // namespace plat
