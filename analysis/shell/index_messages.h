// WM_INDEX_CHANGED (2125) names a changed indicator to the main window, which hands it on to
// every K-line pane. WParam points to the 16-byte GBK name field. Sent: the sender's own buffer,
// LParam 0. Posted: a heap copy, LParam kIndexNameOwned, freed by the main window once the panes
// have had it (FreePostedIndexName).
#pragma once

#include "platform/wintypes.h"

namespace zenterm {

inline constexpr plat::LPARAM kIndexNameOwned = 1;

// Sends the name (up to 15 bytes) synchronously; the panes see it while the indicator exists.
void SendIndexChanged(plat::HWND mainWindow, const char* name);
// Posts an owned copy of the name; freed at once when the window cannot take it.
void PostIndexChanged(plat::HWND mainWindow, const char* name);
// The main window's part: frees the copy of a posted message.
void FreePostedIndexName(plat::WPARAM wParam, plat::LPARAM lParam);

}  // namespace zenterm
