// Stands in for the platform's global hot keys (RegisterHotKey, UnregisterHotKey, WM_HOTKEY) and
// the global atom table (GlobalAddAtom, GlobalDeleteAtom) their identifiers come from.
//
// On an X server a hot key is a grab of its key on the root window (with NumLock and CapsLock
// too); a press reaches the holder as WM_HOTKEY, and a combination another client grabbed first
// is refused. Without an X server (offscreen) there is no grab: registration fails unless a test
// switches the table on and reports presses itself.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/wintypes.h"

namespace plat {

using ATOM = std::uint16_t;
enum : UINT { WM_HOTKEY = 0x0312 };
enum : UINT { MOD_ALT = 0x1, MOD_CONTROL = 0x2, MOD_SHIFT = 0x4, MOD_WIN = 0x8 };

// Atoms of this process: 0xC000 upwards, one per name (without ASCII case), counted; 0 for an
// empty name or a full table.
ATOM GlobalAddAtom(std::string_view name);
// Drops one count; false when there is no such atom.
bool GlobalDeleteAtom(ATOM atom);

// Whether key combinations can be grabbed (an X server, or a test's switch).
bool GlobalHotKeysAvailable();
// False when the desktop offers no hot keys, the combination is taken, or the window is gone.
bool RegisterHotKey(HWND hwnd, int id, UINT modifiers, UINT vk);
bool UnregisterHotKey(HWND hwnd, int id);

// A grabbed combination was pressed: WM_HOTKEY (WPARAM the id, LPARAM modifiers | vk << 16) is
// posted to the window that holds exactly these modifiers and key. False when nobody does.
bool HotKeyPressed(UINT modifiers, UINT vk);

// Tests without an X server switch the table on; switching it off releases every key.
void SetGlobalHotKeysAvailable(bool available);

}  // namespace plat
