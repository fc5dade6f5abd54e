// The trading panel's function tree (docked) and tab strip (floating): both choose the trading
// pages, and three nodes act instead of showing a page (the parameters dialog, the online help,
// closing the session). Also where the keyboard goes back after a box.
#pragma once

#include <functional>
#include <string>
#include <string_view>

class QListWidget;
class QTabBar;
class QWidget;

namespace zenterm {

// What the tree and the strip need of the panel.
class TradeNavigationHost {
 public:
  virtual int PanelState() const = 0;
  // The node shown (-1 none).
  virtual int ShownNode() const = 0;
  virtual bool PanelDocked() const = 0;
  // The order panel is collapsed by "<".
  virtual bool OrderPanelCollapsed() const = 0;
  virtual bool SimpleOrderPanel() const = 0;
  // The panel goes to the state of a chosen node and lays itself out.
  virtual void ShowPageState(int state) = 0;
  // The parameters dialog (on its second tab when asked) and what its 确定 changed.
  virtual void RunParameters(bool optionTab) = 0;
  // 关闭 of the tree: the session ends when the user agrees.
  virtual void CloseSession() = 0;
  virtual int ShowBox(std::string_view text, std::string_view caption, unsigned flags) = 0;
  // A click into the main or the simple order panel.
  virtual void ClickOrderPanel(bool simple) = 0;

 protected:
  ~TradeNavigationHost() = default;
};

// The widgets the navigation works on, all the panel's.
struct TradeNavigationWidgets {
  QWidget* panel = nullptr;
  QListWidget* tree = nullptr;
  QTabBar* tabs = nullptr;   // tabs 0..9 stand for the tree's nodes 0..9
  QWidget* orderPanel = nullptr;
  QWidget* simpleOrderPanel = nullptr;
};

class TradeNavigation {
 public:
  TradeNavigation(const TradeNavigationWidgets& widgets, TradeNavigationHost& host);

  // Nodes 7 (parameters), 8 (help) and 10 (close) are refused and act instead; fromOptionLink:
  // the position page's "参数设置" link, which opens the dialog on its second tab.
  void CheckNodeChange(bool fromOptionLink, int node, bool& allowChange);
  void SwitchTo(int node);
  // A click on the tree or the tab strip, told after the change: a refused one is put back.
  void NodeChosen(int node);
  // The position page's "参数设置".
  void OptionLinkClick();
  // conditionPage: the condition page's "查看帮助", else the position page's "帮助".
  void ShowHelp(bool conditionPage);
  // Gives the keyboard back to the panel after a box: the order panel on the order tabs, else
  // the tree (docked) or the tab strip (floating).
  void ReturnFocus();
  std::string FocusReturnTarget() const;   // object name of the widget the focus goes back to
  int SelectedTab() const;                 // the strip's current tab
  // The online help document of the trading features.
  std::string HelpAddress() const;
  // The pages' own steps before the tree shows them: node 4 and 5 the query tabs' change handler,
  // 6 the event-log filter's, 9 the bank page's reset (passwords and amount cleared, balances
  // "待查"); set by the pages' owners.
  std::function<void(int node)> beforeTabShown;

 private:
  void SelectTreeAndTab(int node);
  bool OpenHelp(std::string_view anchor);

  TradeNavigationWidgets w_;
  TradeNavigationHost& host_;
};

}  // namespace zenterm
