// Opening web addresses from the client: the links in the trading messages and the user's web
// page. Only http and https addresses are opened, by the desktop's handler, never through a shell.
#pragma once

#include <string_view>

#include "platform/wintypes.h"

namespace zenterm {

// True for an http or https address without blanks or control characters.
bool IsWebAddress(std::string_view url);
// Opens it; false when it is no web address or the desktop could not open it.
bool OpenWebAddress(std::string_view url);
// A link clicked in the trading messages: too long (above 511 characters) or not openable is
// told in a box owned by owner. The notification's result (1).
int OpenMessageLink(plat::HWND owner, std::string_view url);

}  // namespace zenterm
