// Stands in for the platform's screen services: system metrics, the work area, the screen's device
// context and grabbing the picture of the desktop or of one of the program's windows.
#pragma once

#include "platform/gdi.h"
#include "platform/wintypes.h"

class QImage;

namespace plat {

enum : int {
  SM_CXSCREEN = 0, SM_CYSCREEN = 1, SM_CXVSCROLL = 2, SM_CYHSCROLL = 3, SM_CYCAPTION = 4, SM_CXBORDER = 5,
  SM_CYBORDER = 6, SM_CXICON = 11, SM_CYICON = 12, SM_CXCURSOR = 13, SM_CYCURSOR = 14, SM_CYMENU = 15,
  SM_CXFULLSCREEN = 16, SM_CYFULLSCREEN = 17, SM_CXDOUBLECLK = 36, SM_CYDOUBLECLK = 37, SM_CXSMICON = 49,
  SM_CYSMICON = 50, SM_CXVIRTUALSCREEN = 78, SM_CYVIRTUALSCREEN = 79,
};
int GetSystemMetrics(int index);
// The primary screen without the panels and task bars.
RECT GetWorkArea();

// The whole primary screen as it shows now. Where the platform does not let a program read the
// screen, the program's own visible windows are composed on the desktop colour instead.
QImage GrabScreen();
// A window of the program with its child windows, as Qt would show it.
QImage GrabWindow(HWND hwnd);

namespace detail {
// GetDC(0): reading it grabs the screen; drawing on it goes nowhere.
HDC CreateScreenDC();
}  // namespace detail

}  // namespace plat
