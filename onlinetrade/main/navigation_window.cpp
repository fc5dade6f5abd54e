// The window's side of the navigation and the settings pages: what their controllers reach of
// the window and of the other page families, and the window's resize.
#include <QPushButton>
#include <QResizeEvent>

#include "onlinetrade/main/main_window.h"
#include "onlinetrade/main/main_families.h"
#include "onlinetrade/main/main_hosts.h"

namespace deltrex {

// Answers what the navigation and settings controllers ask of the window by forwarding to a window
// member or to another page family. The two link classes store just a reference to the window and
// look the families up on each call, so the links can be made before the pages they lead to. They
// also lead to each other: the navigation reaches the settings pages for stay-on-top, quick codes
// and defaults, and the settings reach the navigation for its menu actions, the restart handler
// and the panel arrangement. Window resizes are passed on to the navigation.
class TfrmMain::Families::NavigationLinks : public NavigationPagesHost {
 public:
  explicit NavigationLinks(TfrmMain& w) : w_(w) {}
  QTabWidget* MainPages() override { return w_.PageControlHalvix; }
  QTabWidget* TicketPages() override { return w_.PageControlEntrust; }
  QWidget* ReturnsPanel() override { return w_.pnlEntrustBottom; }
  bool ReturnsPanelShown() override { return w_.ShowReturnsPanel; }
  bool NormalTicketShown() override { return w_.hosts_->NormalTicketShown(); }
  void SetStayOnTop(bool on) override { w_.SettingsPages().SetStayOnTop(on); }
  void mnuQuickCodeClick(bool products) override { w_.SettingsPages().mnuQuickCodeClick(products); }
  bool mnuDefaultClick() override { return w_.SettingsPages().mnuDefaultClick(); }
  // The ticket family and its view are made at different times, so both are tested, the pointer
  // first; the caller gets null until both are there.
  QWidget* OrderButton() override {
    return w_.f_->ticket_ && w_.f_->ticket_->HasTicketView() ? w_.f_->ticket_->TicketView().BtnNormalEntrust : nullptr;
  }
  QWidget* NormalTicketField(const TicketField& field) override {
    return w_.f_->ticket_ && w_.f_->ticket_->HasTicketView() ? w_.f_->ticket_->TicketView().FieldWidget(field) : nullptr;
  }
  QWidget* PreEnteredField(const TicketField& field) override {
    return w_.f_->batches_ ? w_.f_->batches_->PreEnteredField(field) : nullptr;
  }
  QWidget* PreEnteredHint(bool beside) override {
    return w_.f_->batches_ ? w_.f_->batches_->PreEnteredHint(beside) : nullptr;
  }
  QWidget* DefaultHandsGroup() override {
    return w_.f_->depth_ ? w_.f_->depth_->GroupBoxEntrustAmountLimited() : nullptr;
  }

 private:
  TfrmMain& w_;
};

class TfrmMain::Families::SettingsLinks : public SettingsHost {
 public:
  explicit SettingsLinks(TfrmMain& w) : w_(w) {}
  QAction* NavAction(NavMenuItem item) override { return w_.NavigationPages().NavAction(item); }
  // Null while the focus menus are not made yet, so a caller has to test the result.
  QAction* FocusMenuAction(FocusMenuItem item) override {
    return w_.f_->focusMenus_ ? w_.f_->focusMenus_->FocusMenuAction(item) : nullptr;
  }
  QWidget* CommonOptionsPanel() override { return w_.pnlGeneralOptions; }
  QWidget* ExtraOptionsPanel() override { return w_.pnlExtraOptions; }
  QListWidget* LinkList() override { return w_.lvCharacterLink; }
  const FrameLists& Lists() override { return w_.lists_; }
  const std::string& LayoutStore() override { return w_.layoutStore_; }
  bool QuoteBoardShown() override { return w_.ShowQuoteBoard; }
  bool ReturnsPanelShown() override { return w_.ShowReturnsPanel; }
  // Clears the window's flag and nothing else: the lists themselves and their stored layouts are
  // not touched here.
  void ForgetListLayouts() override { w_.SaveListLayouts = false; }
  void CloseWindow() override { w_.close(); }
  const std::function<void()>& OnRestartProgram() override { return w_.NavigationPages().OnRestartProgram; }
  NormalTicket& Ticket() override { return w_.NormalTicketPage().Ticket(); }
  void RefreshNormalTicket() override { w_.NormalTicketPage().RefreshNormalTicket(); }
  // The option is held in two places, the back end's returns and those of the order list. One
  // chained assignment writes both, so they can't differ after a change of the setting.
  void SetPrefillCloseOption(bool on) override {
    w_.ReturnsOfBackEnd().PrefillCloseOption = w_.OrderLists().OrderListOfTicket().Returns.PrefillCloseOption = on;
  }
  OrderListPage& OrderList() override { return w_.OrderLists().OrderListOfTicket(); }
  BatchTicket& Batches() override { return w_.Batches().BatchPage(); }
  void ArrangeTicketPanels() override { w_.NavigationPages().ArrangeTicketPanels(); }

 private:
  TfrmMain& w_;
};

std::unique_ptr<NavigationController> TfrmMain::Families::MakeNavigation(TfrmMain& w) {
  return std::make_unique<NavigationController>(w, Keep(std::make_shared<Families::NavigationLinks>(w)));
}

std::unique_ptr<SettingsController> TfrmMain::Families::MakeSettingsPages(TfrmMain& w) {
  return std::make_unique<SettingsController>(w, Keep(std::make_shared<Families::SettingsLinks>(w)));
}

// The base class handles the event before the navigation reacts to the new size.
void TfrmMain::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  f_->navigation_->WindowResized();
}

}  // namespace deltrex
