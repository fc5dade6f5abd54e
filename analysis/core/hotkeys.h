// The hot-key table of the 82 main-frame commands: defaults, HotKey.ini and key matching.
#pragma once

namespace zenterm {

struct UtilSettings;

constexpr int kHotkeyCommands = 82;

struct HotkeyDefault {
  int command;
  const char* name;   // UTF-8
  const char* keys;   // default key text, "" for none
  int row;            // row in the hot-key dialog
};
// Index k - 1 holds command k.
extern const HotkeyDefault kHotkeyDefaults[kHotkeyCommands];

// Fills the table from [HotKey] h<k> of the user's HotKey.ini, with the defaults for missing keys.
void ReadHotKeys(UtilSettings& settings);
// Writes the table's key texts back to HotKey.ini.
void WriteHotKeys(const UtilSettings& settings);
// The command of the table whose key is vk with the current Ctrl, Shift and Alt state; 0 when none.
int MatchHotKey(const UtilSettings& settings, int vk);

}  // namespace zenterm
