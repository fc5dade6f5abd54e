// The main window as the program runs it after the initialisation: the window with its kit of
// tickets and list windows, and the engine's state texts, new-message checks and trading data
// routed to them; all of it disconnected again before the window and the kit go.
// Main thread only.
#pragma once

#include <functional>

#include "orderclient/shell/main_boards.h"
#include "orderclient/shell/main_form.h"
#include "orderclient/shell/main_parts.h"

namespace corvord {

class TDM;
class ShellWiring;
class TSoundBook;

class MainSession {
 public:
  // exitCode receives the program's exit code once a close of the window was confirmed; sounds are
  // the event sounds the sound settings dialog edits (nullptr: the dialog has no sound page).
  MainSession(TDM& dm, ShellWiring& wiring, MainEngine& engine, std::function<void(int exitCode)> exitCode,
              TSoundBook* sounds = nullptr);
  ~MainSession();
  MainSession(const MainSession&) = delete;
  MainSession& operator=(const MainSession&) = delete;

  TfrmMain& Window() { return main_; }
  // Once the window is up: the notes of a version the user has not seen yet.
  bool AnnounceVersion();
  MainWindowKit& Kit() { return kit_; }
  MainBoards& Boards() { return boards_; }

 private:
  TDM& dm_;
  ShellWiring& wiring_;
  // The kit and the boards outlive the window, whose tickets, lists and boards call them to the end.
  MainWindowKit kit_;
  MainBoards boards_;
  TfrmMain* shown_ = nullptr;   // the dialogs open from the window once it exists
  TfrmMain main_;
  MainTradeViews views_;
};

}  // namespace corvord
