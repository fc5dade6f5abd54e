/*
 * Builds popup menus from short entry lists, waits for the user's choice and turns it into either
 * a handler call or a number. The two list menus hand pointers to the caller's handlers to one
 * shared runner, while the filter menu builds its own radio items and only reports the choice,
 * leaving the caller to act on it.
 */
#include "analysis/trading/trade_list_menus.h"

#include <initializer_list>

#include "platform/menu.h"

namespace zenterm {
namespace {

struct MenuEntry {
  const char* text;   // null: a separator
  // Null for a separator. Otherwise it points into the caller's TradeListActions, which has to
  // stay alive while the menu is open.
  const std::function<void()>* run;
};

void RunMenu(std::initializer_list<MenuEntry> entries, plat::HWND owner, plat::POINT at) {
  plat::HMENU menu = plat::CreatePopupMenu();
  unsigned id = 0;
  for (const MenuEntry& e : entries) {
    // Separators use up an id too, so id - 1 is the index in entries: in the order menu "撤单" is
    // the third entry and has id 3.
    ++id;
    if (e.text) plat::AppendMenu(menu, plat::MF_STRING, id, e.text);
    else plat::AppendMenu(menu, plat::MF_SEPARATOR, 0, "");
  }
  const unsigned chosen = plat::TrackPopupMenu(menu, plat::TPM_RETURNCMD | plat::TPM_RIGHTBUTTON, at.x, at.y, 0, owner);
  plat::DestroyMenu(menu);
  // With TPM_RETURNCMD the call returns the chosen id, and 0 when the menu is dismissed.
  if (chosen == 0 || chosen > entries.size()) return;
  const MenuEntry& e = entries.begin()[chosen - 1];
  if (e.run && *e.run) (*e.run)();
}

}  // namespace

void ShowOrderListMenu(const TradeListActions& a, plat::HWND owner, plat::POINT at) {
  RunMenu({{"刷新(&R)", &a.RefreshOrders},
           {nullptr, nullptr},
           {"撤单(&Q)", &a.CancelSelected},
           {"全部撤单(&A)", &a.CancelAll},
           {"改单(&M)", &a.ModifySelected},
           {nullptr, nullptr},
           {"快捷平仓(&C)", &a.CloseSelectedOrders},
           {"快捷反手(&O)", &a.ReverseSelectedOrders},
           {"快捷锁仓(&L)", &a.LockSelectedOrders}},
          owner, at);
}

void ShowPositionListMenu(const TradeListActions& a, plat::HWND owner, plat::POINT at) {
  RunMenu({{"刷新(&R)", &a.RefreshPositions},
           {nullptr, nullptr},
           {"快捷平仓(&C)", &a.CloseSelectedPositions},
           {"快捷反手(&O)", &a.ReverseSelectedPositions},
           {"快捷锁仓(&L)", &a.LockSelectedPositions},
           {nullptr, nullptr},
           {"止损止盈(&S)", &a.StopsOfSelectedPosition}},
          owner, at);
}

int ShowOrderFilterMenu(bool cancellableOnly, plat::HWND owner, plat::POINT at) {
  plat::HMENU menu = plat::CreatePopupMenu();
  for (unsigned id : {1u, 2u}) {
    plat::MENUITEMINFO item;
    item.fMask = plat::MIIM_FTYPE | plat::MIIM_STATE | plat::MIIM_ID | plat::MIIM_STRING;
    item.fType = plat::MFT_RADIOCHECK;
    // Exactly one item is checked: with cancellableOnly false, id 1 compares false == false and
    // gets the mark.
    item.fState = (id == 2) == cancellableOnly ? plat::MFS_CHECKED : plat::MFS_UNCHECKED;
    item.wID = id;
    item.text = id == 1 ? "当日委托(&O)" : "可撤单(&C)";
    plat::InsertMenuItem(menu, id - 1, true, item);
  }
  const unsigned chosen = plat::TrackPopupMenu(menu, plat::TPM_RETURNCMD | plat::TPM_RIGHTBUTTON, at.x, at.y, 0, owner);
  plat::DestroyMenu(menu);
  return chosen == 1 || chosen == 2 ? int(chosen) : 0;
}

}  // namespace zenterm
