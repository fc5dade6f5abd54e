// Stands in for the platform's global hot keys (RegisterHotKey, UnregisterHotKey, WM_HOTKEY) and
// the global atom table (GlobalAddAtom, GlobalDeleteAtom) their identifiers come from.
//
// A global hot key needs a desktop that lets a program grab a key combination for itself; none
// of the desktops we run on offers one to us yet, so registration fails there and the program
// goes without the key. The table and the delivery are here so that a desktop service (or a
// test) that reports a pressed combination reaches the window that holds it.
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

// Whether the desktop grabs key combinations for us.
bool GlobalHotKeysAvailable();
// False when the desktop offers no hot keys, the combination is taken, or the window is gone.
bool RegisterHotKey(HWND hwnd, int id, UINT modifiers, UINT vk);
bool UnregisterHotKey(HWND hwnd, int id);

// A grabbed combination was pressed: WM_HOTKEY (WPARAM the id, LPARAM modifiers | vk << 16) is
// posted to the window that holds exactly these modifiers and key. False when nobody does.
bool HotKeyPressed(UINT modifiers, UINT vk);

// Tests (and a desktop service once there is one) switch the grab on.
void SetGlobalHotKeysAvailable(bool available);

}  // namespace plat
