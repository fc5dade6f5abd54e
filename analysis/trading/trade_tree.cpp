// The function tree (docked) and the tab strip (floating): both choose the trading pages, and
// three nodes act instead of showing a page (parameters dialog, online help, closing the
// session). Also where the keyboard goes back after a box.
#include <QMetaObject>
#include <QSignalBlocker>

#include "analysis/core/user_settings.h"
#include "analysis/trading/trade_help.h"
#include "analysis/trading/trade_panel.h"
#include "analysis/trading/trade_panel_widgets.h"
#include "analysis/trading/trade_settings_dumps.h"
#include "platform/msgbox.h"
#include "platform/profile.h"
#include "platform/shell_open.h"

namespace zenterm {
namespace {

constexpr int kNodeParameters = 7, kNodeHelp = 8, kNodeClose = 10;

// The panel state each node shows; -1 for the nodes that act instead.
constexpr int kNodeStates[11] = {kStateTrading,      kStateOrderTab, kStateTradeTab, kStatePositionTab,
                                 kStateConditionTab, kStateQueryTab, kStateLogTab,   -1,
                                 -1,                 kStateBankTab,  -1};

}  // namespace

std::string TTradePanel::HelpAddress() const {
  return TradeHelpPage();
}

bool TTradePanel::OpenHelp(std::string_view anchor) {
  std::string address = HelpAddress();
  if (!anchor.empty()) address.append("#").append(anchor);
  // Only web addresses are opened, never a program.
  if (plat::OpenUrl(address)) return true;
  ShowBox("无法启动浏览器。  ", "错误", plat::MB_ICONERROR);
  ReturnFocusToPanel();
  return false;
}

void TTradePanel::CheckTradeTabChange(bool fromOptionLink, int node, bool& allowChange) {
  if (node == kNodeClose) {
    allowChange = false;
    OnTradeCloseClick(true);
    return;
  }
  if (node == kNodeHelp) {
    allowChange = false;
    OpenHelp({});
    return;
  }
  if (node != kNodeParameters) {
    allowChange = true;
    return;
  }
  allowChange = false;
  const TradeSessionSettings before = settings;
  // The parameters dialog (the 参数设置 link opens it on its second tab); tests put their own.
  if (parametersDialog)
    parametersDialog(fromOptionLink);
  else
    (void)ShowTradeParams(fromOptionLink ? 1 : 0);
  // What 确定 stored acts now in the automatic orders too.
  TakeEngineSettings();
  zenterm::LogTradeSettings(settings, settings.ExpressOrder != 0);
  if (settings.SimpleUI != before.SimpleUI) {
    OrderPanelsSwitched();
    Panel7Resize(false);
  }
  // Keyboard ordering just turned on for the main panel while 一键下单 is ticked: one key sends.
  const bool keysNow = settings.SimpleUI == 0 && settings.KeyboardOp != 0;
  const bool keysBefore = before.SimpleUI == 0 && before.KeyboardOp != 0;
  if (keysNow && !keysBefore && OrderPanels().express)
    ShowBox("您已同时启用“键盘下单”和“一键下单”。当下单区域激活时，按下“1”至“6”中任一按键委托将立即发出。  ", "警告",
            plat::MB_ICONWARNING | plat::MB_TOPMOST);
  if (settings.FloatUI != before.FloatUI) {
    // The float button toggles, saves and moves the panel from the old value.
    settings.FloatUI = before.FloatUI;
    OnTradeFloatClick(true);
  }
  // The order panels and the quick-order bar show the options now (key hints, the bar's place).
  RefreshOrderPanels();
  ReturnFocusToPanel();
}

void TTradePanel::SwitchTradeTab(int node) {
  if (node < 0 || node > kNodeClose || kNodeStates[node] < 0 || state_ < kStateTrading || node == tabIndex_) return;
  if (beforeTabShown) beforeTabShown(node);
  state_ = kNodeStates[node];
  if (state_ == kStateBankTab) OpenBankPage();
  if (state_ == kStateQueryTab) OpenQueryPage();
  Panel7Resize(true);
  ConditionTabShown(state_);
}

void TTradePanel::TreeNodeChanging(int node, bool& allowChange) { CheckTradeTabChange(false, node, allowChange); }
void TTradePanel::TreeNodeChanged(int node) { SwitchTradeTab(node); }
void TTradePanel::XPTabControl1Changing(int tab, bool& allowChange) { CheckTradeTabChange(false, tab, allowChange); }
void TTradePanel::XPTabControl1Change(int tab) { SwitchTradeTab(tab); }

void TTradePanel::OnPositionOptionClick() {
  bool allow = true;
  CheckTradeTabChange(true, kNodeParameters, allow);
}

void TTradePanel::OnPositionHelpClick(bool conditionPage) { OpenHelp(conditionPage ? "conditionorder" : "position"); }

void TTradePanel::SelectTreeAndTab(int node) {
  TradePanelWidgets& w = *w_;
  const QSignalBlocker blockTree(w.XPTreeView1);
  const QSignalBlocker blockTabs(w.XPTabControl1);
  if (node >= 0) {
    w.XPTreeView1->setCurrentRow(node);
    if (node < w.XPTabControl1->count()) w.XPTabControl1->setCurrentIndex(node);
  } else {
    w.XPTreeView1->setCurrentRow(-1);
  }
}

// A click on the tree or the tab strip: the widgets tell of it after the change, so a refused
// one is put back to the node shown.
void TTradePanel::NodeChosen(int node) {
  if (node < 0 || node == tabIndex_) return;
  bool allow = true;
  CheckTradeTabChange(false, node, allow);
  if (allow) SwitchTradeTab(node);
  SelectTreeAndTab(tabIndex_);
  // The mouse press that chose a refused node selects it once more when its handler returns
  // (after the parameters dialog): the node shown is put back after it.
  if (!allow)
    QMetaObject::invokeMethod(w_->XPTreeView1, [this] { SelectTreeAndTab(tabIndex_); }, Qt::QueuedConnection);
}

int TTradePanel::SelectedTab() const { return w_->XPTabControl1->currentIndex(); }

// Where the keyboard belongs now: the active order panel on the order tabs (unless it is
// collapsed), else the tree or the tab strip.
std::string TTradePanel::FocusReturnTarget() const {
  const TradePanelWidgets& w = *w_;
  const bool orderTab = state_ >= kStateTrading && state_ <= kStatePositionTab;
  const QWidget* target = nullptr;
  if (!orderTab || collapseTag_ != 0) target = docked_ ? static_cast<QWidget*>(w.XPTreeView1) : w.XPTabControl1;
  else target = settings.SimpleUI ? w.Panel1012 : w.Panel12;
  return target->objectName().toStdString();
}

void TTradePanel::ReturnFocusToPanel() {
  // Focusing the target stands in for the click on its corner: the keyboard goes to the same
  // window, without moving the user's pointer.
  const std::string name = FocusReturnTarget();
  QWidget* target = w_->Panel7->findChild<QWidget*>(QString::fromStdString(name));
  if (!target) return;
  target->activateWindow();
  // A click into an order panel runs the panel's click handler.
  if (target == w_->Panel12) return MainOrderPanelClicked();
  if (target == w_->Panel1012) return SimpleOrderPanelClicked();
  target->setFocus(Qt::OtherFocusReason);
}

}  // namespace zenterm
