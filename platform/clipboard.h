// Stands in for the platform's clipboard (OpenClipboard, SetClipboardData, GetClipboardData) for
// text and bitmaps.
#pragma once

#include <string>
#include <string_view>

#include "platform/gdi.h"

namespace plat {

// UTF-8 text (CF_TEXT holds GBK: convert at the caller's boundary).
bool SetClipboardText(std::string_view utf8);
std::string GetClipboardText();
// A copy of the bitmap's picture; GetClipboardBitmap makes a new bitmap (null when none) that the
// caller deletes.
bool SetClipboardBitmap(HBITMAP bitmap);
HBITMAP GetClipboardBitmap();

}  // namespace plat
