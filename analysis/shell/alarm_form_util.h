// Small pieces the alarm windows share.
#pragma once

#include <string_view>

#include "analysis/controls/win_control.h"
#include "platform/gdi.h"
#include "platform/msgwindow.h"

namespace zenterm {

// The extent of a text in the control's font.
inline plat::SIZE TextSizeIn(TWinControl& control, std::string_view text) {
  plat::SIZE size{};
  // The DC is this call's own: the font goes back with it.
  plat::HDC dc = plat::GetDC(control.Handle());
  plat::SelectObject(dc, control.Font().Handle());
  plat::GetTextExtentPoint32(dc, text, size);
  plat::ReleaseDC(control.Handle(), dc);
  return size;
}

}  // namespace zenterm
