// The right-click menus of the order list, the position list and the order list's side tab, and
// the handlers their items and the list pages' buttons run. GUI thread only.
#pragma once

#include <functional>

#include "platform/wintypes.h"

namespace zenterm {

// What the buttons and menu items of the list pages run, by the buttons' names; an empty one does
// nothing. The trading panel fills them in.
struct TradeListActions {
  // Order page.
  std::function<void()> XPButton4Click;    // 刷新
  std::function<void()> XPButton1Click;    // 撤单: the selected orders
  std::function<void()> XPButton3Click;    // 全部撤单
  std::function<void()> XPButton30Click;   // 改单
  std::function<void()> XPButton40Click;   // 快捷平仓 of the selected orders
  std::function<void()> XPButton26Click;   // 快捷反手
  std::function<void()> XPButton41Click;   // 快捷锁仓
  // Position page.
  std::function<void()> XPButton21Click;   // 刷新
  std::function<void()> XPButton22Click;   // 快捷平仓 of the selected positions
  std::function<void()> XPButton23Click;   // 快捷反手
  std::function<void()> XPButton24Click;   // 快捷锁仓
  std::function<void()> XPButton31Click;   // 止损止盈 of the selected position
  std::function<void()> ParamsLinkClick;   // 参数设置
  std::function<void()> HelpLinkClick;     // 帮助
  // The order filter changed: the order list is built again.
  std::function<void()> OnOrderRadioClick;
};

// Shows the menu at a screen point and runs the chosen item's handler.
void XPListView1ContextPopup(const TradeListActions& actions, plat::HWND owner, plat::POINT at);
void XPListView3ContextPopup(const TradeListActions& actions, plat::HWND owner, plat::POINT at);
// The order side tab's filter menu with the current filter checked: 1 "当日委托", 2 "可撤单", 0 none.
int OwnerDrawPanel2ContextPopup(bool cancellableOnly, plat::HWND owner, plat::POINT at);

}  // namespace zenterm
