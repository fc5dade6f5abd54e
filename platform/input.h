// Stands in for the platform's mouse and keyboard services: cursors, the cursor position, mouse
// capture, leave and hover tracking, synthesised input (keybd_event) and the virtual-key mapping.
#pragma once

#include <QtCore/qnamespace.h>

#include <cstdint>
#include <string_view>

#include "platform/gdi.h"
#include "platform/wintypes.h"

class QKeyEvent;
class QWidget;

namespace plat {

// Cursors. Standard cursors are shared and never destroyed.
class Cursor;
using HCURSOR = Cursor*;
enum : std::uintptr_t {
  IDC_ARROW = 32512, IDC_IBEAM = 32513, IDC_WAIT = 32514, IDC_CROSS = 32515, IDC_UPARROW = 32516,
  IDC_SIZENWSE = 32642, IDC_SIZENESW = 32643, IDC_SIZEWE = 32644, IDC_SIZENS = 32645, IDC_SIZEALL = 32646,
  IDC_NO = 32648, IDC_HAND = 32649, IDC_APPSTARTING = 32650, IDC_HELP = 32651,
};
HCURSOR LoadCursor(std::uintptr_t standardId);
// A cursor from a .cur, .ico or picture file (the hot spot of a .cur is kept); null when unreadable.
HCURSOR LoadCursorFromFile(std::string_view path);
bool DestroyCursor(HCURSOR cursor);
// Sets the pointer shape over the window that has the mouse (the one asked with WM_SETCURSOR, or
// the capture window); returns the previous shape.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
bool GetCursorPos(POINT& point);
bool SetCursorPos(int x, int y);

// Mouse capture: while set, mouse input goes to that window. Changing it sends
// WM_CAPTURECHANGED to the window that loses it (LPARAM the new one).
HWND SetCapture(HWND hwnd);
bool ReleaseCapture();
HWND GetCapture();

// WM_MOUSELEAVE once the mouse leaves the window, WM_MOUSEHOVER once it rests over it.
enum : DWORD { TME_HOVER = 0x1, TME_LEAVE = 0x2, TME_QUERY = 0x40000000, TME_CANCEL = 0x80000000 };
constexpr DWORD HOVER_DEFAULT = 0xFFFFFFFF;
struct TRACKMOUSEEVENT {
  DWORD cbSize = sizeof(TRACKMOUSEEVENT);
  DWORD dwFlags = 0;
  HWND hwndTrack = 0;
  DWORD dwHoverTime = HOVER_DEFAULT;
};
bool TrackMouseEvent(TRACKMOUSEEVENT& track);

// Synthesised input into the program's own windows. It takes the way of real input: Qt events,
// the application-wide pre-dispatch hook, the window procedure (or the Qt widget). An open menu,
// the menu bar and a drop-down or completer list take their input themselves: the hook never sees it.
// Mouse: message is WM_MOUSEMOVE, WM_[LRM]BUTTON{DOWN,UP,DBLCLK} or WM_MOUSEWHEEL (wheel steps
// in the high word of keys); x, y are client coordinates; keys the MK_ flags held.
bool SendMouseInput(HWND hwnd, UINT message, int x, int y, WPARAM keys = 0);
// A key going down or up in the window (0: the open popup, else the focus window). Shift, Ctrl and Alt sent this way stay
// down for the keys that follow, as on a keyboard.
bool SendKeyInput(HWND hwnd, int vk, bool down);
enum : DWORD { KEYEVENTF_EXTENDEDKEY = 0x1, KEYEVENTF_KEYUP = 0x2 };
// Types a key into the open popup, else the focus window.
void keybd_event(BYTE vk, BYTE scan, DWORD flags, std::uintptr_t extraInfo);
// The Qt modifiers of the Shift, Ctrl and Alt keys the key state holds down, for the key and
// mouse events the program makes itself.
Qt::KeyboardModifiers KeyboardModifiers();

namespace detail {
// The virtual-key code of a Qt key event (0 when it has none).
int VirtualKeyOf(const QKeyEvent& event);
// LPARAM of a key message: repeat count 1, scan code, extended, context and transition bits.
LPARAM KeyLParam(const QKeyEvent& event, int vk, bool down);
// The MK_ flags for Qt's buttons and modifiers.
WPARAM MouseKeyFlags(unsigned buttons, unsigned modifiers);
// Watches the application's input: key state, Num Lock, and the pre-dispatch hook for input
// that reaches plain Qt widgets. Installed once by the first window or input call.
void EnsureInputFilter();
// The window whose cursor SetCursor changes.
void SetCursorTarget(QWidget* widget);
QWidget* CaptureWidget();
}  // namespace detail

}  // namespace plat
