// Stands in for the platform's menus: menus built from items (CreatePopupMenu, AppendMenu,
// InsertMenuItem, CheckMenuItem, ...), popup menus (TrackPopupMenu), menu bars for forms and
// accelerator tables.
//
// Every popup goes through one place that tests can answer (SetPopupMenuResponder), whether it
// was built from a menu handle or is a form's own Qt menu (ExecPopupMenu).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/wintypes.h"

class QAction;
class QMenu;
class QMenuBar;
class QPoint;
class QWidget;

namespace plat {

class Menu;
using HMENU = Menu*;

enum : UINT {
  MF_STRING = 0x0, MF_ENABLED = 0x0, MF_UNCHECKED = 0x0, MF_BYCOMMAND = 0x0, MF_GRAYED = 0x1, MF_DISABLED = 0x2,
  MF_CHECKED = 0x8, MF_POPUP = 0x10, MF_MENUBARBREAK = 0x20, MF_MENUBREAK = 0x40, MF_BYPOSITION = 0x400,
  MF_SEPARATOR = 0x800, MF_DEFAULT = 0x1000,
};
// MENUITEMINFO: what is given (fMask), the item's type and state.
enum : UINT {
  MIIM_STATE = 0x1, MIIM_ID = 0x2, MIIM_SUBMENU = 0x4, MIIM_DATA = 0x20, MIIM_TYPE = 0x10, MIIM_STRING = 0x40,
  MIIM_FTYPE = 0x100,
};
enum : UINT {
  MFT_STRING = 0x0, MFT_MENUBARBREAK = 0x20, MFT_MENUBREAK = 0x40, MFT_RADIOCHECK = 0x200, MFT_SEPARATOR = 0x800,
};
enum : UINT { MFS_ENABLED = 0x0, MFS_UNCHECKED = 0x0, MFS_GRAYED = 0x3, MFS_DISABLED = 0x3, MFS_CHECKED = 0x8, MFS_DEFAULT = 0x1000 };
constexpr UINT kMenuItemMissing = 0xFFFFFFFF;

struct MENUITEMINFO {
  UINT fMask = 0;
  UINT fType = MFT_STRING;
  UINT fState = 0;
  UINT wID = 0;
  HMENU hSubMenu = nullptr;
  std::uintptr_t dwItemData = 0;
  std::string text;   // UTF-8; '&' marks the mnemonic, "\t" starts the shortcut text
};

HMENU CreateMenu();
HMENU CreatePopupMenu();
// Destroys the menu and every submenu in it.
bool DestroyMenu(HMENU menu);
// idOrSubmenu is the command id, or the HMENU of a submenu with MF_POPUP.
bool AppendMenu(HMENU menu, UINT flags, std::uintptr_t idOrSubmenu, std::string_view text);
bool InsertMenu(HMENU menu, UINT position, UINT flags, std::uintptr_t idOrSubmenu, std::string_view text);
bool InsertMenuItem(HMENU menu, UINT item, bool byPosition, const MENUITEMINFO& info);
bool GetMenuItemInfo(HMENU menu, UINT item, bool byPosition, MENUITEMINFO& info);
bool SetMenuItemInfo(HMENU menu, UINT item, bool byPosition, const MENUITEMINFO& info);
// Items are found by command (in submenus too) or, with MF_BYPOSITION, by position. These return
// the previous state, or kMenuItemMissing.
UINT CheckMenuItem(HMENU menu, UINT item, UINT flags);
UINT EnableMenuItem(HMENU menu, UINT item, UINT flags);
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
// Checks one item of a range of positions or commands as a radio item and clears the others.
bool CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags);
bool SetMenuDefaultItem(HMENU menu, UINT item, bool byPosition);
int GetMenuItemCount(HMENU menu);
// The command of the item at a position (kMenuItemMissing for a submenu or a separator).
UINT GetMenuItemID(HMENU menu, int position);
HMENU GetSubMenu(HMENU menu, int position);
std::string GetMenuString(HMENU menu, UINT item, UINT flags);
// RemoveMenu keeps a submenu alive; DeleteMenu destroys it.
bool RemoveMenu(HMENU menu, UINT item, UINT flags);
bool DeleteMenu(HMENU menu, UINT item, UINT flags);

enum : UINT {
  TPM_LEFTALIGN = 0x0, TPM_TOPALIGN = 0x0, TPM_LEFTBUTTON = 0x0, TPM_RIGHTBUTTON = 0x2, TPM_CENTERALIGN = 0x4,
  TPM_RIGHTALIGN = 0x8, TPM_VCENTERALIGN = 0x10, TPM_BOTTOMALIGN = 0x20, TPM_NONOTIFY = 0x80, TPM_RETURNCMD = 0x100,
};
// Shows a popup menu at a screen point for the owner window, which first gets WM_INITMENUPOPUP
// (unless TPM_NONOTIFY). With TPM_RETURNCMD the result is the command chosen (0: none); without,
// WM_COMMAND with the command is posted to the owner and the result is non-zero when one was chosen.
UINT TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* ignored = nullptr);

// A popup about to be shown, as a test sees it: every item, submenus' items after their entry.
struct PopupMenuItem {
  UINT id = 0;          // what choosing it answers (0 for separators and submenu entries)
  std::string text;     // UTF-8, as given
  UINT type = 0;        // MFT_ flags
  UINT state = 0;       // MFS_ flags
  int depth = 0;        // 0 for the top menu
};
struct PopupMenuRequest {
  HWND owner = 0;
  POINT at{};
  UINT flags = 0;
  std::vector<PopupMenuItem> items;
  // The id of the first item whose text, without '&' and shortcut, is text; 0 when none.
  UINT IdOf(std::string_view text) const;
};
// Answers with the id chosen, 0 to cancel. Returns the previous responder.
using PopupMenuResponder = std::function<UINT(const PopupMenuRequest&)>;
PopupMenuResponder SetPopupMenuResponder(PopupMenuResponder responder);

// A form's own Qt menu shown the same way: the action chosen, null when cancelled. The items a
// responder sees get the ids 1, 2, ... in the order of the actions.
QAction* ExecPopupMenu(QMenu* menu, const QPoint& screenPos);

// A menu bar for a form, built from a menu: choosing a command posts WM_COMMAND to notify.
QMenuBar* CreateMenuBar(HMENU menu, HWND notify, QWidget* parent);

// Accelerator tables: keys that stand for commands.
enum : std::uint8_t { FVIRTKEY = 0x1, FSHIFT = 0x4, FCONTROL = 0x8, FALT = 0x10 };
struct ACCEL {
  std::uint8_t fVirt = FVIRTKEY;   // without FVIRTKEY, key is a character
  std::uint16_t key = 0;
  std::uint16_t cmd = 0;
};
class AcceleratorTable;
using HACCEL = AcceleratorTable*;
HACCEL CreateAcceleratorTable(const ACCEL* entries, int count);
bool DestroyAcceleratorTable(HACCEL table);
// For the pre-dispatch hook: a key message that matches an entry (with exactly its Shift, Ctrl and
// Alt) sends WM_COMMAND (high word 1) to hwnd and is taken (true).
bool TranslateAccelerator(HWND hwnd, HACCEL table, const MSG& msg);

}  // namespace plat
