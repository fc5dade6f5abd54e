#include "analysis/trading/trade_navigation.h"

#include <QListWidget>
#include <QMetaObject>
#include <QSignalBlocker>
#include <QTabBar>

#include "analysis/trading/trade_help.h"
#include "analysis/trading/trade_panel.h"
#include "platform/msgbox.h"
#include "platform/shell_open.h"

namespace zenterm {
namespace {

constexpr int kNodeParameters = 7, kNodeHelp = 8, kNodeClose = 10;

// The panel state each node shows; -1 for the nodes that act instead.
constexpr int kNodeStates[11] = {kStateTrading,      kStateOrderTab, kStateTradeTab, kStatePositionTab,
                                 kStateConditionTab, kStateQueryTab, kStateLogTab,   -1,
                                 -1,                 kStateBankTab,  -1};

}  // namespace

TradeNavigation::TradeNavigation(const TradeNavigationWidgets& widgets, TradeNavigationHost& host)
    : w_(widgets), host_(host) {}

std::string TradeNavigation::HelpAddress() const { return TradeHelpPage(); }

bool TradeNavigation::OpenHelp(std::string_view anchor) {
  std::string address = HelpAddress();
  if (!anchor.empty()) address.append("#").append(anchor);
  // Only web addresses are opened, never a program.
  if (plat::OpenUrl(address)) return true;
  host_.ShowBox("无法启动浏览器。  ", "错误", plat::MB_ICONERROR);
  ReturnFocus();
  return false;
}

void TradeNavigation::CheckNodeChange(bool fromOptionLink, int node, bool& allowChange) {
  allowChange = node != kNodeClose && node != kNodeHelp && node != kNodeParameters;
  if (node == kNodeClose) host_.CloseSession();
  else if (node == kNodeHelp) OpenHelp({});
  else if (node == kNodeParameters) host_.RunParameters(fromOptionLink);
}

void TradeNavigation::SwitchTo(int node) {
  if (node < 0 || node > kNodeClose || kNodeStates[node] < 0 || host_.PanelState() < kStateTrading ||
      node == host_.ShownNode())
    return;
  if (beforeTabShown) beforeTabShown(node);
  host_.ShowPageState(kNodeStates[node]);
}

void TradeNavigation::OptionLinkClick() {
  bool allow = true;
  CheckNodeChange(true, kNodeParameters, allow);
}

void TradeNavigation::ShowHelp(bool conditionPage) { OpenHelp(conditionPage ? "conditionorder" : "position"); }

void TradeNavigation::SelectTreeAndTab(int node) {
  const QSignalBlocker blockTree(w_.tree);
  const QSignalBlocker blockTabs(w_.tabs);
  if (node >= 0) {
    w_.tree->setCurrentRow(node);
    if (node < w_.tabs->count()) w_.tabs->setCurrentIndex(node);
  } else {
    w_.tree->setCurrentRow(-1);
  }
}

void TradeNavigation::NodeChosen(int node) {
  if (node < 0 || node == host_.ShownNode()) return;
  bool allow = true;
  CheckNodeChange(false, node, allow);
  if (allow) SwitchTo(node);
  SelectTreeAndTab(host_.ShownNode());
  // The mouse press that chose a refused node selects it once more when its handler returns
  // (after the parameters dialog): the node shown is put back after it.
  if (!allow) QMetaObject::invokeMethod(w_.tree, [this] { SelectTreeAndTab(host_.ShownNode()); }, Qt::QueuedConnection);
}

int TradeNavigation::SelectedTab() const { return w_.tabs->currentIndex(); }

// Where the keyboard belongs now: the active order panel on the order tabs (unless it is
// collapsed), else the tree or the tab strip.
std::string TradeNavigation::FocusReturnTarget() const {
  const int state = host_.PanelState();
  const bool orderTab = state >= kStateTrading && state <= kStatePositionTab;
  const QWidget* target = nullptr;
  if (!orderTab || host_.OrderPanelCollapsed()) target = host_.PanelDocked() ? static_cast<QWidget*>(w_.tree) : w_.tabs;
  else target = host_.SimpleOrderPanel() ? w_.simpleOrderPanel : w_.orderPanel;
  return target->objectName().toStdString();
}

void TradeNavigation::ReturnFocus() {
  // Focusing the target stands in for the click on its corner: the keyboard goes to the same
  // window, without moving the user's pointer.
  const std::string name = FocusReturnTarget();
  QWidget* target = w_.panel->findChild<QWidget*>(QString::fromStdString(name));
  if (!target) return;
  target->activateWindow();
  // A click into an order panel runs the panel's click handler.
  if (target == w_.orderPanel || target == w_.simpleOrderPanel) return host_.ClickOrderPanel(target == w_.simpleOrderPanel);
  target->setFocus(Qt::OtherFocusReason);
}

}  // namespace zenterm
