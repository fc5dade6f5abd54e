// The key of a command as menu captions and tool-button hints show it.
#pragma once

#include <string>

#include "analysis/core/hotkey_text.h"


namespace zenterm {

struct UtilSettings;

// "CTRL+", "ALT+" and "SHIFT+" as held, then the key's name or its typed characters.
std::string FormatHotkeyCaption(const HotkeyDef& entry);

// The caption text of command 1-82's key from the hot-key table; empty for other numbers.
std::string HotkeyCaptionOf(const UtilSettings& settings, int command);

}  // namespace zenterm
