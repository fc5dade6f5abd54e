/*
 * Keeps menus as trees of plain items and makes Qt menus out of them only when they are to be
 * shown. The editing and query functions work on the tree, mostly through one lookup that takes a
 * position or a command. Showing a popup first lets the owner fill the tree, then either hands a
 * flattened list to the installed responder or builds a temporary QMenu; the pick comes back as a
 * number in both cases. Menu bars are built from the same tree and post their commands to a
 * window. Accelerator tables turn key messages into the same WM_COMMAND.
 */
#include "platform/menu.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

#include "platform/keystate.h"
#include "platform/messages.h"
#include "platform/msgwindow.h"
#include "platform/responder.h"
#include "platform/vkeys.h"

namespace plat {

// Owns everything below it: deleting a menu deletes its submenus in turn. A submenu must therefore
// hang from one item only, and must not be destroyed separately while it is attached.
class Menu {
 public:
  struct Item {
    UINT type = MFT_STRING;
    UINT state = 0;
    UINT id = 0;
    // When set, the item opens this menu, and a lookup by command passes over the item itself and
    // searches below it.
    HMENU sub = nullptr;
    std::uintptr_t data = 0;
    // Kept as given, with the "&" mark and any shortcut after a tab; Plain strips both for
    // comparing.
    std::string text;
  };
  explicit Menu(bool bar) : isBar(bar) {}
  ~Menu() {
    for (Item& i : items) delete i.sub;
  }
  bool isBar;
  std::vector<Item> items;
};

class AcceleratorTable {
 public:
  // Order counts: TranslateAccelerator takes the first entry that fits.
  std::vector<ACCEL> entries;
};

namespace {

// One slot serves TrackPopupMenu and ExecPopupMenu. Being a local static, it is built at first
// use, whatever the order in which other statics start.
detail::ResponderSlot<PopupMenuResponder>& Responder() {
  static detail::ResponderSlot<PopupMenuResponder> slot;
  return slot;
}

// The item an operation means: by position in this menu, or by command anywhere below it.
Menu::Item* Find(HMENU menu, UINT item, bool byPosition, HMENU* owner = nullptr, std::size_t* index = nullptr) {
  if (!menu) return nullptr;
  if (byPosition) {
    // A position counts in this menu alone and never reaches into submenus. On failure owner and
    // index stay as the caller set them.
    if (item >= menu->items.size()) return nullptr;
    if (owner) *owner = menu;
    if (index) *index = item;
    return &menu->items[item];
  }
  // Depth first, so with duplicate commands the first in reading order wins, even if it sits in a
  // submenu. Separators and items that open a submenu are reached by position only.
  for (std::size_t i = 0; i < menu->items.size(); ++i) {
    Menu::Item& it = menu->items[i];
    if (!it.sub && !(it.type & MFT_SEPARATOR) && it.id == item) {
      if (owner) *owner = menu;
      if (index) *index = i;
      return &it;
    }
    if (it.sub)
      if (Menu::Item* found = Find(it.sub, item, false, owner, index)) return found;
  }
  return nullptr;
}

// Splits the combined MF_ flags into the type and state an item stores. Grayed and disabled become
// one state. With MF_POPUP the number is a submenu's handle, which the item takes over, and the id
// stays 0.
Menu::Item ItemFromFlags(UINT flags, std::uintptr_t idOrSubmenu, std::string_view text) {
  Menu::Item it;
  if (flags & MF_SEPARATOR) it.type |= MFT_SEPARATOR;
  if (flags & MF_MENUBARBREAK) it.type |= MFT_MENUBARBREAK;
  if (flags & MF_MENUBREAK) it.type |= MFT_MENUBREAK;
  if (flags & MF_CHECKED) it.state |= MFS_CHECKED;
  if (flags & (MF_GRAYED | MF_DISABLED)) it.state |= MFS_DISABLED;
  if (flags & MF_DEFAULT) it.state |= MFS_DEFAULT;
  if (flags & MF_POPUP) {
    it.sub = reinterpret_cast<HMENU>(idOrSubmenu);
  } else {
    it.id = static_cast<UINT>(idOrSubmenu);
  }
  it.text = std::string(text);
  return it;
}

// An item's text as a reader names it: no mnemonic mark, no "(&X)" after Chinese text, no shortcut.
std::string Plain(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size() && text[i] != '\t'; ++i) {
    // "Open(&O)" gives "Open": from the "(" the index moves three on to the ")", and the loop's
    // own step passes it.
    if (text.substr(i, 2) == "(&" && i + 3 < text.size() && text[i + 3] == ')') {
      i += 3;
      continue;
    }
    // The mark is skipped and the character after it copied as it is, so "&File" gives "File". A
    // lone "&" at the end adds nothing.
    if (text[i] == '&' && ++i >= text.size()) break;   // "&&" is one '&'
    out += text[i];
  }
  return out;
}

// Parents come before their children, one depth less. A submenu's own entry gets id 0, so it
// cannot be taken for a command: "File" holding "Open" (101) gives {0, depth 0}, then {101, depth
// 1}.
void Flatten(HMENU menu, int depth, std::vector<PopupMenuItem>& out) {
  for (const Menu::Item& it : menu->items) {
    out.push_back(PopupMenuItem{it.sub ? 0 : it.id, it.text, it.type, it.state, depth});
    if (it.sub) Flatten(it.sub, depth + 1, out);
  }
}

// A Qt menu of the items; actions carry their command. WM_INITMENUPOPUP goes to the owner as each
// submenu opens.
void Fill(QMenu* q, HMENU menu, HWND owner, bool notify) {
  // The group that radio items join until a separator ends the run. A QActionGroup is exclusive by
  // default, so ticking one item unticks the others of its run only.
  QActionGroup* radios = nullptr;
  for (const Menu::Item& it : menu->items) {
    if (it.type & MFT_SEPARATOR) {
      q->addSeparator();
      radios = nullptr;
      continue;
    }
    QString text = QString::fromStdString(it.text);
    if (it.sub) {
      QMenu* sub = q->addMenu(text);
      HMENU child = it.sub;
      Fill(sub, child, owner, notify);
      if (notify && owner)
        QObject::connect(sub, &QMenu::aboutToShow, sub, [owner, child] {
          SendMessage(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(child), 0);
        });
      sub->setEnabled(!(it.state & MFS_DISABLED));
      continue;
    }
    QAction* a = q->addAction(text);
    a->setData(it.id);
    a->setEnabled(!(it.state & MFS_DISABLED));
    // A radio item is made checkable even while unticked, otherwise it could not be ticked in its
    // group; a plain item only when it is ticked.
    if (it.state & MFS_CHECKED || it.type & MFT_RADIOCHECK) {
      a->setCheckable(true);
      a->setChecked(it.state & MFS_CHECKED);
    }
    if (it.type & MFT_RADIOCHECK) {
      if (!radios) radios = new QActionGroup(q);
      radios->addAction(a);
    }
    if (it.state & MFS_DEFAULT) {
      QFont f = a->font();
      f.setBold(true);
      a->setFont(f);
    }
  }
}

// Numbers the actions of a Qt menu, which have no commands of their own. The actions vector is
// shared through the recursion, so a number is unique in the whole tree.
void FlattenQt(QMenu* menu, int depth, std::vector<PopupMenuItem>& out, std::vector<QAction*>& actions) {
  for (QAction* a : menu->actions()) {
    PopupMenuItem item;
    item.text = a->text().toStdString();
    item.depth = depth;
    if (a->isSeparator()) item.type = MFT_SEPARATOR;
    if (!a->isEnabled()) item.state |= MFS_DISABLED;
    if (a->isChecked()) item.state |= MFS_CHECKED;
    if (a->menu()) {
      out.push_back(item);
      FlattenQt(a->menu(), depth + 1, out, actions);
      continue;
    }
    if (!a->isSeparator()) {
      actions.push_back(a);
      // Taken after the push, so ids start at 1 and 0 stays free for "nothing chosen". "Open", a
      // separator and a submenu with "Recent" give Open 1, the separator and the submenu 0, Recent
      // 2, which is actions[1].
      item.id = static_cast<UINT>(actions.size());
    }
    out.push_back(item);
  }
}

}  // namespace

