// The option dialogs of the main window's menu: options, switch codes, contract hot keys,
// default volumes and the version notes, with what their OK changes reaching the engine, the
// main window and the tickets.
#pragma once

#include <functional>

#include "orderclient/shell/main_form.h"

namespace corvord {

class MainBoards;
class MainWindowKit;
class TDM;
class TSoundBook;

struct MainDialogsContext {
  TDM* dm = nullptr;
  MainEngine* engine = nullptr;
  MainWindowKit* kit = nullptr;
  // The main window once it exists (the dialogs open from it).
  std::function<TfrmMain*()> main;
  // The event sounds "声音设置" edits; nullptr leaves the button without a dialog.
  TSoundBook* sounds = nullptr;
  // The quote boards and the quick-order keys; nullptr when the window has none.
  MainBoards* boards = nullptr;
};

// Registers the dialogs in the window's parts by their action names.
void AddOptionDialogs(MainWindowParts& parts, const MainDialogsContext& ctx);

}  // namespace corvord
