/*
 * Covers menus from their item lists to the commands they produce, along with menu bars,
 * accelerator tables and drop-down lists. Popup tests run in one of two ways. With a responder
 * installed, the choice is taken from a PopupMenuRequest; with a null responder a real QMenu
 * opens, and the test plays the user from a timer that fires while TrackPopupMenu is blocked. The
 * choice comes back as the return value or as WM_COMMAND at the owner window, which TestWindow
 * records. GreedyHook stands for a program that claims all key and mouse input, to show that open
 * popups get theirs before it.
 */
#include "platform/menu.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include "platform/input.h"
#include "platform/keystate.h"
#include "platform/messages.h"
#include "platform/testing/gui_support.h"
#include "platform/testing/test_support.h"
#include "platform/vkeys.h"

namespace {

using namespace plat;
using plat::testing::PumpUntil;
using plat::testing::TestWindow;

using PopupAnswer = plat::testing::Scoped<PopupMenuResponder>;

// 板块 > (沪深 > 上证, 深证), 自选, ---, 刷新(grey), 网格(checked)
HMENU SampleMenu() {
  // With MF_POPUP the argument that otherwise holds the command id holds the submenu's handle. The
  // caller has to destroy the returned menu.
  HMENU markets = CreatePopupMenu();
  AppendMenu(markets, MF_STRING, 11, "上证");
  AppendMenu(markets, MF_STRING, 12, "深证");
  HMENU blocks = CreatePopupMenu();
  AppendMenu(blocks, MF_POPUP, reinterpret_cast<std::uintptr_t>(markets), "沪深(&H)");
  AppendMenu(blocks, MF_STRING, 20, "自选(&Z)\tCtrl+Z");
  AppendMenu(blocks, MF_SEPARATOR, 0, "");
  AppendMenu(blocks, MF_STRING | MF_GRAYED, 30, "刷新");
  AppendMenu(blocks, MF_STRING | MF_CHECKED, 40, "网格");
  return blocks;
}

TEST(Menus, PopupReturnsTheChosenIdAndShowsWhatTheOwnerAddedOnOpening) {
  TestWindow owner;
  HMENU menu = SampleMenu();
  owner.handler = [&](UINT msg, WPARAM w, LPARAM) -> std::optional<LRESULT> {
    // Checking the handle keeps the new item out of the submenu, should that announce its opening
    // too.
    if (msg == WM_INITMENUPOPUP && reinterpret_cast<HMENU>(w) == menu) AppendMenu(menu, MF_STRING, 50, "新加");
    return std::nullopt;
  };
  PopupMenuRequest seen;
  PopupAnswer answer(SetPopupMenuResponder, [&](const PopupMenuRequest& r) {
    seen = r;
    return r.IdOf("深证");
  });
  EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, 100, 120, 0, owner.Handle()), 12u);
  EXPECT_EQ(seen.at, (POINT{100, 120}));
  // Submenu items are listed in line with the others: 沪深, 上证, 深证, 自选, the separator, 刷新, 网格 and
  // the 新加 added on opening make 8.
  ASSERT_EQ(seen.items.size(), 8u);
  EXPECT_EQ(seen.items[0].depth, 0);
  EXPECT_EQ(seen.items[1].depth, 1);   // submenu items follow their entry
  EXPECT_EQ(seen.items[5].state & MFS_DISABLED, static_cast<UINT>(MFS_DISABLED));
  EXPECT_EQ(seen.items[6].state & MFS_CHECKED, static_cast<UINT>(MFS_CHECKED));
  EXPECT_EQ(seen.IdOf("自选"), 20u);   // mnemonic and shortcut text do not count
  EXPECT_EQ(seen.IdOf("新加"), 50u);
  EXPECT_EQ(owner.Count(WM_COMMAND), 0u);

  // Without TPM_RETURNCMD the choice comes as WM_COMMAND.
  PopupAnswer second(SetPopupMenuResponder, [](const PopupMenuRequest& r) { return r.IdOf("自选"); });
  EXPECT_NE(TrackPopupMenu(menu, TPM_NONOTIFY, 0, 0, 0, owner.Handle()), 0u);
  ASSERT_TRUE(PumpUntil([&] { return owner.Count(WM_COMMAND) == 1; }));
  EXPECT_EQ(LOWORD(owner.Messages(WM_COMMAND)[0].wParam), 20);
  DestroyMenu(menu);
}

