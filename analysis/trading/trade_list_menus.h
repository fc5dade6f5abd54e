// The right-click menus of the order list, the position list and the order list's side tab, and
// the handlers their items and the list pages' buttons run. GUI thread only.
#pragma once

#include <functional>

#include "platform/wintypes.h"

namespace zenterm {

// What the buttons and menu items of the list pages run; an empty one does nothing. The trading
// panel fills them in.
struct TradeListActions {
  // Order page.
  std::function<void()> RefreshOrders;                // 刷新
  std::function<void()> CancelSelected;               // 撤单: the selected orders
  std::function<void()> CancelAll;                    // 全部撤单
  std::function<void()> ModifySelected;               // 改单
  std::function<void()> CloseSelectedOrders;          // 快捷平仓 of the selected orders
  std::function<void()> ReverseSelectedOrders;        // 快捷反手
  std::function<void()> LockSelectedOrders;           // 快捷锁仓
  // Position page.
  std::function<void()> RefreshPositions;             // 刷新
  std::function<void()> CloseSelectedPositions;       // 快捷平仓 of the selected positions
  std::function<void()> ReverseSelectedPositions;     // 快捷反手
  std::function<void()> LockSelectedPositions;        // 快捷锁仓
  std::function<void()> StopsOfSelectedPosition;      // 止损止盈 of the selected position
  std::function<void()> OpenParameters;               // 参数设置
  std::function<void()> OpenHelp;                     // 帮助
  // The order filter changed: the order list is built again.
  std::function<void()> OnOrderRadioClick;
};

// Shows the menu at a screen point and runs the chosen item's handler.
void ShowOrderListMenu(const TradeListActions& actions, plat::HWND owner, plat::POINT at);
void ShowPositionListMenu(const TradeListActions& actions, plat::HWND owner, plat::POINT at);
// The order side tab's filter menu with the current filter checked: 1 "当日委托", 2 "可撤单", 0 none.
int ShowOrderFilterMenu(bool cancellableOnly, plat::HWND owner, plat::POINT at);

}  // namespace zenterm
