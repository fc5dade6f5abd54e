/*
 * Turns a box type and a button choice into the flags and caption of one plat::MessageBox call and
 * hands back its result.
 */
#include "onlinetrade/widgets/centered_box.h"

#include "platform/msgbox.h"

namespace deltrex {

int CenteredMessageBox(plat::HWND mainWindow, std::string_view text, BoxType type, unsigned buttons) {
  // Anything but kButtonsYesNo gives a single OK button.
  unsigned flags = buttons == kButtonsYesNo ? plat::MB_YESNO : plat::MB_OK;
  const char* caption = "警告";
  if (type == BoxType::Warning) flags |= plat::MB_ICONWARNING;
  if (type == BoxType::Information) flags |= plat::MB_ICONINFORMATION, caption = "信息";
  if (type == BoxType::Error) flags |= plat::MB_ICONERROR, caption = "错误";
  return plat::MessageBox(mainWindow, text, caption, flags);
}

}  // namespace deltrex