TEST(Menus, ItemsAreFoundByCommandInSubmenusOrByPosition) {
  HMENU menu = SampleMenu();
  // CheckMenuItem and EnableMenuItem return the state from before the call, so each expectation
  // names the opposite of what was just set. Command 11 is found through the outer menu although
  // it lies in the submenu.
  EXPECT_EQ(CheckMenuItem(menu, 11, MF_CHECKED), static_cast<UINT>(MF_UNCHECKED));
  EXPECT_EQ(CheckMenuItem(menu, 11, MF_UNCHECKED), static_cast<UINT>(MF_CHECKED));
  EXPECT_EQ(EnableMenuItem(menu, 30, MF_ENABLED), static_cast<UINT>(MFS_GRAYED));
  EXPECT_EQ(CheckMenuItem(menu, 99, MF_CHECKED), kMenuItemMissing);
  EXPECT_EQ(GetMenuItemID(menu, 0), kMenuItemMissing);   // a submenu
  EXPECT_EQ(GetMenuItemID(menu, 1), 20u);
  HMENU markets = GetSubMenu(menu, 0);
  ASSERT_NE(markets, nullptr);
  EXPECT_EQ(GetMenuItemCount(markets), 2);
  EXPECT_EQ(GetMenuString(menu, 0, MF_BYPOSITION), "沪深(&H)");

  // Positions 0 to 1 form the group and position 1, command 12, gets the mark; command 11 must end
  // up without one.
  ASSERT_TRUE(CheckMenuRadioItem(markets, 0, 1, 1, MF_BYPOSITION));
  const UINT radioChecked = UINT{MFS_CHECKED} | UINT{MFT_RADIOCHECK};
  EXPECT_EQ(GetMenuState(markets, 12, MF_BYCOMMAND) & radioChecked, radioChecked);
  EXPECT_EQ(GetMenuState(markets, 11, MF_BYCOMMAND) & MFS_CHECKED, 0u);

  MENUITEMINFO mi;
  mi.fMask = MIIM_FTYPE | MIIM_ID | MIIM_DATA | MIIM_STRING | MIIM_STATE;
  mi.fType = MFT_RADIOCHECK;
  mi.fState = MFS_DEFAULT;
  mi.wID = 60;
  mi.dwItemData = 4097;
  mi.text = "分时";
  // Inserting at position 1 puts command 60 between the submenu and command 20, which moves down
  // to position 2.
  ASSERT_TRUE(InsertMenuItem(menu, 1, true, mi));
  MENUITEMINFO back;
  ASSERT_TRUE(GetMenuItemInfo(menu, 60, false, back));
  EXPECT_EQ(back.dwItemData, 4097u);
  EXPECT_EQ(GetMenuItemID(menu, 1), 60u);

  // RemoveMenu keeps the submenu for its owner; DeleteMenu frees it.
  ASSERT_TRUE(RemoveMenu(menu, 0, MF_BYPOSITION));
  // markets is still usable after its removal, and from here on the test must destroy it itself,
  // as it does below.
  EXPECT_EQ(GetMenuItemCount(markets), 2);
  EXPECT_TRUE(DeleteMenu(menu, 20, MF_BYCOMMAND));
  EXPECT_EQ(GetMenuState(menu, 20, MF_BYCOMMAND), kMenuItemMissing);
  DestroyMenu(markets);
  DestroyMenu(menu);
}

TEST(Menus, RealPopupIsBuiltFromTheItems) {
  TestWindow owner;
  owner.show();
  HMENU menu = SampleMenu();
  PopupAnswer none(SetPopupMenuResponder, nullptr);
  // TrackPopupMenu blocks until the menu closes, so the steps are queued first and run from the
  // menu's own event loop.
  QTimer::singleShot(0, [] {
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(popup, nullptr);
    QStringList texts;
    for (QAction* a : popup->actions()) texts << a->text();
    EXPECT_EQ(texts, (QStringList{"沪深(&H)", "自选(&Z)\tCtrl+Z", "", "刷新", "网格"}));
    EXPECT_FALSE(popup->actions()[3]->isEnabled());
    EXPECT_TRUE(popup->actions()[4]->isChecked());
    popup->setActiveAction(popup->actions()[4]);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(popup, &enter);
  });
  EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 10, 10, 0, owner.Handle()), 40u);
  DestroyMenu(menu);
}

