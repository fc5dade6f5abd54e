// Stands in for the platform's notification area (Shell_NotifyIcon): an icon with its tip and
// balloon text, whose mouse events are posted to a window as its callback message.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/wintypes.h"

namespace plat {

class Icon;
using HICON = Icon*;
enum : std::uintptr_t { IDI_APPLICATION = 32512, IDI_ERROR = 32513, IDI_QUESTION = 32514, IDI_WARNING = 32515, IDI_INFORMATION = 32516 };
// A standard icon (shared), or one from an .ico or picture file (null when unreadable).
HICON LoadIcon(std::uintptr_t standardId);
HICON LoadIconFromFile(std::string_view path);
bool DestroyIcon(HICON icon);

enum : DWORD { NIM_ADD = 0, NIM_MODIFY = 1, NIM_DELETE = 2 };
enum : UINT { NIF_MESSAGE = 0x1, NIF_ICON = 0x2, NIF_TIP = 0x4, NIF_INFO = 0x10 };
enum : DWORD { NIIF_NONE = 0, NIIF_INFO = 1, NIIF_WARNING = 2, NIIF_ERROR = 3 };
// Balloon notices of the callback message (LPARAM).
enum : UINT { NIN_BALLOONUSERCLICK = 0x405 };

struct NOTIFYICONDATA {
  HWND hWnd = 0;
  UINT uID = 0;
  UINT uFlags = 0;
  UINT uCallbackMessage = 0;   // posted with WPARAM uID, LPARAM the mouse message
  HICON hIcon = nullptr;
  std::string szTip;           // UTF-8
  std::string szInfo;          // balloon text; shown when given with NIF_INFO
  std::string szInfoTitle;
  UINT uTimeout = 10000;       // ms the balloon stays
  DWORD dwInfoFlags = NIIF_NONE;
};
// Adds, changes or removes the icon of (hWnd, uID). True on success.
bool Shell_NotifyIcon(DWORD message, const NOTIFYICONDATA& data);

// What the icon shows now (the last balloon included), nullopt when there is none.
std::optional<NOTIFYICONDATA> TrayIconState(HWND hwnd, UINT id);
// A click on the icon: the callback messages a click of this kind posts (WM_LBUTTONUP brings
// WM_LBUTTONDOWN and WM_LBUTTONUP, WM_RBUTTONUP likewise, WM_LBUTTONDBLCLK itself). Real clicks
// come this way; tests call it directly. False when there is no such icon.
bool TrayIconClicked(HWND hwnd, UINT id, UINT mouseMessage);

}  // namespace plat
