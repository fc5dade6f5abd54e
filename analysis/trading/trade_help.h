// The online help document of the trading features: one deployment setting beside the program's
// help server; the pages add their anchors ("stoporder", "position", "conditionorder").
#pragma once

#include <string>

namespace zenterm {

// ..\CFG\SETTING.INI [Help] TradeHelpPage, by default the help server's "/helponline/trade.htm".
std::string TradeHelpPage();

}  // namespace zenterm
