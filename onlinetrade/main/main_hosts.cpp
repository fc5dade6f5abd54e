// The session's, the main timer's and the returns' calls into the window: the frame's own
// routines (boxes, sounds, the clock, the reconnect timer), and the rest handed to the page
// family that owns it. Also the system answers' routines of the window.
#include "onlinetrade/main/main_hosts.h"

#include <QSplitter>
#include <QTabWidget>

#include <algorithm>
#include <cmath>

#include "onlinetrade/entrust/agent_orders.h"
#include "onlinetrade/main/main_families.h"
#include "onlinetrade/protocol/new_function.h"
#include "onlinetrade/widgets/centered_box.h"
#include "onlinetrade/widgets/new_list.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/modal_form.h"
#include "platform/process.h"
#include "platform/shell_open.h"
#include "platform/sound.h"
#include "platform/checked_number.h"
#include "platform/text.h"

namespace deltrex {
namespace {

// The order and holdings tabs under the normal ticket, in the model's terms: ShowFirstPage writes
// the first into ActiveEntrustHoldPage, and HoldTabShown compares that same field with the second.
// The mapping is done while compiling.
constexpr TradeView kOrdersTab = ViewOfPage(FramePage::TicketOrders);
constexpr TradeView kHoldingsTab = ViewOfPage(FramePage::TicketHoldings);

}  // namespace

// --- the frame's own routines ---

int TfrmMain::Hosts::CenteredMessageBox(std::string_view text, BoxType type, unsigned buttons) {
  return w_.CenteredMessageBox(text, type, buttons);
}

// Offers a single OK button, so there is no choice for the caller to read from the result.
int TfrmMain::Hosts::MessageDlg(std::string_view text, BoxType type) {
  return w_.CenteredMessageBox(text, type, kButtonsOk);
}

void TfrmMain::Hosts::PlaySoundEvent(int event) { w_.SettingsPages().PlaySoundEvent(event); }

void TfrmMain::Hosts::Beep(int hz, int ms) { plat::Beep(hz, ms); }

void TfrmMain::Hosts::Log(std::string_view line) {
  // The log holds at most 200 lines: once 200 are kept, the oldest goes before the new one is
  // added.
  if (w_.logs_.size() >= 200) w_.logs_.erase(w_.logs_.begin());
  w_.logs_.emplace_back(line);
}

// The local time as a fraction of the day, from 0 at midnight to just under 1: 18:00:00 is 64800 /
// 86400 = 0.75. It drops back to 0 at midnight, so a difference taken across midnight comes out
// negative.
double TfrmMain::Hosts::TimeOfDay() {
  plat::DateTime t = plat::LocalNow();
  return (t.hour * 3600.0 + t.minute * 60.0 + t.second + t.millisecond / 1000.0) / 86400.0;
}

// The interval of 1000 ms is set in BuildWidgets. Starting a timer that already runs begins its
// interval anew, so a repeated call puts the next try off by a full second.
void TfrmMain::Hosts::SetReconnectTimer(bool enabled) {
  if (enabled)
    w_.TimrReconnect.start();
  else
    w_.TimrReconnect.stop();
}

void TfrmMain::Hosts::RestartProgram() {
  // Closing comes first because it runs FormClose before it returns: the sign-off is sent and the
  // settings are written before the new process can read them.
  w_.close();
  plat::RestartSelf({});
}

// The caller goes on only afterwards, so the message loop runs until a single-shot timer ends
// it; the thread never sleeps.
void TfrmMain::Hosts::Wait(int ms) {
  // Timers, answers and clicks are still handled while this loop runs, so the model may have
  // changed when Wait returns and the caller should read it afresh. The timer is declared after
  // the loop and so destroyed before it, which keeps its handler from reaching a loop that is
  // gone.
  plat::ModalLoop loop;
  QTimer done;
  done.setSingleShot(true);
  QObject::connect(&done, &QTimer::timeout, [&loop] { loop.End(0); });
  // A negative time counts as 0; the loop then ends at the timer's first event.
  done.start(std::max(ms, 0));
  loop.Run();
}

// Takes the first word of each entry in the query page's client box, keeping the order and any
// duplicates.
std::vector<std::string> TfrmMain::Hosts::QueryClients() {
  std::vector<std::string> clients;
  for (const std::string& item : w_.model_.bank.query.orderClient.Items) clients.push_back(FirstWord(item));
  return clients;
}

bool TfrmMain::Hosts::OrderPageActive() { return w_.OrderPageActive(); }

bool TfrmMain::Hosts::BankPageActive() { return w_.PageControlHalvix->currentWidget() == w_.Page(FramePage::BankTransfer); }

// A notice pushed by the back end replaces the memo's text and brings its page forward.
void TfrmMain::Hosts::ShowSystemNotice(const std::string& text) {
  // The notice comes as UTF-8 while the memo's text is kept in GBK. It is stored before the page
  // is shown, because ShowFirstPage ends in the sync that draws the model.
  w_.model_.system.info.Text = plat::Utf8ToGbk(text);
  ShowFirstPage(true);
}

void TfrmMain::Hosts::OpenMarginCentre(const std::string& url) {
  plat::OpenUrl(url);   // the address carries a password: it is never logged
}

void TfrmMain::Hosts::KeepPanelLayout() { w_.KeepPanelLayout(); }

// Points of a holding: the floating profit over the holding's hands times the contract's hands
// per lot, cut to a whole number; empty for a contract the contract page does not list.
std::string TfrmMain::Hosts::CalcAmountByMoney(std::string_view code, std::string_view amount,
                                               std::string_view profit) {
  // The code is trimmed here and in each row, so padding on either side does not spoil the match.
  const std::string wanted = TrimText(code);
  const double hands = TextToFloat(Ungrouped(amount), 0);
  for (const std::string& line : w_.model_.marginRows.Lines) {
    if (TrimText(GetField(line, 1)) != wanted) continue;
    const double perHand = TextToFloat(TrimText(GetField(line, 3)), 0);
    // Both figures are divisors in the next step. If either is 0 the answer is empty, and later
    // rows with the same code are not tried.
    if (hands == 0 || perHand == 0) return {};
    // With 2 hands, 10 per hand and a profit of 610 this is 610 / (2 * 10) = 30.5, returned as
    // "30". A quotient that gives no whole number returns the empty text.
    const auto lots = plat::FloatToInteger<long long>(TextToFloat(Ungrouped(profit), 0) / (hands * perHand));
    return lots ? std::to_string(*lots) : std::string();
  }
  return {};
}

// Whichever order list is on screen asks again.
void TfrmMain::Hosts::RefreshOrderListOnScreen() {
  // The outer page decides first, then the ticket page inside it. When neither shows an order list
  // nothing is asked, but the window is still synced.
  if (w_.PageControlHalvix->currentWidget() == w_.Page(FramePage::OrderQuery)) {
    QueryEntrust();
  } else if (OrderPageActive()) {
    QWidget* ticket = w_.PageControlEntrust->currentWidget();
    if (ticket == w_.Page(FramePage::NormalTicket)) QueryTodayEntrust();
    else if (ticket == w_.Page(FramePage::AgentTicket) && w_.f_->agents_) w_.f_->agents_->AgentTicketPage().QueryAgentOrders();
  }
  w_.SyncFromModel();
}

void TfrmMain::Hosts::ShowFirstPage(bool systemPage) {
  SessionModel& m = w_.model_;
  if (systemPage) {
    // ShowSettingsPage takes the outer and the inner page from these two fields, so both must be
    // set before the call.
    m.ActivePage = TradeView::Settings;
    m.ActiveConfigPage = TradeView::LoginInfo;
    w_.systemPages_->ShowSettingsPage();
    return;
  }
  // The order tab under the ticket comes to the front and asks for today's orders.
  m.ActivePage = TradeView::Tickets;
  m.ActiveEntrustPage = TradeView::NormalTicket;
  w_.ShowPage(FramePage::NormalTicket);
  // The model gets the tab before the ticket controller is told to show it. The change routine is
  // then called directly, because a tab control signals only a real change and the order tab may
  // already be in front.
  m.ActiveEntrustHoldPage = kOrdersTab;
  w_.f_->ticket_->ShowEntrustHoldPage();
  w_.f_->ticket_->PageControlEntrustHoldChange();
  w_.SyncFromModel();
}

// --- the page families' ---

void TfrmMain::Hosts::CheckNormalEntrustCode() {
  // The hosts are made before the page families, so a call can come while the ticket does not
  // exist yet; it then does nothing. Other routines below that test their family follow the same
  // rule.
  if (w_.f_->ticket_) w_.f_->ticket_->CheckNormalEntrustCode();
}
void TfrmMain::Hosts::CheckNormalEntrustPrice() {
  if (w_.f_->ticket_) w_.f_->ticket_->CheckNormalEntrustPrice();
}
bool TfrmMain::Hosts::NormalTicketShown() { return w_.f_->ticket_ && w_.f_->ticket_->NormalTicketShown(); }
void TfrmMain::Hosts::QueryHold() {
  if (w_.f_->ticket_) w_.f_->ticket_->QueryHold();
}
// The code goes into the model and the ticket is redrawn from there, so model and widget agree.
// There is no test for the ticket here: it must have been made before this is called.
void TfrmMain::Hosts::SetNormalEntrustCode(const std::string& codeGbk) {
  w_.model_.ticket.normal.code.Text = TrimText(codeGbk);
  w_.f_->ticket_->RefreshNormalTicket();
}

void TfrmMain::Hosts::ShowQueriedOrder() { w_.f_->queries_->ShowQueriedOrder(); }
void TfrmMain::Hosts::QueryEntrust() {
  if (w_.f_->queries_) w_.f_->queries_->Pages().QueryEntrust();
}
void TfrmMain::Hosts::QueryFund() {
  if (w_.f_->queries_) w_.f_->queries_->Pages().QueryFund();
}

void TfrmMain::Hosts::QueryBankCurrents() {
  if (w_.f_->bank_) w_.f_->bank_->QueryBankCurrents();
}
void TfrmMain::Hosts::QueryGuaranteeFund() {
  if (w_.f_->bank_) w_.f_->bank_->QueryGuaranteeFund();
}
void TfrmMain::Hosts::QueryReservations() {
  if (w_.f_->bank_) w_.f_->bank_->BtnQueryBaspeakFundClick();
}
void TfrmMain::Hosts::BankChosen() {
  if (w_.f_->bank_) w_.f_->bank_->BankChosen();
}

void TfrmMain::Hosts::FundPasswordChecked(bool ok) {
  if (w_.f_->bank_) w_.f_->bank_->Transfer().FundPasswordChecked(ok);
}

// Until the order lists exist the record goes back unchanged, so the caller still has its text to
// work with.
std::string TfrmMain::Hosts::ProcessRealBackRecord(std::string_view r) {
  return w_.f_->orderLists_ ? w_.f_->orderLists_->ProcessRealBackRecord(r) : std::string(r);
}

// Without an order list no order counts as known.
bool TfrmMain::Hosts::OrderKnown(std::string_view entrustNo) {
  return w_.f_->orderLists_ && w_.f_->orderLists_->OrderListOfTicket().Returns.KnowsOrder(entrustNo);
}
void TfrmMain::Hosts::ClosePrefillCandidate(const ClosePrefill& p) {
  if (w_.f_->orderLists_) w_.f_->orderLists_->OrderListOfTicket().Returns.KeepClosePrefill(p);
}
void TfrmMain::Hosts::UpdateEntrustRow(TradeView ticket) {
  if (w_.f_->orderLists_) w_.f_->orderLists_->UpdateEntrustRow(ticket);
}
void TfrmMain::Hosts::QueryTodayEntrust() {
  if (w_.f_->orderLists_) w_.f_->orderLists_->QueryTodayEntrust();
}
void TfrmMain::Hosts::ClearRequestPage() { w_.f_->orderLists_->ClearRequestPage(); }

void TfrmMain::Hosts::QueryBatchEntrust() {
  if (w_.f_->batches_) w_.f_->batches_->QueryBatchEntrust();
}
void TfrmMain::Hosts::SetPreEntrustStatus(int number, char status) {
  if (w_.f_->batches_) w_.f_->batches_->SetPreEntrustStatus(number, status);
}
void TfrmMain::Hosts::LoadPreEntrustList() {
  if (w_.f_->batches_) w_.f_->batches_->LoadPreEntrustList();
}

// Runs the agent page's own button routine, as a click would, and then syncs so that the result
// shows at once.
void TfrmMain::Hosts::CheckAgentClient() {
  if (!w_.f_->agents_) return;
  w_.f_->agents_->AgentTicketPage().btnCombineClientCheckClick();
  w_.SyncFromModel();
}
void TfrmMain::Hosts::ResetAgentTicket() {
  if (!w_.f_->agents_) return;
  w_.f_->agents_->AgentTicketPage().BrnCombineEntrustCancelClick();
  w_.SyncFromModel();
}
// Changes the model alone; the button follows at the next SyncFromModel, which runs after each
// enabled tick and each answer.
void TfrmMain::Hosts::EnableCombineEntrustButton() { w_.model_.agent.ticket.send.Enabled = true; }
void TfrmMain::Hosts::ShowEntrustDetail(const StringList& rows) { w_.f_->agents_->ShowEntrustDetail(rows); }

// This routine and the next ones, down to DepthWindowCode, use their family without a test, so the
// quote board, combinations and depth window must exist before prices are handed on.
void TfrmMain::Hosts::ApplyPriceRecord(const std::string& record) { w_.f_->quoteBoard_->ApplyPriceRecord(record); }
void TfrmMain::Hosts::AgeQuoteFlashes(double timeOfDay) { w_.f_->quoteBoard_->AgeQuoteFlashes(timeOfDay); }
std::vector<std::string> TfrmMain::Hosts::VisibleQuoteCodes() { return w_.f_->quoteBoard_->VisibleQuoteCodes(); }
std::vector<std::string> TfrmMain::Hosts::TicketCodes() { return w_.f_->quoteBoard_->TicketCodes(); }
void TfrmMain::Hosts::ApplyArbiPriceRecord(const std::string& r) { w_.f_->combinations_->ApplyArbiPriceRecord(r); }
std::string TfrmMain::Hosts::ShowPriceDepth() { return w_.f_->depth_->ShowPriceDepth(); }
std::string TfrmMain::Hosts::DepthWindowCode() { return w_.f_->depth_->DepthWindowCode(); }

bool TfrmMain::Hosts::BillWindowOpen() { return w_.f_->statements_ && w_.f_->statements_->BillWindowOpen(); }
void TfrmMain::Hosts::ShowBillWindow(const StringList& memo) {
  if (w_.f_->statements_) w_.f_->statements_->ShowBillWindow(memo);
}
void TfrmMain::Hosts::StartAutoUpgrade() {
  if (w_.f_->statements_) w_.f_->statements_->StartAutoUpgrade();
}

// Answers false as long as the window services have not been built.
bool TfrmMain::Hosts::ShowLockWindow(const std::string& prompt, const std::string& storedPassword) {
  return w_.f_->services_ && w_.f_->services_->ShowLockWindow(prompt, storedPassword);
}

// --- system answers ---

void TfrmMain::Hosts::MakeSystemAndBillAnswers() {
  // The folder is worked out here because the constructor calls this before it fills programDir_.
  // The slash is added since the file name is simply appended.
  std::string dir = w_.options_.ProgramDir.empty() ? plat::ProgramDir() : w_.options_.ProgramDir;
  if (!dir.empty() && dir.back() != '/') dir += '/';
  w_.systemAnswers_ = std::make_unique<SystemAnswers>(w_.context_, *w_.systemPages_,
                                                      LoadUpgradePublicKey(dir + "Deltrex.ini").value_or(""));
  // Each group registers with the window's reception, which HandleAnswerData feeds; an answer that
  // arrived earlier would not reach them.
  w_.systemAnswers_->Register(w_.reception_);
  w_.billAnswers_ = std::make_unique<BillAnswers>(w_.context_, *w_.billPages_);
  w_.billAnswers_->Register(w_.reception_);
}

// Any result but 0 from StartProcess counts as started; the reason for a failure comes back
// through error.
bool TfrmMain::MainSystemPages::StartUpgradeProgram(const std::string& programDir, std::string& error) {
  return plat::StartProcess("Upgrade.exe", {}, programDir, true, &error) != 0;
}

// The general order form reads its own code answers; the order answer's focus rule reads the form's
// widgets and leaves its choice for the form's next refresh.
GeneralFormAnswerState* TfrmMain::MainSystemPages::GeneralOrderForm() {
  // Null while the form window does not exist, so callers must test it. The pointer leads into the
  // form and is good only as long as the form lives.
  TfrmnewCombineEntrust* form = w_.CombinationPages().GeneralFormWindow();
  return form ? &form->OrderAnswerState() : nullptr;
}

// Reads the model's tab rather than the widget, so it follows what ShowFirstPage and the ticket
// last stored there.
bool TfrmMain::MainSystemPages::HoldTabShown() { return w_.model_.ActiveEntrustHoldPage == kHoldingsTab; }

void TfrmMain::MainSystemPages::ScrollEntrustListToTop() {
  if (TCustomNewList* orders = w_.List(FrameList::Orders)) orders->scrollToTop();
}

void TfrmMain::MainSystemPages::ShowSettingsPage() {
  // Outer page first, then the page inside the settings. Where PageShowing finds no page for the
  // model's view, that tab control stays as it is.
  if (QWidget* config = PageShowing(w_, w_.model_.ActivePage)) w_.PageControlHalvix->setCurrentWidget(config);
  if (QWidget* sub = PageShowing(w_, w_.model_.ActiveConfigPage)) w_.PageControlConfig->setCurrentWidget(sub);
  w_.SyncFromModel();
}

}  // namespace deltrex