TEST(Menus, FormMenusAndMenuBarsTakeTheSamePaths) {
  QMenu form;
  QAction* copy = form.addAction("复制");
  QAction* print = form.addAction("打印");
  bool printed = false;
  QObject::connect(print, &QAction::triggered, [&] { printed = true; });
  PopupAnswer answer(SetPopupMenuResponder, [](const PopupMenuRequest& r) { return r.IdOf("打印"); });
  // The responder's answer must lead to the action itself: it is returned and also triggered, as
  // printed shows.
  EXPECT_EQ(ExecPopupMenu(&form, QPoint(5, 5)), print);
  EXPECT_TRUE(printed);
  (void)copy;

  TestWindow frame;
  HMENU bar = CreateMenu();
  AppendMenu(bar, MF_POPUP, reinterpret_cast<std::uintptr_t>(SampleMenu()), "板块");
  QWidget form2;
  QMenuBar* menuBar = CreateMenuBar(bar, frame.Handle(), &form2);
  QAction* grid = nullptr;
  for (QAction* a : menuBar->actions()[0]->menu()->actions())
    if (a->text() == "网格") grid = a;
  ASSERT_NE(grid, nullptr);
  grid->trigger();
  ASSERT_TRUE(PumpUntil([&] { return frame.Count(WM_COMMAND) == 1; }));
  EXPECT_EQ(LOWORD(frame.Messages(WM_COMMAND)[0].wParam), 40);
  DestroyMenu(bar);
}

// Keys typed while a menu or a list is open, delivered as the window system does: to the popup.
void Type(std::initializer_list<int> keys) {
  for (int vk : keys) {
    SendKeyInput(0, vk, true);
    SendKeyInput(0, vk, false);
  }
}

// A program's hook that takes every key and mouse message it is shown; it notes those given
// while a popup is open.
class GreedyHook {
 public:
  std::vector<UINT> seen;

 private:
  // Input is claimed at any time but noted only while a popup is open. The lambda keeps this, so
  // the object must stay where it is; seen is declared first and so outlives guard_.
  plat::testing::Scoped<PreDispatchHook> guard_{SetPreDispatchHook, [this](MSG& m) {
    bool input = (m.message >= WM_KEYDOWN && m.message <= WM_SYSCHAR + 1) ||
                 (m.message >= WM_MOUSEMOVE && m.message <= WM_MOUSEWHEEL);
    if (input && QApplication::activePopupWidget()) seen.push_back(m.message);
    return input;
  }};
};

TEST(MenuKeys, AnOpenMenuTakesEscEnterLettersAndClicksPastTheProgramsHook) {
  TestWindow owner;
  owner.show();
  HMENU markets = CreatePopupMenu();
  AppendMenu(markets, MF_STRING, 11, "上证");
  AppendMenu(markets, MF_STRING, 12, "深证");
  HMENU menu = CreatePopupMenu();
  AppendMenu(menu, MF_POPUP, reinterpret_cast<std::uintptr_t>(markets), "沪深(&H)");
  AppendMenu(menu, MF_STRING, 20, "自选(&Z)\tCtrl+Z");
  AppendMenu(menu, MF_SEPARATOR, 0, "");
  AppendMenu(menu, MF_STRING, 30, "刷新(&R)");
  AppendMenu(menu, MF_STRING, 40, "网格");
  PopupAnswer none(SetPopupMenuResponder, nullptr);
  GreedyHook hook;
  auto click = [](QMenu& m, const QString& text) {
    for (QAction* a : m.actions()) {
      if (a->text() != text) continue;
      QPoint c = m.actionGeometry(a).center();
      // The centre is in the menu's own coordinates, as is the input sent to its handle. The move
      // comes first so that the item is under the pointer before the press.
      SendMouseInput(HandleOf(&m), WM_MOUSEMOVE, c.x(), c.y());
      SendMouseInput(HandleOf(&m), WM_LBUTTONDOWN, c.x(), c.y(), MK_LBUTTON);
      SendMouseInput(HandleOf(&m), WM_LBUTTONUP, c.x(), c.y());
    }
  };
  struct Case {
    const char* what;
    std::function<void(QMenu&)> act;
    UINT chosen;
  };
  // The first Down highlights 沪深 and the second 自选, so Enter gives 20. H opens the submenu on 上证,
  // and Down moves to 深证, so Enter gives 12.
  const Case cases[] = {
      {"Esc closes it", [](QMenu&) { Type({VK_ESCAPE}); }, 0},
      {"Enter runs the highlighted item", [](QMenu&) { Type({VK_DOWN, VK_DOWN, VK_RETURN}); }, 20},
      {"an item's letter runs it", [](QMenu&) { Type({'R'}); }, 30},
      // A submenu opened from the keyboard starts on its first item.
      {"a submenu's letter opens it", [](QMenu&) { Type({'H', VK_DOWN, VK_RETURN}); }, 12},
      {"a click runs the item", [&](QMenu& m) { click(m, "网格"); }, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bool rescued = false;
    // A menu that ignores its keys would wait for ever.
    QTimer rescue;
    rescue.setSingleShot(true);
    QObject::connect(&rescue, &QTimer::timeout, [&] {
      // Popups can be nested, so closing goes on until none is left; TrackPopupMenu can then
      // return and the test fails instead of hanging.
      while (QWidget* p = QApplication::activePopupWidget()) {
        rescued = true;
        p->close();
      }
    });
    rescue.start(3000);
    QTimer::singleShot(0, [&] {
      // The timer may fire before the menu is the active popup, hence the wait.
      if (!PumpUntil([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; })) return;
      c.act(*qobject_cast<QMenu*>(QApplication::activePopupWidget()));
    });
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 20, 20, 0, owner.Handle()), c.chosen);
    EXPECT_FALSE(rescued);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_TRUE(hook.seen.empty()) << "the hook was shown " << hook.seen.size() << " messages from the menu";
    hook.seen.clear();
  }
  DestroyMenu(menu);
}

