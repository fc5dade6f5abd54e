#include "platform/testing/walk_menus.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QPointer>

#include <vector>

#include "platform/input.h"
#include "platform/vkeys.h"

namespace plat::testing {
namespace {

// Keys into the open popup, as the window system delivers them.
void Type(int vk) {
  SendKeyInput(0, vk, true);
  SendKeyInput(0, vk, false);
}

bool Open(QMenu& menu) {
  menu.popup(QPoint(0, 0));
  return menu.isVisible() && QApplication::activePopupWidget() == &menu;
}

void CloseAll() {
  while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
}

std::string Name(const QAction& a) { return "\"" + a.text().toStdString() + "\""; }

// The letter of an item's '&' mark as a virtual key, 0 when it has none, shares it with another
// item or is not a letter or digit.
int MnemonicKey(const QMenu& menu, const QAction& item) {
  auto letter = [](const QAction& a) -> QChar {
    QKeySequence mnemonic = QKeySequence::mnemonic(a.text());
    if (mnemonic.isEmpty()) return QChar();
    return QChar(mnemonic[0].key()).toUpper();
  };
  QChar c = letter(item);
  if (c.isNull() || c.unicode() > 0x7F || !c.isLetterOrNumber()) return 0;
  for (QAction* other : menu.actions())
    if (other != &item && other->isVisible() && letter(*other) == c) return 0;
  return c.unicode();
}

bool Runnable(const QAction& a, const MenuKeyWalk& walk) {
  return a.isVisible() && a.isEnabled() && !a.isSeparator() && !a.menu() && walk.pressable(a);
}

// Shows the menu, lets keys choose the item and reports whether they ran it; runs it directly
// when they did not, so that the walk still presses it once.
void RunByKeys(QMenu& menu, QAction& item, const std::function<void()>& keys, const std::string& what,
               const MenuKeyWalk& walk, std::vector<std::string>& problems) {
  QPointer<QMenu> m(&menu);
  QPointer<QAction> action(&item);
  const std::string name = Name(item);
  walk.press(item, [&] {
    if (!m || !action) return;
    bool ran = false;
    QObject guard;
    QObject::connect(action.data(), &QAction::triggered, &guard, [&ran] { ran = true; });
    if (Open(*m)) keys();
    bool stillOpen = m && m->isVisible();
    CloseAll();
    if (!ran) {
      problems.push_back(what + " does not run " + name + (stillOpen ? ", the menu stays open" : ""));
      if (action) action->trigger();
    }
  });
}

}  // namespace

std::set<const QAction*> CheckMenuKeys(QMenu& menu, const MenuKeyWalk& walk) {
  std::set<const QAction*> ran;
  if (QApplication::activePopupWidget()) return ran;   // another popup has the keys
  std::vector<std::string> problems;   // the walk keeps one fault a menu
  if (Open(menu)) {
    Type(VK_ESCAPE);
    if (menu.isVisible()) problems.push_back("Esc leaves the menu open");
  }
  CloseAll();

  QPointer<QAction> highlighted;
  QPointer<QAction> lettered;
  int letter = 0;
  // One item for the letter, another for Enter; a lone item with a letter is run by its letter.
  for (QAction* a : menu.actions())
    if (Runnable(*a, walk) && (letter = MnemonicKey(menu, *a))) {
      lettered = a;
      break;
    }
  for (QAction* a : menu.actions())
    if (a != lettered && Runnable(*a, walk)) {
      highlighted = a;
      break;
    }
  QPointer<QMenu> guard(&menu);
  if (highlighted) {
    ran.insert(highlighted.data());
    RunByKeys(menu, *highlighted, [&] {
      if (highlighted) menu.setActiveAction(highlighted);
      Type(VK_RETURN);
    }, "Enter on the highlighted item", walk, problems);
  }
  // The first item may have rebuilt the menu.
  if (guard && lettered && menu.actions().contains(lettered.data())) {
    ran.insert(lettered.data());
    RunByKeys(menu, *lettered, [&] { Type(letter); }, "its letter", walk, problems);
  }
  if (!problems.empty()) {
    std::string detail = problems.front();
    for (std::size_t i = 1; i < problems.size(); ++i) detail += "; " + problems[i];
    walk.fault(detail);
  }
  return ran;
}

}  // namespace plat::testing
