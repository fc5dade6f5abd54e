// The online help document of the trading features: one deployment setting beside the program's
// help server; the pages add their anchors ("stoporder", "position", "conditionorder").
#pragma once

#include <string>

namespace zenterm {

// ..\CFG\SETTING.INI [Help] TradeHelpPage, by default the help server's "/helponline/trade.htm".
std::string TradeHelpPage();

// Opens a web address in the desktop's browser through the desktop's launcher, its output
// discarded: some addresses carry the user's password and must never reach a log. False when
// no launcher starts.
bool OpenAddressQuietly(const std::string& url);

}  // namespace zenterm
