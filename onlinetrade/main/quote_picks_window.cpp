// The main window's side of the depth window, the quote picks and the default hands: what the
// controller reaches of the quote board, the normal ticket, the general order form and the window.
#include <QCheckBox>
#include <QTabWidget>

#include "onlinetrade/main/main_window.h"
#include "onlinetrade/main/main_families.h"
#include "onlinetrade/main/main_hosts.h"

namespace deltrex {

// Adapter handed to DepthController: it answers each request by forwarding to the page, host or
// control of w_ that owns the matter. It keeps just a reference, so the main window must outlive
// it.
class TfrmMain::Families::DepthLinks : public DepthHost {
 public:
  explicit DepthLinks(TfrmMain& w) : w_(w) {}
  // QuotePickHost
  SessionModel& Model() override { return w_.Model(); }
  void ShowPage(TradeView page) override {
    // The tab changes only when PageShowing finds a widget for the page; the model records the
    // page in either case.
    if (QWidget* p = PageShowing(w_, page)) w_.PageControlHalvix->setCurrentWidget(p);
    w_.Model().ActivePage = page;
  }
  void ShowEntrustPage(TradeView page) override {
    if (QWidget* p = PageShowing(w_, page)) w_.PageControlEntrust->setCurrentWidget(p);
    w_.Model().ActiveEntrustPage = page;
  }
  void ShowEntrustHoldPage(TradeView page) override {
    // The call below takes no page, so the model has to name the new one before it runs.
    w_.Model().ActiveEntrustHoldPage = page;
    w_.NormalTicketPage().ShowEntrustHoldPage();
  }
  void NormalEntrustCodeChange(const TicketField& control) override {
    // Without a ticket_ the change is dropped.
    if (w_.f_->ticket_) w_.f_->ticket_->Ticket().ComboBoxNormalEntrustCodeChange(control);
  }
  void CheckNormalEntrustCode() override { w_.hosts_->CheckNormalEntrustCode(); }
  void QueryHold() override { w_.hosts_->QueryHold(); }
  bool GeneralFormOpen() override { return w_.CombinationPages().GeneralFormWindow() != nullptr; }
  void FillGeneralForm(const GeneralFormPick& p) override {
    TfrmnewCombineEntrust* form = w_.CombinationPages().GeneralFormWindow();
    // The window can be absent, in which case the pick is ignored. Otherwise the form's data is
    // filled first and the window redrawn from it by Refresh.
    if (!form) return;
    form->Form().FillFromPick(p.ExchangeIndex, p.ListExchangeIndex, p.Code, p.SideIndex, p.Price, p.Amount);
    form->Refresh();
  }
  void PickCombination(const std::string& row) override { w_.CombinationPages().PickCombination(row); }
  // DepthHost
  QuoteListState& QuoteBoardList(int page) override { return w_.QuoteBoard().QuoteBoardList(page); }
  int ActiveQuotePage() override { return w_.QuoteBoard().ActiveQuotePage(); }
  MainTimerState& TimerState() override { return w_.TimerState(); }
  ScreenSize Screen() override { return w_.options_.Screen; }
  // mapTo adds up the offsets of the parents in between, giving the panel's top in main window
  // coordinates.
  int TradePanelTop() override { return w_.pnlTrade->mapTo(&w_, QPoint(0, 0)).y(); }
  QWidget* ExtraOptionsPanel() override { return w_.pnlExtraOptions; }
  void AddOptionBox(FrameOption option, QCheckBox* box) override { w_.SettingsPages().AddOptionBox(option, box); }
  void chkEntrustPriceChangeClick(bool on) override { w_.QuoteBoard().chkEntrustPriceChangeClick(on); }
  void chkFlashPriceClick(bool on) override { w_.QuoteBoard().chkFlashPriceClick(on); }
  void SetBoardBounds() override { w_.SetBoardBounds(); }
  bool AutoOrderToHold() override { return w_.NormalTicketPage().Ticket().Options.AutoOrderToHoldOn; }
  void RefreshNormalTicket() override { w_.NormalTicketPage().RefreshNormalTicket(); }

 private:
  TfrmMain& w_;
};

void TfrmMain::Families::ConnectDepthAndPicks(TfrmMain& w) {
  // navigation_ must exist before this runs, because its callback is set here. The callback reads
  // depth_ when it is called, and depth_ has to be assigned before Build can run on it.
  depth_ = std::make_unique<DepthController>(w, Keep(std::make_shared<Families::DepthLinks>(w)));
  navigation_->OnDepthWindow = [this] { depth_->mnuPriceListClick(); };
  depth_->Build();
}

}  // namespace deltrex
