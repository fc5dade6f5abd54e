// Corvord, the futures order terminal. It starts in the order the terminal relies on: the
// application, the data module with Config.ini, the login window (which has the engine create
// and connect the links), then the initialisation window after an accepted login. Until the
// main window joins it, the program ends cleanly through the data module's shut-down when the
// initialisation finishes or either window is left another way.
#include <QApplication>

#include <cstring>
#include <string>
#include <vector>

#include "orderclient/engine/data_module.h"
#include "orderclient/share/shared_ui.h"
#include "orderclient/share/shared_utils.h"
#include "orderclient/shell/init_data_form.h"
#include "orderclient/shell/login_form.h"
#include "orderclient/shell/reply_relay.h"
#include "platform/files.h"
#include "platform/modal_form.h"
#include "platform/msgbox.h"
#include "platform/process.h"

namespace {

using namespace corvord;

class ProgramHost : public DataModuleHost, public UpgradeHost {
 public:
  explicit ProgramHost(ShellReplyRelay& relay) : relay_(relay) {}
  void WireLink(int kind, TCommClientE& link) override {
    if (kind == kLinkTrade) relay_.Wire(link);
  }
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

 private:
  ShellReplyRelay& relay_;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  std::vector<std::string> args;
  bool askedCheck = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--check-upgrade") == 0) askedCheck = true;
    else args.emplace_back(argv[i]);
  }

  ShellReplyRelay relay;   // outlives the data module's links
  ProgramHost host(relay);
  TDM dm(host, host);
  QApplication::setApplicationName(QString::fromStdString(dm.Config().Title));
  TdmShellEngine::Hooks hooks;
  hooks.statement = [&relay] { return relay.Statement(); };
  TdmShellEngine engine(dm, std::move(hooks));
  relay.Attach(dm, engine);
  if (askedCheck) {
    dm.Upgrader().SetTag(1);   // the user's own check
    dm.Upgrader().Run(dm.Upgrader().ReadUrl(1));
  }

  {
    TUserLogin_Form login(engine, args);
    relay.OnLoginText = [&login](const std::string& text) { login.SetStatusText(text); };
    const int result = ShowModalForm(login);
    relay.OnLoginText = nullptr;
    if (result != plat::mrOk) return 0;
  }
  {
    TInitData_Form init(engine);
    relay.OnStepFailed = [&init](const std::string& text) { init.StepFailed(text); };
    ShowModalForm(init);
    relay.OnStepFailed = nullptr;
  }
  // The main window is not part of this program yet: the session ends here either way.
  return 0;
}
