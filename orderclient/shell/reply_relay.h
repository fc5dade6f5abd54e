// The trade link's replies that the login side waits for, handed over on the main thread: the
// login reply to the data module, the settlement statement collected for the initialisation
// window, the end of each reply of the initial chain as WM_INITSTEP, a refused step to the
// initialisation window, and the answer to a password change to the open change window. The
// program wires it to the trade link until the engine's receive path does this itself.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "orderclient/comm/client_links.h"
#include "orderclient/shell/shell_engine.h"
#include "platform/messages.h"

namespace corvord {

class ShellReplyRelay : public plat::MessageWindow {
 public:
  ShellReplyRelay();
  ~ShellReplyRelay() override;
  // The engine the replies go to; set before the first link is wired.
  void Attach(TDM& dm, TdmShellEngine& engine);
  // Takes the trade link's packages (its threads hand them here).
  void Wire(TCommClientE& link);
  // One package from any thread, handled on the main thread; the relay owns it.
  void Receive(TISO8583Package* pkg);

  StatementText Statement() const { return statement_; }
  // A refused step of the initial chain (the server's text); the initialisation window's.
  std::function<void(const std::string& text)> OnStepFailed;
  // A refused login's text, for the login window's status bar.
  std::function<void(const std::string& text)> OnLoginText;

  plat::LRESULT WndProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) override;

 private:
  static bool Take(void* self, TISO8583Package* pkg, TCommCorvane* link);
  void Dispatch(const TISO8583Package& pkg);

  TDM* dm_ = nullptr;
  TdmShellEngine* engine_ = nullptr;
  std::mutex mu_;
  std::vector<TISO8583Package*> queue_;
  StatementText statement_;
  bool statementStarted_ = false;
};

}  // namespace corvord