HMENU CreateMenu() { return new Menu(true); }
HMENU CreatePopupMenu() { return new Menu(false); }

bool DestroyMenu(HMENU menu) {
  if (!menu) return false;
  delete menu;
  return true;
}

// With MF_POPUP the submenu belongs to this menu from here on; if false is returned it is still
// the caller's.
bool AppendMenu(HMENU menu, UINT flags, std::uintptr_t idOrSubmenu, std::string_view text) {
  if (!menu) return false;
  menu->items.push_back(ItemFromFlags(flags, idOrSubmenu, text));
  return true;
}

bool InsertMenu(HMENU menu, UINT position, UINT flags, std::uintptr_t idOrSubmenu, std::string_view text) {
  if (!menu) return false;
  std::size_t at = menu->items.size();
  HMENU owner = menu;
  // kMenuItemMissing appends. A position past the end appends too (7 in a menu of 3 items inserts
  // at 3), but an unknown command fails. A command found in a submenu puts the new item there,
  // just before it.
  if (position != kMenuItemMissing) {
    if (!Find(menu, position, flags & MF_BYPOSITION, &owner, &at)) {
      if (!(flags & MF_BYPOSITION)) return false;
      at = menu->items.size();
      owner = menu;
    }
  }
  owner->items.insert(owner->items.begin() + static_cast<std::ptrdiff_t>(at), ItemFromFlags(flags, idOrSubmenu, text));
  return true;
}

