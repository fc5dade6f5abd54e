#include "analysis/trading/trade_help.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include "analysis/core/user_settings.h"
#include "analysis/shell/info_menus.h"
#include "platform/profile.h"

namespace zenterm {

bool OpenAddressQuietly(const std::string& url) {
  if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) return false;
  QProcess launcher;
  launcher.setProgram(QStringLiteral("xdg-open"));
  launcher.setArguments({QString::fromStdString(url)});
  launcher.setStandardOutputFile(QProcess::nullDevice());
  launcher.setStandardErrorFile(QProcess::nullDevice());
  return launcher.startDetached();
}


std::string TradeHelpPage() {
  return plat::IniGetString(ProgramFile("..\\CFG\\SETTING.INI"), "Help", "TradeHelpPage",
                            ReadHelpAddresses().webServer + "/helponline/trade.htm");
}

}  // namespace zenterm
