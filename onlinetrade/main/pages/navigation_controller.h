// The page items and the hidden menu (F1, Esc, F2-F12, Alt+1/2, the order lists' keys and the
// menu-only items), the tickets' tab highlight, and the arrangement of the normal ticket's fields
// with its field-order page. The tickets and pages built elsewhere connect the On... hooks.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <QKeySequence>

#include "onlinetrade/main/focus_menu.h"
#include "onlinetrade/main/navigation.h"
#include "onlinetrade/main/pages/page_frame.h"

class QAction;
class QObject;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace deltrex {

// What the navigation reaches of the window and of the settings pages.
class NavigationPagesHost {
 public:
  virtual QTabWidget* MainPages() = 0;     // the trading panel's pages
  virtual QTabWidget* TicketPages() = 0;   // the tickets over the returns panel
  virtual QWidget* ReturnsPanel() = 0;
  virtual bool ReturnsPanelShown() = 0;
  virtual bool NormalTicketShown() = 0;
  virtual void SetStayOnTop(bool on) = 0;
  virtual void mnuQuickCodeClick(bool products) = 0;
  virtual bool mnuDefaultClick() = 0;
  // The normal ticket's order button; null before the ticket is made.
  virtual QWidget* OrderButton() = 0;
  // The input of a field on the normal or on the pre-entered ticket; null before it is made.
  virtual QWidget* NormalTicketField(const TicketField& field) = 0;
  virtual QWidget* PreEnteredField(const TicketField& field) = 0;
  // The pre-entered page's hint panel beside its fields (the vertical style's) or under them.
  virtual QWidget* PreEnteredHint(bool beside) = 0;
  // The ticket settings page's default hands group; null before it is made.
  virtual QWidget* DefaultHandsGroup() = 0;

 protected:
  ~NavigationPagesHost() = default;
};

class NavigationController {
 public:
  NavigationController(PageFrame& frame, NavigationPagesHost& host);
  ~NavigationController();

  // The items, the navigator and the field-order page; after the pages, lists and tickets exist.
  void Build();
  bool Built() const { return navigator_ != nullptr; }
  // The page items' handler (F1, Esc, F3-F10, F12 and the menu-only pages).
  bool RunNavItem(NavItem item);
  // The hidden menu items: the page items and the others.
  QAction* NavAction(NavItem item) const;
  QAction* NavAction(NavMenuItem item) const;
  void PageControlEntrustChange();
  // Lays out the normal ticket's fields (through OnArrangeNormalTicket) in the saved field order.
  void ArrangeTicketPanels();
  const std::vector<FieldPlace>& TicketPlaces() const { return ticketPlaces_; }
  // The ticket pages' height in the style: fixed when upright (over the returns panel or alone).
  void PlaceTicketPages(bool horizontal);
  // The window changed size: the fields follow once the navigation exists.
  void WindowResized();
  // The field-order list's arrow buttons and save button.
  void BtnUpClick();
  void BtnDownClick();
  void btnSaveEntrustOrderClick();
  bool SaveEntrustOrderEnabled() const;
  PageNavigator& Navigator() { return *navigator_; }

  // What the tickets and pages built elsewhere connect.
  std::function<void()> OnClearNormalTicket;                       // Esc on the shown normal ticket
  std::function<void()> OnRefreshActivePage;                       // F5 and every page item
  std::function<void(bool running)> OnKeySwitch;                   // around one page item's run
  std::function<void(const std::vector<FieldPlace>&, bool horizontal)> OnArrangeNormalTicket;
  std::function<void(int subPage)> OnNormalSubPage;                // Alt+1 orders, Alt+2 holdings
  std::function<void(FocusMenuItem item)> OnOrderListItem;         // "=", Del, "-" on the order lists
  std::function<void()> OnDepthWindow, OnSwitchAgentMode;          // F2, F11
  std::function<void(const std::string& textUtf8)> OnShowHelp;     // replaces the modal help window
  std::function<void()> OnRestartProgram;                          // replaces starting the program again

 private:
  class PageItems;
  QAction* AddAction(const char* name, const char* caption, QWidget* owner, std::function<void()> run);
  QAction* AddKeyAction(const char* name, const char* caption, const QKeySequence& key, QWidget* owner,
                        Qt::ShortcutContext context, std::function<void()> run);
  QAction* AddMenuItem(NavMenuItem item, const char* caption, QWidget* owner, std::function<void()> run);
  void BuildPageItems();
  void BuildOrderListItems();
  void BuildMenuItems();
  void BuildTicketLayoutPage();
  void MoveFieldRows(bool up);
  void ShowHelpWindow(const std::string& textUtf8);
  void HighlightTicketPage();
  void RowPreEnteredFields();
  static constexpr int kUprightTicketHeight = 178, kUprightTicketHeightAlone = 232;

  PageFrame& frame_;
  NavigationPagesHost& host_;
  std::unique_ptr<PageItems> pageItems_;
  std::unique_ptr<PageNavigator> navigator_;
  std::array<QAction*, kNavItemCount> pageActions_{};
  std::array<QAction*, kNavMenuItemCount> menuActions_{};
  std::vector<FieldPlace> ticketPlaces_;
  bool keySwitch_ = false;   // a page item is running: its own end refreshes
  QPushButton* btnSaveEntrustOrder = nullptr;
  QRadioButton *rbStyleVertical = nullptr, *rbStyleHorizontal = nullptr;
  // The context of the connections: gone before the members they use.
  std::unique_ptr<QObject> signals_;
};

}  // namespace deltrex
