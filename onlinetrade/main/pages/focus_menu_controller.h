// The popup items that follow the focus: the order lists' popup menu pmDel with its cancel,
// re-price, detail and appearance items, and the quote settings item, each shown while a list of
// its kind has the focus.
#pragma once

#include <QMetaObject>

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "onlinetrade/main/focus_menu.h"

class QAction;
class QMenu;
class QObject;
class QPoint;
class QWidget;

namespace deltrex {

class PageFrame;

// What the items run of the rest of the window.
class FocusMenuHost {
 public:
  // The order lists' handler of an item (cancel, order detail, ...).
  virtual void RunOrderListItem(FocusMenuItem item) = 0;
  // The agent order list, which the window's lists do not hold; null when not made.
  virtual QWidget* AgentOrderTable() = 0;

 protected:
  ~FocusMenuHost() = default;
};

class FocusMenuController {
 public:
  FocusMenuController(PageFrame& frame, FocusMenuHost& host);
  ~FocusMenuController();

  // The items, the lists' popup menus and the following of the application's focus.
  void Build();
  // Stops following the focus: the window's own end moves it, and nothing may answer that.
  void Release();

  const FocusMenuItems& FocusMenu() const { return focusMenu_; }
  QAction* FocusMenuAction(FocusMenuItem item) const;
  // The application's focus change (tests call it directly).
  void FocusMoved(QWidget* old, QWidget* now);
  // The order lists' popup menu at a point of `list`.
  void PopUpOrderListMenu(QWidget* list, const QPoint& at);

 private:
  QAction* AddItem(QMenu* menu, FocusMenuItem item, const char* caption);
  void BuildOrderListItems();
  FocusedListKind ListKindOf(QWidget* w) const;

  PageFrame& frame_;
  FocusMenuHost& host_;
  FocusMenuItems focusMenu_;
  QMenu* pmDel = nullptr;
  std::array<QAction*, kFocusMenuItemCount> focusActions_{};
  QMetaObject::Connection focusConnection_;
  // The context of the items' connections: gone before the members they use.
  std::unique_ptr<QObject> signals_;
};

}  // namespace deltrex
