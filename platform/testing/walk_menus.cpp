#include "platform/testing/walk_menus.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QPointer>
#include <QTimer>

#include <vector>

#include "platform/input.h"
#include "platform/menu.h"
#include "platform/testing/test_support.h"
#include "platform/vkeys.h"

namespace plat::testing {
namespace {

// Keys into the open popup, as the window system delivers them.
void Type(int vk) {
  SendKeyInput(0, vk, true);
  SendKeyInput(0, vk, false);
}

void CloseAll() {
  while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
}

bool IsOpen(const QMenu& menu) { return menu.isVisible() && QApplication::activePopupWidget() == &menu; }

QChar Letter(const QAction& a) {
  QKeySequence mnemonic = QKeySequence::mnemonic(a.text());
  if (mnemonic.isEmpty()) return QChar();
  return QChar(mnemonic[0].key()).toUpper();
}

// The letter of an item's '&' mark as a virtual key, 0 when it has none, shares it with another
// item or is not a letter or digit.
int MnemonicKey(const QMenu& menu, const QAction& item) {
  QChar c = Letter(item);
  if (c.isNull() || c.unicode() > 0x7F || !c.isLetterOrNumber()) return 0;
  for (QAction* other : menu.actions())
    if (other != &item && other->isVisible() && Letter(*other) == c) return 0;
  return c.unicode();
}

bool Runnable(const QAction& a, const MenuKeyWalk& walk) {
  return a.isVisible() && a.isEnabled() && !a.isSeparator() && !a.menu() && walk.pressable(a);
}

QAction* ByText(const QMenu& menu, const QString& text) {
  for (QAction* a : menu.actions())
    if (a->text() == text) return a;
  return nullptr;
}

// The items the keys are tried on, found when the menu is first open.
struct Targets {
  QString highlighted, lettered;
  int letter = 0;
};

Targets Choose(const QMenu& menu, const MenuKeyWalk& walk) {
  Targets t;
  // One item for the letter, another for Enter; a lone item with a letter is run by its letter.
  for (QAction* a : menu.actions())
    if (Runnable(*a, walk) && (t.letter = MnemonicKey(menu, *a))) {
      t.lettered = a->text();
      break;
    }
  for (QAction* a : menu.actions())
    if (a->text() != t.lettered && Runnable(*a, walk)) {
      t.highlighted = a->text();
      break;
    }
  return t;
}

// Opens the menu, lets keys choose the item and tells whether they ran it.
bool RunByKeys(const MenuOpener& open, const QString& text, const std::function<void(QMenu&, QAction&)>& keys,
               const MenuKeyWalk& walk) {
  bool ran = false;
  walk.press(text, [&] {
    open([&](QMenu& menu) {
      QAction* item = ByText(menu, text);
      if (!item || !IsOpen(menu)) return;
      QObject guard;
      QObject::connect(item, &QAction::triggered, &guard, [&ran] { ran = true; });
      keys(menu, *item);
    });
  });
  return ran;
}

}  // namespace

std::set<QString> CheckMenuKeys(const MenuOpener& open, const MenuKeyWalk& walk) {
  std::set<QString> ran;
  if (QApplication::activePopupWidget()) return ran;   // another popup has the keys
  std::vector<std::string> problems;   // the walk keeps one fault a menu
  Targets targets;
  bool opened = false;
  open([&](QMenu& menu) {
    if (!IsOpen(menu)) return;
    opened = true;
    targets = Choose(menu, walk);
    Type(VK_ESCAPE);
    if (menu.isVisible()) problems.push_back("Esc leaves the menu open");
  });
  CloseAll();
  if (!opened) return ran;

  auto run = [&](const QString& text, const std::string& how, const std::function<void(QMenu&, QAction&)>& keys) {
    if (text.isEmpty()) return;
    if (RunByKeys(open, text, keys, walk)) {
      ran.insert(text);
    } else {
      problems.push_back(how + " does not run \"" + text.toStdString() + "\"");
    }
    CloseAll();
  };
  run(targets.highlighted, "Enter on the highlighted item", [](QMenu& menu, QAction& item) {
    menu.setActiveAction(&item);
    Type(VK_RETURN);
  });
  const int letter = targets.letter;
  run(targets.lettered, "its letter", [letter](QMenu&, QAction&) { Type(letter); });
  if (!problems.empty()) {
    std::string detail = problems.front();
    for (std::size_t i = 1; i < problems.size(); ++i) detail += "; " + problems[i];
    walk.fault(detail);
  }
  return ran;
}

MenuOpener ProgramMenu(std::function<void()> open) {
  return [open = std::move(open)](const std::function<void(QMenu&)>& whileOpen) {
    PopupMenuResponder previous = SetPopupMenuResponder(nullptr);
    QTimer keys, rescue;
    keys.setSingleShot(true);
    rescue.setSingleShot(true);
    // Runs in the menu's own loop.
    QObject::connect(&keys, &QTimer::timeout, [&] {
      if (PumpUntil([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; }, 3000))
        whileOpen(*qobject_cast<QMenu*>(QApplication::activePopupWidget()));
      CloseAll();
    });
    QObject::connect(&rescue, &QTimer::timeout, [] { CloseAll(); });   // a menu that ignores its keys
    keys.start(0);
    rescue.start(10000);
    open();
    SetPopupMenuResponder(std::move(previous));
  };
}

std::set<QString> CheckMenuKeys(QMenu& menu, const MenuKeyWalk& walk) {
  QPointer<QMenu> held(&menu);
  return CheckMenuKeys(
      [held](const std::function<void(QMenu&)>& whileOpen) {
        if (!held) return;
        held->popup(QPoint(0, 0));
        if (held && IsOpen(*held)) whileOpen(*held);
        CloseAll();
      },
      walk);
}

}  // namespace plat::testing
