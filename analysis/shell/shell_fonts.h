// Fonts the frame's own painters make for one piece of drawing: Swiss-family fonts of a face and
// height, and the fonts of the current theme (FONT01 to FONT16).
#pragma once

#include <string_view>

#include "platform/gdi.h"
#include "platform/gdi_handles.h"

namespace zenterm {

struct UtilSettings;

// A new font of the caller's: the height as the platform takes it, bold or normal weight, the
// default character set and the Swiss family.
plat::GdiHandle<plat::HFONT> CreateSwissFont(int height, bool bold, std::string_view face);
// The theme's font FONT<number> (1-16).
plat::GdiHandle<plat::HFONT> CreateThemeFont(const UtilSettings& settings, int number);

}  // namespace zenterm
