// Stands in for the platform's MessageBox: one function for every modal box, answerable in tests.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/wintypes.h"

namespace plat {

// Buttons, icons, default button and options, as Windows' flags give them.
enum : unsigned {
  MB_OK = 0x0,
  MB_OKCANCEL = 0x1,
  MB_ABORTRETRYIGNORE = 0x2,
  MB_YESNOCANCEL = 0x3,
  MB_YESNO = 0x4,
  MB_RETRYCANCEL = 0x5,
  MB_ICONHAND = 0x10,
  MB_ICONSTOP = 0x10,
  MB_ICONERROR = 0x10,
  MB_ICONQUESTION = 0x20,
  MB_ICONEXCLAMATION = 0x30,
  MB_ICONWARNING = 0x30,
  MB_ICONASTERISK = 0x40,
  MB_ICONINFORMATION = 0x40,
  MB_DEFBUTTON1 = 0x000,
  MB_DEFBUTTON2 = 0x100,
  MB_DEFBUTTON3 = 0x200,
  MB_APPLMODAL = 0x0000,
  MB_SYSTEMMODAL = 0x1000,
  MB_TASKMODAL = 0x2000,
  MB_SETFOREGROUND = 0x10000,
  MB_TOPMOST = 0x40000,
};

// Results: the button pressed.
enum : int { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };

struct MessageBoxRequest {
  HWND owner = 0;
  std::string text;      // UTF-8, shown as given
  std::string caption;
  unsigned flags = 0;
  bool fromWorkerThread = false;
};

// Shows a modal box and returns the button pressed. From a worker thread the
// box is shown on the GUI thread and the caller waits for the answer.
int MessageBox(HWND owner, std::string_view text, std::string_view caption, unsigned flags);

// The button a box answers with when nobody presses one (Enter on the default button).
int DefaultButtonOf(unsigned flags);

// Tests answer boxes with a responder instead of a window. Returns the previous one.
using MessageBoxResponder = std::function<int(const MessageBoxRequest&)>;
MessageBoxResponder SetMessageBoxResponder(MessageBoxResponder responder);

}  // namespace plat
