/*
 * Reads the trading help address from the deployment settings, building the fallback from the help
 * server's address on each call.
 */
#include "analysis/trading/trade_help.h"

#include "analysis/core/user_settings.h"
#include "analysis/shell/info_menus.h"
#include "platform/profile.h"

namespace zenterm {

std::string TradeHelpPage() {
  return plat::IniGetString(ProgramFile("..\\CFG\\SETTING.INI"), "Help", "TradeHelpPage",
                            ReadHelpAddresses().webServer + "/helponline/trade.htm");
}

}  // namespace zenterm