bool InsertMenuItem(HMENU menu, UINT item, bool byPosition, const MENUITEMINFO& info) {
  if (!menu) return false;
  Menu::Item it;
  // Fields the mask does not name keep their defaults. MIIM_TYPE covers both type and text.
  if (info.fMask & (MIIM_FTYPE | MIIM_TYPE)) it.type = info.fType;
  if (info.fMask & MIIM_STATE) it.state = info.fState;
  if (info.fMask & MIIM_ID) it.id = info.wID;
  if (info.fMask & MIIM_SUBMENU) it.sub = info.hSubMenu;
  if (info.fMask & MIIM_DATA) it.data = info.dwItemData;
  if (info.fMask & (MIIM_STRING | MIIM_TYPE)) it.text = info.text;
  HMENU owner = menu;
  std::size_t at = menu->items.size();
  // Unlike InsertMenu, an unknown command also appends to the top menu.
  if (!Find(menu, item, byPosition, &owner, &at)) {
    owner = menu;
    at = menu->items.size();
  }
  owner->items.insert(owner->items.begin() + static_cast<std::ptrdiff_t>(at), it);
  return true;
}

bool GetMenuItemInfo(HMENU menu, UINT item, bool byPosition, MENUITEMINFO& info) {
  Menu::Item* it = Find(menu, item, byPosition);
  if (!it) return false;
  info.fType = it->type;
  info.fState = it->state;
  info.wID = it->id;
  info.hSubMenu = it->sub;
  info.dwItemData = it->data;
  info.text = it->text;
  return true;
}

bool SetMenuItemInfo(HMENU menu, UINT item, bool byPosition, const MENUITEMINFO& info) {
  Menu::Item* it = Find(menu, item, byPosition);
  if (!it) return false;
  if (info.fMask & (MIIM_FTYPE | MIIM_TYPE)) it->type = info.fType;
  if (info.fMask & MIIM_STATE) it->state = info.fState;
  if (info.fMask & MIIM_ID) it->id = info.wID;
  if (info.fMask & MIIM_SUBMENU) it->sub = info.hSubMenu;
  if (info.fMask & MIIM_DATA) it->data = info.dwItemData;
  if (info.fMask & (MIIM_STRING | MIIM_TYPE)) it->text = info.text;
  return true;
}

UINT CheckMenuItem(HMENU menu, UINT item, UINT flags) {
  Menu::Item* it = Find(menu, item, flags & MF_BYPOSITION);
  if (!it) return kMenuItemMissing;
  UINT old = it->state & MFS_CHECKED;
  // The flag bit goes into the state unchanged, which relies on MF_CHECKED and MFS_CHECKED being
  // the same bit. Flags without it untick the item.
  it->state = (it->state & ~UINT{MFS_CHECKED}) | (flags & MF_CHECKED);
  return old;
}

UINT EnableMenuItem(HMENU menu, UINT item, UINT flags) {
  Menu::Item* it = Find(menu, item, flags & MF_BYPOSITION);
  if (!it) return kMenuItemMissing;
  UINT old = it->state & MFS_DISABLED;
  // Flags with neither bit enable the item.
  it->state = (it->state & ~UINT{MFS_DISABLED}) | (flags & (MF_GRAYED | MF_DISABLED));
  return old;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
  Menu::Item* it = Find(menu, item, flags & MF_BYPOSITION);
  if (!it) return kMenuItemMissing;
  UINT state = it->type | it->state;
  // The submenu's item count sits above the low eight bits: 5 items add 0x500.
  if (it->sub) state |= MF_POPUP | (static_cast<UINT>(it->sub->items.size()) << 8);
  return state;
}