TEST(MenuKeys, DropDownAndCompleterListsTakeDownAndEnterPastTheProgramsHook) {
  const QStringList markets{"上证", "深证", "中金"};
  QComboBox combo;
  combo.addItems(markets);
  QLineEdit edit;
  QCompleter completer(markets);
  completer.setCompletionMode(QCompleter::PopupCompletion);
  edit.setCompleter(&completer);
  struct Case {
    const char* what;
    QWidget* widget;
    std::function<void()> open;
    std::function<QString()> chosen;
    QString expected;
  };
  // The combo box starts on 上证, its first entry, so one Down reaches 深证.
  const Case cases[] = {
      {"a combo box's list", &combo, [&] { combo.showPopup(); }, [&] { return combo.currentText(); }, "深证"},
      // The completer's list starts with no row: Down takes the first.
      {"a completer's list", &edit, [&] { completer.complete(); }, [&] { return edit.text(); }, "上证"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.widget->show();
    c.widget->activateWindow();
    c.widget->setFocus();
    ASSERT_TRUE(PumpUntil([&] { return QApplication::focusWidget() == c.widget; }));
    GreedyHook hook;
    c.open();
    ASSERT_TRUE(PumpUntil([] { return QApplication::activePopupWidget() != nullptr; }));
    Type({VK_DOWN, VK_RETURN});
    EXPECT_TRUE(PumpUntil([] { return QApplication::activePopupWidget() == nullptr; }));
    EXPECT_EQ(c.chosen(), c.expected);
    EXPECT_TRUE(hook.seen.empty()) << "the hook was shown " << hook.seen.size() << " messages from the list";
    c.widget->hide();
  }
}

TEST(Menus, AcceleratorsTurnKeysWithTheirModifiersIntoCommands) {
  TestWindow w;
  // FVIRTKEY entries match key codes from WM_KEYDOWN, while the entry with flags 0 matches the
  // character '?' from WM_CHAR. Ctrl has to agree both ways: held for 'P', not held for F12.
  ACCEL table[] = {{FVIRTKEY | FCONTROL, 'P', 101}, {FVIRTKEY, VK_F12, 102}, {0, '?', 103}};
  HACCEL acc = CreateAcceleratorTable(table, 3);
  bool ctrl = false;
  // Every key but Ctrl reads as up, whatever the real keyboard holds. The function refers to the
  // local ctrl, so it must be taken out again before the test ends.
  SetKeyStateOverride([&](int vk) { return vk == VK_CONTROL && ctrl; });
  auto key = [&](UINT msg, WPARAM k) {
    MSG m;
    m.hwnd = w.Handle();
    m.message = msg;
    m.wParam = k;
    return TranslateAccelerator(w.Handle(), acc, m);
  };
  EXPECT_FALSE(key(WM_KEYDOWN, 'P'));   // Ctrl not held
  ctrl = true;
  EXPECT_TRUE(key(WM_KEYDOWN, 'P'));
  EXPECT_FALSE(key(WM_KEYDOWN, VK_F12));   // Ctrl held but not wanted
  ctrl = false;
  EXPECT_TRUE(key(WM_KEYDOWN, VK_F12));
  EXPECT_TRUE(key(WM_CHAR, '?'));
  EXPECT_FALSE(key(WM_KEYUP, VK_F12));
  SetKeyStateOverride(nullptr);
  // No queue is pumped here: the three accepted keys have delivered their commands during the
  // call, and the three refused ones have sent none.
  auto cmds = w.Messages(WM_COMMAND);
  ASSERT_EQ(cmds.size(), 3u);
  // The high word 1 marks a command from an accelerator, the low word holds its id: 1 * 65536 +
  // 101 = 65637.
  EXPECT_EQ(cmds[0].wParam, MAKEWPARAM(101, 1));
  EXPECT_EQ(LOWORD(cmds[1].wParam), 102);
  EXPECT_EQ(LOWORD(cmds[2].wParam), 103);
  DestroyAcceleratorTable(acc);
}

}  // namespace
