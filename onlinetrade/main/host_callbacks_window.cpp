// What the session, the main timer, the returns and the system answers ask of the main window:
// the order list on screen queried again, the first page after login, the agent client check's
// next client, the profit points of a holding, the margin monitoring centre in the browser.
#include <QTabWidget>

#include <cmath>

#include "onlinetrade/entrust/agent_orders.h"
#include "onlinetrade/entrust/normal_ticket.h"
#include "onlinetrade/entrust/order_list.h"
#include "onlinetrade/main/main_window.h"
#include "onlinetrade/main/query_pages.h"
#include "onlinetrade/protocol/new_function.h"
#include "onlinetrade/widgets/new_list.h"
#include "platform/process.h"
#include "platform/shell_open.h"

namespace deltrex {
namespace {

constexpr const char* kOrdersTab = "TabsEntrustHoldEntrust";
constexpr const char* kHoldingsTab = "TabsEntrustHoldHold";

}  // namespace

int TfrmMain::MessageDlg(std::string_view text, BoxType type) { return CenteredMessageBox(text, type, kButtonsOk); }

void TfrmMain::BtnCombineClientCheckClick() {
  if (!agents_) return;
  agents_->AgentTicketPage().btnCombineClientCheckClick();
  SyncFromModel();
}

void TfrmMain::BrnCombineEntrustCancelClick() {
  if (!agents_) return;
  agents_->AgentTicketPage().BrnCombineEntrustCancelClick();
  SyncFromModel();
}

void TfrmMain::QueryEntrust() {
  if (queries_) queries_->Pages().QueryEntrust();
}

// Points of a holding: the floating profit over the holding's hands times the contract's hands
// per lot, cut to a whole number; empty for a contract the contract page does not list.
std::string TfrmMain::CalcAmountByMoney(std::string_view code, std::string_view amount, std::string_view profit) {
  const std::string wanted = TrimText(code);
  const double hands = TextToFloat(Ungrouped(amount), 0);
  for (const std::string& line : model_.NewListCodeBail.Lines) {
    if (TrimText(GetField(line, 1)) != wanted) continue;
    const double perHand = TextToFloat(TrimText(GetField(line, 3)), 0);
    if (hands == 0 || perHand == 0) return {};
    return std::to_string(static_cast<long long>(std::trunc(TextToFloat(Ungrouped(profit), 0) / (hands * perHand))));
  }
  return {};
}

void TfrmMain::EnableCombineEntrustButton() { model_.agent.BtnCombineEntrust.Enabled = true; }

void TfrmMain::SetNormalEntrustCode(const std::string& codeGbk) {
  model_.ticket.ComboBoxNormalEntrustCode.Text = TrimText(codeGbk);
  ticket_->RefreshNormalTicket();
}

// Whichever order list is on screen asks again.
void TfrmMain::RefreshOrderListOnScreen() {
  if (PageControlHalvix->currentWidget() == Page("TabsQueryEntrust")) {
    QueryEntrust();
  } else if (OrderPageActive()) {
    QWidget* ticket = PageControlEntrust->currentWidget();
    if (ticket == Page("TabsNormalEntrust")) QueryTodayEntrust();
    else if (ticket == Page("TabsCombineEntrust") && agents_) agents_->AgentTicketPage().QueryCombineEntrust();
  }
  SyncFromModel();
}

bool TfrmMain::BankPageActive() { return PageControlHalvix->currentWidget() == Page("TabsBankZz"); }

void TfrmMain::ShowFirstPage(bool systemPage) {
  if (systemPage) {
    model_.ActivePage = "TabSConfig";
    model_.ActiveConfigPage = "TabSLogin";
    systemPages_.PageControlConfigChange();
    return;
  }
  // The order tab under the ticket comes to the front and asks for today's orders.
  model_.ActivePage = "TabsEntrust";
  model_.ActiveEntrustPage = "TabsNormalEntrust";
  if (QWidget* page = Page("TabsEntrust")) PageControlHalvix->setCurrentWidget(page);
  if (QWidget* ticket = Page("TabsNormalEntrust")) PageControlEntrust->setCurrentWidget(ticket);
  model_.ActiveEntrustHoldPage = kOrdersTab;
  ticket_->ShowEntrustHoldPage();
  ticket_->PageControlEntrustHoldChange();
  SyncFromModel();
}

void TfrmMain::OpenMarginCentre(const std::string& url) {
  plat::OpenUrl(url);   // the address carries a password: it is never logged
}

// --- system answers ---

bool TfrmMain::MainSystemPages::StartUpgradeProgram(const std::string& programDir, std::string& error) {
  return plat::StartProcess("Upgrade.exe", {}, programDir, true, &error) != 0;
}

// The general order form reads its own code answers; the order answer's focus rule reads the form's
// widgets and leaves its choice for the form's next refresh.
CombineEntrustDialogState* TfrmMain::MainSystemPages::CombineEntrustDialog() {
  TfrmnewCombineEntrust* form = w_.CombinationPages().GeneralFormWindow();
  return form ? &form->OrderAnswerState() : nullptr;
}
void TfrmMain::MainSystemPages::CombineEntrustPriceCheck() {}

bool TfrmMain::MainSystemPages::HoldTabShown() { return w_.model_.ActiveEntrustHoldPage == kHoldingsTab; }

void TfrmMain::MainSystemPages::ScrollEntrustListToTop() {
  if (TCustomNewList* orders = w_.List("dxTreeListEntrust")) orders->scrollToTop();
}

void TfrmMain::MainSystemPages::PageControlConfigChange() {
  if (QWidget* config = w_.Page(w_.model_.ActivePage)) w_.PageControlHalvix->setCurrentWidget(config);
  if (QWidget* sub = w_.Page(w_.model_.ActiveConfigPage)) w_.PageControlConfig->setCurrentWidget(sub);
  w_.SyncFromModel();
}

}  // namespace deltrex
