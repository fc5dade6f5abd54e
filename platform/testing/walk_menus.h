// The window walk's check of menu keys: each menu it opens closes on Esc, runs its highlighted
// item on Enter and an item by its '&' letter, the keys taking the way of real input (the
// program's hook included).
#pragma once

#include <QString>

#include <functional>
#include <set>
#include <string>

class QAction;
class QMenu;

namespace plat::testing {

struct MenuKeyWalk {
  // The walk would press the item anyway: only such an item is run by a key.
  std::function<bool(const QAction& item)> pressable;
  // Runs act as the walk presses the item of that text, checking and closing what it opens.
  std::function<void(const QString& text, const std::function<void()>& act)> press;
  // The keys the menu did not answer as a user expects, in one line.
  std::function<void(const std::string& detail)> fault;
};

// Opens the menu as the program does, calls whileOpen once it is up and returns when it has
// closed (a program's own menu bar opens its menus in a loop of their own).
using MenuOpener = std::function<void(const std::function<void(QMenu& open)>& whileOpen)>;

// A menu the program opens and waits in (TrackPopupMenu, ExecPopupMenu): open is the user's
// action that opens it; the menu is shown for real, whatever the test's popup responder says.
MenuOpener ProgramMenu(std::function<void()> open);

// Opens the menu once for each key. Returns the texts of the items the keys ran; an item its key
// did not run is left to the walk to press.
std::set<QString> CheckMenuKeys(const MenuOpener& open, const MenuKeyWalk& walk);
// A Qt menu the walk holds, shown as a popup.
std::set<QString> CheckMenuKeys(QMenu& menu, const MenuKeyWalk& walk);

}  // namespace plat::testing
