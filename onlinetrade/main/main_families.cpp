// The page families made in the order the window's start-up always made them, and the frame's
// ways to them.
#include "onlinetrade/main/main_families.h"

namespace deltrex {

void TfrmMain::Families::MakeAll(TfrmMain& w) {
  ConnectQueryPages(w);   // query pages
  BuildStatements(w);   // statements and online upgrade
  ConnectBankPages(w);   // bank transfer, scheduled withdrawal and password pages
  ConnectNormalTicket(w);   // normal ticket
  ConnectOrderList(w);   // order list under the normal ticket
  BuildTicketSubPages(w);   // normal ticket sub-pages
  ConnectGeneralFormAndCombinations(w);   // general order form and combination quote board (lists first)
  ConnectDepthAndPicks(w);   // depth window, quote picks and default hands
  BuildConditionalPages(w);   // conditional orders
  BuildTriggerPages(w);   // trigger orders and orders from holdings
  ConnectAgentPages(w);   // agent pages and the order detail window
  ConnectBatchPages(w);   // batch and pre-entered orders
  settingsPages_->ConnectTicketOptionBoxes();
  w.SetBoardBounds();   // panel layout
  w.classWindow_.Create(kMainWindowClassName, w.windowTitle().toStdString());
  BuildWindowServices(w);   // window procedure, tray, hot keys, copy-data orders and idle lock
  // The navigation and the settings pages last: they place what the others made.
  navigation_->Build();
  settingsPages_->Build();
}

QueryController& TfrmMain::Queries() { return *f_->queries_; }
QuoteBoardController& TfrmMain::QuoteBoard() { return *f_->quoteBoard_; }
NavigationController& TfrmMain::NavigationPages() { return *f_->navigation_; }
SettingsController& TfrmMain::SettingsPages() { return *f_->settingsPages_; }
StatementController& TfrmMain::Statements() { return *f_->statements_; }
BankController& TfrmMain::Bank() { return *f_->bank_; }
TicketController& TfrmMain::NormalTicketPage() { return *f_->ticket_; }
OrderListController& TfrmMain::OrderLists() { return *f_->orderLists_; }
DepthController& TfrmMain::Depth() { return *f_->depth_; }
ConditionalController& TfrmMain::Conditionals() { return *f_->conditional_; }
TriggerController& TfrmMain::Triggers() { return *f_->triggers_; }
AgentController& TfrmMain::Agents() { return *f_->agents_; }
BatchController& TfrmMain::Batches() { return *f_->batches_; }
CombinationController& TfrmMain::CombinationPages() { return *f_->combinations_; }
LoginInfoController& TfrmMain::LoginInfo() { return *f_->loginInfo_; }
FocusMenuController& TfrmMain::FocusMenus() { return *f_->focusMenus_; }
WindowServices& TfrmMain::Services() { return *f_->services_; }
void TfrmMain::ReleaseWindowServices() {
  if (f_->services_) f_->services_->Release();
}
QCheckBox* TfrmMain::OptionBox(FrameOption option) const {
  return f_->settingsPages_->OptionBox(option);
}
bool TfrmMain::StayOnTop() const { return f_->settingsPages_->StayOnTop(); }

}  // namespace deltrex