bool CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags) {
  bool byPosition = flags & MF_BYPOSITION;
  bool found = false;
  // Gaps in the range are skipped. For 10 to 12 with check 11, items 10 and 12 lose their tick and
  // 11 gets it; if check names no item in the range, all are unticked and the result is false.
  for (UINT i = first; i <= last; ++i) {
    Menu::Item* it = Find(menu, i, byPosition);
    if (!it) continue;
    it->type |= MFT_RADIOCHECK;
    it->state = (it->state & ~UINT{MFS_CHECKED}) | (i == check ? UINT{MFS_CHECKED} : 0u);
    found = found || i == check;
  }
  return found;
}

bool SetMenuDefaultItem(HMENU menu, UINT item, bool byPosition) {
  if (!menu) return false;
  // Clearing comes first, so one default at most is left in this menu's own list. The old one is
  // gone even when the lookup below fails.
  for (Menu::Item& it : menu->items) it.state &= ~UINT{MFS_DEFAULT};
  if (item == kMenuItemMissing) return true;
  Menu::Item* it = Find(menu, item, byPosition);
  if (!it) return false;
  it->state |= MFS_DEFAULT;
  return true;
}

int GetMenuItemCount(HMENU menu) { return menu ? static_cast<int>(menu->items.size()) : -1; }

UINT GetMenuItemID(HMENU menu, int position) {
  if (!menu || position < 0 || position >= static_cast<int>(menu->items.size())) return kMenuItemMissing;
  const Menu::Item& it = menu->items[static_cast<std::size_t>(position)];
  if (it.sub) return kMenuItemMissing;
  return (it.type & MFT_SEPARATOR) ? 0 : it.id;
}

HMENU GetSubMenu(HMENU menu, int position) {
  if (!menu || position < 0 || position >= static_cast<int>(menu->items.size())) return nullptr;
  return menu->items[static_cast<std::size_t>(position)].sub;
}

std::string GetMenuString(HMENU menu, UINT item, UINT flags) {
  Menu::Item* it = Find(menu, item, flags & MF_BYPOSITION);
  return it ? it->text : std::string();
}

bool RemoveMenu(HMENU menu, UINT item, UINT flags) {
  HMENU owner = nullptr;
  std::size_t index = 0;
  if (!Find(menu, item, flags & MF_BYPOSITION, &owner, &index)) return false;
  // Only the item goes; a submenu it held lives on and is the caller's to destroy.
  owner->items.erase(owner->items.begin() + static_cast<std::ptrdiff_t>(index));
  return true;
}

bool DeleteMenu(HMENU menu, UINT item, UINT flags) {
  HMENU owner = nullptr;
  std::size_t index = 0;
  if (!Find(menu, item, flags & MF_BYPOSITION, &owner, &index)) return false;
  // Must precede the erase: an item does not delete its submenu, so the handle would be lost with
  // it.
  delete owner->items[index].sub;
  owner->items.erase(owner->items.begin() + static_cast<std::ptrdiff_t>(index));
  return true;
}

// Both sides are stripped, so "Open" finds "&Open\tCtrl+O" at any depth. The first match wins;
// entries with id 0 are passed over.
UINT PopupMenuRequest::IdOf(std::string_view text) const {
  for (const PopupMenuItem& it : items)
    if (it.id && Plain(it.text) == Plain(text)) return it.id;
  return 0;
}

PopupMenuResponder SetPopupMenuResponder(PopupMenuResponder responder) {
  return Responder().Set(std::move(responder));
}

UINT TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
  if (!menu) return 0;
  bool notify = !(flags & TPM_NONOTIFY);
  // The owner may fill the menu now, as menus that build themselves on opening do.
  if (notify && owner) SendMessage(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
  UINT chosen = 0;
  // The list is made after WM_INITMENUPOPUP, so it includes what the owner has just added. No
  // submenu opens on this path, so no such message is sent for one.
  if (PopupMenuResponder responder = Responder().Get()) {
    PopupMenuRequest req;
    req.owner = owner;
    req.at = POINT{x, y};
    req.flags = flags;
    Flatten(menu, 0, req.items);
    chosen = responder(req);
  } else {
    QMenu q(WidgetOf(owner));
    Fill(&q, menu, owner, notify);
    // Asked only once the menu is filled, as the size depends on the items. At x 500 and width
    // 200, right alignment starts the menu at 300 and centring at 400.
    QSize size = q.sizeHint();
    QPoint at(x, y);
    if (flags & TPM_RIGHTALIGN) at.rx() -= size.width();
    else if (flags & TPM_CENTERALIGN) at.rx() -= size.width() / 2;
    if (flags & TPM_BOTTOMALIGN) at.ry() -= size.height();
    else if (flags & TPM_VCENTERALIGN) at.ry() -= size.height() / 2;
    // Blocks until the menu closes; a null action means it was dismissed, and chosen stays 0.
    if (QAction* a = q.exec(at)) chosen = a->data().toUInt();
  }
  // The caller wants the command itself, so nothing is posted. Otherwise the result only tells
  // whether something was chosen.
  if (flags & TPM_RETURNCMD) return chosen;
  if (chosen && owner) PostMessage(owner, WM_COMMAND, MAKEWPARAM(static_cast<std::uint16_t>(chosen), 0), 0);
  return chosen ? 1 : 0;
}

