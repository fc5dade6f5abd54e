/*
 * Keeps two process-wide maps under one mutex: counted names with their numbers, and key
 * combinations with the window and id that hold them. Registering a combination on an X server
 * first grabs its key codes, then records the grab, and a native event filter compares later key
 * presses with those records. A match goes through the same function tests use to report a press,
 * which posts the message to the holder. The helpers ending in Locked rely on the caller holding
 * the mutex.
 */
#include "platform/hot_key.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <vector>
#include <xcb/xcb.h>

#include "platform/input_internal.h"
#include "platform/messages.h"
#include "platform/text.h"
#include "platform/vkeys.h"

namespace plat {
namespace {

// Counts the adds not yet matched by a delete; the entry is erased when the count reaches zero.
struct Atom {
  std::string name;   // ASCII-lowered
  int count = 0;
};

// What the X server holds for us: the key's codes grabbed on the root window with these modifiers
// (each also with NumLock and CapsLock, which must not hide the key).
struct XGrab {
  std::vector<xcb_keycode_t> keycodes;
  std::uint16_t mods = 0;
};

// The grab is empty for a combination registered without an X server; the event filter skips such
// a key and releasing it does nothing.
struct Key {
  HWND hwnd = 0;
  int id = 0;
  std::optional<XGrab> grab;
};

struct Table {
  // Not recursive: code holding it must not call the public functions below that lock it again.
  std::mutex lock;
  std::map<ATOM, Atom> atoms;
  std::map<std::pair<UINT, UINT>, Key> keys;   // (modifiers, vk) -> holder
  bool available = false;
  bool filterInstalled = false;
};

Table& T() {
  static Table t;
  return t;
}

// Other flag bits are dropped before a lookup, so they cannot make two entries out of one
// combination.
constexpr UINT kModifierMask = MOD_ALT | MOD_CONTROL | MOD_SHIFT | MOD_WIN;
constexpr std::uint32_t kNumLockSym = 0xff7f;

// The X connection when the program runs on an X server; null elsewhere (offscreen, no application).
xcb_connection_t* XConnection() {
  // The cast gives null both without an application and for one that has no GUI.
  auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  if (!app) return nullptr;
  auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
  return x11 ? x11->connection() : nullptr;
}

// Takes the first screen's root window.
xcb_window_t RootWindow(xcb_connection_t* c) {
  return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

// Alt and Win are taken to be Mod1 and Mod4, the usual X layout; unlike NumLock they are not
// looked up in the server's modifier map.
std::uint16_t XModifiers(UINT modifiers) {
  std::uint16_t m = 0;
  if (modifiers & MOD_SHIFT) m |= XCB_MOD_MASK_SHIFT;
  if (modifiers & MOD_CONTROL) m |= XCB_MOD_MASK_CONTROL;
  if (modifiers & MOD_ALT) m |= XCB_MOD_MASK_1;
  if (modifiers & MOD_WIN) m |= XCB_MOD_MASK_4;
  return m;
}

// The key symbols a virtual key stands for; empty for a key we do not grab.
std::vector<std::uint32_t> KeySyms(UINT vk) {
  // Latin key symbols equal their ASCII codes. A letter gives both cases, 0x61 and 0x41 for 'A',
  // so its key is found whichever the keyboard map lists.
  if (vk >= 'A' && vk <= 'Z') return {vk - 'A' + 'a', vk};
  if (vk >= '0' && vk <= '9') return {vk};
  // Function key symbols are consecutive from F1 at 0xffbe, so F5 gives 0xffc2.
  if (vk >= VK_F1 && vk < VK_F1 + 24) return {0xffbe + (vk - VK_F1)};
  if (vk == VK_SPACE) return {0x20};
  return {};
}

// Every key code whose mapping carries one of the symbols.
std::vector<xcb_keycode_t> KeyCodes(xcb_connection_t* c, const std::vector<std::uint32_t>& syms) {
  std::vector<xcb_keycode_t> codes;
  const xcb_setup_t* setup = xcb_get_setup(c);
  int first = setup->min_keycode, count = setup->max_keycode - setup->min_keycode + 1;
  auto* reply = xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, first, count), nullptr);
  if (!reply) return codes;
  const xcb_keysym_t* map = xcb_get_keyboard_mapping_keysyms(reply);
  // The reply is one flat array with this many symbols per key code: with 7 per code, symbol 1 of
  // the fourth code is at 3 * 7 + 1 = 22.
  int per = reply->keysyms_per_keycode;
  for (int k = 0; k < count; ++k)
    for (int i = 0; i < per; ++i) {
      bool match = false;
      for (auto s : syms) match = match || map[k * per + i] == s;
      if (match) {
        codes.push_back(static_cast<xcb_keycode_t>(first + k));
        // Lists a code once even if several of its symbols match.
        break;
      }
    }
  std::free(reply);
  return codes;
}

// The modifier bit NumLock is on in this keyboard (Mod2 on common maps).
std::uint16_t NumLockMask(xcb_connection_t* c) {
  std::vector<xcb_keycode_t> numLock = KeyCodes(c, {kNumLockSym});
  std::uint16_t mask = 0;
  auto* reply = xcb_get_modifier_mapping_reply(c, xcb_get_modifier_mapping(c), nullptr);
  if (!reply) return XCB_MOD_MASK_2;
  const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(reply);
  int per = reply->keycodes_per_modifier;
  // The eight rows are Shift, Lock, Control and Mod1 to Mod5, so row m stands for bit m: NumLock
  // found in row 4 gives 0x10, which is Mod2.
  for (int m = 0; m < 8; ++m)
    for (int i = 0; i < per; ++i)
      for (auto k : numLock)
        if (codes[m * per + i] == k) mask = static_cast<std::uint16_t>(1u << m);
  std::free(reply);
  // With NumLock on no modifier, Mod2 is assumed, as when the server gives no reply.
  return mask ? mask : static_cast<std::uint16_t>(XCB_MOD_MASK_2);
}

// X matches a grab's modifiers exactly, so each lock state needs a grab of its own. Control (0x04)
// with NumLock on 0x10 gives 0x04, 0x14, 0x06 and 0x16.
std::vector<std::uint16_t> LockVariants(xcb_connection_t* c, std::uint16_t mods) {
  std::uint16_t num = NumLockMask(c);
  return {mods, static_cast<std::uint16_t>(mods | num), static_cast<std::uint16_t>(mods | XCB_MOD_MASK_LOCK),
          static_cast<std::uint16_t>(mods | num | XCB_MOD_MASK_LOCK)};
}

void Ungrab(xcb_connection_t* c, const XGrab& grab) {
  xcb_window_t root = RootWindow(c);
  for (auto code : grab.keycodes)
    for (auto m : LockVariants(c, grab.mods)) xcb_ungrab_key(c, code, root, m);
  // Requests without a reply wait in the client's buffer; the flush sends the release now.
  xcb_flush(c);
}

// Grabs the key on the root window; nothing stays grabbed when another client holds any part of it.
std::optional<XGrab> Grab(xcb_connection_t* c, UINT modifiers, UINT vk) {
  XGrab grab;
  grab.keycodes = KeyCodes(c, KeySyms(vk));
  grab.mods = XModifiers(modifiers);
  // Reached for a virtual key KeySyms does not know and for one this keyboard lacks.
  if (grab.keycodes.empty()) return std::nullopt;
  xcb_window_t root = RootWindow(c);
  std::vector<xcb_void_cookie_t> cookies;
  for (auto code : grab.keycodes)
    for (auto m : LockVariants(c, grab.mods))
      cookies.push_back(xcb_grab_key_checked(c, 1, root, m, code, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
  bool refused = false;
  // All grabs are sent before the first answer is awaited. Checking goes on after a refusal so
  // that the remaining errors are collected and freed as well.
  for (auto cookie : cookies)
    if (xcb_generic_error_t* error = xcb_request_check(c, cookie)) {
      refused = true;
      std::free(error);
    }
  if (refused) {
    Ungrab(c, grab);   // releases only what this client got
    return std::nullopt;
  }
  return grab;
}

// Turns a key press on a grabbed combination into WM_HOTKEY for its holder.
class XKeyFilter : public QAbstractNativeEventFilter {
 public:
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    // The top bit marks events sent by another client and is masked off before the type is
    // compared.
    if ((event->response_type & 0x7f) != XCB_KEY_PRESS) return false;
    auto* press = reinterpret_cast<xcb_key_press_event_t*>(event);
    // NumLock and CapsLock are left out of the comparison because the stored modifiers do not
    // contain them.
    constexpr std::uint16_t kRelevant =
        XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;
    // Copied out so that the lock is gone before HotKeyPressed takes it again; calling it from
    // inside the scope would deadlock.
    std::optional<std::pair<UINT, UINT>> combo;
    {
      std::lock_guard g(T().lock);
      for (auto& [c, key] : T().keys) {
        if (!key.grab || key.grab->mods != (press->state & kRelevant)) continue;
        for (auto code : key.grab->keycodes)
          if (code == press->detail) combo = c;
      }
    }
    if (!combo) return false;
    HotKeyPressed(combo->first, combo->second);
    // Consumes the press, so Qt does not handle it as ordinary input.
    return true;
  }
};

void InstallFilterLocked() {
  if (T().filterInstalled) return;
  // Qt does not take ownership of the filter, so it must outlive this call. An application exists
  // here, since RegisterHotKey comes this way only with an X connection.
  static XKeyFilter filter;
  QCoreApplication::instance()->installNativeEventFilter(&filter);
  T().filterInstalled = true;
}

// Gives back the grab but leaves the table entry; the callers erase it afterwards.
void ReleaseLocked(const Key& key) {
  if (!key.grab) return;
  if (xcb_connection_t* c = XConnection()) Ungrab(c, *key.grab);
}

}  // namespace

namespace detail {

bool XServerCapsLockOn() {
  xcb_connection_t* c = XConnection();
  if (!c) return false;
  auto* reply = xcb_query_pointer_reply(c, xcb_query_pointer(c, RootWindow(c)), nullptr);
  if (!reply) return false;
  const bool on = (reply->mask & XCB_MOD_MASK_LOCK) != 0;
  std::free(reply);
  return on;
}

}  // namespace detail

ATOM GlobalAddAtom(std::string_view name) {
  if (name.empty()) return 0;
  std::string key = AsciiLower(std::string(name));
  std::lock_guard g(T().lock);
  // The map is sorted, so this ends at the lowest unused number: with 0xC000, 0xC001 and 0xC003
  // taken it stops at 0xC002. The loop still runs on, as the name may have a higher number.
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
  return T().available || XConnection() != nullptr;
}

void SetGlobalHotKeysAvailable(bool available) {
  std::lock_guard g(T().lock);
  T().available = available;
  if (available) return;
  // The grabs go first, because clearing the map loses the key codes needed to release them.
  for (auto& [combo, key] : T().keys) ReleaseLocked(key);
  T().keys.clear();
}

bool RegisterHotKey(HWND hwnd, int id, UINT modifiers, UINT vk) {
  if (!IsWindow(hwnd)) return false;
  std::lock_guard g(T().lock);
  xcb_connection_t* x = XConnection();
  if (!x && !T().available) return false;
  auto combo = std::make_pair(modifiers & kModifierMask, vk);
  auto it = T().keys.find(combo);
  if (it != T().keys.end()) {
    // A live holder keeps the combination, even when the same window asks for it again.
    if (IsWindow(it->second.hwnd)) return false;
    ReleaseLocked(it->second);   // its window is gone: the key is free again
    T().keys.erase(it);
  }
  // A window's id holds one combination at a time, so its earlier one is released before the new
  // grab.
  for (auto k = T().keys.begin(); k != T().keys.end(); ++k)
    if (k->second.hwnd == hwnd && k->second.id == id) {
      ReleaseLocked(k->second);
      T().keys.erase(k);
      break;
    }
  Key key{hwnd, id, std::nullopt};
  if (x) {
    key.grab = Grab(x, combo.first, vk);
    if (!key.grab) return false;
    InstallFilterLocked();
  }
  T().keys[combo] = std::move(key);
  return true;
}

bool UnregisterHotKey(HWND hwnd, int id) {
  std::lock_guard g(T().lock);
  for (auto k = T().keys.begin(); k != T().keys.end(); ++k)
    if (k->second.hwnd == hwnd && k->second.id == id) {
      ReleaseLocked(k->second);
      T().keys.erase(k);
      return true;
    }
  return false;
}

bool HotKeyPressed(UINT modifiers, UINT vk) {
  // A copy, so that posting happens after the lock is released.
  Key holder;
  {
    std::lock_guard g(T().lock);
    auto it = T().keys.find({modifiers & kModifierMask, vk});
    if (it == T().keys.end()) return false;
    holder = it->second;
  }
  // Control and Alt (3) with 'A' (0x41) give 0x00410003.
  LPARAM l = MAKELPARAM(static_cast<std::uint16_t>(modifiers & kModifierMask), static_cast<std::uint16_t>(vk));
  return PostMessage(holder.hwnd, WM_HOTKEY, static_cast<WPARAM>(holder.id), l);
}

}  // namespace plat
