/*
 * Passes error and warning notices on to the platform's message box. Both boxes stay on top and
 * differ only in their icon.
 */
#include "analysis/shell/core_notice_boxes.h"

#include "platform/msgbox.h"

namespace zenterm {

void CoreNoticeBoxes::ShowError(plat::HWND owner, std::string_view text, std::string_view caption) {
  plat::MessageBox(owner, text, caption, plat::MB_TOPMOST | plat::MB_ICONERROR);
}

void CoreNoticeBoxes::ShowWarning(plat::HWND owner, std::string_view text, std::string_view caption) {
  plat::MessageBox(owner, text, caption, plat::MB_TOPMOST | plat::MB_ICONWARNING);
}

}  // namespace zenterm