QAction* ExecPopupMenu(QMenu* menu, const QPoint& screenPos) {
  if (!menu) return nullptr;
  if (PopupMenuResponder responder = Responder().Get()) {
    PopupMenuRequest req;
    req.at = POINT{screenPos.x(), screenPos.y()};
    req.owner = menu->parentWidget() ? HandleOf(menu->parentWidget()) : 0;
    std::vector<QAction*> actions;
    FlattenQt(menu, 0, req.items, actions);
    UINT id = responder(req);
    // The responder's answer is a number given by FlattenQt; 0 or one beyond the list picks
    // nothing.
    if (id == 0 || id > actions.size()) return nullptr;
    QAction* a = actions[id - 1];
    // QMenu::exec triggers the chosen action itself, so this path has to do it for connected slots
    // to run.
    a->trigger();
    return a;
  }
  return menu->exec(screenPos);
}

QMenuBar* CreateMenuBar(HMENU menu, HWND notify, QWidget* parent) {
  auto* bar = new QMenuBar(parent);
  if (!menu) return bar;
  for (const Menu::Item& it : menu->items) {
    QString text = QString::fromStdString(it.text);
    if (it.sub) {
      QMenu* sub = bar->addMenu(text);
      Fill(sub, it.sub, notify, true);
      HMENU child = it.sub;
      // Fill connects only the submenus it creates, so the bar's top-level menus are connected
      // here.
      QObject::connect(sub, &QMenu::aboutToShow, sub, [notify, child] {
        SendMessage(notify, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(child), 0);
      });
    } else if (!(it.type & MFT_SEPARATOR)) {
      QAction* a = bar->addAction(text);
      a->setData(it.id);
    }
  }
  // QMenuBar::triggered also reports actions in the menus below the bar, so one connection serves
  // the whole tree. Actions without a command read as 0 and post nothing.
  QObject::connect(bar, &QMenuBar::triggered, bar, [notify](QAction* a) {
    UINT id = a->data().toUInt();
    if (id) PostMessage(notify, WM_COMMAND, MAKEWPARAM(static_cast<std::uint16_t>(id), 0), 0);
  });
  return bar;
}

HACCEL CreateAcceleratorTable(const ACCEL* entries, int count) {
  if (!entries || count <= 0) return nullptr;
  auto* t = new AcceleratorTable;
  t->entries.assign(entries, entries + count);
  return t;
}

bool DestroyAcceleratorTable(HACCEL table) {
  delete table;
  return table != nullptr;
}

bool TranslateAccelerator(HWND hwnd, HACCEL table, const MSG& msg) {
  if (!table || !hwnd) return false;
  bool keyDown = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
  bool charMsg = msg.message == WM_CHAR || msg.message == WM_SYSCHAR;
  if (!keyDown && !charMsg) return false;
  // The message does not carry the modifiers, so their state is asked for now.
  bool shift = IsKeyDown(VK_SHIFT), ctrl = IsKeyDown(VK_CONTROL), alt = IsKeyDown(VK_MENU);
  for (const ACCEL& a : table->entries) {
    bool virt = a.fVirt & FVIRTKEY;
    // Virtual-key entries match key-down messages only, the others character messages only.
    if (virt != keyDown || a.key != msg.wParam) continue;
    // Modifiers must match exactly: an entry for Ctrl+S does not fire on Ctrl+Shift+S. Character
    // entries skip this test.
    if (virt && (shift != bool(a.fVirt & FSHIFT) || ctrl != bool(a.fVirt & FCONTROL) || alt != bool(a.fVirt & FALT)))
      continue;
    // The 1 in the high word marks an accelerator, where menus put 0. The command is handled
    // before this returns, and the result is true whatever the window made of it.
    SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
    return true;
  }
  return false;
}

}  // namespace plat
