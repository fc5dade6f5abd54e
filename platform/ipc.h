// Stands in for the platform's messaging between programs: FindWindow of another program's
// window, WM_COPYDATA, PostMessage to another program's window and GetWindowThreadProcessId.
//
// A process that shares windows serves them on a Unix-domain socket in the user's runtime folder
// ("ipc/<pid>.sock" in a folder of mode 0700): only processes of the same user can reach it, and
// both ends check the other's user and process id (SO_PEERCRED).
//
// A shared window has a second handle, the one other programs use: 1 | slot << 1 | pid << 9
// (slot 0-255 per process). It is odd, which the message layer's own handles never are, names
// its process, and stays below 2^31, so it fits the 32-bit fields and "%u" texts in which the
// programs hand window handles to each other. Every function here takes either form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/wintypes.h"

namespace plat {

using ULONG_PTR = std::uintptr_t;

// What WM_COPYDATA's LPARAM points at; valid only during the call.
struct COPYDATASTRUCT {
  ULONG_PTR dwData = 0;          // the block's id
  DWORD cbData = 0;              // its length
  const void* lpData = nullptr;  // its bytes
  DWORD senderPid = 0;           // the sending process, as the system saw it
};

// Makes a window of this process reachable by the user's other programs and returns the handle
// they use for it (the same value each time). They may send it copy-data blocks and post it the
// messages listed (nothing else: a posted parameter could be taken for a pointer). Sharing it
// again adds to the list. 0 when sharing cannot be set up or 256 live windows are shared.
HWND ShareWindow(HWND local, const std::vector<UINT>& postable = {});
// The window is no longer reachable from other programs (a destroyed one never is).
void UnshareWindow(HWND local);

// A window by class name and/or title (empty matches any): this process's windows first, then
// the shared windows of the user's other programs. 0 when there is none.
HWND FindWindowGlobal(std::string_view className, std::string_view title);
// The process that owns a window (either kind of handle); 0 when there is no such window.
DWORD GetWindowProcessId(HWND hwnd);
bool IsWindowGlobal(HWND hwnd);

// WM_COPYDATA: hands the block to the window synchronously (WPARAM is the sender's window in the
// form the receiver can use; the sender's own window is shared for that) and stores the window
// procedure's result in *reply. While it waits, the caller handles what is sent to its own
// windows, so the receiver may answer with a copy-data block of its own before it returns.
// False when there is no such window or no answer came within timeoutMs.
bool SendCopyData(HWND to, HWND from, ULONG_PTR id, const void* data, std::size_t length, LRESULT* reply = nullptr,
                  int timeoutMs = 10000);
// PostMessage to a window of this or another program; the parameters travel as numbers.
// False when there is no such window or it does not take that message from other programs.
bool PostMessageGlobal(HWND to, UINT msg, WPARAM wParam, LPARAM lParam);

// Stops serving this process's windows and removes its socket.
void StopWindowSharing();

}  // namespace plat
