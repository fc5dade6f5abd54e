// The main window's side of the login information page, the show-mode window and the popup items
// that follow the focus: what they reach of the other pages.
#include <QLabel>

#include "onlinetrade/main/main_window.h"
#include "onlinetrade/main/main_families.h"
#include "onlinetrade/main/pages/focus_menu_controller.h"
#include "onlinetrade/main/pages/login_info_controller.h"

namespace deltrex {

class TfrmMain::Families::LoginInfoLinks : public LoginInfoHost {
 public:
  explicit LoginInfoLinks(TfrmMain& w) : w_(w) {}
  const MainTimerState& TimerState() override { return w_.TimerState(); }
  QWidget* ShowModePanel() override { return w_.pnlShowMode; }
  ShowModeBoxes ShowModeOptions() override { return w_.SettingsPages().ShowModeOptions(); }
  void ApplyShowMode(bool showQuoteBoard, bool showReturnsPanel) override {
    w_.ShowQuoteBoard = showQuoteBoard;
    w_.ShowReturnsPanel = showReturnsPanel;
    w_.ShowBoard(showQuoteBoard);
    w_.pnlEntrustBottom->setVisible(showReturnsPanel);
    w_.NavigationPages().ArrangeTicketPanels();   // the upright ticket pages' height follows the returns panel
  }
  void SetLoginConfirmButton(bool on) override { w_.program_.LoginConfirmButton = on; }

 private:
  TfrmMain& w_;
};

class TfrmMain::Families::FocusMenuLinks : public FocusMenuHost {
 public:
  explicit FocusMenuLinks(TfrmMain& w) : w_(w) {}
  void RunOrderListItem(FocusMenuItem item) override {
    if (w_.f_->navigation_->OnOrderListItem) w_.f_->navigation_->OnOrderListItem(item);
  }
  QWidget* AgentOrderTable() override { return w_.f_->agents_ ? w_.Agents().OrderTable() : nullptr; }

 private:
  TfrmMain& w_;
};

void TfrmMain::Families::BuildInfoPages(TfrmMain& w) {
  loginInfo_ = std::make_unique<LoginInfoController>(w, Keep(std::make_shared<Families::LoginInfoLinks>(w)));
  loginInfo_->Build();
  BuildFocusMenus(w);
}

void TfrmMain::Families::BuildFocusMenus(TfrmMain& w) {
  focusMenus_ = std::make_unique<FocusMenuController>(w, Keep(std::make_shared<Families::FocusMenuLinks>(w)));
  focusMenus_->Build();
  settingsPages_->ConnectListStyleItem();   // "抬头、字体等格式" opens the dialog of the focused list
}

}  // namespace deltrex
