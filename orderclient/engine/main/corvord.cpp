// Corvord, the futures order terminal. It starts in the order the terminal relies on: the
// application, the data module with Config.ini, then (as they land) the UDP quote receiver, the
// hidden message window, the login window and the main window. Until the windows join it runs
// the upgrade check when asked (--check-upgrade, or StartUpData when the login would open) and
// ends cleanly through the data module's shut-down.
#include <QApplication>

#include <cstring>
#include <string>

#include "orderclient/engine/data_module.h"
#include "orderclient/share/shared_ui.h"
#include "orderclient/share/shared_utils.h"
#include "platform/files.h"
#include "platform/msgbox.h"
#include "platform/process.h"

namespace {

using namespace corvord;

class ProgramHost : public DataModuleHost, public UpgradeHost {
 public:
  bool AskBeginUpgrade(const std::string& caption, const std::string& text) override {
    return plat::MessageBox(0, text, caption, plat::MB_OKCANCEL | plat::MB_ICONINFORMATION) == plat::IDOK;
  }
  bool CloseOtherInstances(const std::string& question) override {
    return KillOtherInstances(
        GetExeName(), question,
        [](void*, std::string_view q) { return MsgBox(q, 1, kMsgWarning) == plat::IDOK; }, nullptr);
  }
  void Message(const std::string& text, int kind) override { MsgBox(text, 0, kind); }
  // The installer beside the program takes the checked update; the update itself is never run.
  void InstallUpdate(const std::string& stagedFile) override {
    std::string error;
    if (plat::StartProcess("CorvordSetup", {stagedFile}, plat::ProgramDir(), true, &error) > 0) return;
    MsgBox("新版本已下载到" + stagedFile + "，未找到安装程序，请手动安装！", 0, kMsgWarning);
  }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  bool askedCheck = false;
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--check-upgrade") == 0) askedCheck = true;

  ProgramHost host;
  TDM dm(host, host);
  // The windows' own link events join when the windows do; the data module's part is here now.
  LinkEvents windowEvents;
  TradingDataLinkEvents linkEvents(dm, windowEvents);
  dm.SetLinkEvents(&linkEvents);
  QApplication::setApplicationName(QString::fromStdString(dm.Config().Title));
  // The login window starts the automatic check when it opens; the user's check marks Tag 1.
  if (askedCheck || dm.Config().StartUpData) {
    if (askedCheck) dm.Upgrader().SetTag(1);
    dm.Upgrader().Run(dm.Upgrader().ReadUrl(1));
  }
  dm.SetLinkEvents(nullptr);
  return 0;
}
