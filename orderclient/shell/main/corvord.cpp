// Corvord, the futures order terminal. It starts in the order the terminal relies on: the
// application, the data module with Config.ini, the login window (which has the engine create
// and connect the links), the initialisation window after an accepted login, and then the main
// window until it is closed. Leaving the login or the initialisation window without success
// ends the program. The exit code is the main window's: non-zero when its closing failed. The
// trade link's replies go through the data module's receive path; the shell's wiring routes
// what the windows must see.
#include <cstring>
#include <string>
#include <vector>

#include "orderclient/engine/data_module.h"
#include "orderclient/share/shared_ui.h"
#include "orderclient/share/sound_settings.h"
#include "orderclient/shell/app_exceptions.h"
#include "orderclient/share/shared_utils.h"
#include "orderclient/shell/engine_wiring.h"
#include "orderclient/shell/init_data_form.h"
#include "orderclient/shell/login_form.h"
#include "orderclient/shell/main_form.h"
#include "orderclient/shell/main_session.h"
#include "orderclient/shell/program_host.h"
#include "orderclient/shell/shell_ui.h"
#include "platform/app_exceptions.h"
#include "platform/end_session.h"
#include "platform/files.h"
#include "platform/modal_form.h"
#include "platform/msgbox.h"
#include "platform/process.h"

namespace {

using namespace corvord;

class ProgramUpgrades : public UpgradeHost {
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
  plat::Application app(argc, argv);
  std::vector<std::string> args;
  bool askedCheck = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--check-upgrade") == 0) askedCheck = true;
    else args.emplace_back(argv[i]);
  }

  // The sound settings outlive the data module, which plays the exit sound last.
  plat::CriticalSection soundLock;
  TSoundBook sounds(soundLock);
  ProgramHost host;
  ProgramUpgrades upgrades;
  ShellUi ui;
  TDM dm(host, upgrades, ui);
  host.SetDataModule(&dm);
  // The data module's handler goes before the data module does, however the program ends.
  DataModuleExceptions exceptions(dm);
  sounds.LoadSoundParams(dm.DataFolder() + "SoundParam.dat");
  host.SetSounds(&sounds);
  SetMsgBoxSoundPlayer([&sounds](int event) { sounds.PlayEventSound(event, true); });
  QApplication::setApplicationName(QString::fromStdString(dm.Config().Title));
  // The UDP quote receiver, the hidden message window and the links' events, before the login.
  ShellWiring wiring(dm);
  TdmShellEngine& engine = wiring.Engine();
  if (askedCheck) {
    dm.Upgrader().SetTag(1);   // the user's own check
    dm.Upgrader().Run(dm.Upgrader().ReadUrl(1));
  }

  // Until the main window is up, a session's end cancels the login or the initialisation.
  plat::SetEndSessionHandler([](int) { QApplication::closeAllWindows(); });
  {
    TUserLogin_Form login(engine, args);
    auto shown = wiring.Show(login);
    if (ShowModalForm(login) != plat::mrOk) return 0;
  }
  {
    TInitData_Form init(engine);
    auto shown = wiring.Show(init);
    ShowModalForm(init);
  }
  if (!engine.Initialised()) return 0;

  TdmMainEngine mainEngine(dm, engine, [&wiring] { return wiring.AutoEngines() != nullptr; });
  mainEngine.SetReminderCheck([&sounds] { sounds.QueueCheckReminders(); });
  int exitCode = 0;
  {
    MainSession session(dm, wiring, mainEngine, [&exitCode](int code) {
      exitCode = code;
      QCoreApplication::quit();
    }, &sounds);
    session.Window().show();
    session.AnnounceVersion();
    QApplication::setQuitOnLastWindowClosed(true);
    // The desktop ending the session closes the window as 退出 does, without the question.
    plat::SetEndSessionHandler([&session](int) { session.Window().EndSession(); });
    app.exec();
    plat::SetEndSessionHandler([](int) {});
  }
  return exitCode;
}
