// The box the real main window shows for SessionHost::CenteredMessageBox; its dialogs ask the
// same box.
#pragma once

#include <string_view>

#include "onlinetrade/protocol/session_model.h"
#include "platform/wintypes.h"

namespace deltrex {

// The standard message box over the main window (Qt centres a box over its owner); the caption
// follows the type ("警告", "信息", "错误").
int CenteredMessageBox(plat::HWND mainWindow, std::string_view text, BoxType type, unsigned buttons);

}  // namespace deltrex
