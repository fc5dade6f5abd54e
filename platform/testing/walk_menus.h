// The window walk's check of menu keys: each menu it opens, shown as a popup, closes on Esc, runs
// its highlighted item on Enter and an item by its '&' letter, the keys taking the way of real
// input (the program's hook included).
#pragma once

#include <functional>
#include <set>
#include <string>

class QAction;
class QMenu;

namespace plat::testing {

struct MenuKeyWalk {
  // The walk would press the item anyway: only such an item is run by a key.
  std::function<bool(const QAction& item)> pressable;
  // Runs act as the walk presses the item, checking and closing what it opens.
  std::function<void(QAction& item, const std::function<void()>& act)> press;
  // A key the menu did not answer as a user expects.
  std::function<void(const std::string& detail)> fault;
};

// Returns the items the keys ran (each pressed once, by its key or else directly), which the walk
// need not press again.
std::set<const QAction*> CheckMenuKeys(QMenu& menu, const MenuKeyWalk& walk);

}  // namespace plat::testing
