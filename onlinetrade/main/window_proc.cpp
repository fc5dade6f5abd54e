// The desktop services' side of the main window: what they reach of the window beyond the frame.
#include <QLineEdit>
#include <QTabWidget>

#include "onlinetrade/main/main_window.h"
#include "onlinetrade/main/main_families.h"
#include "onlinetrade/main/main_hosts.h"
#include "platform/msgwindow.h"

namespace deltrex {

// The constructor stores only the window reference and each method looks its target up when
// called. The object can therefore be made before the pages it reaches, but the window must
// outlive it.
class TfrmMain::Families::ServicesLinks : public WindowServicesHost {
 public:
  explicit ServicesLinks(TfrmMain& w) : w_(w) {}
  plat::HWND ClassWindow() override { return w_.ClassWindow(); }
  const std::string& ApplicationTitle() override { return w_.ApplicationTitle(); }
  bool ManualTimer() override { return w_.options_.ManualTimer; }
  bool Closed() override { return w_.closed_; }
  void CutFocusConnection() override {
    // As long as focusMenus_ is not set there is nothing to release, and the call does nothing.
    if (w_.f_->focusMenus_) w_.f_->focusMenus_->Release();
  }
  QCheckBox* LockScreenBox() override { return w_.chkLockScreen; }
  QLineEdit* LockTimeEdit() override { return w_.edtLockTime; }
  void PlaySoundEvent(int event) override { w_.hosts_->PlaySoundEvent(event); }
  MainTimerState& TimerState() override { return w_.TimerState(); }
  void ShowNormalTicketPage() override {
    // Both tab controls have to be switched: choosing NormalTicket alone could leave another page
    // of PageControlHalvix in front.
    w_.PageControlHalvix->setCurrentWidget(w_.Page(FramePage::Tickets));
    w_.PageControlEntrust->setCurrentWidget(w_.Page(FramePage::NormalTicket));
  }
  void CheckNormalEntrustCode() override { w_.hosts_->CheckNormalEntrustCode(); }
  // Runs the ticket's own change handler with the side field given as the source of the change.
  void NormalTicketSideChanged() override { w_.NormalTicketPage().Ticket().ComboBoxNormalEntrustCodeChange(ticket::Side); }
  void SendNormalTicket() override { w_.NormalTicketPage().Ticket().BtnNormalEntrustClick(false); }
  std::string TicketHandleLine() override {
    NormalTicketView& view = w_.NormalTicketPage().TicketView();
    // The amount box's handle goes first, the price box's second.
    return HandleLine(plat::HandleOf(view.EdtNormalEntrustAmount), plat::HandleOf(view.EdtNormalEntrustPrice));
  }
  void QueryHold() override { w_.hosts_->QueryHold(); }
  QWidget* GeneralOrderForm() override { return w_.CombinationPages().GeneralFormWindow(); }

 private:
  TfrmMain& w_;
};

void TfrmMain::Families::BuildWindowServices(TfrmMain& w) {
  services_ = std::make_unique<WindowServices>(w, Keep(std::make_shared<Families::ServicesLinks>(w)));
  BuildInfoPages(w);
}

}  // namespace deltrex
