// The private window messages by which the data module tells the login, initialisation, link
// state and message windows what happened. They go by PostMessage to the windows registered in
// the data module; a window that does not exist (handle 0) gets nothing.
#pragma once

#include "platform/wintypes.h"

namespace corvord {

// A reply of the initial chain ended (its last package or an empty one), posted only until the
// initialisation finished. WPARAM: the reply's group; LPARAM: its protocol; (0, 0): the login
// time-out gave up waiting.
inline constexpr plat::UINT WM_INITSTEP = 0x46E;
// WPARAM: 1 accepted, 0 refused or unanswered, 2 refused and a new password is wanted; LPARAM: 1.
inline constexpr plat::UINT WM_LOGINRESULT = 0x473;
// WPARAM: the command code of the failed reply or notice, or 1 for the login's date question;
// LPARAM: a heap copy of its text that the receiver takes (TakeRequestFailedText), or 0.
inline constexpr plat::UINT WM_REQUESTFAILED = 0x474;
// WPARAM: 1 up, 0 down; LPARAM: the link (0 trade, 1 quote, 2 depth, 255 one that does not count).
inline constexpr plat::UINT WM_LINKSTATE = 0x4C8;

// The windows that receive them; each is 0 while its window does not exist.
struct EngineWindows {
  plat::HWND Login = 0;     // WM_LOGINRESULT
  plat::HWND Init = 0;      // WM_INITSTEP
  plat::HWND Message = 0;   // WM_REQUESTFAILED (the hidden message window)
  plat::HWND Main = 0;      // WM_LINKSTATE
};

}  // namespace corvord
