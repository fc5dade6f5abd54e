// The main window as the program runs it after the initialisation: the window with its kit of
// tickets and list windows, and the engine's state texts, new-message checks and trading data
// routed to them; all of it disconnected again before the window and the kit go.
// Main thread only.
#pragma once

#include <functional>

#include "orderclient/shell/main_form.h"
#include "orderclient/shell/main_parts.h"

namespace corvord {

class TDM;
class ShellWiring;

class MainSession {
 public:
  // exitCode receives the program's exit code once a close of the window was confirmed.
  MainSession(TDM& dm, ShellWiring& wiring, MainEngine& engine, std::function<void(int exitCode)> exitCode);
  ~MainSession();
  MainSession(const MainSession&) = delete;
  MainSession& operator=(const MainSession&) = delete;

  TfrmMain& Window() { return main_; }
  MainWindowKit& Kit() { return kit_; }

 private:
  TDM& dm_;
  ShellWiring& wiring_;
  // The kit outlives the window, whose tickets and lists call it to the end.
  MainWindowKit kit_;
  TfrmMain main_;
  MainTradeViews views_;
};

}  // namespace corvord
